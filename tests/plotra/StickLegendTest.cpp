// The stick scale and the stick legend on the recording context (8 point
// text is 11 pixels high and 6 wide a character there).

#include "plotra/StickLegend.h"

#include "plotra/LineLegend.h"
#include "plotra/PlotArea.h"
#include "plotra/Resource.h"
#include "tests/plotra/TestChart.h"
#include "tests/support/gui/RecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Plotra::CLineLegend;
using Plotra::CStick;
using Plotra::CStickLegend;
using testsupport::DrawCall;
using testsupport::DrawKind;
using testsupport::RecordingDC;
using testsupport::TestChart;

// A chart with a line legend, one stick and its legend left of the plot.
class StickChart : public TestChart {
public:
    // The order matters: the legend is given the stick and the line legend, so both must exist
    // first. m_components gets plain pointers, while the unique_ptr members own the objects.
    void CreateComponents(int) override
    {
        lines = std::make_unique<CLineLegend>(this, Plotra::IDS_LEGEND, 6);
        stick = std::make_unique<CStick>(0, m_pPlotArea);
        legend = std::make_unique<CStickLegend>(this, stick.get(), lines.get(), Plotra::IDS_STICK_LEGEND, 4);
        m_components.push_back(lines.get());
        m_components.push_back(legend.get());
    }
    // Members are destroyed in reverse order, so the legend goes before the stick and the line
    // legend it was built with.
    std::unique_ptr<CLineLegend> lines;
    std::unique_ptr<CStick> stick;
    std::unique_ptr<CStickLegend> legend;
};

class StickLegendTest : public testsupport::ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        m_chart = MakeChart<StickChart>();
        ASSERT_NE(m_chart, nullptr);
        m_stick = m_chart->stick.get();
        m_legend = m_chart->legend.get();
        // The plot rectangle is set by hand, 400 by 400, so the tests need no layout and a quarter
        // of the plot is 100 pixels.
        PlotArea()->m_rect = RECT{20, 20, 420, 420};
        m_chart->ForgetRequests();
    }
    Plotra::CPlotArea* PlotArea() { return m_chart->GetPlotAreaObject(); }
    POINT Pixels(double u, double v)
    {
        // Starts at -1, -1, so a call that writes nothing is not taken for a stick of no length.
        POINT p{-1, -1};
        m_stick->StickToPixels(u, v, &p);
        return p;
    }
    std::vector<BYTE> Saved() { return testsupport::SavedBlock(*m_legend); }
    bool Load(const std::vector<BYTE>& bytes) { return testsupport::LoadBlock(*m_legend, bytes); }

    // m_stick and m_legend point into the chart, which owns them, and are valid only as long as it
    // is.
    StickChart* m_chart = nullptr;
    CStick* m_stick = nullptr;
    CStickLegend* m_legend = nullptr;
};

TEST_F(StickLegendTest, SticksAreAQuarterPlotLongPerScaleAndCutAt32000Pixels)
{
    EXPECT_EQ(m_stick->GetScale(), 500.0);
    // CreateComponents never sets this link; it is there once the legend has been built on the
    // stick.
    EXPECT_EQ(m_stick->m_pLegend, m_legend);
    struct Case {
        LONG plotHeight;
        double u, v;
        POINT expected;
    };
    // A length is value / scale * quarter: 250 / 500 * 100 = 50. A stick that is too long is
    // shrunk as a whole to keep its direction: (-1e9, 5e8) would be (-2e8, 1e8) pixels and becomes
    // (-32000, 16000).
    const Case cases[] = {
        {400, 250, 0, {50, 0}},
        {400, 0, -500, {0, -100}},
        {402, 250, 0, {50, 0}}, // 402 / 4 truncates to 100
        {400, 1e9, 0, {32000, 0}},
        {400, 1e9, 1e9, {32000, 32000}},
        {400, -1e9, 5e8, {-32000, 16000}},
        {400, 333, 0, {66, 0}}, // 66.6 truncated toward zero
        {400, -333, 0, {-66, 0}},
    };
    for (const Case& c : cases) {
        PlotArea()->m_rect = RECT{20, 20, 420, 20 + c.plotHeight};
        EXPECT_EQ(Pixels(c.u, c.v), c.expected) << c.plotHeight << " " << c.u << " " << c.v;
    }
    PlotArea()->m_rect = RECT{20, 20, 420, 420};
    // Halving the scale to 250 doubles the sticks: 250 now fills the whole quarter of 100 pixels.
    m_stick->ScaleBy(0.5);
    EXPECT_EQ(Pixels(250, 0), (POINT{100, 0}));
    EXPECT_EQ(Pixels(0, -500), (POINT{0, -200}));
    // A legend across the plot takes the quarter of the plot's width.
    PlotArea()->m_rect = RECT{0, 0, 800, 400};
    // The quarter now comes from the width, 800 / 4 = 200, rather than from the height, which
    // would give 100.
    m_legend->m_nPosition = Plotra::POSITION_HORIZONTAL;
    EXPECT_EQ(Pixels(250, 0), (POINT{200, 0}));
    m_stick->StickToPixels(1, 1, nullptr);
}

TEST_F(StickLegendTest, RefusedScalesChangeAndRepaintNothing)
{
    // The legend needs a rectangle of its own here, so that its repaint can be told from the
    // plot's.
    m_legend->m_rect = RECT{0, 20, 22, 420};
    // Zero of either sign and values that aren't finite are refused. The last entry is the current
    // scale, which must cause no repaint either.
    const double refused[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::nan(""), 500.0};
    for (double s : refused) {
        m_stick->SetScale(s);
        EXPECT_EQ(m_stick->GetScale(), 500.0) << s;
    }
    // ScaleBy multiplies the current scale, so these products are 0 and infinity and meet the same
    // refusal.
    m_stick->ScaleBy(0.0);
    m_stick->ScaleBy(std::numeric_limits<double>::infinity());
    EXPECT_EQ(m_stick->GetScale(), 500.0);
    EXPECT_TRUE(m_chart->repaints.empty());
    EXPECT_EQ(m_chart->relayouts, 0);

    // A negative scale is accepted, and one change repaints both the plot and the legend, because
    // both draw sticks by it.
    m_stick->SetScale(-250.0);
    EXPECT_EQ(m_stick->GetScale(), -250.0);
    EXPECT_EQ(m_chart->RepaintsOf(RECT{20, 20, 420, 420}), 1) << "the plot";
    EXPECT_EQ(m_chart->RepaintsOf(m_legend->m_rect), 1) << "the legend";
}

TEST_F(StickLegendTest, PrecisionUnitsAndMultiplierMakeTheMagnitudeText)
{
    m_legend->m_rect = RECT{0, 20, 22, 420};
    EXPECT_EQ(m_legend->GetPrecision(), 1);
    // A refused precision leaves the format at one decimal and asks for no repaint.
    for (int digits : {10, -1}) {
        m_legend->SetPrecision(digits);
        EXPECT_EQ(m_legend->m_strFormat, "%.1f");
        EXPECT_EQ(m_legend->GetPrecision(), 1);
    }
    EXPECT_TRUE(m_chart->repaints.empty());
    std::string out;
    // 0.25 is exactly halfway and rounds to the even digit, giving 0.2. The space before the units
    // stays although no units are set.
    EXPECT_EQ(m_legend->FormatMagnitude(0.25, out, -1), "0.2 ");
    m_legend->SetPrecision(2);
    m_legend->SetScale(100.0);
    m_legend->SetUnits("cm/s", RGB(0, 0, 255));
    // Each of the three setters above asks for one repaint of the legend.
    EXPECT_EQ(m_chart->RepaintsOf(m_legend->m_rect), 3);
    EXPECT_EQ(m_legend->GetScale(), 100.0);
    EXPECT_EQ(m_legend->FormatMagnitude(0.5, out, -1), "50.00 cm/s");
    // The last argument replaces the precision for this call only: 0 drops the decimals, while -1
    // and 12 fall back to the two set above.
    EXPECT_EQ(m_legend->FormatMagnitude(0.5, out, 0), "50 cm/s");
    EXPECT_EQ(m_legend->FormatMagnitude(0.5, out, 12), "50.00 cm/s");
}

TEST_F(StickLegendTest, DrawsTheReferenceStickAndItsMagnitudeCentredInTheStrip)
{
    m_legend->SetUnits("mm/s", RGB(0, 0, 128));
    m_legend->m_rect = RECT{0, 20, 22, 420};
    // Two halvings take the scale from 500 to 125, which is the magnitude written beside the
    // reference stick.
    m_stick->ScaleBy(0.5);
    m_stick->ScaleBy(0.5);
    RecordingDC dc;
    m_legend->Draw(&dc);
    // "  125.0 mm/s" is 12 characters, 72 x 11; the stick is 100 long; the
    // pair is centred along the strip: y0 = 200 + 86 + 20.
    const std::vector<DrawCall> lines = dc.Calls(DrawKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    // 11 is the middle of the strip, 22 pixels wide. The stick runs up 100 pixels from 306, and
    // the text takes the 72 above it, from 206 to 134.
    EXPECT_EQ(lines[0].from, (POINT{11, 306}));
    EXPECT_EQ(lines[0].to, (POINT{11, 206}));
    EXPECT_EQ(lines[0].pen.color, RGB(0, 0, 128)) << "no stick pen: the units colour";
    const std::vector<DrawCall> texts = dc.Calls(DrawKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text.text, "  125.0 mm/s");
    EXPECT_EQ(texts[0].text.escapement, 900);
    EXPECT_EQ(texts[0].rect, (RECT{6, 134, 17, 206})) << "running up from the tip, centred across it";
    // Draw has to leave the context's text alignment as it found it.
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);

    // The data set's stick pen draws it, black in its style on one bit.
    const COLORREF green = RGB(0, 192, 0);
    const int three = 3;
    m_chart->lines->SetLines(0, nullptr, &green, &three, Plotra::LINE_KIND_STICK, 0, true);
    dc.Clear();
    m_legend->Draw(&dc);
    EXPECT_EQ(dc.Calls(DrawKind::Line)[0].pen.color, green);
    EXPECT_EQ(dc.Calls(DrawKind::Line)[0].pen.width, 3);
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.bitsPerPixel = 1;
    RecordingDC mono(caps);
    m_chart->lines->m_styles[1][0][0] = PS_DASH;
    m_legend->Draw(&mono);
    EXPECT_EQ(mono.Calls(DrawKind::Line)[0].pen.color, RGB(0, 0, 0));
    EXPECT_EQ(mono.Calls(DrawKind::Line)[0].pen.style, PS_DASH);
    // On one bit the pen is a single pixel wide, although the stick pen was set to 3.
    EXPECT_EQ(mono.Calls(DrawKind::Line)[0].pen.width, 1);

    // Across: the stick runs right from the centred start, the text after it.
    m_legend->m_nPosition = Plotra::POSITION_HORIZONTAL;
    // The font was turned by 900 for the upright strip; text along a horizontal one needs both
    // angles at 0.
    m_legend->GetFont()->m_logFont.lfEscapement = m_legend->GetFont()->m_logFont.lfOrientation = 0;
    m_legend->m_rect = RECT{20, 400, 420, 422};
    // The plot is now 400 wide but 380 high, so a length taken from the height would be 95 instead
    // of the expected 100.
    PlotArea()->m_rect = RECT{20, 20, 420, 400};
    dc.Clear();
    m_legend->Draw(&dc);
    // L = 400 / 4 = 100; total 172; x0 = 200 - 86 + 20.
    EXPECT_EQ(dc.Calls(DrawKind::Line)[0].from, (POINT{134, 411}));
    EXPECT_EQ(dc.Calls(DrawKind::Line)[0].to, (POINT{234, 411}));
    EXPECT_EQ(dc.Calls(DrawKind::Text)[0].rect.left, 234);
    EXPECT_EQ(dc.Calls(DrawKind::Text)[0].rect.top, 406);
}

TEST_F(StickLegendTest, StickNamesWithoutAPenLeaveTheReferenceStickInTheUnitsColour)
{
    // As the stick data pass their labels: names only, one shown at a time.
    static const char* const names[] = {"Bin 1", "Bin 2", "Bin 3"};
    // The colour and width pointers are null, so the line legend knows the names but has no pen to
    // offer the reference stick.
    m_chart->lines->SetLines(3, names, nullptr, nullptr, Plotra::LINE_KIND_STICK, 0, true);
    m_legend->m_rect = RECT{0, 20, 22, 420};
    RecordingDC dc;
    m_legend->Draw(&dc);
    const std::vector<DrawCall> lines = dc.Calls(DrawKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    // A COLORREF holds blue in its high byte, so 0x800000 is RGB(0, 0, 128), here the units colour
    // without any SetUnits call.
    EXPECT_EQ(lines[0].pen.color, 0x800000u);
    EXPECT_EQ(lines[0].pen.width, 1);
}

TEST_F(StickLegendTest, TakesAStripTwiceTheTextHeightLeftOfThePlotOrNoneWhenHidden)
{
    RecordingDC dc;
    // Runs the chart's real layout instead of setting rectangles by hand: the strip is 2 * 11 = 22
    // pixels wide.
    m_chart->LayOut(&dc);
    const RECT r = m_legend->m_rect;
    EXPECT_EQ(r.right - r.left, 22);
    EXPECT_EQ(r.right, m_chart->Label(1, 0)->GetRect()->left) << "outside the Y label";
    m_legend->SetVisible(false);
    m_chart->LayOut(&dc);
    // Hiding alone isn't enough: the next layout empties the rectangle, and drawing then records
    // nothing.
    EXPECT_EQ(m_legend->m_rect, RECT{});
    dc.Clear();
    m_legend->Draw(&dc);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(StickLegendTest, BlockRoundTripsAndAHostileScaleFailsKeepingTheScale)
{
    m_stick->SetScale(0.125);
    const std::vector<BYTE> bytes = Saved();
    // The text data block, the legend's version, the stick's version and
    // the scale.
    ASSERT_GE(bytes.size(), 16u);
    // Counts back from the end, 4 + 4 + 8 bytes, so the length of the text block before them
    // doesn't matter.
    const size_t at = bytes.size() - 16;
    DWORD versions[2];
    double scale = 0;
    std::memcpy(versions, bytes.data() + at, 8);
    std::memcpy(&scale, bytes.data() + at + 8, 8);
    EXPECT_EQ(versions[0], 1u);
    EXPECT_EQ(versions[1], 1u);
    EXPECT_EQ(scale, 0.125);

    // Another scale is set first, so 0.125 can only have come from the stream.
    m_stick->SetScale(7.0);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(m_stick->GetScale(), 0.125);
    EXPECT_EQ(Saved(), bytes);

    m_stick->SetScale(7.0);
    const auto patchedScale = [&](double value) {
        std::vector<BYTE> b = bytes;
        std::memcpy(b.data() + at + 8, &value, 8);
        return b;
    };
    for (double hostile : {0.0, -0.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(Load(patchedScale(hostile))) << hostile;
        EXPECT_EQ(m_stick->GetScale(), 7.0);
    }
    // Sets the low byte of the legend's version and then of the stick's to 2; either one must fail
    // the load before the scale is changed.
    for (size_t word : {at, at + 4}) {
        std::vector<BYTE> b = bytes;
        b[word] = 2;
        EXPECT_FALSE(Load(b));
        EXPECT_EQ(m_stick->GetScale(), 7.0);
    }
    // The scale is the last field, so each proper prefix lacks at least part of it and must leave
    // 7 in place.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(Load(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
        EXPECT_EQ(m_stick->GetScale(), 7.0);
    }
}

} // namespace
