// The per-stage clock conversion gives what the system conversion gives, on
// ordinary days and on the days the clocks change.

#include "core/EnsTime.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::ScopedTimeZone;

struct ZoneCase {
    const char* tz;
    // Local clock minutes of the day, on both change days, that are skipped
    // or repeated: the system reads them either way.
    int changeFrom;
    int changeTo;
};

TEST(EnsTimeCacheTest, MatchesTheSystemConversionAcrossDaylightSavingChanges)
{
    struct Day {
        BYTE month, day;
        bool change;
    };
    // Changes on the hour, and changes at half past that split an hour.
    for (const ZoneCase& z : {ZoneCase{"XET-2XEST,M3.5.0/3,M10.5.0/4", 180, 240},
                              ZoneCase{"XET-2XEST,M3.5.0/2:30,M10.5.0/3:30", 150, 210}}) {
        ScopedTimeZone zone(z.tz);
        // An ordinary day, the spring change (31 March 2024), the autumn
        // change (27 October 2024), and 31 February, read as 2 March.
        for (const Day d : {Day{7, 1, false}, Day{3, 31, true}, Day{10, 27, true}, Day{2, 31, false}}) {
            CEnsembleTimeCache cache;
            for (int hour = 0; hour <= 24; ++hour)
                for (int minute = 0; minute < 60; minute += 7)
                    for (int second : {0, 29, 59}) {
                        const BYTE h = static_cast<BYTE>(hour), m = static_cast<BYTE>(minute),
                                   s = static_cast<BYTE>(second);
                        const double cached = cache.ToSeconds(24, d.month, d.day, h, m, s, 37);
                        const double system = EnsembleTimeToSeconds(24, d.month, d.day, h, m, s, 37);
                        const int clock = hour * 60 + minute;
                        if (d.change && clock >= z.changeFrom && clock < z.changeTo) {
                            const double apart = std::fabs(cached - system);
                            EXPECT_TRUE(apart < 1e-6 || std::fabs(apart - 3600.0) < 1e-6)
                                << z.tz << " " << int(d.month) << "-" << int(d.day) << " " << hour << ":" << minute;
                        } else {
                            ASSERT_DOUBLE_EQ(cached, system) << z.tz << " " << int(d.month) << "-" << int(d.day)
                                                             << " " << hour << ":" << minute << ":" << second;
                        }
                    }
        }
    }
}

TEST(EnsTimeCacheTest, ClocksOutOfOrderAndImpossibleFieldsConvertAsTheSystemDoes)
{
    ScopedTimeZone zone("XET-2XEST,M3.5.0/3,M10.5.0/4");
    CEnsembleTimeCache cache;
    const BYTE clocks[][7] = {{24, 3, 5, 14, 0, 0, 25}, {24, 3, 5, 13, 59, 59, 99}, {24, 3, 5, 14, 30, 0, 0},
                              {245, 1, 2, 3, 4, 5, 0},  {24, 3, 5, 14, 75, 0, 0},   {24, 3, 5, 14, 0, 61, 0},
                              {99, 12, 31, 23, 59, 59, 0}, {24, 3, 5, 14, 0, 0, 25}};
    for (const auto& c : clocks)
        EXPECT_DOUBLE_EQ(cache.ToSeconds(c[0], c[1], c[2], c[3], c[4], c[5], c[6]),
                         EnsembleTimeToSeconds(c[0], c[1], c[2], c[3], c[4], c[5], c[6]))
            << int(c[0]) << "-" << int(c[1]) << "-" << int(c[2]) << " " << int(c[3]) << ":" << int(c[4]) << ":"
            << int(c[5]);
}

} // namespace
