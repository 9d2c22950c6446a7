// Arbitrary bytes as an ensemble with a right byte count and checksum (the
// harness writes both) and hostile contents, through the processing chain
// as a run passes it: screening, transformation, averaging and the ASCII,
// speed-log and binary outputs, under options that follow from the first
// bytes. No stage reaches outside the record or into undefined behaviour
// (a NaN stored as an integer included), the record stays whole after each
// stage, and the outputs are text of their own shape without NaN or
// infinity.

#include "app/processing/AsciiOutput.h"
#include "app/processing/Average.h"
#include "app/processing/BinaryOutput.h"
#include "app/processing/ScreenAdcp.h"
#include "app/processing/SpeedLog.h"
#include "app/processing/Transform.h"
#include "fuzz/FuzzChecks.h"
#include "options/Options.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using fuzzcheck::Require;

constexpr std::size_t HEADER = 8;

void SetOptions(COptions& o, const std::uint8_t* h)
{
    const bool screen = h[0] & 1;
    o.PRAmpScreenEnable = o.PRCorScreenEnable = o.PRErrScreenEnable = screen;
    o.PRVertScreenEnable = o.PRFishScreenEnable = o.PRPctGoodScreenEnable = screen;
    o.BTAmpScreenEnable = o.BTCorScreenEnable = o.BTErrScreenEnable = (h[0] & 2) != 0;
    o.BTVertScreenEnable = o.BTFishScreenEnable = o.BTPctGoodScreenEnable = (h[0] & 2) != 0;
    o.WTAmpScreenEnable = o.WTCorScreenEnable = o.WTErrScreenEnable = (h[0] & 2) != 0;
    o.PRMarkBadBelowBottom = (h[0] & 4) != 0;
    o.XformToEarth = (h[0] & 8) != 0;
    o.Allow3Beam = (h[0] & 16) != 0;
    o.BinMap = (h[0] & 32) != 0;
    o.EnableVelocityScaling = (h[0] & 64) != 0;
    o.VelocityScaleFactorForBTVelocities = 1.0 + h[1] / 64.0;
    o.VelocityScaleFactorForProfileAndWTVelocities = 1.0 - h[1] / 512.0;
    o.PRAmplitudeThreshold = o.BTAmplitudeThreshold = o.WTAmplitudeThreshold = h[1];
    o.PRCorrelationThreshold = o.BTCorrelationThreshold = o.WTCorrelationThreshold = h[2];
    o.PRErrorVelThreshold = o.BTErrorVelThreshold = o.WTErrorVelThreshold = h[2] * 40;
    o.PRVerticalVelThreshold = o.BTVerticalVelThreshold = o.WTVerticalVelThreshold = h[3] * 40;
    o.PRFishThreshold = o.BTFishThreshold = o.WTFishThreshold = h[3];
    o.BeamAngleSrc = h[4] & 1;
    o.ManualBeamAngle = h[4] & 0x80 ? 20.0 : 30.0;
    o.SensorConfigSrc = (h[4] >> 1) & 1;
    o.ConcavitySource = (h[4] >> 2) & 1;
    o.UpDownSource = (h[4] >> 3) & 1;
    o.EnableTiltAlignmentErrorCorrection = (h[4] & 0x10) != 0;
    o.AlignmentOffsetEA = h[5] - 128.0;
    o.VelRefLayerStartBin = h[6] & 0x0F;
    o.VelRefLayerEndBin = h[6] >> 4;
}

// Loads the bytes as a reader does, with their byte count and checksum made right.
bool Load(CEns& ens, const std::uint8_t* data, std::size_t size)
{
    if (size < ENS_MIN_BYTE_COUNT + 2 || size > ENS_MAX_BYTE_COUNT + 2)
        return false;
    BYTE* p = ens.alloc_buffer(static_cast<WORD>(size));
    if (!p)
        return false;
    std::memcpy(p, data, size);
    p[0] = p[1] = ENS_HEADER_ID;
    put_le16(p + 2, static_cast<WORD>(size - 2));
    ens.set_valid(true);
    ens.update_checksum();
    ens.check_mark();
    return ens.is_valid();
}

void RequireWhole(CEns& ens)
{
    fuzzcheck::RequireDataTypesInside(ens);
    Require(ens.length() == ens.byte_count() + 2);
    ens.update_checksum();
    Require(ens.is_valid() == fuzzcheck::IsValidByRule(ens));
}

bool HasNonNumber(const std::string& text)
{
    for (const char* word : {"nan", "NAN", "inf", "INF"})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

void CheckAscii(CEns& ens, const std::uint8_t* h)
{
    AsciiOutputRequest request;
    request.m_pEns = &ens;
    request.m_nFirstBin = h[6] & 0x0F;
    request.m_nLastBin = 1 + h[7];
    request.m_nFirstMeanBin = h[6] >> 4;
    request.m_nLastMeanBin = h[7] >> 2;
    request.m_nRefType = h[5] % 5;
    request.m_bLeader = request.m_bBottomTrack = request.m_bNavigation = request.m_bVelocity = 1;
    request.m_bIntensity = request.m_bCorrelation = request.m_bPercentGood = request.m_bStatus = 1;
    std::string block;
    if (!BuildAsciiEnsembleBlock(request, block)) {
        Require(block.empty());
        return;
    }
    Require(block.size() >= 2 && block.front() == ASCII_STX && block.back() == ASCII_ETX);
    for (std::size_t i = 1; i + 1 < block.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(block[i]);
        Require(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F));
    }
    Require(!HasNonNumber(block));
    Require(request.m_nFirstBin <= request.m_nLastBin || request.m_nLastBin == 0);
}

void CheckSpeedLog(CEns& ens, COptions& options)
{
    CSpeedLog log;
    log.m_setup.m_pOptions = &options;
    char buffer[SPEED_LOG_SENTENCE_BUFFER];
    using Formatter = int (CSpeedLog::*)(CEns&, int, char*) const;
    for (Formatter format : {&CSpeedLog::FormatVbw, &CSpeedLog::FormatDbt, &CSpeedLog::FormatHdt, &CSpeedLog::FormatZda}) {
        const int n = (log.*format)(ens, sizeof buffer, buffer);
        if (n < 0)
            continue;
        const std::string sentence(buffer, static_cast<std::size_t>(n));
        Require(n >= 6 && std::strlen(buffer) == sentence.size() && sentence[0] == '$');
        Require(sentence.compare(sentence.size() - 2, 2, "\r\n") == 0 && sentence[sentence.size() - 5] == '*');
        unsigned char sum = 0;
        for (std::size_t i = 1; i + 5 < sentence.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(sentence[i]);
            Require(c >= 0x20 && c < 0x7F && c != '$' && c != '*');
            sum ^= c;
        }
        Require(std::stoi(sentence.substr(sentence.size() - 4, 2), nullptr, 16) == sum);
        Require(!HasNonNumber(sentence));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static COptions* options = new COptions(); // one store for the whole run: building its table is costly
    if (size < HEADER)
        return 0;
    const std::uint8_t* h = data;
    options->LoadDefaults();
    SetOptions(*options, h);

    CEns ens;
    if (!Load(ens, data + HEADER, size - HEADER))
        return 0;

    NavBlock nav = CNavPairing::Empty();
    CScreenAdcp::ScreenEnsemble(ens, *options, (h[7] & 1) ? &nav : nullptr);
    RequireWhole(ens);
    CheckAscii(ens, h);

    CTransform xf(*options);
    const double pitch = (h[2] - 128) / 4.0, roll = (h[3] - 128) / 4.0, heading = h[5] * 360.0 / 256.0;
    XformAngles angles{pitch, roll, heading, (h[7] & 2) != 0, (h[7] & 4) != 0, (h[7] & 8) != 0};
    double matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0 ? 1.0 : 0.0) + (h[(i % 6) + 1] - 128) / 512.0;
    xf.SetupTransform(ens, angles, (h[7] & 16) ? matrix : nullptr);
    xf.TransformSets(ens);
    RequireWhole(ens);
    CheckAscii(ens, h);

    // Three ensembles into one average, flushed at the end.
    CAverage average(*options);
    CEns copy = ens;
    CEns out = ens;
    average.AddEnsemble(copy, FALSE);
    average.AddEnsemble(out, FALSE);
    RequireWhole(out);
    if (average.FlushAverage(out))
        RequireWhole(out);
    CheckAscii(out, h);
    CheckSpeedLog(out, *options);
    CheckSpeedLog(ens, *options);
    Require(BinaryEnsembleLength(out) <= out.length());
    return 0;
}
