/*
 * Turns one ensemble into a framed text block of numbered records and writes it to a list of
 * devices. LoadAsciiOutputSettings copies the options into a request, the caller adds the ensemble
 * and the device list, and FormatAsciiEnsemble has BuildAsciiEnsembleBlock compose the text before
 * writing it. The builder binds the ensemble's parts into a Bound, settles beams and bin ranges,
 * and then lets one Append function per record add its lines. The remaining functions read the
 * options to decide whether output is wanted and how the serial port and socket are set up.
 */
#include "app/processing/AsciiOutput.h"

#include "core/BottomTrack.h"
#include "core/EnsTime.h"
#include "core/FixedLeader.h"
#include "core/KvNavBlock.h"
#include "core/Profile.h"
#include "core/Rounding.h"
#include "core/VariableLeader.h"
#include "options/Options.h"
#include "platform/Endian.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int MAX_BEAMS = 4;
// Printed for latitude and longitude without a valid last fix. No real position reaches it, since
// 180 degrees is 648,000,000 in the printed unit.
constexpr int NO_POSITION = 2147483647;
// A signed 32-bit count spans half a turn each way: 1073741824 counts are 90 degrees.
constexpr double DEGREES_PER_POSITION_COUNT = 180.0 / 2147483648.0;
// A 16-bit count spans a full turn: 16384 counts are 90 degrees.
constexpr double DEGREES_PER_ANGLE_COUNT = 360.0 / 65536.0;

// Also defined when hi is below lo, where std::clamp would not be: Clamp(5, 1, 0) takes the
// minimum 0 and then the maximum 1.
int Clamp(int value, int lo, int hi)
{
    // A leader reporting no bins still gives bin 1, whose values read as bad.
    return std::max(lo, std::min(value, hi));
}

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The ensemble's bound contents for one block.
struct Bound {
    CFixedLeader fixed;
    CVariableLeader variable;
    CProfile profile;
    CBottomTrack bottom;
    CKvNavBlock nav;
    // Columns per row in the byte records and in bottom track; velocity rows have MAX_BEAMS
    // columns whatever this says.
    int beams = 0;
    bool beamCoordinates = false;

    // The flag picks which of the two leader kinds the parts bind to, and must match the kind the
    // ensemble carries.
    explicit Bound(BOOL firstSet) : fixed(firstSet), variable(firstSet), profile(firstSet) {}
};

// The ship's velocity over ground from the navigation block, mm/s east and
// north; false when neither speed and course nor the made-good pair is valid.
bool NavigationReference(const CKvNavBlock& nav, int& east, int& north)
{
    if (!nav.IsPresent())
        return false;
    const NavBlock& b = nav.GetNavBlock();
    double speed;
    double direction;
    // Speed and course count only as a pair; if either bit is missing, the made-good pair is tried
    // instead.
    if ((b.validity & NAV_VALID_SPEED) && (b.validity & NAV_VALID_FIRST_COURSE)) {
        speed = b.shipSpeed;
        direction = b.firstCourse * DEGREES_PER_ANGLE_COUNT;
    } else if (b.validity & NAV_VALID_MADE_GOOD) {
        speed = b.speedMadeGood;
        direction = b.directionMadeGood * DEGREES_PER_ANGLE_COUNT;
    } else {
        return false;
    }
    // Directions run clockwise from north, so the sine gives east and the cosine north. Speed 1000
    // at 16384 counts (90 degrees) gives east 1000, north 0.
    east = static_cast<int>(RoundHalfAway(speed * std::sin(Radians(direction))));
    north = static_cast<int>(RoundHalfAway(speed * std::cos(Radians(direction))));
    return true;
}

// The four reference components of record 1 and how many of them count.
void ComputeReference(const Bound& e, const AsciiOutputRequest& r, int ref[MAX_BEAMS], int& count)
{
    // Beam coordinates use all four components. Otherwise the fourth is left out, so its reference
    // stays 0 and its column is printed as recorded.
    count = e.beamCoordinates ? 4 : 3;
    for (int k = 0; k < MAX_BEAMS; ++k)
        ref[k] = 0;

    // East and north cannot be subtracted from velocities measured along the beams, so beam
    // coordinates get a bad reference here, as does missing navigation data.
    auto navigation = [&]() {
        int east = 0;
        int north = 0;
        if (!e.beamCoordinates && NavigationReference(e.nav, east, north)) {
            ref[0] = east;
            ref[1] = north;
            ref[2] = 0;
            return true;
        }
        for (int k = 0; k < count; ++k)
            ref[k] = BAD_VELOCITY;
        return false;
    };

    switch (r.m_nRefType) {
    case ASCII_REF_BOTTOM_TRACK: {
        bool anyGood = false;
        for (int k = 0; k < count; ++k) {
            ref[k] = e.bottom.GetVelocity(k); // -32768 without a bottom track
            anyGood = anyGood || !is_bad_value(static_cast<SHORT>(ref[k]));
        }
        // Navigation steps in only when every bottom track component is bad; with one good
        // component, the bottom track values are kept as they are.
        if (!e.beamCoordinates && e.nav.IsPresent() && !anyGood) {
            int east = 0;
            int north = 0;
            if (NavigationReference(e.nav, east, north)) {
                ref[0] = east;
                ref[1] = north;
                ref[2] = 0;
            }
        }
        break;
    }
    case ASCII_REF_LAYER_MEAN:
        for (int k = 0; k < count; ++k) {
            // Each component is averaged over its own good bins: 100, 102 and one bad value give
            // 202 / 2 = 101. Without a good bin the reference is bad.
            long long sum = 0;
            int n = 0;
            if (e.profile.m_velocity.IsPresent()) {
                for (int bin = r.m_nFirstMeanBin; bin <= r.m_nLastMeanBin; ++bin) {
                    const SHORT v = e.profile.m_velocity.GetVelocity(bin - 1, k);
                    if (!is_bad_value(v)) {
                        sum += v;
                        ++n;
                    }
                }
            }
            ref[k] = n > 0 ? static_cast<int>(RoundHalfAway(static_cast<double>(sum) / n)) : BAD_VELOCITY;
        }
        break;
    // Both navigation types read the same navigation block, so they give the same reference.
    case ASCII_REF_NAV_VTG:
    case ASCII_REF_NAV_GGA:
        navigation();
        break;
    // The references stay 0, so velocities are printed unchanged.
    default: // none, and any unknown type
        break;
    }
}

void AppendVelocity(std::string& text, const Bound& e, const AsciiOutputRequest& r)
{
    int ref[MAX_BEAMS];
    int count = 0;
    ComputeReference(e, r, ref, count);
    // The header shows the reference actually used, including bad values, so a reader can tell
    // whether the rows below were corrected.
    AppendFormat(text, "%d %3d %d %3d %3d %5d %5d %5d %5d\r\n", 1, r.m_nLastBin - r.m_nFirstBin + 1, e.beams, r.m_nFirstBin,
            r.m_nLastBin, ref[0], ref[1], ref[2], ref[3]);
    for (int bin = r.m_nFirstBin; bin <= r.m_nLastBin; ++bin) {
        for (int k = 0; k < MAX_BEAMS; ++k) {
            SHORT v = e.profile.m_velocity.GetVelocity(bin - 1, k);
            // A bad reference must not enter the subtraction. With v = 250, a reference of 100
            // prints 150, while a bad one prints 250 unchanged; a bad v stays bad.
            const bool refBad = is_bad_value(static_cast<SHORT>(ref[k]));
            if (!is_bad_value(v) && !refBad && k < count)
                v = static_cast<SHORT>(v - ref[k]);
            AppendFormat(text, "%5d  ", v);
        }
        text += "\r\n";
    }
}

// Shared by records 2 to 5, which differ only in their number and source part. A missing part
// still gives full rows of the bad value, so the row and column counts match the header.
void AppendBytes(std::string& text, int record, const CProfileAmplitude& part, const Bound& e,
                 const AsciiOutputRequest& r)
{
    AppendFormat(text, "%d %3d %d %3d %3d\r\n", record, r.m_nLastBin - r.m_nFirstBin + 1, e.beams, r.m_nFirstBin,
            r.m_nLastBin);
    for (int bin = r.m_nFirstBin; bin <= r.m_nLastBin; ++bin) {
        for (int k = 0; k < e.beams; ++k)
            AppendFormat(text, "%6d  ", part.IsPresent() ? part.GetValue(bin - 1, k) : BAD_VELOCITY);
        text += "\r\n";
    }
}

// Picks fields by byte offset from the start of each leader; two-byte values are little-endian,
// and get_le16s reads the signed ones. The arguments must keep the order of the format's 24
// numbers. The builder has already checked that both leaders are present.
void AppendLeader(std::string& text, const Bound& e)
{
    const BYTE* f = e.fixed.GetData();
    const BYTE* v = e.variable.GetData();
    AppendFormat(text, "%d %2d %2d %2d %3d %3d %4d %4d %2d %5d %3d %3d %3d %5d %3d %5d %5d %5d %5d %3d %3d %3d %5d %5d\r\n",
            6, f[22], f[23], f[24], get_le16(f + 10), f[9], get_le16(f + 12), get_le16(f + 14), f[16],
            get_le16(v + 12), f[30], f[31], f[17], get_le16(f + 20), f[19], get_le16s(v + 20), get_le16s(v + 22),
            get_le16(v + 18), get_le16s(v + 26), v[31], v[32], v[33], get_le16(v + 24), get_le16s(v + 14));
}

void AppendBottomTrack(std::string& text, const Bound& e)
{
    AppendFormat(text, "%d 2 %d\r\n", 7, e.beams);
    for (int k = 0; k < e.beams; ++k)
        AppendFormat(text, "%6d  ", e.bottom.GetVelocity(k));
    text += "\r\n";
    // Dividing by 100 turns the range into metres: 1234 gives 12.34 and prints as 12.
    for (int k = 0; k < e.beams; ++k) {
        // Whole metres; no bottom track gives 0.
        const long metres = static_cast<long>(RoundHalfAway(e.bottom.GetRange(k) / 100.0));
        AppendFormat(text, "%6ld  ", metres);
    }
    text += "\r\n";
}

void AppendNavigation(std::string& text, const Bound& e)
{
    // Every field starts as its no-data value and is replaced only when its own validity bits
    // allow, so the line has the same fields with or without navigation data.
    int latitude = NO_POSITION;
    int longitude = NO_POSITION;
    int speed = BAD_VELOCITY;
    int course = BAD_VELOCITY;
    int east = BAD_VELOCITY;
    int north = BAD_VELOCITY;
    if (e.nav.IsPresent()) {
        const NavBlock& b = e.nav.GetNavBlock();
        // The position printed is the last fix, so its own bit decides.
        if (b.validity & NAV_VALID_LAST_FIX) {
            // Counts become degrees and then thousandths of an arc second: 1073741824 counts are
            // 90 degrees, printed as 324000000.
            latitude = static_cast<int>(RoundHalfAway(b.lastLatitude * DEGREES_PER_POSITION_COUNT * 3600.0 * 1000.0));
            longitude =
                static_cast<int>(RoundHalfAway(b.lastLongitude * DEGREES_PER_POSITION_COUNT * 3600.0 * 1000.0));
        }
        const bool haveSpeed = (b.validity & NAV_VALID_SPEED) != 0;
        const bool haveCourse = (b.validity & NAV_VALID_FIRST_COURSE) != 0;
        const double degrees = b.firstCourse * DEGREES_PER_ANGLE_COUNT;
        if (haveSpeed)
            speed = b.shipSpeed;
        // Printed in hundredths of a degree: 16384 counts give 9000.
        if (haveCourse)
            course = static_cast<int>(RoundHalfAway(degrees * 100.0));
        // The components need both values. Unlike NavigationReference, this record does not fall
        // back to the made-good pair.
        if (haveSpeed && haveCourse) {
            east = static_cast<int>(RoundHalfAway(b.shipSpeed * std::sin(Radians(degrees))));
            north = static_cast<int>(RoundHalfAway(b.shipSpeed * std::cos(Radians(degrees))));
        }
    }
    AppendFormat(text, "%d %11d %11d %6d %6d %6d %6d\r\n", 8, latitude, longitude, speed, course, east, north);
}

} // namespace

// False means there is nothing to send and the block is empty; true means a complete block from
// ASCII_STX to ASCII_ETX, even for a bad ensemble.
bool BuildAsciiEnsembleBlock(AsciiOutputRequest& r, std::string& block)
{
    block.clear();
    if (!r.m_ppDevices || !r.m_pEns)
        return false;
    CEns& ens = *r.m_pEns;
    if (!ens.in_use() || !ens.buffer())
        return false;

    // Both leader kinds are tried, because the kind present decides how the other parts are bound.
    // The first kind wins if both are there.
    CFixedLeader broad(TRUE);
    CFixedLeader narrow(FALSE);
    ens >> broad >> narrow;
    if (!broad.IsPresent() && !narrow.IsPresent())
        return false;

    Bound e(broad.IsPresent() ? TRUE : FALSE);
    ens >> e.fixed >> e.variable >> e.profile >> e.bottom >> e.nav;
    block += ASCII_STX;
    // A fixed leader without a variable leader ends here: the receiver still gets a framed block,
    // holding only the bad-ensemble line.
    if (!e.fixed.IsPresent() || !e.variable.IsPresent()) {
        block += ASCII_BAD_ENSEMBLE_LINE;
        block += ASCII_ETX;
        return true;
    }
    // Per-beam values exist for four beams at most, whatever the leader says.
    e.beams = std::min<int>(e.fixed.GetBeamCount(), MAX_BEAMS);
    // Only the coordinate system bits count; the mask drops the other bits of the transform byte.
    e.beamCoordinates = (e.fixed.GetCoordTransform() & COORD_SYSTEM_MASK) == COORD_BEAM;

    // Bin numbers matter only to these records; the layer mean limits are used by the velocity
    // record alone.
    if (r.m_bVelocity || r.m_bCorrelation || r.m_bIntensity || r.m_bPercentGood || r.m_bStatus) {
        const int bins = e.fixed.GetBinCount();
        // Bins are numbered from 1 here, and the readers subtract 1. With 50 bins, a last bin of
        // 200 becomes 50.
        r.m_nFirstBin = Clamp(r.m_nFirstBin, 1, bins);
        r.m_nLastBin = Clamp(r.m_nLastBin, 1, bins);
        // Limits given in reverse are exchanged: 10 to 5 becomes 5 to 10, so the header's bin
        // count stays positive.
        if (r.m_nLastBin < r.m_nFirstBin)
            std::swap(r.m_nFirstBin, r.m_nLastBin);
        r.m_nFirstMeanBin = Clamp(r.m_nFirstMeanBin, 1, bins);
        r.m_nLastMeanBin = Clamp(r.m_nLastMeanBin, 1, bins);
    }

    const EnsembleClock c = e.variable.GetClock();
    // Record 0, the ensemble's number and time, is written whatever records are chosen; the others
    // follow in ascending order.
    AppendFormat(block, "%d  %8d  %4d  %2d  %2d  %02d  %02d  %02d\r\n", 0, static_cast<int>(e.variable.GetEnsembleNumber()),
            FixYear(c.year), c.month, c.day, c.hour, c.minute, c.second);
    if (r.m_bVelocity)
        AppendVelocity(block, e, r);
    if (r.m_bCorrelation)
        AppendBytes(block, 2, e.profile.m_correlation, e, r);
    if (r.m_bIntensity)
        AppendBytes(block, 3, e.profile.m_amplitude, e, r);
    if (r.m_bPercentGood)
        AppendBytes(block, 4, e.profile.m_percentGood, e, r);
    if (r.m_bStatus)
        AppendBytes(block, 5, e.profile.m_status, e, r);
    if (r.m_bLeader)
        AppendLeader(block, e);
    if (r.m_bBottomTrack)
        AppendBottomTrack(block, e);
    if (r.m_bNavigation)
        AppendNavigation(block, e);
    block += ASCII_ETX;
    return true;
}

// The device list must end with a null pointer. Closed devices are skipped, and write errors stay
// in the device for the caller to read.
void FormatAsciiEnsemble(AsciiOutputRequest& request)
{
    std::string block;
    if (!BuildAsciiEnsembleBlock(request, block))
        return;
    const int length = static_cast<int>(block.size());
    for (CIODevice* const* device = request.m_ppDevices; *device; ++device)
        if ((*device)->IsOpen())
            (*device)->Write(block.data(), length);
}

void LoadAsciiOutputSettings(AsciiOutputRequest& r, const COptions& o)
{
    r.m_nFirstBin = o.AsciiEnsembleOutputStartBin;
    r.m_nLastBin = o.AsciiEnsembleOutputEndBin;
    r.m_nFirstMeanBin = o.AsciiEnsembleOutMeanStartBin;
    r.m_nLastMeanBin = o.AsciiEnsembleOutputMeanEndBin;
    r.m_nRefType = o.AsciiEnsembleOutputRefVelType;
    r.m_bLeader = o.AsciiEnsembleOutputLeader ? 1 : 0;
    r.m_bBottomTrack = o.AsciiEnsembleOutputBottomTrack ? 1 : 0;
    r.m_bNavigation = o.AsciiEnsembleOutputNavigation ? 1 : 0;
    r.m_bVelocity = o.AsciiEnsembleOutputVelocity ? 1 : 0;
    r.m_bIntensity = o.AsciiEnsembleOutputIntensity ? 1 : 0;
    r.m_bCorrelation = o.AsciiEnsembleOutputCorrelation ? 1 : 0;
    r.m_bPercentGood = o.AsciiEnsembleOutputPercentGood ? 1 : 0;
    r.m_bStatus = o.AsciiEnsembleOutputStatus ? 1 : 0;
}

// An enabled port whose name is not among the known ports counts as not wanted, so the run goes on
// without it instead of failing to open it.
bool IsAsciiSerialOutputWanted(const COptions& o)
{
    return o.AsciiEnsembleOutputComEnable &&
           o.m_CommPP.IsValidPortIndex(o.m_CommPP.PortIndexFromName(o.AsciiEnsembleOutputComPortName));
}

// The stage must be the chosen source and at least one of the two outputs must be wanted;
// otherwise no stage produces ASCII output.
bool IsAsciiOutputStage(const COptions& o, int stage)
{
    return o.AsciiEnsembleOutputDataType == stage &&
           (IsAsciiSerialOutputWanted(o) || o.BinaryEnsembleOutputAsciiNetEnable);
}

SerialPortSettings AsciiSerialSettings(const COptions& o)
{
    SerialPortSettings s;
    s.m_strPortName = o.AsciiEnsembleOutputComPortName;
    s.m_dwBaudRate = o.AsciiEnsembleOutputComBaudRate;
    s.m_nParity = o.AsciiEnsembleOutputComParity;
    s.m_nStopBits = o.AsciiEnsembleOutputComStopBits;
    s.m_nDataBits = static_cast<int>(o.AsciiEnsembleOutputComDataBits);
    s.m_dwInQueue = ASCII_SERIAL_IN_QUEUE;
    s.m_dwOutQueue = ASCII_SERIAL_OUT_QUEUE;
    return s;
}

// The settings hold plain pointers to both events, so the events must outlive the network threads
// that use them.
CIOSocketSettings AsciiNetSettings(const COptions& o, CEvent* stopEvent, CEvent* threadsEndedEvent)
{
    CIOSocketSettings s;
    s.m_nConnectionType = o.BinaryEnsembleOutputAsciiConType;
    s.m_nServiceType = o.BinaryEnsembleOutputAsciiSvcType;
    s.m_nPort = static_cast<WORD>(o.BinaryEnsembleOutputAsciiIPPortNumber);
    s.m_strHost = o.BinaryEnsOutAsciiIp;
    s.m_nTimeout = ASCII_NET_TIMEOUT_MS;
    s.m_pStopEvent = stopEvent;
    s.m_pThreadsEndedEvent = threadsEndedEvent;
    return s;
}
