/*
 * Renders a chart control into a Qt widget and checks the grabbed image pixel by pixel. The
 * fixture builds one shown 300 by 200 chart with a red series; the picture tests change settings
 * or upload points, grab the widget, and ask ComputeGeometry where a value or depth should lie.
 * Because places come from the geometry the chart reports, a check follows the layout as settings
 * change it. The last tests show no window: they read text and legend sizes back, and one suite
 * runs the same steps on the drawing control and on a recording one.
 */
#include "platform/ui/Chart2D.h"

#include "tests/support/RecordingChartControl.h"
#include "tests/support/gui/GuiTest.h"

#include <QEvent>
#include <QFontInfo>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using chart2d::Side;
using testsupport::ProcessEventsFor;

namespace {

// The fixture's hole value: a point with this value breaks the line. The count axis test sets the
// hole to 0.0 instead, so that the same number is drawn as data.
constexpr double kHole = -32768.0;

// Counts the paint events of a widget it is installed on. A grab paints the widget too, so a test
// sets the count back to 0 after taking a picture.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget; true would swallow the paint and leave nothing
        // drawn.
        return false;
    }
};

// Limits instead of the exact colour leave room for a slight blend. A pixel half mixed with white,
// (255, 127, 127), no longer counts as red.
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
// Pure red has a qGray of 255 * 11 / 32 = 79 + 8 = 87 and so counts as dark as well; the greys 128
// and 208 of border and grid do not. Count dark pixels only where no red line runs.
bool IsDark(QRgb c) { return qGray(c) < 100; }

// Both loops include the end, because right() and bottom() of a QRect name the last pixel inside.
// An empty rectangle gives 0. The rectangle has to lie within the image, since pixel() is asked
// for every point in it.
int CountIn(const QImage& image, const QRect& r, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

// A RECT's right and bottom lie one past the last pixel, so the size is passed rather than the
// corner: a RECT from 10 to 30 becomes 20 wide with right() at 29.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A shown fixed chart (tests/support) with series 1 red.
class Chart2DPictureTest : public testing::Test {
protected:
    // A failed creation ends the setup, and the test body is then not run. The series count is set
    // before anything is uploaded.
    void SetUp() override
    {
        parent.GetWidget()->resize(300, 200);
        ASSERT_TRUE(chart.CreateControl(&parent));
        chart.SizeControl(300, 200);
        testsupport::SetUpFixedChart(chart);
        data().SetSeriesCount(1);
        data().SetHoleValue(kHole);
        chart.ChartGroup(1).SetLineColor(1, RGB(255, 0, 0));
        parent.GetWidget()->show();
    }

    chart2d::IChartData& data() { return chart.ChartGroup(1).Data(); }
    void Upload(int series, const std::vector<double>& x, const std::vector<double>& y)
    {
        data().SetX(series, x);
        data().SetY(series, y);
    }
    // Renders the widget at once, with no turn of the event loop, so a setting changed just before
    // is already in the picture unless repainting is suspended.
    QImage Picture() { return widget()->grab().toImage(); }
    QWidget* widget() { return chart.GetWidget(); }
    // The pixel column of a value, the pixel row of a depth.
    int Column(double value) { return static_cast<int>(std::lround(chart.ComputeGeometry().MapY(value))); }
    // The chart's X axis runs down the picture and its Y axis across, so MapX yields a row and
    // MapY a column. The geometry is computed anew on each call and so follows a reversed axis or
    // a changed margin.
    int Row(double depth) { return static_cast<int>(std::lround(chart.ComputeGeometry().MapX(depth))); }

    // Declared before the chart, so that the chart is destroyed first, while its parent still
    // exists.
    testsupport::WidgetWnd parent;
    CChart2D chart;
};

} // namespace

TEST_F(Chart2DPictureTest, ARedSeriesRunsThroughItsPoints)
{
    Upload(1, {0, 50, 100}, {5, 5, 5});
    const QImage image = Picture();
    const int x = Column(5);
    for (double depth : {1.0, 25.0, 50.0, 75.0, 99.0})
        EXPECT_TRUE(IsRed(image.pixel(x, Row(depth)))) << depth;
    // Three pixels to either side there is no red: the line is thin and the plot is not filled.
    EXPECT_FALSE(IsRed(image.pixel(x - 3, Row(50))));
    EXPECT_FALSE(IsRed(image.pixel(x + 3, Row(50))));
}

TEST_F(Chart2DPictureTest, AHoleBreaksTheLine)
{
    Upload(1, {0, 25, 50, 75, 100}, {5, 5, kHole, 5, 5});
    const QImage image = Picture();
    const int x = Column(5);
    // Depths 12 and 87 lie inside the stretches 0 to 25 and 75 to 100, whose ends are both real
    // points. The hole at 50 takes away the stretches on both its sides, so 30, 50 and 70 are all
    // bare.
    EXPECT_TRUE(IsRed(image.pixel(x, Row(12))));
    EXPECT_TRUE(IsRed(image.pixel(x, Row(87))));
    for (double depth : {30.0, 50.0, 70.0})
        EXPECT_FALSE(IsRed(image.pixel(x, Row(depth)))) << depth;
}

TEST_F(Chart2DPictureTest, LargerDepthsLieLowerOnAReversedDepthAxis)
{
    // From value 2 at depth 10 to value 8 at depth 90.
    Upload(1, {10, 90}, {2, 8});
    for (bool reversed : {true, false}) {
        chart.ChartArea().Axis("X").SetReversed(reversed);
        const QImage image = Picture();
        // Finds the topmost red pixel of a column, looking at rows 20 to 169 only. A column
        // without red gives -1, which the assertions below catch before the rows are compared.
        const auto rowOfRed = [&](int column) {
            for (int y = 20; y < 170; ++y)
                if (IsRed(image.pixel(column, y)))
                    return y;
            return -1;
        };
        // Values 3 and 7 lie at depths 10 + 80 / 6 and 90 - 80 / 6.
        const int shallow = rowOfRed(Column(3));
        const int deep = rowOfRed(Column(7));
        ASSERT_GE(shallow, 0);
        ASSERT_GE(deep, 0);
        EXPECT_EQ(deep > shallow, reversed);
        // Two rows of tolerance, because the scan meets the upper edge of a slanted line and not
        // its middle.
        EXPECT_NEAR(deep, Row(90 - 80 / 6.0), 2);
    }
}

TEST_F(Chart2DPictureTest, TheBadValueOfACountAxisIsDrawnBelowItInsideThePlot)
{
    // Hole 0.0, as on the count charts: -32768 is drawn, off the axis.
    data().SetHoleValue(0.0);
    Upload(1, {20, 80}, {5, -32768.0});
    const QImage image = Picture();
    const chart2d::Geometry g = chart.ComputeGeometry();
    // From 5 down to 0 the value needs only 5 / 32773 of the 60 depths, about 0.01, so inside the
    // plot the line runs practically level at depth 20. This strip near the left edge must meet
    // it.
    EXPECT_GT(CountIn(image, QRect(41, 20, 20, 150), IsRed), 0);
    // Nothing of it outside the plot rectangle.
    EXPECT_EQ(CountIn(image, QRect(0, 0, g.plot.left, 200), IsRed), 0);
    EXPECT_EQ(CountIn(image, QRect(0, g.plot.bottom, 300, 200 - g.plot.bottom), IsRed), 0);
}

TEST_F(Chart2DPictureTest, AllValuesPassedAreDrawnWhateverThePointCount)
{
    // Sets a count of 2 but uploads four points. Depth 80 lies between the third and the fourth,
    // so it is red only if the points beyond the count are drawn.
    data().SetPointCount(1, 2);
    Upload(1, {0, 30, 60, 90}, {5, 5, 5, 5});
    const QImage image = Picture();
    EXPECT_TRUE(IsRed(image.pixel(Column(5), Row(80))));
}

TEST_F(Chart2DPictureTest, LayoutOneDrawsEverySeriesOverTheFirstDepths)
{
    data().SetSeriesCount(2);
    chart.ChartGroup(1).SetLineColor(2, RGB(0, 0, 255));
    data().SetLayout(1);
    Upload(1, {0, 100}, {2, 2});
    // Series 2 gets values but no depths. In layout 1 it takes 0 and 100 from series 1, which puts
    // its line at value 8 at depth 50.
    data().SetY(2, std::vector<double>{8, 8});
    const QImage image = Picture();
    const QRgb blue = image.pixel(Column(8), Row(50));
    EXPECT_EQ(qBlue(blue), 255);
    EXPECT_EQ(qRed(blue), 0);
}

TEST_F(Chart2DPictureTest, MarkersWithoutALine)
{
    chart.ChartGroup(1).SetLinePattern(1, 1);
    chart.ChartGroup(1).SetMarker(1, 3);
    Upload(1, {20, 80}, {5, 5});
    const QImage image = Picture();
    EXPECT_TRUE(IsRed(image.pixel(Column(5) + 1, Row(20))));
    // Halfway between the markers at 20 and 80, where a line would show if the pattern still drew
    // one.
    EXPECT_FALSE(IsRed(image.pixel(Column(5), Row(50))));
}

TEST_F(Chart2DPictureTest, HeaderTextAndLegendSamplesAreDrawn)
{
    chart.Header().SetText("Velocity - Ens 12");
    chart.Header().SetTop(0);
    chart.ChartGroup(1).AddSeriesLabel("East", 1);
    // The position is worked out from the legend's present size, so the label has to be added
    // first. Its right edge becomes 299, one past the last pixel, hence the 298 checked below.
    chart.Legend().SetLeft(300 - chart.Legend().GetWidth() - 1);
    chart.Legend().SetTop(200 - chart.Legend().GetHeight());
    Upload(1, {0, 100}, {5, 5});
    const QImage image = Picture();
    const chart2d::Geometry g = chart.ComputeGeometry();
    ASSERT_TRUE(g.header);
    EXPECT_GT(CountIn(image, ToQRect(g.headerRect), IsDark), 20);
    ASSERT_TRUE(g.legend);
    ASSERT_EQ(g.entries.size(), 1u);
    const QRect legend = ToQRect(g.legendRect);
    EXPECT_EQ(legend.right(), 298);
    // The sample and text rectangles of an entry count from the legend's corner and have to be
    // moved there before they can be looked up in the picture.
    EXPECT_GT(CountIn(image, ToQRect(g.entries[0].sample).translated(legend.topLeft()), IsRed), 10);
    EXPECT_GT(CountIn(image, ToQRect(g.entries[0].text).translated(legend.topLeft()), IsDark), 10);

    chart.Header().SetShown(false);
    chart.Legend().SetShown(false);
    const QImage hidden = Picture();
    // Uses the places computed while both were shown; they are what must now be empty.
    EXPECT_EQ(CountIn(hidden, ToQRect(g.headerRect), IsDark), 0);
    EXPECT_EQ(CountIn(hidden, legend, IsRed), 0);
}

// The header changes with every ensemble and is drawn over the kept frame:
// a new text changes the picture inside the two texts' places only, and the
// picture is the one a chart drawn afresh with that text shows.
TEST_F(Chart2DPictureTest, ANewHeaderTextChangesOnlyTheHeader)
{
    chart.Header().SetText("Velocity - Ens 12,   05 Mar 2024 12:00:00.00");
    chart.Header().SetTop(0);
    Upload(1, {0, 100}, {5, 5});
    const QImage before = Picture();
    const QRect oldHeader = ToQRect(chart.ComputeGeometry().headerRect);
    chart.Header().SetText("Velocity - Ens 1313,   05 Mar 2024 12:00:02.00");
    const QImage after = Picture();
    // The two texts differ in length, so the changed pixels may reach beyond either rectangle
    // alone.
    const QRect header = oldHeader.united(ToQRect(chart.ComputeGeometry().headerRect));
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(header.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(changed, 0);

    // A chart set up the same way with the new text from the start.
    testsupport::WidgetWnd otherParent;
    // These steps repeat the fixture's SetUp. A setting added there has to be added here as well,
    // or the two pictures differ for a reason that is not the header.
    otherParent.GetWidget()->resize(300, 200);
    CChart2D fresh;
    ASSERT_TRUE(fresh.CreateControl(&otherParent));
    fresh.SizeControl(300, 200);
    testsupport::SetUpFixedChart(fresh);
    fresh.ChartGroup(1).Data().SetSeriesCount(1);
    fresh.ChartGroup(1).Data().SetHoleValue(kHole);
    fresh.ChartGroup(1).SetLineColor(1, RGB(255, 0, 0));
    fresh.Header().SetText("Velocity - Ens 1313,   05 Mar 2024 12:00:02.00");
    fresh.Header().SetTop(0);
    fresh.ChartGroup(1).Data().SetX(1, std::vector<double>{0, 100});
    fresh.ChartGroup(1).Data().SetY(1, std::vector<double>{5, 5});
    otherParent.GetWidget()->show();
    EXPECT_EQ(fresh.GetWidget()->grab().toImage(), after);
}

TEST_F(Chart2DPictureTest, AxesDrawTheirNumbersAndTitles)
{
    chart.ChartArea().Axis("X").SetTitle("Depth (m)");
    chart.ChartArea().Axis("Y").SetTitle("Velocity (mm/s)");
    for (Side side : {Side::Left, Side::Bottom})
        chart.ChartArea().PlotArea().SetMarginAuto(side, true);
    const QImage image = Picture();
    const chart2d::Geometry g = chart.ComputeGeometry();
    // Numbers and the turned title left of the plot, numbers and title below.
    EXPECT_GT(CountIn(image, QRect(0, g.plot.top, g.plot.left - chart2d::kTickLength - 1, 150), IsDark), 100);
    // The height is what remains under the ticks, so the counted area ends exactly at the last row
    // of the picture.
    EXPECT_GT(CountIn(image, QRect(g.plot.left, g.plot.bottom + chart2d::kTickLength, 250, 200 - g.plot.bottom - chart2d::kTickLength), IsDark), 100);
    // "Y2" is hidden: nothing above the plot but the half of the top depth.
    EXPECT_EQ(CountIn(image, QRect(g.plot.left, 0, 250, 19), IsDark), 0);
    chart.ChartArea().Axis("Y2").SetShown(true);
    EXPECT_GT(CountIn(Picture(), QRect(g.plot.left, 0, 250, 19), IsDark), 10);
}

// Inside its outline the plot shows white, the grid lines and what lies over
// them: a border drawn through the plot stays in the picture.
TEST_F(Chart2DPictureTest, ThePlotInsideShowsTheGridAndABorderRunningThroughIt)
{
    const auto gridColour = [](QRgb c) { return qRed(c) == 208 && qGreen(c) == 208 && qBlue(c) == 208; };
    const auto white = [](QRgb c) { return (c & 0xffffff) == 0xffffff; };
    const auto grey = [](QRgb c) { return qRed(c) == 128 && qGreen(c) == 128 && qBlue(c) == 128; };
    struct Case {
        const char* name;
        int border;
    };
    for (const Case& c : {Case{"no border", 0}, Case{"border through the plot", 60}}) {
        SCOPED_TRACE(c.name);
        chart.ChartArea().SetBorderStyle(c.border > 0 ? 1 : 0);
        chart.ChartArea().SetBorderWidth(c.border);
        const QImage image = Picture();
        const chart2d::Geometry g = chart.ComputeGeometry();
        // One pixel off each side leaves the plot's outline out of the count.
        const QRect inside = ToQRect(g.plot).adjusted(1, 1, -1, -1);
        int lines = 0;
        int others = 0;
        int border = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                // A pixel is on the grid if a grid value rounds to its row or column, the same
                // rounding that Row and Column use.
                const bool onGrid = std::any_of(g.scales[chart2d::kAxisX].grid.begin(), g.scales[chart2d::kAxisX].grid.end(),
                                                [&](double v) { return std::lround(g.MapX(v)) == y; }) ||
                                    std::any_of(g.scales[chart2d::kAxisY].grid.begin(), g.scales[chart2d::kAxisY].grid.end(),
                                                [&](double v) { return std::lround(g.MapY(v)) == x; });
                // The band along each edge of the 300 by 200 picture: with a border of 60, columns
                // 0 to 59 and 240 to 299, and rows 0 to 59 and 140 to 199.
                const bool inBorder = c.border > 0 && (x < c.border || y < c.border || x >= 300 - c.border || y >= 200 - c.border);
                // Each pixel falls into one class only. The border is asked first, so that a grid
                // line crossing the band is not expected to show the grid colour.
                if (inBorder)
                    border += grey(p);
                else if (onGrid)
                    lines += gridColour(p);
                else
                    others += !white(p);
            }
        }
        EXPECT_GT(lines, 50);
        // Counts what is neither border nor grid and yet not white, so a single stray pixel fails
        // the test.
        EXPECT_EQ(others, 0);
        if (c.border > 0) {
            EXPECT_GT(border, 1000);
        }
    }
}

TEST_F(Chart2DPictureTest, NothingIsPaintedWhileSuspendedAndOnceAfter)
{
    PaintCounter counter;
    widget()->installEventFilter(&counter);
    // Lets the paints still due from showing the window pass, so that they are not counted below.
    ProcessEventsFor(std::chrono::milliseconds(50));
    const QImage before = Picture();
    counter.paints = 0;

    chart.SetRepaintSuspended(true);
    Upload(1, {0, 100}, {5, 5});
    chart.Header().SetText("Suspended");
    chart.ChartArea().Axis("X").SetReversed(true);
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(counter.paints, 0);
    // A paint forced meanwhile shows the old picture.
    EXPECT_EQ(Picture(), before);
    counter.paints = 0;

    chart.SetRepaintSuspended(false);
    ProcessEventsFor(std::chrono::milliseconds(50));
    // The upload, the header text and the reversed axis together lead to a single paint.
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(IsRed(Picture().pixel(Column(5), Row(50))));
    widget()->removeEventFilter(&counter);
}

TEST(Chart2DWindowTest, ArialResolvesToAnInstalledFace)
{
    QFont font("Arial");
    font.setPointSizeF(10);
    const QFontInfo info(font);
    EXPECT_FALSE(info.family().isEmpty());
    // Metric-compatible: a 10-point line of text is about 16 px at 96 dpi.
    CChart2D chart;
    // No window is created for this chart: the height comes from the text and its font alone.
    chart.Header().SetText("Ens");
    EXPECT_GE(chart.Header().GetHeight(), 14);
    EXPECT_LE(chart.Header().GetHeight(), 18);
}

// The window's control and the recording control read back alike: their
// sizes change with the same settings, while repainting is suspended.
template <class Control>
class Chart2DReadBackTest : public testing::Test {
protected:
    Control control;
};

using ReadBackControls = testing::Types<CChart2D, testsupport::RecordingChartControl>;
TYPED_TEST_SUITE(Chart2DReadBackTest, ReadBackControls);

TYPED_TEST(Chart2DReadBackTest, SizesFollowLabelsFontAndTextWhileSuspended)
{
    // The base class depends on the type parameter, so the member is found only through this.
    chart2d::IControl& c = this->control;
    // Nothing is painted from here on, so every size read below has to come from the settings and
    // not from a last picture.
    c.SetRepaintSuspended(true);
    c.Header().SetText("Velocity");
    const int header = c.Header().GetHeight();
    EXPECT_GT(header, 0);
    c.Header().Font().SetSize(20);
    EXPECT_GT(c.Header().GetHeight(), header);
    c.Header().SetText("");
    EXPECT_EQ(c.Header().GetHeight(), 0);

    chart2d::IChartGroup& group = c.ChartGroup(1);
    group.AddSeriesLabel("RSSI", 1);
    const int width = c.Legend().GetWidth();
    const int height = c.Legend().GetHeight();
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    group.RemoveSeriesLabels();
    group.AddSeriesLabel("BB Percent good", 1);
    EXPECT_GT(c.Legend().GetWidth(), width);
    // Still a single label, so a longer text widens the legend but leaves its height alone.
    EXPECT_EQ(c.Legend().GetHeight(), height);
    for (const char* label : {"2", "3", "4"})
        group.AddSeriesLabel(label, 9);
    EXPECT_GT(c.Legend().GetHeight(), height);
    const int twoRows = c.Legend().GetHeight();
    c.Legend().Font().SetSize(14);
    EXPECT_GT(c.Legend().GetHeight(), twoRows);
    EXPECT_TRUE(this->control.GetState().repaintSuspended);
}
