/*
 * Checks the unit classes for depth, velocity and distance, which share the CUnit interface,
 * together with free helpers for rounding and option values. A unit index selects the conversion
 * factor, the label, the default scale and a row of permitted scales. The scale functions step
 * along such a row or pick its nearest entry, and the tests pin how each call answers an index or
 * value outside its range.
 */
#include "core/Unit.h"

#include <gtest/gtest.h>

#include <cmath>

// GetFactor takes the source unit first and returns the multiplier, so 2 m/s times the first
// factor is about 3.89 knots. An unknown depth unit counts as metres, which is why index -1 to
// feet gives 3.28.
TEST(UnitTest, FactorsConvertBetweenUnits)
{
    CUnitDepth depth;
    CUnitVel vel;
    CUnitLatLon distance;
    EXPECT_DOUBLE_EQ(vel.GetFactor(VEL_UNIT_M_S, VEL_UNIT_KNOTS), 1.94384449246);
    EXPECT_DOUBLE_EQ(vel.GetFactor(VEL_UNIT_KNOTS, VEL_UNIT_M_S), 1.0 / 1.94384449246);
    EXPECT_DOUBLE_EQ(vel.GetFactor(VEL_UNIT_MM_S, VEL_UNIT_M_S), 0.001);
    EXPECT_DOUBLE_EQ(vel.GetFactor(9, VEL_UNIT_MM_S), 1000.0); // unknown counts as m/s
    EXPECT_DOUBLE_EQ(depth.GetFactor(DEPTH_UNIT_CM, DEPTH_UNIT_M), 0.01);
    EXPECT_DOUBLE_EQ(depth.GetFactor(DEPTH_UNIT_M, DEPTH_UNIT_FATHOM), 0.54680664917);
    EXPECT_DOUBLE_EQ(depth.GetFactor(-1, DEPTH_UNIT_FT), 3.28083989502);
    EXPECT_DOUBLE_EQ(distance.GetFactor(DISTANCE_UNIT_KM, DISTANCE_UNIT_MI), 0.621371192239);
    EXPECT_DOUBLE_EQ(distance.GetDistanceFactor(DISTANCE_UNIT_M, DISTANCE_UNIT_FT), 3.28083989502);
    // The reciprocal makes one degree about 111.1 km.
    EXPECT_DOUBLE_EQ(distance.GetFactor(DISTANCE_UNIT_DEG, DISTANCE_UNIT_KM), 1.0 / 0.00899793947186);
}

TEST(UnitTest, LabelsAndDefaultScales)
{
    struct Case {
        // A reference to the base class lets one table cover all three unit types; the unit
        // objects must outlive the table.
        const CUnit& unit;
        int index;
        const char* label;
        double scale;
    };
    CUnitDepth depth;
    CUnitVel vel;
    CUnitLatLon distance;
    // An index past either end of a unit's list gets a default scale of 1, as with depth 4 and
    // velocity -1. The degree default, 1/60, is one minute of arc.
    const Case cases[] = {
        {depth, 0, "m", 100},        {depth, 1, "cm", 10000},     {depth, 2, "ft", 200},
        {depth, 3, "fathom", 100},   {depth, 4, "", 1},           {distance, 0, "km", 1},
        {distance, 1, "m", 1000},    {distance, 2, "ft", 2000},   {distance, 3, "mi", 1},
        {distance, 4, "deg", 1.0 / 60}, {distance, 5, "", 1},     {vel, 0, "mm/s", 1000},
        {vel, 1, "m/s", 1},          {vel, 2, "knots", 2},        {vel, 3, "ft/s", 5},
        {vel, -1, "", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.unit.GetLabel(c.index), c.label) << c.label << " " << c.index;
        EXPECT_DOUBLE_EQ(c.unit.GetDefaultScale(c.index), c.scale) << c.label << " " << c.index;
    }
}

TEST(UnitTest, ScaleRowsRunOneTwoFiveBetweenTheirEnds)
{
    CUnitDepth depth;
    CUnitVel vel;
    CUnitLatLon distance;
    struct Case {
        const CUnit& unit;
        int row;
        double first, last;
    };
    const Case cases[] = {
        {depth, 0, 0.01, 20000},   {depth, 1, 1, 2000000},     {depth, 2, 0.01, 50000},
        {depth, 3, 0.01, 50000},   {distance, 0, 0.001, 50000}, {distance, 1, 1, 50000000},
        {distance, 2, 1, 500000000}, {distance, 3, 0.0001, 50000}, {distance, 4, 1.0 / 3600, 360},
        {vel, 0, 1, 10000000},     {vel, 1, 0.001, 1000},      {vel, 2, 0.001, 10000},
        {vel, 3, 0.001, 10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.unit.GetRowMin(c.row), c.first) << c.row;
        EXPECT_EQ(c.unit.GetRowMax(c.row), c.last) << c.row;
    }
    // Walking a row step by step meets the decimal values exactly.
    double x = depth.GetRowMin(0);
    // EXPECT_EQ allows no tolerance, so row values that picked up rounding error from repeated
    // multiplication would fail here.
    for (double expected : {0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0}) {
        x = depth.NextScaleUp(x, 0);
        EXPECT_EQ(x, expected);
    }
    // The mm/s row goes from 500000 straight to 10000000, and stepping must cross that gap in both
    // directions.
    EXPECT_EQ(vel.NextScaleUp(500000, VEL_UNIT_MM_S), 10000000);
    EXPECT_EQ(vel.NextScaleDown(10000000, VEL_UNIT_MM_S), 500000);
    // Degrees: seconds, then minutes, then degrees of arc.
    EXPECT_DOUBLE_EQ(distance.NextScaleUp(45.0 / 3600, DISTANCE_UNIT_DEG), 1.0 / 60);
    // 45 minutes lies beyond the last step given in minutes, so the next scale is a whole degree.
    EXPECT_DOUBLE_EQ(distance.NextScaleUp(45.0 / 60, DISTANCE_UNIT_DEG), 1.0);
    EXPECT_DOUBLE_EQ(distance.NextScaleUp(3.0 / 60, DISTANCE_UNIT_DEG), 5.0 / 60);
    // The top of the degree row leaves the 1-2-5 pattern: 180 comes directly before 360.
    EXPECT_DOUBLE_EQ(distance.NextScaleDown(360, DISTANCE_UNIT_DEG), 180);
    // A row outside the table answers with row 0.
    EXPECT_EQ(depth.GetRowMax(7), 20000);
}

TEST(UnitTest, NextAndNearestScale)
{
    CUnitVel vel;
    CUnitDepth depth;
    struct Case {
        const char* what;
        double got, expected;
    };
    // Results stay within the row: stepping up from 2000 gives its end, 1000, which is less than
    // the input. A bad row returns the input unchanged, unlike GetRowMax, which falls back to row
    // 0. Nearest is judged by plain difference: between 2 and 5 the midpoint is 3.5, so 3.4 gives
    // 2 and 3.6 gives 5. The smallest velocity scale of 0.2 m/s is about 0.39 knots, and the knots
    // answer is the row value 0.5.
    const Case cases[] = {
        {"up from a row value", vel.NextScaleUp(2, VEL_UNIT_M_S), 5},
        {"up from nearly a row value", vel.NextScaleUp(2.0000001, VEL_UNIT_M_S), 5},
        {"up from between", vel.NextScaleUp(2.1, VEL_UNIT_M_S), 5},
        {"up past the end", vel.NextScaleUp(2000, VEL_UNIT_M_S), 1000},
        {"up for a bad row", vel.NextScaleUp(3.3, 9), 3.3},
        {"down from a row value", vel.NextScaleDown(5, VEL_UNIT_M_S), 2},
        {"down from nearly a row value", vel.NextScaleDown(4.9999999, VEL_UNIT_M_S), 2},
        {"down below the start", vel.NextScaleDown(0.0001, VEL_UNIT_M_S), 0.001},
        {"down past the end", vel.NextScaleDown(5000, VEL_UNIT_M_S), 1000},
        {"down for a bad row", vel.NextScaleDown(3.3, -1), 3.3},
        {"nearest, closer below", depth.NearestScale(3.4, DEPTH_UNIT_M), 2},
        {"nearest, closer above", depth.NearestScale(3.6, DEPTH_UNIT_M), 5},
        {"nearest, tie goes down", depth.NearestScale(3.5, DEPTH_UNIT_M), 2},
        {"nearest of a row value", depth.NearestScale(2, DEPTH_UNIT_M), 2},
        {"nearest for a bad row", depth.NearestScale(3.6, 4), 3.6},
        {"smallest velocity scale, m/s", vel.GetMinScale(VEL_UNIT_M_S), 0.2},
        {"smallest velocity scale, knots", vel.GetMinScale(VEL_UNIT_KNOTS), 0.5},
        {"smallest velocity scale, mm/s", vel.GetMinScale(VEL_UNIT_MM_S), 200},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.expected) << c.what;
}

TEST(UnitTest, RoundingAndDecimalsHelpers)
{
    struct Decimals {
        double step;
        int decimals;
    };
    // The expected counts for positive steps equal -log10(step) rounded to a whole number: 0.2
    // gives 0.70 and so 1, 0.0328 gives 1.48 and so 1, and the exact half 2.5 goes up to 3. Ten
    // gives -1, while zero and negative steps, which have no logarithm, give 0.
    for (Decimals c : {Decimals{0.5, 0}, Decimals{0.2, 1}, Decimals{10, -1}, Decimals{1, 0}, Decimals{0, 0},
                       Decimals{-3, 0}, Decimals{0.01, 2}, Decimals{0.001, 3}, Decimals{0.0328083989502, 1},
                       Decimals{0.0054680664917, 2}, Decimals{0.00194384449246, 3}, Decimals{0.00328083989501, 2},
                       Decimals{std::pow(10.0, -2.5), 3}})
        EXPECT_EQ(DecimalsForStep(c.step), c.decimals) << c.step;

    struct Quarter {
        double x, step, rounded;
    };
    // Rounds to multiples of step / 4. With step 2 the grid is 0.5, so 3.7 is 7.4 quarters and
    // becomes 7, or 3.5. Halves go away from zero, as 3.25 and -3.25 show, and a step of 0 returns
    // x unchanged.
    for (Quarter c : {Quarter{3.8, 2, 4.0}, Quarter{3.7, 2, 3.5}, Quarter{3.2, 2, 3.0}, Quarter{3.25, 2, 3.5}, Quarter{-3.25, 2, -3.5},
                      Quarter{-0.1, 2, 0.0}, Quarter{7, 0, 7}})
        EXPECT_DOUBLE_EQ(RoundToQuarterStep(c.x, c.step), c.rounded) << c.x << " " << c.step;
    // A value already on the grid still moves down one quarter step: 4.0 - 0.5 = 3.5.
    EXPECT_DOUBLE_EQ(QuarterStepBelow(4.0, 2), 3.5);

    struct Option {
        int value, depth, velocity;
    };
    // Option 3 is where the two mappings differ: it selects velocity unit 3 but falls back to
    // depth unit 0. Values outside 0 to 3 give 0 for both.
    for (Option c : {Option{0, 0, 0}, Option{1, 1, 1}, Option{2, 2, 2}, Option{3, 0, 3}, Option{4, 0, 0},
                     Option{-1, 0, 0}})
        EXPECT_EQ(DepthUnitFromOption(c.value), c.depth) << c.value;
    for (Option c : {Option{0, 0, 0}, Option{1, 1, 1}, Option{2, 2, 2}, Option{3, 0, 3}, Option{4, 0, 0},
                     Option{-1, 0, 0}})
        EXPECT_EQ(VelocityUnitFromOption(c.value), c.velocity) << c.value;
}
