// Contour views in a test child frame (offscreen): a broad-band and a
// narrow-band view fed by the raw display feed from a recorded run, or
// handed ensembles directly for the rules of their profiles and hints.

#include "display/views/ContourView.h"

#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "plotra/ContourInterfaces.h"
#include "plotra/Resource.h"
#include "tests/display/views/AxisLabels.h"
#include "tests/display/views/PassThroughChart.h"
#include "tests/display/views/ProfileTestFrame.h"
#include "tests/display/views/ViewTestSupport.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/gui/DialogActions.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::ProcessEventsUntil;

namespace {

// A profile as the view handed it to the chart.
struct AddedProfile {
    double x, firstBinCentre, binSize;
    std::vector<double> values;
};

// The chart's data as the view sees it, passed on to the library's, with
// the profiles it holds written down (the oldest go past the capacity).
class RecordingData : public Plotra::IContourData {
public:
    explicit RecordingData(Plotra::IContourData* real) : m_real(real) {}
    bool GetDataRange(double* a, double* b, double* c, double* d) override { return m_real->GetDataRange(a, b, c, d); }
    int GetCurrentSeries() override { return m_real->GetCurrentSeries(); }
    void SetCurrentSeries(int s) override { m_real->SetCurrentSeries(s); }
    void SetCapacity(int n) override
    {
        capacity = n;
        m_real->SetCapacity(n);
    }
    void Clear() override
    {
        held.clear();
        m_real->Clear();
    }
    bool IsEmpty() override { return m_real->IsEmpty(); }
    void SetDimensions(int c, int s, int r) override
    {
        held.clear();
        m_real->SetDimensions(c, s, r);
    }
    void SetLines(int n, const char* const* a, const COLORREF* b, const int* c) override { m_real->SetLines(n, a, b, c); }
    void AddProfileBytesMulti(double, double, double, int, const BYTE* const*, int, const double* const*, bool) override {}
    void AddProfileMulti(double, double, double, int, const double* const*, int, const double* const*, bool) override {}
    void AddProfileBytes(double, double, double, int, const BYTE*, int, const double*, bool) override {}
    void AddProfile(double x, double first, double size, int bins, const double* values, int start,
                    const double* lines, bool clearFirst) override
    {
        held.push_back(AddedProfile{x, first, size, std::vector<double>(values + start, values + start + bins)});
        if (static_cast<int>(held.size()) > capacity)
            held.erase(held.begin());
        m_real->AddProfile(x, first, size, bins, values, start, lines, clearFirst);
    }
    double GetMinValue() override { return m_real->GetMinValue(); }
    double GetMaxValue() override { return m_real->GetMaxValue(); }
    double GetFirstX() override { return m_real->GetFirstX(); }
    double GetLastX() override { return m_real->GetLastX(); }

    std::vector<AddedProfile> held;
    int capacity = 1 << 30;

private:
    Plotra::IContourData* m_real;
};

// The library's chart with its data seen through RecordingData.
class RecordingChart : public viewtest::PassThroughChart<Plotra::IContourChart> {
public:
    explicit RecordingChart(Plotra::IContourChart* real) : PassThroughChart(real), data(real->GetData()) {}
    Plotra::IBarLegend* GetBarLegend() override { return m_real->GetBarLegend(); }
    Plotra::ILineLegend* GetLineLegend() override { return m_real->GetLineLegend(); }
    Plotra::IContourData* GetData() override { return &data; }

    RecordingData data;
};

// The main hider holds a broad-band and a narrow-band contour view, both
// on the raw feed.
class ContourTestFrame : public CChildFrame {
public:
    BOOL CreateViews(LPCREATESTRUCT, CCreateContext* context) override
    {
        if (!m_wndMainHider.CreateHider(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
            return FALSE;
        for (int band = 0; band < 2; ++band) {
            auto* view = dynamic_cast<CContourView*>(
                CreatePane(m_wndMainHider, 0, band, [] { return new CContourView; }, 600, 400, context));
            if (!view)
                return FALSE;
            view->m_nBand = band;
            m_views[static_cast<size_t>(band)] = view;
            m_rawViews[static_cast<size_t>(band)] = view;
        }
        return TRUE;
    }
    CContourView* View(int band) const { return dynamic_cast<CContourView*>(m_views[static_cast<size_t>(band)]); }
};

template <class Doc>
class ContourViewTestOf : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_frame, nullptr);
        for (int band = 0; band < 2; ++band) {
            m_charts[band] = std::make_unique<RecordingChart>(View(band).m_chart.m_pChart);
            View(band).m_chart.m_pChart = m_charts[band].get();
            View(band).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
        }
    }
    void TearDown() override
    {
        // The views' own charts again, before the windows go.
        for (int band = 0; band < 2; ++band)
            if (m_charts[band] && m_frame->View(band))
                View(band).m_chart.m_pChart = m_charts[band].get() ? m_charts[band]->Real() : nullptr;
    }
    CContourView& View(int band = 0) { return *m_frame->View(band); }
    RecordingChart& Chart(int band = 0) { return *m_charts[band]; }
    RecordingData& Data(int band = 0) { return Chart(band).data; }
    const AddedProfile& Held(int i, int band = 0) { return Data(band).held.at(static_cast<size_t>(i)); }
    int Count(int band = 0) { return static_cast<int>(Data(band).held.size()); }
    Plotra::IAxis& Axis(int orientation, int band = 0) { return *Chart(band).GetPlotArea()->GetAxis(orientation, 0); }
    void Give(const CEns& ens, int band = 0)
    {
        View(band).m_ens = ens;
        View(band).OnNewEnsemble(0, 0);
    }
    void Feed(const CEns& ens, int band = 0)
    {
        m_feed.m_ens = ens;
        View(band).OnNewEnsemble(m_feed.AsWParam(), 0);
    }
    COptions& Options() { return *m_world.m_doc->m_pOptions; }

    ProfileFrameWorldOf<Doc, ContourTestFrame, CContourView> m_world;
    ContourTestFrame* m_frame = m_world.m_frame;
    viewtest::TestFeed m_feed;
    std::unique_ptr<RecordingChart> m_charts[2];
};

class ContourTestDoc : public COstrelDoc {};
// A playback document opened without a file, its current ensemble set by
// the test.
class ContourPlaybackDoc : public viewtest::TestPlaybackDoc {
public:
    BOOL OnNewDocument() override { return COstrelDoc::OnNewDocument(); }
};
using ContourViewTest = ContourViewTestOf<ContourTestDoc>;
using ContourPlaybackTest = ContourViewTestOf<ContourPlaybackDoc>;

TEST_F(ContourViewTest, TheChartHasItsFixedLookAndTitles)
{
    ASSERT_NE(m_frame, nullptr);
    RecordingChart& chart = Chart();
    EXPECT_EQ(std::string(chart.GetTitle()->GetText()).rfind("BB Velocity Mag ", 0), 0u);
    EXPECT_STREQ(chart.GetAxisLabel(0, 0)->GetText(), "Ens Num");
    EXPECT_STREQ(chart.GetAxisLabel(1, 0)->GetText(), "Depth (m)");
    EXPECT_FALSE(Axis(1).IsNormalDirection());
    EXPECT_EQ(Axis(0).GetSections(), 4);
    EXPECT_EQ(Axis(1).GetMinorTicks(), 4);
    EXPECT_EQ(chart.GetPlotArea()->GetGridStyle(), 2);
    EXPECT_FALSE(chart.GetBarLegend()->GetUseDataMinMax());
    EXPECT_EQ(chart.GetBarLegend()->GetMax(), 5.0);
    EXPECT_EQ(chart.GetBarLegend()->GetPrecision(), 3);
    EXPECT_EQ(chart.GetBarLegend()->GetLowOutlierMode(), 0);
    EXPECT_EQ(Data().capacity, 512);
    // The chart covers the view.
    RECT view, inner;
    View().GetClientRect(&view);
    CWnd::FromHandle(chart.GetHwnd())->GetClientRect(&inner);
    EXPECT_EQ(inner, view);

    // The title ends with the reference's caption.
    struct Case {
        int select, band;
        const char* title;
    };
    const Case cases[] = {{4, 1, "NB Velocity Mag - Ref: Bot Trk"}, {0, 0, "BB Velocity Mag - No ref vel"},
                          {6, 0, "BB Velocity Mag - Ref: Water layer"}, {9, 0, "BB Velocity Mag "}};
    for (const Case& c : cases) {
        Options().m_VelRefPP.RefVelSelect = c.select;
        View(c.band).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
        EXPECT_STREQ(Chart(c.band).GetTitle()->GetText(), c.title);
    }
}

TEST_F(ContourViewTest, EachNewEnsembleAddsOneMagnitudeProfileAtItsDepth)
{
    ASSERT_NE(m_frame, nullptr);
    Options().RefVelUnitDepth = DEPTH_UNIT_M;
    Options().m_VelRefPP.RefVelSelect = 0;
    EnsembleOptions o = RunOptions();
    o.bins = 4;
    o.binLength = 200;    // 2 m
    o.bin1Distance = 300; // 3 m
    EnsembleFactory f(o);
    f.EnsembleNumber(70001).SetWord(DT_VARIABLE_LEADER, 16, 45); // 4.5 m
    f.BinVelocities(0, 3000, 4000, 0, 0).BinVelocities(1, -32768, 100, 0, 0).BinVelocities(2, 0, 0, 0, 0);
    f.BinVelocities(3, -600, -800, 0, 0);
    Feed(Build(f));
    ASSERT_EQ(Count(), 1);
    const AddedProfile& p = Held(0);
    EXPECT_EQ(p.x, 70001.0);
    EXPECT_EQ(p.values, (std::vector<double>{5.0, -32768.0, 0.0, 1.0}));
    // First cell centred 3 m below a transducer at 4.5 m, cells of 2 m.
    EXPECT_DOUBLE_EQ(p.firstBinCentre, 7.5);
    EXPECT_DOUBLE_EQ(p.binSize, 2.0);
    // The depth axis is the frame's scale, here in metres.
    EXPECT_EQ(m_frame->m_bScalesFromData, 1);
    EXPECT_DOUBLE_EQ(Axis(1).GetMin(), m_frame->m_scales.m_dDepthOffset);
    EXPECT_DOUBLE_EQ(Axis(1).GetMax(), m_frame->m_scales.m_dDepthOffset + m_frame->m_scales.m_dDepthSpan);
    EXPECT_EQ(Axis(0).GetMin(), 70001.0);

    // The same ensemble again adds nothing; beam coordinates are ignored.
    Feed(Build(f));
    Give(Build(f));
    EnsembleOptions beam = RunOptions();
    beam.coordTransform = COORD_BEAM;
    Feed(Numbered(70002, beam));
    EXPECT_EQ(Count(), 1);
    Feed(Numbered(70003));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Axis(0).GetMax(), 70003.0);
}

TEST_F(ContourViewTest, AnUpLookingBandLiesAboveItsTransducerAtItsRange)
{
    ASSERT_NE(m_frame, nullptr);
    Options().RefVelUnitDepth = DEPTH_UNIT_M;
    EnsembleOptions o = RunOptions();
    o.systemConfig = static_cast<WORD>(o.systemConfig | 0x80);
    o.bins = 10;
    o.binLength = 200;    // 2 m
    o.bin1Distance = 300; // 3 m
    EnsembleFactory f(o);
    f.EnsembleNumber(7).SetWord(DT_VARIABLE_LEADER, 16, 450); // 45 m down
    Feed(Build(f));
    ASSERT_EQ(Count(), 1);
    // Ranges from the transducer, not 48 m and deeper: the transducer at
    // the foot of an axis that grows upward, every cell above it.
    EXPECT_DOUBLE_EQ(Held(0).firstBinCentre, 3.0);
    EXPECT_DOUBLE_EQ(Held(0).binSize, 2.0);
    EXPECT_STREQ(Chart().GetAxisLabel(1, 0)->GetText(), "Range (m)");
    EXPECT_TRUE(Axis(1).IsNormalDirection());
    EXPECT_DOUBLE_EQ(Axis(1).GetMin(), 0.0);
    EXPECT_GE(Axis(1).GetMax(), 3.0 + 9 * 2.0 + 1.0) << "the last cell shown whole";

    // The next deployment faces down again: depths below the surface.
    View().OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    m_frame->m_bScalesFromData = 0;
    Feed(Numbered(8));
    EXPECT_STREQ(Chart().GetAxisLabel(1, 0)->GetText(), "Depth (m)");
    EXPECT_FALSE(Axis(1).IsNormalDirection());
}

TEST_F(ContourViewTest, TheDepthAxisIsTheFramesScaleInMetres)
{
    ASSERT_NE(m_frame, nullptr);
    Options().RefVelUnitDepth = DEPTH_UNIT_FT;
    m_frame->m_bScalesFromData = 1;
    m_frame->m_scales.m_dDepthOffset = 10.0;
    m_frame->m_scales.m_dDepthSpan = 100.0;
    Feed(Numbered(5));
    // About 3.048 m to 33.528 m as they are, in four sections.
    const double foot = CUnitDepth().GetFactor(DEPTH_UNIT_FT, DEPTH_UNIT_M);
    EXPECT_NEAR(Axis(1).GetMin(), 10.0 * foot, 1e-9);
    EXPECT_NEAR(Axis(1).GetMax(), 110.0 * foot, 1e-9);
    EXPECT_EQ(Axis(1).GetSections(), 4);
    const viewtest::DrawnAxisLabels drawn = viewtest::DrawAxisLabels(Chart());
    EXPECT_EQ(viewtest::LabelLine(drawn, 1), "3 11 18 26 34");
    EXPECT_EQ(viewtest::LabelFaults(drawn, 1, Axis(1).GetMin(), Axis(1).GetMax(), false), "");
    // The frame's scales stay as they were.
    EXPECT_EQ(m_frame->m_scales.m_dDepthSpan, 100.0);
}

TEST_F(ContourViewTest, EnsembleNumbersRunFromTheFirstProfileToTheLastInLabelsThatNeverRepeat)
{
    ASSERT_NE(m_frame, nullptr);
    struct Case {
        DWORD profiles;
        const char* labels;
    };
    const Case cases[] = {
        {2, "1 2"},
        {4, "1 2 3 4"},
        {6, "1 2 4 5 6"},
        {10, "1 3 6 8 10"},
        {14, "1 4 8 11 14"},
        // One profile: a range without width, every tick on its number.
        {1, "1 1 1 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profiles << " profiles");
        View().OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
        for (DWORD n = 1; n <= c.profiles; ++n)
            Feed(Numbered(n));
        EXPECT_EQ(Axis(0).GetMin(), 1.0);
        EXPECT_EQ(Axis(0).GetMax(), static_cast<double>(c.profiles));
        const viewtest::DrawnAxisLabels drawn = viewtest::DrawAxisLabels(Chart());
        EXPECT_EQ(viewtest::LabelLine(drawn, 0), c.labels);
        EXPECT_EQ(viewtest::LabelFaults(drawn, 0, Axis(0).GetMin(), Axis(0).GetMax(), true, c.profiles == 1), "");
    }
}

TEST_F(ContourViewTest, AZoomedEnsembleAxisKeepsALabelAtEveryTick)
{
    ASSERT_NE(m_frame, nullptr);
    for (DWORD n = 140; n <= 160; ++n)
        Feed(Numbered(n));
    ASSERT_EQ(Axis(0).GetMin(), 140.0);
    ASSERT_EQ(Axis(0).GetMax(), 160.0);
    // Zoom X In (the chart's command, also Shift+Left) halves the range
    // about 150: within a unit the labels repeat, each its tick's value.
    CWnd* chart = CWnd::FromHandle(Chart().GetHwnd());
    for (int zoom = 0; zoom <= 40; ++zoom) {
        if (zoom > 0)
            chart->SendMessage(WM_COMMAND, Plotra::ID_ZOOM_X_IN);
        const viewtest::DrawnAxisLabels drawn = viewtest::DrawAxisLabels(Chart());
        EXPECT_EQ(drawn.labels[0].size(), 5u) << "after " << zoom;
        EXPECT_EQ(viewtest::LabelFaults(drawn, 0, Axis(0).GetMin(), Axis(0).GetMax(), true, true), "")
            << "after " << zoom << ": " << viewtest::LabelLine(drawn, 0);
    }
    EXPECT_LT(Axis(0).GetMax() - Axis(0).GetMin(), 1e-9) << "the zooms reached the chart";
}

TEST_F(ContourViewTest, The513thProfileDropsTheFirst)
{
    ASSERT_NE(m_frame, nullptr);
    EnsembleOptions o = RunOptions();
    o.bins = 3;
    for (DWORD n = 1; n <= 513; ++n)
        Feed(Numbered(100 + n, o));
    EXPECT_EQ(Count(), 512);
    EXPECT_EQ(Axis(0).GetMin(), 102.0);
    EXPECT_EQ(Axis(0).GetMax(), 613.0);
    EXPECT_EQ(Axis(0).GetSections(), 4);
}

TEST_F(ContourViewTest, ARestartedNumberingIsTheNextColumnWhileCollecting)
{
    ASSERT_NE(m_frame, nullptr);
    for (DWORD n : {500u, 501u, 1u, 2u})
        Feed(Numbered(n));
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(Held(2).x, 502.0);
    EXPECT_EQ(Held(3).x, 503.0);
    EXPECT_EQ(Axis(0).GetMax(), 503.0);
    EXPECT_EQ(Axis(0).GetSections(), 3);
    // A repeat of the newest still adds nothing.
    Feed(Numbered(2));
    EXPECT_EQ(Count(), 4);
}

TEST_F(ContourViewTest, SectionsSetOnThePlotAreaPageStayUntilTheChartIsSetUpAgain)
{
    ASSERT_NE(m_frame, nullptr);
    // What the user types in the X and the Y sections fields of the chart's
    // Plot Area page before pressing OK: a count, the count the field
    // shows (the chart's own choice), or nothing.
    constexpr int kShown = -1, kUntouched = -2;
    struct Case {
        int typed[2];
        const char* what;
    };
    const Case cases[] = {
        {{8, 6}, "8 and 6"},
        {{4, 4}, "the set-up's count"},
        {{kShown, kShown}, "the chart's own counts"},
        {{kUntouched, 4}, "the depth axis only"},
        {{kUntouched, kUntouched}, "OK alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View().OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
        // Untouched, the axis takes one section a unit for a short run,
        // with the minor ticks of the set-up.
        for (DWORD n = 1; n <= 3; ++n)
            Feed(Numbered(n));
        ASSERT_EQ(Axis(0).GetSections(), 2);
        EXPECT_EQ(Axis(0).GetMinorTicks(), 4);
        int typed[2];
        for (int o = 0; o < 2; ++o)
            typed[o] = c.typed[o] == kShown ? Axis(o).GetSections() : c.typed[o];

        testsupport::RunInModalLoop([&] {
            auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            ASSERT_NE(sheet, nullptr);
            ASSERT_EQ(sheet->GetPage(4)->GetCaption(), "Plot Area");
            ASSERT_TRUE(sheet->SetActivePage(4));
            auto* page = static_cast<CDialog*>(sheet->GetActivePage());
            for (int o = 0; o < 2; ++o)
                if (typed[o] != kUntouched)
                    testsupport::Type(*page, o == 0 ? Plotra::IDC_PP_X_SECTIONS : Plotra::IDC_PP_Y_SECTIONS,
                                      std::to_string(typed[o]));
            sheet->PressButton(PSBTN_OK);
        });
        Chart().Real()->ShowProperties();
        const int shownY = Axis(1).GetSections();
        const int minor[2] = {Axis(0).GetMinorTicks(), Axis(1).GetMinorTicks()};
        for (int o = 0; o < 2; ++o) {
            if (typed[o] != kUntouched) {
                ASSERT_EQ(Axis(o).GetSections(), typed[o]) << o;
            }
        }

        // Each further profile, and the options' reference changed (the
        // chart emptied and the current ensemble added again): a count the
        // user set stays, an untouched ensemble axis goes on choosing.
        const auto expectSections = [&](int untouchedX, const char* when) {
            EXPECT_EQ(Axis(0).GetSections(), typed[0] != kUntouched ? typed[0] : untouchedX) << when;
            EXPECT_EQ(Axis(1).GetSections(), typed[1] != kUntouched ? typed[1] : shownY) << when;
            EXPECT_EQ(Axis(0).GetMinorTicks(), minor[0]) << when;
            EXPECT_EQ(Axis(1).GetMinorTicks(), minor[1]) << when;
        };
        for (DWORD n = 4; n <= 13; ++n) {
            Feed(Numbered(n));
            expectSections(n == 4 ? 3 : 4, "profiles to 13");
        }
        EXPECT_EQ(Axis(0).GetMax(), 13.0);
        View().OnUpdate(nullptr, HINT_SHIP_TRACK_OPTIONS, nullptr);
        ASSERT_EQ(Count(), 1);
        expectSections(4, "after the reference changed");

        // Set up again, the chart chooses its counts once more.
        View().OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
        EXPECT_EQ(Axis(0).GetSections(), 4);
        for (DWORD n = 20; n <= 23; ++n)
            Feed(Numbered(n));
        EXPECT_EQ(Axis(0).GetSections(), 3);
        EXPECT_EQ(Axis(0).GetMinorTicks(), 4);
        EXPECT_EQ(Axis(1).GetSections(), 4);
    }
}

TEST_F(ContourViewTest, HintsThreeAndFiveShowTheCopyWithOnlyTheNewReference)
{
    ASSERT_NE(m_frame, nullptr);
    Options().m_VelRefPP.RefVelSelect = 4; // bottom track
    EnsembleOptions o = RunOptions();
    o.bins = 2;
    EnsembleFactory f(o);
    f.EnsembleNumber(9).BinVelocities(0, 3500, 4000, 0, 0).BinVelocities(1, 500, 0, 0, 0);
    f.BottomVelocity(0, 500).BottomVelocity(1, 0);
    Feed(Build(f));
    ASSERT_EQ(Count(), 1);
    EXPECT_DOUBLE_EQ(Held(0).values[0], 5.0);
    EXPECT_DOUBLE_EQ(Held(0).values[1], 0.0);
    for (LPARAM hint : {HINT_SHIP_TRACK_OPTIONS, HINT_REF_VELOCITY, HINT_REF_VELOCITY}) {
        View().OnUpdate(nullptr, hint, nullptr);
        ASSERT_EQ(Count(), 1) << hint;
        EXPECT_DOUBLE_EQ(Held(0).values[0], 5.0) << hint;
    }
    // Without a reference the ensemble as taken.
    Options().m_VelRefPP.RefVelSelect = 0;
    View().OnUpdate(nullptr, HINT_REF_VELOCITY, nullptr);
    EXPECT_NEAR(Held(0).values[0], std::hypot(3.5, 4.0), 1e-9);
    EXPECT_STREQ(Chart().GetTitle()->GetText(), "BB Velocity Mag - No ref vel");
    // Hints 4 and 6 change nothing; hint 7 empties; hint 1 starts over.
    View().OnUpdate(nullptr, HINT_REF_DEPTH_UNIT, nullptr);
    View().OnUpdate(nullptr, HINT_REF_OTHER, nullptr);
    EXPECT_EQ(Count(), 1);
    View().OnUpdate(nullptr, HINT_DISPLAYS_STARTED, nullptr);
    EXPECT_EQ(Count(), 0);
    View().OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    EXPECT_FALSE(View().m_bInitialized);
}

TEST_F(ContourViewTest, AMissingBandChangesNothing)
{
    ASSERT_NE(m_frame, nullptr);
    m_frame->m_nDataKind = 0; // no narrow band
    Feed(Numbered(3), 1);
    EXPECT_EQ(m_feed.m_nTaken, 0);
    EXPECT_FALSE(View(1).m_bInitialized);
    // The narrow band in the second set, with data kind 2.
    m_frame->m_nDataKind = 2;
    Feed(Numbered(3), 1);
    ASSERT_EQ(Count(1), 1);
    EXPECT_EQ(Held(0, 1).values.size(), 15u);
}

TEST_F(ContourPlaybackTest, PlaybackAddsTheCurrentEnsembleAndNothingOlderUntilReset)
{
    ASSERT_NE(m_frame, nullptr);
    auto* doc = m_world.m_doc;
    doc->Current() = Numbered(20);
    View().OnUpdate(nullptr, HINT_REDRAW, nullptr);
    View().OnUpdate(nullptr, HINT_REDRAW, nullptr);
    EXPECT_EQ(Count(), 1);
    doc->Current() = Numbered(21);
    View().OnUpdate(nullptr, HINT_REDRAW, nullptr);
    EXPECT_EQ(Count(), 2);
    // An earlier ensemble adds nothing, until a reposition starts again.
    doc->Current() = Numbered(5);
    View().OnUpdate(nullptr, HINT_REDRAW, nullptr);
    EXPECT_EQ(Count(), 2);
    View().OnUpdate(nullptr, HINT_PLAYBACK_REPOSITIONED, nullptr);
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Held(0).x, 5.0);
}

TEST_F(ContourViewTest, BothViewsFollowTheRecordedRunFromTheRawFeed)
{
    ASSERT_NE(m_frame, nullptr);
    testsupport::TempDir dir;
    const CDeployFileName name = testsupport::StageDeployName(dir);
    {
        testsupport::EnsFileWriter writer(name, "ENR");
        for (DWORD n = 1; n <= 12; ++n)
            ASSERT_TRUE(writer.Write(Numbered(3000 + n)));
    }
    CEvent stop(FALSE, TRUE);
    CEvent done;
    ASSERT_TRUE(m_frame->StartViewThread(VIEW_KIND_RAW, &stop, &done, name, FileOpenMode{33, 0, 1u << 20},
                                         m_world.m_doc));
    const auto bothHaveTheLast = [&] {
        return Data(0).GetLastX() == 3012.0 && Data(1).GetLastX() == 3012.0;
    };
    const bool shown = ProcessEventsUntil(bothHaveTheLast, std::chrono::seconds(10));
    stop.SetEvent();
    EXPECT_TRUE(done.Lock(5000));
    m_frame->m_rawThread.WaitUntilFinished();
    ASSERT_TRUE(shown);
    for (int band = 0; band < 2; ++band) {
        SCOPED_TRACE(band);
        // One profile per ensemble the view saw, in order, none twice; the
        // feed may skip one when the view falls behind.
        const int count = Count(band);
        EXPECT_GE(count, 2);
        for (int i = 1; i < count; ++i)
            EXPECT_LT(Held(i - 1, band).x, Held(i, band).x);
        EXPECT_EQ(Held(0, band).x, Data(band).GetFirstX());
        EXPECT_EQ(Axis(0, band).GetMin(), Data(band).GetFirstX());
        EXPECT_EQ(Axis(0, band).GetMax(), 3012.0);
        EXPECT_EQ(Held(count - 1, band).values.size(), band == 0 ? 20u : 15u);
    }
    // Destroying a view destroys its chart, which deletes itself (the leak
    // checker of the sanitizer build sees anything left).
    const HWND chart = View(1).m_chart.m_pChart->GetHwnd();
    View(1).m_chart.m_pChart = m_charts[1]->Real();
    m_charts[1].reset();
    View(1).DestroyWindow();
    EXPECT_EQ(CWnd::FromHandle(chart), nullptr);
}

// The chart's Properties opens its sheet on the page last shown, and an
// edited title font reaches the chart.
TEST_F(ContourViewTest, PropertiesOfTheViewsChartOpenOnThePageLastShownAndApplyATitleFont)
{
    Plotra::IContourChart* chart = Chart().Real();
    constexpr int kSizeList = 1010;
    std::vector<std::string> captions;
    testsupport::RunInModalLoop([&] {
        auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            captions.push_back(sheet->GetPage(i)->GetCaption());
        ASSERT_TRUE(sheet->SetActivePage(2));
        sheet->PressButton(PSBTN_CANCEL);
    });
    chart->ShowProperties();
    EXPECT_EQ(captions, (std::vector<std::string>{"Axis Values", "Axis Labels", "Title", "Line Legend", "Plot Area",
                                                  "Contour Legend"}));
    testsupport::RunInModalLoop([&] {
        auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetActiveIndex(), 2);
        auto* page = static_cast<CDialog*>(sheet->GetActivePage());
        auto* sizes = qobject_cast<QComboBox*>(page->GetDlgItem(kSizeList));
        ASSERT_NE(sizes, nullptr);
        testsupport::Choose(*page, kSizeList, sizes->findText("18"));
        sheet->PressButton(PSBTN_OK);
    });
    chart->ShowProperties();
    EXPECT_EQ(chart->GetTitle()->GetFont()->GetSize(), 180);
}

} // namespace
