/*
 * Feeds CKvNav samples of a primary and a backup source and compares the navigation block it
 * builds, byte by byte, with one worked out separately, along with the callbacks it makes on the
 * way. A scenario runs through Feed: a time stamp opens an interval, samples follow, and Build
 * closes it. Time moves on a fake clock, and silent sources are noticed when the next stamp
 * arrives, so Wait has to come before Stamp. Golden holds the expected bytes, and both callbacks
 * append to one list, so their order is checked too.
 */
#include "core/KvNav.h"

#include "platform/Endian.h"
#include "tests/support/FakeClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Expected values are worked out here on a continuous time line and
// longitude, with the WGS-84 radii written out again.
constexpr double kPi = 3.14159265358979323846;
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.0066943799901413165;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Packs 2024 into the low 16 bits, 5 into the next byte and 3 into the top one. Golden::Fixes
// writes the same three numbers as separate fields, so both have to change together.
constexpr DWORD kDate = 2024u | (5u << 16) | (3u << 24);

double Rad(double degrees)
{
    return degrees * kPi / 180.0;
}

// Uses the ellipsoid's radius of curvature along the meridian, which grows with latitude: about
// 110,574 m per degree at the equator and 111,132 m at 45 degrees.
double MetresPerDegreeNorth(double lat)
{
    const double s = std::sin(Rad(lat));
    return kA * (1.0 - kE2) / std::pow(1.0 - kE2 * s * s, 1.5) * kPi / 180.0;
}

// Uses the radius of curvature across the meridian, shrunk by the cosine of the latitude: about
// 111,319 m per degree at the equator and 78,847 m at 45 degrees.
double MetresPerDegreeEast(double lat)
{
    const double s = std::sin(Rad(lat));
    return kA / std::sqrt(1.0 - kE2 * s * s) * std::cos(Rad(lat)) * kPi / 180.0;
}

// Scales 180 degrees to 32768 and folds the result into 0..65535. The remainder is taken twice
// because % keeps the sign in C++: -90 gives -16384 and then 49152, and 360 gives 0.
std::int64_t Angle(double degrees)
{
    const long long c = std::llround(degrees * 32768.0 / 180.0);
    return ((c % 65536) + 65536) % 65536;
}

// East comes first in atan2 so that the angle runs clockwise from north. Due west gives -90, which
// becomes 270.
double Direction(double east, double north)
{
    const double d = std::atan2(east, north) * 180.0 / kPi;
    return d < 0.0 ? d + 360.0 : d;
}

// Scales 180 degrees to 2^31, so -180 and 180 end up as the same 32 bits once U32 has masked them.
std::int64_t Counts(double degrees)
{
    return std::llround(degrees * 2147483648.0 / 180.0);
}

// A negative speed stays negative here and becomes two's complement in U16: -2000 is stored as
// 63536.
std::int64_t Mm(double metresPerSecond)
{
    return std::llround(metresPerSecond * 1000.0);
}

// Gives each ensemble and source its own time, so the block shows whose stamp it took: ensemble 4
// is 4320400 for the primary and 4320403 for the backup.
DWORD StampTime(LONG ensemble, int source)
{
    return 4320000u + static_cast<DWORD>(ensemble) * 100u + static_cast<DWORD>(source) * 3u;
}

// A fix on a continuous time line (seconds may pass 86400) and longitude
// (may pass 180); the record is fed its wrapped form.
struct Fix {
    double lat, lon, t;
};

Fix Wrapped(const Fix& f)
{
    Fix w = f;
    w.t = std::fmod(f.t, 86400.0);
    // Moves the longitude into -180 up to but not including 180. fmod keeps the sign of its input,
    // hence the added 360: 180.00002 becomes -179.99998, and -180.00005 becomes 179.99995.
    double lon = std::fmod(f.lon + 180.0, 360.0);
    if (lon < 0.0)
        lon += 360.0;
    w.lon = lon - 180.0;
    return w;
}

// Has to be given unwrapped fixes. 179.99995 and 180.00005 average to 180 here, while their
// wrapped forms would average to 0.
Fix Mean(std::initializer_list<Fix> fixes)
{
    Fix m{0, 0, 0};
    for (const Fix& f : fixes) {
        m.lat += f.lat / fixes.size();
        m.lon += f.lon / fixes.size();
        m.t += f.t / fixes.size();
    }
    return m;
}

// The 92 bytes a block should hold, written field by field at their offsets.
class Golden {
public:
    // Writes the two words expected in every block; Flags may later replace the mask at offset 90.
    // Bytes that no call sets stay zero and are compared as well, so a row also checks the fields
    // it leaves out.
    Golden()
    {
        U16(0, 0x2000);
        U16(90, NAV_MASK_PRIMARY);
    }
    Golden& U8(int offset, std::int64_t v)
    {
        m_bytes[offset] = static_cast<BYTE>(v);
        return *this;
    }
    // Stored little-endian, with negative values masked to their low 16 bits first.
    Golden& U16(int offset, std::int64_t v)
    {
        put_le16(&m_bytes[offset], static_cast<WORD>(v & 0xFFFF));
        return *this;
    }
    Golden& U32(int offset, std::int64_t v)
    {
        put_le32(&m_bytes[offset], static_cast<DWORD>(v & 0xFFFFFFFF));
        return *this;
    }
    Golden& Stamp(LONG ensemble, int source)
    {
        return U32(50, ensemble).U32(54, kDate).U32(58, StampTime(ensemble, source));
    }
    // Takes the first and the last fix of an interval; a lone fix is passed twice. Times are
    // stored in ten-thousandths of a second after wrapping, so 86400.5 s becomes 5000.
    Golden& Fixes(const Fix& first, const Fix& last)
    {
        const Fix f = Wrapped(first);
        const Fix l = Wrapped(last);
        U8(2, 5).U8(3, 3).U16(4, 2024);
        U32(6, std::llround(f.t * 10000)).U32(14, Counts(f.lat)).U32(18, Counts(f.lon));
        return U32(22, std::llround(l.t * 10000)).U32(26, Counts(l.lat)).U32(30, Counts(l.lon));
    }
    // Made good from a reference fix to a point (a mean or a midpoint).
    Golden& MadeGood(const Fix& from, const Fix& to)
    {
        // Both fixes are on the continuous line, so dt and the longitude difference need no
        // correction at midnight or at the antimeridian. The metres per degree are taken at the
        // latitude of the end point, and dt must not be zero.
        const double dt = to.t - from.t;
        const double north = MetresPerDegreeNorth(to.lat) * (to.lat - from.lat) / dt;
        const double east = MetresPerDegreeEast(to.lat) * (to.lon - from.lon) / dt;
        U16(40, Mm(std::hypot(north, east))).U16(42, Angle(Direction(east, north)));
        return U16(86, Mm(north)).U16(88, Mm(east));
    }
    Golden& Flags(WORD validity, WORD mask) { return U16(46, validity).U16(90, mask); }
    const std::array<BYTE, NAV_BLOCK_SIZE>& Bytes() const { return m_bytes; }

private:
    std::array<BYTE, NAV_BLOCK_SIZE> m_bytes{};
};

// The last two numbers depend on the kind. For 'S' they are the source and whether it expired (1)
// or came back (0); for 'T' they are the code of the chosen source and the ensemble number.
struct Call {
    char kind; // 'S' source switch, 'T' stored source
    int item;
    LONG first;
    LONG second;
    bool operator==(const Call&) const = default;
};

// Lets the test library print a call in readable form when the lists differ.
std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << c.kind << "(" << c.item << "," << c.first << "," << c.second << ")";
}

// The context has to point to the vector of calls; the tests set m_pMonitorContext to it before
// this callback can run.
void RecordSwitch(int item, LONG first, LONG second, void* context)
{
    static_cast<std::vector<Call>*>(context)->push_back({'S', item, first, second});
}

void RecordStored(int item, LONG first, LONG second, void* context)
{
    static_cast<std::vector<Call>*>(context)->push_back({'T', item, first, second});
}

// Feeds samples as the navigation screening stage does. A NaN value is
// handed over with its valid flag clear.
class Feed {
public:
    // Keeps references to both objects, so they have to outlive the Feed. The methods return
    // *this, which lets a scenario read as one chain in the order the samples arrive.
    Feed(CKvNav& nav, FakeClock& clock) : nav(nav), m_clock(clock) {}

    Feed& Stamp(LONG ensemble, int source = NAV_SOURCE_PRIMARY, std::optional<double> offset = {}, bool valid = true)
    {
        CAdcpTimeStamp stamp;
        stamp.m_lEnsembleNumber = ensemble;
        stamp.m_dwDate = kDate;
        stamp.m_dwTimeOfDay = StampTime(ensemble, source);
        stamp.m_bValid = valid ? 1 : 0;
        if (offset) {
            stamp.m_dClockOffset = *offset;
            stamp.m_bOffsetValid = 1;
        }
        nav.SetTimeStamp(stamp, source);
        return *this;
    }
    // The fix is wrapped before it is handed over, so CKvNav has to find out by itself that
    // midnight or the antimeridian was crossed.
    Feed& At(const Fix& fix, int source = NAV_SOURCE_PRIMARY, bool valid = true)
    {
        const Fix w = Wrapped(fix);
        CPsn psn;
        psn.m_dLatitude = w.lat;
        psn.m_dLongitude = w.lon;
        psn.m_dTime = w.t;
        psn.m_bValid = valid ? 1 : 0;
        nav.AddPosition(psn, source);
        return *this;
    }
    // The record itself is always marked valid; a missing course clears just its own flag, and its
    // field keeps the NaN, which would spoil a mean that ignored the flag.
    Feed& Vel(double speed, double course1, double course2, int source = NAV_SOURCE_PRIMARY)
    {
        CVel v;
        v.m_dSpeed = speed;
        v.m_dCourse1 = course1;
        v.m_dCourse2 = course2;
        v.m_bValid = 1;
        v.m_bCourse1Valid = std::isnan(course1) ? 0 : 1;
        v.m_bCourse2Valid = std::isnan(course2) ? 0 : 1;
        nav.AddVelocity(v, source);
        return *this;
    }
    Feed& Heading(double degrees, int source = NAV_SOURCE_PRIMARY)
    {
        nav.AddHeadingValue(degrees, source);
        return *this;
    }
    // Hands the same record to both entry points, so one call can give a heading, a tilt or both.
    // Tilts goes through AddTilts alone.
    Feed& Attitude(double pitch, double roll, double heading, int source = NAV_SOURCE_PRIMARY)
    {
        const CPitchRollHdg r = Record(pitch, roll, heading);
        nav.AddAttitudeHeading(r, source);
        nav.AddTilts(r, source);
        return *this;
    }
    Feed& Tilts(double pitch, double roll, int source = NAV_SOURCE_PRIMARY)
    {
        nav.AddTilts(Record(pitch, roll, kNaN), source);
        return *this;
    }
    // Nothing else moves the clock, so samples without a Wait between them arrive at the same
    // moment.
    Feed& Wait(int ms)
    {
        m_clock.Advance(ms);
        return *this;
    }
    Feed& Build()
    {
        nav.BuildNavBlock();
        return *this;
    }

    CKvNav& nav;

private:
    // A missing value is replaced by 77 with its flag clear, a number no scenario expects, so code
    // that ignores the flag produces a visible difference.
    static CPitchRollHdg Record(double pitch, double roll, double heading)
    {
        CPitchRollHdg r;
        r.m_dPitch = std::isnan(pitch) ? 77.0 : pitch;
        r.m_dRoll = std::isnan(roll) ? 77.0 : roll;
        r.m_dHeading = std::isnan(heading) ? 77.0 : heading;
        r.m_bPitchValid = std::isnan(pitch) ? 0 : 1;
        r.m_bRollValid = std::isnan(roll) ? 0 : 1;
        r.m_bHeadingValid = std::isnan(heading) ? 0 : 1;
        return r;
    }

    FakeClock& m_clock;
};

// Monitor-flag bits: 1 << (4 * source + item).
constexpr unsigned kAllMonitored = 0xFF;
// The low four bits are the primary's items and the next four the backup's. 0x40 is bit 6, which
// is source 1 and item 2.
constexpr unsigned kPrimaryMonitored = 0x0F;

// The name becomes part of the test name, so it has to be unique and made of letters, digits or
// underscores.
struct Scenario {
    std::string name;
    unsigned monitored;
    std::function<void(Feed&)> feed;
    Golden expected;
    std::vector<Call> calls;
};

// Without this the test library would dump the raw bytes of the struct as the parameter.
void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

// One report for each of the four items, in item order, as a build makes them when all items
// change source at once.
std::vector<Call> StoredForAll(int code, LONG ensemble)
{
    return {{'T', 0, code, ensemble}, {'T', 1, code, ensemble}, {'T', 2, code, ensemble}, {'T', 3, code, ensemble}};
}

std::vector<Call> SwitchForAll(int source, int expired)
{
    return {{'S', 0, source, expired}, {'S', 1, source, expired}, {'S', 2, source, expired}, {'S', 3, source, expired}};
}

std::vector<Call> Join(std::initializer_list<std::vector<Call>> parts)
{
    std::vector<Call> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Ensembles are 2 s apart and k adds half a second. Ensemble 4 with k = 1 gives latitude 10.00145,
// longitude 20.00145 and 3606.5 s.
Fix BackupFix(int ensemble, int k)
{
    return {10.001 + 0.0001 * ensemble + 0.00005 * k, 20.001 + 0.0001 * ensemble + 0.00005 * k,
            3600.0 + 2.0 * (ensemble - 1) + 0.5 * k};
}

// Both sources give every item in interval 1; from then on, every 2 s,
// only the backup source does, until ensemble 4 is 6 s after the last
// primary sample.
void PrimaryFallsSilent(Feed& f)
{
    f.Stamp(1).Stamp(1, NAV_SOURCE_BACKUP, 2.5);
    f.At({10.0, 20.0, 3600.0}).At(BackupFix(1, 0), NAV_SOURCE_BACKUP);
    f.Vel(4, 90, kNaN).Vel(2, 180, kNaN, NAV_SOURCE_BACKUP);
    f.Heading(45).Heading(135, NAV_SOURCE_BACKUP);
    f.Tilts(1, 1).Tilts(-2, -2, NAV_SOURCE_BACKUP);
    f.Build();
    for (int ens = 2; ens <= 4; ++ens) {
        // The primary still sends its time stamps, which must not keep its items alive. Its last
        // samples are 2, 4 and 6 s old at ensembles 2, 3 and 4, so the default limit of 5 s is
        // passed at the last one.
        f.Wait(2000).Stamp(ens).Stamp(ens, NAV_SOURCE_BACKUP, 2.5);
        f.At(BackupFix(ens, 0), NAV_SOURCE_BACKUP).At(BackupFix(ens, 1), NAV_SOURCE_BACKUP);
        f.Vel(2, 180, kNaN, NAV_SOURCE_BACKUP).Heading(135, NAV_SOURCE_BACKUP).Tilts(-2, -2, NAV_SOURCE_BACKUP);
        f.Build();
    }
}

const Fix kPrimaryBack{10.002, 20.002, 3608.0};

std::vector<Scenario> Scenarios()
{
    std::vector<Scenario> rows;

    {
        // The mean is taken over velocity vectors, not over speeds and courses. The two samples
        // give about 4.463 m/s north and 3.178 m/s east, hence a speed of 5.479 m/s, below the
        // plain mean of 5.5.
        const double vn = (5 * std::cos(Rad(30)) + 6 * std::cos(Rad(40))) / 2;
        const double ve = (5 * std::sin(Rad(30)) + 6 * std::sin(Rad(40))) / 2;
        // The mask watches item 0 of the primary and item 2 of the backup. Both are still reported
        // with the primary as the chosen source, so one watched source is enough for an item's
        // report.
        rows.push_back({"BothSourcesGiveTheFirstBlockFromThePrimary", 0x01 | 0x40,
                        [](Feed& f) {
                            f.Stamp(7, NAV_SOURCE_PRIMARY, -1.2345).Stamp(7, NAV_SOURCE_BACKUP);
                            // The backup's fix lies between the two primary ones in time but must
                            // not enter the block.
                            f.At({48.1, 11.5, 43200.0}).At({48.2, 11.6, 43200.5}, NAV_SOURCE_BACKUP);
                            // The invalid fix has to be skipped; otherwise it would be neither
                            // first nor last but would raise the number of fixes.
                            f.At({10, 10, 5}, NAV_SOURCE_PRIMARY, false).At({48.1002, 11.5003, 43201.0});
                            // The sample without a course is left out of the counts, so offsets 68
                            // and 70 expect 2. The second course comes from the first sample alone
                            // and therefore uses its speed of 5, not the mean.
                            f.Vel(5, 30, 25).Vel(6, 40, kNaN).Vel(9, kNaN, kNaN).Vel(3, 200, kNaN, NAV_SOURCE_BACKUP);
                            f.Heading(100).Heading(104).Attitude(kNaN, kNaN, kNaN).Attitude(kNaN, kNaN, 200, NAV_SOURCE_BACKUP);
                            // The second sample has no roll, yet its pitch counts: the mean pitch
                            // is (2 + 4) / 2 = 3, the roll stays at -3, and the count at offset 76
                            // is 2.
                            f.Tilts(2, -3).Tilts(4, kNaN).Tilts(10, 10, NAV_SOURCE_BACKUP);
                            f.Build();
                        },
                        Golden()
                            .Fixes({48.1, 11.5, 43200.0}, {48.1002, 11.5003, 43201.0})
                            .U32(10, -1234)
                            .Stamp(7, NAV_SOURCE_PRIMARY)
                            .U16(68, 2).U16(70, 2).U16(72, 1)
                            .U16(34, Mm(std::hypot(vn, ve))).U16(36, Angle(Direction(ve, vn)))
                            .U16(78, Mm(vn)).U16(80, Mm(ve))
                            .U16(38, Angle(25)).U16(82, Mm(5 * std::cos(Rad(25)))).U16(84, Mm(5 * std::sin(Rad(25))))
                            .U16(76, 2).U16(62, Angle(3)).U16(64, Angle(-3))
                            .U16(66, Angle(102))
                            .Flags(0x1FBF, NAV_MASK_PRIMARY),
                        {{'T', 0, NAV_CHOSEN_PRIMARY, 7}, {'T', 2, NAV_CHOSEN_PRIMARY, 7}}});
    }

    // Ensembles 2 and 3 add nothing, because the primary stays chosen while it is merely late. At
    // ensemble 4 the four expiries come from the stamp, before the build reports the backup.
    const std::vector<Call> silentCalls =
        Join({StoredForAll(NAV_CHOSEN_PRIMARY, 1), SwitchForAll(NAV_SOURCE_PRIMARY, 1), StoredForAll(NAV_CHOSEN_BACKUP, 4)});
    // The backup sent fixes in the intervals before, but those blocks took the primary's position,
    // so no made-good values are expected for the first block from the backup. The mask is zero
    // because nothing comes from the primary.
    rows.push_back({"SilentPrimaryAgesOutAndTheBackupIsTaken", kAllMonitored, PrimaryFallsSilent,
                    Golden()
                        .Fixes(BackupFix(4, 0), BackupFix(4, 1))
                        .U32(10, 2500)
                        .Stamp(4, NAV_SOURCE_BACKUP)
                        .U16(68, 1).U16(70, 1)
                        .U16(34, 2000).U16(36, Angle(180)).U16(78, -2000).U16(80, 0)
                        .U16(76, 1).U16(62, Angle(-2)).U16(64, Angle(-2))
                        .U16(66, Angle(135))
                        .Flags(0x0FB7, 0x0000),
                    silentCalls});

    // The primary is taken back at its first new samples although the backup is still fresh. The
    // recovery calls come before the reports of the build. A made-good value is again left out
    // right after the change.
    rows.push_back({"ReturningPrimaryIsReportedAndTakenBack", kAllMonitored,
                    [](Feed& f) {
                        PrimaryFallsSilent(f);
                        f.Wait(2000).Stamp(5).Stamp(5, NAV_SOURCE_BACKUP, 2.5);
                        f.At(kPrimaryBack).At(BackupFix(5, 0), NAV_SOURCE_BACKUP);
                        f.Vel(4, 90, kNaN).Vel(2, 180, kNaN, NAV_SOURCE_BACKUP);
                        f.Heading(45).Heading(135, NAV_SOURCE_BACKUP);
                        f.Tilts(1, 1).Tilts(-2, -2, NAV_SOURCE_BACKUP);
                        f.Build();
                    },
                    Golden()
                        .Fixes(kPrimaryBack, kPrimaryBack)
                        .U32(10, 2500) // left from the backup block; its bit is clear
                        .Stamp(5, NAV_SOURCE_PRIMARY)
                        .U16(68, 1).U16(70, 1)
                        .U16(34, 4000).U16(36, Angle(90)).U16(78, 0).U16(80, 4000)
                        .U16(76, 1).U16(62, Angle(1)).U16(64, Angle(1))
                        .U16(66, Angle(45))
                        .Flags(0x0BB7, NAV_MASK_PRIMARY),
                    Join({silentCalls, SwitchForAll(NAV_SOURCE_PRIMARY, 0), StoredForAll(NAV_CHOSEN_PRIMARY, 5)})});

    {
        const Fix a{45.0, -30.0, 1000.0};
        const Fix b{45.00002, -29.99996, 1001.0};
        // The way from the first fix to the midpoint takes 0.5 s and gives about 2.22 m/s north
        // and 3.15 m/s east, stored as 2223 and 3154. With no item monitored, no calls are
        // expected.
        rows.push_back({"ConsecutiveSingleFixesGiveMadeGoodFromThePreviousFix", 0,
                        [a, b](Feed& f) { f.Stamp(1).At(a).Build().Wait(1000).Stamp(2).At(b).Build(); },
                        Golden().Fixes(b, b).Stamp(2, NAV_SOURCE_PRIMARY).MadeGood(a, Mean({a, b})).Flags(0x0263, NAV_MASK_PRIMARY),
                        {}});
    }
    {
        const Fix a{-20.0, 100.0, 86399.5};
        // Fed as 0.5 s, so a plain difference of the times would be -86399 s where 1 s has passed.
        const Fix b{-20.00001, 100.00002, 86400.5};
        rows.push_back({"SingleFixesEitherSideOfMidnight", 0,
                        [a, b](Feed& f) { f.Stamp(1).At(a).Build().Stamp(2).At(b).Build(); },
                        Golden().Fixes(b, b).Stamp(2, NAV_SOURCE_PRIMARY).MadeGood(a, Mean({a, b})).Flags(0x0263, NAV_MASK_PRIMARY),
                        {}});
    }
    {
        const Fix a{-60.0, 179.99998, 200.0};
        // Fed as -179.99998, so a plain difference of the longitudes would be nearly a full turn
        // where the step is 0.00004 degrees east.
        const Fix b{-60.00001, 180.00002, 201.0};
        rows.push_back({"SingleFixesEitherSideOfTheAntimeridian", 0,
                        [a, b](Feed& f) { f.Stamp(1).At(a).Build().Stamp(2).At(b).Build(); },
                        Golden().Fixes(b, b).Stamp(2, NAV_SOURCE_PRIMARY).MadeGood(a, Mean({a, b})).Flags(0x0263, NAV_MASK_PRIMARY),
                        {}});
    }

    // Two fixes in each of two intervals: made good from the mean of the
    // second interval to the last fix of the first.
    struct TwoIntervals {
        const char* name;
        Fix a1, a2, b1, b2;
    };
    // With the break inside an interval the mean itself is at risk: 86399.5 s and 0.5 s have to
    // average to midnight, not to noon. With the break between intervals the difference from the
    // last fix is at risk.
    const TwoIntervals meanRows[] = {
        {"MadeGoodFromTheMeanOfTwoFixes", {50.0, 5.0, 30000.0}, {50.00001, 5.00001, 30001.0},
         {50.00002, 5.00002, 30002.0}, {50.00003, 5.00003, 30003.0}},
        {"MidnightInsideAnInterval", {50.0, 5.0, 86397.5}, {50.00001, 5.00001, 86398.5},
         {50.00002, 5.00002, 86399.5}, {50.00003, 5.00003, 86400.5}},
        {"MidnightBetweenIntervals", {50.0, 5.0, 86398.0}, {50.00001, 5.00001, 86399.0},
         {50.00002, 5.00002, 86400.5}, {50.00003, 5.00003, 86401.5}},
        {"AntimeridianInsideAnInterval", {60.0, 179.9998, 100.0}, {60.00001, 179.9999, 101.0},
         {60.00002, 179.99995, 102.0}, {60.00003, 180.00005, 103.0}},
        {"AntimeridianBetweenIntervals", {-5.0, -179.9999, 100.0}, {-5.00001, -179.99995, 101.0},
         {-5.00002, -180.00005, 102.0}, {-5.00003, -180.0001, 103.0}},
    };
    for (const TwoIntervals& r : meanRows) {
        // The row is captured by value because the function object is called long after this loop
        // and the local table are gone.
        rows.push_back({r.name, 0,
                        [r](Feed& f) {
                            f.Stamp(1).At(r.a1).At(r.a2).Build();
                            f.Stamp(2).At(r.b1).At(r.b2).Build();
                        },
                        Golden()
                            .Fixes(r.b1, r.b2)
                            .Stamp(2, NAV_SOURCE_PRIMARY)
                            .MadeGood(r.a2, Mean({r.b1, r.b2}))
                            .Flags(0x2263, NAV_MASK_PRIMARY),
                        {}});
    }

    // A plain mean would be 180, the opposite direction; the mean of the two unit vectors points
    // north.
    rows.push_back({"Headings350And10AverageToNorth", 0x04,
                    [](Feed& f) { f.Stamp(1).Heading(350).Heading(10).Build(); },
                    Golden().Stamp(1, NAV_SOURCE_PRIMARY).U16(66, 0).Flags(0x0301, NAV_MASK_PRIMARY),
                    {{'T', 2, NAV_CHOSEN_PRIMARY, 1}}});
    // The three directions cancel out, so there is no mean. The field has to go back to 0 from the
    // 90 degrees of the block before, and the validity word keeps just the bit it has for a valid
    // stamp.
    rows.push_back({"HeadingsSpreadOver180DegreesGiveNoHeading", 0,
                    [](Feed& f) { f.Stamp(1).Heading(90).Build().Stamp(2).Heading(0).Heading(120).Heading(240).Build(); },
                    Golden().Stamp(2, NAV_SOURCE_PRIMARY).U16(66, 0).Flags(0x0200, NAV_MASK_PRIMARY),
                    {}});

    // With no first course there is no vector to average, so the speeds are averaged directly to
    // (3 + 5) / 2 = 4, and the components of the second course use that mean.
    rows.push_back({"SecondCourseOnlyGivesTheMeanSpeed", 0,
                    [](Feed& f) { f.Stamp(1).Vel(3, kNaN, 45).Vel(5, kNaN, 45).Build(); },
                    Golden()
                        .Stamp(1, NAV_SOURCE_PRIMARY)
                        .U16(68, 2).U16(70, 0).U16(72, 2)
                        .U16(34, 4000).U16(38, Angle(45)).U16(82, Mm(4 * std::cos(Rad(45)))).U16(84, Mm(4 * std::sin(Rad(45))))
                        .Flags(0x120D, NAV_MASK_PRIMARY),
                    {}});

    {
        const Fix p{-33.9, 18.4, 50000.0};
        // The source is chosen item by item: the position stays with the primary while the other
        // three come from the backup, each clearing its own bits in the mask.
        rows.push_back({"BackupVelocityTiltsAndHeadingClearTheirMaskBits", 0,
                        [p](Feed& f) {
                            f.Stamp(1).Stamp(1, NAV_SOURCE_BACKUP).At(p);
                            // Pitch without roll is not a tilt sample of the primary.
                            f.Tilts(7, kNaN).Vel(3, 60, kNaN, NAV_SOURCE_BACKUP).Tilts(5, -5, NAV_SOURCE_BACKUP);
                            f.Heading(270, NAV_SOURCE_BACKUP).Build();
                        },
                        Golden()
                            .Fixes(p, p)
                            .Stamp(1, NAV_SOURCE_PRIMARY)
                            .U16(68, 1).U16(70, 1)
                            .U16(34, 3000).U16(36, Angle(60)).U16(78, Mm(3 * std::cos(Rad(60)))).U16(80, Mm(3 * std::sin(Rad(60))))
                            .U16(76, 1).U16(62, Angle(5)).U16(64, Angle(-5))
                            .U16(66, Angle(270))
                            .Flags(0x0BB7, 0x2662),
                        {}});
    }
    {
        const Fix p{1.0, 2.0, 3.0};
        rows.push_back({"SilentItemsAgeOutToNoSource", kPrimaryMonitored,
                        [p](Feed& f) {
                            f.Stamp(1).At(p).Vel(2, 10, kNaN).Attitude(3, 4, 5).Build();
                            // Six seconds pass the 5 s limit of all items. The backup has been
                            // silent as long, but its bits are not monitored, so the primary alone
                            // is reported. The sample counts return to zero while the measured
                            // values stay.
                            f.Wait(6000).Stamp(2).Build();
                        },
                        // What the first block wrote stays, with its bits clear.
                        Golden()
                            .Fixes(p, p)
                            .Stamp(2, NAV_SOURCE_PRIMARY)
                            .U16(34, 2000).U16(36, Angle(10)).U16(78, Mm(2 * std::cos(Rad(10)))).U16(80, Mm(2 * std::sin(Rad(10))))
                            .U16(62, Angle(3)).U16(64, Angle(4)).U16(66, Angle(5))
                            .Flags(0x0200, NAV_MASK_PRIMARY),
                        Join({StoredForAll(NAV_CHOSEN_PRIMARY, 1), SwitchForAll(NAV_SOURCE_PRIMARY, 1),
                              StoredForAll(NAV_CHOSEN_NONE, 2)})});
    }
    // The number, date and time are still written; what is missing is the validity bit 0x0200,
    // which the rows with a valid stamp all have.
    rows.push_back({"UnparsedTimeStampIsNotMarkedValid", 0,
                    [](Feed& f) { f.Stamp(9, NAV_SOURCE_PRIMARY, {}, false).Build(); },
                    Golden().Stamp(9, NAV_SOURCE_PRIMARY).Flags(0x0000, NAV_MASK_PRIMARY), {}});
    return rows;
}

class KvNavScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(KvNavScenarioTest, BuildsTheBlockAndReports)
{
    const Scenario& s = GetParam();
    FakeClock clock;
    CKvNav nav;
    std::vector<Call> calls;
    // The callbacks and monitor flags are set before the first sample, since a stamp can already
    // report an expired source.
    nav.m_pfnSourceSwitch = RecordSwitch;
    nav.m_pfnStoredSource = RecordStored;
    nav.m_pMonitorContext = &calls;
    // Unpacks the mask in the bit order given at the monitor constants.
    for (int source = 0; source < NAV_SOURCES; ++source)
        for (int item = 0; item < NAV_ITEMS; ++item)
            nav.m_bMonitor[source][item] = (s.monitored >> (4 * source + item)) & 1;

    Feed feed(nav, clock);
    s.feed(feed);

    // The block is written out in its stored form, so offsets, widths and byte order are tested
    // along with the values.
    std::array<BYTE, NAV_BLOCK_SIZE> bytes{};
    nav.GetNavBlock().Write(bytes.data());
    EXPECT_THAT(bytes, ::testing::ElementsAreArray(s.expected.Bytes()));
    EXPECT_EQ(calls, s.calls);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, KvNavScenarioTest, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// An empty limit leaves the built-in one in force, and the first two cases pin that to 5000 ms.
// Silence equal to the limit counts as expired, one millisecond less does not.
struct TimeoutCase {
    std::optional<int> limitMs;
    int silenceMs;
    bool expired;
};

class KvNavTimeoutTest : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(KvNavTimeoutTest, EveryTimerRunsOutAtItsLimit)
{
    const TimeoutCase& c = GetParam();
    FakeClock clock;
    CKvNav nav;
    std::vector<Call> calls;
    nav.m_pfnSourceSwitch = RecordSwitch;
    nav.m_pMonitorContext = &calls;
    for (auto& flags : nav.m_bMonitor)
        for (BYTE& flag : flags)
            flag = 1;
    if (c.limitMs)
        nav.SetDataTimeouts(*c.limitMs);
    // No sample has arrived yet, so the timers have to run from the construction of CKvNav. The
    // single stamp makes it look at them; no build is needed.
    Feed(nav, clock).Wait(c.silenceMs).Stamp(1);
    std::vector<Call> expected;
    // For each item the primary is reported before the backup, so the source is the inner loop. A
    // case that has not expired expects no calls at all.
    if (c.expired)
        for (int item = 0; item < NAV_ITEMS; ++item)
            for (int source = 0; source < NAV_SOURCES; ++source)
                expected.push_back({'S', item, source, 1});
    EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, KvNavTimeoutTest,
                         ::testing::Values(TimeoutCase{{}, 4999, false}, TimeoutCase{{}, 5000, true},
                                           TimeoutCase{1000, 999, false}, TimeoutCase{1000, 1000, true},
                                           TimeoutCase{60000, 59999, false}));

TEST(KvNavTest, UnsetCallbackStillRemembersTheReportedSource)
{
    FakeClock clock;
    CKvNav nav;
    std::vector<Call> calls;
    nav.m_bMonitor[NAV_SOURCE_PRIMARY][NAV_ITEM_POSITION] = 1;
    Feed f(nav, clock);
    // The primary is chosen here with no callback set, so the report goes nowhere, but the choice
    // has to be remembered.
    f.Stamp(1).At({1, 1, 1}).Build();
    nav.m_pfnStoredSource = RecordStored;
    nav.m_pMonitorContext = &calls;
    // The source is the same as before, so setting the callback late must not bring the missed
    // report after it.
    f.Stamp(2).At({1, 1, 2}).Build();
    EXPECT_TRUE(calls.empty());
    // Losing the last source is a change and is reported, for item 0 alone, as no other item is
    // monitored.
    f.Wait(6000).Stamp(3).Build();
    EXPECT_EQ(calls, (std::vector<Call>{{'T', 0, NAV_CHOSEN_NONE, 3}}));
}

TEST(KvNavTest, SamplesOfAnUnknownSourceAreIgnored)
{
    FakeClock clock;
    CKvNav nav;
    Feed f(nav, clock);
    // The values just below and just above the two known sources, which would index outside
    // per-source tables if they were not turned away.
    for (int source : {-1, 2}) {
        f.Stamp(1, source).At({1, 1, 1}, source).Vel(1, 1, 1, source).Heading(1, source).Tilts(1, 1, source);
        // Called directly because none of the Feed calls above goes through this entry point.
        nav.AddAttitudeHeading(CPitchRollHdg{}, source);
    }
    f.Build();
    for (int item = 0; item < NAV_ITEMS; ++item)
        EXPECT_EQ(nav.GetChosenSource(item), NAV_CHOSEN_NONE) << item;
    // The stamps were refused as well, so not even the bit for a valid time stamp may be set.
    EXPECT_EQ(nav.GetNavBlock().validity, 0);
}

} // namespace
