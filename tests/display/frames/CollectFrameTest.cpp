// The collect frame in the program's main window (offscreen): its bars, the
// band and average commands and the data kinds switching columns, the Graph
// bar's keys, closing and reopening with the stored layout, and whole
// collections against the fake instrument and the NMEA feeder whose raw,
// short- and long-term views update, whose tables are marked empty after
// Stop, and whose profile charts follow a change of reference.

#include "display/frames/ChildFrameSerial.h"

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "display/Resource.h"
#include "display/views/ContourView.h"
#include "display/views/ProfileView.h"
#include "display/views/ShipTrkView.h"
#include "display/views/ViewIds.h"
#include "display/views/ViewListProfile.h"
#include "display/views/ViewTab.h"
#include "options/pages/OptionsSheet.h"
#include "options/pages/PageIds.h"
#include "platform/Ini.h"
#include "platform/StringTable.h"
#include "platform/ui/Chart2D.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/PropertyPage.h"
#include "plotra/ContourInterfaces.h"
#include "plotra/XYChartInterfaces.h"
#include "tests/app/RunPeers.h"
#include "tests/app/RunTestSupport.h"
#include "tests/display/frames/HiderTestSupport.h"
#include "tests/display/views/PassThroughChart.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using runtest::RunOver;
using runtest::RunPeers;
using testsupport::ProcessEventsUntil;
using testsupport::ToolBarOf;

namespace {

using hidertest::ShownColumns;
using hidertest::ShownRows;

using namespace std::chrono_literals;

QAbstractButton* ButtonOf(const CDialogBar& bar, int id)
{
    return qobject_cast<QAbstractButton*>(bar.GetDlgItem(id));
}

std::string TitleOf(CShipTrkView& view)
{
    return view.m_chart.m_pChart->GetTitle()->GetText();
}

// The smallest and largest horizontal speed of the first set's cells, in
// m/s, as a contour shows them.
std::pair<double, double> SpeedRange(CEns ens)
{
    CFixedLeader fixed(TRUE);
    CProfileVelocity velocity(TRUE);
    ens >> fixed >> velocity;
    double low = 1e300, high = -1e300;
    for (int cell = 0; cell < fixed.GetBinCount(); ++cell) {
        const SHORT east = velocity.GetVelocity(cell, 0);
        const SHORT north = velocity.GetVelocity(cell, 1);
        if (east == BAD_VELOCITY || north == BAD_VELOCITY)
            continue;
        const double speed = std::hypot(double(east), double(north)) * 0.001;
        low = std::min(low, speed);
        high = std::max(high, speed);
    }
    return {low, high};
}

// A ship-track chart of the library that writes down the points and sticks
// its view adds, and how often the track is cleared, while it draws them.
class RecordingStickChart final : public viewtest::PassThroughChart<Plotra::IXYStickChart>, private Plotra::IStickData {
public:
    struct Point {
        double x, y;
        std::vector<double> u, v;
    };

    // Takes the place of the view's chart while it lives.
    explicit RecordingStickChart(CChartSeries& series) : PassThroughChart(series.m_pChart), m_series(series)
    {
        m_series.m_pChart = this;
    }
    ~RecordingStickChart() { m_series.m_pChart = m_real; }

    std::vector<Point> points;
    int clears = 0;

    Plotra::ILineLegend* GetLineLegend() override { return m_real->GetLineLegend(); }
    Plotra::IStickLegend* GetStickLegend(int d) override { return m_real->GetStickLegend(d); }
    Plotra::IStick* GetStick(int d) override { return m_real->GetStick(d); }
    Plotra::IStickData* GetStickData(int d) override { return d == 0 ? this : m_real->GetStickData(d); }
    void SetMarkLastPoint(bool m) override { m_real->SetMarkLastPoint(m); }

private:
    Plotra::IStickData& Data() { return *m_real->GetStickData(0); }
    bool GetDataRange(double* a, double* b, double* c, double* d) override { return Data().GetDataRange(a, b, c, d); }
    int GetCurrentSeries() override { return Data().GetCurrentSeries(); }
    void SetCurrentSeries(int s) override { Data().SetCurrentSeries(s); }
    void SetCapacity(int n) override { Data().SetCapacity(n); }
    void Clear() override
    {
        points.clear();
        ++clears;
        Data().Clear();
    }
    bool IsEmpty() override { return Data().IsEmpty(); }
    void Init(int n, int s, const char* const* l, const COLORREF* c, const int* w) override
    {
        m_sticks = s;
        Data().Init(n, s, l, c, w);
    }
    void InitOneSeries(int s, const char* const* l, const COLORREF* c, const int* w) override
    {
        m_sticks = s;
        Data().InitOneSeries(s, l, c, w);
    }
    void InitSinglePen(int n, const char* l, COLORREF a, COLORREF b, int c, int d) override
    {
        Data().InitSinglePen(n, l, a, b, c, d);
    }
    void InitSinglePenOneSeries(const char* l, COLORREF a, COLORREF b, int c, int d) override
    {
        Data().InitSinglePenOneSeries(l, a, b, c, d);
    }
    void SetStickLabels(const char* const* l, int n) override { Data().SetStickLabels(l, n); }
    void AddStickRecordsMulti(const double* const* x, const double* const* y, const double* const* r, int n,
                              bool clear) override
    {
        Data().AddStickRecordsMulti(x, y, r, n, clear);
    }
    void AddStickDataMulti(const double* const* x, const double* const* y, const double* const* u,
                           const double* const* v, int n, bool clear) override
    {
        Data().AddStickDataMulti(x, y, u, v, n, clear);
    }
    void AddStickRecords(const double* x, const double* y, const double* r, int n, bool clear) override
    {
        Data().AddStickRecords(x, y, r, n, clear);
    }
    void AddStickData(const double* x, const double* y, const double* u, const double* v, int n, bool clear) override
    {
        for (int p = 0; p < n; ++p) {
            const auto first = static_cast<std::ptrdiff_t>(p) * m_sticks;
            points.push_back({x[p], y[p], {u + first, u + first + m_sticks}, {v + first, v + first + m_sticks}});
        }
        Data().AddStickData(x, y, u, v, n, clear);
    }
    void SetName(const char* name) override { Data().SetName(name); }

    CChartSeries& m_series;
    int m_sticks = 0;
};

class CollectFrameTest : public testing::Test, public runtest::RunWorld {
protected:
    CollectFrameTest()
    {
        EXPECT_TRUE(m_main.LoadFrame(IDR_MAINFRAME));
        m_app.m_pMainWnd = &m_main;
        m_main.GetMainWindow()->resize(1500, 950);
        m_main.ShowWindow(SW_SHOWNORMAL);
        ProcessEventsUntil([this] { return m_main.MDIGetArea()->width() > 0; });
    }
    ~CollectFrameTest() override
    {
        CloseAllDocuments(FALSE);
        m_app.m_pMainWnd = nullptr;
    }

    CSerialDoc* Open()
    {
        auto* doc = dynamic_cast<CSerialDoc*>(m_template->OpenDocumentFile(nullptr));
        if (doc)
            ProcessEventsUntil([&] { return FrameOf(doc) && FrameOf(doc)->GetWidget()->isVisible(); });
        return doc;
    }
    // A collect window recording against an instrument that answers
    // `pings` pings with ensembles of 8 cells.
    CSerialDoc* OpenForRun(int pings)
    {
        m_peers.Connect(pings, 8);
        CSerialDoc* doc = Open();
        if (doc)
            RunPeers::CollectOptions(*doc->m_pOptions, m_data.Dir(), m_backup.Dir());
        return doc;
    }
    static CChildFrameSerial* FrameOf(CDocument* doc)
    {
        return doc && doc->GetFirstView() ? dynamic_cast<CChildFrameSerial*>(doc->GetFirstView()->GetParentFrame())
                                          : nullptr;
    }
    void Close(CChildFrameSerial* frame)
    {
        frame->SendMessage(WM_CLOSE);
        ProcessEventsUntil([this] { return m_template->GetDocuments().empty(); });
    }
    // Through the main window, as a menu item or a bar button would.
    void Command(UINT id) { m_main.SendMessage(WM_COMMAND, id); }
    void Idle(CChildFrameSerial* frame) { frame->OnIdleUpdateCmdUI(); }
    QShortcut* Key(const char* keys)
    {
        for (QShortcut* s : m_main.GetMainWindow()->findChildren<QShortcut*>())
            if (s->key().toString() == keys)
                return s;
        return nullptr;
    }
    std::string StateFile() const { return m_home.Path() + "/Halvorn Kv Instruments/Ostrel/OstrelAutoConfig.INI"; }

    RunPeers m_peers;
    COstrelApp m_app;
    CMainFrame m_main;
    std::unique_ptr<CMultiDocTemplate> m_template =
        CMultiDocTemplate::Make<CSerialDoc, CChildFrameSerial, CView>(IDR_DOCUMENT);
};

} // namespace

TEST_F(CollectFrameTest, OpensOnTheBroadBandRawChartsWithItsThreeBars)
{
    CSerialDoc* doc = Open();
    CChildFrameSerial* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_frameState.m_strSection, "Wnd State Collect Child Frame");
    int views = 0;
    for (int i = 0; i < COLLECT_PANE_COUNT; ++i)
        views += frame->m_views[static_cast<std::size_t>(i)] ? 1 : 0;
    EXPECT_EQ(views, 87);
    EXPECT_EQ(frame->m_nDisplayMode, 0);
    EXPECT_EQ(ShownColumns(frame->m_wndMainHider), std::vector<int>{0});
    EXPECT_TRUE(frame->GetLayout().IsShown(0, ROLE_VELOCITY));
    EXPECT_TRUE(frame->GetLayout().IsShown(0, ROLE_LIST));
    EXPECT_FALSE(frame->GetLayout().IsShown(0, ROLE_TRBL));
    auto* profile = dynamic_cast<CProfileView*>(frame->GetView(2, ROLE_VELOCITY));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->m_strTitle, "Long AverageVelocity");
    EXPECT_EQ(profile->m_nChartKind, CHART_KIND_MAG_DIR);
    EXPECT_EQ(profile->m_dFallbackRange, 3000.0);

    // The charts share the space on screen (the last one less a bar).
    const CHiderWnd& graphs = frame->GetLayout().Hider(HIDER_BB_RAW_GRAPHS);
    EXPECT_GT(graphs.m_pColInfo[0].nCurSize, 600);
    EXPECT_NEAR(graphs.m_pColInfo[0].nCurSize, graphs.m_pColInfo[1].nCurSize, graphs.m_cxSplitterGap + 2);

    // Processing and view-select bars in one row, the Graph bar below.
    QMainWindow* window = frame->GetMainWindow();
    QToolBar* processing = ToolBarOf(frame->m_wndProcessingBar);
    QToolBar* select = ToolBarOf(frame->m_wndViewSelectBar);
    QToolBar* graph = ToolBarOf(frame->m_wndGraphBar);
    EXPECT_FALSE(window->toolBarBreak(select));
    EXPECT_TRUE(window->toolBarBreak(graph));
    EXPECT_EQ(select->geometry().top(), processing->geometry().top());
    EXPECT_GT(select->geometry().left(), processing->geometry().left());
    EXPECT_GT(graph->geometry().top(), processing->geometry().top());

    // Push-like image buttons whose state the update rules give.
    Idle(frame);
    for (int id : {32896, 32800, 32809, 32824, 32856}) {
        auto* button = qobject_cast<QPushButton*>(frame->m_wndViewSelectBar.GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->icon().isNull()) << id;
    }
    EXPECT_TRUE(ButtonOf(frame->m_wndViewSelectBar, ID_CHART_BROAD_BAND)->isChecked());
    EXPECT_FALSE(ButtonOf(frame->m_wndViewSelectBar, ID_CHART_BROAD_BAND)->isEnabled());
    EXPECT_TRUE(ButtonOf(frame->m_wndViewSelectBar, ID_CHART_RAW)->isChecked());
    EXPECT_TRUE(ButtonOf(frame->m_wndViewSelectBar, ID_CHART_PROFILE_GRAPH)->isChecked());
    EXPECT_FALSE(ButtonOf(frame->m_wndViewSelectBar, ID_CHART_NAV)->isEnabled());
    EXPECT_FALSE(ButtonOf(frame->m_wndViewSelectBar, ID_CHART_SHIP_TRACK_1)->isEnabled());
    EXPECT_FALSE(ButtonOf(frame->m_wndProcessingBar, IDC_COLLECT_GO)->icon().isNull());
}

TEST_F(CollectFrameTest, BandAndAverageCommandsAndTheDataKindsSwitchColumns)
{
    CChildFrameSerial* frame = FrameOf(Open());
    ASSERT_NE(frame, nullptr);
    // Only the narrow band comes: its column, the band items stay disabled.
    frame->SendMessage(WM_DATA_KINDS, 1, 0);
    EXPECT_EQ(frame->m_nDataKind, 1);
    EXPECT_EQ(frame->m_nDisplayMode, 3);
    Idle(frame);
    EXPECT_FALSE(ButtonOf(frame->m_wndViewSelectBar, ID_CHART_COMBO)->isEnabled());
    Command(ID_CHART_COMBO);
    EXPECT_EQ(frame->m_nDisplayMode, 3);
    // NAV is disabled in a raw mode: the command does not run.
    Command(ID_CHART_NAV);
    EXPECT_FALSE(frame->GetLayout().IsShown(3, ROLE_NAV));

    // Both sets, the first narrow band: the user may choose any band.
    frame->SendMessage(WM_DATA_KINDS, 3, 0);
    Command(ID_CHART_SHORT_AVG);
    EXPECT_EQ(frame->m_nDisplayMode, 4);
    Command(ID_CHART_COMBO);
    EXPECT_EQ(frame->m_nDisplayMode, 7);
    Command(ID_CHART_LONG_AVG);
    EXPECT_EQ(frame->m_nDisplayMode, 8);
    EXPECT_EQ(ShownColumns(frame->m_wndMainHider), std::vector<int>{8});
    Command(ID_CHART_BROAD_BAND);
    EXPECT_EQ(frame->m_nDisplayMode, 2);
    EXPECT_EQ(ShownColumns(frame->m_wndMainHider), std::vector<int>{2});
    // Kinds beyond 5 are only kept.
    frame->SendMessage(WM_DATA_KINDS, 7, 0);
    EXPECT_EQ(frame->m_nDataKind, 7);
    EXPECT_EQ(frame->m_nDisplayMode, 2);

    // A show command acts on the mode's column and updates the bar.
    Command(ID_CHART_NAV);
    EXPECT_TRUE(frame->GetLayout().IsShown(2, ROLE_NAV));
    Command(ID_CHART_SHIP_TRACK_2);
    Idle(frame);
    EXPECT_TRUE(ButtonOf(frame->m_wndViewSelectBar, ID_CHART_NAV)->isChecked());
    // The second list of the combined column follows the first.
    Command(ID_CHART_COMBO);
    frame->GetLayout().TogglePane(8, ROLE_LIST_NB);
    Idle(frame);
    EXPECT_EQ(frame->GetLayout().IsShown(8, ROLE_LIST_NB), frame->GetLayout().IsShown(8, ROLE_LIST));
}

TEST_F(CollectFrameTest, FiveTablesKeepTheirLayoutsHeightsAndTheChartsBesideThemShrink)
{
    struct Case {
        const char* name;
        int width, height;
        bool shipTracks;
        bool tablesFit; // else the frame ends within the tables
    };
    const Case cases[] = {
        {"1500 x 950", 1500, 950, false, true},
        {"1500 x 950 with both ship tracks", 1500, 950, true, true},
        {"the first-start size", 800, 600, false, false},
    };
    const PaneRole tables[] = {ROLE_FLDR, ROLE_VLDR, ROLE_BTRK, ROLE_WTRK, ROLE_NAV};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(StateFile().c_str());
        m_main.GetMainWindow()->resize(c.width, c.height);
        testsupport::ProcessEventsFor(std::chrono::milliseconds(50));
        CChildFrameSerial* frame = FrameOf(Open());
        ASSERT_NE(frame, nullptr);
        Command(ID_CHART_SHORT_AVG);
        ASSERT_EQ(frame->m_nDisplayMode, 1);
        for (UINT table : {ID_CHART_CONFIGURATION, ID_CHART_VARIABLE_LEADER, ID_CHART_BOTTOM_TRACK,
                           ID_CHART_WATER_TRACK, ID_CHART_NAV})
            Command(table);
        if (c.shipTracks) {
            Command(ID_CHART_SHIP_TRACK_1);
            Command(ID_CHART_SHIP_TRACK_2);
        }
        testsupport::ProcessEventsFor(std::chrono::milliseconds(50));
        auto widget = [&](PaneRole role) {
            CWnd* pane = frame->GetView(1, role);
            return pane ? pane->GetWidget() : nullptr;
        };
        auto height = [&](PaneRole role) { return widget(role) ? widget(role)->height() : -1; };
        std::vector<PaneRole> charts{ROLE_VELOCITY, ROLE_QUALITY, ROLE_LIST};
        if (c.shipTracks)
            charts.insert(charts.end(), {ROLE_SHIP_TRACK_1, ROLE_SHIP_TRACK_2});
        for (PaneRole role : tables)
            ASSERT_TRUE(frame->GetLayout().IsShown(1, role)) << role;
        for (PaneRole role : charts)
            ASSERT_TRUE(frame->GetLayout().IsShown(1, role)) << role;

        // From the top every table has its layout's height; where the frame
        // ends first, that table is cut there and those below it and the
        // charts have nothing left.
        std::vector<hidertest::TablePane> panes;
        for (PaneRole role : tables)
            panes.push_back({"role " + std::to_string(role), widget(role),
                             static_cast<int>(frame->GetDialogTemplateSize(CollectTableTemplates()[role]).cy)});
        const bool cut = hidertest::ExpectTablesAtLayoutHeights(frame->GetLayout().Hider(HIDER_BB_SHORT_COLUMN), panes);
        EXPECT_EQ(cut, !c.tablesFit);
        // The charts shrink first: below the room they need, but they share
        // what the tables leave.
        for (PaneRole role : charts) {
            if (c.tablesFit) {
                EXPECT_GT(height(role), 0) << role;
                EXPECT_LT(height(role), role == ROLE_LIST ? READABLE_LIST_SIZE.cy : READABLE_CHART_SIZE.cy) << role;
            } else {
                EXPECT_EQ(height(role), 0) << role;
            }
        }
        Close(frame);
    }
}

TEST_F(CollectFrameTest, GraphBarKeysMoveTheProfilesAndDoNothingForShipTracksInARawMode)
{
    CChildFrameSerial* frame = FrameOf(Open());
    ASSERT_NE(frame, nullptr);
    Idle(frame);
    QShortcut* up = Key("Alt+Up");
    ASSERT_NE(up, nullptr);
    const double span = frame->m_scales.m_dDepthSpan;
    ASSERT_GT(span, 0.0);
    emit up->activated();
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthOffset, span / 4);

    frame->SetGraphBarTarget(IDC_GRAPH_SHIP_TRACK_2);
    EXPECT_TRUE(ButtonOf(frame->m_wndGraphBar, IDC_GRAPH_SHIP_TRACK_2)->isChecked());
    EXPECT_FALSE(ButtonOf(frame->m_wndGraphBar, IDC_GRAPH_PROFILES)->isChecked());
    emit up->activated();
    emit Key("Alt+Shift+Up")->activated();
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthOffset, span / 4);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthSpan, span);
    Idle(frame);
    EXPECT_FALSE(ButtonOf(frame->m_wndGraphBar, IDC_GRAPH_MOVE_UP)->isEnabled());
    // Showing a chart of the profiles targets them again.
    Command(ID_CHART_VERTICAL_BEAM);
    EXPECT_TRUE(frame->GetLayout().IsShown(0, ROLE_VB_QUALITY));
    EXPECT_TRUE(frame->GetLayout().IsShown(0, ROLE_VB_VELOCITY));
    EXPECT_TRUE(ButtonOf(frame->m_wndGraphBar, IDC_GRAPH_PROFILES)->isChecked());
    // Ctrl+Alt+T runs and changes nothing.
    emit Key("Ctrl+Alt+T")->activated();
    EXPECT_FALSE(frame->GetLayout().IsShown(0, ROLE_TRBL));
}

TEST_F(CollectFrameTest, ClosingWritesTheStatesAndReopeningRestoresThem)
{
    CChildFrameSerial* frame = FrameOf(Open());
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(WM_DATA_KINDS, 2, 0);
    Command(ID_CHART_NARROW_BAND);
    Command(ID_CHART_SHORT_AVG);
    Command(ID_CHART_CONFIGURATION);
    Command(ID_CHART_PROFILE_LIST);
    ASSERT_EQ(frame->m_nDisplayMode, 4);
    Close(frame);
    for (const char* section : {"Wnd State Collect Child Frame", "Wnd State Collect HiderWnd Main",
                                "Wnd State Collect HiderWnd NB Short", "Wnd State Collect HiderWnd CMB Long Shiptracks"})
        EXPECT_EQ(GetPrivateProfileValue(StateFile(), section, "Stored_data_is_all_valid_for_this_window"), "TRUE")
            << section;
    EXPECT_EQ(GetPrivateProfileValue(StateFile(), "Wnd State Collect HiderWnd Main", "Col_Is_Hidden04"), "FALSE");

    // The stored narrow-band column opens in the broad band until the data
    // choose the band.
    frame = FrameOf(Open());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nDisplayMode, 1);
    EXPECT_EQ(ShownColumns(frame->m_wndMainHider), std::vector<int>{1});
    EXPECT_TRUE(frame->GetLayout().Hider(HIDER_NB_SHORT_COLUMN).IsRowShown(1));
    EXPECT_FALSE(frame->GetLayout().Hider(HIDER_NB_SHORT_CHARTS).IsRowShown(1));
    frame->SendMessage(WM_DATA_KINDS, 3, 0);
    EXPECT_EQ(frame->m_nDisplayMode, 4);
    EXPECT_TRUE(frame->GetLayout().IsShown(4, ROLE_FLDR));
    EXPECT_FALSE(frame->GetLayout().IsShown(4, ROLE_LIST));
}

// A whole collection: the views of the shown column of each average take
// every ensemble, the six tables (shown) and the list show its values and, once
// Stop has ended the feeds, the tables hold no ensemble of a run any more.
TEST_F(CollectFrameTest, ACollectionUpdatesTheRawShortAndLongViewsAndStopEmptiesTheTables)
{
    CSerialDoc* doc = OpenForRun(24);
    CChildFrameSerial* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    // The Processing bar's buttons are the document's Go and Stop.
    Idle(frame);
    ASSERT_TRUE(ButtonOf(frame->m_wndProcessingBar, IDC_COLLECT_GO)->isEnabled());
    ButtonOf(frame->m_wndProcessingBar, IDC_COLLECT_GO)->click();
    ASSERT_TRUE(doc->IsConnected()) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().front());
    m_peers.StartSensor();
    EXPECT_NE(frame->GetWindowText().find("Survey 001 <"), std::string::npos) << frame->GetWindowText();

    auto table = [&](DisplayMode mode, PaneRole role) { return dynamic_cast<CViewTab*>(frame->GetView(mode, role)); };
    auto list = [&](DisplayMode mode) { return dynamic_cast<CViewListProfile*>(frame->GetView(mode, ROLE_LIST)); };
    auto chart = [&](DisplayMode mode, PaneRole role) {
        return dynamic_cast<CProfileView*>(frame->GetView(mode, role));
    };
    auto shipTrack = [&](DisplayMode mode, PaneRole role) {
        return dynamic_cast<CShipTrkView*>(frame->GetView(mode, role));
    };
    for (DisplayMode mode : {0, 1, 2}) {
        const UINT average[] = {ID_CHART_RAW, ID_CHART_SHORT_AVG, ID_CHART_LONG_AVG};
        Command(average[mode]);
        ASSERT_EQ(ShownColumns(frame->m_wndMainHider), std::vector<int>{mode});
        // The tables are looked at: one out of sight waits with its ensemble.
        for (int row = 0; row < COLLECT_TABLE_ROWS; ++row)
            if (!frame->GetLayout().IsShown(mode, static_cast<PaneRole>(ROLE_TRBL + row)))
                frame->GetLayout().TogglePane(mode, static_cast<PaneRole>(ROLE_TRBL + row));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                // An average closed before the sensor's first fix has no
                // navigation: the next one has.
                return table(mode, ROLE_VLDR)->HasEnsemble() && list(mode)->GetListCtrl().GetItemCount() > 0 &&
                       chart(mode, ROLE_VELOCITY)->m_bChartReady && chart(mode, ROLE_QUALITY)->m_bChartReady &&
                       (mode == 0 || !table(mode, ROLE_NAV)->GetDlgItemText(IDC_NAV_START_LAT).empty());
            },
            60s))
            << mode;
        // The leader table shows the number of the ensemble its view holds.
        CVariableLeader leader(TRUE);
        table(mode, ROLE_VLDR)->GetEnsemble() >> leader;
        ASSERT_TRUE(leader.IsPresent());
        EXPECT_EQ(table(mode, ROLE_VLDR)->GetDlgItemText(IDC_VLDR_ENS_NUM), std::to_string(leader.GetEnsembleNumber()));
        EXPECT_EQ(table(mode, ROLE_FLDR)->GetDlgItemText(IDC_FLDR_BINS), "8");
        EXPECT_EQ(list(mode)->GetListCtrl().GetItemCount(), 8);
        // Each table shows what its ensemble holds: the instrument's cells
        // and clock, its bottom track, and, once averaged in earth
        // coordinates, the ship's motion and the sensor's position.
        const bool averaged = mode != 0;
        EXPECT_EQ(table(mode, ROLE_FLDR)->GetDlgItemText(IDC_FLDR_COORDINATES), averaged ? "Earth" : "Beam");
        EXPECT_EQ(table(mode, ROLE_VLDR)->GetDlgItemText(IDC_VLDR_DATE), " 5 Mar 2024");
        EXPECT_EQ(table(mode, ROLE_BTRK)->GetDlgItemText(IDC_BT_RANGE).rfind("----", 0), std::string::npos);
        EXPECT_FALSE(table(mode, ROLE_TRBL)->GetDlgItemText(IDC_TRBL_MIN_WAIT).empty());
        if (averaged) {
            EXPECT_NE(table(mode, ROLE_BTRK)->GetDlgItemText(IDC_BT_SPEED).find("m/s"), std::string::npos);
            EXPECT_NE(table(mode, ROLE_WTRK)->GetDlgItemText(IDC_WT_SPEED).find("m/s"), std::string::npos);
            EXPECT_EQ(table(mode, ROLE_NAV)->GetDlgItemText(IDC_NAV_START_LAT), " 60 00 00 N");
            EXPECT_EQ(table(mode, ROLE_NAV)->GetDlgItemText(IDC_NAV_START_LON), "  5 00 00 E");
            // The ship tracks plot the ship: track 1 from the fixes, track 2
            // dead-reckoned from the bottom track.
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return shipTrack(mode, ROLE_SHIP_TRACK_1)->HasTrackData() &&
                             shipTrack(mode, ROLE_SHIP_TRACK_2)->HasTrackData(); },
                60s))
                << mode;
            EXPECT_EQ(shipTrack(mode, ROLE_SHIP_TRACK_1)->m_nTrack, 0);
            EXPECT_EQ(shipTrack(mode, ROLE_SHIP_TRACK_2)->m_nTrack, 1);
            EXPECT_NE(TitleOf(*shipTrack(mode, ROLE_SHIP_TRACK_2)).find("Ship Track 2 - Bottom Trk"),
                      std::string::npos);
        }
        if (mode == 1) {
            // The short-term contour adds the averages, over the depths of
            // the profile charts.
            CContourView* contour = dynamic_cast<CContourView*>(frame->GetView(mode, ROLE_CONTOUR));
            ASSERT_NE(contour, nullptr);
            Plotra::IContourData* data = contour->m_chart.m_pChart->GetData();
            ASSERT_TRUE(ProcessEventsUntil([&] { return !data->IsEmpty(); }, 60s));
            EXPECT_EQ(data->GetLastX(), CContourView::EnsembleNumberOf(contour->m_ens, TRUE));
            EXPECT_GT(data->GetMaxValue(), 0.0);
            Plotra::IAxis* depth = contour->m_chart.m_pChart->GetPlotArea()->GetAxis(1, 0);
            EXPECT_DOUBLE_EQ(depth->GetMin(), frame->m_scales.m_dDepthOffset);
            EXPECT_DOUBLE_EQ(depth->GetMax(), frame->m_scales.m_dDepthOffset + frame->m_scales.m_dDepthSpan);
            // Shown for the first time, it gets its share of the charts.
            Command(ID_CHART_CONTOUR);
            ASSERT_TRUE(frame->GetLayout().IsShown(mode, ROLE_CONTOUR));
            ASSERT_TRUE(ProcessEventsUntil([&] { return contour->GetWidget()->height() > 0; }));
            EXPECT_NEAR(contour->GetWidget()->height(), chart(mode, ROLE_VELOCITY)->GetWidget()->height(), 12);
        }
    }
    // The Graph bar moves and zooms the shown ship track 1 of the long-term
    // column once it is shown and targeted; its other charts stay.
    Command(ID_CHART_SHIP_TRACK_1);
    ASSERT_TRUE(frame->GetLayout().IsShown(2, ROLE_SHIP_TRACK_1));
    EXPECT_FALSE(frame->GetLayout().IsShown(2, ROLE_SHIP_TRACK_2));
    QWidget* shown = shipTrack(2, ROLE_SHIP_TRACK_1)->GetWidget();
    ASSERT_TRUE(ProcessEventsUntil([&] { return shown->height() > 0; }));
    EXPECT_NEAR(shown->height(), chart(2, ROLE_VELOCITY)->GetWidget()->height(), 12);
    EXPECT_GT(shown->width(), 1000);
    EXPECT_TRUE(ButtonOf(frame->m_wndGraphBar, IDC_GRAPH_SHIP_TRACK_1)->isChecked());
    Idle(frame);
    CChartSeries& track = shipTrack(2, ROLE_SHIP_TRACK_1)->m_chart;
    CChartSeries& other = shipTrack(2, ROLE_SHIP_TRACK_2)->m_chart;
    double centre[2], span[2], otherCentre, otherSpan;
    track.GetCentreAndSpan(0, &centre[0], &span[0]);
    track.GetCentreAndSpan(1, &centre[1], &span[1]);
    other.GetCentreAndSpan(1, &otherCentre, &otherSpan);
    const double step = track.GetStep(1);
    ASSERT_GT(step, 0.0);
    emit Key("Alt+Up")->activated();
    double c = 0.0, w = 0.0;
    track.GetCentreAndSpan(1, &c, &w);
    EXPECT_NEAR(c, centre[1] - step, step * 1e-6);
    EXPECT_NEAR(w, span[1], step * 1e-6);
    emit Key("Alt+Shift+Up")->activated();
    track.GetCentreAndSpan(0, &c, &w);
    EXPECT_LT(w, span[0]);
    EXPECT_NEAR(c, centre[0], span[0] * 1e-6);
    double h = 0.0;
    track.GetCentreAndSpan(1, &c, &h);
    EXPECT_NEAR(h, w / 2, w * 1e-6);
    other.GetCentreAndSpan(1, &c, &w);
    EXPECT_EQ(c, otherCentre);
    EXPECT_EQ(w, otherSpan);
    // The kinds of the run's data came: both sets absent, broad band.
    EXPECT_EQ(frame->m_nDataKind, 0);

    Idle(frame);
    EXPECT_FALSE(ButtonOf(frame->m_wndProcessingBar, IDC_COLLECT_GO)->isEnabled());
    ButtonOf(frame->m_wndProcessingBar, IDC_COLLECT_STOP)->click();
    ASSERT_TRUE(RunOver(doc));
    for (DisplayMode mode : {0, 1, 2, 3, 4, 5})
        for (int row = 0; row < COLLECT_TABLE_ROWS; ++row)
            EXPECT_FALSE(table(mode, static_cast<PaneRole>(ROLE_TRBL + row))->HasEnsemble()) << mode << " " << row;
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The Reference page during a collection: the profile chart, the contour and
// the ship track of the shown average are drawn again from the ensemble each
// holds, with the new reference subtracted once and in the new unit, without
// waiting for the next one.
TEST_F(CollectFrameTest, AReferenceChangeDuringACollectionRedrawsTheProfilesWithTheNewReferenceOnce)
{
    constexpr int kPings = 10;
    CSerialDoc* doc = OpenForRun(kPings);
    CChildFrameSerial* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    COptions& options = *doc->m_pOptions;
    options.NmeaNavComEnable = FALSE;
    options.EnableGGASource = FALSE;
    options.EnableVTGSource = FALSE;
    options.RefVelSelect = REF_VEL_NONE;
    options.RefVelUnitVel = VEL_UNIT_MM_S;
    options.RefVelUnitDepth = DEPTH_UNIT_M;
    frame->SetDisplayUnits(VEL_UNIT_MM_S, DEPTH_UNIT_M);
    Command(ID_CHART_SHORT_AVG);
    auto* view = dynamic_cast<CProfileView*>(frame->GetView(1, ROLE_VELOCITY));
    ASSERT_NE(view, nullptr);
    doc->OnConnect();
    ASSERT_TRUE(doc->IsConnected()) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().front());
    // The instrument has answered its last ping and the average it closed
    // has reached the chart; no other average comes before Stop.
    // The contour of the short-term column and its ship track 2, dead-
    // reckoned from the bottom track (track 1 follows the fixes, which
    // this run has none of).
    auto* contour = dynamic_cast<CContourView*>(frame->GetView(1, ROLE_CONTOUR));
    auto* track = dynamic_cast<CShipTrkView*>(frame->GetView(1, ROLE_SHIP_TRACK_2));
    ASSERT_NE(contour, nullptr);
    ASSERT_NE(track, nullptr);
    Plotra::IContourData* contourData = contour->m_chart.m_pChart->GetData();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return m_peers.Answered() == kPings && view->m_bChartReady && !contourData->IsEmpty() &&
                   track->HasTrackData();
        },
        60s));
    testsupport::ProcessEventsFor(1s);
    EXPECT_FALSE(dynamic_cast<CShipTrkView*>(frame->GetView(1, ROLE_SHIP_TRACK_1))->HasTrackData());
    // The speed of the first cell, in mm/s (the chart keeps whole mm/s).
    auto speedOf = [](CEns ens) {
        CProfileVelocity velocity(TRUE);
        ens >> velocity;
        return std::hypot(double(velocity.GetVelocity(0, 0)), double(velocity.GetVelocity(0, 1)));
    };
    const CEns held = view->m_ens;
    const auto chart = [&] { return dynamic_cast<CChart2D&>(view->m_chart.GetControl()).GetState(); };
    ASSERT_NEAR(chart().series[0].y[0], speedOf(held), 1.0);

    // Each view holds the ensemble as it came, without a reference.
    const CEns heldByContour = contour->m_ens;
    const CEns heldByTrack = track->m_ens;
    const LONG number = CContourView::EnsembleNumberOf(contour->m_ens, TRUE);
    EXPECT_DOUBLE_EQ(contourData->GetMaxValue(), SpeedRange(heldByContour).second);

    options.RefVelSelect = REF_VEL_BOTTOM_TRACK;
    CEns expected = held;
    doc->ApplyReferenceVelocity(expected);
    CEns twice = expected;
    doc->ApplyReferenceVelocity(twice);
    CEns contourExpected = heldByContour;
    doc->ApplyReferenceVelocity(contourExpected);
    CEns contourTwice = contourExpected;
    doc->ApplyReferenceVelocity(contourTwice);
    CEns trackExpected = heldByTrack;
    doc->ApplyReferenceVelocity(trackExpected);
    options.RefVelSelect = REF_VEL_NONE;
    ASSERT_GT(std::abs(SpeedRange(contourExpected).second - SpeedRange(heldByContour).second), 0.01);
    ASSERT_GT(std::abs(SpeedRange(contourExpected).second - SpeedRange(contourTwice).second), 0.01);
    RecordingStickChart sticks(track->m_chart);
    // The average holds a bottom track that changes the speed.
    ASSERT_GT(std::abs(speedOf(expected) - speedOf(held)), 10.0);
    ASSERT_GT(std::abs(speedOf(expected) - speedOf(twice)), 10.0);

    // Ship track 2 has points: the page asks before they are erased.
    m_boxes.SetAnswer(IDYES);
    COptionSheetWindows windows;
    IOptionSheetWindows* previous = SetOptionSheetWindows(&windows);
    testsupport::RunInModalLoop([&] {
        auto* sheet = dynamic_cast<COptionsPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(sheet, nullptr);
        CPropertyPage* reference = sheet->GetPage(0);
        testsupport::Click(*reference, IDC_REF_BOTTOM_TRACK);
        testsupport::Click(*reference, IDC_REF_VEL_M_S);
        testsupport::Click(*sheet, IDOK);
    });
    options.EditDisplayOptions(frame->GetDataKindCode());
    SetOptionSheetWindows(previous);

    EXPECT_EQ(options.RefVelSelect, REF_VEL_BOTTOM_TRACK);
    EXPECT_EQ(speedOf(view->m_ens), speedOf(held)) << "no new ensemble came";
    EXPECT_NEAR(chart().series[0].y[0], speedOf(expected) / 1000.0, 0.001) << "m/s";
    EXPECT_NE(chart().axes[chart2d::kAxisY].title.find("Ref: Bot Trk"), std::string::npos);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{LoadStringText(IDS_ERASE_SHIP_TRACKS)});

    // The contour starts again with the one profile it holds, the new
    // reference subtracted once; its speeds are in m/s whatever the unit.
    EXPECT_EQ(contourData->GetFirstX(), number);
    EXPECT_EQ(contourData->GetLastX(), number);
    EXPECT_NEAR(contourData->GetMinValue(), SpeedRange(contourExpected).first, 1e-9);
    EXPECT_NEAR(contourData->GetMaxValue(), SpeedRange(contourExpected).second, 1e-9);
    EXPECT_NE(std::string(contour->m_chart.m_pChart->GetTitle()->GetText()).find("- Ref: Bot Trk"),
              std::string::npos);
    // The ship track starts again too: one point where the dead reckoning
    // starts, its stick the first cell with the new reference subtracted
    // once, in the new unit.
    EXPECT_GE(sticks.clears, 1);
    ASSERT_EQ(sticks.points.size(), 1u);
    EXPECT_EQ(sticks.points[0].x, 0.0);
    EXPECT_EQ(sticks.points[0].y, 0.0);
    CProfileVelocity trackVelocity(TRUE);
    trackExpected >> trackVelocity;
    ASSERT_EQ(sticks.points[0].u.size(), 1u);
    EXPECT_NEAR(sticks.points[0].u[0], trackVelocity.GetVelocity(0, 0) * 0.001, 1e-9);
    EXPECT_NEAR(sticks.points[0].v[0], trackVelocity.GetVelocity(0, 1) * 0.001, 1e-9);
    EXPECT_EQ(track->m_chart.m_nCount, 1);
    EXPECT_NE(TitleOf(*track).find("Ship Track 2 - Bottom Trk - Ref: Bot Trk"), std::string::npos) << TitleOf(*track);
    doc->OnConnectClose();
    ASSERT_TRUE(RunOver(doc));
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
}

namespace {

// The number of the last ensemble a stage's file holds, by its second set's
// leader; 0 while it holds none.
DWORD LastSecondSetEnsemble(const CDeployFileName& name)
{
    const std::vector<testsupport::Bytes> recorded = testsupport::ReadEnsembles(name);
    if (recorded.empty())
        return 0;
    CEns ens;
    testsupport::LoadEnsemble(ens, recorded.back());
    CVariableLeader leader(FALSE);
    ens >> leader;
    return leader.IsPresent() ? leader.GetEnsembleNumber() : 0;
}

// An instrument set to ping only its second profile set, of the band given
// by its profiling mode (10 narrow band, 1 broad band).
class CollectSecondSetTest : public CollectFrameTest, public testing::WithParamInterface<BYTE> {
protected:
    bool NarrowBand() const { return GetParam() == 10; }
};

std::string BandName(const testing::TestParamInfo<BYTE>& info)
{
    return info.param == 10 ? "NarrowBand" : "BroadBand";
}

} // namespace

TEST_P(CollectSecondSetTest, EveryStageRecordsTheSetAndTheFrameShowsItsProfilesInItsBand)
{
    constexpr int kPings = 24;
    constexpr int kBins = 8;
    testsupport::EnsembleOptions shape;
    shape.firstSet = false;
    shape.secondSetBins = kBins;
    shape.secondSetProfilingMode = GetParam();
    m_peers.Connect(kPings, shape);
    CSerialDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    RunPeers::CollectOptions(*doc->m_pOptions, m_data.Dir(), m_backup.Dir());
    CChildFrameSerial* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    frame->SetDisplayUnits(VEL_UNIT_MM_S, DEPTH_UNIT_M);
    doc->OnConnect();
    ASSERT_TRUE(doc->IsConnected()) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().front());
    m_peers.StartSensor();

    // The frame takes the band of the set, and each average of that band
    // draws the profiles of the ensemble it holds.
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->m_nDataKind == (NarrowBand() ? 5 : 4); }, 60s));
    const DisplayMode band = NarrowBand() ? 3 : 0;
    const UINT average[] = {ID_CHART_RAW, ID_CHART_SHORT_AVG, ID_CHART_LONG_AVG};
    for (int a = 0; a < 3; ++a) {
        const DisplayMode mode = band + a;
        Command(average[a]);
        ASSERT_EQ(frame->m_nDisplayMode, mode);
        auto* chart = dynamic_cast<CProfileView*>(frame->GetView(mode, ROLE_VELOCITY));
        auto* list = dynamic_cast<CViewListProfile*>(frame->GetView(mode, ROLE_LIST));
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return chart->m_bChartReady && list->GetListCtrl().GetItemCount() > 0; }, 60s))
            << mode;
        EXPECT_EQ(list->GetListCtrl().GetItemCount(), kBins) << mode;
        const chart2d::State& state = dynamic_cast<CChart2D&>(chart->m_chart.GetControl()).GetState();
        ASSERT_FALSE(state.series.empty()) << mode;
        EXPECT_EQ(state.series[0].y.size(), static_cast<std::size_t>(kBins)) << mode;
        if (a > 0) {
            // An average in earth coordinates: the speed of its first cell.
            CProfileVelocity velocity(FALSE);
            CEns held = chart->m_ens;
            held >> velocity;
            ASSERT_TRUE(velocity.IsPresent());
            EXPECT_NEAR(state.series[0].y[0],
                        std::hypot(double(velocity.GetVelocity(0, 0)), double(velocity.GetVelocity(0, 1))), 1.0)
                << mode;
        }
    }
    // Stop ends each stage where it is, so the run waits until the raw,
    // screened and transformed files hold the last ping; at Stop the
    // averages read what is left of the transformed one.
    const std::string dir = m_data.Dir();
    std::string lastRecorded;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            lastRecorded.clear();
            bool caughtUp = m_peers.Answered() == kPings;
            for (const char* extension : {"ENR", "ENS", "ENX"}) {
                const DWORD last = LastSecondSetEnsemble(runtest::SurveyName(dir, extension));
                lastRecorded += std::string(" ") + extension + " " + std::to_string(last);
                caughtUp = caughtUp && last == static_cast<DWORD>(kPings);
            }
            return caughtUp;
        },
        60s))
        << "pings answered " << m_peers.Answered() << ", last ensembles" << lastRecorded;
    doc->OnConnectClose();
    ASSERT_TRUE(RunOver(doc));

    // Every stage wrote the set alone, the transformed and averaged ones in
    // earth coordinates.
    for (const char* extension : {"ENR", "ENS", "ENX", "STA", "LTA"}) {
        const std::vector<testsupport::Bytes> recorded =
            testsupport::ReadEnsembles(runtest::SurveyName(dir, extension));
        ASSERT_FALSE(recorded.empty()) << extension;
        for (const testsupport::Bytes& bytes : recorded) {
            CEns ens;
            testsupport::LoadEnsemble(ens, bytes);
            CFixedLeader first(TRUE);
            CFixedLeader second(FALSE);
            CProfileVelocity velocity(FALSE);
            ens >> first >> second >> velocity;
            EXPECT_FALSE(first.IsPresent()) << extension;
            ASSERT_TRUE(second.IsPresent()) << extension;
            EXPECT_EQ(second.IsNarrowBand(), NarrowBand()) << extension;
            EXPECT_EQ(velocity.GetBinCount(), kBins) << extension;
            const bool raw = std::string(extension) == "ENR" || std::string(extension) == "ENS";
            EXPECT_EQ((second.GetCoordTransform() & COORD_SYSTEM_MASK) == COORD_EARTH, !raw) << extension;
        }
    }
    const std::size_t screened = testsupport::ReadEnsembles(runtest::SurveyName(dir, "ENS")).size();
    EXPECT_EQ(screened, testsupport::ReadEnsembles(runtest::SurveyName(dir, "ENR")).size());
    const std::vector<double> times = runtest::EnsembleTimes(runtest::SurveyName(dir, "ENX"));
    EXPECT_EQ(times.size(), screened);
    EXPECT_EQ(testsupport::ReadEnsembles(runtest::SurveyName(dir, "STA")).size(), runtest::ExpectedAverages(times, 4.0));
    EXPECT_EQ(testsupport::ReadEnsembles(runtest::SurveyName(dir, "LTA")).size(),
              runtest::ExpectedAverages(times, 10.0));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Bands, CollectSecondSetTest, testing::Values(BYTE{10}, BYTE{1}), BandName);
