// The playback frame in the MDI area (offscreen): recorded files open in the
// band their profile sets give, with the default or the stored layout; the
// playback bar steps the views; the view-select bar's commands show and hide
// panes by the frame's rules; at the main window's first-start size every
// control of the bars can be reached.

#include "display/frames/ChildFramePlayback.h"

#include "display/frames/ChildFrameSerial.h"

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/PlaybackDoc.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "core/FixedLeader.h"
#include "display/Resource.h"
#include "display/views/ContourView.h"
#include "display/views/ProfileView.h"
#include "display/views/ShipTrkView.h"
#include "display/views/ViewIds.h"
#include "display/views/ViewListProfile.h"
#include "display/views/ViewTab.h"
#include "options/OptionCodes.h"
#include "options/Options.h"
#include "platform/Ini.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/WinApp.h"
#include "plotra/DataSets.h"
#include "plotra/XYChartInterfaces.h"
#include "tests/display/frames/FrameTestSupport.h"
#include "tests/display/frames/HiderTestSupport.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::ProcessEventsUntil;

namespace {

using namespace std::chrono_literals;

// Ensembles of both profile sets, 6 and 4 bins, in these coordinates.
EnsembleOptions BothSets(BYTE coordTransform)
{
    // The profiling mode is not set here, so the first set keeps the factory's default. Callers
    // pass 0x18 or COORD_EARTH for earth coordinates and 0x00 for beam coordinates, which decides
    // whether the combined velocity chart may show.
    EnsembleOptions o;
    o.bins = 6;
    o.secondSet = true;
    o.secondSetBins = 4;
    o.coordTransform = coordTransform;
    return o;
}

// A survey leg: every second the ship makes 2 m/s east and 1 m/s north
// over a still bottom (which the bottom track sees go the other way), and
// each ensemble carries a fix 0.0002 degree further east and 0.0001 further
// north than the one before.
constexpr double kFirstLat = 48.0;
constexpr double kFirstLon = -5.0;
// Ensembles count from 1, so n = 1 gives the first fix itself. FixLat(5) is 48.0 + 0.0001 * 4 =
// 48.0004, and FixLon(5) is -5.0 + 0.0002 * 4 = -4.9992.
double FixLat(int n) { return kFirstLat + 0.0001 * (n - 1); }
double FixLon(int n) { return kFirstLon + 0.0002 * (n - 1); }

// Has the signature of Record's `edit`, so a test passes it by name. Velocities are in mm/s,
// component 0 east and 1 north, with the sign of the bottom's apparent motion: -2000 stands for a
// ship making 2 m/s east. At one ensemble a second, each step adds 2 m east and 1 m north to a
// dead-reckoned track.
void SurveyLeg(EnsembleFactory& ensemble, int n)
{
    ensemble.BottomVelocity(0, -2000).BottomVelocity(1, -1000);
    ensemble.Nav(testsupport::FixNavBlock(FixLat(n), FixLon(n)));
}

// A single set in earth coordinates. SurveyLeg's bottom velocities go with it, since they are
// meant as east and north components rather than as values along the beams.
EnsembleOptions EarthProfiles()
{
    EnsembleOptions o;
    o.bins = 6;
    o.coordTransform = COORD_EARTH;
    return o;
}

// Stands in for a menu item or button while an update handler runs, and keeps what the handler
// asked for. A field still at -1 means the handler never set that state, which differs from 0, set
// to off.
struct Recorder : CCmdUI {
    int enabled = -1;
    int checked = -1;
    void OnEnable(BOOL on) override { enabled = on; }
    void OnSetCheck(int c) override { checked = c; }
};

// Each test records a small file, opens it through m_template and drives the frame with command
// messages, as the menus and bars would. The state file and the main window come from the base,
// which outlives the members here because members are destroyed before their base.
class PlaybackFrameTest : public frametest::MdiWorld {
protected:
    explicit PlaybackFrameTest(int width = 1200, int height = 900) : MdiWorld(width, height) {}

    // A recorded file of `count` ensembles numbered from 1, one a second;
    // `edit` changes ensemble n (from 1) before it is written.
    std::string Record(const std::string& name, int count, const EnsembleOptions& base = {},
                       const std::function<void(EnsembleFactory&, int)>& edit = {})
    {
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            // A fresh copy of `base` for each ensemble, so the number and the time are all that
            // differ between them until `edit` steps in.
            EnsembleOptions o = base;
            o.ensembleNumber = static_cast<DWORD>(i + 1);
            // The sixth field is the second and takes i as it is, with no carry into the minute. A
            // count of 60 ends at second 59; a longer file would need the minute worked out too.
            o.clock = {24, 3, 5, 12, 0, static_cast<BYTE>(i), 0};
            EnsembleFactory ensemble(o);
            // An empty std::function tests false. Calling it would throw std::bad_function_call,
            // so the default argument depends on this check.
            if (edit)
                edit(ensemble, i + 1);
            const testsupport::Bytes one = ensemble.Build();
            // The ensembles stand back to back in the string, with no header before the first and
            // nothing between them. The string is used as a byte buffer, so zero bytes inside an
            // ensemble are kept.
            bytes.append(one.begin(), one.end());
        }
        return m_data.Write(name, bytes);
    }
    CChildFramePlayback* Open(const std::string& path)
    {
        return OpenFrame<CChildFramePlayback>(*m_template, path.c_str());
    }
    void Close(CChildFramePlayback* frame) { CloseFrame(frame); }
    // SendMessage returns after the command has been handled, so a test can check the panes on its
    // next line. Work left to timers or to later layout events still needs the event loop to run.
    static void Command(CChildFramePlayback* frame, UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    // Asks the frame about one command the way a menu does when it opens. TRUE has DoUpdate
    // disable a command without a handler, so `enabled` FALSE covers both a refusal and a missing
    // handler.
    static Recorder Update(CChildFramePlayback* frame, UINT id)
    {
        Recorder ui;
        ui.m_nID = id;
        ui.DoUpdate(frame, TRUE);
        return ui;
    }
    static bool Shown(CChildFramePlayback* frame, PlaybackView view)
    {
        return frame->m_wndMainHider.IsPaneShown(frame->GetView(view));
    }
    // The temporary stream is closed at the end of the statement, so the text is complete on disk
    // before the next Open reads it. Earlier contents are replaced. Call it with no playback frame
    // open, since a closing frame saves its own layout to this same file.
    void WriteState(const std::string& text) { std::ofstream(m_stateFile) << text; }

    // Catches message boxes raised during a test. Tests that expect a file to open or play
    // silently check at their end that Texts() is empty.
    testsupport::MessageBoxRecorder m_boxes{IDOK};
    testsupport::TempDir m_data;
    std::unique_ptr<CMultiDocTemplate> m_template =
        CMultiDocTemplate::Make<CPlaybackDoc, CChildFramePlayback, CProfileView>(IDR_DOCUMENT);
};

// The main window at the size it first starts with on a wide screen.
class PlaybackFrameAtFirstSizeTest : public PlaybackFrameTest {
protected:
    // FirstSize has to be static: it is called to make the base's arguments, before the base
    // exists, when no non-static member function may be called yet.
    PlaybackFrameAtFirstSizeTest() : PlaybackFrameTest(FirstSize().width, FirstSize().height) {}
    static DefaultPlacement FirstSize()
    {
        const RECT wide{0, 0, 1920, 1080};
        return ComputeDefaultPlacement(&wide, 0, 0);
    }
};

// The first set's mode picks the band a file opens in, and a second set adds the band buttons.
// Together they give the four kinds: 0 and 1 for a single set, 2 and 3 for two sets with the broad
// or the narrow band first.
TEST_F(PlaybackFrameTest, AFileOpensInTheBandOfItsProfileSets)
{
    struct Case {
        const char* what;
        BYTE firstMode; // profiling mode of the first set: 10 narrow band
        bool secondSet;
        int kind;
        DisplayBand band;
        bool bandButtons;
    };
    const Case cases[] = {
        {"broad band only", 1, false, 0, DISPLAY_BAND_BB, false},
        {"narrow band only", 10, false, 1, DISPLAY_BAND_NB, false},
        {"both, broad band first", 1, true, 2, DISPLAY_BAND_BB, true},
        {"both, narrow band first", 10, true, 3, DISPLAY_BAND_NB, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The second set's bins are given for every case but matter just where secondSet is true.
        // The number in the file name keeps one case from overwriting another's recording.
        EnsembleOptions o;
        o.bins = 6;
        o.profilingMode = c.firstMode;
        o.secondSet = c.secondSet;
        o.secondSetBins = 4;
        CChildFramePlayback* frame = Open(Record("Kind" + std::to_string(n++) + ".ENR", 3, o));
        ASSERT_NE(frame, nullptr) << c.what;
        EXPECT_EQ(frame->m_nDataKind, c.kind) << c.what;
        EXPECT_EQ(frame->m_nBand, c.band) << c.what;
        // The band's number is also its column in the main splitter, so one comparison covers all
        // three columns. For the narrow band, column 1 must be shown and columns 0 and 2 hidden.
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(frame->m_wndMainHider.IsColumnShown(col), col == c.band) << c.what << " column " << col;
        // isVisibleTo asks whether the button would show if its bar did. It therefore reports the
        // frame's choice to hide a button, whether or not the bar has room for it at this width.
        for (int id : {ID_CHART_BROAD_BAND, ID_CHART_NARROW_BAND, ID_CHART_COMBO})
            EXPECT_EQ(frame->m_wndViewSelectBar.GetDlgItem(id)->isVisibleTo(frame->m_wndViewSelectBar.GetWidget()),
                      c.bandButtons)
                << c.what << " " << id;
        EXPECT_EQ(Update(frame, c.band == DISPLAY_BAND_BB ? ID_CHART_BROAD_BAND : ID_CHART_NARROW_BAND).checked, 1)
            << c.what;
        Close(frame);
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The state file holds no layout yet, so the frame falls back on its defaults. Several other tests
// start from this state and use toggling commands, so a changed default here turns their first
// command from showing a pane into hiding it.
TEST_F(PlaybackFrameTest, WithoutAStoredLayoutOnlyTheProfileChartsAndTheListShow)
{
    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", 3));
    ASSERT_NE(frame, nullptr);
    for (PlaybackView shown : {PV_BB_VELOCITY, PV_BB_QUALITY, PV_BB_LIST})
        EXPECT_TRUE(Shown(frame, shown)) << shown;
    for (PlaybackView hidden : {PV_BB_VB_VELOCITY, PV_BB_VB_QUALITY, PV_BB_TRBL, PV_BB_FLDR, PV_BB_VLDR, PV_BB_BTRK,
                                PV_BB_WTRK, PV_BB_NAV})
        EXPECT_FALSE(Shown(frame, hidden)) << hidden;
    EXPECT_FALSE(frame->GetHider(PH_BB_GRAPHS).IsRowShown(2)); // ship tracks
    EXPECT_FALSE(frame->GetHider(PH_BB_GRAPHS).IsRowShown(3)); // contour
    // The other bands' columns as they open there.
    EXPECT_TRUE(frame->GetHider(PH_NB_PROFILES).IsColumnShown(1));
    EXPECT_TRUE(frame->GetHider(PH_CMB_PROFILES).IsColumnShown(1));
    EXPECT_FALSE(frame->GetHider(PH_CMB_GRAPHS).IsRowShown(1));
    EXPECT_TRUE(frame->m_wndMainHider.m_bLocked);
    EXPECT_TRUE(frame->m_wndMainHider.m_bThinBars);

    // Every view the frame built, once, in the list's order.
    std::vector<CView*> expected;
    // GetView may return null for a number that has no view, and such gaps are skipped. What
    // remains, in order of the PlaybackView values, is what the frame's own list has to hold.
    for (int v = 0; v < PV_COUNT; ++v)
        if (CView* view = frame->GetView(static_cast<PlaybackView>(v)))
            expected.push_back(view);
    // Fixed total over all three bands, hidden panes included. Adding or removing a view in the
    // frame means changing this number along with it.
    EXPECT_EQ(expected.size(), 34u);
    std::vector<CView*> listed;
    // The list is an array of view pointers ended by a null entry, so the walk needs no count.
    for (CView* const* entry = frame->GetViewList(VIEW_KIND_SHORT); *entry; ++entry)
        listed.push_back(*entry);
    // Compares pointers, so it fails on a missing view, a view listed twice or two views in the
    // wrong order, not just on a different count.
    EXPECT_EQ(listed, expected);
    EXPECT_NE(dynamic_cast<CViewListProfile*>(listed.front()), nullptr);
    EXPECT_NE(dynamic_cast<CViewTabTrbl*>(listed[1]), nullptr);
}

// Steps a four-ensemble file twice by hand and lets Play do the rest. The leader table, the
// profile list and the contour are read after the steps to see that one ensemble reaches them all.
TEST_F(PlaybackFrameTest, NextAndPlayShowEachEnsembleInTheListAndTables)
{
    EnsembleOptions o;
    o.bins = 6;
    o.coordTransform = 0x18; // earth: the contour shows magnitudes
    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", 4, o));
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CPlaybackDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    Command(frame, ID_CHART_VARIABLE_LEADER);
    EXPECT_TRUE(Shown(frame, PV_BB_VLDR));
    Command(frame, ID_CHART_CONTOUR);
    EXPECT_TRUE(Shown(frame, PV_BB_CONTOUR));
    auto* leader = dynamic_cast<CViewTab*>(frame->GetView(PV_BB_VLDR));
    auto* list = dynamic_cast<CViewListProfile*>(frame->GetView(PV_BB_LIST));
    auto* contour = dynamic_cast<CContourView*>(frame->GetView(PV_BB_CONTOUR));
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(contour, nullptr);
    ASSERT_NE(contour->m_chart.m_pChart, nullptr);
    // The pointer is taken once and read again after each stage, so it must stay the chart's live
    // data for the whole playback, not a snapshot.
    Plotra::IContourData* profiles = contour->m_chart.m_pChart->GetData();
    // Opening a file shows no ensemble yet: the table stays blank until the first Next, which
    // brings ensemble 1 and not 2.
    EXPECT_EQ(leader->GetDlgItemText(IDC_VLDR_ENS_NUM), "");

    Command(frame, IDC_PLAYBACK_FORWARD);
    EXPECT_EQ(leader->GetDlgItemText(IDC_VLDR_ENS_NUM), "1");
    // One row a bin, and the file has 6 bins.
    EXPECT_EQ(list->GetListCtrl().GetItemCount(), 6);
    const std::string firstRow = list->GetListCtrl().GetItemText(0, 2);
    EXPECT_FALSE(firstRow.empty());
    Command(frame, IDC_PLAYBACK_FORWARD);
    EXPECT_EQ(leader->GetDlgItemText(IDC_VLDR_ENS_NUM), "2");
    EXPECT_TRUE(frame->GetProfileView(PV_BB_VELOCITY)->m_bChartReady);
    // One contour profile an ensemble, numbered as they are.
    ASSERT_FALSE(profiles->IsEmpty());
    EXPECT_EQ(profiles->GetFirstX(), 1.0);
    EXPECT_EQ(profiles->GetLastX(), 2.0);

    // Fastest: 50 ms a step, to the end without a word.
    CSliderCtrl speed;
    ASSERT_TRUE(speed.Attach(frame->m_wndProcessingBar.GetDlgItem(IDC_PLAYBACK_SPEED)));
    // Moving the slider is enough, as Play takes its period from there. Ensembles 1 and 2 are
    // already shown, so two steps of 50 ms are left and the 5 s limit below is far from reached.
    speed.SetPos(3);
    Command(frame, IDC_PLAYBACK_PLAY);
    // Play advances while events are processed, so the test has to keep the loop running instead
    // of sleeping. The wait ends when the document stops playing by itself at the end of the file,
    // or returns false after 5 s.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !doc->m_bPlaying; }, 5s));
    EXPECT_EQ(leader->GetDlgItemText(IDC_VLDR_ENS_NUM), "4");
    // The first x stays at 1 while the last grows to 4: playing on from ensemble 2 adds profiles
    // and keeps the ones stepped by hand.
    EXPECT_EQ(profiles->GetFirstX(), 1.0);
    EXPECT_EQ(profiles->GetLastX(), 4.0);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Runs one survey leg through both ship tracks. The fixes track plots positions in degrees as
// recorded, while the bottom track starts at zero and sums velocity times elapsed time, so the two
// need different expected values for the same steps.
TEST_F(PlaybackFrameTest, NextAndPlayAddShipTrackPointsAtTheFixesAndByTheBottomTrack)
{
    constexpr int kCount = 5;
    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", kCount, EarthProfiles(), SurveyLeg));
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CPlaybackDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    Command(frame, ID_CHART_SHIP_TRACK_1);
    Command(frame, ID_CHART_SHIP_TRACK_2);
    ASSERT_TRUE(Shown(frame, PV_BB_SHIP_TRACK_1));
    ASSERT_TRUE(Shown(frame, PV_BB_SHIP_TRACK_2));
    auto* fixes = dynamic_cast<CShipTrkView*>(frame->GetView(PV_BB_SHIP_TRACK_1));
    auto* bottom = dynamic_cast<CShipTrkView*>(frame->GetView(PV_BB_SHIP_TRACK_2));
    ASSERT_NE(fixes, nullptr);
    ASSERT_NE(bottom, nullptr);
    // As the start-up options have them: track 1 the fixes in latitude and
    // longitude, track 2 dead-reckoned on the bottom track in km.
    ASSERT_EQ(fixes->m_nSource, SHIP_TRACK_NAV);
    ASSERT_EQ(bottom->m_nSource, SHIP_TRACK_BOTTOM_TRACK);
    // Taken before the first ensemble and used again after Play, so adding points must not replace
    // the data object.
    Plotra::IStickData* fixData = fixes->m_chart.m_pChart->GetStickData(0);
    Plotra::IStickData* bottomData = bottom->m_chart.m_pChart->GetStickData(0);
    EXPECT_TRUE(fixData->IsEmpty());
    EXPECT_TRUE(bottomData->IsEmpty());
    // Both panes are open at this point, yet the document answers no. The answer turns to yes
    // after the first ensemble has been plotted.
    EXPECT_FALSE(doc->IsShipTrackShown());

    Command(frame, IDC_PLAYBACK_FORWARD);
    // The first fix, with the axes about it.
    EXPECT_EQ(fixes->m_nLastEnsemble, 1);
    // The tolerance of 1e-7 degree is a thousandth of the 0.0001 step between latitudes, so
    // rounding in the stored fix passes while a fix from the wrong ensemble does not.
    EXPECT_NEAR(fixes->m_chart.m_dLastX, kFirstLon, 1e-7);
    EXPECT_NEAR(fixes->m_chart.m_dLastY, kFirstLat, 1e-7);
    double centre = 0, span = 0;
    // Axis 0 is the horizontal one, longitude here, and axis 1 the vertical. The expected span of
    // 2.0 / 60 degree is two minutes of arc, about 0.0333, which replaces the whole globe shown
    // before the first fix.
    fixes->m_chart.GetCentreAndSpan(0, &centre, &span);
    EXPECT_NEAR(centre, kFirstLon, 1e-7);
    EXPECT_NEAR(span, 2.0 / 60, 1e-9);
    fixes->m_chart.GetCentreAndSpan(1, &centre, &span);
    EXPECT_NEAR(centre, kFirstLat, 1e-7);
    EXPECT_EQ(bottom->m_nLastEnsemble, 1);
    // The bottom track has no position of its own: the first ensemble becomes the origin, and
    // distance is counted from the second on.
    EXPECT_DOUBLE_EQ(bottom->m_chart.m_dLastX, 0.0);
    EXPECT_DOUBLE_EQ(bottom->m_chart.m_dLastY, 0.0);
    EXPECT_TRUE(doc->IsShipTrackShown());

    Command(frame, IDC_PLAYBACK_FORWARD);
    EXPECT_NEAR(fixes->m_chart.m_dLastX, FixLon(2), 1e-7);
    EXPECT_NEAR(fixes->m_chart.m_dLastY, FixLat(2), 1e-7);
    // One second at 2 m/s east and 1 m/s north makes 2 m and 1 m, which is 0.002 and 0.001 in the
    // km this track uses.
    EXPECT_NEAR(bottom->m_chart.m_dLastX, 0.002, 1e-12);
    EXPECT_NEAR(bottom->m_chart.m_dLastY, 0.001, 1e-12);

    // Play to the end: one point an ensemble, the last at the last fix.
    CSliderCtrl speed;
    ASSERT_TRUE(speed.Attach(frame->m_wndProcessingBar.GetDlgItem(IDC_PLAYBACK_SPEED)));
    speed.SetPos(3);
    Command(frame, IDC_PLAYBACK_PLAY);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !doc->m_bPlaying; }, 5s));
    // Counts the two ensembles stepped by hand and the three played, so each of the 5 gave one
    // point to each track, with none drawn twice where Play took over.
    for (CShipTrkView* track : {fixes, bottom}) {
        EXPECT_EQ(track->m_nLastEnsemble, kCount);
        EXPECT_EQ(track->m_chart.m_nCount, kCount);
    }
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    ASSERT_TRUE(fixData->GetDataRange(&xMin, &xMax, &yMin, &yMax));
    EXPECT_NEAR(xMin, kFirstLon, 1e-7);
    EXPECT_NEAR(xMax, FixLon(kCount), 1e-7);
    EXPECT_NEAR(yMin, kFirstLat, 1e-7);
    EXPECT_NEAR(yMax, FixLat(kCount), 1e-7);
    ASSERT_TRUE(bottomData->GetDataRange(&xMin, &xMax, &yMin, &yMax));
    EXPECT_DOUBLE_EQ(xMin, 0.0);
    EXPECT_NEAR(xMax, 0.002 * (kCount - 1), 1e-12);
    EXPECT_NEAR(yMax, 0.001 * (kCount - 1), 1e-12);
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Rewind starts both tracks again at the first ensemble.
    Command(frame, IDC_PLAYBACK_REWIND);
    // Rewind goes to ensemble 1 and plots it, unlike a freshly opened file, which shows none. The
    // count therefore falls from 5 to 1 and not to 0, and the fixes track is back at the first
    // latitude.
    for (CShipTrkView* track : {fixes, bottom}) {
        EXPECT_EQ(track->m_nLastEnsemble, 1);
        EXPECT_EQ(track->m_chart.m_nCount, 1);
    }
    EXPECT_NEAR(fixes->m_chart.m_dLastY, kFirstLat, 1e-7);
    EXPECT_DOUBLE_EQ(bottom->m_chart.m_dLastX, 0.0);
}

// Reads the axes without stepping to an ensemble, so what it sees are the ranges the charts are
// built with. The second track is checked in all three bands.
TEST_F(PlaybackFrameTest, ShipTrackChartsOpenOnTheirFirstRangesWithTheDecimalsTheyNeed)
{
    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", 2, EarthProfiles(), SurveyLeg));
    ASSERT_NE(frame, nullptr);
    struct Case {
        PlaybackView view;
        double spans[2];
        // The finer axis decides for both: a step of 0.25 needs two decimals, and the axis
        // stepping by 0.5 is given two as well. The globe's range does with whole degrees.
        int decimals; // of both axes' numbers
    };
    // Before any ensemble: the whole globe on the first of a pair, 2 by 1
    // on the second, whose numbers step by 0.5 and 0.25.
    const Case cases[] = {
        {PV_BB_SHIP_TRACK_1, {360, 180}, 0}, {PV_BB_SHIP_TRACK_2, {2, 1}, 2},
        {PV_NB_SHIP_TRACK_2, {2, 1}, 2},     {PV_CMB_SHIP_TRACK_2, {2, 1}, 2},
    };
    for (const Case& c : cases) {
        auto* track = dynamic_cast<CShipTrkView*>(frame->GetView(c.view));
        ASSERT_NE(track, nullptr) << c.view;
        for (int axis = 0; axis < 2; ++axis) {
            // Both start at values no case expects, so a GetCentreAndSpan that left them alone
            // would fail the checks below.
            double centre = 1, span = 0;
            track->m_chart.GetCentreAndSpan(axis, &centre, &span);
            EXPECT_DOUBLE_EQ(centre, 0.0) << c.view << " axis " << axis;
            EXPECT_DOUBLE_EQ(span, c.spans[axis]) << c.view << " axis " << axis;
            EXPECT_EQ(track->m_chart.m_pChart->GetAxisValuesText(axis, 0)->GetPrecision(), c.decimals)
                << c.view << " axis " << axis;
        }
    }
}

// Changes a track's source with two ensembles already plotted. Points in degrees and points in
// metres cannot share a chart, so the old points must go, and what follows is measured from the
// ensemble on show at the change.
TEST_F(PlaybackFrameTest, ATrackSwitchedToTheBottomTrackInTheOptionsGrowsFromWhereTheShipIs)
{
    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", 4, EarthProfiles(), SurveyLeg));
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CPlaybackDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    Command(frame, ID_CHART_SHIP_TRACK_1);
    auto* track = dynamic_cast<CShipTrkView*>(frame->GetView(PV_BB_SHIP_TRACK_1));
    ASSERT_NE(track, nullptr);
    Command(frame, IDC_PLAYBACK_FORWARD);
    Command(frame, IDC_PLAYBACK_FORWARD);
    ASSERT_EQ(track->m_chart.m_nCount, 2);

    // What the Ship Track page does when track 1 turns to the bottom
    // track in metres and the page is left.
    ShipTrackSettings& options = doc->m_pOptions->m_ShipTrackPP;
    // `options` refers to the document's own settings, so both assignments are in place before
    // UpdateViews sends the hint. Made after it, they would come too late for views that read them
    // on that hint.
    options.ShipTrack1Source = SHIP_TRACK_BOTTOM_TRACK;
    options.ShipTrackDistanceUnit = SHIP_TRACK_UNIT_M;
    doc->UpdateViews(HINT_SHIP_TRACK_OPTIONS);
    doc->m_pOptions->m_ShipTrackPP.ApplySettings();
    EXPECT_EQ(track->m_nSource, SHIP_TRACK_BOTTOM_TRACK);
    // rfind with position 0 looks for the text at the very start and nowhere else, so a result of
    // 0 means the title begins with it. The rest of the title after the dash is left open.
    EXPECT_EQ(std::string(track->m_chart.m_pChart->GetTitle()->GetText()).rfind("Ship Track 1 - Bottom Trk - ", 0),
              0u);
    EXPECT_EQ(std::string(track->m_chart.m_pChart->GetAxisLabel(0, 0)->GetText()), "East (m)");
    // The track starts again at the ensemble on show, and the axes are
    // about it.
    EXPECT_EQ(track->m_chart.m_nCount, 1);
    EXPECT_DOUBLE_EQ(track->m_chart.m_dLastX, 0.0);
    double centre = 1, span = 0;
    track->m_chart.GetCentreAndSpan(0, &centre, &span);
    EXPECT_DOUBLE_EQ(centre, 0.0);
    track->m_chart.GetCentreAndSpan(1, &centre, &span);
    EXPECT_DOUBLE_EQ(centre, 0.0);

    Command(frame, IDC_PLAYBACK_FORWARD);
    Command(frame, IDC_PLAYBACK_FORWARD);
    // The point kept at the switch and two steps make 3, while the ensemble number goes on to 4.
    // The two steps cover 2 * 2 m = 4 m east and 2 * 1 m = 2 m north.
    EXPECT_EQ(track->m_chart.m_nCount, 3);
    EXPECT_EQ(track->m_nLastEnsemble, 4);
    EXPECT_NEAR(track->m_chart.m_dLastX, 4.0, 1e-9);
    EXPECT_NEAR(track->m_chart.m_dLastY, 2.0, 1e-9);
}

// Higher positions mean shorter periods, from 5000 ms at 0 down to 50 ms at 3. The slider starts
// at 2, which is why the tests that play to the end move it to 3 first.
TEST_F(PlaybackFrameTest, TheSpeedSliderSetsTheStepPeriod)
{
    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", 2));
    ASSERT_NE(frame, nullptr);
    CSliderCtrl speed;
    ASSERT_TRUE(speed.Attach(frame->m_wndProcessingBar.GetDlgItem(IDC_PLAYBACK_SPEED)));
    EXPECT_EQ(speed.GetPos(), 2);
    EXPECT_EQ(frame->GetPlaybackDelay(), 500);
    EXPECT_EQ(speed.GetRangeMin(), 0);
    EXPECT_EQ(speed.GetRangeMax(), 3);
    for (auto [position, delay] : {std::pair{0, 5000}, std::pair{1, 2000}, std::pair{2, 500}, std::pair{3, 50}}) {
        speed.SetPos(position);
        // Read straight after SetPos with no events processed in between, so the delay has to
        // follow the slider's position at once.
        EXPECT_EQ(frame->GetPlaybackDelay(), delay) << position;
    }
}

// The stored layout of the broad-band tables: rows 0 to 6 as `hidden` says,
// every height 7 pixels and the width 9.
std::string StoredTables(const std::vector<bool>& hidden)
{
    // Writes a section of the state file in the frame's own format: the flag for valid data, one
    // column, then a block of keys for each row. The position in `hidden` is the row number, and
    // the row number is printed with two digits, so row 3 gives Row_Is_Hidden03.
    std::string text = "[Wnd State Playback HiderWnd Tabular]\nStored_data_is_all_valid_for_this_window=TRUE\n"
                       "Col_Is_Hidden00=FALSE\nCol_Min_Width00=9\nCol_Ideal_Width00=9\nCol_Current_Width00=9\n";
    for (std::size_t row = 0; row < hidden.size(); ++row) {
        // A block with two-digit rows and FALSE comes to 85 characters, well inside the buffer.
        // snprintf would cut a longer one short rather than write past the end.
        char keys[200];
        std::snprintf(keys, sizeof keys,
                      "Row_Is_Hidden%02zu=%s\nRow_Min_Height%02zu=7\nRow_Ideal_Height%02zu=7\n"
                      "Row_Current_Height%02zu=7\n",
                      row, hidden[row] ? "TRUE" : "FALSE", row, row, row);
        text += keys;
    }
    return text;
}

// Row 0 of this splitter is the troubleshooting table, rows 1 to 5 are the other tables and row 6
// holds the charts. A load takes from the state file which rows show, but not row 0's state or the
// tables' heights.
TEST_F(PlaybackFrameTest, TheTroubleshootingTableIsHiddenAfterEveryLoadAndTablesOpenAtTheirLayoutsHeights)
{
    const std::string path = Record("Leg001_000000.ENR", 2);
    // Every table shown, all stored at 7 pixels.
    WriteState(StoredTables({false, false, false, false, false, false, false}));
    CChildFramePlayback* frame = Open(path);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(Shown(frame, PV_BB_TRBL));
    // A reference into the frame, so it must not be used once the frame is closed further down.
    CHiderWnd& tables = frame->GetHider(PH_BB_TABLES);
    const UINT templates[] = {IDD_TAB_FLDR, IDD_TAB_VLDR, IDD_TAB_BTRK, IDD_TAB_WTRK, IDD_TAB_NAV};
    // Index i ties three orders together: the template, the view PV_BB_FLDR + i and the row i + 1.
    // For i = 2 these are IDD_TAB_BTRK, PV_BB_BTRK and row 3. The PlaybackView values of the five
    // tables must stay consecutive and in this order.
    for (std::size_t i = 0; i < std::size(templates); ++i) {
        const int row = static_cast<int>(i) + 1;
        ASSERT_TRUE(Shown(frame, static_cast<PlaybackView>(PV_BB_FLDR + static_cast<int>(i))));
        int width = 0;
        int height = 0;
        // The expected height is computed from the dialog template for the frame's widget instead
        // of being written down as a number, so it follows the font in use.
        ASSERT_TRUE(GetDialogTemplateSize(templates[i], frame->GetWidget(), width, height));
        // Their layouts' heights, not the stored ones; the charts below
        // them take what is left.
        const CRowColInfo& info = tables.m_pRowInfo[static_cast<std::size_t>(tables.RowToCurrent(row))];
        EXPECT_EQ(info.nIdealSize, height) << row;
        EXPECT_EQ(info.nCurSize, height) << row;
    }
    // m_pRowInfo is indexed by a row's current place, while 6 is its number in the full layout.
    // The two can differ when rows above are hidden, as row 0 is here, so the index has to be
    // converted, and checked for a negative result before use.
    const int charts = tables.RowToCurrent(6);
    ASSERT_GE(charts, 0);
    EXPECT_GT(tables.m_pRowInfo[static_cast<std::size_t>(charts)].nCurSize, 0);
    Close(frame);

    // Only the troubleshooting table was shown: the velocity chart, with the
    // splitters around it, takes its place.
    WriteState(StoredTables({false, true, true, true, true, true, true}));
    frame = Open(path);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(Shown(frame, PV_BB_TRBL));
    EXPECT_TRUE(Shown(frame, PV_BB_VELOCITY));
    // Ctrl+Alt+T still shows it on request.
    Command(frame, ID_TOGGLE_TROUBLESHOOTING);
    EXPECT_TRUE(Shown(frame, PV_BB_TRBL));
}

// Closing is what writes the layout, so the commands, the close and the second opening have to
// come in this order.
TEST_F(PlaybackFrameTest, TheLayoutIsSavedWhenTheWindowClosesAndComesBack)
{
    const std::string path = Record("Leg001_000000.ENR", 2);
    CChildFramePlayback* frame = Open(path);
    ASSERT_NE(frame, nullptr);
    Command(frame, ID_CHART_BOTTOM_TRACK);
    Command(frame, ID_CHART_QUALITY_GRAPH);
    Command(frame, ID_CHART_VERTICAL_BEAM);
    Close(frame);
    // A missing key gives the default of -1 and fails, so this shows that the section and the key
    // for row 3, the bottom-track table, were written at all.
    EXPECT_EQ(GetPrivateProfileInt("Wnd State Playback HiderWnd Tabular", "Row_Is_Hidden03", -1, m_stateFile.c_str()),
              0);

    frame = Open(path);
    ASSERT_NE(frame, nullptr);
    // Each of these four differs from what a frame shows without a stored layout: there the
    // bottom-track table and the vertical-beam charts are hidden and the quality chart is shown.
    // Falling back on the defaults would therefore fail here.
    EXPECT_TRUE(Shown(frame, PV_BB_BTRK));
    EXPECT_FALSE(Shown(frame, PV_BB_QUALITY));
    EXPECT_TRUE(Shown(frame, PV_BB_VB_QUALITY));
    EXPECT_TRUE(Shown(frame, PV_BB_VB_VELOCITY));
}

// One command id serves three bands, and the frame picks the view from the band on show. The test
// walks through the bands in one frame, so later steps rely on the panes that earlier ones left
// open or hidden.
TEST_F(PlaybackFrameTest, ShowCommandsActOnTheViewsOfTheBand)
{
    // Earth coordinates: the combined velocity chart may show.
    CChildFramePlayback* frame = Open(Record("Both.ENR", 2, BothSets(0x18)));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_nDataKind, 2);

    // Tables of the band; none in the combined band.
    Command(frame, ID_CHART_NAV);
    EXPECT_TRUE(Shown(frame, PV_BB_NAV));
    EXPECT_EQ(Update(frame, ID_CHART_NAV).checked, 1);
    Command(frame, ID_CHART_NARROW_BAND);
    EXPECT_EQ(frame->m_nBand, DISPLAY_BAND_NB);
    EXPECT_TRUE(frame->m_wndMainHider.IsColumnShown(1));
    // The broad band's table is still open, but the check mark speaks for the band on show, whose
    // own table is hidden.
    EXPECT_EQ(Update(frame, ID_CHART_NAV).checked, 0);
    Command(frame, ID_CHART_NAV);
    EXPECT_TRUE(Shown(frame, PV_NB_NAV));
    Command(frame, ID_CHART_COMBO);
    const Recorder combinedNav = Update(frame, ID_CHART_NAV);
    EXPECT_EQ(combinedNav.enabled, FALSE);
    EXPECT_EQ(combinedNav.checked, 0);

    // The combined lists go together, the first leading.
    Command(frame, ID_CHART_PROFILE_LIST);
    EXPECT_TRUE(Shown(frame, PV_CMB_LIST_BB));
    EXPECT_TRUE(Shown(frame, PV_CMB_LIST_NB));
    Command(frame, ID_CHART_PROFILE_LIST);
    EXPECT_FALSE(Shown(frame, PV_CMB_LIST_BB));
    EXPECT_FALSE(Shown(frame, PV_CMB_LIST_NB));
    // Earth coordinates: the combined velocity chart toggles.
    EXPECT_EQ(Update(frame, ID_CHART_PROFILE_GRAPH).enabled, TRUE);
    Command(frame, ID_CHART_PROFILE_GRAPH);
    EXPECT_FALSE(Shown(frame, PV_CMB_VELOCITY));

    // The vertical-beam charts are the broad band's, from any band.
    Command(frame, ID_CHART_VERTICAL_BEAM);
    EXPECT_TRUE(frame->GetHider(PH_BB_PROFILES).IsColumnShown(2));
    EXPECT_TRUE(frame->GetHider(PH_BB_PROFILES).IsColumnShown(3));
    Command(frame, ID_CHART_BROAD_BAND);
    EXPECT_TRUE(Shown(frame, PV_BB_VB_QUALITY));
    EXPECT_EQ(Update(frame, ID_CHART_VERTICAL_BEAM).checked, 1);

    // Legends of every profile chart.
    EXPECT_EQ(Update(frame, ID_CHART_LEGEND).checked, 1);
    // Sent from the broad band and then checked on a narrow-band chart, which shows that the
    // legends of the other bands go with it.
    Command(frame, ID_CHART_LEGEND);
    EXPECT_EQ(Update(frame, ID_CHART_LEGEND).checked, 0);
    EXPECT_FALSE(frame->GetProfileView(PV_NB_QUALITY)->m_chart.IsLegendShown());

    // The band's contour; in the combined band both sets' go together.
    Command(frame, ID_CHART_CONTOUR);
    EXPECT_TRUE(Shown(frame, PV_BB_CONTOUR));
    EXPECT_EQ(Update(frame, ID_CHART_CONTOUR).checked, 1);
    Command(frame, ID_CHART_COMBO);
    EXPECT_EQ(Update(frame, ID_CHART_CONTOUR).checked, 0);
    Command(frame, ID_CHART_CONTOUR);
    EXPECT_TRUE(Shown(frame, PV_CMB_CONTOUR_BB));
    EXPECT_TRUE(Shown(frame, PV_CMB_CONTOUR_NB));
    Command(frame, ID_CHART_CONTOUR);
    EXPECT_FALSE(Shown(frame, PV_CMB_CONTOUR_BB));
    EXPECT_FALSE(Shown(frame, PV_CMB_CONTOUR_NB));

    // The ship tracks of the band: their row opens with the first, which
    // its splitter shows by default, beside the second.
    Command(frame, ID_CHART_NARROW_BAND);
    EXPECT_EQ(Update(frame, ID_CHART_SHIP_TRACK_1).checked, 0);
    Command(frame, ID_CHART_SHIP_TRACK_2);
    EXPECT_TRUE(Shown(frame, PV_NB_SHIP_TRACK_2));
    EXPECT_TRUE(Shown(frame, PV_NB_SHIP_TRACK_1));
    // Track 1 is hidden alone. The row stays open for track 2, so the two check marks now differ.
    Command(frame, ID_CHART_SHIP_TRACK_1);
    EXPECT_FALSE(Shown(frame, PV_NB_SHIP_TRACK_1));
    EXPECT_EQ(Update(frame, ID_CHART_SHIP_TRACK_1).checked, 0);
    EXPECT_EQ(Update(frame, ID_CHART_SHIP_TRACK_2).checked, 1);
    EXPECT_FALSE(Shown(frame, PV_BB_SHIP_TRACK_2));
}

// A pane can count as shown and still have no size. This test reads the widgets' real sizes, and
// the limit of 50 pixels also rejects a pane squeezed to a sliver.
TEST_F(PlaybackFrameTest, APaneShownWhereItHadNoRoomGetsAShare)
{
    CChildFramePlayback* frame = Open(Record("Both.ENR", 2, BothSets(0x18)));
    ASSERT_NE(frame, nullptr);
    // Splitter sizes settle while events are processed, so each stage waits a little before it
    // measures.
    testsupport::ProcessEventsFor(100ms);
    auto size = [&](PlaybackView view) { return frame->GetView(view)->GetWidget()->size(); };
    ASSERT_GT(size(PV_BB_VELOCITY).width(), 0);

    // The vertical-beam columns never had a width.
    Command(frame, ID_CHART_VERTICAL_BEAM);
    ASSERT_TRUE(Shown(frame, PV_BB_VB_QUALITY));
    testsupport::ProcessEventsFor(50ms);
    for (PlaybackView chart : {PV_BB_VELOCITY, PV_BB_QUALITY, PV_BB_VB_VELOCITY, PV_BB_VB_QUALITY})
        EXPECT_GT(size(chart).width(), 50) << chart;

    // Nor the rows of the combined lists.
    Command(frame, ID_CHART_COMBO);
    // The combined band has to get its own size first, since the rows opened next are given shares
    // of it.
    testsupport::ProcessEventsFor(100ms);
    Command(frame, ID_CHART_PROFILE_LIST);
    testsupport::ProcessEventsFor(50ms);
    for (PlaybackView list : {PV_CMB_LIST_BB, PV_CMB_LIST_NB})
        EXPECT_GT(size(list).height(), 50) << list;
    // And those of the combined contours, which come together.
    Command(frame, ID_CHART_CONTOUR);
    testsupport::ProcessEventsFor(50ms);
    for (PlaybackView shown : {PV_CMB_VELOCITY, PV_CMB_LIST_BB, PV_CMB_LIST_NB, PV_CMB_CONTOUR_NB, PV_CMB_CONTOUR_BB})
        EXPECT_GT(size(shown).height(), 50) << shown;
}

// The counterpart of the earth-coordinate case: the file has the same two sets, but velocities
// along the beams keep the combined velocity chart out of reach, and the quality chart has the
// combined band to itself.
TEST_F(PlaybackFrameTest, BeamCoordinatesOfBothSetsKeepTheCombinedVelocityChartHidden)
{
    CChildFramePlayback* frame = Open(Record("Beam.ENR", 2, BothSets(0x00)));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_nDataKind, 2);
    ASSERT_EQ(frame->m_bNotBeamCoords, 0);
    Command(frame, ID_CHART_COMBO);
    EXPECT_FALSE(Shown(frame, PV_CMB_VELOCITY));
    EXPECT_TRUE(Shown(frame, PV_CMB_QUALITY));
    EXPECT_EQ(Update(frame, ID_CHART_PROFILE_GRAPH).enabled, FALSE);
    // Sent although the command is disabled, because SendMessage does not ask the update handler.
    // The command handler must refuse by itself too.
    Command(frame, ID_CHART_PROFILE_GRAPH);
    EXPECT_FALSE(Shown(frame, PV_CMB_VELOCITY));
    // In its own band the velocity chart toggles as ever.
    Command(frame, ID_CHART_BROAD_BAND);
    EXPECT_EQ(Update(frame, ID_CHART_PROFILE_GRAPH).enabled, TRUE);
}

// A splitter does not give up its last pane. The request to hide passes to the pane that holds the
// splitter, one level further out, and it is dropped where the band would be left with nothing to
// show.
TEST_F(PlaybackFrameTest, HidingTheLastShownPaneCollapsesTheSplittersAroundItUpToTheBand)
{
    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", 2));
    ASSERT_NE(frame, nullptr);
    Command(frame, ID_CHART_QUALITY_GRAPH);
    EXPECT_FALSE(Shown(frame, PV_BB_QUALITY));
    // The last chart of the profiles: their row of the graphs goes instead.
    Command(frame, ID_CHART_PROFILE_GRAPH);
    EXPECT_FALSE(Shown(frame, PV_BB_VELOCITY));
    // Row 0 of the graphs holds the splitter with the profile charts. Hiding the quality chart
    // took one column of it; hiding the velocity chart, the last one, takes this row.
    EXPECT_FALSE(frame->GetHider(PH_BB_GRAPHS).IsRowShown(0));
    EXPECT_TRUE(Shown(frame, PV_BB_LIST));
    // The list is all the band shows: it stays.
    Command(frame, ID_CHART_PROFILE_LIST);
    EXPECT_TRUE(Shown(frame, PV_BB_LIST));
    // Showing the velocity chart again reopens what collapsed around it.
    Command(frame, ID_CHART_PROFILE_GRAPH);
    EXPECT_TRUE(Shown(frame, PV_BB_VELOCITY));
}

TEST_F(PlaybackFrameTest, GraphBarMovesTheDepthOfEveryProfileChart)
{
    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", 2));
    ASSERT_NE(frame, nullptr);
    // Steps to an ensemble first, since the moves below are fractions of the depth span and need
    // it to be above zero.
    Command(frame, IDC_PLAYBACK_FORWARD);
    // The buttons get their enabled state in idle updates, which do not run by themselves in a
    // test.
    RunIdleUpdates();
    EXPECT_TRUE(frame->m_wndGraphBar.GetDlgItem(IDC_GRAPH_MOVE_UP)->isEnabled());
    // No ship track is built: the stick buttons stay off.
    EXPECT_FALSE(frame->m_wndGraphBar.GetDlgItem(IDC_GRAPH_ENLARGE_STICKS)->isEnabled());
    const double span = frame->m_scales.m_dDepthSpan;
    ASSERT_GT(span, 0.0);
    Command(frame, IDC_GRAPH_MOVE_UP);
    // One press moves by a quarter of the span. With a span of 40 the offset becomes 10, and the
    // two presses down that follow take it to -10, which is the -span / 4 expected below.
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthOffset, span / 4);
    Command(frame, IDC_GRAPH_MOVE_DOWN);
    Command(frame, IDC_GRAPH_MOVE_DOWN);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthOffset, -span / 4);
    // Enlarging shows less depth over the same height, so the span gets smaller.
    Command(frame, IDC_GRAPH_ENLARGE_VERTICAL);
    EXPECT_LT(frame->m_scales.m_dDepthSpan, span);

    // With the ship-track target, the profiles stay as they are.
    frame->SetGraphBarTarget(IDC_GRAPH_SHIP_TRACK_1);
    // A copy, not a reference, so it still holds the scales from before the press.
    const ProfileChartScales before = frame->m_scales;
    Command(frame, IDC_GRAPH_MOVE_UP);
    EXPECT_EQ(frame->m_scales.m_dDepthOffset, before.m_dDepthOffset);
    RunIdleUpdates();
    // The same button was enabled earlier in this test; the change of target alone turns it off.
    EXPECT_FALSE(frame->m_wndGraphBar.GetDlgItem(IDC_GRAPH_MOVE_UP)->isEnabled());
}

} // namespace

// The main window of a 1600 x 1000 screen.
class PlaybackFrameOnAWideScreenTest : public PlaybackFrameTest {
protected:
    PlaybackFrameOnAWideScreenTest() : PlaybackFrameTest(1600, 1000) {}
};

// Opens the five tables where they fit and where they do not. In both cases they keep the heights
// of their templates, and the charts give way: they share what is left, or get no height at all
// when the frame ends within the tables.
TEST_F(PlaybackFrameOnAWideScreenTest, FiveTablesKeepTheirLayoutsHeightsAndResizeKeepsThem)
{
    struct Case {
        const char* name;
        int width, height;
        bool tile;      // beside a second frame
        bool tablesFit; // else the frame ends within the tables
    };
    const Case cases[] = {
        {"one of two tiled frames at 1600 x 1000", 1600, 1000, true, true},
        {"the first-start size", 800, 600, false, false},
    };
    const PlaybackView tables[] = {PV_BB_FLDR, PV_BB_VLDR, PV_BB_BTRK, PV_BB_WTRK, PV_BB_NAV};
    const UINT templates[] = {IDD_TAB_FLDR, IDD_TAB_VLDR, IDD_TAB_BTRK, IDD_TAB_WTRK, IDD_TAB_NAV};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the frame of one case stores its layout with five tables open. Without this the
        // next case would start from it, and the toggling commands below would hide the tables.
        std::remove(m_stateFile.c_str());
        m_main.GetMainWindow()->resize(c.width, c.height);
        Settle();
        CChildFramePlayback* beside = c.tile ? Open(Record("Beside" + std::to_string(n) + ".ENR", 2)) : nullptr;
        // Opened after its neighbour, and the one the test works on. `n` moves on here and not
        // above, so both files of a case carry the same number under different names.
        CChildFramePlayback* frame = Open(Record("Leg" + std::to_string(n++) + ".ENR", 2));
        ASSERT_NE(frame, nullptr);
        if (c.tile) {
            m_main.SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
            Settle();
            // Confirms that the tile command really put the frames side by side: each gets about
            // 800 of the 1600 pixels, give or take 8.
            ASSERT_NEAR(frame->GetSubWindow()->width(), c.width / 2, 8);
        }
        for (UINT table : {ID_CHART_CONFIGURATION, ID_CHART_VARIABLE_LEADER, ID_CHART_BOTTOM_TRACK,
                           ID_CHART_WATER_TRACK, ID_CHART_NAV})
            Command(frame, table);
        for (PlaybackView table : tables)
            ASSERT_TRUE(Shown(frame, table)) << table;

        // Run once after the tables open and once after Resize, with the same expectations, so
        // Resize must not spread the height evenly over the panes.
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            Settle();
            std::vector<hidertest::TablePane> panes;
            // templates[i] must describe tables[i]: the two arrays are paired by index and have to
            // be changed together.
            for (std::size_t i = 0; i < std::size(tables); ++i) {
                int width = 0;
                int height = 0;
                EXPECT_TRUE(GetDialogTemplateSize(templates[i], frame->GetWidget(), width, height));
                panes.push_back({"view " + std::to_string(tables[i]), frame->GetView(tables[i])->GetWidget(), height});
            }
            // The helper checks the heights and reports whether the frame ends within the tables,
            // which is the opposite of tablesFit.
            EXPECT_EQ(hidertest::ExpectTablesAtLayoutHeights(frame->GetHider(PH_BB_TABLES), panes), !c.tablesFit);
            // The charts below share what the tables leave.
            for (PlaybackView chart : {PV_BB_VELOCITY, PV_BB_QUALITY, PV_BB_LIST}) {
                const int height = frame->GetView(chart)->GetWidget()->height();
                if (c.tablesFit) {
                    EXPECT_GT(height, 0) << chart;
                } else {
                    EXPECT_EQ(height, 0) << chart;
                }
            }
        };
        check("shown");
        Command(frame, ID_CHART_RESIZE);
        check("after Resize");
        Close(frame);
        if (beside)
            Close(beside);
    }
}

// Tries one and three frames at a large and a small window, since a cascade shifts each further
// frame and must still keep it inside the area.
TEST_F(PlaybackFrameOnAWideScreenTest, CascadeLeavesEveryFrameInsideTheAreaWithRoomForItsViews)
{
    struct Case {
        int width, height;
        int frames;
    };
    const Case cases[] = {{1600, 1000, 1}, {1600, 1000, 3}, {800, 600, 1}, {800, 600, 3}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.width << " x " << c.height);
        m_main.GetMainWindow()->resize(c.width, c.height);
        Settle();
        std::vector<CChildFramePlayback*> frames;
        for (int i = 0; i < c.frames; ++i) {
            frames.push_back(Open(Record("Leg" + std::to_string(n++) + ".ENR", 2)));
            ASSERT_NE(frames.back(), nullptr);
        }
        m_main.SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
        Settle();
        // Sub-windows are children of the area's viewport, so their geometry is in the same
        // coordinates as this rectangle and the two can be compared directly.
        const QRect room = Area()->viewport()->rect();
        for (CChildFramePlayback* frame : frames) {
            EXPECT_TRUE(room.contains(frame->GetSubWindow()->geometry()));
            // The splitters of its views below its bars; the charts share
            // them with the list.
            const int client = frame->m_wndMainHider.GetWidget()->height();
            // Whatever of the frame's height is not splitter counts as bars. Asking for more than
            // twice that leaves the bars less than a third: with 150 pixels of bars, the splitters
            // need over 300.
            const int bars = frame->GetMainWindow()->height() - client;
            EXPECT_GT(client, 2 * bars);
            EXPECT_GT(frame->GetView(PV_BB_VELOCITY)->GetWidget()->height(), client / 3);
        }
        for (CChildFramePlayback* frame : frames)
            Close(frame);
    }
}

// A check mark set for the collect frame must not linger in the shared menu when a frame without
// that command becomes active. The test sets it in one frame, opens the other and reads the same
// menu again.
TEST_F(PlaybackFrameTest, TheCollectFramesLongAverageItemShowsUncheckedAndDisabledInALaterPlaybackFrame)
{
    auto collectTemplate = CMultiDocTemplate::Make<CSerialDoc, CChildFrameSerial, CView>(IDR_DOCUMENT);
    auto* collect = OpenFrame<CChildFrameSerial>(*collectTemplate);
    ASSERT_NE(collect, nullptr);
    // The Chart menu of the main window, as it opens, and its item.
    auto item = [&](UINT id) -> QAction* {
        // Searches afresh on every call and runs the update an opening menu would get, so each
        // answer fits the frame active at that moment. The menu is found by its raw text, mnemonic
        // sign included. Null means there is no such item.
        for (QAction* top : m_main.GetMainWindow()->menuBar()->actions()) {
            if (top->menu() && top->text() == "Ch&art") {
                m_main.UpdateMenuItems(top->menu());
                for (QAction* action : top->menu()->actions())
                    if (CommandIdOf(action) == id)
                        return action;
            }
        }
        return nullptr;
    };
    m_main.SendMessage(WM_COMMAND, ID_CHART_LONG_AVG);
    ASSERT_NE(item(ID_CHART_LONG_AVG), nullptr);
    // The starting point of the test: without a check set here, the later unchecked state would
    // prove nothing.
    ASSERT_TRUE(item(ID_CHART_LONG_AVG)->isChecked());

    CChildFramePlayback* frame = Open(Record("Leg001_000000.ENR", 2));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(m_main.MDIGetActive(), frame);
    for (UINT id : {ID_CHART_RAW, ID_CHART_SHORT_AVG, ID_CHART_LONG_AVG}) {
        ASSERT_NE(item(id), nullptr) << id;
        EXPECT_FALSE(item(id)->isEnabled()) << id;
        EXPECT_FALSE(item(id)->isChecked()) << id;
    }
    // The playback frame's own items keep their checks.
    EXPECT_TRUE(item(ID_CHART_BROAD_BAND)->isChecked());
    Close(frame);
    // Closed before the end of the test, where its template, a local variable, is destroyed.
    CloseFrame(collect);
}

TEST_F(PlaybackFrameTest, AWideFrameShowsEveryControlOfItsBarsWithoutAnOverflow)
{
    // Whole inside its bar; the frame is wider than the test screen, so the
    // screen's edge is not asked.
    const auto whole = [](const QWidget* w) { return w && w->isVisible() && w->visibleRegion() == QRegion(w->rect()); };
    // The view-select layout's last button ends a few pixels past its edge.
    CChildFramePlayback* frame = Open(Record("Both.ENR", 3, BothSets(COORD_EARTH)));
    ASSERT_NE(frame, nullptr);
    CDialogBar& viewSelect = frame->m_wndViewSelectBar;
    // The bars are laid out while events are processed. Ship-out of the layout is taken as done
    // when this button, near the far end of the longest bar, is wholly visible.
    ASSERT_TRUE(ProcessEventsUntil([&] { return whole(viewSelect.GetDlgItem(ID_CHART_NAV)); }));
    for (CDialogBar* bar : {&frame->m_wndProcessingBar, &viewSelect, &frame->m_wndGraphBar}) {
        const QWidget* page = bar->GetWidget();
        // Direct children are the bar's controls. Widgets nested inside a control, as Qt builds
        // some of them, are left out, and so are controls the frame itself has hidden, by the
        // check below.
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isVisibleTo(page)) {
                EXPECT_TRUE(whole(control)) << bar->GetBarID() << " " << GetDialogControlId(control);
            }
        }
        EXPECT_FALSE(bar->GetOverflowButton()->isVisible()) << bar->GetBarID();
    }
}

// At 800 pixels the bars cannot show all their controls. The rule checked for each bar is that the
// overflow button is there exactly when something is cut off, and that clicking it brings every
// cut control into view.
TEST_F(PlaybackFrameAtFirstSizeTest, EveryControlOfTheBarsShowsOrIsReachedThroughTheBarsOverflow)
{
    using testsupport::WhollyShown;
    // Both sets: the band buttons show too.
    CChildFramePlayback* frame = Open(Record("Both.ENR", 3, BothSets(COORD_EARTH)));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetMainWindow()->window()->frameGeometry().width(), 800);
    CDialogBar& viewSelect = frame->m_wndViewSelectBar;
    ASSERT_TRUE(ProcessEventsUntil([&] { return WhollyShown(viewSelect.GetOverflowButton()); }));
    // Closes the overflow as a user would, with Escape, and does nothing if no popup is open.
    // sendEvent does not take ownership, so an event on the stack is fine.
    const auto closeOverflow = [] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        if (QWidget* popup = QApplication::activePopupWidget())
            QApplication::sendEvent(popup, &escape);
    };

    for (CDialogBar* bar : {&frame->m_wndProcessingBar, &viewSelect, &frame->m_wndGraphBar}) {
        const QWidget* page = bar->GetWidget();
        // Collected before the overflow opens. The same widgets are tested again afterwards, so
        // the popup has to show the bar's own controls and not copies of them.
        std::vector<QWidget*> cut;
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisibleTo(page) && !WhollyShown(control))
                cut.push_back(control);
        QAbstractButton* more = bar->GetOverflowButton();
        if (cut.empty()) {
            EXPECT_FALSE(more->isVisible()) << bar->GetBarID();
            continue;
        }
        ASSERT_TRUE(WhollyShown(more)) << bar->GetBarID();
        more->click();
        for (const QWidget* control : cut)
            EXPECT_TRUE(WhollyShown(control)) << bar->GetBarID() << " " << GetDialogControlId(control);
        closeOverflow();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    // What lay outside the window with no way to reach it.
    const auto control = [&](UINT id) {
        // Gives null for a control that is not a button. It looks the control up by id each time,
        // which must work whether it sits in the bar or in the open overflow.
        return qobject_cast<QAbstractButton*>(viewSelect.GetDlgItem(static_cast<int>(id)));
    };
    for (UINT id : {ID_CHART_SHIP_TRACK_2, ID_CHART_RESIZE, ID_CHART_LEGEND})
        EXPECT_FALSE(WhollyShown(control(id))) << id;
    viewSelect.GetOverflowButton()->click();
    for (UINT id : {ID_CHART_SHIP_TRACK_2, ID_CHART_RESIZE, ID_CHART_LEGEND})
        EXPECT_TRUE(WhollyShown(control(id))) << id;
    // Clicked there, Ship Track 2 shows its pane, and the next update checks it.
    control(ID_CHART_SHIP_TRACK_2)->click();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(Shown(frame, PV_BB_SHIP_TRACK_2));
    // The check mark comes from the update handler, which reads whether the pane is shown. Calling
    // it directly avoids waiting for an idle moment.
    frame->OnIdleUpdateCmdUI();
    EXPECT_TRUE(control(ID_CHART_SHIP_TRACK_2)->isChecked());
    EXPECT_TRUE(m_boxes.Texts().empty());
}
