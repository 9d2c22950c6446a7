/*
 * Turns an averaged ensemble into sentence text and writes it to whichever of the two devices is
 * open. OutputEnsemble calls the four Format methods in turn; each has a free function build the
 * text, then Deliver adds the checksum and copies it into the caller's buffer. Data missing from
 * the ensemble gives a sentence with empty fields, not a missing sentence. m_setup must be filled
 * before Open, which can be repeated to take up an output that is closed.
 */
#include "app/processing/SpeedLog.h"

#include "app/processing/SerialOutput.h"
#include "core/BottomTrack.h"
#include "core/EnsTime.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "options/Options.h"
#include "platform/Endian.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>
#include <utility>

namespace {

constexpr int MAX_SENTENCE = 5000;
constexpr int MIN_SENTENCE = 3;
// What a bad 16-bit velocity becomes in m/s, with either sign.
constexpr double MISSING_MS = 32768 / 1000.0;

// The exact comparison holds because -32768 / 1000.0 and 32768 / 1000.0 round to the same
// magnitude, and no other signed 16-bit value gives it. Dropping the sign lets callers test a
// velocity before or after turning it round.
bool IsMissing(double metresPerSecond)
{
    return std::fabs(metresPerSecond) == MISSING_MS;
}

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Heading of the broad-band variable leader, degrees.
double Heading(const CVariableLeader& leader)
{
    // The heading is stored in hundredths of a degree, so 27050 gives 270.5. Callers check
    // IsPresent first, as the bytes are read here without a test.
    return get_le16(leader.GetData() + 18) / 100.0;
}

// The water velocity over the ship from a layer of the profile: the mean of
// the good values of the first two components over the layer's bins,
// which are bounded by the bins the ensemble holds.
void WaterFromProfile(CEns& ens, int startBin, int endBin, double& east, double& north)
{
    CProfile profile(TRUE);
    ens >> profile;
    if (!profile.m_velocity.IsPresent())
        return;
    const int bins = profile.m_velocity.GetBinCount();
    // Bins count from 1 in the options and from 0 in GetBin. With 30 bins, a layer of 0 to 50
    // becomes 1 to 30; a start beyond the end leaves east and north untouched.
    const int first = std::max(startBin, 1);
    const int last = std::min(endBin, bins);
    double sum[2] = {0.0, 0.0};
    int count[2] = {0, 0};
    for (int bin = first; bin <= last; ++bin) {
        double v[PROFILE_BEAMS];
        profile.m_velocity.GetBin(bin - 1, v);
        for (int k = 0; k < 2; ++k) {
            if (!IsMissing(v[k])) {
                sum[k] += v[k];
                ++count[k];
            }
        }
    }
    // The water passes the ship opposite to the ship's own motion, hence the minus. Without a good
    // value the caller's missing marker stays in place.
    if (count[0] > 0)
        east = -(sum[0] / count[0]);
    if (count[1] > 0)
        north = -(sum[1] / count[1]);
}

std::string Vbw(CEns& ens, const COptions* options)
{
    CVariableLeader leader(TRUE);
    CBottomTrack bottom;
    ens >> leader >> bottom;
    // Along and across the ship need the heading.
    if (!leader.IsPresent())
        return "$VDVBW,,,V,,,V\r\n";
    const double h = Radians(Heading(leader));

    double waterEast = -MISSING_MS;
    double waterNorth = -MISSING_MS;
    const std::string source = options ? options->SpeedLogWLSource : std::string();
    // Without options the source does not begin with WP, so options is dereferenced only when it
    // is set. Any other source takes the reference layer of the bottom track.
    if (source.compare(0, 2, "WP") == 0) {
        WaterFromProfile(ens, options->SpeedLogWLStartBin, options->SpeedLogWLEndBin, waterEast, waterNorth);
    } else if (bottom.IsPresent()) {
        waterEast = -(bottom.GetRefVelocity(0) / 1000.0);
        waterNorth = -(bottom.GetRefVelocity(1) / 1000.0);
    }

    std::string sentence;
    if (!IsMissing(waterEast) && !IsMissing(waterNorth)) {
        // Turns east and north into the ship's axes. With heading 90 and 1 m/s to the east, along
        // is 1.9 knots and across 0; with heading 0 it is all across, so positive means starboard.
        const double along = (std::cos(h) * waterNorth + std::sin(h) * waterEast) * KNOTS_PER_METRE_PER_SECOND;
        const double across = (std::cos(h) * waterEast - std::sin(h) * waterNorth) * KNOTS_PER_METRE_PER_SECOND;
        sentence = FormatText("$VDVBW,%.1f,%.1f,A", along, across);
    } else {
        sentence = "$VDVBW,,,V";
    }

    // The ground pair has its own status and does not depend on the water pair. Dividing by -1000
    // turns mm/s into m/s and the bottom's apparent motion into the ship's.
    if (bottom.IsPresent()) {
        const double groundEast = bottom.GetVelocity(0) / -1000.0;
        const double groundNorth = bottom.GetVelocity(1) / -1000.0;
        if (!IsMissing(groundEast) && !IsMissing(groundNorth)) {
            const double along = (std::cos(h) * groundNorth + std::sin(h) * groundEast) * KNOTS_PER_METRE_PER_SECOND;
            const double across = (std::cos(h) * groundEast - std::sin(h) * groundNorth) * KNOTS_PER_METRE_PER_SECOND;
            return sentence + FormatText(",%.1f,%.1f,A\r\n", along, across);
        }
    }
    return sentence + ",,,V\r\n";
}

std::string Dbt(CEns& ens)
{
    CBottomTrack bottom;
    ens >> bottom;
    double sum = 0.0;
    int beams = 0;
    if (bottom.IsPresent()) {
        for (int k = 0; k < BT_BEAMS; ++k) {
            const DWORD cm = bottom.GetRange(k);
            // A range of 0 is no measurement and would pull the mean down. Ranges of 1000, 1020, 0
            // and 1040 cm give 30.6 m over three beams, a depth of 10.2 m.
            if (cm == 0)
                continue;
            sum += cm / 100.0;
            ++beams;
        }
    }
    if (beams == 0)
        return "$VDDBT,,f,,M,,F\r\n";
    const double d = sum / beams;
    const CUnitDepth depth;
    return FormatText("$VDDBT,%.1f,f,%.1f,M,%.1f,F\r\n", d * depth.GetFactor(DEPTH_UNIT_M, DEPTH_UNIT_FT), d,
                   d * depth.GetFactor(DEPTH_UNIT_M, DEPTH_UNIT_FATHOM));
}

std::string Hdt(CEns& ens)
{
    CVariableLeader leader(TRUE);
    ens >> leader;
    if (!leader.IsPresent())
        return "$VDHDT,,T\r\n";
    return FormatText("$VDHDT,%.2f,T\r\n", Heading(leader));
}

std::string Zda(CEns& ens)
{
    static const char* const empty = "$VDZDA,,,,,,\r\n";
    CVariableLeader leader(TRUE);
    ens >> leader;
    if (!leader.IsPresent())
        return empty;
    const EnsembleClock c = leader.GetClock();
    // Only a real two-digit year and a real clock reading name a moment; a
    // peer must not be sent a date the conversion made up.
    if (c.year > 99 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 || c.minute > 59 ||
        c.second > 59 || c.hundredths > 99)
        return empty;

    struct tm local {};
    local.tm_year = FixYear(c.year) - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    local.tm_isdst = -1; // the system decides on daylight saving
    struct tm utc {};
    {
        // mktime works with the process-wide time zone, so the lock covers both conversions and is
        // released before the text is built.
        CSingleLock hold(&GetTimeLock(), TRUE);
        const time_t t = mktime(&local);
        // mktime carries an impossible date over: 31 April becomes 1 May, the day no longer
        // matches and the empty sentence is returned.
        if (t == static_cast<time_t>(-1) || local.tm_mday != c.day || !gmtime_r(&t, &utc))
            return empty;
    }
    const long zoneHours = GetUtcOffsetSeconds() / 3600;
    return FormatText("$VDZDA,%02d%02d%02d.%02d,%02d,%02d,%04d,%ld,\r\n", utc.tm_hour, utc.tm_min, utc.tm_sec,
                   c.hundredths, utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, zoneHours);
}

// Takes the sentence by value, since the checksum is added to it. A text of 40 characters needs a
// buffer of 41; when the buffer is null or too small nothing is written.
int Deliver(std::string sentence, int bufferSize, char* buffer)
{
    CSpeedLog::AddNmeaChecksum(sentence);
    const int length = static_cast<int>(sentence.size());
    if (!buffer || bufferSize < length + 1)
        return -1;
    std::memcpy(buffer, sentence.c_str(), static_cast<std::size_t>(length) + 1);
    return length;
}

} // namespace

CSpeedLog::~CSpeedLog()
{
    Close();
}

bool CSpeedLog::IsSerialWanted() const
{
    const COptions* o = m_setup.m_pOptions;
    return o && o->SpeedLogComEnable && o->m_CommPP.IsValidPortIndex(o->m_CommPP.PortIndexFromName(o->SpeedLogComPortName));
}

bool CSpeedLog::IsNetWanted() const
{
    return m_setup.m_pOptions && m_setup.m_pOptions->BinarySpeedLogNetEnable;
}

bool CSpeedLog::Open()
{
    if (!m_setup.m_pOptions)
        return false;
    const COptions& o = *m_setup.m_pOptions;
    bool result = true;
    // Each output is tried on its own, so a failure of one does not hold back the other. A port
    // that OutputEnsemble closed is opened again here.
    if (IsSerialWanted() && !m_serial.IsOpen()) {
        SerialPortSettings s;
        s.m_strPortName = o.SpeedLogComPortName;
        s.m_dwBaudRate = o.SpeedLogComBaudRate;
        s.m_nParity = o.SpeedLogComParity;
        s.m_nStopBits = o.SpeedLogComStopBits;
        s.m_nDataBits = static_cast<int>(o.SpeedLogComDataBits);
        s.m_dwInQueue = SPEED_LOG_SERIAL_QUEUE;
        s.m_dwOutQueue = SPEED_LOG_SERIAL_QUEUE;
        if (!m_serial.Open(&s))
            result = false;
    }
    if (IsNetWanted() && !m_net.IsOpen()) {
        CIOSocketSettings s;
        s.m_nConnectionType = o.BinarySpeedLogConType;
        s.m_nServiceType = o.BinarySpeedLogSvcType;
        s.m_nPort = static_cast<WORD>(o.BinarySpeedLogIPPortNumber);
        s.m_strHost = o.BinarySpeedLogIpAddy;
        s.m_nTimeout = m_setup.m_nTimeout;
        s.m_pStopEvent = m_setup.m_pStopEvent;
        s.m_pThreadsEndedEvent = m_setup.m_pThreadsEndedEvent;
        if (m_net.Open(&s)) {
            if (m_setup.m_pbNetRunning)
                *m_setup.m_pbNetRunning = TRUE;
        } else {
            result = false;
        }
    }
    return result;
}

bool CSpeedLog::IsOpen() const
{
    return (IsSerialWanted() && m_serial.IsOpen()) || (IsNetWanted() && m_net.IsOpen());
}

void CSpeedLog::ResetDevices()
{
    m_serial.GetAndClearError();
    m_net.GetAndClearError();
}

void CSpeedLog::Close()
{
    if (m_net.IsOpen())
        m_net.Close();
    if (m_serial.IsOpen())
        m_serial.Close(0);
}

bool CSpeedLog::OutputEnsemble(CEns& ens)
{
    using Formatter = int (CSpeedLog::*)(CEns&, int, char*) const;
    // The order here is the order of sending. Each sentence goes to both devices before the next
    // is formatted, because they share one buffer.
    static constexpr Formatter formatters[] = {&CSpeedLog::FormatVbw, &CSpeedLog::FormatDbt, &CSpeedLog::FormatHdt,
                                               &CSpeedLog::FormatZda};
    bool ok = true;
    char buffer[SPEED_LOG_SENTENCE_BUFFER];
    for (Formatter format : formatters) {
        const int length = (this->*format)(ens, sizeof buffer, buffer);
        if (length < 0) {
            ok = false;
            continue;
        }
        if (m_net.IsOpen()) {
            CIOSocket* device = m_net.GetDevice();
            if (!device || device->Write(buffer, length) != length)
                ok = false;
        }
        if (m_serial.IsOpen() && m_serial.Write(buffer, length) != length) {
            ok = false;
            // If this closes the port, IsOpen turns false and the remaining sentences skip the
            // serial line. A line that merely does not drain is tried again with the next
            // sentence.
            CloseLostSerialOutput(m_serial, m_strLostLine);
        }
    }
    return ok;
}

std::string CSpeedLog::TakeLostLine()
{
    return std::exchange(m_strLostLine, std::string());
}

int CSpeedLog::FormatVbw(CEns& ens, int bufferSize, char* buffer) const
{
    return Deliver(Vbw(ens, m_setup.m_pOptions), bufferSize, buffer);
}

int CSpeedLog::FormatDbt(CEns& ens, int bufferSize, char* buffer) const
{
    return Deliver(Dbt(ens), bufferSize, buffer);
}

int CSpeedLog::FormatHdt(CEns& ens, int bufferSize, char* buffer) const
{
    return Deliver(Hdt(ens), bufferSize, buffer);
}

int CSpeedLog::FormatZda(CEns& ens, int bufferSize, char* buffer) const
{
    return Deliver(Zda(ens), bufferSize, buffer);
}

bool CSpeedLog::AddNmeaChecksum(std::string& sentence)
{
    const std::size_t n = sentence.size();
    if (n < MIN_SENTENCE || n > MAX_SENTENCE || sentence[0] != '$' || sentence[n - 2] != '\r' || sentence[n - 1] != '\n')
        return false;
    // The line end comes off so that the sum covers just the text between '$' and '*'. For "$AB"
    // it is 0x41 ^ 0x42 = 0x03, which gives "$AB*03".
    sentence.resize(n - 2);
    unsigned char c = 0;
    for (std::size_t i = 1; i < sentence.size(); ++i)
        c ^= static_cast<unsigned char>(sentence[i]);
    static const char hex[] = "0123456789ABCDEF";
    sentence += '*';
    sentence += hex[c >> 4];
    sentence += hex[c & 0x0F];
    sentence += "\r\n";
    return true;
}
