/*
 * Exercises a depth-profile chart without a real window by having it drive a recording control,
 * then comparing that control's state and call log with expected values. FakeChart builds the
 * pair, and the chart owns the control while the fixture keeps a plain pointer for inspection.
 * Ensembles come from a factory that fills in defaults, so a test sets only the fields it is
 * about. The usual path is ConfigureKind, which prepares titles, labels and series and leaves
 * repainting suspended, followed by Plot, which fills the series and ends the suspension. Later
 * tests step and rescale the value and depth ranges through the same fixture.
 */
#include "display/charts/ChartEns.h"

#include "core/FixedLeader.h"
#include "core/Unit.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/RecordingChartControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::RecordingChartControl;

namespace {

// Stands for a bad reading in the series data. It is also the expected hole value for the velocity
// and direction kinds, so the line breaks there.
constexpr double kBad = -32768.0;

// A chart on the recording control, created and sized 300 x 200, with the
// frame's units it reads.
struct FakeChart {
    // The depth range is fixed at 0 to 100, while the value range comes from the caller. Band and
    // reference caption are set before Create, and sizing comes last because OnSize does nothing
    // until a window exists.
    explicit FakeChart(int kind = CHART_KIND_VELOCITY, int band = 0, double valueMin = -1000.0,
                       double valueMax = 1000.0)
    {
        auto control = std::make_unique<RecordingChartControl>();
        // The pointer has to be taken before the move, since control is null afterwards. It stays
        // valid only as long as chart lives.
        fake = control.get();
        chart = std::make_unique<CChartEns>(std::move(control));
        // The chart keeps reading these two members, so a test can assign a new unit after
        // construction and see it take effect. A FakeChart must therefore stay where it was built.
        chart->SetUnitSources(depthUnit, velUnit);
        chart->SetUp(kind, 0.0, 100.0, valueMin, valueMax, "Velocity");
        chart->m_nBand = band;
        chart->m_strRefCaption = "Bot Trk";
        chart->Create(nullptr);
        chart->OnSize(0, 300, 200);
        // Drops the calls made by creation and sizing, so a test's log starts with its own first
        // action.
        fake->ClearLog();
    }
    const chart2d::State& State() const { return fake->GetState(); }
    // Series are numbered from 1 as on the control, but stored from 0. A number outside the range,
    // 0 included, makes at() throw instead of reading past the vector.
    const chart2d::SeriesState& Series(int n) const { return State().series.at(static_cast<std::size_t>(n - 1)); }
    // Sets the chart up for the ensemble and plots it.
    void Draw(CEns& ens)
    {
        // A refused set-up is reported but does not stop the function, so Plot still runs
        // afterwards.
        EXPECT_TRUE(chart->ConfigureKind(&ens));
        chart->Plot(ens);
    }
    bool LogHas(const std::string& prefix) const
    {
        // Searching backwards from position 0 can match only at the start of a line, so "Data."
        // finds any entry beginning that way but not one that merely contains it.
        return std::any_of(fake->Log().begin(), fake->Log().end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

    // Declared before chart, so they are destroyed after it and outlive the object that reads
    // them.
    int depthUnit = DEPTH_UNIT_M;
    int velUnit = VEL_UNIT_MM_S;
    RecordingChartControl* fake = nullptr;
    std::unique_ptr<CChartEns> chart;
};

CEns Build(const EnsembleFactory& factory)
{
    CEns ens;
    factory.BuildInto(ens);
    return ens;
}

// An earth-coordinate ensemble of `bins` bins whose cells the test sets.
EnsembleFactory EarthFactory(int bins)
{
    EnsembleOptions o;
    o.bins = bins;
    o.coordTransform = COORD_EARTH;
    return EnsembleFactory(o);
}

CEns Earth(EnsembleOptions o = {})
{
    // Replaces whatever frame the caller put in the options; the other fields pass through.
    o.coordTransform = COORD_EARTH;
    return Build(EnsembleFactory(o));
}

// East and north components (mm/s) of a current of 1000 mm/s toward a
// direction in degrees.
std::pair<SHORT, SHORT> Toward(double degrees)
{
    // The constant is 180 / pi. Directions run clockwise from north, so east takes the sine and
    // north the cosine: 90 gives (1000, 0) and 350 gives (-174, 985).
    const double r = degrees / 57.29577951471995;
    return {static_cast<SHORT>(std::lround(1000 * std::sin(r))), static_cast<SHORT>(std::lround(1000 * std::cos(r)))};
}

} // namespace

// Checks two moments: the first calls, whose order matters, and the state once creation has
// finished.
TEST(ChartEnsTest, CreationGivesTheFixedLookAndLeavesRepaintingSuspended)
{
    auto control = std::make_unique<RecordingChartControl>();
    RecordingChartControl* fake = control.get();
    CChartEns chart(std::move(control));
    ASSERT_EQ(chart.Create(nullptr), TRUE);
    EXPECT_TRUE(chart.IsCreated());
    // The window must exist before the first setting, and repainting is suspended before anything
    // visible changes. SwitchA is written as 0 here yet reads true below, so creation turns it on
    // again later.
    EXPECT_THAT(std::vector(fake->Log().begin(), fake->Log().begin() + 4),
                ElementsAre("Window.Create", "Control.RepaintSuspended=1", "Control.SwitchA=0",
                            "Control.RepaintSuspended=1"));

    const chart2d::State& s = fake->GetState();
    EXPECT_TRUE(s.repaintSuspended);
    EXPECT_TRUE(s.switchA);
    EXPECT_TRUE(s.switchB);
    EXPECT_EQ(s.borderStyle, 0);
    EXPECT_EQ(s.borderWidth, 4);
    EXPECT_EQ(s.areaStyle, 1);
    EXPECT_EQ(s.plotStyle, 1);
    EXPECT_EQ(s.chartType, 1);
    EXPECT_FALSE(s.headerShown);
    EXPECT_EQ(s.headerFont, (chart2d::Font{"Arial", 10.0}));
    EXPECT_TRUE(s.legendShown);
    EXPECT_EQ(s.legendBorderStyle, 0);
    EXPECT_EQ(s.legendStyleA, 2);
    EXPECT_EQ(s.legendStyleB, 32);
    EXPECT_EQ(s.legendFont, (chart2d::Font{"Arial", 8.0}));

    // One expected row per axis. The X axis is reversed so that depth grows downwards, and the
    // second Y axis starts hidden.
    struct Axis {
        int index;
        bool shown, reversed;
        std::array<int, 5> style;
    };
    for (const Axis& a : {Axis{chart2d::kAxisX, true, true, {0, 2, 3, 0, 0}},
                          Axis{chart2d::kAxisY, true, false, {0, 2, 2, 0, 2}},
                          Axis{chart2d::kAxisY2, false, false, {0, 0, 0, 0, 2}}}) {
        const chart2d::AxisState& axis = s.axes[static_cast<std::size_t>(a.index)];
        SCOPED_TRACE(a.index);
        EXPECT_EQ(axis.shown, a.shown);
        EXPECT_EQ(axis.reversed, a.reversed);
        EXPECT_EQ(axis.style, a.style);
        EXPECT_EQ(axis.font, (chart2d::Font{"Arial", 8.0}));
        EXPECT_EQ(axis.decimals, 0);
        EXPECT_FALSE(axis.minimumAuto || axis.maximumAuto || axis.numberingStepAuto || axis.tickStepAuto ||
                     axis.decimalsAuto);
        // The second Y axis is exempt from the grid check only; its other automatic settings must
        // be off like those of the other two.
        if (a.index != chart2d::kAxisY2) {
            EXPECT_FALSE(axis.gridStepAuto);
        }
    }
    EXPECT_DOUBLE_EQ(s.axes[chart2d::kAxisY2].styleF, 0.4);

    // Without a window there is no chart to size.
    auto refusing = std::make_unique<RecordingChartControl>();
    refusing->FailOn("Window.Create");
    // Kept so that the log can still be read once the chart owns the control.
    RecordingChartControl* refused = refusing.get();
    CChartEns orphan(std::move(refusing));
    EXPECT_EQ(orphan.Create(nullptr), FALSE);
    EXPECT_FALSE(orphan.IsCreated());
    // Sizing reports success even without a window, but must not reach the control, which the
    // empty log confirms.
    EXPECT_EQ(orphan.OnSize(0, 100, 100), TRUE);
    EXPECT_TRUE(refused->Log().empty());
}

// Runs ConfigureKind over combinations of kind, coordinate frame, band and ensemble content. Each
// row holds the whole expected outcome, refusals included.
TEST(ChartEnsTest, KindFrameAndBandSetUpTheSeries)
{
    struct Case {
        int kind;
        BYTE coord;
        int band;
        std::function<void(EnsembleOptions&)> options;
        BOOL ok;
        std::vector<std::string> labels;
        int layout;
        // The counts kinds use 0.0 as the hole value and the others kBad. A velocity or a
        // direction of 0 is a real reading, so it must not be treated as a gap.
        double hole;
        // Zero series with ok TRUE means that the labels were set but the band does not suit the
        // kind: kind 2 with band 2, or kind 5 with band 0. A refused set-up leaves the single
        // series of the empty chart.
        std::size_t series;
        std::string yTitle;
        // Empty on success, and also for kind 1, which is refused without giving a reason.
        std::string message;
    };
    const auto none = [](EnsembleOptions&) {};
    const auto both = [](EnsembleOptions& o) { o.secondSet = true; };
    const auto vb = [](EnsembleOptions& o) { o.verticalBeam = true; };
    const std::string velocity = "Velocity (mm/s)   Ref: Bot Trk";
    const std::string direction = "Velocity (mm/s),  Direction (deg)   Ref: Bot Trk";
    const std::string counts = "Counts & Percent";
    const std::vector<std::string> noLabels;
    // Band changes wording as well as colour: kind 4 labels its second series "Correlation" for
    // band 0 and "Filter Energy" for band 1. Refused rows share one outcome: no labels, layout 1,
    // hole value kBad, one series and no Y title.
    const Case cases[] = {
        {2, COORD_BEAM, 0, none, TRUE, {"Beam 1", "Beam 2", "Beam 3", "Beam 4"}, 1, kBad, 4, velocity, ""},
        {2, COORD_INSTRUMENT, 1, none, TRUE, {"Beam ?", "Beam ?", "Case", "Error"}, 1, kBad, 4, velocity, ""},
        {2, COORD_SHIP, 0, none, TRUE, {"Stbd", "Fwd", "Mast", "Error"}, 1, kBad, 4, velocity, ""},
        {2, COORD_EARTH, 2, none, TRUE, {"East", "North", "Up", "Error"}, 1, kBad, 0, velocity, ""},
        {3, COORD_EARTH, 0, none, TRUE, {"Magnitude", "Direction"}, 2, kBad, 2, direction, ""},
        {3, COORD_BEAM, 0, none, FALSE, noLabels, 1, kBad, 1, "", "Velocity Error: Ensemble not in Earth coords"},
        {4, COORD_BEAM, 0, none, TRUE, {"RSSI", "Correlation", "Percent good"}, 1, 0.0, 3, counts, ""},
        {4, COORD_EARTH, 1, none, TRUE, {"RSSI", "Filter Energy", "Percent good"}, 1, 0.0, 3, counts, ""},
        {5, COORD_EARTH, 2, both, TRUE, {"BB Magnitude", "BB Direction", "NB Magnitude", "NB Direction"}, 2, kBad, 4,
         direction, ""},
        {5, COORD_EARTH, 0, both, TRUE, {"BB Magnitude", "BB Direction", "NB Magnitude", "NB Direction"}, 2, kBad, 0,
         direction, ""},
        {5, COORD_EARTH, 2, none, FALSE, noLabels, 1, kBad, 1, "", "Velocity Error: Ensemble has no velocity profile"},
        {6, COORD_EARTH, 2, both, TRUE,
         {"BB RSSI", "BB Correlation", "BB Percent good", "NB RSSI", "NB Filter Energy", "NB Percent good"}, 2, 0.0, 6,
         counts, ""},
        {7, COORD_EARTH, 0, vb, TRUE, {"RSSI", "Correlation", "Percent good"}, 1, 0.0, 3, counts, ""},
        {7, COORD_EARTH, 0, none, FALSE, noLabels, 1, kBad, 1, "",
         "Velocity Error: Ensemble has no Vertical Beam data data"},
        {8, COORD_EARTH, 1, vb, TRUE, {"VB"}, 1, kBad, 1, "Velocity (mm/s)", ""},
        {1, COORD_EARTH, 0, none, FALSE, noLabels, 1, kBad, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " coord " + std::to_string(c.coord) + " band " +
                     std::to_string(c.band));
        FakeChart f(c.kind, c.band);
        EnsembleOptions o;
        o.coordTransform = c.coord;
        c.options(o);
        CEns ens = Build(EnsembleFactory(o));
        EXPECT_EQ(f.chart->ConfigureKind(&ens), c.ok);
        EXPECT_EQ(f.chart->m_strMessage, c.message);
        EXPECT_EQ(f.State().labels, c.labels);
        EXPECT_EQ(f.State().layout, c.layout);
        EXPECT_EQ(f.State().holeValue, c.hole);
        EXPECT_EQ(f.State().series.size(), c.series);
        EXPECT_EQ(f.State().axes[chart2d::kAxisY].title, c.yTitle);
        // Holds for refused rows too, so the depth title does not depend on the kind being
        // accepted.
        EXPECT_EQ(f.State().axes[chart2d::kAxisX].title, "Depth (m)");
        EXPECT_TRUE(f.State().headerShown);
        // After a refusal the header still shows the caption given to SetUp. The message waits in
        // m_strMessage until ShowMessage puts it in the header.
        EXPECT_EQ(f.State().headerText, "Velocity");
        // Rows that expect no series must skip this block, because Series(1) would throw.
        if (c.ok && c.series > 0) {
            EXPECT_EQ(f.Series(1).points, 30);
            EXPECT_EQ(f.Series(1).marker, 1);
            EXPECT_EQ(f.Series(1).pattern, 2);
        }
        if (!c.message.empty()) {
            f.chart->ShowMessage();
            EXPECT_EQ(f.State().headerText, c.message);
        }
    }
}

// Band 0 and band 1 have separate palettes, and the both-bands quality kind takes three colours
// from each in turn. The vertical-beam kinds use the first palette whatever the band: kind 7 with
// band 1 is still red, green, blue.
TEST(ChartEnsTest, SeriesColoursFollowKindAndBand)
{
    struct Case {
        int kind, band;
        std::vector<COLORREF> colours;
    };
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 208, 0), blue = RGB(0, 0, 255), yellow = RGB(224, 224, 0);
    const COLORREF cyan = RGB(0, 255, 255), magenta = RGB(255, 0, 255), olive = RGB(112, 112, 0), black = 0;
    for (const Case& c : {Case{2, 0, {red, green, blue, yellow}}, Case{2, 1, {cyan, magenta, olive, black}},
                          Case{3, 1, {cyan, magenta}}, Case{4, 0, {red, green, blue}},
                          Case{6, 2, {red, green, blue, cyan, magenta, olive}}, Case{7, 1, {red, green, blue}},
                          Case{8, 2, {red}}}) {
        FakeChart f(c.kind, c.band);
        // Called without an ensemble, so the number of series and their colours follow from kind
        // and band alone. The 12 shows that the point count comes from the argument.
        f.chart->SetSeriesStyles(12);
        std::vector<COLORREF> got;
        for (const chart2d::SeriesState& s : f.State().series) {
            got.push_back(s.color);
            EXPECT_EQ(s.points, 12);
            EXPECT_EQ(s.width, 1);
        }
        EXPECT_EQ(got, c.colours) << "kind " << c.kind << " band " << c.band;
    }
}

// Covers the refusals that come before the data is looked at, then the two special cases of no
// ensemble and no kind.
TEST(ChartEnsTest, ConfigureKindRefusesAnEnsembleItCannotRead)
{
    FakeChart f(CHART_KIND_VELOCITY);
    testsupport::Bytes bytes = EnsembleFactory().Build();
    // The bytes are damaged after the factory has finished them, so the stored checksum no longer
    // matches the content.
    testsupport::CorruptChecksum(bytes);
    CEns corrupt;
    testsupport::LoadEnsemble(corrupt, bytes);
    EXPECT_EQ(f.chart->ConfigureKind(&corrupt), FALSE);
    EXPECT_EQ(f.chart->m_strMessage, "Velocity Error: An ensemble has an invalid checksum");

    // The checksum of this ensemble is good, so the refusal comes from the absent leader, and its
    // message replaces the earlier one.
    CEns noLeader = Build(EnsembleFactory().Remove(DT_VARIABLE_LEADER));
    EXPECT_EQ(f.chart->ConfigureKind(&noLeader), FALSE);
    EXPECT_EQ(f.chart->m_strMessage, "Velocity Error: Ensemble is missing fixed or variable leader");
    EXPECT_EQ(f.chart->GetCoordinateFrame(&noLeader), CHART_FRAME_UNKNOWN);
    EXPECT_EQ(f.chart->GetCoordinateFrame(nullptr), CHART_FRAME_UNKNOWN);

    // No ensemble: the empty chart, and that is a success.
    EXPECT_EQ(f.chart->ConfigureKind(nullptr), TRUE);
    EXPECT_EQ(f.State().series.size(), 1u);
    // The empty chart still has one series holding a single bad value, so nothing visible is
    // drawn.
    EXPECT_THAT(f.Series(1).y, ElementsAre(kBad));

    // Before a kind is given nothing reaches the control.
    FakeChart unset(CHART_KIND_NONE);
    // The ensemble itself is readable, so only the unset kind can cause the refusal. No message is
    // set, and Layout must stay silent as well.
    CEns ens = Earth();
    EXPECT_EQ(unset.chart->ConfigureKind(&ens), FALSE);
    EXPECT_TRUE(unset.chart->m_strMessage.empty());
    EXPECT_TRUE(unset.fake->Log().empty());
    unset.chart->Layout();
    EXPECT_TRUE(unset.fake->Log().empty());
}

TEST(ChartEnsTest, MarginsMakeRoomForHeaderAndLegend)
{
    // 10.0 is the header font size that the creation test expects.
    const int header = RecordingChartControl::LineHeight(10.0);
    for (bool headerShown : {true, false}) {
        for (bool legendShown : {true, false}) {
            SCOPED_TRACE(std::to_string(headerShown) + std::to_string(legendShown));
            FakeChart f(CHART_KIND_VELOCITY);
            CEns ens = Earth();
            ASSERT_TRUE(f.chart->ConfigureKind(&ens));
            f.chart->ShowHeader(headerShown);
            f.chart->ShowLegend(legendShown);
            f.chart->Layout();
            const int legendHeight = f.fake->Legend().GetHeight();
            const int legendWidth = f.fake->Legend().GetWidth();
            ASSERT_GT(legendHeight, 0);
            // The top margin is 38 plus, when the header is shown, a gap of 4 and the header's
            // height.
            EXPECT_EQ(f.State().margin[0], 38 + (headerShown ? 4 + header : 0));
            // The gap of 4 stays at the bottom even without a legend, so the smallest bottom
            // margin is 42 while the smallest top margin is 38.
            EXPECT_EQ(f.State().margin[1], 38 + 4 + (legendShown ? legendHeight : 0));
            // Only the top and bottom margins are fixed by hand; the control works out the other
            // two.
            EXPECT_FALSE(f.State().marginAuto[0] || f.State().marginAuto[1]);
            EXPECT_TRUE(f.State().marginAuto[2] && f.State().marginAuto[3]);
            EXPECT_EQ(f.State().headerTop, 4);
            // The legend sits in the lower right corner of the 300 x 200 chart, 4 up from the
            // bottom edge and 5 in from the right. Its position is set even when it is hidden.
            EXPECT_EQ(f.State().legendTop, 200 - legendHeight - 4);
            EXPECT_EQ(f.State().legendLeft, 300 - legendWidth - 4 - 1);
        }
    }

    FakeChart f(CHART_KIND_VELOCITY);
    CEns ens = Earth();
    ASSERT_TRUE(f.chart->ConfigureKind(&ens));
    // This has to be a copy, because State() returns a reference to values that the toggles
    // change.
    const std::array<int, 4> before = f.State().margin;
    f.chart->ToggleLegend();
    EXPECT_FALSE(f.chart->IsLegendShown());
    // ToggleLegend must lay the chart out itself, since no Layout call is made here.
    EXPECT_NE(f.State().margin, before);
    f.chart->ToggleLegend();
    EXPECT_TRUE(f.chart->IsLegendShown());
    EXPECT_EQ(f.State().margin, before);
}

// Each step is a quarter of its axis span: depth 100 gives 25, values 0 to 2000 give 500,
// directions give 90 and counts 0 to 256 give 64.
TEST(ChartEnsTest, RangesAndStepsReachTheAxesByKind)
{
    FakeChart direction(CHART_KIND_MAG_DIR, 0, 0.0, 2000.0);
    direction.chart->Layout();
    const chart2d::State& s = direction.State();
    EXPECT_EQ(s.axes[chart2d::kAxisX].minimum, 0.0);
    EXPECT_EQ(s.axes[chart2d::kAxisX].maximum, 100.0);
    EXPECT_EQ(s.axes[chart2d::kAxisX].gridStep, 25.0);
    EXPECT_EQ(s.axes[chart2d::kAxisX].style[3], 0);
    EXPECT_EQ(s.axes[chart2d::kAxisY].numberingStep, 500.0);
    EXPECT_EQ(s.axes[chart2d::kAxisY].style[3], 1);
    // The second Y axis appears for kinds with two scales. It runs to 360 for direction and to 100
    // for percent good, whatever the main value range is.
    EXPECT_TRUE(s.axes[chart2d::kAxisY2].shown);
    EXPECT_EQ(s.axes[chart2d::kAxisY2].maximum, 360.0);
    EXPECT_EQ(s.axes[chart2d::kAxisY2].tickStep, 90.0);

    FakeChart counts(CHART_KIND_QUALITY, 0, 0.0, 256.0);
    counts.chart->Layout();
    EXPECT_EQ(counts.State().axes[chart2d::kAxisY2].maximum, 100.0);
    EXPECT_EQ(counts.State().axes[chart2d::kAxisY2].numberingStep, 25.0);
    EXPECT_EQ(counts.State().axes[chart2d::kAxisY].tickStep, 64.0);

    FakeChart velocity(CHART_KIND_VELOCITY, 0, -2.0, 2.0);
    velocity.chart->Layout();
    EXPECT_FALSE(velocity.State().axes[chart2d::kAxisY2].shown);
    // A range of -2 to 2 spans 4, so the step is 1, which is labelled with one decimal.
    EXPECT_EQ(velocity.State().axes[chart2d::kAxisY].decimals, 1); // step 1

    struct Step {
        double step;
        int decimals;
    };
    // Steps of 2 and 25 need no decimals, while 0.25 needs two to be shown exactly. A step of 0 or
    // 1e-9 stops at 7, so a degenerate range cannot ask for endless digits.
    for (auto [step, decimals] : {Step{1, 1}, Step{2, 0}, Step{0.5, 1}, Step{0.25, 2}, Step{0, 7}, Step{25, 0},
                                  Step{0.1, 2}, Step{1e-9, 7}})
        EXPECT_EQ(CChartEns::AxisDecimalsForStep(step), decimals) << step;
}

// An operation that changes several settings must suspend repainting first and resume it last, so
// that no half-changed chart is painted.
TEST(ChartEnsTest, EveryMultiSettingOperationIsBracketedBySuspension)
{
    struct Op {
        const char* name;
        std::function<void(CChartEns&, CEns&)> run;
    };
    const Op ops[] = {
        {"OnSize", [](CChartEns& c, CEns&) { c.OnSize(0, 320, 240); }},
        {"ToggleLegend", [](CChartEns& c, CEns&) { c.ToggleLegend(); }},
        {"Reset", [](CChartEns& c, CEns&) { c.Reset(); }},
        {"ApplyDepthRange", [](CChartEns& c, CEns&) { c.ApplyDepthRange(10.0, 50.0); }},
        {"Plot", [](CChartEns& c, CEns& e) { c.Plot(e); }},
        {"ShiftValueUp", [](CChartEns& c, CEns& e) { c.ShiftValueUp(e); }},
        {"ShiftValueDown", [](CChartEns& c, CEns& e) { c.ShiftValueDown(e); }},
        {"ZoomValueIn", [](CChartEns& c, CEns& e) { c.ZoomValueIn(e); }},
        {"ZoomValueOut", [](CChartEns& c, CEns&) {
             // An ensemble with no data leaves nothing to plot, yet the operation must still close
             // its bracket.
             CEns none;
             c.ZoomValueOut(none);
         }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        FakeChart f(CHART_KIND_VELOCITY);
        CEns ens = Earth();
        f.Draw(ens);
        // Draw makes suspension calls of its own, so the log is cleared to leave only those of the
        // operation.
        f.fake->ClearLog();
        op.run(*f.chart, ens);
        ASSERT_FALSE(f.fake->Log().empty());
        EXPECT_EQ(f.fake->Log().front(), "Control.RepaintSuspended=1");
        EXPECT_EQ(f.fake->Log().back(), "Control.RepaintSuspended=0");
        // The first and last log lines alone would not show the final state, so the control's own
        // flag is checked as well.
        EXPECT_FALSE(f.State().repaintSuspended);
    }

    // A successful set-up stays suspended until the plot that follows.
    FakeChart f(CHART_KIND_MAG_DIR, 0, 0.0, 1000.0);
    CEns ens = Earth();
    ASSERT_TRUE(f.chart->ConfigureKind(&ens));
    EXPECT_EQ(f.fake->Log().front(), "Control.RepaintSuspended=1");
    EXPECT_FALSE(f.LogHas("Control.RepaintSuspended=0"));
    // Taken after the set-up, so the comparison below shows that Plot causes exactly one repaint
    // however many settings it changes.
    const int repaints = f.fake->Repaints();
    f.chart->Plot(ens);
    EXPECT_FALSE(f.State().repaintSuspended);
    EXPECT_EQ(f.fake->Repaints(), repaints + 1);

    // A failing control call still ends the suspension.
    f.fake->FailOn("Header.Text");
    EXPECT_THROW(f.chart->Plot(ens), chart2d::Error);
    EXPECT_FALSE(f.State().repaintSuspended);
}

// The clock fields are year, month, day, hour, minute, second and hundredths. Two-digit years are
// placed in a century, 24 becoming 2024 and 95 becoming 1995. If one field is out of range, such
// as month 13, hour 24, day 0 or minute 60, the whole time is left out and only the number
// remains.
TEST(ChartEnsTest, HeaderShowsTheEnsembleNumberAndAPlausibleTime)
{
    struct Case {
        EnsembleClock clock;
        // 70000 does not fit in 16 bits, so that row fails if the number is cut to a single word.
        DWORD number;
        const char* header;
    };
    for (const Case& c : {
             Case{{24, 3, 5, 12, 0, 0, 0}, 1, "Velocity - Ens 1,   05 Mar 2024 12:00:00.00"},
             Case{{95, 12, 31, 23, 59, 59, 99}, 1, "Velocity - Ens 1,   31 Dec 1995 23:59:59.99"},
             Case{{24, 13, 5, 12, 0, 0, 0}, 1, "Velocity - Ens 1"},
             Case{{24, 3, 5, 24, 0, 0, 0}, 1, "Velocity - Ens 1"},
             Case{{24, 3, 0, 12, 0, 0, 0}, 1, "Velocity - Ens 1"},
             Case{{24, 3, 5, 12, 60, 0, 0}, 1, "Velocity - Ens 1"},
             Case{{24, 1, 5, 12, 0, 0, 0}, 70000, "Velocity - Ens 70000,   05 Jan 2024 12:00:00.00"},
         }) {
        FakeChart f(CHART_KIND_VELOCITY);
        EnsembleOptions o;
        o.clock = c.clock;
        o.ensembleNumber = c.number;
        CEns ens = Earth(o);
        // ConfigureKind is not called here, so the header text must come from Plot itself.
        f.chart->Plot(ens);
        EXPECT_EQ(f.State().headerText, c.header);
    }
}

// Looking down, a bin's depth is the transducer depth plus its distance: 40 dm is 400 cm, and 400
// + 600 cm gives 10 m, with the next bin at 14 m. Looking up, the transducer depth is left out, so
// bin 1 stays at 6 m although the transducer is at 55 dm.
TEST(ChartEnsTest, BinPositionsFollowFacingTransducerDepthAndUnit)
{
    struct Case {
        bool up;
        SHORT transducerDm;
        int depthUnit;
        const char* title;
        bool reversed;
        double first, second; // positions of bins 1 and 2
    };
    // Bin 1 lies 600 cm from the transducer, bins are 400 cm apart.
    for (const Case& c : {Case{false, 40, DEPTH_UNIT_M, "Depth (m)", true, 10.0, 14.0},
                          Case{false, 55, DEPTH_UNIT_M, "Depth (m)", true, 11.5, 15.5},
                          Case{true, 55, DEPTH_UNIT_M, "Range (m)", false, 6.0, 10.0},
                          Case{false, 40, DEPTH_UNIT_CM, "Depth (cm)", true, 1000.0, 1400.0},
                          Case{false, 40, DEPTH_UNIT_FT, "Depth (ft)", true, 32.8083989502, 45.93175853}}) {
        FakeChart f(CHART_KIND_VELOCITY);
        // Assigned after the chart was built, which works because the chart reads the unit from
        // this member.
        f.depthUnit = c.depthUnit;
        EnsembleOptions o;
        o.coordTransform = COORD_EARTH;
        // Bit 0x80 of the system configuration marks the ensemble as upward-looking.
        if (c.up)
            o.systemConfig |= 0x80;
        EnsembleFactory factory(o);
        // Overwrites the transducer depth, in decimetres, in the leader built from the options.
        factory.SetWord(DT_VARIABLE_LEADER, 16, static_cast<WORD>(c.transducerDm));
        CEns ens = Build(factory);
        f.Draw(ens);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(f.State().axes[chart2d::kAxisX].title, c.title);
        // Depth grows downwards, so its axis is reversed; range from an upward-looking instrument
        // is not.
        EXPECT_EQ(f.State().axes[chart2d::kAxisX].reversed, c.reversed);
        ASSERT_EQ(f.Series(1).x.size(), 30u);
        EXPECT_NEAR(f.Series(1).x[0], c.first, 1e-6);
        EXPECT_NEAR(f.Series(1).x[1], c.second, 1e-6);
    }
}

// Readings arrive in mm/s and are divided by 1000 for m/s, so 250 becomes 0.25. The bad marker
// must skip that conversion: divided, it would become -32.768 and be drawn as a real velocity.
TEST(ChartEnsTest, VelocityComponentsAreConvertedAndBadValuesStay)
{
    FakeChart f(CHART_KIND_VELOCITY);
    f.velUnit = VEL_UNIT_M_S;
    EnsembleOptions o;
    o.coordTransform = COORD_EARTH;
    EnsembleFactory factory(o);
    factory.BinVelocities(0, 250, -500, 10, static_cast<SHORT>(BAD_VALUE_16));
    CEns ens = Build(factory);
    f.Draw(ens);
    EXPECT_DOUBLE_EQ(f.Series(1).y[0], 0.25);
    EXPECT_DOUBLE_EQ(f.Series(2).y[0], -0.5);
    EXPECT_DOUBLE_EQ(f.Series(3).y[0], 0.01);
    EXPECT_EQ(f.Series(4).y[0], kBad);
    EXPECT_EQ(f.Series(1).y.size(), 30u);
}

// Going from 350 to 10 degrees is a turn of 20 through north, not of 340 back through south. The
// line is therefore carried to 360, broken by a hole and resumed at 0, three extra points in all.
// The opposite turn mirrors them, and 80 to 100 adds none.
TEST(ChartEnsTest, DirectionLineBreaksWhereItCrossesNorth)
{
    struct Case {
        double a, b;
        std::vector<double> inserted; // values of the points between bins 1 and 2
    };
    for (const Case& c : {Case{350, 10, {360.0, kBad, 0.0}}, Case{10, 350, {0.0, kBad, 360.0}}, Case{80, 100, {}},
                          Case{100, 80, {}}}) {
        SCOPED_TRACE(std::to_string(c.a) + " -> " + std::to_string(c.b));
        // A value range of 0 to 360 makes one axis unit equal one degree, so plotted values can be
        // compared with directions directly.
        FakeChart f(CHART_KIND_MAG_DIR, 0, 0.0, 360.0);
        EnsembleFactory factory = EarthFactory(2);
        auto [e0, n0] = Toward(c.a);
        auto [e1, n1] = Toward(c.b);
        factory.BinVelocities(0, e0, n0, 0, 0).BinVelocities(1, e1, n1, 0, 0);
        CEns ens = Build(factory);
        f.Draw(ens);
        const chart2d::SeriesState& dir = f.Series(2);
        ASSERT_EQ(dir.y.size(), 2 + c.inserted.size());
        // The control's point count must grow with the inserted points, or the end of the line
        // would be lost.
        EXPECT_EQ(dir.points, static_cast<int>(dir.y.size()));
        EXPECT_NEAR(dir.y.front(), c.a, 0.1);
        EXPECT_NEAR(dir.y.back(), c.b, 0.1);
        for (std::size_t i = 0; i < c.inserted.size(); ++i) {
            EXPECT_NEAR(dir.y[1 + i], c.inserted[i], 1e-9);
            // Halfway between bins at 10 m and 14 m.
            EXPECT_NEAR(dir.x[1 + i], 12.0, 0.01);
        }
        // The magnitude series gets no extra points, so the two series of one chart can differ in
        // length.
        EXPECT_THAT(f.Series(1).y, ElementsAre(testing::DoubleNear(1000, 1), testing::DoubleNear(1000, 1)));
    }

    // Directions map onto the value axis wherever it lies.
    FakeChart shifted(CHART_KIND_MAG_DIR, 0, 200.0, 920.0);
    EnsembleFactory factory = EarthFactory(1);
    factory.BinVelocities(0, 1000, 0, 0, 0); // east: 90 degrees
    CEns ens = Build(factory);
    shifted.chart->ConfigureKind(&ens);
    shifted.chart->Plot(ens);
    // The 360 degrees are stretched over the value span of 720, two units per degree, starting at
    // the axis minimum of 200. East therefore lands at 380.
    EXPECT_THAT(shifted.Series(2).y, ElementsAre(testing::DoubleNear(200.0 + 90.0 * 2.0, 1e-6)));
}

// Only the east component of the middle bin is bad, but neither magnitude nor direction can be
// worked out without it, so both lines break there. The directions on either side, 350 and 10, are
// not joined across the gap, which is why the series keeps three points.
TEST(ChartEnsTest, ABadComponentBreaksBothLinesAndEndsNoCrossing)
{
    FakeChart f(CHART_KIND_MAG_DIR, 0, 0.0, 360.0);
    EnsembleFactory factory = EarthFactory(3);
    auto [e0, n0] = Toward(350);
    auto [e2, n2] = Toward(10);
    factory.BinVelocities(0, e0, n0, 0, 0)
        .BinVelocities(1, static_cast<SHORT>(BAD_VALUE_16), 500, 0, 0)
        .BinVelocities(2, e2, n2, 0, 0);
    CEns ens = Build(factory);
    f.Draw(ens);
    EXPECT_EQ(f.Series(1).y[1], kBad);
    ASSERT_EQ(f.Series(2).y.size(), 3u);
    EXPECT_EQ(f.Series(2).y[1], kBad);
    // The broken point keeps its own bin's depth: 10 m plus one spacing of 4 m.
    EXPECT_DOUBLE_EQ(f.Series(2).x[1], 14.0);
}

// The magnitude of (32767, 32767) is about 46340, more than a signed 16-bit value holds, and would
// wrap to a negative number. It is held at 32767 instead, for negative components too, while small
// values such as 3 and 4 still give 5.
TEST(ChartEnsTest, MagnitudeSaturatesInsteadOfWrapping)
{
    FakeChart f(CHART_KIND_MAG_DIR, 0, 0.0, 40000.0);
    EnsembleFactory factory = EarthFactory(3);
    factory.BinVelocities(0, 32767, 32767, 0, 0).BinVelocities(1, -32767, -32767, 0, 0).BinVelocities(2, 3, 4, 0, 0);
    CEns ens = Build(factory);
    f.Draw(ens);
    EXPECT_THAT(f.Series(1).y, ElementsAre(32767.0, 32767.0, 5.0));
}

// The two sets differ in bin count and first-bin distance, so a series drawn on the other set's
// positions would show up at once.
TEST(ChartEnsTest, BothBandsDrawEachSetOnItsOwnPositions)
{
    EnsembleOptions o;
    o.coordTransform = COORD_EARTH;
    o.secondSet = true;
    o.secondSetBins = 20;
    EnsembleFactory factory(o);
    factory.SetWord(DT_FIXED_LEADER_2, 32, 300); // narrow-band bin 1 at 3 m
    CEns ens = Build(factory);

    FakeChart mag(CHART_KIND_MAG_DIR_BOTH, 2, 0.0, 2000.0);
    mag.Draw(ens);
    EXPECT_EQ(mag.Series(1).x.size(), 30u);
    EXPECT_EQ(mag.Series(3).x.size(), 20u);
    EXPECT_EQ(mag.Series(3).points, 20);
    EXPECT_DOUBLE_EQ(mag.Series(1).x[0], 10.0);
    // 300 cm from the narrow-band leader plus the transducer depth of 400 cm; the first set starts
    // at 600 + 400 cm.
    EXPECT_DOUBLE_EQ(mag.Series(3).x[0], 7.0);
    EXPECT_EQ(mag.Series(4).y.size(), 20u);

    FakeChart quality(CHART_KIND_QUALITY_BOTH, 2, 0.0, 256.0);
    quality.Draw(ens);
    for (int s = 1; s <= 6; ++s) {
        // Series 1 to 3 belong to the first set and 4 to 6 to the second.
        const std::size_t bins = s <= 3 ? 30u : 20u;
        EXPECT_EQ(quality.Series(s).x.size(), bins) << s;
        EXPECT_EQ(quality.Series(s).y.size(), bins) << s;
        EXPECT_EQ(quality.Series(s).points, static_cast<int>(bins)) << s;
    }
    // The second narrow-band bin, one spacing of 4 m below 7 m.
    EXPECT_DOUBLE_EQ(quality.Series(4).x[1], 11.0);
    // Transformed: percent good 1 + 4 = 200 %, at 2.56 counts per percent.
    EXPECT_DOUBLE_EQ(quality.Series(6).y[0], 512.0);
}

// A zero counts as no reading from that beam, so it is left out of both the sum and the divisor.
TEST(ChartEnsTest, DataQualityAveragesTheBeamsAndScalesPercentGood)
{
    EnsembleOptions o;
    o.coordTransform = COORD_BEAM;
    EnsembleFactory factory(o);
    // The mean of 100 and 50 is 75; counting the two zeros would give 37.5.
    factory.Amplitude(0, 0, 100).Amplitude(0, 1, 0).Amplitude(0, 2, 50).Amplitude(0, 3, 0);
    for (int beam = 0; beam < 4; ++beam) {
        factory.Correlation(1, beam, 0);
        factory.PercentGood(0, beam, static_cast<BYTE>(25 * beam)); // 0 25 50 75
    }
    CEns ens = Build(factory);
    FakeChart f(CHART_KIND_QUALITY, 0, 0.0, 256.0);
    f.Draw(ens);
    EXPECT_DOUBLE_EQ(f.Series(1).y[0], 75.0);   // zeros left out
    // With no beam left there is nothing to divide by, so the bin is marked bad.
    EXPECT_EQ(f.Series(2).y[1], kBad);          // all four beams 0
    // The readings 25, 50 and 75 average 50 %. Multiplying by 2.56 puts 100 % at 256, level with
    // the top of the counts axis.
    EXPECT_DOUBLE_EQ(f.Series(3).y[0], 50.0 * 2.56);
    EXPECT_DOUBLE_EQ(f.Series(3).y[1], 100.0 * 2.56);

    // An absent data type is drawn below the axis in every bin.
    o.percentGood = false;
    CEns withoutPercentGood = Build(EnsembleFactory(o));
    // The same chart is drawn again, so the earlier percent good values must be replaced, not left
    // standing.
    f.Draw(withoutPercentGood);
    EXPECT_THAT(f.Series(3).y, testing::Each(kBad));

    // Not a value window: zooming keeps the counts axis and still replots.
    f.fake->ClearLog();
    f.chart->ZoomValueIn(ens);
    f.chart->ShiftValueUp(ens);
    EXPECT_EQ(f.chart->m_dValueMin, 0.0);
    EXPECT_EQ(f.chart->m_dValueMax, 256.0);
    EXPECT_TRUE(f.LogHas("Data.Y(3)"));
}

// A cell count of 12 differs from the 30 bins of the main profile, so the chart must take its
// count and positions from the vertical-beam leader.
TEST(ChartEnsTest, VerticalBeamKindsUseTheVerticalBeamLeader)
{
    EnsembleOptions o;
    o.coordTransform = COORD_EARTH;
    o.verticalBeam = true;
    o.verticalBeamCells = 12;
    CEns ens = Build(EnsembleFactory(o));

    FakeChart quality(CHART_KIND_VB_QUALITY, 0, 0.0, 256.0);
    quality.Draw(ens);
    ASSERT_EQ(quality.Series(1).x.size(), 12u);
    // First cell 300 cm below a transducer at 400 cm, cells of 100 cm.
    EXPECT_DOUBLE_EQ(quality.Series(1).x[0], 7.0);
    EXPECT_DOUBLE_EQ(quality.Series(1).x[1], 8.0);
    EXPECT_DOUBLE_EQ(quality.Series(1).y[0], 200.0);
    EXPECT_DOUBLE_EQ(quality.Series(2).y[0], 110.0);
    // 100 percent good at 2.56 counts per percent.
    EXPECT_DOUBLE_EQ(quality.Series(3).y[0], 256.0);

    FakeChart velocity(CHART_KIND_VB_VELOCITY, 0, -1.0, 1.0);
    velocity.velUnit = VEL_UNIT_M_S;
    velocity.Draw(ens);
    EXPECT_THAT(velocity.Series(1).y, testing::SizeIs(12));
    // The fourth cell holds 13 mm/s, shown here in m/s.
    EXPECT_DOUBLE_EQ(velocity.Series(1).y[3], 0.013);
}

// The number of cells plotted is the smallest of the leader's claim, the cells the data holds and
// 255. With 20 cells held, a claim of 300 or 65535 must still give 20, so nothing is read past the
// data.
TEST(ChartEnsTest, AVerticalBeamCountBeyondTheDataPlotsOnlyTheCellsThatExist)
{
    struct Case {
        int cells;  // held by the data types
        WORD claim; // in the vertical-beam leader
        std::size_t plotted;
    };
    for (const Case& c : {Case{300, 300, 255}, Case{20, 300, 20}, Case{20, 65535, 20}}) {
        EnsembleOptions o;
        o.coordTransform = COORD_EARTH;
        o.verticalBeam = true;
        o.verticalBeamCells = c.cells;
        EnsembleFactory factory(o);
        // Written after the options are applied, so the leader's claim can differ from the number
        // of cells the factory stores.
        factory.SetWord(DT_VB_LEADER, 2, c.claim);
        CEns ens = Build(factory);
        for (int kind : {CHART_KIND_VB_QUALITY, CHART_KIND_VB_VELOCITY}) {
            FakeChart f(kind, 0, 0.0, 256.0);
            f.Draw(ens);
            EXPECT_EQ(f.Series(1).x.size(), c.plotted) << kind << " " << c.claim;
            EXPECT_EQ(f.Series(1).y.size(), c.plotted) << kind << " " << c.claim;
        }
    }
}

// Each row removes a leader that its kind needs. Plot must then leave the previous drawing alone
// and still resume repainting.
TEST(ChartEnsTest, AMissingLeaderDrawsNothingAndEndsTheSuspension)
{
    struct Case {
        int kind;
        WORD removed;
    };
    for (const Case& c : {Case{CHART_KIND_VELOCITY, DT_VARIABLE_LEADER}, Case{CHART_KIND_MAG_DIR, DT_FIXED_LEADER},
                          Case{CHART_KIND_QUALITY_BOTH, DT_FIXED_LEADER_2}, Case{CHART_KIND_VB_VELOCITY, DT_VARIABLE_LEADER},
                          Case{CHART_KIND_MAG_DIR_BOTH, DT_VARIABLE_LEADER}}) {
        SCOPED_TRACE(c.kind);
        EnsembleOptions o;
        o.coordTransform = COORD_EARTH;
        o.secondSet = true;
        o.verticalBeam = true;
        CEns good = Build(EnsembleFactory(o));
        FakeChart f(c.kind, 2, 0.0, 256.0);
        // The kinds that draw one set need a single band, since with band 2 they would have no
        // series to compare. The others keep 2.
        f.chart->m_nBand = c.kind == CHART_KIND_MAG_DIR || c.kind == CHART_KIND_VELOCITY ? 0 : 2;
        f.Draw(good);
        // A full copy, because the state behind State() changes with later calls.
        const chart2d::State before = f.State();

        CEns broken = Build(EnsembleFactory(o).Remove(c.removed));
        // The remaining ensemble has a correct checksum, so it is the absent leader that stops the
        // drawing.
        ASSERT_TRUE(broken.is_valid());
        f.fake->ClearLog();
        // Puts the control in the state a successful ConfigureKind leaves behind, which Plot has
        // to undo even when it draws nothing.
        f.chart->SetRepaintSuspended(true);
        f.chart->Plot(broken);
        f.chart->ShiftValueUp(broken);
        EXPECT_FALSE(f.State().repaintSuspended);
        EXPECT_EQ(f.State().headerText, before.headerText);
        // Matches any call that writes series data; the loop below then confirms that the old
        // values are still there.
        EXPECT_FALSE(f.LogHas("Data."));
        for (std::size_t s = 0; s < before.series.size(); ++s)
            EXPECT_EQ(f.State().series[s].y, before.series[s].y);
    }

    // Kind 1 and an invalid ensemble only end the suspension.
    FakeChart empty(CHART_KIND_EMPTY);
    CEns ens = Earth();
    empty.chart->Plot(ens);
    EXPECT_THAT(empty.fake->Log(), ElementsAre("Control.RepaintSuspended=0"));
    FakeChart velocity(CHART_KIND_VELOCITY);
    // A default-constructed ensemble holds no data, which is enough to make it invalid.
    CEns invalid;
    velocity.chart->Plot(invalid);
    EXPECT_THAT(velocity.fake->Log(), ElementsAre("Control.RepaintSuspended=0"));
}

TEST(ChartEnsTest, ValueStepsStopAtZero)
{
    struct Case {
        int kind;
        double offset, span;
        bool up;
        double expected;
    };
    for (const Case& c : {Case{CHART_KIND_VELOCITY, 0.1, 1.0, false, 0.0}, Case{CHART_KIND_VELOCITY, 0.0, 1.0, false, -0.25},
                          Case{CHART_KIND_VELOCITY, -0.1, 1.0, true, 0.0}, Case{CHART_KIND_VELOCITY, 0.5, 1.0, true, 0.75},
                          Case{CHART_KIND_MAG_DIR, 100.0, 1000.0, false, 0.0},
                          Case{CHART_KIND_VB_VELOCITY, -2.0, 4.0, true, -1.0}}) {
        FakeChart f(c.kind);
        f.chart->SetValueRange(c.offset, c.span);
        c.up ? f.chart->StepValueUp() : f.chart->StepValueDown();
        double offset, span;
        // Both arguments are filled in by the call, which is why they are left unset above.
        f.chart->GetValueRange(offset, span);
        EXPECT_DOUBLE_EQ(offset, c.expected) << c.kind << " " << c.offset;
        EXPECT_DOUBLE_EQ(span, c.span);
    }
    FakeChart symmetric(CHART_KIND_VELOCITY);
    symmetric.chart->SetValueRange(0.5, 2.0);
    // For velocity the axis reaches one span to either side of the offset: 0.5 - 2 to 0.5 + 2. Its
    // full width is therefore twice the span.
    EXPECT_EQ(symmetric.chart->m_dValueMin, -1.5);
    EXPECT_EQ(symmetric.chart->m_dValueMax, 2.5);
    FakeChart oneSided(CHART_KIND_MAG_DIR);
    oneSided.chart->SetValueRange(0.5, 2.0);
    // A magnitude cannot be negative, so its axis starts at the offset and reaches one span
    // upwards.
    EXPECT_EQ(oneSided.chart->m_dValueMin, 0.5);
    EXPECT_EQ(oneSided.chart->m_dValueMax, 2.5);
}

// Spans move along a 1, 2, 5 series, and a change of unit converts the range and then snaps it to
// that series.
TEST(ChartEnsTest, SpansAndUnitsSnapToNiceScales)
{
    FakeChart f(CHART_KIND_VELOCITY);
    f.velUnit = VEL_UNIT_M_S;
    f.chart->SetValueRange(0.0, 1.0);
    f.chart->NarrowValueSpan();
    // With the offset at 0 the axis maximum equals the span, so it shows the snapped value
    // directly: 1 narrows to 0.5, then widens to 1 and to 2.
    EXPECT_EQ(f.chart->m_dValueMax, 0.5);
    f.chart->WidenValueSpan();
    f.chart->WidenValueSpan();
    EXPECT_EQ(f.chart->m_dValueMax, 2.0);

    // 10 to 110 m in feet: 328 ft nearest 200, starting at 32.8 ft rounded
    // to a quarter of 200.
    FakeChart depth(CHART_KIND_VELOCITY);
    depth.chart->SetDepthRange(10.0, 100.0);
    depth.depthUnit = DEPTH_UNIT_FT;
    // The argument is the old unit. The new one is read from the member, so that has to be
    // assigned before the call.
    depth.chart->ChangeDepthUnit(DEPTH_UNIT_M);
    // Steps of a quarter of 200 are 50, and 32.8 is nearer to 50 than to 0. The maximum is then 50
    // + 200.
    EXPECT_DOUBLE_EQ(depth.chart->m_dDepthMin, 50.0);
    EXPECT_DOUBLE_EQ(depth.chart->m_dDepthMax, 250.0);

    FakeChart velocity(CHART_KIND_VELOCITY);
    velocity.chart->SetValueRange(500.0, 1000.0);
    velocity.velUnit = VEL_UNIT_M_S;
    velocity.chart->ChangeVelocityUnit(VEL_UNIT_MM_S);
    double offset, span;
    velocity.chart->GetValueRange(offset, span);
    // 500 and 1000 mm/s become 0.5 and 1 m/s. The span is already a round one and the offset a
    // multiple of its quarter, so neither is moved further.
    EXPECT_DOUBLE_EQ(offset, 0.5);
    EXPECT_DOUBLE_EQ(span, 1.0);

    // The counts axes keep their range.
    FakeChart counts(CHART_KIND_QUALITY, 0, 0.0, 256.0);
    counts.velUnit = VEL_UNIT_M_S;
    counts.chart->ChangeVelocityUnit(VEL_UNIT_MM_S);
    counts.chart->NarrowValueSpan();
    EXPECT_EQ(counts.chart->m_dValueMax, 256.0);
}
