// Profile views in a test child frame (offscreen): one view of every chart
// kind, fed by the raw display feed from a recorded run, or handed an
// ensemble directly for the rules of the first set-up and the hints.

#include "display/views/ProfileView.h"

#include "app/PlaybackDoc.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "platform/ui/Chart2D.h"
#include "tests/display/views/ProfileTestFrame.h"
#include "tests/support/EnsFiles.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::ProcessEventsUntil;

namespace {

// Fixture with a program frame whose child frame holds one view per entry of kViews; the index
// passed to View, Chart or Give is the place in that table. m_world has to stay ahead of m_doc and
// m_frame, because both are initialised from it. They are null when the document or its frame
// could not be opened, so the tests assert m_frame before they use a view.
class ProfileViewTest : public testing::Test {
protected:
    CProfileView& View(int i) { return *m_frame->View(i); }
    // Returns the live state of the chart, not a copy, so a test that compares before and after
    // has to copy the text. The cast throws if the control is not a CChart2D.
    const chart2d::State& Chart(int i) { return dynamic_cast<CChart2D&>(View(i).m_chart.GetControl()).GetState(); }
    // Hands the view an ensemble as a feed would and lets it draw.
    void Give(int i, const CEns& ens)
    {
        // Stored first, since the handler works on m_ens; no feed thread is involved.
        View(i).m_ens = ens;
        View(i).OnNewEnsemble(0, 0);
    }
    COptions& Options() { return *m_doc->m_pOptions; }

    ProfileFrameWorld m_world;
    ProfileTestDoc* m_doc = m_world.m_doc;
    ProfileTestFrame* m_frame = m_world.m_frame;
};

} // namespace

// Runs the whole path: three ensembles go to a file, the raw feed thread reads them, and the views
// are checked once the last one has arrived.
TEST_F(ProfileViewTest, EveryKindShowsTheRecordedRunFromTheRawFeed)
{
    ASSERT_NE(m_frame, nullptr);
    testsupport::TempDir dir;
    const CDeployFileName name = testsupport::StageDeployName(dir);
    {
        testsupport::EnsFileWriter writer(name, "ENR");
        for (DWORD n = 1; n <= 3; ++n)
            ASSERT_TRUE(writer.Write(Numbered(70000 + n)));
    }
    // This event is manual-reset, so the stop request stays set once it is made.
    CEvent stop(FALSE, TRUE);
    CEvent done;
    ASSERT_TRUE(m_frame->StartViewThread(VIEW_KIND_RAW, &stop, &done, name, FileOpenMode{33, 0, 1u << 20}, m_doc));
    const auto allShowTheLast = [&] {
        for (int i = 0; i < kViewCount; ++i) {
            if (Chart(i).headerText.find(" - Ens 70003,") == std::string::npos)
                return false;
        }
        return true;
    };
    const bool shown = ProcessEventsUntil(allShowTheLast, std::chrono::seconds(10));
    // The thread was given pointers to the two local events. It is stopped and awaited before the
    // assertion on shown, because a failed ASSERT returns at once and would destroy the events
    // while the thread still runs.
    stop.SetEvent();
    EXPECT_TRUE(done.Lock(5000));
    m_frame->m_rawThread.WaitUntilFinished();
    ASSERT_TRUE(shown);

    for (int i = 0; i < kViewCount; ++i) {
        SCOPED_TRACE(kViews[i].title);
        const chart2d::State& s = Chart(i);
        EXPECT_EQ(s.headerText.rfind(std::string(kViews[i].title) + " - Ens 70003,   05 Mar 2024", 0), 0u);
        EXPECT_FALSE(s.repaintSuspended);
        ASSERT_FALSE(s.series.empty());
        // The cell counts come from RunOptions: 10 for the vertical beam, 15 for the second set
        // and 20 for the first. The comparison relies on the vertical-beam kinds being numbered
        // after the others; the combined charts expect 20 because their first series is the broad
        // band.
        const std::size_t bins = kViews[i].kind >= CHART_KIND_VB_QUALITY ? 10u : kViews[i].band == 1 ? 15u : 20u;
        EXPECT_EQ(s.series[0].y.size(), bins);
        EXPECT_NE(s.series[0].y[0], -32768.0);
    }
    // The combined charts draw the narrow band beside the broad one.
    EXPECT_EQ(Chart(7).series.size(), 4u);
    EXPECT_EQ(Chart(7).series[2].x.size(), 15u);
    EXPECT_EQ(Chart(8).series.size(), 6u);
    EXPECT_EQ(Chart(8).series[5].y.size(), 15u);
    // The scales came from the first ensemble, once for the frame.
    EXPECT_EQ(m_frame->m_bScalesFromData, 1);
    EXPECT_EQ(View(0).m_chart.m_dDepthMin, m_frame->m_scales.m_dDepthOffset);
    EXPECT_EQ(View(6).m_chart.m_dDepthMax, m_frame->m_scales.m_dDepthOffset + m_frame->m_scales.m_dDepthSpan);
}

TEST_F(ProfileViewTest, TheFirstEnsembleSetsTheFramesScales)
{
    ASSERT_NE(m_frame, nullptr);
    Options().RefVelUnitDepth = DEPTH_UNIT_M;
    Options().RefVelUnitVel = VEL_UNIT_M_S;
    // 30 cells of 1 m, bin 1 at 2 m below a transducer at 5 m: top 5.0,
    // range 32.0, drawn over 0 to 50 m.
    EnsembleOptions o = RunOptions();
    o.bins = 30;
    o.binLength = 100;
    o.bin1Distance = 200;
    EnsembleFactory f(o);
    f.SetWord(DT_VARIABLE_LEADER, 16, 50);
    Give(0, Build(f));
    EXPECT_EQ(m_frame->m_bScalesFromData, 1);
    EXPECT_DOUBLE_EQ(m_frame->m_scales.m_dDepthSpan, 50.0);
    EXPECT_DOUBLE_EQ(m_frame->m_scales.m_dDepthOffset, 0.0);
    EXPECT_DOUBLE_EQ(m_frame->m_scales.m_dVelSpan, 1.0);
    EXPECT_DOUBLE_EQ(View(0).m_chart.m_dDepthMax, 50.0);
    // The value axis is symmetrical: a velocity span of 1 around offset 0 runs from -1 to 1.
    EXPECT_DOUBLE_EQ(View(0).m_chart.m_dValueMin, -1.0);
    // The data-quality and vertical-beam charts have axes of their own.
    Give(2, Build(f));
    EXPECT_DOUBLE_EQ(View(2).m_chart.m_dValueMax, 256.0);
    Give(4, Build(f));
    EXPECT_DOUBLE_EQ(View(4).m_chart.m_dValueMax, 1.0);

    // Later views share the frame's scales; hint 7 takes them anew.
    m_frame->m_scales.m_dDepthSpan = 20.0;
    // The altered span of 20 tells sharing from recomputing, as this ensemble would otherwise give
    // 50 again.
    Give(1, Build(f));
    EXPECT_DOUBLE_EQ(View(1).m_chart.m_dDepthMax, 20.0);
    // The hint clears the frame's flag, so the next ensemble works the scales out afresh and
    // replaces the altered 20.
    View(1).OnUpdate(nullptr, HINT_DISPLAYS_STARTED, nullptr);
    EXPECT_EQ(m_frame->m_bScalesFromData, 0);
    Give(1, Build(f));
    EXPECT_DOUBLE_EQ(View(1).m_chart.m_dDepthMax, 50.0);
}

// View 1 starts as a magnitude and direction chart and turns into a component chart when it meets
// beam velocities. The change lasts: after a fresh set-up, an ensemble in earth coordinates
// renames the series but the kind stays.
TEST_F(ProfileViewTest, AVelocityViewInBeamCoordinatesStaysAComponentChart)
{
    ASSERT_NE(m_frame, nullptr);
    EnsembleOptions beam = RunOptions();
    beam.coordTransform = COORD_BEAM;
    Give(1, Numbered(1, beam));
    EXPECT_EQ(View(1).m_nChartKind, CHART_KIND_VELOCITY);
    EXPECT_EQ(Chart(1).labels, (std::vector<std::string>{"Beam 1", "Beam 2", "Beam 3", "Beam 4"}));
    View(1).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    Give(1, Numbered(2));
    EXPECT_EQ(View(1).m_nChartKind, CHART_KIND_VELOCITY);
    EXPECT_EQ(Chart(1).labels, (std::vector<std::string>{"East", "North", "Up", "Error"}));
}

TEST_F(ProfileViewTest, EnsemblesWithoutTheKindsDataChangeNothing)
{
    ASSERT_NE(m_frame, nullptr);
    for (int i = 0; i < kViewCount; ++i)
        Give(i, Numbered(1));

    // Percent good alone is enough for data quality.
    EnsembleFactory onlyPercentGood(RunOptions());
    onlyPercentGood.EnsembleNumber(2).Remove(DT_CORRELATION).Remove(DT_AMPLITUDE);
    Give(2, Build(onlyPercentGood));
    EXPECT_NE(Chart(2).headerText.find("Ens 2,"), std::string::npos);

    struct Case {
        int view;
        std::function<void(EnsembleFactory&)> change;
    };
    const Case cases[] = {
        {3, [](EnsembleFactory& f) { f.Remove(DT_VB_CORRELATION).Remove(DT_VB_AMPLITUDE).Remove(DT_VB_PERCENT_GOOD); }},
        {4, [](EnsembleFactory& f) { f.Remove(DT_VB_VELOCITY); }},
        // The combined velocity needs both sets transformed.
        {7, [](EnsembleFactory& f) { f.SetByte(DT_FIXED_LEADER_2, 25, COORD_BEAM); }},
        {1, [](EnsembleFactory& f) { f.Remove(DT_VARIABLE_LEADER); }},
        {0, [](EnsembleFactory& f) { f.Remove(DT_VELOCITY); }},
    };
    for (const Case& c : cases) {
        // Each case spoils the data that one view needs and leaves the rest as built, so an
        // unchanged header is due to that change alone.
        EnsembleFactory f(RunOptions());
        f.EnsembleNumber(3).EnsembleNumber(3, 1);
        c.change(f);
        const std::string before = Chart(c.view).headerText;
        Give(c.view, Build(f));
        EXPECT_EQ(Chart(c.view).headerText, before) << kViews[c.view].title;
    }

    // Without narrow-band data the narrow-band and combined views stay.
    m_frame->m_nDataKind = 0;
    // The ensemble still carries its second set; it is the frame's data kind that holds these four
    // views back. View 0 is the counter-check that such an ensemble still reaches a broad-band
    // chart.
    for (int i : {5, 6, 7, 8}) {
        const std::string before = Chart(i).headerText;
        Give(i, Numbered(4));
        EXPECT_EQ(Chart(i).headerText, before) << kViews[i].title;
    }
    Give(0, Numbered(4));
    EXPECT_NE(Chart(0).headerText.find("Ens 4,"), std::string::npos);
}

// Out of sight, a view keeps the newest ensemble its chart can show and
// draws it once it is shown again.
TEST_F(ProfileViewTest, AViewOutOfSightDrawsTheNewestEnsembleWhenShown)
{
    ASSERT_NE(m_frame, nullptr);
    Give(0, Numbered(1));
    ASSERT_NE(Chart(0).headerText.find("Ens 1,"), std::string::npos);
    View(0).ShowWindow(SW_HIDE);
    Give(0, Numbered(2));
    Give(0, Numbered(3));
    // Ensemble 4 is newer but has no velocity, so it must not push ensemble 3 out of its waiting
    // place.
    EnsembleFactory noVelocity(RunOptions());
    noVelocity.EnsembleNumber(4).EnsembleNumber(4, 1).Remove(DT_VELOCITY);
    Give(0, Build(noVelocity));
    EXPECT_NE(Chart(0).headerText.find("Ens 1,"), std::string::npos) << Chart(0).headerText;
    EXPECT_TRUE(View(0).IsPlotPending());

    View(0).ShowWindow(SW_SHOW);
    EXPECT_FALSE(View(0).IsPlotPending());
    EXPECT_NE(Chart(0).headerText.find("Ens 3,"), std::string::npos) << Chart(0).headerText;

    // A chart set up again while out of sight shows no older ensemble.
    View(0).ShowWindow(SW_HIDE);
    // Ensemble 5 is waiting when the units change; the hint drops it, so showing the view must not
    // bring it up.
    Give(0, Numbered(5));
    m_doc->UpdateAllViews(nullptr, HINT_UNITS_CHANGED);
    View(0).ShowWindow(SW_SHOW);
    EXPECT_EQ(Chart(0).headerText.find("Ens 5,"), std::string::npos) << Chart(0).headerText;
}

TEST_F(ProfileViewTest, AChartThatCannotBeSetUpShowsItsMessageOverTheFallbackRange)
{
    ASSERT_NE(m_frame, nullptr);
    // Ship coordinates pass the view's test of the combined velocity but not
    // the chart's.
    EnsembleOptions ship = RunOptions();
    ship.coordTransform = COORD_SHIP;
    // A fallback of 0 counts as not set and gives 3000; a positive one is used as it is, here 500,
    // on both sides of zero.
    for (double fallback : {0.0, 500.0}) {
        View(7).m_dFallbackRange = fallback;
        View(7).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
        Give(7, Numbered(1, ship));
        const double expected = fallback > 0.0 ? fallback : 3000.0;
        EXPECT_EQ(View(7).m_chart.m_nKind, CHART_KIND_EMPTY);
        EXPECT_DOUBLE_EQ(View(7).m_chart.m_dValueMin, -expected);
        EXPECT_DOUBLE_EQ(View(7).m_chart.m_dValueMax, expected);
        EXPECT_EQ(Chart(7).headerText, "BB/NB Velocity Error: Ensemble not in Earth coords");
        // The failed set-up must also end the pause in repainting, or the message would not
        // appear.
        EXPECT_FALSE(Chart(7).repaintSuspended);
    }
}

TEST_F(ProfileViewTest, AReferenceChangeRedrawsWithTheNewReferenceOnly)
{
    ASSERT_NE(m_frame, nullptr);
    Options().RefVelSelect = REF_VEL_NONE;
    m_frame->SetDisplayUnits(VEL_UNIT_MM_S, DEPTH_UNIT_M);
    const CEns taken = Numbered(1);
    Give(0, taken);
    const double east = Chart(0).series[0].y[0];
    EXPECT_EQ(east, testsupport::DefaultVelocity(0, 0));
    EXPECT_NE(Chart(0).axes[chart2d::kAxisY].title.find("Ref: None"), std::string::npos);

    Options().RefVelSelect = REF_VEL_BOTTOM_TRACK;
    // The expected value is worked out on a separate ensemble with the document's own reference.
    // It must differ from the plain value, or the comparison below would prove nothing.
    CEns expected = taken;
    m_doc->ApplyReferenceVelocity(expected);
    CProfileVelocity velocity(TRUE);
    expected >> velocity;
    const double referenced = velocity.GetVelocity(0, 0);
    ASSERT_NE(referenced, east);
    // Sending the hint twice catches a reference applied on top of an already referenced ensemble:
    // the second pass would shift the value again.
    for (int twice = 0; twice < 2; ++twice) {
        View(0).OnUpdate(nullptr, HINT_REF_VELOCITY, nullptr);
        EXPECT_EQ(Chart(0).series[0].y[0], referenced);
        EXPECT_NE(Chart(0).axes[chart2d::kAxisY].title.find("Ref: Bot Trk"), std::string::npos);
        EXPECT_FALSE(Chart(0).repaintSuspended);
    }
    // The view keeps the ensemble as it was taken.
    CProfileVelocity kept(TRUE);
    View(0).m_ens >> kept;
    EXPECT_EQ(kept.GetVelocity(0, 0), testsupport::DefaultVelocity(0, 0));
}

TEST_F(ProfileViewTest, AUnitChangeOnTheReferencePageRescalesTheChart)
{
    ASSERT_NE(m_frame, nullptr);
    Give(0, Numbered(1));
    View(0).m_chart.SetDepthRange(10.0, 100.0);
    View(0).m_chart.SetValueRange(0.0, 1000.0);
    CVelRefPP& page = Options().m_VelRefPP;
    // The page keeps the units the ranges were given in and the frame gets the new ones;
    // converting the ranges takes both.
    page.m_nPrevDepthUnit = DEPTH_UNIT_M;
    page.m_nPrevVelUnit = VEL_UNIT_MM_S;
    m_frame->SetDisplayUnits(VEL_UNIT_M_S, DEPTH_UNIT_FT);
    View(0).OnUpdate(nullptr, HINT_REF_DEPTH_UNIT, nullptr);
    // 10 to 100 m is about 33 to 328 ft, but the chart goes to a round start and span, 50 and 200
    // ft, rather than to the exact ends. The upper velocity limit of 1000 mm/s comes out as 1 m/s.
    EXPECT_DOUBLE_EQ(View(0).m_chart.m_dDepthMin, 50.0);
    EXPECT_DOUBLE_EQ(View(0).m_chart.m_dDepthMax, 250.0);
    EXPECT_DOUBLE_EQ(View(0).m_chart.m_dValueMax, 1.0);
    EXPECT_EQ(Chart(0).axes[chart2d::kAxisX].title, "Depth (ft)");
    EXPECT_NE(Chart(0).axes[chart2d::kAxisY].title.find("Velocity (m/s)"), std::string::npos);

    // Without an ensemble the chart waits for the next one.
    View(2).OnUpdate(nullptr, HINT_REF_VELOCITY, nullptr);
    EXPECT_FALSE(View(2).m_bChartReady);
}

TEST_F(ProfileViewTest, HintZeroOnlyRepaintsOutsidePlayback)
{
    ASSERT_NE(m_frame, nullptr);
    Give(0, Numbered(1));
    // Stored without calling the handler, so the header tells whether the hint drew from m_ens.
    View(0).m_ens = Numbered(2);
    View(0).OnUpdate(nullptr, HINT_REDRAW, nullptr);
    EXPECT_NE(Chart(0).headerText.find("Ens 1,"), std::string::npos);
    m_doc->m_bPlaybackFileOpen = 1;
    View(0).OnUpdate(nullptr, HINT_REDRAW, nullptr);
    EXPECT_NE(Chart(0).headerText.find("Ens 2,"), std::string::npos);
}

TEST_F(ProfileViewTest, ActivationMakesTheProfilesTheGraphBarsTarget)
{
    ASSERT_NE(m_frame, nullptr);
    m_frame->m_targets.clear();
    View(3).OnActivateView(TRUE, &View(3), nullptr);
    // Losing activation must not name a target, so the list still has one entry.
    View(3).OnActivateView(FALSE, nullptr, &View(3));
    EXPECT_EQ(m_frame->m_targets, std::vector<int>{CProfileView::GRAPH_TARGET_PROFILES});

    // A click on the chart focuses the view, which becomes the active one.
    m_frame->m_targets.clear();
    QWidget* chart = dynamic_cast<CWnd&>(View(5).m_chart.GetControl()).GetWidget();
    ASSERT_NE(chart, nullptr);
    // A widget takes the keyboard focus only in an active window, and activation can arrive
    // through events, hence the wait below.
    m_world.m_main.GetMainWindow()->activateWindow();
    chart->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !m_frame->m_targets.empty(); }, std::chrono::seconds(2)));
    EXPECT_EQ(m_frame->GetActiveView(), &View(5));
    EXPECT_EQ(m_frame->m_targets, std::vector<int>{CProfileView::GRAPH_TARGET_PROFILES});
}

// Uses a world of its own with a playback document instead of the fixture. The test starts no
// feed; the views follow the ensemble the document stands on.
TEST(ProfilePlaybackTest, PlaybackViewsShowTheDocumentsCurrentEnsemble)
{
    testsupport::TempDir dir;
    const CDeployFileName name = testsupport::StageDeployName(dir);
    {
        testsupport::EnsFileWriter writer(name, "ENR");
        for (DWORD n = 1; n <= 3; ++n)
            ASSERT_TRUE(writer.Write(Numbered(n)));
    }
    CDeployFileName file = name;
    file.SetExtension("ENR");
    const std::string path = file.BuildFullPath();
    // Built after the writer is gone, because the constructor opens the file at path.
    ProfileFrameWorldOf<CPlaybackDoc> world(path.c_str());
    ASSERT_NE(world.m_frame, nullptr);
    CPlaybackDoc& doc = *world.m_doc;
    const auto header = [&](int i) {
        return dynamic_cast<CChart2D&>(world.m_frame->View(i)->m_chart.GetControl()).GetState().headerText;
    };
    // The open file stands at its start: the first step shows ensemble 1.
    doc.OnStepForward();
    doc.OnStepForward();
    for (int i = 0; i < kViewCount; ++i)
        EXPECT_NE(header(i).find(" - Ens 2,"), std::string::npos) << header(i);
    // Rewinding shows the first ensemble straight away, without a further step.
    doc.OnRewind();
    EXPECT_NE(header(0).find(" - Ens 1,"), std::string::npos) << header(0);
}
