/*
 * Averages navigation samples (position, velocity, tilts, heading) from a primary and a backup
 * source and turns them into one binary block per interval. The Add methods feed running
 * statistics kept per source, and SetTimeStamp marks the interval's end without emptying them, so
 * BuildNavBlock can still average what came before the stamp. The first sample after a stamp then
 * empties its item. BuildNavBlock drops items that timed out, picks a source for each item on its
 * own, fills the block part by part and gathers the validity bits. Report passes expiries and
 * changes of source to the callbacks, each once.
 */
#include "core/KvNav.h"

#include "core/Constants.h"
#include "core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Radians per degree: multiply to get radians, divide to get degrees.
constexpr double DEG = std::numbers::pi / 180.0;
constexpr double DAY_SECONDS = 86400.0;
constexpr double HALF_DAY_SECONDS = 43200.0;
// Fix times in the block are 1/10000 s of the UTC day.
constexpr double FIX_TIME_UNITS = 10000.0;
// Lies outside the latitudes -90 to 90, so it can mark a reference fix as absent without a
// separate flag.
constexpr double NO_REFERENCE_LATITUDE = 100.0;
// Shortest time a displacement is divided by; fixes with equal times would otherwise divide by
// zero.
constexpr double MIN_ELAPSED_SECONDS = 1e-6;

// A time of day brought into [0, 86400).
double TimeOfDay(double seconds)
{
    // fmod keeps the sign of its argument, so -10 stays -10 here and becomes 86390 below.
    double t = std::fmod(seconds, DAY_SECONDS);
    if (t < 0.0)
        t += DAY_SECONDS;
    return t;
}

// Seconds from an earlier to a later time of day; a later time that reads
// smaller lies on the next day.
double ElapsedSeconds(double later, double earlier)
{
    // With 5 as the later time and 86395 as the earlier one, the difference of -86390 becomes 10
    // s. The result is never negative, so a "later" time that is really 1 s earlier reads as 86399
    // s.
    double d = TimeOfDay(later) - TimeOfDay(earlier);
    if (d < 0.0)
        d += DAY_SECONDS;
    return d;
}

// A time of day taken within half a day of a reference time, so that the
// fixes of an interval spanning midnight average to a time near them.
double NearTime(double seconds, double reference)
{
    // The result may leave [0, 86400) on purpose: with reference 86390, a time of 10 gives -86380,
    // then 20, and returns 86410. The two average to 86400, midnight, instead of 43200.
    double d = std::fmod(seconds - reference, DAY_SECONDS);
    if (d <= -HALF_DAY_SECONDS)
        d += DAY_SECONDS;
    else if (d > HALF_DAY_SECONDS)
        d -= DAY_SECONDS;
    return reference + d;
}

// A longitude taken within 180 degrees of a reference longitude.
double NearLongitude(double degrees, double reference)
{
    return reference + WrapLongitudeDifference(degrees - reference);
}

// East comes first, so the angle runs clockwise from north: due east gives 90, due west -90.
double Atan2Degrees(double east, double north)
{
    return std::atan2(east, north) / DEG;
}

// Held at 65535, since a plain cast would turn 65536 samples into 0.
WORD Count16(const CRunningStats& stats)
{
    return static_cast<WORD>(std::min<DWORD>(stats.GetCount(), 0xFFFF));
}

SHORT MmPerSecond(double metresPerSecond)
{
    return RoundToVelocity(metresPerSecond * 1000.0);
}

LONG TruncatedMs(double seconds)
{
    // Cuts toward zero: 1.2345 s gives 1234 and -1.2345 s gives -1234. The test is written in the
    // negative so that a NaN, which fails every comparison, also returns 0 and never reaches the
    // cast.
    const double ms = std::trunc(seconds * 1000.0);
    if (!(ms > INT32_MIN && ms < INT32_MAX))
        return 0;
    return static_cast<LONG>(ms);
}

// Anything but the backup maps to the primary, NAV_CHOSEN_NONE included, so callers must deal with
// NONE first.
int SourceOfChoice(int chosen)
{
    return chosen == NAV_CHOSEN_BACKUP ? NAV_SOURCE_BACKUP : NAV_SOURCE_PRIMARY;
}

} // namespace

// The timers start here, so a source that never delivers an item still expires one timeout after
// construction.
CKvNav::CKvNav()
{
    for (int s = 0; s < NAV_SOURCES; ++s) {
        m_reference[s].m_dLatitude = NO_REFERENCE_LATITUDE;
        for (int i = 0; i < NAV_ITEMS; ++i) {
            m_dataAge[s][i].SetLimit(NAV_DEFAULT_DATA_TIMEOUT_MS);
            m_dataAge[s][i].Start();
        }
    }
}

void CKvNav::SetDataTimeouts(int milliseconds)
{
    for (auto& timers : m_dataAge)
        for (CTimeout& t : timers)
            t.SetLimit(milliseconds);
}

// Gives the result of the last Choose; samples added since then do not show. An item out of range
// reads as not chosen.
int CKvNav::GetChosenSource(int item) const
{
    return item >= 0 && item < NAV_ITEMS ? m_nChosen[item] : NAV_CHOSEN_NONE;
}

const CAdcpTimeStamp& CKvNav::GetTimeStamp(int source) const
{
    return m_timeStamp[Clamp(source)];
}

const CPsn& CKvNav::GetFirstFix(int source) const
{
    return m_firstFix[Clamp(source)];
}

const CPsn& CKvNav::GetLastFix(int source) const
{
    return m_lastFix[Clamp(source)];
}

const CVel& CKvNav::GetFirstVelocity(int source) const
{
    return m_firstVelocity[Clamp(source)];
}

const CVel& CKvNav::GetLastVelocity(int source) const
{
    return m_lastVelocity[Clamp(source)];
}

void CKvNav::SetTimeStamp(const CAdcpTimeStamp& stamp, int source)
{
    if (!IsSource(source))
        return;
    // A stamp from either source ends the interval for both. Only flags are set: emptying the
    // statistics here would take them from a BuildNavBlock that follows the stamp.
    for (auto& flags : m_bRestart)
        std::fill(std::begin(flags), std::end(flags), true);
    m_timeStamp[source].Copy(stamp);
    Report();
}

// Renews the item's age for every sample, but returns true only for the first one after a stamp,
// when the old interval's statistics are emptied. An item that gets no new sample keeps its old
// means until it times out.
bool CKvNav::BeginSample(int source, int item)
{
    m_dataAge[source][item].Start();
    if (!m_bRestart[source][item])
        return false;
    EmptyItem(source, item);
    m_bHasData[source][item] = true;
    m_bRestart[source][item] = false;
    return true;
}

// Empties the statistics only. The stored first and last fixes and velocities stay, as do the age
// timer and the restart flag.
void CKvNav::EmptyItem(int source, int item)
{
    switch (item) {
    case NAV_ITEM_POSITION:
        m_latitude[source].Reset();
        m_longitude[source].Reset();
        m_fixTime[source].Reset();
        break;
    case NAV_ITEM_VELOCITY:
        m_course1North[source].Reset();
        m_course1East[source].Reset();
        m_course2North[source].Reset();
        m_course2East[source].Reset();
        m_speed[source].Reset();
        break;
    case NAV_ITEM_HEADING:
        m_heading[source].Reset();
        break;
    case NAV_ITEM_TILTS:
        m_pitch[source].Reset();
        m_roll[source].Reset();
        break;
    default:
        break;
    }
}

void CKvNav::AddPosition(const CPsn& fix, int source)
{
    if (!IsSource(source) || !fix.m_bValid)
        return;
    // The reference is the last fix of an earlier block. It is copied at the start of the interval
    // because PositionPart moves m_previousFix on when it builds the next block.
    if (BeginSample(source, NAV_ITEM_POSITION))
        m_reference[source] = m_previousFix[source];
    // Tests the count, not the result of BeginSample, because AgeItems can empty the item in
    // mid-interval; the next fix is then a first one too.
    if (m_latitude[source].GetCount() == 0)
        m_firstFix[source] = fix;
    m_lastFix[source] = fix;
    // Longitude and time are taken relative to the first fix, which must therefore be stored by
    // now. With a first longitude of 179.9, a fix at -179.9 is added as 180.1, so the mean is 180
    // and not 0.
    const CPsn& first = m_firstFix[source];
    m_latitude[source].Add(fix.m_dLatitude);
    m_longitude[source].Add(NearLongitude(fix.m_dLongitude, first.m_dLongitude));
    m_fixTime[source].Add(NearTime(fix.m_dTime, first.m_dTime));
    Report();
}

void CKvNav::AddVelocity(const CVel& sample, int source)
{
    // A speed without any course is dropped, as it has no direction to be resolved along.
    if (!IsSource(source) || !sample.m_bValid || !(sample.m_bCourse1Valid || sample.m_bCourse2Valid))
        return;
    BeginSample(source, NAV_ITEM_VELOCITY);
    if (m_speed[source].GetCount() == 0)
        m_firstVelocity[source] = sample;
    m_lastVelocity[source] = sample;
    const double speed = sample.m_dSpeed;
    m_speed[source].Add(speed);
    // North and east parts are averaged, not angles: courses of 350 and 10 degrees at equal speed
    // give a mean course of 0, where averaging the angles would give 180.
    if (sample.m_bCourse1Valid) {
        m_course1North[source].Add(speed * std::cos(sample.m_dCourse1 * DEG));
        m_course1East[source].Add(speed * std::sin(sample.m_dCourse1 * DEG));
    }
    if (sample.m_bCourse2Valid) {
        m_course2North[source].Add(speed * std::cos(sample.m_dCourse2 * DEG));
        m_course2East[source].Add(speed * std::sin(sample.m_dCourse2 * DEG));
    }
    Report();
}

void CKvNav::AddHeadingValue(double degrees, int source)
{
    if (!IsSource(source))
        return;
    BeginSample(source, NAV_ITEM_HEADING);
    m_heading[source].Add(degrees);
    Report();
}

void CKvNav::AddAttitudeHeading(const CPitchRollHdg& record, int source)
{
    if (!IsSource(source))
        return;
    // AddHeadingValue reports by itself. An invalid heading does not renew the age, but still
    // calls Report so that an expiry is noticed.
    if (record.m_bHeadingValid)
        AddHeadingValue(record.m_dHeading, source);
    else
        Report();
}

void CKvNav::AddTilts(const CPitchRollHdg& record, int source)
{
    if (!IsSource(source))
        return;
    // One valid angle is enough to begin the item and renew its age, though HasItem asks for both
    // pitch and roll before the source can be chosen.
    if (record.m_bPitchValid || record.m_bRollValid) {
        BeginSample(source, NAV_ITEM_TILTS);
        if (record.m_bRollValid)
            m_roll[source].Add(record.m_dRoll);
        if (record.m_bPitchValid)
            m_pitch[source].Add(record.m_dPitch);
    }
    Report();
}

// Emptying an expired item is what makes Choose pass over its source. m_bHasData stays set, so the
// item is emptied again at later builds, which changes nothing.
void CKvNav::AgeItems()
{
    for (int s = 0; s < NAV_SOURCES; ++s)
        for (int i = 0; i < NAV_ITEMS; ++i)
            if (m_bHasData[s][i] && m_dataAge[s][i].GetRemaining() <= 0)
                EmptyItem(s, i);
}

// Goes by sample counts and not by the timers, so AgeItems has to run first for an expiry to
// count.
bool CKvNav::HasItem(int source, int item) const
{
    switch (item) {
    case NAV_ITEM_POSITION:
        return m_latitude[source].GetCount() > 0 && m_longitude[source].GetCount() > 0 &&
               m_fixTime[source].GetCount() > 0;
    case NAV_ITEM_VELOCITY:
        return m_speed[source].GetCount() > 0 &&
               (m_course1North[source].GetCount() > 0 || m_course1East[source].GetCount() > 0 ||
                m_course2North[source].GetCount() > 0 || m_course2East[source].GetCount() > 0);
    case NAV_ITEM_HEADING:
        return m_heading[source].GetCount() > 0;
    case NAV_ITEM_TILTS:
        return m_pitch[source].GetCount() > 0 && m_roll[source].GetCount() > 0;
    default:
        return false;
    }
}

// The primary wins whenever it has the item, so a return from the backup takes effect at once. The
// former choice is kept for Report to compare with.
int CKvNav::Choose(int item)
{
    m_nPrevChosen[item] = m_nChosen[item];
    if (HasItem(NAV_SOURCE_PRIMARY, item))
        m_nChosen[item] = NAV_CHOSEN_PRIMARY;
    else if (HasItem(NAV_SOURCE_BACKUP, item))
        m_nChosen[item] = NAV_CHOSEN_BACKUP;
    else
        m_nChosen[item] = NAV_CHOSEN_NONE;
    return m_nChosen[item];
}

bool CKvNav::HasReference(int source) const
{
    // Compares whole degrees, so any value from 100 up to but not including 101 counts as absent.
    return std::trunc(m_reference[source].m_dLatitude) != NO_REFERENCE_LATITUDE;
}

// Takes velocity components, already divided by the elapsed time: 3 north and 4 east give speed 5
// and direction about 53.1 degrees.
void CKvNav::StoreMadeGood(double north, double east)
{
    SetSpeedMadeGood(std::hypot(north, east));
    SetDirectionMadeGood(Atan2Degrees(east, north));
    SetNorthMadeGood(north);
    SetEastMadeGood(east);
}

WORD CKvNav::PositionPart(int s)
{
    WORD bits = 0;
    const CPsn& ref = m_reference[s];
    // After a restart this block gets no speed made good. The last fix is stored, and the first
    // fix of the next interval takes it over as reference, so speeds resume from there.
    if (m_bRestartReference) {
        m_reference[s].m_dLatitude = NO_REFERENCE_LATITUDE;
        if (m_latitude[s].GetCount() > 0) {
            m_bRestartReference = FALSE;
            m_previousFix[s] = m_lastFix[s];
        }
    } else {
        const DWORD n = m_latitude[s].GetCount();
        const DWORD m = m_fixTime[s].GetCount();
        if (n >= 2 && m >= 2) {
            const double lat = m_latitude[s].Mean();
            if (HasReference(s)) {
                // The means stand for the middle of the interval: with the reference at 100 s and
                // fixes at 110, 120 and 130 s, the displacement to the mean position is divided by
                // 20 s.
                const double dt = ElapsedSeconds(m_fixTime[s].Mean(), ref.m_dTime);
                if (std::fabs(dt) > MIN_ELAPSED_SECONDS) {
                    double north, east;
                    DegreesToMetres(lat - ref.m_dLatitude, m_longitude[s].Mean() - ref.m_dLongitude, lat, north, east);
                    StoreMadeGood(north / dt, east / dt);
                    bits |= NAV_VALID_MADE_GOOD | NAV_VALID_MADE_GOOD_MEAN;
                }
            }
            // Moves on even when no speed came out, so that the next interval has a reference.
            m_previousFix[s] = m_lastFix[s];
        } else if (n == 1 && m == 1) {
            if (HasReference(s)) {
                const CPsn& last = m_lastFix[s];
                const CPsn& prev = m_previousFix[s];
                // A single fix is paired with the previous one and their midpoint is used. With
                // the previous fix as reference at 100 s and the last at 110 s, half the way is
                // divided by 5 s, which gives the same speed as the whole way over 10 s.
                const double lat = (last.m_dLatitude + prev.m_dLatitude) / 2.0;
                const double lon = prev.m_dLongitude + WrapLongitudeDifference(last.m_dLongitude - prev.m_dLongitude) / 2.0;
                const double time = prev.m_dTime + ElapsedSeconds(last.m_dTime, prev.m_dTime) / 2.0;
                const double dt = ElapsedSeconds(time, ref.m_dTime);
                if (std::fabs(dt) > MIN_ELAPSED_SECONDS) {
                    double north, east;
                    DegreesToMetres(lat - ref.m_dLatitude, lon - ref.m_dLongitude, lat, north, east);
                    StoreMadeGood(north / dt, east / dt);
                    bits |= NAV_VALID_MADE_GOOD;
                }
            }
            m_previousFix[s] = m_lastFix[s];
        }
    }

    int year, month, day;
    m_timeStamp[s].GetDate(year, month, day);
    SetFirstFixDate(year, month, day);
    if (m_latitude[s].GetCount() > 0) {
        const CPsn& first = m_firstFix[s];
        const CPsn& last = m_lastFix[s];
        // A whole day is 864,000,000 units and fits 32 bits; the clamp guards the cast against
        // times far outside a day.
        m_nav.firstFixTime = static_cast<LONG>(RoundClamped(first.m_dTime * FIX_TIME_UNITS, INT32_MIN, INT32_MAX));
        m_nav.firstLatitude = DegreesToPositionCounts(first.m_dLatitude);
        m_nav.firstLongitude = DegreesToPositionCounts(first.m_dLongitude);
        m_nav.lastFixTime = static_cast<LONG>(RoundClamped(last.m_dTime * FIX_TIME_UNITS, INT32_MIN, INT32_MAX));
        m_nav.lastLatitude = DegreesToPositionCounts(last.m_dLatitude);
        m_nav.lastLongitude = DegreesToPositionCounts(last.m_dLongitude);
        bits |= NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX;
    }
    return bits;
}

WORD CKvNav::TimeStampPart(const CAdcpTimeStamp& stamp)
{
    WORD bits = 0;
    m_nav.ensembleNumber = stamp.m_lEnsembleNumber;
    m_nav.date = stamp.m_dwDate;
    m_nav.timeOfDay = stamp.m_dwTimeOfDay;
    // A stamp whose line did not parse still ends its ping, but its
    // fields are not vouched for.
    if (stamp.m_bValid)
        bits |= NAV_VALID_TIME_STAMP;
    // The clock offset has its own validity, apart from that of the stamp.
    if (stamp.m_bOffsetValid) {
        m_nav.clockOffsetMs = TruncatedMs(stamp.m_dClockOffset);
        bits |= NAV_VALID_CLOCK_OFFSET;
    }
    return bits;
}

WORD CKvNav::VelocityPart(int chosen)
{
    if (chosen == NAV_CHOSEN_NONE) {
        // No source gave velocity in this interval.
        m_nav.speedSamples = 0;
        m_nav.firstCourseSamples = 0;
        m_nav.secondCourseSamples = 0;
        return 0;
    }
    const int s = SourceOfChoice(chosen);
    WORD bits = 0;
    m_nav.speedSamples = Count16(m_speed[s]);
    m_nav.firstCourseSamples = Count16(m_course1North[s]);
    const bool firstCourse = m_course1North[s].GetCount() > 0;
    // The ship speed is the length of the mean vector, so a wandering course lowers it: 5 m/s on
    // 350 and then 10 degrees gives 4924 mm/s, not 5000.
    if (firstCourse) {
        const double vn = m_course1North[s].Mean();
        const double ve = m_course1East[s].Mean();
        m_nav.shipSpeed = MmPerSecond(std::hypot(vn, ve));
        m_nav.firstCourse = DegreesToBinaryAngle(Atan2Degrees(ve, vn));
        m_nav.firstCourseNorth = MmPerSecond(vn);
        m_nav.firstCourseEast = MmPerSecond(ve);
        bits |= NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE | NAV_VALID_FIRST_COURSE_VEL;
    }
    m_nav.secondCourseSamples = Count16(m_course2North[s]);
    if (m_course2North[s].GetCount() == 0)
        return bits;
    const double vn2 = m_course2North[s].Mean();
    const double ve2 = m_course2East[s].Mean();
    m_nav.secondCourse = DegreesToBinaryAngle(Atan2Degrees(ve2, vn2));
    m_nav.secondCourseNorth = MmPerSecond(vn2);
    m_nav.secondCourseEast = MmPerSecond(ve2);
    bits |= NAV_VALID_SECOND_COURSE | NAV_VALID_SECOND_COURSE_VEL;
    // Without a first course the speed is the plain mean of the samples, not the length of the
    // second course's vector.
    if (!firstCourse) {
        m_nav.shipSpeed = MmPerSecond(m_speed[s].Mean());
        bits |= NAV_VALID_SPEED;
    }
    return bits;
}

WORD CKvNav::TiltPart(int chosen)
{
    if (chosen == NAV_CHOSEN_NONE) {
        m_nav.pitchSamples = 0;
        return 0;
    }
    const int s = SourceOfChoice(chosen);
    m_nav.pitchSamples = Count16(m_pitch[s]);
    if (m_pitch[s].GetCount() == 0)
        return 0;
    // The roll has samples here as well, since Choose takes a source only when HasItem finds both
    // angles.
    m_nav.pitch = static_cast<SHORT>(DegreesToBinaryAngle(m_pitch[s].Mean()));
    m_nav.roll = static_cast<SHORT>(DegreesToBinaryAngle(m_roll[s].Mean()));
    return NAV_VALID_TILTS;
}

WORD CKvNav::HeadingPart(int chosen)
{
    if (chosen == NAV_CHOSEN_NONE)
        return 0;
    const CAngleStats& heading = m_heading[SourceOfChoice(chosen)];
    m_nav.heading = DegreesToBinaryAngle(heading.Mean());
    // The angle is written either way; the bit depends on the statistics having a mean, not just
    // samples.
    return heading.HasMean() ? NAV_VALID_HEADING : 0;
}

// A part that has no data leaves its values in m_nav as they were, so a reader must go by the
// validity bits.
void CKvNav::BuildNavBlock()
{
    m_nav.id = DT_NAV_BLOCK;
    AgeItems();

    WORD validity = 0;
    // Position comes first because it assigns the mask, while the later items on the backup only
    // AND theirs into it; assigning after them would discard their bits.
    WORD mask = NAV_MASK_PRIMARY;
    // Read before Choose overwrites it.
    const int previous = m_nChosen[NAV_ITEM_POSITION];
    const int position = Choose(NAV_ITEM_POSITION);
    // PositionPart updates m_previousFix only for the source in use, so after a gap or a switch
    // that fix may be old, and elapsed times are only known modulo a day.
    if (position == NAV_CHOSEN_NONE || (position == NAV_CHOSEN_PRIMARY && previous == NAV_CHOSEN_BACKUP) ||
        (position == NAV_CHOSEN_BACKUP && previous == NAV_CHOSEN_PRIMARY))
        m_bRestartReference = TRUE;
    if (position == NAV_CHOSEN_BACKUP) {
        validity |= PositionPart(NAV_SOURCE_BACKUP);
        validity |= TimeStampPart(m_timeStamp[NAV_SOURCE_BACKUP]);
        mask = NAV_MASK_BACKUP_POSITION;
    } else {
        // Without any position the block still carries the primary's time stamp.
        if (position == NAV_CHOSEN_PRIMARY)
            validity |= PositionPart(NAV_SOURCE_PRIMARY);
        validity |= TimeStampPart(m_timeStamp[NAV_SOURCE_PRIMARY]);
    }

    const int velocity = Choose(NAV_ITEM_VELOCITY);
    if (velocity == NAV_CHOSEN_BACKUP)
        mask &= NAV_MASK_BACKUP_VELOCITY;
    validity |= VelocityPart(velocity);

    const int tilts = Choose(NAV_ITEM_TILTS);
    if (tilts == NAV_CHOSEN_BACKUP)
        mask &= NAV_MASK_BACKUP_TILTS;
    validity |= TiltPart(tilts);

    const int heading = Choose(NAV_ITEM_HEADING);
    if (heading == NAV_CHOSEN_BACKUP)
        mask &= NAV_MASK_BACKUP_HEADING;
    validity |= HeadingPart(heading);

    m_nav.spare44 = 0;
    SetNavFlags(validity, mask);
    Report();
}

void CKvNav::Report()
{
    for (int item = 0; item < NAV_ITEMS; ++item) {
        if (!m_bMonitor[NAV_SOURCE_PRIMARY][item] && !m_bMonitor[NAV_SOURCE_BACKUP][item])
            continue;
        for (int s = 0; s < NAV_SOURCES; ++s) {
            if (!m_bMonitor[s][item])
                continue;
            // Only a change between fresh and expired is told. The new state is stored before the
            // callback, so a callback that leads back here does not repeat it.
            const bool expired = m_dataAge[s][item].GetRemaining() <= 0;
            if (expired == m_bReportedExpired[s][item])
                continue;
            m_bReportedExpired[s][item] = expired;
            if (m_pfnSourceSwitch)
                m_pfnSourceSwitch(item, s, expired ? 1 : 0, m_pMonitorContext);
        }
        // Setting the two equal makes each change of choice told once, however often Report runs
        // between builds.
        if (m_nChosen[item] != m_nPrevChosen[item]) {
            m_nPrevChosen[item] = m_nChosen[item];
            if (m_pfnStoredSource)
                m_pfnStoredSource(item, m_nChosen[item], m_timeStamp[NAV_SOURCE_PRIMARY].m_lEnsembleNumber,
                                  m_pMonitorContext);
        }
    }
}
