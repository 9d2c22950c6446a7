// The layout pass on the recording context, whose fonts have fixed sizes:
// 10 point texts are 13 pixels high and 7 wide a character at 96 dots per
// inch, the 8 point values 11 high and 6 wide.

#include "plotra/BaseChart.h"

#include "plotra/PlotArea.h"
#include "tests/plotra/TestChart.h"
#include "tests/support/gui/RecordingDC.h"

#include <gtest/gtest.h>

#include <limits>

#include <vector>

namespace {

using testsupport::RecordingDC;
using testsupport::TestChart;

class LayoutTest : public testsupport::ChartTest {
protected:
    // The rectangles of the components in component order.
    static std::vector<RECT> Rects(TestChart* chart)
    {
        Plotra::CPlotArea* plot = chart->GetPlotAreaObject();
        std::vector<RECT> out{*plot->GetRect()};
        for (int o = 0; o < 2; ++o)
            out.push_back(*chart->GetAxisValuesObject(o, 0)->GetRect());
        out.push_back(*chart->Label(0, 0)->GetRect());
        out.push_back(*chart->Label(1, 0)->GetRect());
        out.push_back(*chart->Title()->GetRect());
        return out;
    }
    static void ShowTexts(TestChart* chart, bool visible)
    {
        for (int o = 0; o < 2; ++o) {
            chart->GetAxisLabel(o, 0)->SetVisible(visible);
            chart->GetAxisValuesText(o, 0)->SetVisible(visible);
        }
        chart->GetTitle()->SetVisible(visible);
    }
};

TEST_F(LayoutTest, StripsGoAroundThePlotInComponentOrderInsideThePage)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    chart->GetTitle()->SetText("Title");
    chart->GetAxisLabel(0, 0)->SetText("X label");
    chart->GetAxisLabel(1, 0)->SetText("Y label");
    RecordingDC dc;
    chart->LayOut(&dc);
    // Pass 0 hangs the strips 31, 19, 9 and 31 pixels over the 400 x 300
    // page; pass 1 shrinks the plot by exactly that.
    const std::vector<RECT> golden = {
        {31, 19, 391, 269}, // plot
        {22, 275, 400, 287}, // X values: "100" is 18 x 11, half a label out at either end
        {13, 13, 31, 275},   // Y values, left
        {22, 287, 400, 300}, // X label below them
        {0, 13, 13, 275},    // Y label, 13 wide, left of the values
        {22, 0, 400, 13},    // title on top of everything
    };
    EXPECT_EQ(Rects(chart), golden);
    EXPECT_FALSE(chart->LayoutInvalid());
    EXPECT_EQ(chart->GetToolTip().GetToolRect(chart, 1), golden[0]) << "the tooltip covers the plot";

    // The same page gives the same rectangles.
    chart->LayOut(&dc);
    EXPECT_EQ(Rects(chart), golden);
    // Nothing stale, nothing done.
    chart->GetPlotAreaObject()->m_rect = RECT{};
    chart->LayoutComponents(&dc, nullptr);
    EXPECT_EQ(*chart->GetPlotAreaObject()->GetRect(), RECT{});

    // The strips draw where they were placed: the values at the ticks.
    chart->LayOut(&dc);
    dc.Clear();
    chart->Draw(&dc);
    const std::vector<std::string> texts = dc.Texts();
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "25", "50", "75", "100", "100", "75", "50", "25", "0", "X label",
                                               "Y label", "Title"}));
}

TEST_F(LayoutTest, HiddenTextsLeaveThePageToThePlot)
{
    TestChart* chart = Make();
    ShowTexts(chart, false);
    RecordingDC dc;
    chart->LayOut(&dc);
    const std::vector<RECT> rects = Rects(chart);
    EXPECT_EQ(rects[0], (RECT{0, 0, 400, 300}));
    for (std::size_t i = 1; i < rects.size(); ++i)
        EXPECT_EQ(rects[i], RECT{}) << "component " << i;
    dc.Clear();
    chart->Draw(&dc);
    EXPECT_TRUE(dc.Texts().empty());
}

TEST_F(LayoutTest, APageTooSmallLeavesAPlotOfOnePixel)
{
    TestChart* chart = Make();
    chart->MoveWindow(10, 10, 20, 20);
    RecordingDC dc;
    chart->LayOut(&dc);
    const RECT plot = *chart->GetPlotAreaObject()->GetRect();
    EXPECT_EQ(plot.right - plot.left, 1);
    EXPECT_EQ(plot.bottom - plot.top, 1);
    chart->Draw(&dc);
}

TEST_F(LayoutTest, SizeRectToRangeNarrowsThePlotKeepingItsCorner)
{
    TestChart* chart = Make();
    chart->MoveWindow(10, 10, 400, 400);
    ShowTexts(chart, false);
    Plotra::IPlotArea* plot = chart->GetPlotArea();
    plot->GetAxis(1, 0)->SetRange(0, 50, false);
    plot->SetAspectMethod(Plotra::ASPECT_RECT_TO_RANGE);
    EXPECT_TRUE(plot->IsKeepAspect());
    RecordingDC dc;
    chart->LayOut(&dc);
    EXPECT_EQ(*chart->GetPlotAreaObject()->GetRect(), (RECT{0, 0, 400, 200}));
    // A tall range narrows the width instead.
    plot->GetAxis(1, 0)->SetRange(0, 400, false);
    chart->LayOut(&dc);
    EXPECT_EQ(*chart->GetPlotAreaObject()->GetRect(), (RECT{0, 0, 100, 400}));
    // The new width is truncated before it is compared: 400.5 is 400, not
    // wider than the plot, so the height stays.
    plot->GetAxis(1, 0)->SetRange(0, 99.875, false);
    chart->LayOut(&dc);
    EXPECT_EQ(*chart->GetPlotAreaObject()->GetRect(), (RECT{0, 0, 400, 400}));
}

TEST_F(LayoutTest, PrintablePageLessMarginsInThousandthsOfAnInch)
{
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.horzRes = 4800;
    caps.vertRes = 6600;
    caps.logPixelsX = 600;
    caps.logPixelsY = 300;
    caps.physicalWidth = 5100;
    caps.physicalHeight = 6900;
    caps.physicalOffsetX = 150;
    caps.physicalOffsetY = 120;
    RecordingDC printer(caps, true);
    RECT page;
    Plotra::GetPrintableRect(&printer, nullptr, &page);
    EXPECT_EQ(page, (RECT{0, 0, 4800, 6600}));
    const RECT margins{500, 1000, 250, 333};
    Plotra::GetPrintableRect(&printer, &margins, &page);
    // 600 x 500 / 1000 = 300 and 300 x 1000 / 1000 = 300; 600 x 250 / 1000
    // = 150; 300 x 333 / 1000 = 99.9, truncated.
    EXPECT_EQ(page, (RECT{300 - 150, 300 - 120, 5100 - 150 - 150, 6900 - 99 - 120}));
    // Margins of a whole int's thousandths of an inch: the products are
    // taken in 64 bits and give an empty page, not a wrapped one.
    const long long most = std::numeric_limits<LONG>::max();
    const RECT huge{static_cast<LONG>(most), static_cast<LONG>(most), static_cast<LONG>(most),
                    static_cast<LONG>(most)};
    Plotra::GetPrintableRect(&printer, &huge, &page);
    EXPECT_EQ(page, (RECT{static_cast<LONG>(600 * most / 1000 - 150), static_cast<LONG>(300 * most / 1000 - 120),
                          static_cast<LONG>(5100 - 600 * most / 1000 - 150),
                          static_cast<LONG>(6900 - 300 * most / 1000 - 120)}));
}

} // namespace
