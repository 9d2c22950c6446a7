#include "display/charts/WholeTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The labels of the ticks as an axis without decimals shows them.
std::string Labels(const WholeTicks& t)
{
    std::string text;
    const int last = t.max == t.min ? 0 : t.sections;
    for (int i = 0; i <= last; ++i) {
        const double value = t.min + i * (t.max - t.min) / t.sections;
        text += (i ? " " : "") + std::to_string(static_cast<long long>(std::lround(value)));
        EXPECT_DOUBLE_EQ(value, std::round(value)) << "tick " << i << " of " << text;
    }
    return text;
}

TEST(WholeTicks, EveryTickStandsOnAWholeNumberAndTheRangeHoldsTheData)
{
    struct Case {
        double min, max;
        const char* labels;
    };
    const Case cases[] = {
        {1, 1, "1"}, // one profile
        {1, 2, "1 2"},
        {1, 4, "1 2 3 4"}, // four: fewer sections on a short range
        {1, 5, "1 2 3 4 5"},
        {1, 6, "1 2 3 4 5 6"}, // six
        {1, 10, "1 4 7 10"},   // ten
        {1, 15, "1 8 15"},     // fifteen
        {1, 8, "1 3 5 7 9"},   // seven sections divide nothing: widened at the top
        {70001, 70512, "70001 70129 70257 70385 70513"},
        {0, 25, "0 5 10 15 20 25"}, // a depth span of 25 m
        {0, 100, "0 25 50 75 100"},
        {3.048, 33.528, "3 11 19 27 35"}, // feet shown in metres: widened to whole metres first
        {-2.5, 2.5, "-3 -1 1 3"},
        {4.0000000001, 8.9999999999, "4 5 6 7 8 9"},
    };
    for (const Case& c : cases) {
        const WholeTicks t = WholeNumberTicks(c.min, c.max, 4);
        EXPECT_EQ(Labels(t), c.labels) << c.min << ".." << c.max;
        EXPECT_LE(t.min, c.min + 1e-6);
        EXPECT_GE(t.max, c.max - 1e-6);
    }
}

} // namespace
