/*
 * Checks the text formatting and the vertical range estimate against tables of known inputs and
 * results. Most tests walk an array of cases and print the failing case. The range tests build
 * small profiles with a helper, pass them as pointer and count, and work out the expected range as
 * a cell position times the cell size plus the distance of the first cell.
 */
#include "display/views/TabFormats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TabUnitsTest, DecimalsAndLabelsFollowTheUnitFactors)
{
    // Depth 700 is in cm and velocity 123 in mm/s: 700 / 30.48 = 22.97 shows as 23.0 ft, and 123 /
    // 304.8 = 0.4035 as 0.40 ft/s.
    const struct {
        int velocity, depth;
        const char* depthText;
        const char* velocityText;
    } cases[] = {{0, 0, "7.00 m", "123 mm/s"},
                 {1, 1, "700 cm", "0.123 m/s"},
                 {2, 2, "23.0 ft", "0.239 knots"},
                 {3, 3, "3.83 fathom", "0.40 ft/s"}};
    for (const auto& c : cases) {
        const TabUnits units(c.velocity, c.depth);
        EXPECT_EQ(units.DepthWithLabel(700), c.depthText);
        EXPECT_EQ(units.VelocityWithLabel(123), c.velocityText);
    }
}

TEST(TabFormatsTest, TwelveHourClock)
{
    // Fractions of a second are cut, so 7.9 shows as 07; 86401 s runs past midnight and wraps to
    // 12:00:01 A.M.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{13 * 3600 + 5 * 60 + 7.9, " 1:05:07 P.M."}, {30, "12:00:30 A.M."}, {12 * 3600, "12:00:00 P.M."},
                 {11 * 3600 + 59 * 60 + 59, "11:59:59 A.M."}, {86401, "12:00:01 A.M."}};
    for (const auto& c : cases)
        EXPECT_EQ(TwelveHourClockText(c.seconds), c.text) << c.seconds;
}

TEST(TabFormatsTest, PositionsKeepSecondsOfSixty)
{
    // 0.99999 degrees is 59.9994 minutes, and 0.9994 minutes is 59.96 seconds; it rounds to 60
    // without carrying into the minutes.
    EXPECT_EQ(PositionText(59.99999, 'N', 'S'), " 59 59 60 N");
    EXPECT_EQ(PositionText(-0.5, 'N', 'S'), "  0 30 00 S");
    EXPECT_EQ(PositionText(-123.25, 'E', 'W'), "123 15 00 W");
    EXPECT_EQ(PositionText(0.0, 'E', 'W'), "  0 00 00 E");
}

struct RangeCase {
    const char* what;
    std::vector<BYTE> cells;
    double pulse, cellSize, firstCell;
    double expected;
};

// Cells not listed stay 0. Each index must lie in 0 to n - 1, since the write is unchecked.
std::vector<BYTE> Peak(int n, std::initializer_list<std::pair<int, BYTE>> values)
{
    std::vector<BYTE> cells(static_cast<size_t>(n), 0);
    for (const auto& [cell, value] : values)
        cells[static_cast<size_t>(cell)] = value;
    return cells;
}

TEST(EstimateVerticalRangeTest, PeakOfThePulseWideFilterRefinedWithinItsCell)
{
    // Equal cells 3 and 4 centre on 3.5, so the range is 3.5 * 1.0 + 2.0 = 5.5. Values of 6 pass
    // and values of 5 do not, which pins the threshold from both sides.
    const RangeCase cases[] = {
        {"peak of 6 over two cells", Peak(10, {{3, 6}, {4, 6}}), 1.0, 1.0, 2.0, 3.5 * 1.0 + 2.0},
        {"peak of 5 is too weak", Peak(10, {{3, 5}, {4, 5}}), 1.0, 1.0, 2.0, VERTICAL_RANGE_NONE},
        {"cell size scales", Peak(10, {{3, 6}, {4, 6}}), 0.5, 0.5, 1.0, 3.5 * 0.5 + 1.0},
        {"flat data", std::vector<BYTE>(40, 90), 4.0, 1.0, 1.0, VERTICAL_RANGE_NONE},
        {"single strong cell: the first of two equal windows", Peak(20, {{8, 200}}), 1.0, 1.0, 0.5, 7.0 + 0.5},
        {"wider pulse", Peak(30, {{10, 50}, {11, 80}, {12, 80}, {13, 50}}), 4.0, 1.0, 0.0001, 11.5 + 0.0001},
        {"pulse of 0", Peak(10, {{3, 6}, {4, 6}}), 0.0, 1.0, 2.0, VERTICAL_RANGE_NONE},
        {"negative cell size", Peak(10, {{3, 6}, {4, 6}}), 1.0, -1.0, 2.0, VERTICAL_RANGE_NONE},
        {"first cell at 0", Peak(10, {{3, 6}, {4, 6}}), 1.0, 1.0, 0.0, VERTICAL_RANGE_NONE},
        {"too few cells for the filter", Peak(4, {{2, 100}}), 1.0, 1.0, 1.0, VERTICAL_RANGE_NONE},
        {"pulse far longer than the profile", Peak(10, {{3, 6}, {4, 6}}), 1e12, 1.0, 1.0, VERTICAL_RANGE_NONE},
    };
    for (const RangeCase& c : cases)
        EXPECT_DOUBLE_EQ(EstimateVerticalRange(c.cells.data(), static_cast<int>(c.cells.size()), c.pulse, c.cellSize,
                                               c.firstCell),
                         c.expected)
            << c.what;
    // A null pointer with a positive count, then a valid pointer with a count of 0, both give no
    // range.
    EXPECT_EQ(EstimateVerticalRange(nullptr, 10, 1, 1, 1), VERTICAL_RANGE_NONE);
    const BYTE one = 1;
    EXPECT_EQ(EstimateVerticalRange(&one, 0, 1, 1, 1), VERTICAL_RANGE_NONE);
}

TEST(EstimateVerticalRangeTest, ReadsAtMost256CellsOfALongerProfile)
{
    // 300 cells on the heap, so that a read past 256 of them would be seen
    // by the address checker only if it ran past the buffer; the peak past
    // cell 256 must not count.
    std::vector<BYTE> cells(300, 0);
    cells[270] = 200;
    cells[271] = 200;
    EXPECT_EQ(EstimateVerticalRange(cells.data(), 300, 1.0, 1.0, 1.0), VERTICAL_RANGE_NONE);
    // The peak at cell 270 stays in place, so the result must come from cells 100 and 101: 100.5 +
    // 1.0.
    cells[100] = 200;
    cells[101] = 200;
    EXPECT_DOUBLE_EQ(EstimateVerticalRange(cells.data(), 300, 1.0, 1.0, 1.0), 100.5 + 1.0);
    // Exactly the cells given: a buffer of 256 is read to its end and no further.
    std::vector<BYTE> exact(cells.begin(), cells.begin() + 256);
    EXPECT_DOUBLE_EQ(EstimateVerticalRange(exact.data(), 256, 1.0, 1.0, 1.0), 100.5 + 1.0);
}

} // namespace
