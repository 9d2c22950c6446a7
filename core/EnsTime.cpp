/*
 * Turns wall-clock milliseconds into seconds or local calendar fields, and ensemble clock fields
 * back into seconds through mktime. Clock readings are split into whole seconds and milliseconds
 * before any conversion, and years pass through one rule on the way in and out. The cache sits on
 * top of the same mktime path: it converts an hour once, then adds minutes and seconds itself, and
 * goes back to the full conversion for hours or fields where plain addition would not hold.
 */
#include "core/EnsTime.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Whole seconds and milliseconds of the wall clock, split so that times
// before 1970 still give milliseconds from 0 to 999.
void SplitWallMs(std::int64_t wallMs, time_t& seconds, int& milliseconds)
{
    std::int64_t s = wallMs / 1000;
    std::int64_t ms = wallMs % 1000;
    // Division truncates toward zero, so -1500 ms first gives -1 s and -500 ms; borrowing a second
    // makes it -2 s and 500 ms.
    if (ms < 0) {
        ms += 1000;
        --s;
    }
    seconds = static_cast<time_t>(s);
    milliseconds = static_cast<int>(ms);
}

void ToLocalLocked(time_t t, struct tm& local)
{
    // Zeroed first, so that no field is left indeterminate if the conversion fails.
    struct tm zero {};
    local = zero;
    localtime_r(&t, &local);
}

// Seconds cut to whole seconds; anything that is not a usable number is 0.
time_t WholeSeconds(double seconds)
{
    // Converting NaN, an infinity or a double beyond the range of time_t is undefined behaviour,
    // so such values are stopped before the cast.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        return 0;
    return static_cast<time_t>(std::trunc(seconds));
}

} // namespace

CCriticalSection& GetTimeLock()
{
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation.
    static CCriticalSection lock;
    return lock;
}

void InitTimeBase()
{
    CSingleLock hold(&GetTimeLock(), TRUE);
    (void)GetClock().WallMs();
}

int FixYear(int year)
{
    // Takes both two-digit years and the years since 1900 of a struct tm: 24 and 124 both become
    // 2024.
    if (year >= 1900)
        return year;
    if (year >= 90)
        return year + 1900;
    return year + 2000;
}

double GetNowSeconds()
{
    std::int64_t wallMs;
    {
        CSingleLock hold(&GetTimeLock(), TRUE);
        wallMs = GetClock().WallMs();
    }
    time_t s;
    int ms;
    SplitWallMs(wallMs, s, ms);
    return static_cast<double>(s) + ms / 1000.0;
}

void GetLocalTimeMs(struct tm& local, int& milliseconds)
{
    {
        CSingleLock hold(&GetTimeLock(), TRUE);
        time_t s;
        // Seconds and milliseconds come from the same reading, so they cannot disagree across a
        // second boundary.
        SplitWallMs(GetClock().WallMs(), s, milliseconds);
        ToLocalLocked(s, local);
    }
    local.tm_year = FixYear(local.tm_year);
}

void SecondsToLocalTime(double seconds, struct tm& local)
{
    const time_t t = WholeSeconds(seconds);
    {
        CSingleLock hold(&GetTimeLock(), TRUE);
        ToLocalLocked(t, local);
    }
    local.tm_year = FixYear(local.tm_year);
}

long GetUtcOffsetSeconds()
{
    time_t now;
    int ms;
    SplitWallMs(GetClock().WallMs(), now, ms);
    struct tm local {};
    struct tm utc {};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // The hour difference alone is wrong when the two clocks show different dates. Local 20:00 on
    // 31 December against 01:00 UTC gives -19 hours; the day of the year drops from 364 to 0,
    // which marks a new year and adds 24, leaving 5.
    long offset = (utc.tm_hour - local.tm_hour) * 3600L;
    const int d = utc.tm_yday - local.tm_yday;
    if (d > 1)
        offset -= 86400L;
    else if (d < -1)
        offset += 86400L;
    else
        offset += d * 86400L;
    return offset;
}

double GetLocalMidnightSeconds()
{
    std::int64_t wallMs;
    {
        CSingleLock hold(&GetTimeLock(), TRUE);
        wallMs = GetClock().WallMs();
    }
    const double t = static_cast<double>(wallMs) / 1000.0;
    struct tm local {};
    {
        CSingleLock hold(&GetTimeLock(), TRUE);
        ToLocalLocked(WholeSeconds(t), local);
    }
    const double midnight = t - (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec);
    // Whole seconds only: the clock's milliseconds do not belong to midnight.
    return midnight <= 0.0 ? 0.0 : std::trunc(midnight);
}

namespace {

time_t LocalToSeconds(BYTE year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second)
{
    struct tm local {};
    // mktime counts years from 1900, so 24 goes through 2024 to 124.
    local.tm_year = FixYear(year) - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1; // the system decides on daylight saving
    CSingleLock hold(&GetTimeLock(), TRUE);
    return mktime(&local);
}

} // namespace

double EnsembleTimeToSeconds(BYTE year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second, BYTE hundredths)
{
    return static_cast<double>(LocalToSeconds(year, month, day, hour, minute, second)) + hundredths / 100.0;
}

double CEnsembleTimeCache::ToSeconds(BYTE year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second,
                                     BYTE hundredths)
{
    constexpr time_t HOUR_END = 59 * 60 + 59;
    if (minute > 59 || second > 59)
        return EnsembleTimeToSeconds(year, month, day, hour, minute, second, hundredths);
    const BYTE key[4] = {year, month, day, hour};
    if (!m_bKnown || !std::equal(key, key + 4, m_hour)) {
        // The hour runs evenly when its last second lies 59:59 after its
        // first. (A clock time that the zone skips or repeats has two
        // readings; the system itself gives either, depending on what it
        // converted before.)
        m_hourStart = LocalToSeconds(year, month, day, hour, 0, 0);
        m_bEven = LocalToSeconds(year, month, day, hour, 59, 59) - m_hourStart == HOUR_END;
        std::copy(key, key + 4, m_hour);
        m_bKnown = true;
    }
    // An uneven hour stays remembered as such, and each of its times is converted in full. Two
    // failed conversions, both -1, differ by 0 and so land here too.
    if (!m_bEven)
        return EnsembleTimeToSeconds(year, month, day, hour, minute, second, hundredths);
    return static_cast<double>(m_hourStart + minute * 60 + second) + hundredths / 100.0;
}
