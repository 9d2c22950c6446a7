/*
 * Compares running statistics, kept apart for each element, and angle statistics with values
 * worked out by hand. Samples go in one at a time through Add, and the results can be asked for at
 * any point, even before the first sample or after Reset. Input outside the accepted range is
 * dropped without being counted.
 */
#include "core/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(RunningStatsTest, AccumulatesPerElement)
{
    CRunningStats s(STATS_BEAMS);
    for (double x : {2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0})
        s.Add(x, 2);
    s.Add(-1.0, 0);
    EXPECT_EQ(s.GetCount(2), 8u);
    EXPECT_DOUBLE_EQ(s.GetSum(2), 40.0);
    EXPECT_DOUBLE_EQ(s.Mean(2), 5.0);
    EXPECT_DOUBLE_EQ(s.GetMin(2), 2.0);
    EXPECT_DOUBLE_EQ(s.GetMax(2), 9.0);
    // The squared deviations from the mean 5 are 9, 1, 1, 1, 0, 0, 4 and 16, 32 in all, divided by
    // n - 1 = 7.
    EXPECT_DOUBLE_EQ(s.StdDev(2), std::sqrt(32.0 / 7.0));
    // The first sample sets both extremes, even when it is negative.
    EXPECT_DOUBLE_EQ(s.GetMax(0), -1.0);
    // One sample gives 0, where dividing by n - 1 would divide by zero.
    EXPECT_DOUBLE_EQ(s.StdDev(0), 0.0);
    EXPECT_EQ(s.GetCount(1), 0u);
    EXPECT_DOUBLE_EQ(s.Mean(1), 0.0);

    s.Reset();
    EXPECT_EQ(s.GetCount(2), 0u);
    EXPECT_DOUBLE_EQ(s.GetSum(2), 0.0);
}

TEST(RunningStatsTest, ElementOutsideTheAccumulatorIsIgnored)
{
    for (int n : {STATS_ONE, STATS_BEAMS, STATS_BINS, STATS_BINS_BEAMS}) {
        CRunningStats s(n);
        EXPECT_EQ(s.GetSize(), n);
        // n is one past the last element and -1 one before the first; neither may reach a
        // neighbour, which the loop checks.
        s.Add(1.0, n);
        s.Add(1.0, -1);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(s.GetCount(i), 0u) << n;
        s.Add(3.0, n - 1);
        EXPECT_EQ(s.GetCount(n - 1), 1u) << n;
        EXPECT_EQ(s.GetCount(n), 0u) << n;
    }
    CRunningStats freed(STATS_BEAMS);
    // After Free even element 0 lies outside the accumulator.
    freed.Free();
    freed.Add(1.0, 0);
    EXPECT_EQ(freed.GetCount(0), 0u);
}

TEST(RunningStatsTest, StandardDeviationOfEqualValuesIsZeroNotNaN)
{
    // Rounding leaves sum of squares - sum^2 / n slightly negative here.
    CRunningStats s;
    for (int i = 0; i < 5; ++i)
        s.Add(100000000.1);
    EXPECT_EQ(s.StdDev(), 0.0);
}

TEST(AngleStatsTest, MeanAcrossZeroAndOneEighty)
{
    struct Case {
        const char* what;
        std::vector<double> angles;
        bool defined;
        double mean;
        double stdDev;
    };
    // Angles are averaged as numbers once they lie on one side of the step at north: 355, 5, 15
    // count as -5, 5, 15, with mean 5 and deviation sqrt(200 / 2) = 10. Likewise 0, 90, 179 give
    // 269 / 3, about 89.67, where adding unit vectors would give about 89.99. Angles that span a
    // half circle or more have no mean.
    const Case cases[] = {
        {"across north", {350.0, 10.0}, true, 0.0, std::sqrt(200.0)},
        {"across south", {170.0, 190.0}, true, 180.0, std::sqrt(200.0)},
        {"negative angles across north", {-10.0, 10.0}, true, 0.0, std::sqrt(200.0)},
        {"three spread over the circle", {0.0, 120.0, 240.0}, false, 0.0, 0.0},
        {"half circle", {0.0, 180.0}, false, 0.0, 0.0},
        {"just under a half circle", {0.0, 90.0, 179.0}, true, 269.0 / 3.0, -1.0},
        {"one angle", {42.0}, true, 42.0, 0.0},
        {"an angle above 720 is ignored", {10.0, 1000.0, 20.0}, true, 15.0, -1.0},
        {"across north, three angles", {355.0, 5.0, 15.0}, true, 5.0, 10.0},
    };
    for (const Case& c : cases) {
        CAngleStats s;
        for (double a : c.angles)
            s.Add(a);
        EXPECT_EQ(s.HasMean(), c.defined) << c.what;
        EXPECT_NEAR(s.Mean(), c.mean, 1e-9) << c.what;
        // A negative value in the table marks a deviation that is not checked.
        if (c.stdDev >= 0.0) {
            EXPECT_NEAR(s.StdDev(), c.stdDev, 1e-9) << c.what;
        }
    }
}

TEST(AngleStatsTest, CountAndReset)
{
    CAngleStats s;
    s.Add(1000.0);
    EXPECT_EQ(s.GetCount(), 0u);
    s.Add(350.0);
    s.Add(10.0);
    EXPECT_EQ(s.GetCount(), 2u);
    s.Reset();
    EXPECT_EQ(s.GetCount(), 0u);
    EXPECT_FALSE(s.HasMean());
    EXPECT_EQ(s.Mean(), 0.0);
    s.Add(90.0);
    EXPECT_DOUBLE_EQ(s.Mean(), 90.0);
}

TEST(AngleStatsTest, NormalisingOutsideTwoTurnsGivesZero)
{
    struct Case {
        double in, to360, to180;
    };
    // 180 becomes -180, so the signed range includes -180 but not 180. Beyond two turns the result
    // is a plain 0: 720.5 does not give 0.5, nor -1000 the 80 that wrapping would.
    for (Case c : {Case{-90.0, 270.0, -90.0}, Case{450.0, 90.0, 90.0}, Case{180.0, 180.0, -180.0},
                   Case{-720.0, 0.0, 0.0}, Case{720.5, 0.0, 0.0}, Case{-1000.0, 0.0, 0.0}}) {
        EXPECT_DOUBLE_EQ(NormalizeAngle360(c.in), c.to360) << c.in;
        EXPECT_DOUBLE_EQ(NormalizeAngle180(c.in), c.to180) << c.in;
    }
}
