/*
 * Checks the chart control's settings, read-backs, repaint count and geometry on a
 * RecordingChartControl. Settings go in through the header, legend, axis, plot area and chart
 * group interfaces; their effect is read from GetState, Log, Repaints and ComputeGeometry. The
 * depth axis "X" runs vertically and the value axis "Y" horizontally, so MapX yields a row and
 * MapY a column. Pixel sizes depend on the control's text measure: a character is half a pixel
 * wide and a line two pixels high per point of font size.
 */
#include "platform/Chart2D.h"

#include "tests/support/RecordingChartControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using chart2d::Side;
using testing::ElementsAre;
using testsupport::RecordingChartControl;
using testsupport::SetUpFixedChart;

TEST(Chart2DTest, ReadBacksFollowTextLabelsAndFontWhileSuspended)
{
    RecordingChartControl c;
    // Sizes have to be current even while repainting is suspended, since a caller may lay out the
    // chart from them before anything is drawn.
    c.SetRepaintSuspended(true);
    EXPECT_EQ(c.Header().GetHeight(), 0); // no text yet
    c.Header().SetText("Velocity");
    c.Header().Font().SetSize(10);
    // A line of text is two pixels high per point: 10 points give 20, and 12 points give 24 below.
    EXPECT_EQ(c.Header().GetHeight(), 20);
    c.Header().Font().SetSize(12);
    EXPECT_EQ(c.Header().GetHeight(), 24);

    chart2d::ILegend& legend = c.Legend();
    chart2d::IChartGroup& group = c.ChartGroup(1);
    EXPECT_EQ(legend.GetWidth(), 0);
    EXPECT_EQ(legend.GetHeight(), 0);
    legend.Font().SetSize(8);
    group.AddSeriesLabel("East", 1);
    group.AddSeriesLabel("North", 2);
    // Padding, then per entry a sample, a gap and the widest text (5 x 4 px).
    const int column = chart2d::kLegendSample + chart2d::kLegendGap + 20;
    // Both columns are as wide as the widest label: "North" takes 20 px at 8 points, and "East"
    // gets the same although it needs only 16. Two entries fill a single row of 16 px.
    EXPECT_EQ(legend.GetWidth(), 2 * chart2d::kLegendPadding + 2 * column + chart2d::kLegendColumnGap);
    EXPECT_EQ(legend.GetHeight(), 2 * chart2d::kLegendPadding + 16);
    group.AddSeriesLabel("Up", 3);
    group.AddSeriesLabel("Error", 4);
    // Four entries take two rows of two.
    EXPECT_EQ(legend.GetHeight(), 2 * chart2d::kLegendPadding + 32);
    // Two rows of 20 px replace two of 16, so the font change shows without a label being touched.
    legend.Font().SetSize(10);
    EXPECT_EQ(legend.GetHeight(), 2 * chart2d::kLegendPadding + 40);
    group.RemoveSeriesLabels();
    // Without entries the padding goes too, so the height is 0 and not twice the padding.
    EXPECT_EQ(legend.GetHeight(), 0);
    EXPECT_EQ(c.Repaints(), 0);
}

// The profile charts write every setting again with every ensemble: only
// what differs may cost a repaint.
TEST(Chart2DTest, ASettingGivenTheValueItHasChangesNothing)
{
    RecordingChartControl c;
    SetUpFixedChart(c);
    c.ChartGroup(1).Data().SetSeriesCount(2);
    c.ChartGroup(1).Data().SetX(1, std::vector<double>{0, 10, 20});
    c.Header().SetText("Velocity - Ens 1");
    // Each setter writes one of two values: false gives the base value, true a different one. The
    // lambdas capture nothing, so they convert to plain function pointers.
    const struct {
        const char* what;
        void (*set)(RecordingChartControl&, bool other);
    } settings[] = {
        {"title", [](RecordingChartControl& r, bool o) { r.ChartArea().Axis("X").SetTitle(o ? "Range (m)" : "Depth (m)"); }},
        {"reversed", [](RecordingChartControl& r, bool o) { r.ChartArea().Axis("X").SetReversed(o); }},
        {"minimum", [](RecordingChartControl& r, bool o) { r.ChartArea().Axis("Y").SetMinimum(o ? -2.0 : -1.0); }},
        {"margin", [](RecordingChartControl& r, bool o) { r.ChartArea().PlotArea().SetMargin(Side::Top, o ? 40 : 30); }},
        {"header", [](RecordingChartControl& r, bool o) { r.Header().SetText(o ? "Velocity - Ens 2" : "Velocity - Ens 1"); }},
        {"font", [](RecordingChartControl& r, bool o) { r.Header().Font().SetSize(o ? 12.0 : 10.0); }},
        {"legend", [](RecordingChartControl& r, bool o) { r.Legend().SetTop(o ? 100 : 90); }},
        {"series", [](RecordingChartControl& r, bool o) { r.ChartGroup(1).Data().SetSeriesCount(o ? 3 : 2); }},
        {"points", [](RecordingChartControl& r, bool o) { r.ChartGroup(1).Data().SetPointCount(1, o ? 2 : 3); }},
        {"values", [](RecordingChartControl& r, bool o) {
             r.ChartGroup(1).Data().SetX(1, o ? std::vector<double>{0, 10} : std::vector<double>{0, 10, 20});
         }},
        {"colour", [](RecordingChartControl& r, bool o) { r.ChartGroup(1).SetLineColor(1, o ? RGB(0, 0, 255) : RGB(255, 0, 0)); }},
    };
    for (const auto& s : settings) {
        // This first call brings the setting to its base value and may itself repaint, so the
        // count is taken after it. Then the same value must add nothing and the other value
        // exactly one repaint.
        s.set(c, false);
        const int before = c.Repaints();
        s.set(c, false);
        EXPECT_EQ(c.Repaints(), before) << s.what;
        s.set(c, true);
        EXPECT_EQ(c.Repaints(), before + 1) << s.what;
        // Going back to the base value keeps the rows apart. The "points" row cuts series 1 to two
        // values, for instance, and the first call of the "values" row uploads three again before
        // counting starts.
        s.set(c, false);
    }
}

TEST(Chart2DTest, LabelsAreInsertedAtTheirSeries)
{
    RecordingChartControl c;
    chart2d::IChartGroup& group = c.ChartGroup(1);
    group.AddSeriesLabel("B", 1);
    // The number is a place in the list counted from 1, so "A" takes place 1 and moves "B" back.
    group.AddSeriesLabel("A", 1);
    // Place 9 lies far past the two labels present; the label goes to the end and leaves no gap.
    group.AddSeriesLabel("C", 9);
    EXPECT_THAT(c.GetState().labels, ElementsAre("A", "B", "C"));
}

TEST(Chart2DTest, FailedCallsRaiseTheControlsError)
{
    RecordingChartControl c;
    // With two series, number 3 below is the first one beyond the count.
    c.ChartGroup(1).Data().SetSeriesCount(2);
    struct Case {
        const char* what;
        std::function<void()> call;
        std::int32_t code;
    };
    // Two codes are told apart: a name or number that finds nothing is a bad index, while a value
    // the setting cannot take is an invalid argument. Series and labels count from 1, so 0 finds
    // nothing.
    const Case cases[] = {
        {"unknown axis", [&] { c.ChartArea().Axis("Z"); }, chart2d::kErrorBadIndex},
        {"chart group 2", [&] { c.ChartGroup(2); }, chart2d::kErrorBadIndex},
        {"series 0", [&] { c.ChartGroup(1).SetLineColor(0, 0); }, chart2d::kErrorBadIndex},
        {"series beyond the count", [&] { c.ChartGroup(1).Data().SetY(3, std::vector<double>{1.0}); }, chart2d::kErrorBadIndex},
        {"label 0", [&] { c.ChartGroup(1).AddSeriesLabel("x", 0); }, chart2d::kErrorBadIndex},
        {"negative point count", [&] { c.ChartGroup(1).Data().SetPointCount(1, -1); }, chart2d::kErrorInvalidArg},
        {"layout 3", [&] { c.ChartGroup(1).Data().SetLayout(3); }, chart2d::kErrorInvalidArg},
        {"decimals 16", [&] { c.ChartArea().Axis("X").SetDecimals(16); }, chart2d::kErrorInvalidArg},
        {"font size 0", [&] { c.Header().Font().SetSize(0); }, chart2d::kErrorInvalidArg},
        {"negative width", [&] { c.ChartArea().SetWidth(-1); }, chart2d::kErrorInvalidArg},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        try {
            k.call();
            // Reached only if the call returned without throwing; otherwise control has gone to
            // the handler.
            ADD_FAILURE() << "no error";
        } catch (const chart2d::Error& e) {
            EXPECT_EQ(e.Code(), k.code);
        }
    }
    // The refused layout and the writes to missing series must not have left traces in the state.
    EXPECT_EQ(c.GetState().layout, 1);
    EXPECT_EQ(c.GetState().series.size(), 2u);
}

TEST(Chart2DTest, PointCountDropsValuesBeyondItAndUploadsKeepTheirLength)
{
    RecordingChartControl c;
    chart2d::IChartData& data = c.ChartGroup(1).Data();
    data.SetSeriesCount(1);
    EXPECT_EQ(data.SetY(1, std::vector<double>{1, 2, 3, 4}), TRUE);
    // Lowering the count cuts the stored values at once: of 1, 2, 3, 4 the first two remain.
    data.SetPointCount(1, 2);
    EXPECT_THAT(c.GetState().series[0].y, ElementsAre(1, 2));
    // The count set before is no limit for a later upload: three values are kept as three.
    data.SetY(1, std::vector<double>{5, 6, 7});
    EXPECT_THAT(c.GetState().series[0].y, ElementsAre(5, 6, 7));
}

TEST(Chart2DTest, SeriesKeepTheirStylesWhenTheCountChanges)
{
    RecordingChartControl c;
    chart2d::IChartGroup& group = c.ChartGroup(1);
    group.Data().SetSeriesCount(2);
    // Series are numbered from 1 in calls but stored from 0, so series 2 is read back as
    // series[1].
    group.SetLineColor(2, RGB(1, 2, 3));
    group.SetLineWidth(2, 3);
    group.Data().SetSeriesCount(4);
    ASSERT_EQ(c.GetState().series.size(), 4u);
    EXPECT_EQ(c.GetState().series[1].color, RGB(1, 2, 3));
    EXPECT_EQ(c.GetState().series[1].width, 3);
    // Added series start with width 1 and with colours that differ from each other, so that their
    // lines can be told apart.
    EXPECT_EQ(c.GetState().series[3].width, 1);
    EXPECT_NE(c.GetState().series[2].color, c.GetState().series[3].color);
}

TEST(Chart2DTest, LogsEverySettingInOrderAndRepaintsOncePerSuspension)
{
    RecordingChartControl c;
    c.SetRepaintSuspended(true);
    c.ChartArea().Axis("Y2").SetStyleF(0.4);
    c.ChartArea().PlotArea().SetMargin(Side::Top, 38);
    c.ChartGroup(1).Data().SetSeriesCount(1);
    c.ChartGroup(1).SetLineColor(1, RGB(255, 0, 0));
    c.ChartGroup(1).Data().SetX(1, std::vector<double>{0, 1, 2});
    // Reading a size leaves no entry in the log, which is why the expected list goes from the
    // depths straight to the end of the suspension.
    c.Legend().GetHeight();
    c.SetRepaintSuspended(false);
    EXPECT_THAT(c.Log(), ElementsAre("Control.RepaintSuspended=1", "Y2.StyleF=0.4", "Plot.Margin.Top=38",
                                     "Data.SeriesCount=1", "Group.LineColor(1)=255,0,0", "Data.X(1)=3 values",
                                     "Control.RepaintSuspended=0"));
    // The settings changed during the suspension are drawn together, by the one repaint made when
    // it ends.
    EXPECT_EQ(c.Repaints(), 1);

    // A suspension in which nothing changed draws nothing; a change outside
    // one draws at once.
    c.SetRepaintSuspended(true);
    c.SetRepaintSuspended(false);
    EXPECT_EQ(c.Repaints(), 1);
    c.Header().SetShown(false);
    EXPECT_EQ(c.Repaints(), 2);

    // One flag, not a count: one FALSE ends two TRUEs.
    c.SetRepaintSuspended(true);
    c.SetRepaintSuspended(true);
    c.Header().SetShown(true);
    c.SetRepaintSuspended(false);
    EXPECT_FALSE(c.GetState().repaintSuspended);
    // The header changed while suspended, so ending the suspension adds one repaint to the two
    // before.
    EXPECT_EQ(c.Repaints(), 3);
}

TEST(Chart2DTest, FailOnMakesReadsAndWritesThrow)
{
    RecordingChartControl c;
    // Failures are named like log entries, part and property, and concern that property alone: the
    // legend's height fails while its width can still be read.
    c.FailOn("Legend.Height");
    c.FailOn("Header.Text");
    EXPECT_THROW(c.Legend().GetHeight(), chart2d::Error);
    EXPECT_THROW(c.Header().SetText("x"), chart2d::Error);
    // The failure comes before the value is stored, so the header keeps its empty text.
    EXPECT_EQ(c.GetState().headerText, "");
    EXPECT_NO_THROW(c.Legend().GetWidth());
    c.ClearFailures();
    EXPECT_NO_THROW(c.Legend().GetHeight());
}

TEST(Chart2DTest, SuspensionEndsOnEveryPathUnlessHeldAfterSuccess)
{
    RecordingChartControl c;
    {
        // Without Hold, leaving the scope ends the suspension.
        chart2d::RepaintSuspension s(c);
        EXPECT_TRUE(c.GetState().repaintSuspended);
    }
    EXPECT_FALSE(c.GetState().repaintSuspended);

    {
        chart2d::RepaintSuspension s(c);
        // Hold makes a normal exit leave the control suspended, so someone else has to end it, as
        // the call after this block does.
        s.Hold();
    }
    EXPECT_TRUE(c.GetState().repaintSuspended);
    c.SetRepaintSuspended(false);

    c.FailOn("X.Minimum");
    try {
        chart2d::RepaintSuspension s(c);
        // Hold is called before the failing write on purpose: when an exception leaves the scope,
        // the suspension ends in spite of it.
        s.Hold();
        c.ChartArea().Axis("X").SetMinimum(1.0);
    } catch (const chart2d::Error&) {
    }
    EXPECT_FALSE(c.GetState().repaintSuspended);
    // The release comes during unwinding, after the failed write, so it is the last thing logged.
    EXPECT_EQ(c.Log().back(), "Control.RepaintSuspended=0");
}

TEST(Chart2DTest, FixedScalesGiveTheirNumbersTicksAndGrid)
{
    RecordingChartControl c;
    SetUpFixedChart(c);
    chart2d::IAxis& x = c.ChartArea().Axis("X");
    x.SetTickStepAuto(false);
    // Over 0 to 100 a step of 12.5 gives 100 / 12.5 + 1 = 9 ticks, both ends included. The grid
    // step of 50 would give lines at 0, 50 and 100.
    x.SetTickStep(12.5);
    x.SetGridStepAuto(false);
    x.SetGridStep(50);
    x.SetDecimalsAuto(false);
    x.SetDecimals(1);
    chart2d::Geometry g = c.ComputeGeometry();
    EXPECT_EQ(g.plot, (RECT{40, 20, 290, 170}));
    const chart2d::Scale& s = g.scales[chart2d::kAxisX];
    EXPECT_THAT(s.texts, ElementsAre("0.0", "25.0", "50.0", "75.0", "100.0"));
    EXPECT_EQ(s.ticks.size(), 9u);
    EXPECT_THAT(s.grid, ElementsAre(50.0)); // the ends are the plot's frame
    // Automatic decimals follow the numbering step.
    EXPECT_THAT(g.scales[chart2d::kAxisY].texts, ElementsAre("0.0", "2.5", "5.0", "7.5", "10.0"));

    // Not reversed, depths grow upward; reversed, downward.
    EXPECT_DOUBLE_EQ(g.MapX(0.0), 169.0);
    // The right and bottom edges of the plot are exclusive: rows run from 20 to 169 for a bottom
    // of 170, and columns end at 289 for a right edge of 290.
    EXPECT_DOUBLE_EQ(g.MapX(100.0), 20.0);
    x.SetReversed(true);
    // A Geometry is a snapshot of the settings, so it has to be computed again after a change.
    g = c.ComputeGeometry();
    EXPECT_DOUBLE_EQ(g.MapX(0.0), 20.0);
    EXPECT_DOUBLE_EQ(g.MapX(100.0), 169.0);
    EXPECT_DOUBLE_EQ(g.MapY(10.0), 289.0);
}

TEST(Chart2DTest, AutomaticLimitsComeFromTheDataWithoutHoles)
{
    RecordingChartControl c;
    chart2d::IChartData& data = c.ChartGroup(1).Data();
    data.SetSeriesCount(2);
    // Values equal to this mark are missing readings. Counted as data, they would pull the low end
    // of "Y" down to -32768.
    data.SetHoleValue(-32768.0);
    data.SetLayout(1);
    data.SetX(1, std::vector<double>{3, 14, 27});
    data.SetY(1, std::vector<double>{-32768.0, 0.4, 7.2});
    data.SetY(2, std::vector<double>{1.0, 2.0, -32768.0});
    const chart2d::Geometry g = c.ComputeGeometry();
    const chart2d::Scale& x = g.scales[chart2d::kAxisX];
    const chart2d::Scale& y = g.scales[chart2d::kAxisY];
    // The limits are widened to round numbers: depths 3 to 27 give 0 to 30, and values 0.4 to 7.2
    // over both series give 0 to 8.
    EXPECT_DOUBLE_EQ(x.low, 0.0);
    EXPECT_DOUBLE_EQ(x.high, 30.0);
    EXPECT_DOUBLE_EQ(y.low, 0.0);
    EXPECT_DOUBLE_EQ(y.high, 8.0);
    // "Y2" left automatic labels the same range; it draws no grid.
    EXPECT_DOUBLE_EQ(g.scales[chart2d::kAxisY2].low, y.low);
    EXPECT_DOUBLE_EQ(g.scales[chart2d::kAxisY2].high, y.high);
    EXPECT_TRUE(g.scales[chart2d::kAxisY2].grid.empty());
}

TEST(Chart2DTest, UnusableStepsFallBackToAutomaticOnes)
{
    RecordingChartControl c;
    SetUpFixedChart(c);
    chart2d::IAxis& y = c.ChartArea().Axis("Y");
    // Steps of zero or below never reach the end of the scale, and 1e-9 would ask for ten billion
    // numbers between 0 and 10. The automatic step of 2 takes their place.
    for (double step : {0.0, -1.0, 1e-9}) {
        y.SetNumberingStep(step);
        EXPECT_EQ(c.ComputeGeometry().scales[chart2d::kAxisY].numbers.size(), 6u) << step; // 0, 2 ... 10
    }
    // Equal limits would leave a span of zero to divide by when mapping, so the low end stays and
    // the high end is moved above it.
    y.SetMinimum(5.0);
    y.SetMaximum(5.0);
    const chart2d::Scale s = c.ComputeGeometry().scales[chart2d::kAxisY];
    EXPECT_DOUBLE_EQ(s.low, 5.0);
    EXPECT_GT(s.high, s.low);
}

TEST(Chart2DTest, AutomaticMarginsMakeRoomForNumbersTitlesAndLegend)
{
    RecordingChartControl c;
    SetUpFixedChart(c);
    chart2d::IPlotArea& plot = c.ChartArea().PlotArea();
    for (Side side : {Side::Left, Side::Bottom})
        plot.SetMarginAuto(side, true);
    c.ChartArea().SetBorderWidth(4);
    // Measured after the border is set, so that only titles, numbers and the legend can make the
    // difference to the second plot.
    const RECT before = c.ComputeGeometry().plot;
    c.ChartArea().Axis("X").SetTitle("Depth (m)");
    c.ChartArea().Axis("X").SetNumberingStep(0.5); // "100.0" is wider than "100"
    c.ChartArea().Axis("Y").SetTitle("Velocity (mm/s)");
    c.ChartGroup(1).AddSeriesLabel("East", 1);
    const RECT after = c.ComputeGeometry().plot;
    // The title takes a line (16 px) and 2 px; two more digits 8 px.
    EXPECT_EQ(after.left - before.left, 16 + 2 + 8);
    // Rows grow downward, so a wider bottom margin makes plot.bottom smaller; hence before minus
    // after.
    EXPECT_EQ(before.bottom - after.bottom, 16 + 2 + c.Legend().GetHeight() + 4);
    // Only the left and bottom margins were made automatic, so the other two edges stay put.
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
}

TEST(Chart2DTest, HeaderAndLegendArePlacedWhereTheyAreSet)
{
    RecordingChartControl c;
    c.ChartArea().SetWidth(300);
    c.ChartArea().SetHeight(200);
    c.Header().SetText("Velocity - Ens 12"); // 17 characters of 5 px at 10 points
    c.Header().SetTop(4);
    c.ChartGroup(1).AddSeriesLabel("RSSI", 1);
    c.Legend().SetLeft(100);
    c.Legend().SetTop(150);
    chart2d::Geometry g = c.ComputeGeometry();
    EXPECT_TRUE(g.header);
    // With no left position set, the header is centred: 17 * 5 = 85 px wide, (300 - 85) / 2 =
    // 107.5, cut to 107. Its right edge is 107 + 85 = 192 and its bottom 4 + 20 = 24.
    EXPECT_EQ(g.headerRect, (RECT{107, 4, 192, 24}));
    ASSERT_TRUE(g.legend);
    EXPECT_EQ(g.legendRect.left, 100);
    EXPECT_EQ(g.legendRect.top, 150);
    ASSERT_EQ(g.entries.size(), 1u);
    EXPECT_EQ(g.entries[0].label, "RSSI");

    c.Header().SetShown(false);
    c.Legend().SetShown(false);
    g = c.ComputeGeometry();
    EXPECT_FALSE(g.header);
    EXPECT_FALSE(g.legend);
    EXPECT_TRUE(g.entries.empty());
    // Hidden, they still read back their size.
    EXPECT_EQ(c.Header().GetHeight(), 20);
    EXPECT_GT(c.Legend().GetWidth(), 0);
}

TEST(Chart2DTest, NumbersNeverReadMinusZero)
{
    // Rounded to two decimals this is zero, but plain formatting would keep the sign and print
    // "-0.00". A value that stays below zero after rounding keeps its sign.
    EXPECT_EQ(chart2d::FormatNumber(-0.0001, 2), "0.00");
    EXPECT_EQ(chart2d::FormatNumber(-0.25, 2), "-0.25");
    EXPECT_EQ(chart2d::FormatNumber(1500.0, 0), "1500");
}

namespace {

// One plot rectangle with its two scales. The x members describe the vertical depth scale and the
// y members the horizontal value scale.
struct MappingCase {
    const char* name;
    RECT plot;
    double xLow, xHigh;
    bool xReversed;
    double yLow, yHigh;
    bool yReversed;
};

// Depths and values across and beyond the scales, exact halves of a pixel
// and their neighbours, and what cannot be drawn.
std::vector<double> ProbeValues(double low, double high, double hole)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {hole, std::nan(""), inf, -inf, 1e300, -1e300, 1e20, -1e20, 4503599627370497.0,
                             -4503599627370497.0, 9007199254740993.0, 0.0, -0.0, 5e-324, -5e-324, -32768.0, 32768.0};
    // Steps of a 2000th of the span from 15 % below the scale to 15 % above it: for 0 to 100, from
    // -15 to 115 by 0.05. The adjacent doubles on both sides catch a rounding that goes wrong only
    // just beside a half.
    for (int k = -300; k <= 2300; ++k) {
        const double at = low + (high - low) * k / 2000.0;
        v.push_back(at);
        v.push_back(std::nextafter(at, inf));
        v.push_back(std::nextafter(at, -inf));
    }
    return v;
}

} // namespace

TEST(Chart2DTest, MappedPointsAreTheRoundedMapToTheBitAndKnowTheirPlace)
{
    // Odd and even spans, a plot left of the window's edge (negative halves),
    // both directions on both axes.
    const MappingCase cases[] = {
        {"fixed chart", {40, 20, 290, 170}, 0, 100, false, 0, 10, false},
        {"odd span, halves", {0, 0, 400, 301}, 0, 1000, true, 0, 256, false},
        {"reversed values", {7, 3, 408, 260}, -50, 950, true, -32, 224, true},
        {"left of the window", {-300, -100, 101, 150}, 0, 2, false, 0, 2, false},
        {"one pixel", {10, 10, 12, 12}, 0, 1, true, 0, 1, true},
    };
    constexpr double kHole = -32768.0;
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled by hand, without a control, so the mapping is tested apart from the choice of
        // limits and margins.
        chart2d::Geometry g;
        g.plot = c.plot;
        g.scales[chart2d::kAxisX].low = c.xLow;
        g.scales[chart2d::kAxisX].high = c.xHigh;
        g.scales[chart2d::kAxisX].reversed = c.xReversed;
        g.scales[chart2d::kAxisY].low = c.yLow;
        g.scales[chart2d::kAxisY].high = c.yHigh;
        g.scales[chart2d::kAxisY].reversed = c.yReversed;
        // Every depth against a value from the other end, and the reverse.
        std::vector<double> depths = ProbeValues(c.xLow, c.xHigh, kHole);
        std::vector<double> values = ProbeValues(c.yLow, c.yHigh, kHole);
        values.resize(depths.size(), c.yLow);
        // The special numbers stand at the front of both lists, so in the straight pairing a hole
        // meets a hole. Reversed, each meets a value just beyond the scale's end, which shows
        // whether one bad coordinate alone is enough.
        std::vector<double> reversedValues(values.rbegin(), values.rend());
        for (const std::vector<double>* ys : {&values, &reversedValues}) {
            std::vector<chart2d::PixelPoint> points(depths.size());
            std::vector<chart2d::PointPlace> places(depths.size());
            g.MapPoints(depths, *ys, kHole, points, places);
            int wrong = 0;
            // Stops after five mismatches per pairing, so that a broken mapping does not flood the
            // output with thousands of failures.
            for (std::size_t k = 0; k < depths.size() && wrong < 5; ++k) {
                const double depth = depths[k];
                const double value = (*ys)[k];
                // std::round takes halves away from zero, so -2.5 becomes -3, whereas adding a
                // half and rounding down would give -2.
                const double x = std::round(g.MapY(value));
                const double y = std::round(g.MapX(depth));
                // Comparing bits tells 0.0 from -0.0, which == does not. Two NaNs count as equal
                // whatever their bits.
                const auto same = [](double a, double b) {
                    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
                };
                const bool usable = depth != kHole && value != kHole && std::isfinite(depth) && std::isfinite(value);
                // Judged on the rounded pixel, so a value slightly beyond the scale that still
                // rounds to the edge pixel is inside. The edges at right and bottom are exclusive,
                // hence the - 1.
                const bool inside = x >= c.plot.left && x <= c.plot.right - 1 && y >= c.plot.top && y <= c.plot.bottom - 1;
                const chart2d::PointPlace place = !usable ? chart2d::PointPlace::Hole
                                                  : inside ? chart2d::PointPlace::Inside
                                                           : chart2d::PointPlace::Outside;
                // Coordinates are compared for holes as well, so MapPoints has to write the mapped
                // position even where nothing is drawn.
                if (!same(points[k].x, x) || !same(points[k].y, y) || places[k] != place) {
                    ++wrong;
                    ADD_FAILURE() << "depth " << depth << " value " << value << ": got (" << points[k].x << ", "
                                  << points[k].y << ") place " << static_cast<int>(places[k]) << ", want (" << x
                                  << ", " << y << ") place " << static_cast<int>(place);
                }
            }
        }
    }
}

TEST(Chart2DTest, MappingStopsAtTheShortestSpan)
{
    chart2d::Geometry g;
    g.plot = {0, 0, 101, 101};
    const std::vector<double> depths = {0.25, 0.5, 0.75};
    const std::vector<double> values = {0.5, 0.5};
    // The outputs are filled with marks the mapping would not produce here, so an entry that was
    // not written can be recognised.
    std::vector<chart2d::PixelPoint> points(3, chart2d::PixelPoint{-7, -7});
    std::vector<chart2d::PointPlace> places(3, chart2d::PointPlace::Outside);
    // Three depths meet two values, so only two points are mapped. The hole value -1 occurs in
    // neither list.
    g.MapPoints(depths, values, -1.0, points, places);
    EXPECT_EQ(points[1].x, 50.0);
    EXPECT_EQ(points[1].y, 50.0); // 100 - 0.5 * 100, depths rising upward
    EXPECT_EQ(places[1], chart2d::PointPlace::Inside);
    // The third point has no value: left as it was.
    EXPECT_EQ(points[2].x, -7.0);
    EXPECT_EQ(places[2], chart2d::PointPlace::Outside);
}
