// The XY chart and the XY stick chart drawn on the recording context: the
// lines of the data sets with their gaps, ticks and last-point marks, the
// sticks, the stick commands, keys and popups, the joined tooltip and the
// stick selection dialog. Each line is told apart by its own colour.

#include "plotra/XYChart.h"

#include "platform/Stream.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Input.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "plotra/Exports.h"
#include "plotra/PlotArea.h"
#include "plotra/Resource.h"
#include "plotra/SelectStickDlg.h"
#include "tests/plotra/TestChart.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/RecordingDC.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Plotra::CXYChart;
using Plotra::CXYStickChart;
using testsupport::DrawCall;
using testsupport::DrawKind;
using testsupport::RecordingDC;

// Stands for a missing value in these tests, in x and y as well as in the stick components.
constexpr double kBad = -32768.0;
constexpr COLORREF kTrack = RGB(10, 20, 30);
constexpr COLORREF kSecond = RGB(40, 50, 60);
constexpr COLORREF kStick = RGB(200, 0, 0);

// The direction counts in the comparison: the same line drawn from its other end is a different
// segment.
struct Segment {
    POINT from, to;
    bool operator==(const Segment&) const = default;
};

// Lets gtest print the coordinates when a comparison of segments fails. It is found because it
// lives in the same namespace as Segment.
std::ostream& operator<<(std::ostream& os, const Segment& s)
{
    return os << "(" << s.from.x << "," << s.from.y << ")-(" << s.to.x << "," << s.to.y << ")";
}

// A chart kind that counts the relayouts and repaints asked of it.
template <class Chart>
class Counting : public Chart {
public:
    // Counts first and then passes the call on, so the chart under test still behaves as the plain
    // kind does.
    void InvalidateLayout() override
    {
        ++relayouts;
        Chart::InvalidateLayout();
    }
    // A null rectangle is stored as an empty one, so that request is still counted but matches no
    // real area.
    void InvalidateRect(const RECT* rect) override
    {
        repaints.push_back(rect ? *rect : RECT{});
        Chart::InvalidateRect(rect);
    }
    void ForgetRequests()
    {
        relayouts = 0;
        repaints.clear();
    }
    // Counts exact matches; a larger repaint that merely covers the rectangle is not included.
    int RepaintsOf(const RECT& rect) const
    {
        return static_cast<int>(std::count(repaints.begin(), repaints.end(), rect));
    }
    int relayouts = 0;
    std::vector<RECT> repaints;
};

class XYChartTest : public testsupport::ChartTest {
protected:
    template <class Kind>
    Counting<Kind>* MakeKind(int twoDataSets = 0)
    {
        using Chart = Counting<Kind>;
        Chart* chart = MakeChart<Chart>(twoDataSets);
        EXPECT_NE(chart, nullptr);
        // Just the argument 1 gives a second data set whose axes can be set. All axes get 0 to
        // 100, so values read as percentages of the plot and both data sets share their pixels.
        for (int ds = 0; ds <= (twoDataSets == 1 ? 1 : 0); ++ds) {
            chart->GetPlotAreaObject()->GetAxisObject(0, ds)->SetRange(0, 100, false);
            chart->GetPlotAreaObject()->GetAxisObject(1, ds)->SetRange(0, 100, false);
        }
        return chart;
    }
    // The lines of one colour drawn in the plot (the legends' samples lie
    // outside it).
    static std::vector<Segment> LinesOf(const RecordingDC& dc, COLORREF color)
    {
        // The clip tells plot lines from legend samples of the same colour. It is the one stored
        // by the last call of Drawn, so Drawn has to run first, and for the same chart.
        std::vector<Segment> out;
        for (const DrawCall& c : dc.Calls(DrawKind::Line))
            if (c.pen.color == color && c.clip == m_plotClip)
                out.push_back({c.from, c.to});
        return out;
    }
    // The second drawing of a chart: laid out by the first.
    static RecordingDC& Drawn(Plotra::CBaseChart* chart, RecordingDC& dc)
    {
        // The first drawing lays the chart out; its calls are thrown away, and the second one is
        // recorded with settled rectangles.
        chart->Draw(&dc);
        dc.Clear();
        chart->Draw(&dc);
        const RECT plot = *chart->GetPlotAreaObject()->GetRect();
        // A RECT excludes its right and bottom edge. One pixel more lets lines on the plot's last
        // column and row show, and that is the clip the plot draws with.
        m_plotClip = RECT{plot.left, plot.top, plot.right + 1, plot.bottom + 1};
        return dc;
    }
    // Shared by the static helpers and overwritten by each call of Drawn, so it belongs to the
    // chart drawn last.
    static inline RECT m_plotClip{};
    // The result follows the plot's rectangle and the axis ranges at the time of the call, so the
    // tests ask for pixels after the chart has been drawn.
    static POINT Pixel(Plotra::CBaseChart* chart, double x, double y, int dataSet = 0)
    {
        POINT p{};
        chart->GetPlotAreaObject()->ValuesToPixels(dataSet, &x, &y, &p, 1);
        return p;
    }
    // sendEvent delivers the key before it returns, so a test can check the effect on the next
    // line.
    static void Key(CWnd& chart, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(chart.GetWidget(), &press);
    }
    // One line of the given colour and width over the positions.
    static void OneLine(CXYChart* chart, const std::vector<double>& x, const std::vector<double>& y,
                        COLORREF color = kTrack, int width = 1)
    {
        const char* name = "line";
        // Initializing again replaces the earlier line and its values, which lets one test try
        // several lines on the same chart.
        chart->GetData(0)->InitOneSeries(1, &name, &color, &width);
        chart->GetData(0)->AddData(x.data(), y.data(), static_cast<int>(x.size()), true);
    }
};

TEST_F(XYChartTest, GoodPointsWithoutNeighboursDrawTicksAndRunsDrawTheirSegments)
{
    auto* chart = MakeKind<CXYChart>();
    // Alternating good and bad: a 3-pixel stroke ending at each good point.
    OneLine(chart, {10, 20, 30, 40}, {50, kBad, 60, kBad});
    RecordingDC dc;
    Drawn(chart, dc);
    POINT a = Pixel(chart, 10, 50), c = Pixel(chart, 30, 60);
    // Positions 0 and 2 are good but have bad neighbours, so no segment can join them. Without the
    // short stroke, from three pixels above down to the point, they would not be seen at all.
    EXPECT_EQ(LinesOf(dc, kTrack), (std::vector<Segment>{{{a.x, a.y - 3}, a}, {{c.x, c.y - 3}, c}}));

    // A run of three, a gap, then one alone (with a bad x).
    OneLine(chart, {10, 20, 30, kBad, 50}, {10, 20, 15, 20, 30});
    RecordingDC run;
    Drawn(chart, run);
    const POINT p0 = Pixel(chart, 10, 10), p1 = Pixel(chart, 20, 20), p2 = Pixel(chart, 30, 15),
                p4 = Pixel(chart, 50, 30);
    // Position 3 has a good y but a bad x, which is enough to break the line. Positions 0 to 2
    // give two segments, and position 4 is left alone and gets the stroke.
    EXPECT_EQ(LinesOf(run, kTrack), (std::vector<Segment>{{p0, p1}, {p1, p2}, {{p4.x, p4.y - 3}, p4}}));

    // All bad, or hidden by width 0: nothing (a width-0 line still has its
    // values for the tooltip).
    OneLine(chart, {kBad, 20}, {5, kBad});
    RecordingDC none;
    Drawn(chart, none);
    // Position 0 lacks its x and position 1 its y, so neither is a point that can be drawn, and no
    // stroke appears either.
    EXPECT_TRUE(LinesOf(none, kTrack).empty());
    OneLine(chart, {10, 20}, {10, 20}, kTrack, 0);
    Drawn(chart, none);
    EXPECT_TRUE(LinesOf(none, kTrack).empty());
    EXPECT_EQ(chart->GetData(0)->GetPositionCount(), 2);
}

TEST_F(XYChartTest, TheMarkOutlinesTheLastDrawnPointOfEveryLine)
{
    auto* chart = MakeKind<CXYChart>();
    static const char* const names[] = {"a", "b"};
    const COLORREF colors[] = {kTrack, kSecond};
    chart->GetData(0)->SetLayout(Plotra::LAYOUT_SHARED_X);
    chart->GetData(0)->InitOneSeries(2, names, colors, nullptr);
    // Line b has no drawable point: no mark for it.
    const double x[] = {10, 20, 30};
    const double y[] = {10, kBad, 20, kBad, 30, kBad};
    // With a shared x, y holds the values of both lines position by position: a, b, a, b and so
    // on. Every second entry is bad, so line b has three positions and no point.
    chart->GetData(0)->AddData(x, y, 3, true);
    RecordingDC dc;
    chart->Draw(&dc);
    // The drawing above gave the plot its rectangle; forgetting the requests made until then
    // leaves the two calls below to be counted.
    chart->ForgetRequests();
    chart->SetMarkLastPoint(true);
    chart->SetMarkLastPoint(true);
    // Two calls and one repaint: setting the mark to the value it already has asks for nothing.
    EXPECT_EQ(chart->RepaintsOf(*chart->GetPlotAreaObject()->GetRect()), 1);
    Drawn(chart, dc);
    const POINT l = Pixel(chart, 30, 30);
    std::vector<Segment> a = LinesOf(dc, kTrack);
    // Three points give two segments, followed by the four sides of the mark.
    ASSERT_EQ(a.size(), 6u);
    // The mark is drawn after the line, so its sides are the last four: top, right, bottom, left,
    // four pixels from the point in each direction.
    const std::vector<Segment> square(a.end() - 4, a.end());
    EXPECT_EQ(square, (std::vector<Segment>{{{l.x - 4, l.y - 4}, {l.x + 4, l.y - 4}},
                                            {{l.x + 4, l.y - 4}, {l.x + 4, l.y + 4}},
                                            {{l.x + 4, l.y + 4}, {l.x - 4, l.y + 4}},
                                            {{l.x - 4, l.y + 4}, {l.x - 4, l.y - 4}}}));
    EXPECT_TRUE(LinesOf(dc, kSecond).empty());
}

TEST_F(XYChartTest, OnMonochromeEveryLineIsBlackOnePixelInItsStyle)
{
    auto* chart = MakeKind<CXYChart>();
    static const char* const names[] = {"a", "b"};
    const COLORREF colors[] = {kTrack, kSecond};
    const int widths[] = {3, 5};
    chart->GetData(0)->InitOneSeries(2, names, colors, widths);
    // Without the shared layout the x values alternate between the lines as well. Line a runs from
    // (10,10) to (30,30), line b from (20,20) to (40,40).
    const double xy[] = {10, 20, 30, 40};
    chart->GetData(0)->AddData(xy, xy, 2, true);
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.bitsPerPixel = 1;
    RecordingDC mono(caps);
    Drawn(chart, mono);
    const POINT a0 = Pixel(chart, 10, 10), a1 = Pixel(chart, 30, 30);
    std::vector<DrawCall> lines;
    // All lines are black here, so colour can't tell them apart; their starting points do.
    for (const DrawCall& c : mono.Calls(DrawKind::Line))
        if (c.from == a0 || c.from == Pixel(chart, 20, 20))
            lines.push_back(c);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].to, a1);
    // With colour and width gone, the pen style is what keeps the two lines distinct: solid for
    // the first, dotted for the second.
    EXPECT_EQ(lines[0].pen.style, PS_SOLID);
    EXPECT_EQ(lines[1].pen.style, PS_DOT);
    for (const DrawCall& c : lines) {
        EXPECT_EQ(c.pen.color, RGB(0, 0, 0));
        EXPECT_EQ(c.pen.width, 1);
    }
}

// Adds a stick chart with one data set to the XY fixture. Tests that need two data sets make their
// own chart and leave m_chart alone.
class StickChartTest : public XYChartTest {
protected:
    void SetUp() override
    {
        XYChartTest::SetUp();
        m_chart = MakeKind<CXYStickChart>();
        ASSERT_NE(m_chart, nullptr);
    }
    // Three positions with three stick lines each, one pen for all of them.
    void SinglePenThreeSticks()
    {
        Plotra::IStickData* data = m_chart->GetStickData(0);
        // The last argument is the width of the pen all sticks share; the drawing tests look for
        // 2.
        data->InitSinglePenOneSeries("Ship Track", kTrack, kStick, 3, 2);
        static const char* const names[] = {"Bin 1", "Bin 2", "Bin 3"};
        data->SetStickLabels(names, 3);
        const double x[] = {20, 40, 60}, y[] = {50, 50, 50};
        // u of line l at position p: 100 x (l + 1); v 0, line 1 of
        // position 2 bad.
        const double u[] = {100, 200, 300, 100, 200, 300, 100, kBad, 300};
        // With v zero all sticks lie flat, so a tip has the same y pixel as its track point.
        const double v[9] = {};
        data->AddStickData(x, y, u, v, 3, true);
    }
    // The sticks drawn: lines of the stick colour from each track point.
    std::vector<Segment> Sticks(RecordingDC& dc, COLORREF color = kStick)
    {
        // Drawn also stores the plot's clip that LinesOf filters by, so the two calls must stay in
        // this order.
        Drawn(m_chart, dc);
        return LinesOf(dc, color);
    }

    Counting<CXYStickChart>* m_chart = nullptr;
};

TEST_F(StickChartTest, OneStickModeDrawsTheSelectedLineWithTheSharedPenAndItsTips)
{
    SinglePenThreeSticks();
    // Data with a single stick pen brings the stick popups. With a pen for each stick line the
    // ordinary popup is expected instead, as the next test checks.
    EXPECT_EQ(m_chart->GetContextMenuIndex(true), Plotra::MENU_STICK_CONTEXT_HIDE);
    EXPECT_EQ(m_chart->GetContextMenuIndex(false), Plotra::MENU_STICK_CONTEXT_SHOW);
    m_chart->GetLineLegend()->SetSelectedLine(1, 0);
    RecordingDC dc;
    const std::vector<Segment> sticks = Sticks(dc);
    // u 200 at scale 500 is 2/5 of a quarter plot height; position 2's
    // line 1 is bad and draws nothing.
    POINT d{};
    m_chart->GetStickObject(0)->StickToPixels(200, 0, &d);
    // The expected sticks are built from this offset. Were it zero, sticks without length would
    // pass the comparison.
    ASSERT_GT(d.x, 0);
    const POINT p0 = Pixel(m_chart, 20, 50), p1 = Pixel(m_chart, 40, 50);
    EXPECT_EQ(sticks, (std::vector<Segment>{{p0, {p0.x + d.x, p0.y}}, {p1, {p1.x + d.x, p1.y}}}));
    const std::vector<DrawCall> tips = dc.Calls(DrawKind::Pixel);
    ASSERT_EQ(tips.size(), 2u);
    // A GDI line leaves out its end point, so the tip of a stick is set as a pixel of its own.
    EXPECT_EQ(tips[0].from, (POINT{p0.x + d.x, p0.y}));
    EXPECT_EQ(tips[0].color, kStick);
    for (const DrawCall& c : dc.Calls(DrawKind::Line)) {
        if (c.pen.color == kStick) {
            EXPECT_EQ(c.pen.width, 2);
        }
    }
    // A bad stick value does not break the track: all three positions are joined by two segments.
    EXPECT_EQ(LinesOf(dc, kTrack).size(), 2u) << "the track under the sticks";

    // Monochrome: black, one pixel, the pen's style, black tips.
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.bitsPerPixel = 1;
    RecordingDC mono(caps);
    // The style entry the stick pen uses on a monochrome target, changed to one that the track is
    // not expected to have.
    m_chart->GetLineLegendObject()->m_styles[1][0][0] = PS_DASHDOT;
    Drawn(m_chart, mono);
    int styled = 0;
    for (const DrawCall& c : mono.Calls(DrawKind::Line))
        styled += c.from == p0 && c.to == POINT{p0.x + d.x, p0.y} && c.pen.style == PS_DASHDOT && c.pen.width == 1 &&
                  c.pen.color == RGB(0, 0, 0);
    // Exactly one line meets every condition: the stick at position 0. The one at position 1
    // starts elsewhere and is not counted.
    EXPECT_EQ(styled, 1);
    for (const DrawCall& c : mono.Calls(DrawKind::Pixel))
        EXPECT_EQ(c.color, RGB(0, 0, 0));

    // A selected line at or beyond the stick count draws no stick.
    m_chart->GetLineLegendObject()->m_nSelected[0] = 3;
    RecordingDC beyond;
    // Three stick lines have the indices 0 to 2, so 3 is the first one beyond them. Neither a line
    // nor a tip may appear.
    EXPECT_TRUE(Sticks(beyond).empty());
    EXPECT_TRUE(beyond.Calls(DrawKind::Pixel).empty());
}

TEST_F(StickChartTest, EveryStickLineHasItsOwnPenWithoutOneStickMode)
{
    static const char* const labels[] = {"Track", "Red", "Blue"};
    const COLORREF colors[] = {kTrack, RGB(255, 0, 0), RGB(0, 0, 255)};
    const int widths[] = {3, 1, 0};
    Plotra::IStickData* data = m_chart->GetStickData(0);
    data->InitOneSeries(2, labels, colors, widths);
    const double x[] = {50}, y[] = {50}, u[] = {0, 100}, v[] = {-250, 100};
    // Red gets u 0 and v -250, Blue u 100 and v 100. Blue has good values, so width 0 is the sole
    // reason it does not show.
    data->AddStickData(x, y, u, v, 1, true);
    EXPECT_EQ(m_chart->GetContextMenuIndex(true), Plotra::MENU_CONTEXT_HIDE);
    RecordingDC dc;
    const std::vector<Segment> red = Sticks(dc, RGB(255, 0, 0));
    const POINT p = Pixel(m_chart, 50, 50);
    POINT d{};
    // The offset counts upward, so d.y is negative here. At scale 500 a value of 250 is half of a
    // quarter plot height, an eighth of the plot.
    m_chart->GetStickObject(0)->StickToPixels(0, -250, &d);
    EXPECT_EQ(red, (std::vector<Segment>{{p, {p.x, p.y - d.y}}})) << "v grows upward: a negative v points down";
    // Makes sure the stick has a length: with d.y zero the comparison above would still hold.
    EXPECT_GT(p.y - d.y, p.y);
    EXPECT_TRUE(LinesOf(dc, RGB(0, 0, 255)).empty()) << "width 0 hides the line";
}

TEST_F(StickChartTest, UpAndDownMoveTheSelectionWithinTheNamesAndNeverScroll)
{
    SinglePenThreeSticks();
    Plotra::IAxis* y = m_chart->GetPlotArea()->GetAxis(1, 0);
    Plotra::ILineLegend* legend = m_chart->GetLineLegend();
    m_chart->ForgetRequests();
    Key(*m_chart, Qt::Key_Up);
    EXPECT_EQ(legend->GetSelectedLine(0), 0) << "Up on the first line";
    EXPECT_EQ(m_chart->relayouts, 0);
    Key(*m_chart, Qt::Key_Down);
    Key(*m_chart, Qt::Key_Down);
    EXPECT_EQ(legend->GetSelectedLine(0), 2);
    // The selection went from 0 to 1 to 2. The Up key before it changed nothing and added no
    // relayout.
    EXPECT_EQ(m_chart->relayouts, 2) << "each change redraws";
    Key(*m_chart, Qt::Key_Down);
    EXPECT_EQ(legend->GetSelectedLine(0), 2) << "Down on the last line";
    Key(*m_chart, Qt::Key_Up);
    EXPECT_EQ(legend->GetSelectedLine(0), 1);
    // The keys were used up by the selection, including those at either end of the list, so the Y
    // range is where it began.
    EXPECT_EQ(y->GetMin(), 0.0);
    EXPECT_EQ(y->GetMax(), 100.0);
    // Without stick names the keys scroll as on every chart.
    m_chart->GetStickData(0)->SetStickLabels(nullptr, 0);
    Key(*m_chart, Qt::Key_Up);
    // The range of 100 moved by a quarter of its length, from 0 to 25.
    EXPECT_EQ(y->GetMin(), 25.0);
}

TEST_F(StickChartTest, ScaleSticksCommandsHalveOrDoubleTheScaleOfBothDataSets)
{
    auto* two = MakeKind<CXYStickChart>(1);
    ASSERT_NE(two->GetStick(1), nullptr);
    EXPECT_EQ(two->GetStickLegendObject(1)->m_nPosition, 0) << "right of the plot";
    EXPECT_EQ(two->GetStickLegendObject(0)->m_nPosition, Plotra::POSITION_BEFORE);
    two->GetStickLegend(0)->SetUnits("mm/s", RGB(0, 0, 128));
    two->SendMessage(WM_COMMAND, Plotra::ID_STICKS_UP);
    two->SendMessage(WM_COMMAND, Plotra::ID_STICKS_UP);
    // Each command halves the scale: 500, 250, 125. A smaller scale makes the same value longer,
    // so ID_STICKS_UP lengthens the sticks.
    EXPECT_EQ(two->GetStick(0)->GetScale(), 125.0);
    EXPECT_EQ(two->GetStick(1)->GetScale(), 125.0);
    RecordingDC dc;
    Drawn(two, dc);
    const std::vector<std::string> texts = dc.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "  125.0 mm/s"), texts.end()) << "a quarter of 500";
    two->SendMessage(WM_COMMAND, Plotra::ID_STICKS_DOWN);
    EXPECT_EQ(two->GetStick(0)->GetScale(), 250.0);
    // Their buttons come before the Properties button.
    CToolBarCtrl& bar = two->GetToolBar();
    std::vector<int> commands;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        TBBUTTON b{};
        bar.GetButton(i, &b);
        commands.push_back(b.idCommand);
    }
    ASSERT_GE(commands.size(), 4u);
    // Just the end of the bar is compared, so buttons added at its front don't matter. The 0 is an
    // entry without a command between the stick buttons and Properties.
    EXPECT_EQ(std::vector<int>(commands.end() - 4, commands.end()),
              (std::vector<int>{static_cast<int>(Plotra::ID_STICKS_UP), static_cast<int>(Plotra::ID_STICKS_DOWN), 0,
                                static_cast<int>(Plotra::ID_SHOW_PROPERTIES)}));
}

// A host restores the settings of a new chart before it fills its data
// sets: every block after the line legend is read too.
TEST_F(StickChartTest, ASavedStreamLoadsIntoAFreshChartBeforeItsDataSets)
{
    SinglePenThreeSticks();
    // The scale, the font size and the visibility all differ from those of a new chart, which has
    // 500, 100 and a visible title. Finding them in the fresh chart proves they were read.
    m_chart->GetStick(0)->SetScale(2.5);
    m_chart->GetTitle()->GetFont()->SetSize(140);
    m_chart->GetTitle()->SetVisible(false);
    CMemoryStream saved;
    ASSERT_TRUE(m_chart->SaveSettings(&saved, 3));

    auto* fresh = MakeKind<CXYStickChart>();
    ASSERT_NE(fresh, nullptr);
    CMemoryStream stream(saved.Bytes());
    ASSERT_TRUE(fresh->LoadSettings(&stream));
    // The whole stream has to be consumed. A block that is skipped or read with the wrong length
    // would leave the position short, even if the values below happened to fit.
    EXPECT_EQ(stream.Position(), saved.Bytes().size());
    EXPECT_EQ(fresh->GetStick(0)->GetScale(), 2.5);
    EXPECT_EQ(fresh->GetTitle()->GetFont()->GetSize(), 140);
    EXPECT_FALSE(fresh->GetTitle()->IsVisible());
    // Filled afterwards, it draws its sticks with the pen it was given.
    m_chart = fresh;
    // The helper fills m_chart, which is why the fresh chart had to take its place first.
    SinglePenThreeSticks();
    RecordingDC dc;
    Drawn(fresh, dc);
    // At scale 2.5 the sticks reach far beyond the plot, a u of 100 being forty quarter heights,
    // so the test asks for their presence and not for their ends.
    EXPECT_FALSE(LinesOf(dc, kStick).empty());
}

TEST_F(StickChartTest, TheTooltipJoinsBothDataSetsWithOneBlank)
{
    auto* two = MakeKind<CXYStickChart>(1);
    const double x[] = {50}, y0[] = {50}, y1[] = {50};
    for (int ds = 0; ds < 2; ++ds) {
        Plotra::IStickData* data = two->GetStickData(ds);
        data->InitSinglePenOneSeries(ds ? "Two" : "One", kTrack, kStick, 1, 1);
        // Null for u and v means positions without stick values, so the text describes the track
        // alone.
        data->AddStickData(x, ds ? y1 : y0, nullptr, nullptr, 1, true);
    }
    RecordingDC dc;
    two->Draw(&dc);
    // Computed for data set 0, but good for data set 1 too: both have the same axis ranges and a
    // point at (50,50).
    const POINT at = Pixel(two, 50, 50);
    std::string one, both;
    two->GetStickDataObject(0)->GetPointText(one, &at, two->GetPlotAreaObject());
    ASSERT_FALSE(one.empty());
    two->GetTooltipText(both, at);
    std::string second;
    two->GetStickDataObject(1)->GetPointText(second, &at, two->GetPlotAreaObject());
    ASSERT_FALSE(second.empty());
    // The expected text is built from what each data set says for itself, so the test depends on
    // the joining and not on the wording.
    EXPECT_EQ(both, one + " " + second);
    // Data set 1 without a position there: data set 0's text alone.
    two->GetStickData(1)->Clear();
    // The string still holds the joined text. The call has to replace it, without a trailing blank
    // from the data set that has nothing to say.
    two->GetTooltipText(both, at);
    EXPECT_EQ(both, one);
    EXPECT_EQ(one.find("Bad"), std::string::npos);
    EXPECT_EQ(one.find("Mag"), std::string::npos) << "no stick line: the track alone";
}

TEST_F(StickChartTest, TheSelectStickDialogAppliesTheChosenNameOrAsksForOne)
{
    SinglePenThreeSticks();
    Plotra::ILineLegend* legend = m_chart->GetLineLegend();
    legend->SetSelectedLine(2, 0);
    // Records message boxes instead of showing them, so the dialog's question does not stop the
    // test.
    testsupport::MessageBoxRecorder boxes;
    {
        // Makes the module's own state current for the dialog template to be found. The previous
        // state returns at the end of the block, before the chart opens the dialog itself.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        Plotra::CSelectStickDlg dialog(m_chart, legend, 0);
        ASSERT_TRUE(dialog.Create(Plotra::IDD_SELECT_STICK, m_chart));
        EXPECT_EQ(dialog.GetWindowText(), "Specify the stick to display");
        CListBox list;
        ASSERT_TRUE(list.Attach(dialog.GetDlgItem(Plotra::IDC_STICK_LIST)));
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.GetText(0), "Bin 1");
        // The dialog opens on the line the legend has selected.
        EXPECT_EQ(list.GetCurSel(), 2);
        list.SetCurSel(-1);
        EXPECT_FALSE(dialog.Apply());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must select an item"});
        EXPECT_EQ(legend->GetSelectedLine(0), 2);
        list.SetCurSel(0);
        // The button's command goes through the same path as a click and applies the first name
        // without closing the dialog.
        dialog.SendMessage(WM_COMMAND, Plotra::IDC_STICK_APPLY);
        EXPECT_EQ(legend->GetSelectedLine(0), 0);
        dialog.DestroyWindow();
    }
    // Modally: a double click applies and closes with OK.
    testsupport::RunInModalLoop([] {
        // Runs inside the dialog's modal loop. Without an active modal window the pointer stays
        // null and the assertion reports it.
        auto* list = qobject_cast<QListWidget*>(QApplication::activeModalWidget()
                                                    ? FindDialogControl(QApplication::activeModalWidget(),
                                                                        Plotra::IDC_STICK_LIST)
                                                    : nullptr);
        ASSERT_NE(list, nullptr);
        // The test emits the double click signal itself, which moves no selection, so the row has
        // to be made current first.
        list->setCurrentRow(1);
        emit list->itemDoubleClicked(list->item(1));
    });
    // Returns after the dialog has closed, so the action must be registered beforehand and the
    // selection can be checked right after.
    m_chart->SendMessage(WM_COMMAND, Plotra::ID_SELECT_STICK);
    EXPECT_EQ(legend->GetSelectedLine(0), 1);
    // Still the one message from the failed Apply above; the double click had a selection and
    // raised none.
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST_F(XYChartTest, ExportsMakeChartsWithOneOrTwoDataSets)
{
    const RECT rect{0, 0, 200, 100};
    Plotra::IXYStickChart* sticks = CreateXYStickChart(&rect, m_parent.GetSafeHwnd(), 7, 0);
    ASSERT_NE(sticks, nullptr);
    EXPECT_NE(sticks->GetStickData(0), nullptr);
    // The last argument 0 asks for one data set. Indices beyond the existing ones give null, for
    // the data and the sticks alike.
    EXPECT_EQ(sticks->GetStickData(1), nullptr);
    EXPECT_EQ(sticks->GetStick(1), nullptr);
    EXPECT_NE(sticks->GetLineLegend(), nullptr);
    EXPECT_NE(sticks->GetPlotArea()->GetAxis(0, 0), nullptr);
    sticks->GetTitle()->SetText("Ship Track 1");
    EXPECT_STREQ(sticks->GetTitle()->GetText(), "Ship Track 1");
    Plotra::IXYChart* lines = CreateXYChart(&rect, m_parent.GetSafeHwnd(), 8, 1);
    ASSERT_NE(lines, nullptr);
    EXPECT_NE(lines->GetData(1), nullptr);
    // With the argument 1 there are the data sets 0 and 1, so 2 is the first index without one.
    EXPECT_EQ(lines->GetData(2), nullptr);
    // A chart needs a parent window; without one the export returns null.
    EXPECT_EQ(CreateXYChart(&rect, nullptr, 9, 0), nullptr);
}

// A ship-track chart as the view makes it: its sheet holds the line and
// stick legend pages after the standard ones, opens on the page last shown
// and applies an edited title font.
TEST_F(XYChartTest, PropertiesOfAShipTrackChartOpenOnThePageLastShown)
{
    const RECT rect{0, 0, 400, 300};
    Plotra::IXYStickChart* chart = CreateXYStickChart(&rect, m_parent.GetSafeHwnd(), 11, 0);
    ASSERT_NE(chart, nullptr);
    testsupport::MessageBoxRecorder boxes{IDOK};
    // Looks the sheet up anew on each call, as it exists just while ShowProperties runs. Another
    // kind of window, or none, gives null.
    const auto sheet = [] { return dynamic_cast<CPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget())); };
    std::vector<std::string> captions;
    testsupport::RunInModalLoop([&] {
        ASSERT_NE(sheet(), nullptr);
        for (int i = 0; i < sheet()->GetPageCount(); ++i)
            captions.push_back(sheet()->GetPage(i)->GetCaption());
        // Page 2 is the title's. Cancel applies nothing, but the page shown is remembered for the
        // next opening.
        ASSERT_TRUE(sheet()->SetActivePage(2));
        sheet()->PressButton(PSBTN_CANCEL);
    });
    chart->ShowProperties();
    // The captions were collected inside the modal loop and are compared once the sheet has
    // closed.
    EXPECT_EQ(captions, (std::vector<std::string>{"Axis Values", "Axis Labels", "Title", "Line Legend", "Stick Legend",
                                                  "Plot Area"}));
    testsupport::RunInModalLoop([&] {
        ASSERT_NE(sheet(), nullptr);
        // The same chart opens its sheet a second time and starts on the page left by Cancel, so
        // the size chosen below belongs to the title.
        EXPECT_EQ(sheet()->GetActiveIndex(), 2);
        auto* page = static_cast<CDialog*>(sheet()->GetActivePage());
        auto* sizes = qobject_cast<QComboBox*>(page->GetDlgItem(Plotra::IDC_PP_SIZE));
        ASSERT_NE(sizes, nullptr);
        testsupport::Choose(*page, Plotra::IDC_PP_SIZE, sizes->findText("20"));
        sheet()->PressButton(PSBTN_OK);
    });
    chart->ShowProperties();
    // The list shows points while the font keeps tenths of a point: 20 becomes 200.
    EXPECT_EQ(chart->GetTitle()->GetFont()->GetSize(), 200);
    // The recorder would have answered a message box with OK unnoticed, so the test checks that
    // none came up.
    EXPECT_TRUE(boxes.Texts().empty());
}

} // namespace
