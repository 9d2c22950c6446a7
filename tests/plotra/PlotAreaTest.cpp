/*
 * Tests how a plot area draws its grid, origin lines and frame, converts values to pixels, zooms,
 * and tells its chart and windows about changes. The fixture gives the plot a fixed 400 x 200
 * rectangle, so expected pixels can be worked out by hand. Drawing tests pass a recording context
 * to Draw and compare the recorded calls, in order. The others change the plot or its axes and
 * read back ranges, received notices, or the repaints and relayouts the test chart has counted.
 */
#include "plotra/PlotArea.h"

#include "platform/ui/Desktop.h"
#include "plotra/PlotraApp.h"
#include "tests/plotra/TestChart.h"
#include "tests/support/gui/RecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::DrawKind;
using testsupport::RecordingDC;
using testsupport::TestChart;

// A line as drawn: from, to, pen style and colour.
using Line = std::tuple<int, int, int, int, int, COLORREF>;

// Keeps the order of drawing, which the tests rely on when they compare whole sequences or pick a
// line by its index.
std::vector<Line> Lines(const RecordingDC& dc)
{
    std::vector<Line> out;
    for (const DrawCall& c : dc.Calls(DrawKind::Line))
        out.emplace_back(c.from.x, c.from.y, c.to.x, c.to.y, c.pen.style, c.color);
    return out;
}

// Both pointers are borrowed: nothing in this class deletes the chart or its plot.
class PlotAreaTest : public testsupport::ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        m_chart = Make();
        // A fatal check, so a failed Make() ends SetUp before the pointer is used.
        ASSERT_NE(m_chart, nullptr);
        m_plot = m_chart->GetPlotAreaObject();
        // Set directly, without a layout. With both axes running from 0 to 100, a unit is 4 pixels
        // across and 2 down, and value 100 on Y lies at pixel 0.
        m_plot->m_rect = RECT{0, 0, 400, 200};
    }

    TestChart* m_chart = nullptr;
    Plotra::CPlotArea* m_plot = nullptr;
};

TEST_F(PlotAreaTest, DrawsGridOriginLinesAndFrame)
{
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF green = RGB(0, 255, 0);
    RecordingDC dc;
    m_plot->Draw(&dc);
    // Dotted grid lines at the interior major ticks (none at the edges),
    // short solid-pen-coloured minor ticks at the bottom and left edges,
    // green origin lines through (50, 50), then the frame.
    std::vector<Line> expected;
    // Four sections of 100 pixels each; the ticks at 0 and 400 get no line.
    for (int x : {100, 200, 300})
        expected.emplace_back(x, 0, x, 200, PS_DOT, shadow);
    // Minor ticks come every half section and are also drawn where a major line already stands, as
    // at 100.
    for (int x : {50, 100, 150, 200, 250, 300, 350})
        expected.emplace_back(x, 195, x, 200, PS_DOT, shadow);
    for (int y : {50, 100, 150})
        expected.emplace_back(0, y, 400, y, PS_DOT, shadow);
    for (int y : {25, 50, 75, 100, 125, 150, 175})
        expected.emplace_back(0, y, 5, y, PS_DOT, shadow);
    expected.emplace_back(200, 0, 200, 200, PS_SOLID, green);
    expected.emplace_back(0, 100, 400, 100, PS_SOLID, green);
    expected.emplace_back(0, 200, 0, 0, PS_SOLID, text);
    expected.emplace_back(0, 0, 399, 0, PS_SOLID, text);
    expected.emplace_back(399, 0, 399, 199, PS_SOLID, text);
    expected.emplace_back(399, 199, 0, 199, PS_SOLID, text);
    EXPECT_EQ(Lines(dc), expected);
    for (const DrawCall& c : dc.Calls())
        EXPECT_EQ(c.clip, (RECT{0, 0, 400, 200})) << "clipped to the plot on the screen";
    EXPECT_TRUE(dc.Calls(DrawKind::Fill).empty()) << "no background of its own";
    RECT clip;
    dc.GetClipBox(&clip);
    EXPECT_EQ(clip, (RECT{0, 0, 1024, 768})) << "the clip is removed afterwards";

    // A background, and a printed page: filled on the screen only.
    m_plot->SetBackgroundColor(RGB(1, 2, 3));
    // Drops the first drawing's calls, so the single fill counted below belongs to the second
    // Draw.
    dc.Clear();
    m_plot->Draw(&dc);
    ASSERT_EQ(dc.Calls(DrawKind::Fill).size(), 1u);
    EXPECT_EQ(dc.Calls(DrawKind::Fill)[0].color, RGB(1, 2, 3));
    // The lines on the page also carry no clip, unlike those on the screen.
    RecordingDC page(testsupport::RecordingScreenCaps(), true);
    m_plot->Draw(&page);
    EXPECT_TRUE(page.Calls(DrawKind::Fill).empty());
    EXPECT_FALSE(page.Calls(DrawKind::Line).front().clip.has_value());
}

TEST_F(PlotAreaTest, GridLinesStandAtEveryTickButTheFirstAndTheLastWhereverTheyFall)
{
    // Three pixels for four sections: the ticks at 0, 0, 1, 2, 3 (and 0,
    // 0, 1, 1, 2 down), so the second stands on the start edge.
    m_plot->m_rect = RECT{0, 0, 3, 2};
    m_plot->SetOriginLinesVisible(false);
    RecordingDC dc;
    m_plot->Draw(&dc);
    std::vector<int> xs, ys;
    for (const Line& line : Lines(dc)) {
        if (std::get<4>(line) != PS_DOT)
            continue;
        // Only lines that span the whole plot count: down from y 0, or across from x 0 to 3. This
        // leaves out the minor tick marks, which have the same pen style but another start or
        // length.
        if (std::get<0>(line) == std::get<2>(line) && std::get<1>(line) == 0)
            xs.push_back(std::get<0>(line));
        else if (std::get<1>(line) == std::get<3>(line) && std::get<0>(line) == 0 && std::get<2>(line) == 3)
            ys.push_back(std::get<1>(line));
    }
    // The second to fourth ticks of each axis. Lines are chosen by tick number, not by position,
    // so one may fall on the edge at 0 and two may share pixel 1.
    EXPECT_EQ(xs, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ys, (std::vector<int>{0, 1, 1}));
}

TEST_F(PlotAreaTest, HiddenGridDrawsTickMarksATenthAndATwentiethOfAnInchLong)
{
    m_plot->SetGridVisible(false);
    m_plot->SetOriginLinesVisible(false);
    for (int dpi : {96, 600}) {
        SCOPED_TRACE(dpi);
        DeviceCaps caps = testsupport::RecordingScreenCaps();
        caps.logPixelsX = caps.logPixelsY = dpi;
        RecordingDC dc(caps);
        m_plot->Draw(&dc);
        // Rounded to whole pixels: at 96 dpi a tenth of an inch is 9.6, so 10, and a twentieth is
        // 4.8, so 5.
        const int major = dpi == 96 ? 10 : 60, minor = dpi == 96 ? 5 : 30;
        const std::vector<Line> lines = Lines(dc);
        // Major then minor ticks of X, the same for Y, then the four frame sides; hence the first
        // of each group is at index 0, 3, 10 and 13.
        ASSERT_EQ(lines.size(), 3u + 7u + 3u + 7u + 4u);
        EXPECT_EQ(lines[0], (Line{100, 200 - major, 100, 200, PS_SOLID, GetSysColor(COLOR_BTNSHADOW)}));
        EXPECT_EQ(lines[3], (Line{50, 200 - minor, 50, 200, PS_SOLID, GetSysColor(COLOR_BTNSHADOW)}));
        EXPECT_EQ(lines[10], (Line{0, 50, major, 50, PS_SOLID, GetSysColor(COLOR_BTNSHADOW)}));
        EXPECT_EQ(lines[13], (Line{0, 25, minor, 25, PS_SOLID, GetSysColor(COLOR_BTNSHADOW)}));
    }
    // Axes without ticks draw no grid: only the frame is left.
    m_plot->GetAxis(0, 0)->SetSections(0);
    m_plot->GetAxis(0, 0)->SetMinorTicks(-1);
    // A single section has only a first and a last tick, and neither is drawn.
    m_plot->GetAxis(1, 0)->SetSections(1);
    m_plot->GetAxis(1, 0)->SetMinorTicks(0);
    RecordingDC dc;
    m_plot->Draw(&dc);
    EXPECT_EQ(Lines(dc).size(), 4u);
}

TEST_F(PlotAreaTest, OnAOneBitTargetEveryLineIsBlack)
{
    // Near-white colours, so a line that kept its own colour would fail the check; the frame is
    // held to black as well.
    m_plot->SetGridColor(RGB(255, 255, 255));
    m_plot->SetOriginLineColor(RGB(250, 250, 250));
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.bitsPerPixel = 1;
    RecordingDC dc(caps);
    m_plot->Draw(&dc);
    ASSERT_FALSE(Lines(dc).empty());
    for (const Line& line : Lines(dc))
        EXPECT_EQ(std::get<5>(line), RGB(0, 0, 0));
}

TEST_F(PlotAreaTest, PointsFarOutsideAreScaledBackIntoSixteenBits)
{
    // X: 4 pixels a unit from 0; Y: 2 pixels a unit, 100 at the top.
    const double x[] = {15999.875, 25.0, -32768.0, 15999.875};
    const double y[] = {50.25, 50.25, 50.25, -32768.0};
    POINT out[4];
    // Values round to the nearest pixel: 15999.875 * 4 = 63999.5 gives 64000, and (100 - 50.25) *
    // 2 = 99.5 gives 100. A point with the bad value in either coordinate stays unscaled, so the
    // last one keeps x at 64000.
    m_plot->ValuesToPixels(0, x, y, out, 4);
    EXPECT_EQ(out[0], (POINT{32000, 50})) << "64000, 100 halved";
    EXPECT_EQ(out[1], (POINT{100, 100}));
    EXPECT_EQ(out[2], (POINT{-131071, 100})) << "the bad value is not scaled";
    EXPECT_EQ(out[3], (POINT{64000, 65736}));
    const double pairs[] = {25.0, 50.25, 15999.875, 50.25};
    POINT fromPairs[2];
    // The same two points as interleaved x, y pairs, in reverse order, must give the same pixels.
    m_plot->PointsToPixels(0, pairs, fromPairs);
    EXPECT_EQ(fromPairs[0], out[1]);
    EXPECT_EQ(fromPairs[1], out[0]);
    // Beyond the int range a pixel is held at its end.
    const double huge = 1e300, mid = 50.0;
    // Making the huge value the bad value keeps the point from being scaled back, so the limit
    // itself shows in the result.
    m_chart->SetBadValue(1e300);
    m_plot->ValuesToPixels(0, &huge, &mid, out, 1);
    EXPECT_EQ(out[0].x, INT_MAX);
}

TEST_F(PlotAreaTest, ZoomsToDataAndToADraggedRectangle)
{
    EXPECT_FALSE(m_plot->ZoomToData(0)) << "no data";
    EXPECT_FALSE(m_plot->ZoomToData(1)) << "no data set 1";
    EXPECT_EQ(m_plot->GetAxis(0, 0)->GetMax(), 100.0);
    m_chart->data.range = testsupport::RangeData::Range{1, 2, 3, 4};
    EXPECT_TRUE(m_plot->ZoomToData(0));
    EXPECT_EQ(m_plot->GetAxis(0, 0)->GetMin(), 1.0);
    EXPECT_EQ(m_plot->GetAxis(1, 0)->GetMax(), 4.0);
    // Zooming to the data leaves no step to go back to, unlike the rectangle zoom below, which
    // ZoomBack undoes.
    EXPECT_FALSE(m_plot->GetAxis(0, 0)->HasZoomHistory());
    m_chart->data.range = testsupport::RangeData::Range{1, 2, 3, 4};
    EXPECT_TRUE(m_plot->ZoomToData(0)) << "true whatever the ranges did";

    m_plot->GetAxis(0, 0)->SetRange(0, 100, false);
    m_plot->GetAxis(1, 0)->SetRange(0, 100, false);
    // The same band with its corners in either order. Pixels 100 to 300 of 400 are values 25 to
    // 75; down the plot, 50 is value 75 and 150 is value 25.
    for (RECT band : {RECT{100, 50, 300, 150}, RECT{300, 150, 100, 50}}) {
        m_plot->ZoomToRect(&band);
        EXPECT_EQ(m_plot->GetAxis(0, 0)->GetMin(), 25.0);
        EXPECT_EQ(m_plot->GetAxis(0, 0)->GetMax(), 75.0);
        EXPECT_EQ(m_plot->GetAxis(1, 0)->GetMin(), 25.0);
        EXPECT_EQ(m_plot->GetAxis(1, 0)->GetMax(), 75.0);
        // Restores 0 to 100 for the next pass; otherwise the second band would be taken from the
        // range already zoomed.
        m_plot->GetAxis(0, 0)->ZoomBack();
        m_plot->GetAxis(1, 0)->ZoomBack();
    }
}

TEST_F(PlotAreaTest, RangeNoticeGoesOnceToEachWindowOfDataSetZero)
{
    testsupport::RangeWindow one, other;
    Plotra::IAxis* x = m_plot->GetAxis(0, 0);
    Plotra::IAxis* y = m_plot->GetAxis(1, 0);
    m_plot->NotifyRangeChanged();
    EXPECT_TRUE(one.received.empty()) << "nobody registered";

    // Both axes name the same window, which gets one notice carrying the pair of axes, not one for
    // each.
    x->SetNotifyWindow(one.GetSafeHwnd());
    y->SetNotifyWindow(one.GetSafeHwnd());
    m_plot->NotifyRangeChanged();
    ASSERT_EQ(one.received.size(), 1u);
    EXPECT_EQ(one.received[0], std::make_pair(x, y));

    y->SetNotifyWindow(other.GetSafeHwnd());
    m_plot->NotifyRangeChanged();
    EXPECT_EQ(one.received.size(), 2u);
    EXPECT_EQ(other.received.size(), 1u);

    // A window gone gets nothing.
    const HWND gone = other.GetSafeHwnd();
    // The handle is copied before the window is destroyed, so the Y axis is left with one that no
    // longer names a window. The X axis's window must still get its notice.
    other.DestroyWindow();
    y->SetNotifyWindow(gone);
    m_plot->NotifyRangeChanged();
    EXPECT_EQ(one.received.size(), 3u);
    EXPECT_EQ(other.received.size(), 1u);
}

TEST_F(PlotAreaTest, SettersRepaintThePlotOrRelayoutTheChart)
{
    // Laid out as on the screen, where the values texts measure their labels.
    CClientDC screen(nullptr);
    m_chart->LayOut(&screen);
    // Copied after the layout, which may move the rectangles, to compare with the repaint
    // requests.
    const RECT plot = *m_plot->GetRect();
    const RECT values = *m_chart->GetAxisValuesObject(0, 0)->GetRect();
    m_chart->ForgetRequests();
    m_plot->SetGridStyle(PS_DOT);
    m_plot->SetGridVisible(true);
    m_plot->SetOriginLinesVisible(true);
    m_plot->SetOriginLineColor(RGB(0, 255, 0));
    m_plot->SetAspectMethod(0);
    EXPECT_TRUE(m_chart->repaints.empty()) << "unchanged values repaint nothing";
    EXPECT_EQ(m_chart->relayouts, 0);
    m_plot->SetGridStyle(PS_DASH);
    m_plot->SetGridColor(RGB(1, 1, 1));
    m_plot->GetAxis(0, 0)->SetOrigin(10);
    // In order of the calls: grid style, grid colour, then the origin, which repaints the plot and
    // after it the axis values.
    EXPECT_EQ(m_chart->repaints, (std::vector<RECT>{plot, plot, plot, values})) << "the axis repaints its values too";
    EXPECT_EQ(m_chart->relayouts, 0);
    m_plot->SetKeepAspect(false);
    EXPECT_EQ(m_chart->relayouts, 1) << "always";
    EXPECT_FALSE(m_plot->IsKeepAspect());
    m_plot->SetKeepAspect(true);
    EXPECT_EQ(m_plot->GetAspectMethod(), Plotra::ASPECT_RECT_TO_RANGE);
    // Kept aspect: an axis change needs a new plot rectangle.
    m_chart->ForgetRequests();
    m_plot->GetAxis(1, 0)->SetRange(0, 50, false);
    // At least one, since a single range change may ask for more than one relayout.
    EXPECT_GE(m_chart->relayouts, 1);
}

} // namespace
