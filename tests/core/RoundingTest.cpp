// Rounding half away from zero agrees with the C library's llround on the
// values where a shortcut would go wrong, and keeps its ends for NaN and
// values beyond 64 bits.

#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(RoundingTest, RoundHalfAwayMatchesLlroundOnHalvesAndNearHalves)
{
    const double below = std::nextafter(0.5, 0.0);
    const double cases[] = {0.0,     -0.0,   0.5,    -0.5,   below,          -below,          1.5,
                            -1.5,    2.5,    -2.5,   32767.5, -32767.5,      32766.499999999996,
                            4503599627370495.5, -4503599627370495.5, 4503599627370497.0, 9007199254740993.0,
                            1e18,    -1e18,  9.1e18, -9.1e18, std::nextafter(1.5, 2.0), std::nextafter(-1.5, -2.0)};
    for (double x : cases)
        EXPECT_EQ(RoundHalfAway(x), std::llround(x)) << x;

    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        const double x = wide(random);
        ASSERT_EQ(RoundHalfAway(x), std::llround(x)) << x;
        const double half = std::floor(x) + 0.5;
        ASSERT_EQ(RoundHalfAway(half), std::llround(half)) << half;
    }
}

TEST(RoundingTest, RoundHalfAwayGivesZeroForNaNAndTheEndsBeyondTheRange)
{
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundHalfAway(1e19), INT64_MAX);
    EXPECT_EQ(RoundHalfAway(-1e19), INT64_MIN);
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::infinity()), INT64_MAX);
    EXPECT_EQ(RoundHalfAway(-std::numeric_limits<double>::infinity()), INT64_MIN);
}

} // namespace
