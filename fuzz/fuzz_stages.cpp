// Arbitrary bytes as up to three ensembles, one after another, each as long
// as its byte count says (the harness writes the header bytes and the
// checksum), with hostile contents, through the processing chain as a run
// passes them: screening, transformation, averaging into one average and
// the ASCII, speed-log and binary outputs, under options that follow from
// the first bytes. No stage reaches outside the record or into undefined
// behaviour (a NaN stored as an integer included), each record stays whole
// after each stage, and the outputs are text of their own shape without
// NaN or infinity.
//
// The same bytes also choose a simple case whose results the target works
// out itself: a well-formed ensemble of beam velocities small enough for
// every sum to fit, screened with a navigation block given (a switched-off
// beam, scaling by an exact factor, amplitude and correlation thresholds),
// turned to earth by an instrument matrix of whole numbers and a heading of
// a whole quarter turn (no tilts, so bin mapping changes nothing), and
// averaged as identical copies, whose average is each of them.

#include "app/processing/AsciiOutput.h"
#include "app/processing/Average.h"
#include "app/processing/BinaryOutput.h"
#include "app/processing/ScreenAdcp.h"
#include "app/processing/SpeedLog.h"
#include "app/processing/Transform.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFormat.h"
#include "options/Options.h"
#include "platform/Endian.h"
#include "tests/support/EnsembleFactory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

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
    if (size < fuzzformat::kMinByteCount + 2 || size > fuzzformat::kMaxByteCount + 2)
        return false;
    BYTE* p = ens.alloc_buffer(static_cast<WORD>(size));
    if (!p)
        return false;
    std::memcpy(p, data, size);
    p[0] = p[1] = fuzzformat::kHeaderId;
    put_le16(p + 2, static_cast<WORD>(size - 2));
    ens.set_valid(true);
    ens.update_checksum();
    ens.check_mark();
    return ens.is_valid();
}

// The ensembles of the input: each as long as the byte count at its bytes 2
// and 3 says, within the limits and what is left.
std::vector<CEns> Ensembles(const std::uint8_t* data, std::size_t size)
{
    std::vector<CEns> ensembles;
    std::size_t at = 0;
    while (ensembles.size() < 3 && size - at >= fuzzformat::kMinByteCount + 2) {
        const std::size_t count =
            std::clamp<std::size_t>(get_le16(data + at + 2), fuzzformat::kMinByteCount,
                                    std::min<std::size_t>(fuzzformat::kMaxByteCount, size - at - 2));
        CEns ens;
        if (Load(ens, data + at, count + 2))
            ensembles.push_back(ens);
        at += count + 2;
    }
    return ensembles;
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

// Hostile ensembles through every stage, into one average.
void RunHostile(std::vector<CEns>& ensembles, COptions& options, const std::uint8_t* h)
{
    CTransform xf(options);
    CAverage average(options);
    const double pitch = (h[2] - 128) / 4.0, roll = (h[3] - 128) / 4.0, heading = h[5] * 360.0 / 256.0;
    const XformAngles angles{pitch, roll, heading, (h[7] & 2) != 0, (h[7] & 4) != 0, (h[7] & 8) != 0};
    double matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0 ? 1.0 : 0.0) + (h[(i % 6) + 1] - 128) / 512.0;
    for (CEns& ens : ensembles) {
        NavBlock nav = CNavPairing::Empty();
        CScreenAdcp::ScreenEnsemble(ens, options, (h[7] & 1) ? &nav : nullptr);
        RequireWhole(ens);
        CheckAscii(ens, h);

        xf.SetupTransform(ens, angles, (h[7] & 16) ? matrix : nullptr);
        xf.TransformSets(ens);
        RequireWhole(ens);
        CheckAscii(ens, h);
        CheckSpeedLog(ens, options);

        CEns out = ens;
        if (average.AddEnsemble(out, FALSE)) {
            RequireWhole(out);
            CheckAscii(out, h);
        }
    }
    if (ensembles.empty())
        return;
    CEns out = ensembles.back();
    if (average.FlushAverage(out))
        RequireWhole(out);
    CheckAscii(out, h);
    CheckSpeedLog(out, options);
    Require(BinaryEnsembleLength(out) <= out.length());
}

// --- The simple case ---

// The input's bytes in turn, round again when they run out.
class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Next() { return m_size == 0 ? 0 : m_data[m_at++ % m_size]; }
    WORD Word() { return static_cast<WORD>(Next() | Next() << 8); }
    DWORD Long() { return Word() | static_cast<DWORD>(Word()) << 16; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

constexpr int BEAMS = 4;
constexpr SHORT BAD = -32768;

// A data type's bytes from its ID on, read by their layout.
const BYTE* Part(const CEns& ens, WORD id)
{
    WORD offset = 0;
    const BYTE* p = ens.find_data_type(id, &offset);
    Require(p != nullptr);
    return p;
}

SHORT VelocityAt(const CEns& ens, int bin, int beam)
{
    return static_cast<SHORT>(get_le16(Part(ens, fuzzformat::kVelocity) + 2 + 8 * bin + 2 * beam));
}

BYTE ByteAt(const CEns& ens, WORD id, int bin, int beam)
{
    return Part(ens, id)[2 + 4 * bin + beam];
}

struct Cell {
    SHORT v[BEAMS];
    BYTE correlation[BEAMS];
    BYTE amplitude[BEAMS];
};

// What the simple case is made of.
struct SimpleCase {
    std::vector<Cell> cells;
    BYTE lowCorrelation = 0; // the fixed leader's threshold byte
    int turnedOffBeam = 0;
    bool scale = false;
    double factor = 1.0;
    bool ampScreen = false, corScreen = false;
    BYTE ampThreshold = 0, corThreshold = 0;
    bool allow3Beam = false;
    int quarterTurns = 0;
    double matrix[16] = {};
    int copies = 1;
    NavBlock nav;
};

// A navigation block as the screening of navigation writes one: fixes,
// speeds and courses whose components agree with them, each with its bit.
NavBlock MakeNav(ByteSource& in)
{
    NavBlock b;
    b.id = fuzzformat::kNavBlock;
    b.day = in.Next();
    b.month = in.Next();
    b.year = in.Word();
    b.firstFixTime = static_cast<LONG>(in.Long());
    b.clockOffsetMs = static_cast<LONG>(in.Long());
    b.firstLatitude = static_cast<LONG>(in.Long());
    b.firstLongitude = static_cast<LONG>(in.Long());
    b.lastFixTime = static_cast<LONG>(in.Long());
    b.lastLatitude = static_cast<LONG>(in.Long());
    b.lastLongitude = static_cast<LONG>(in.Long());
    b.firstCourse = in.Word();
    b.secondCourse = in.Word();
    b.directionMadeGood = in.Word();
    b.spare44 = in.Word();
    b.ensembleNumber = static_cast<LONG>(in.Long());
    b.date = in.Long();
    b.timeOfDay = in.Long();
    b.pitch = static_cast<SHORT>(in.Word());
    b.roll = static_cast<SHORT>(in.Word());
    b.heading = in.Word();
    b.speedSamples = in.Word();
    b.firstCourseSamples = in.Word();
    b.secondCourseSamples = in.Word();
    b.pitchSamples = in.Word();
    b.sourceMask = in.Word();
    const std::uint8_t bits = in.Next();
    WORD v = 0;
    if (bits & 1)
        v |= fuzzformat::kNavFirstFix | fuzzformat::kNavLastFix;
    if (bits & 2)
        v |= fuzzformat::kNavSpeed | fuzzformat::kNavFirstCourse | fuzzformat::kNavFirstCourseVel;
    if (bits & 4)
        v |= fuzzformat::kNavSpeed | fuzzformat::kNavSecondCourse | fuzzformat::kNavSecondCourseVel;
    if (bits & 8)
        v |= fuzzformat::kNavSpeed;
    if (bits & 16)
        v |= fuzzformat::kNavMadeGood | (bits & 0x80 ? fuzzformat::kNavMadeGoodMean : 0);
    if (bits & 32)
        v |= fuzzformat::kNavTilts | fuzzformat::kNavHeading;
    if (bits & 64)
        v |= fuzzformat::kNavTimeStamp | fuzzformat::kNavClockOffset;
    if (v & 0xF9DE)
        v |= fuzzformat::kNavAny;
    b.validity = v;
    // A ship's speeds: from 1 mm/s, so that each has a direction.
    b.shipSpeed = static_cast<SHORT>(1 + in.Word() % 30000);
    b.speedMadeGood = static_cast<SHORT>(1 + in.Word() % 30000);
    const auto along = [](SHORT speed, WORD angle, bool north) {
        const double a = angle * std::numbers::pi / 32768.0;
        return static_cast<SHORT>(std::lround(speed * (north ? std::cos(a) : std::sin(a))));
    };
    b.firstCourseNorth = along(b.shipSpeed, b.firstCourse, true);
    b.firstCourseEast = along(b.shipSpeed, b.firstCourse, false);
    b.secondCourseNorth = along(b.shipSpeed, b.secondCourse, true);
    b.secondCourseEast = along(b.shipSpeed, b.secondCourse, false);
    b.northMadeGood = along(b.speedMadeGood, b.directionMadeGood, true);
    b.eastMadeGood = along(b.speedMadeGood, b.directionMadeGood, false);
    return b;
}

SimpleCase MakeCase(ByteSource& in)
{
    SimpleCase c;
    c.cells.resize(1 + in.Next() % 40);
    for (Cell& cell : c.cells) {
        for (int k = 0; k < BEAMS; ++k) {
            const std::uint8_t kind = in.Next();
            cell.v[k] = kind % 11 == 0 ? BAD : static_cast<SHORT>(in.Word() % 4001 - 2000);
            cell.correlation[k] = in.Next();
            cell.amplitude[k] = in.Next();
        }
    }
    c.lowCorrelation = in.Next();
    c.turnedOffBeam = in.Next() % 8;
    const std::uint8_t flags = in.Next();
    c.scale = flags & 1;
    c.factor = (4 + in.Next() % 9) / 8.0; // 0.5 to 1.5, exact
    c.ampScreen = flags & 2;
    c.corScreen = flags & 4;
    c.ampThreshold = in.Next();
    c.corThreshold = in.Next();
    c.allow3Beam = flags & 8;
    c.quarterTurns = (flags >> 4) & 3;
    for (double& m : c.matrix)
        m = in.Next() % 3 - 1.0;
    c.copies = 1 + (flags >> 6);
    c.nav = MakeNav(in);
    return c;
}

void SetSimpleOptions(COptions& o, const SimpleCase& c)
{
    o.LoadDefaults();
    o.TurnedOffBeam = c.turnedOffBeam;
    o.EnableVelocityScaling = c.scale;
    o.VelocityScaleFactorForProfileAndWTVelocities = c.factor;
    o.VelocityScaleFactorForBTVelocities = 1.0;
    o.PRAmpScreenEnable = c.ampScreen;
    o.PRAmplitudeThreshold = c.ampThreshold;
    o.PRCorScreenEnable = c.corScreen;
    o.PRCorrelationThreshold = c.corThreshold;
    o.PRErrScreenEnable = o.PRVertScreenEnable = o.PRFishScreenEnable = o.PRPctGoodScreenEnable = FALSE;
    o.PRMarkBadBelowBottom = FALSE;
    o.XformToEarth = TRUE;
    o.BinMap = TRUE;
    o.Allow3Beam = c.allow3Beam;
    o.BeamAngleSrc = 0;
    o.SensorConfigSrc = 1; // the tilts as measured
    o.UpDownSource = 0;    // down-looking
    o.ConcavitySource = 0; // convex
    o.EnableRefLayerAvg = FALSE;
}

// The beam velocities the screening must leave: the switched-off beam bad,
// the rest scaled (half away from zero), then those below a threshold bad.
std::vector<Cell> Screened(const SimpleCase& c)
{
    std::vector<Cell> cells = c.cells;
    const bool corRuns = c.corScreen && c.lowCorrelation < c.corThreshold;
    for (Cell& cell : cells) {
        for (int k = 0; k < BEAMS; ++k) {
            SHORT& v = cell.v[k];
            if (c.turnedOffBeam == k + 1)
                v = BAD;
            if (v != BAD && c.scale)
                v = static_cast<SHORT>(std::round(v * c.factor));
            if (v != BAD && c.ampScreen && cell.amplitude[k] < c.ampThreshold)
                v = BAD;
            if (v != BAD && corRuns && cell.correlation[k] < c.corThreshold)
                v = BAD;
        }
    }
    return cells;
}

struct EarthCell {
    SHORT v[BEAMS];         // east, north, up, error
    BYTE percentGood[BEAMS]; // three-beam, rejected, more than one bad, four-beam
};

// Beam to earth: a missing beam filled from the other three when allowed,
// the instrument vector by the matrix, then turned by the heading.
EarthCell ToEarth(const Cell& beams, const SimpleCase& c)
{
    EarthCell e{{BAD, BAD, BAD, BAD}, {0, 0, 0, 0}};
    int good = 0, bad = -1;
    for (int k = 0; k < BEAMS; ++k) {
        if (beams.v[k] != BAD)
            ++good;
        else
            bad = k;
    }
    if (good < 3) {
        e.percentGood[2] = 100;
        return e;
    }
    if (good == 3 && !c.allow3Beam)
        return e;
    int v[BEAMS];
    for (int k = 0; k < BEAMS; ++k)
        v[k] = beams.v[k];
    // Beams 1 and 2 face each other, as do beams 3 and 4.
    if (good == 3)
        v[bad] = bad < 2 ? v[2] + v[3] - v[1 - bad] : v[0] + v[1] - v[5 - bad];
    int x[BEAMS] = {};
    for (int i = 0; i < BEAMS; ++i)
        for (int k = 0; k < BEAMS; ++k)
            x[i] += static_cast<int>(c.matrix[4 * i + k]) * v[k];
    // A heading of q quarter turns: east and north of the instrument's x and y.
    static constexpr int cosines[4] = {1, 0, -1, 0};
    static constexpr int sines[4] = {0, 1, 0, -1};
    const int ch = cosines[c.quarterTurns], sh = sines[c.quarterTurns];
    e.v[0] = static_cast<SHORT>(ch * x[0] + sh * x[1]);
    e.v[1] = static_cast<SHORT>(-sh * x[0] + ch * x[1]);
    e.v[2] = static_cast<SHORT>(x[2]);
    e.v[3] = good == 3 ? BAD : static_cast<SHORT>(x[3]);
    e.percentGood[good == 3 ? 0 : 3] = 100;
    return e;
}

void RequireEarth(const CEns& ens, const std::vector<EarthCell>& want)
{
    for (std::size_t b = 0; b < want.size(); ++b) {
        for (int k = 0; k < BEAMS; ++k) {
            Require(VelocityAt(ens, static_cast<int>(b), k) == want[b].v[k]);
            Require(ByteAt(ens, fuzzformat::kPercentGood, static_cast<int>(b), k) == want[b].percentGood[k]);
        }
    }
}

void RequireEchoes(const CEns& ens, const SimpleCase& c)
{
    for (std::size_t b = 0; b < c.cells.size(); ++b) {
        for (int k = 0; k < BEAMS; ++k) {
            Require(ByteAt(ens, fuzzformat::kCorrelation, static_cast<int>(b), k) == c.cells[b].correlation[k]);
            Require(ByteAt(ens, fuzzformat::kAmplitude, static_cast<int>(b), k) == c.cells[b].amplitude[k]);
        }
    }
}

// The 92 bytes of a navigation block, little-endian, by the offsets of its
// fields.
std::array<BYTE, fuzzformat::kNavBlockSize> NavBytes(const NavBlock& b)
{
    std::array<BYTE, fuzzformat::kNavBlockSize> p{};
    const auto w = [&](int offset, WORD value) { put_le16(p.data() + offset, value); };
    const auto l = [&](int offset, DWORD value) { put_le32(p.data() + offset, value); };
    w(0, b.id);
    p[2] = b.day;
    p[3] = b.month;
    w(4, b.year);
    l(6, static_cast<DWORD>(b.firstFixTime));
    l(10, static_cast<DWORD>(b.clockOffsetMs));
    l(14, static_cast<DWORD>(b.firstLatitude));
    l(18, static_cast<DWORD>(b.firstLongitude));
    l(22, static_cast<DWORD>(b.lastFixTime));
    l(26, static_cast<DWORD>(b.lastLatitude));
    l(30, static_cast<DWORD>(b.lastLongitude));
    w(34, static_cast<WORD>(b.shipSpeed));
    w(36, b.firstCourse);
    w(38, b.secondCourse);
    w(40, static_cast<WORD>(b.speedMadeGood));
    w(42, b.directionMadeGood);
    w(44, b.spare44);
    w(46, b.validity);
    w(48, b.reserved48);
    l(50, static_cast<DWORD>(b.ensembleNumber));
    l(54, b.date);
    l(58, b.timeOfDay);
    w(62, static_cast<WORD>(b.pitch));
    w(64, static_cast<WORD>(b.roll));
    w(66, b.heading);
    w(68, b.speedSamples);
    w(70, b.firstCourseSamples);
    w(72, b.secondCourseSamples);
    w(74, b.reserved74);
    w(76, b.pitchSamples);
    w(78, static_cast<WORD>(b.firstCourseNorth));
    w(80, static_cast<WORD>(b.firstCourseEast));
    w(82, static_cast<WORD>(b.secondCourseNorth));
    w(84, static_cast<WORD>(b.secondCourseEast));
    w(86, static_cast<WORD>(b.northMadeGood));
    w(88, static_cast<WORD>(b.eastMadeGood));
    w(90, b.sourceMask);
    return p;
}

// Little-endian fields of a navigation block by their offsets.
WORD NavWord(const BYTE* p, int offset)
{
    return get_le16(p + offset);
}

bool AngleNear(WORD a, WORD b)
{
    const int d = (a - b) & 0xFFFF;
    return d <= 1 || d >= 0xFFFF;
}

bool Near(WORD a, WORD b)
{
    const int d = static_cast<SHORT>(a) - static_cast<SHORT>(b);
    return d >= -1 && d <= 1;
}

// The average of identical blocks is the block: the sample counts add up
// (to at most 65535), and what is averaged as vectors or angles may move by
// its last count.
void RequireAveragedNav(const BYTE* got, const NavBlock& given, int copies)
{
    const std::array<BYTE, fuzzformat::kNavBlockSize> want = NavBytes(given);
    std::array<bool, fuzzformat::kNavBlockSize> judged{};
    const auto near = [&](int offset, bool angle) {
        const WORD g = NavWord(got, offset), w = NavWord(want.data(), offset);
        Require(angle ? AngleNear(g, w) : Near(g, w));
        judged[offset] = judged[offset + 1] = true;
    };
    const WORD v = given.validity;
    if (v & fuzzformat::kNavSpeed) {
        if (v & fuzzformat::kNavFirstCourse) {
            near(36, true);
            near(78, false);
            near(80, false);
        }
        if (v & fuzzformat::kNavSecondCourse) {
            near(38, true);
            near(82, false);
            near(84, false);
        }
    }
    if (v & fuzzformat::kNavMadeGood) {
        for (const int offset : {40, 86, 88})
            near(offset, false);
        near(42, true);
    }
    if (v & fuzzformat::kNavHeading)
        near(66, true);
    for (const int offset : {68, 70, 72, 74, 76}) {
        const WORD sum = static_cast<WORD>(std::min(copies * NavWord(want.data(), offset), 0xFFFF));
        Require(NavWord(got, offset) == sum);
        judged[offset] = judged[offset + 1] = true;
    }
    for (int i = 0; i < fuzzformat::kNavBlockSize; ++i)
        Require(judged[i] || got[i] == want[i]);
}

void RunSimpleCase(const std::uint8_t* data, std::size_t size, COptions& options)
{
    ByteSource in(data, size);
    const SimpleCase c = MakeCase(in);
    SetSimpleOptions(options, c);

    testsupport::EnsembleOptions shape;
    shape.bins = static_cast<int>(c.cells.size());
    shape.bottomTrack = false;
    shape.percentGood = true;
    testsupport::EnsembleFactory factory(shape);
    for (std::size_t b = 0; b < c.cells.size(); ++b) {
        const Cell& cell = c.cells[b];
        const int bin = static_cast<int>(b);
        factory.BinVelocities(bin, cell.v[0], cell.v[1], cell.v[2], cell.v[3]);
        for (int k = 0; k < BEAMS; ++k) {
            factory.Correlation(bin, k, cell.correlation[k]);
            factory.Amplitude(bin, k, cell.amplitude[k]);
        }
    }
    factory.SetByte(fuzzformat::kFixedLeader, 17, c.lowCorrelation);
    CEns ens;
    factory.BuildInto(ens);
    Require(ens.is_valid());

    CScreenAdcp::ScreenEnsemble(ens, options, &c.nav);
    RequireWhole(ens);
    const std::vector<Cell> screened = Screened(c);
    for (std::size_t b = 0; b < screened.size(); ++b)
        for (int k = 0; k < BEAMS; ++k)
            Require(VelocityAt(ens, static_cast<int>(b), k) == screened[b].v[k]);
    const std::array<BYTE, fuzzformat::kNavBlockSize> given = NavBytes(c.nav);
    Require(std::memcmp(Part(ens, fuzzformat::kNavBlock), given.data(), fuzzformat::kNavBlockSize) == 0);

    CTransform xf(options);
    xf.SetupTransform(ens, XformAngles{0.0, 0.0, 90.0 * c.quarterTurns, true, true, true}, c.matrix);
    xf.TransformSets(ens);
    // The coordinate byte as the transformation stage writes it: earth,
    // bins mapped, three-beam solutions allowed or not.
    WORD leader = 0;
    ens.find_data_type(fuzzformat::kFixedLeader, &leader);
    ens.buffer()[leader + 25] = static_cast<BYTE>(0x04 | 0x18 | 0x01 | (c.allow3Beam ? 0x02 : 0));
    ens.update_checksum();
    RequireWhole(ens);
    std::vector<EarthCell> earth;
    for (const Cell& cell : screened)
        earth.push_back(ToEarth(cell, c));
    RequireEarth(ens, earth);
    RequireEchoes(ens, c);
    Require(std::memcmp(Part(ens, fuzzformat::kNavBlock), given.data(), fuzzformat::kNavBlockSize) == 0);

    CAverage average(options);
    for (int i = 0; i < c.copies; ++i) {
        CEns copy = ens;
        Require(!average.AddEnsemble(copy, FALSE));
    }
    CEns out = ens;
    Require(average.FlushAverage(out));
    RequireWhole(out);
    // A cell that no copy gave a velocity counts as more than one beam bad.
    for (EarthCell& cell : earth)
        if (cell.percentGood[0] == 0 && cell.percentGood[3] == 0)
            cell.percentGood[2] = 100;
    RequireEarth(out, earth);
    RequireEchoes(out, c);
    Require(get_le16(Part(out, fuzzformat::kFixedLeader) + 10) == c.copies);
    const BYTE* vl = Part(out, fuzzformat::kVariableLeader);
    Require(get_le16(vl + 2) == 1 && vl[11] == 0);
    RequireAveragedNav(Part(out, fuzzformat::kNavBlock), c.nav, c.copies);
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
    std::vector<CEns> ensembles = Ensembles(data + HEADER, size - HEADER);
    RunHostile(ensembles, *options, h);

    RunSimpleCase(data, size, *options);
    return 0;
}
