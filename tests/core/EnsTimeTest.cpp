/*
 * Checks conversions between seconds since 1970, local calendar fields and ensemble clock bytes
 * against fixed values. A FakeClock supplies the current time in milliseconds and a ScopedTimeZone
 * the local zone, so the results depend on neither the machine's clock nor its zone. Both have to
 * be in place before the call that reads them.
 */
#include "core/EnsTime.h"

#include "tests/support/FakeClock.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// 2024-03-05 12:00:00 UTC.
constexpr std::int64_t MARCH_5_2024_NOON_UTC_MS = 1709640000000;
// A zone two hours east of Greenwich with no daylight saving.
const char* const TWO_HOURS_EAST = "XET-2";

} // namespace

// Values below 90 gain 2000, those from 90 to 1899 gain 1900, and from 1900 on they stand: 89
// gives 2089, 90 gives 1990 and 1899 gives 3799.
TEST(EnsTimeTest, FixYearExpandsTwoDigitYearsAndRunTimeYears)
{
    struct Case {
        int in, out;
    };
    for (Case c : {Case{0, 2000}, Case{37, 2037}, Case{38, 2038}, Case{89, 2089}, Case{90, 1990}, Case{99, 1999},
                   Case{124, 2024}, Case{245, 2145}, Case{1899, 3799}, Case{1900, 1900}, Case{2024, 2024}})
        EXPECT_EQ(FixYear(c.in), c.out) << c.in;
}

TEST(EnsTimeTest, ClockReadingsComeFromTheInstalledClock)
{
    ScopedTimeZone zone(TWO_HOURS_EAST);
    FakeClock clock(MARCH_5_2024_NOON_UTC_MS + 345);
    EXPECT_DOUBLE_EQ(GetNowSeconds(), 1709640000.345);

    struct tm local {};
    int ms = -1;
    GetLocalTimeMs(local, ms);
    EXPECT_EQ(ms, 345);
    EXPECT_EQ(local.tm_year, 2024);
    // The year is expanded, but the month stays zero-based as in the C library, so March is 2.
    EXPECT_EQ(local.tm_mon, 2);
    EXPECT_EQ(local.tm_mday, 5);
    EXPECT_EQ(local.tm_hour, 14);
    EXPECT_EQ(local.tm_min, 0);
}

TEST(EnsTimeTest, SecondsToLocalTimeCutsTheFractionAndExpandsTheYear)
{
    ScopedTimeZone zone(TWO_HOURS_EAST);
    struct tm local {};
    SecondsToLocalTime(1709647199.999, local); // 15:59:59.999 local
    EXPECT_EQ(local.tm_year, 2024);
    EXPECT_EQ(local.tm_hour, 15);
    EXPECT_EQ(local.tm_min, 59);
    EXPECT_EQ(local.tm_sec, 59);
}

TEST(EnsTimeTest, UtcOffsetCountsWholeHoursAcrossMidnightAndNewYear)
{
    ScopedTimeZone zone(TWO_HOURS_EAST);
    struct Case {
        const char* when;
        std::int64_t wallMs;
    };
    // The hours alone are not enough when the dates differ: 00:30 local against 22:30 UTC gives
    // -22, not 2. At new year the day of the year drops from 364, or 365 in a leap year, to 0.
    for (Case c : {Case{"noon", MARCH_5_2024_NOON_UTC_MS},
                   Case{"local day ahead", 1709677800000},   // 2024-03-05 22:30 UTC
                   Case{"new year", 1704065400000},          // 2023-12-31 23:30 UTC
                   Case{"leap-year new year", 1735687800000}}) { // 2024-12-31 23:30 UTC
        FakeClock clock(c.wallMs);
        EXPECT_EQ(GetUtcOffsetSeconds(), -7200) << c.when;
    }
    // POSIX zone strings count hours west as positive, and the offset has the same sign: UTC minus
    // local time.
    ScopedTimeZone west("XWT5");
    FakeClock clock(1704065400000);
    EXPECT_EQ(GetUtcOffsetSeconds(), 5 * 3600);
}

TEST(EnsTimeTest, LocalMidnightIsTheStartOfTheLocalDay)
{
    ScopedTimeZone zone(TWO_HOURS_EAST);
    // 2024-03-05 22:30:15.750 UTC is 00:30:15.750 on the 6th, local.
    FakeClock clock(1709677815750);
    // Local midnight of the 6th is 22:00 UTC on the 5th.
    EXPECT_DOUBLE_EQ(GetLocalMidnightSeconds(), 1709676000.0);
}

TEST(EnsTimeTest, EnsembleTimeIsLocalTimeWithHundredths)
{
    ScopedTimeZone zone(TWO_HOURS_EAST);
    EXPECT_DOUBLE_EQ(EnsembleTimeToSeconds(24, 3, 5, 14, 0, 0, 25), 1709640000.25);
    // Year byte 245 is the year 2145.
    struct tm local {};
    SecondsToLocalTime(EnsembleTimeToSeconds(245, 1, 2, 3, 4, 5, 0), local);
    EXPECT_EQ(local.tm_year, 2145);
    EXPECT_EQ(local.tm_mon, 0);
    EXPECT_EQ(local.tm_mday, 2);
}

TEST(EnsTimeTest, EnsembleTimeFollowsDaylightSaving)
{
    // One zone gives three hours off UTC in July and two in January, so the offset has to come
    // from the date being converted.
    ScopedTimeZone zone("XET-2XEST,M3.5.0/3,M10.5.0/4");
    // 2024-07-01 12:00 local summer time is 09:00 UTC.
    EXPECT_DOUBLE_EQ(EnsembleTimeToSeconds(24, 7, 1, 12, 0, 0, 0), 1719824400.0);
    // 2024-01-01 12:00 local winter time is 10:00 UTC.
    EXPECT_DOUBLE_EQ(EnsembleTimeToSeconds(24, 1, 1, 12, 0, 0, 0), 1704103200.0);
}
