// A bar's one row of controls seen as columns for a narrower frame: where
// the row is cut so that only whole controls show, and how the columns
// continue on further rows, a column of overlapping controls never parted
// and a label kept with the control it stands beside.

#include "platform/ui/BarFlow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CBarFlow::Control At(LONG left, LONG right, LONG top = 3, LONG bottom = 17) { return {RECT{left, top, right, bottom}}; }
CBarFlow::Control Label(LONG left, LONG right) { return {RECT{left, 3, right, 17}, true}; }

// Three buttons, a gap, two more; the first two given out of order.
const std::vector<CBarFlow::Control> kButtons = {At(22, 40), At(2, 20), At(42, 60), At(70, 88), At(90, 108)};

} // namespace

TEST(BarFlowTest, TheRowIsCutAfterTheLastControlThatEndsWithinTheWidth)
{
    const CBarFlow flow(kButtons);
    struct Case {
        int width;
        bool fits;
        int cut;
    };
    const Case cases[] = {
        {120, true, 108}, {108, true, 108}, {107, false, 88}, {88, false, 88}, {87, false, 60},
        {60, false, 60},  {45, false, 40},  {20, false, 20},  {19, false, 0},  {0, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flow.Fits(c.width), c.fits) << c.width;
        EXPECT_EQ(flow.CutAt(c.width), c.cut) << c.width;
    }
    EXPECT_EQ(flow.NarrowestRow(), 20);
    EXPECT_TRUE(CBarFlow().Fits(0));
}

TEST(BarFlowTest, ControlsThatOverlapAcrossStayInOneColumn)
{
    // A label over the edit it names, then a button.
    const CBarFlow flow({At(2, 30, 1, 9), At(10, 50, 9, 19), At(54, 70)});
    EXPECT_EQ(flow.CutAt(49), 0);
    EXPECT_EQ(flow.CutAt(53), 50);
    EXPECT_EQ(flow.NarrowestRow(), 50);

    const CBarFlow::Wrapped wrapped = flow.Wrap(60, 20);
    ASSERT_EQ(wrapped.rows, 2);
    ASSERT_EQ(wrapped.places.size(), 3u);
    EXPECT_EQ(wrapped.places[0].x, 2);
    EXPECT_EQ(wrapped.places[0].y, 1);
    EXPECT_EQ(wrapped.places[1].x, 10);
    EXPECT_EQ(wrapped.places[1].y, 9);
    EXPECT_EQ(wrapped.places[2].x, 2);
    EXPECT_EQ(wrapped.places[2].y, 23);
}

TEST(BarFlowTest, ALabelStaysWithTheNearerControlBesideIt)
{
    // A button, "Slow", a slider, "Fast"; then a button, and a text far off.
    const CBarFlow flow({At(2, 20), Label(26, 40), At(42, 100), Label(102, 120), At(130, 148), Label(160, 200)}, 3);
    struct Case {
        int width;
        int cut;
    };
    // Slow, slider and Fast go or stay together; the far text alone.
    for (const Case& c : {Case{119, 20}, Case{120, 120}, Case{148, 148}, Case{199, 148}, Case{200, 200}})
        EXPECT_EQ(flow.CutAt(c.width), c.cut) << c.width;
    const CBarFlow::Wrapped wrapped = flow.Wrap(110, 20);
    ASSERT_EQ(wrapped.rows, 3);
    const std::vector<std::pair<LONG, int>> places = {{2, 0}, {2, 1}, {18, 1}, {78, 1}, {2, 2}, {32, 2}};
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(wrapped.places[i].x, places[i].first) << i;
        EXPECT_EQ(wrapped.places[i].y, 3 + 20 * places[i].second) << i;
    }

    // Between two controls alike close, a label goes with the next; with
    // none close enough, it stands alone.
    EXPECT_EQ(CBarFlow({At(2, 20), Label(22, 40), At(42, 60)}, 2).CutAt(59), 20);
    EXPECT_EQ(CBarFlow({At(2, 20), Label(22, 40), At(42, 60)}, 1).CutAt(59), 40);
}

TEST(BarFlowTest, ColumnsWrapIntoRowsThatStartAtTheFirstRowsMargin)
{
    struct Case {
        int width;
        int rows;
        // Each control's new left and the row it lands in, in the given order.
        std::vector<std::pair<LONG, int>> places;
    };
    const Case cases[] = {
        // All in one row: nothing moves.
        {108, 1, {{22, 0}, {2, 0}, {42, 0}, {70, 0}, {90, 0}}},
        // The fourth button starts the second row; the gap before it goes.
        {60, 2, {{22, 0}, {2, 0}, {42, 0}, {2, 1}, {22, 1}}},
        {45, 3, {{22, 0}, {2, 0}, {2, 1}, {2, 2}, {22, 2}}},
        // Narrower than a button: each in a row of its own, none lost.
        {10, 5, {{2, 1}, {2, 0}, {2, 2}, {2, 3}, {2, 4}}},
    };
    const CBarFlow flow(kButtons);
    for (const Case& c : cases) {
        const CBarFlow::Wrapped wrapped = flow.Wrap(c.width, 20);
        EXPECT_EQ(wrapped.rows, c.rows) << c.width;
        ASSERT_EQ(wrapped.places.size(), c.places.size()) << c.width;
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            EXPECT_EQ(wrapped.places[i].x, c.places[i].first) << c.width << " control " << i;
            EXPECT_EQ(wrapped.places[i].y, 3 + 20 * c.places[i].second) << c.width << " control " << i;
        }
    }
    EXPECT_EQ(CBarFlow().Wrap(100, 20).rows, 0);
}
