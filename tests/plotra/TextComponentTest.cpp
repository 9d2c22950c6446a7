/*
 * Checks the title, axis labels and axis values of a chart through what they draw and what they
 * ask of the chart. Drawing tests lay the chart out on a RecordingDC, clear the recording, call
 * Draw and compare the recorded texts, boxes and clips with the rectangles from that layout.
 * Setter tests call ForgetRequests first and then look at the chart's relayout count and its list
 * of repainted rectangles. The order matters in both: rectangles are current only after LayOut,
 * and counts left from earlier steps would spoil the comparison.
 */
#include "plotra/TextComponent.h"

#include "platform/ui/Desktop.h"
#include "plotra/AxisValuesText.h"
#include "plotra/PlotArea.h"
#include "tests/plotra/TestChart.h"
#include "tests/support/gui/RecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::DrawKind;
using testsupport::RecordingDC;
using testsupport::TestChart;

class TextComponentTest : public testsupport::ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        m_chart = Make();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use m_chart
        // without checking it again.
        ASSERT_NE(m_chart, nullptr);
    }
    // Orientation 0 is the X axis and 1 the Y axis; the second index is the data set, here the
    // first.
    Plotra::CAxisValuesText* Values(int orientation) { return m_chart->GetAxisValuesObject(orientation, 0); }
    // The labels one values text draws.
    std::vector<std::string> Labels(int orientation)
    {
        RecordingDC dc;
        // Draw places the labels by the rectangles LayOut computes. Clear then drops whatever was
        // recorded so far, so Texts returns what Draw itself wrote.
        m_chart->LayOut(&dc);
        dc.Clear();
        Values(orientation)->Draw(&dc);
        return dc.Texts();
    }

    TestChart* m_chart = nullptr;
};

TEST_F(TextComponentTest, ANewChartHasEmptyVisibleLabelsAndValuesFromZeroToAHundred)
{
    for (Plotra::ITextComponent* text : {m_chart->GetTitle(), m_chart->GetAxisLabel(0, 0), m_chart->GetAxisLabel(1, 0)}) {
        EXPECT_STREQ(text->GetText(), "");
        EXPECT_TRUE(text->IsVisible());
        // RGB() leaves the top byte zero, so this value can't be mistaken for a real colour. As a
        // background it fills nothing, and as a font colour it draws in the system's window text
        // colour, as later tests show.
        EXPECT_EQ(text->GetBackgroundColor(), 0xFFFFFFFFu);
        EXPECT_EQ(text->GetFont()->GetSize(), 100);
        EXPECT_STREQ(text->GetFont()->GetFaceName(), "Arial");
        EXPECT_EQ(text->GetFont()->GetWeight(), FW_NORMAL);
        EXPECT_EQ(text->GetFont()->GetColor(), 0xFFFFFFFFu);
    }
    // Escapement counts tenths of a degree counterclockwise, so 900 is text running upward.
    EXPECT_EQ(m_chart->Label(1, 0)->GetFont()->GetLogFont().lfEscapement, 900);
    EXPECT_EQ(Values(0)->GetFont()->GetSize(), 80);
    EXPECT_EQ(Values(0)->GetPrecision(), 0);
    EXPECT_EQ(Values(0)->GetScale(), 1.0);
    // The range 0 to 100 has five major ticks, 25 apart. X labels come from left to right, Y
    // labels from the top down, hence the reversed order below.
    EXPECT_EQ(Labels(0), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
    EXPECT_EQ(Labels(1), (std::vector<std::string>{"100", "75", "50", "25", "0"}));
}

TEST_F(TextComponentTest, ValuesAreWrittenAtTheirTicksBesideThePlot)
{
    RecordingDC dc;
    m_chart->LayOut(&dc);
    const RECT plot = *m_chart->GetPlotAreaObject()->GetRect();
    dc.Clear();
    Values(0)->Draw(&dc);
    Values(1)->Draw(&dc);
    const std::vector<DrawCall> texts = dc.Calls(DrawKind::Text);
    // Five labels for each axis. The X values were drawn first, so they are entries 0 to 4 and the
    // Y values 5 to 9.
    ASSERT_EQ(texts.size(), 10u);
    const std::vector<int> xs = m_chart->GetPlotAreaObject()->GetAxisObject(0, 0)->GetMajorTickPixels();
    const std::vector<int> ys = m_chart->GetPlotAreaObject()->GetAxisObject(1, 0)->GetMajorTickPixels();
    for (int i = 0; i < 5; ++i) {
        // X: centred under the tick, at the strip's top.
        const RECT& box = texts[i].rect;
        EXPECT_EQ((box.left + box.right) / 2, xs[i]);
        EXPECT_EQ(box.top, Values(0)->GetRect()->top);
        // Y: ending at the strip's right edge, centred on the tick.
        const RECT& ybox = texts[5 + i].rect;
        EXPECT_EQ(ybox.right, plot.left);
        // Integer division: 11 / 2 is 5, so the box starts five pixels above the tick.
        EXPECT_EQ(ybox.top, ys[i] - 11 / 2);
        EXPECT_EQ(texts[5 + i].clip, *Values(1)->GetRect());
    }
}

TEST_F(TextComponentTest, PrecisionFromZeroToNineRelayoutsOthersAreIgnored)
{
    Plotra::IAxisValuesText* values = Values(0);
    m_chart->ForgetRequests();
    values->SetPrecision(2);
    // Precision changes the labels' width and with it the strip, so a repaint would not be enough.
    EXPECT_EQ(m_chart->relayouts, 1);
    EXPECT_EQ(Labels(0), (std::vector<std::string>{"0.00", "25.00", "50.00", "75.00", "100.00"}));
    // Labels(0) above has laid the chart out again, so both rectangles already belong to the new
    // precision.
    EXPECT_EQ(Values(0)->GetRect()->right - Values(0)->GetRect()->left,
              m_chart->GetPlotAreaObject()->GetRect()->right - m_chart->GetPlotAreaObject()->GetRect()->left + 36)
        << "the strip grows by the wider labels";
    m_chart->ForgetRequests();
    // The values next to the valid range 0 to 9 on both sides, and one far off. They are dropped,
    // not clamped: the precision stays 2 and no relayout is asked for.
    for (int refused : {10, -1, 100}) {
        values->SetPrecision(refused);
        EXPECT_EQ(values->GetPrecision(), 2);
    }
    EXPECT_EQ(m_chart->relayouts, 0);
    values->SetPrecision(7);
    EXPECT_EQ(values->GetPrecision(), 7);
    EXPECT_EQ(Values(0)->GetFormat(), "%.7f");
}

TEST_F(TextComponentTest, NumbersAreWrittenWithADecimalPointWhateverTheLocale)
{
    // The GUI test binaries run in a UTF-8 locale; numbers keep the point.
    Values(0)->SetPrecision(1);
    Values(0)->SetScale(0.5);
    std::string text;
    // The scale multiplies before rounding: -1234.5 x 0.5 is -617.25. That number is exact in
    // binary, a true tie, and goes to the even digit, 2. Below, 0.25 x 0.5 is 0.125, which is
    // nearer to 0.1 than to 0.2.
    Values(0)->FormatValue(-1234.5, text);
    EXPECT_EQ(text, "-617.2");
    Values(0)->FormatValue(0.25, text);
    EXPECT_EQ(text, "0.1");
}

TEST_F(TextComponentTest, AScaleRepaintsTheLabelsWithoutARelayoutARangeThatWidensThemRelayouts)
{
    // Laid out as on the screen, where Refresh measures the labels.
    CClientDC screen(nullptr);
    m_chart->LayOut(&screen);
    Plotra::CAxisValuesText* values = Values(1);
    const RECT strip = *values->GetRect();
    m_chart->ForgetRequests();
    values->SetScale(1.0);
    EXPECT_TRUE(m_chart->repaints.empty()) << "the same multiplier";
    values->SetScale(2.0); // "200" as wide as "100"
    EXPECT_EQ(m_chart->relayouts, 0);
    EXPECT_EQ(m_chart->repaints, std::vector<RECT>{strip});
    m_chart->ForgetRequests();
    values->SetScale(10.0); // "1000": wider, and still no relayout
    EXPECT_EQ(m_chart->relayouts, 0);
    EXPECT_EQ(m_chart->repaints, std::vector<RECT>{strip});
    EXPECT_EQ(*values->GetRect(), strip) << "the strip keeps its size until the next relayout";
    // Labels lays the chart out itself, so this also ends the state in which the strip was too
    // narrow for "1000".
    EXPECT_EQ(Labels(1), (std::vector<std::string>{"1000", "750", "500", "250", "0"}));

    // A range whose widest label keeps its size repaints; one that grows it
    // relayouts.
    m_chart->GetAxisValuesObject(1, 0)->SetScale(1.0);
    // Labels has just laid the chart out on a recording context. A new layout on the screen gives
    // the strip a size that screen measurements can be compared with.
    m_chart->LayOut(&screen);
    m_chart->ForgetRequests();
    // "200" has as many digits as "100", so the strip still fits and a repaint is enough. The
    // range to 1000 below needs a fourth digit and asks for one relayout.
    m_chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0, 200, false);
    EXPECT_EQ(m_chart->relayouts, 0);
    EXPECT_FALSE(m_chart->repaints.empty());
    m_chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0, 1000, false);
    EXPECT_EQ(m_chart->relayouts, 1);
}

TEST_F(TextComponentTest, FontSettersRelayoutColourRepaintsAndLongNamesAreCut)
{
    Plotra::IFont* font = m_chart->GetTitle()->GetFont();
    m_chart->ForgetRequests();
    font->SetSize(140);
    font->SetWeight(FW_BOLD);
    // Arial is already the face of a new title, yet the call counts as the third relayout: the
    // setter does not compare with the old value.
    font->SetFaceName("Arial");
    EXPECT_EQ(m_chart->relayouts, 3);
    font->SetColor(RGB(200, 0, 0));
    EXPECT_EQ(m_chart->relayouts, 3);
    // Colour does not change the size of a text, so just the title's own rectangle is repainted.
    EXPECT_EQ(m_chart->repaints, std::vector<RECT>{*m_chart->Title()->GetRect()});
    const std::string forty(40, 'F');
    // A LOGFONT face name holds 32 characters with its terminator, so 31 remain. The b's start
    // exactly at the 32nd character and must all be gone.
    font->SetFaceName((std::string(31, 'a') + std::string(9, 'b')).c_str());
    EXPECT_EQ(std::string(font->GetFaceName()), std::string(31, 'a'));
    font->SetFaceName(forty.c_str());
    EXPECT_EQ(std::string(font->GetFaceName()).size(), 31u);
    // Null is accepted and leaves an empty name.
    font->SetFaceName(nullptr);
    EXPECT_STREQ(font->GetFaceName(), "");

    m_chart->ForgetRequests();
    m_chart->GetTitle()->SetText("same");
    // The title was visible before, so this call changes nothing and still asks for the second
    // relayout.
    m_chart->GetTitle()->SetVisible(true);
    EXPECT_EQ(m_chart->relayouts, 2) << "no change test";
}

TEST_F(TextComponentTest, OnAOneBitTargetEveryTextIsBlack)
{
    m_chart->GetTitle()->SetText("Title");
    m_chart->GetAxisLabel(1, 0)->SetText("Depth");
    m_chart->GetTitle()->GetFont()->SetColor(RGB(255, 0, 0));
    m_chart->GetAxisValuesText(0, 0)->GetFont()->SetColor(RGB(255, 255, 255));
    for (int bits : {32, 1}) {
        SCOPED_TRACE(bits);
        DeviceCaps caps = testsupport::RecordingScreenCaps();
        caps.bitsPerPixel = bits;
        RecordingDC dc(caps);
        m_chart->LayOut(&dc);
        dc.Clear();
        m_chart->Draw(&dc);
        const std::vector<DrawCall> texts = dc.Calls(DrawKind::Text);
        // The X label has no text set and still makes a text call, which is why three labels are
        // counted and not two.
        ASSERT_EQ(texts.size(), 13u) << "ten values, three labels";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const DrawCall& c = texts[i];
            // In component order: the X values first, the title last.
            const COLORREF colour = i < 5                    ? RGB(255, 255, 255)
                                    : c.text.text == "Title" ? RGB(255, 0, 0)
                                                             : GetSysColor(COLOR_WINDOWTEXT);
            // With 32 bits the set colours show, and the labels without a colour take the
            // system's. With one bit even the white X values turn black, as white would vanish on
            // white paper.
            EXPECT_EQ(c.color, bits == 1 ? RGB(0, 0, 0) : colour) << c.text.text;
        }
    }
}

TEST_F(TextComponentTest, TitleIsCentredAndTheYLabelWrittenUpwardInItsStrip)
{
    m_chart->GetTitle()->SetText("Title");
    m_chart->GetAxisLabel(1, 0)->SetText("Depth");
    m_chart->GetTitle()->SetBackgroundColor(RGB(9, 9, 9));
    RecordingDC dc;
    m_chart->LayOut(&dc);
    dc.Clear();
    m_chart->Title()->Draw(&dc);
    m_chart->Label(1, 0)->Draw(&dc);
    const RECT title = *m_chart->Title()->GetRect();
    const RECT label = *m_chart->Label(1, 0)->GetRect();
    const std::vector<DrawCall> fills = dc.Calls(DrawKind::Fill);
    // The Y label has no background of its own, so the title's fill is the single one.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, title);
    const std::vector<DrawCall> texts = dc.Calls(DrawKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    // "Title": 35 x 13, centred.
    EXPECT_EQ(texts[0].rect.left, title.left + (title.right - title.left - 35) / 2);
    EXPECT_EQ(texts[0].rect.top, title.top);
    // "Depth" upward: 13 wide, 35 high, centred in its strip.
    EXPECT_EQ(texts[1].text.escapement, 900);
    EXPECT_EQ(texts[1].rect.left, label.left);
    EXPECT_EQ(texts[1].rect.right, label.left + 13);
    EXPECT_EQ(texts[1].rect.bottom - texts[1].rect.top, 35);
    // The centre may fall between two pixels, hence the tolerance of one.
    EXPECT_NEAR((texts[1].rect.top + texts[1].rect.bottom) / 2.0, (label.top + label.bottom) / 2.0, 1.0);
    EXPECT_EQ(texts[1].clip, label);
    RECT clip;
    // A clip left behind by a label would cut off whatever is drawn after it, so the whole surface
    // must be open again.
    dc.GetClipBox(&clip);
    EXPECT_EQ(clip, (RECT{0, 0, 1024, 768})) << "the clip is removed afterwards";

    // An upward label in a strip without width draws nothing.
    dc.Clear();
    m_chart->Label(1, 0)->m_rect.right = label.left;
    m_chart->Label(1, 0)->Draw(&dc);
    EXPECT_TRUE(dc.Texts().empty());
}

TEST_F(TextComponentTest, ATitleWiderThanThePlotStaysWithinTheChartsSides)
{
    // A tall range kept in aspect: a narrow plot at the chart's left, as in
    // a narrow ship-track pane. The chart is 400 wide; a character of the
    // title 7.
    m_chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0, 400, false);
    m_chart->GetPlotArea()->SetKeepAspect(true);
    RecordingDC dc;
    // One character, 7 pixels, fits any strip here, so the rectangle read below is the plain
    // strip, not one widened for its text.
    m_chart->GetTitle()->SetText("T");
    m_chart->LayOut(&dc);
    const RECT strip = *m_chart->Title()->GetRect();
    const RECT plot = *m_chart->GetPlotAreaObject()->GetRect();
    // The cases below depend on these two conditions: a narrow strip left of the middle makes a
    // long centred title run out of the chart on the left first.
    ASSERT_LT(plot.right - plot.left, 120);
    ASSERT_LT(plot.right, 200) << "the plot lies left of the chart's middle";

    struct Case {
        int chars;
        // -1: centred over the strip as a fitting title is.
        LONG left;
    };
    const LONG stripWidth = strip.right - strip.left;
    // With a strip of 100, for example, the first case has 14 characters, 98 pixels, and the
    // second 16, 112 pixels.
    for (const Case c : {Case{static_cast<int>(stripWidth / 7), -1}, // fits the strip
                         Case{static_cast<int>(stripWidth / 7) + 2, -1}, // wider, but centred it fits the chart
                         Case{50, 0},   // centred it would start before the chart: it starts at its edge
                         Case{57, 0},   // 399 wide: the chart's width, less one
                         Case{80, 0}}) { // wider than the chart: its beginning reads
        SCOPED_TRACE(c.chars);
        const std::string title(static_cast<std::size_t>(c.chars), 'W');
        const LONG width = 7 * c.chars;
        m_chart->GetTitle()->SetText(title.c_str());
        m_chart->LayOut(&dc);
        EXPECT_EQ(*m_chart->GetPlotAreaObject()->GetRect(), plot) << "the title's strip is all the layout sees";
        const RECT rect = *m_chart->Title()->GetRect();
        EXPECT_EQ(rect.top, strip.top);
        EXPECT_EQ(rect.bottom, strip.bottom);
        dc.Clear();
        m_chart->Title()->Draw(&dc);
        const std::vector<DrawCall> texts = dc.Calls(DrawKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        const RECT box = texts[0].rect;
        ASSERT_EQ(box.right - box.left, width);
        if (c.left < 0) {
            // For a text wider than the strip the difference is negative, so it starts left of the
            // strip: a strip of 100 and a text of 112 give -6.
            EXPECT_EQ(box.left, strip.left + (stripWidth - width) / 2) << "centred over the plot";
        } else {
            EXPECT_EQ(box.left, c.left);
        }
        // What is drawn is not clipped short of the chart's sides.
        ASSERT_TRUE(texts[0].clip.has_value());
        EXPECT_EQ(*texts[0].clip, rect);
        // The rectangle must cover the part of the text inside the chart. For 80 characters the
        // box runs from 0 to 560, so together with the bounds below the right side has to be
        // exactly 400.
        EXPECT_LE(rect.left, std::max<LONG>(box.left, 0));
        EXPECT_GE(rect.right, std::min<LONG>(box.right, 400));
        EXPECT_GE(rect.left, 0);
        EXPECT_LE(rect.right, 400);
        if (width <= stripWidth) {
            EXPECT_EQ(rect, strip) << "a fitting title keeps its strip";
        }
    }

    // The title's colour repaints all the text takes.
    m_chart->GetTitle()->SetText(std::string(50, 'W').c_str());
    m_chart->LayOut(&dc);
    m_chart->ForgetRequests();
    m_chart->GetTitle()->GetFont()->SetColor(RGB(0, 0, 200));
    // 50 characters of 7 pixels are 350, starting at the chart's edge. Repainting the strip alone
    // would leave the old colour to the right of it.
    EXPECT_EQ(m_chart->repaints, (std::vector<RECT>{RECT{0, strip.top, 350, strip.bottom}}));
}

} // namespace
