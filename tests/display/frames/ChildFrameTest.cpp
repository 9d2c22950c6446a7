// The child frame base in the MDI area (offscreen): a test frame with a
// two-level hider tree opens from stored start-up files, and its splitters,
// bars and placement come back after it is closed and opened again.

#include "display/frames/ChildFrame.h"

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "display/Resource.h"
#include "platform/StringTable.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/StdIds.h"
#include "tests/display/frames/FrameTestSupport.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using testsupport::ProcessEventsUntil;

namespace {

// Shared by the frame's constructor and WriteState: with two different names the frame would not
// find the keys a test stores.
const char* const kFrameSection = "Wnd State Test Child Frame";

// Main hider 1 x 2: an inner hider of 2 x 1 (two views) and a view.
class TestFrame : public CChildFrame {
public:
    // File and section are set here so that they stand before the window is created and its
    // placement is looked up.
    TestFrame()
    {
        BuildWindowStatePath(m_frameState.m_strFileName);
        m_frameState.m_strSection = kFrameSection;
    }

    // The main hider comes first because the inner one is placed in its cell 0, 0. Views 0 and 1
    // then become the two rows of the inner hider, and view 2 fills the main hider's second
    // column. A pane that could not be made leaves a null pointer, which makes the result FALSE.
    BOOL CreateViews(LPCREATESTRUCT, CCreateContext* context) override
    {
        if (!m_wndMainHider.CreateHider(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
            !CreateNestedHider(m_wndMainHider, 0, 0, m_inner, 2, 1))
            return FALSE;
        m_views[0] = CreatePane(m_inner, 0, 0, context->m_pNewViewClass, 0, 0, context);
        m_views[1] = CreateSizedPane(m_inner, 1, 0, context->m_pNewViewClass, IDD_GRAPH_BAR, context);
        m_views[2] = CreatePane(m_wndMainHider, 0, 1, context->m_pNewViewClass, 0, 0, context);
        // Each list gets one view, so the raw and short ones share the inner hider and the long
        // one stands beside them.
        m_rawViews[0] = m_views[0];
        m_shortViews[0] = m_views[1];
        m_longViews[0] = m_views[2];
        return m_views[0] && m_views[1] && m_views[2];
    }
    int CreateControlBars() override { return CreateGraphBar() ? 0 : -1; }
    int LoadWindowStates() override
    {
        // One record layout serves both shapes: the second row matters to the 2 x 1 inner hider,
        // the second column to the 1 x 2 main hider.
        for (auto [hider, section] : {std::pair{&m_inner, "Wnd State Test Inner"}, {&m_wndMainHider, "Wnd State Test Main"}}) {
            BuildWindowStatePath(hider->m_state.m_strFileName);
            hider->m_state.m_strSection = section;
            WINDOW_STATE_HIDER record;
            // Defaults and the test's own sizes go in before Load, so that stored values can
            // replace them. After a reopening, column 0 of the main hider has the stored 180 and
            // not the 300 set here.
            hider->m_state.SetDefaults(record);
            record.rowHidden[1] = FALSE;
            record.colHidden[1] = FALSE;
            record.rowInfo[0].nIdealSize = 200;
            record.colInfo[0].nIdealSize = 300;
            hider->m_state.SetCached(record);
            hider->m_state.Load(record);
            hider->ApplyState(record);
        }
        return 0;
    }
    // The hiders are saved while their windows still exist, so this must precede the base call.
    // The handle test skips saving for a frame that has no window.
    BOOL DestroyWindow() override
    {
        if (GetSafeHwnd()) {
            m_inner.SaveState();
            m_wndMainHider.SaveState();
        }
        return CChildFrame::DestroyWindow();
    }
    void SetGraphBarTarget(int id) override { CheckGraphBarTarget(id); }

    CHiderWnd m_inner{TRUE};
};

// Opening goes through the document template, so each Open runs the full creation and loading of a
// new frame. The state file is all that carries a layout from one frame to the next, and a test
// must write it before Open.
class ChildFrameTest : public frametest::MdiWorld {
protected:
    TestFrame* Open() { return OpenFrame<TestFrame>(*m_template); }
    void Close(TestFrame* frame) { CloseFrame(frame); }
    void WriteState(const std::string& keys)
    {
        // Opening the stream empties the file, so sections saved by an earlier frame go too. The
        // temporary stream closes at the end of the statement, which puts the keys on disk before
        // the frame reads them.
        std::ofstream(m_stateFile) << "[" << kFrameSection << "]\n" << keys;
    }
    static QRect Geometry(TestFrame* f) { return f->GetSubWindow()->geometry(); }

    std::unique_ptr<CMultiDocTemplate> m_template =
        CMultiDocTemplate::Make<CDocument, TestFrame, CView>(IDR_DOCUMENT);
};

TEST_F(ChildFrameTest, WithoutAStoredPlacementTheFrameFillsTheAreaLessItsMargins)
{
    TestFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // The margins are 4 across and 22 down: an area of 1000 x 700 would give a frame of 996 x 678.
    EXPECT_EQ(Geometry(frame), QRect(0, 0, Area()->width() - 4, Area()->height() - 22));
    EXPECT_FALSE(frame->IsZoomed());
    EXPECT_FALSE(frame->IsIconic());
}

TEST_F(ChildFrameTest, APlacementFromALargerScreenIsMovedAndCutToFit)
{
    // The stored rectangle is 3000 x 2000 with its corner at 2500, 1500. The corner lies outside
    // the area, so the frame moves to 0, 0, and its size is then cut to the area less the margins.
    WriteState("Top=1500\nBottom=3500\nLeft=2500\nRight=5500\nWindow_is_maximized=FALSE\n"
               "Window_is_minimized=FALSE\nStored_data_is_all_valid_for_this_window=TRUE\n");
    TestFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Geometry(frame), QRect(0, 0, Area()->width() - 4, Area()->height() - 22));
}

// The corner lies inside, the size reaches past the area: the cut starts
// from the stored corner, and a tiny stored size grows to the minimum.
TEST_F(ChildFrameTest, APlacementIsCutFromWhereItStartsAndKeepsAMinimumSize)
{
    WriteState("Top=100\nBottom=5000\nLeft=200\nRight=5000\nStored_data_is_all_valid_for_this_window=TRUE\n");
    TestFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // In an area of 1000 x 700 the limits are 996 and 678, which leaves 796 x 578 from the corner
    // 200, 100.
    EXPECT_EQ(Geometry(frame), QRect(200, 100, Area()->width() - 4 - 200, Area()->height() - 22 - 100));
    // Closing stores the frame's own placement in the same file, so the next keys may be written
    // only after it.
    Close(frame);

    // The stored size is 10 x 5, far below the minimum in both directions.
    WriteState("Top=50\nBottom=55\nLeft=60\nRight=70\nStored_data_is_all_valid_for_this_window=TRUE\n");
    frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Geometry(frame).size(), QSize(CChildFrame::MIN_FRAME_WIDTH, CChildFrame::MIN_FRAME_HEIGHT));
}

TEST_F(ChildFrameTest, StoredMaximisedAndMinimisedStatesComeBackAtTheFirstActivation)
{
    WriteState("Top=10\nBottom=310\nLeft=20\nRight=420\nWindow_is_maximized=TRUE\n"
               "Stored_data_is_all_valid_for_this_window=TRUE\n");
    TestFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsZoomed());
    WINDOWPLACEMENT placement;
    frame->GetWindowPlacement(&placement);
    // RECT runs left, top, right, bottom, unlike the order of the keys. The normal rectangle must
    // survive while the frame is maximised, or restoring it would lose the stored place.
    EXPECT_EQ(placement.rcNormalPosition, (RECT{20, 10, 420, 310}));
    // Later activations take the caller's show command.
    frame->ActivateFrame(SW_SHOWNORMAL);
    Close(frame);

    // With both flags set, minimised wins over maximised.
    WriteState("Top=10\nBottom=310\nLeft=20\nRight=420\nWindow_is_minimized=TRUE\nWindow_is_maximized=TRUE\n"
               "Stored_data_is_all_valid_for_this_window=TRUE\n");
    frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsIconic());
    frame->GetWindowPlacement(&placement);
    EXPECT_EQ(placement.rcNormalPosition, (RECT{20, 10, 420, 310}));
}

TEST_F(ChildFrameTest, SplittersBarsAndPlacementComeBackAfterCloseAndReopen)
{
    TestFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->GetSubWindow()->setGeometry(30, 40, 500, 400);
    frame->m_inner.HideRow(1);
    // Differs from the 300 that LoadWindowStates presets, so finding 180 after the reopening
    // proves that it came from the file. RecalcLayout makes the changed ideal size take effect.
    frame->m_wndMainHider.m_pColInfo[0].nIdealSize = 180;
    frame->m_wndMainHider.RecalcLayout();
    // The command toggles the bar, which is visible after opening, so one message hides it.
    frame->SendMessage(WM_COMMAND, ID_VIEW_GRAPH_BAR);
    EXPECT_FALSE(frame->m_wndGraphBar.IsBarVisible());
    // A maximised frame keeps the rectangle it had before.
    frame->GetSubWindow()->showMaximized();
    // The condition is never true: this just runs the event loop for 20 ms, so that the change to
    // maximised is handled before the close.
    ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(20));
    Close(frame);

    frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsZoomed());
    WINDOWPLACEMENT placement;
    frame->GetWindowPlacement(&placement);
    // setGeometry took a width and height, the placement holds edges: 30 + 500 = 530 and 40 + 400
    // = 440.
    EXPECT_EQ(placement.rcNormalPosition, (RECT{30, 40, 530, 440}));
    EXPECT_FALSE(frame->m_inner.IsRowShown(1));
    EXPECT_TRUE(frame->m_inner.IsRowShown(0));
    EXPECT_EQ(frame->m_wndMainHider.m_pColInfo[0].nIdealSize, 180);
    EXPECT_FALSE(frame->m_wndGraphBar.IsBarVisible());
    EXPECT_TRUE(frame->m_wndMainHider.IsPaneShown(frame->m_views[2]));
    // View 1 sits in the inner row hidden before the close, so it is out of sight although the
    // main column around it is shown.
    EXPECT_FALSE(frame->m_wndMainHider.IsPaneShown(frame->m_views[1]));
}

TEST_F(ChildFrameTest, TheGraphBarHasItsImagesTipsAndTargetRadios)
{
    TestFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CDialogBar& bar = frame->m_wndGraphBar;
    ASSERT_TRUE(bar.GetSafeHwnd());
    EXPECT_EQ(bar.GetDockSide(), CBRS_ALIGN_TOP);
    auto* moveUp = qobject_cast<QPushButton*>(bar.GetDlgItem(IDC_GRAPH_MOVE_UP));
    ASSERT_NE(moveUp, nullptr);
    EXPECT_FALSE(moveUp->icon().isNull());
    // The tip is kept both in the frame's tool tip control and on the Qt widget, and the two texts
    // must agree.
    EXPECT_EQ(frame->m_wndToolTip.GetToolText(moveUp), "Move data up <Alt+Up>");
    EXPECT_EQ(moveUp->toolTip().toStdString(), "Move data up <Alt+Up>");
    EXPECT_EQ(frame->m_wndToolTip.GetToolText(bar.GetDlgItem(IDC_GRAPH_KEEP_ON_SCREEN)),
              "Keep the current ship position visible on the ship track plots");

    auto checked = [&](int id) { return qobject_cast<QAbstractButton*>(bar.GetDlgItem(id))->isChecked(); };
    EXPECT_TRUE(checked(IDC_GRAPH_PROFILES));
    frame->SetGraphBarTarget(IDC_GRAPH_SHIP_TRACK_2);
    EXPECT_TRUE(checked(IDC_GRAPH_SHIP_TRACK_2));
    EXPECT_FALSE(checked(IDC_GRAPH_PROFILES));
    // An id that matches no target radio leaves the earlier choice checked.
    frame->SetGraphBarTarget(1069);
    EXPECT_TRUE(checked(IDC_GRAPH_SHIP_TRACK_2));

    EXPECT_FALSE(frame->IsKeepOnScreen());
    qobject_cast<QAbstractButton*>(bar.GetDlgItem(IDC_GRAPH_KEEP_ON_SCREEN))->setChecked(true);
    EXPECT_TRUE(frame->IsKeepOnScreen());

    // The layout's size, for panes sized after a dialog template.
    const SIZE size = frame->GetDialogTemplateSize(IDD_GRAPH_BAR);
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(size, bar.GetTemplateSize());
    // An unknown template gives a width of 0 instead of an error.
    EXPECT_EQ(frame->GetDialogTemplateSize(9999).cx, 0);
}

// Buttons of the bar without a handler on the frame's route turn grey at
// idle time while the bar is shown; the toggles follow the bars.
TEST_F(ChildFrameTest, BarButtonsAndTogglesFollowTheirUpdateHandlers)
{
    TestFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    QWidget* moveUp = frame->m_wndGraphBar.GetDlgItem(IDC_GRAPH_MOVE_UP);
    RunIdleUpdates();
    EXPECT_FALSE(moveUp->isEnabled());
    EXPECT_TRUE(frame->m_wndGraphBar.GetDlgItem(IDC_GRAPH_PROFILES)->isEnabled());

    // Keeps what an update handler sets instead of passing it to a control. The start value -1
    // tells a setter that was not called from one called with FALSE or 0.
    struct Recorder : CCmdUI {
        int enabled = -1;
        int checked = -1;
        void OnEnable(BOOL on) override { enabled = on; }
        void OnSetCheck(int c) override { checked = c; }
    };
    Recorder graph;
    graph.m_nID = ID_VIEW_GRAPH_BAR;
    graph.DoUpdate(frame, TRUE);
    EXPECT_EQ(graph.enabled, TRUE);
    EXPECT_EQ(graph.checked, 1);
    Recorder processing;
    processing.m_nID = ID_VIEW_PROCESSING_BAR;
    processing.DoUpdate(frame, TRUE);
    EXPECT_EQ(processing.enabled, FALSE);
    // 0 and not -1: a handler did run for this command, and it reports unchecked and disabled
    // because this frame creates no processing bar.
    EXPECT_EQ(processing.checked, 0);
}

TEST(ChildFrameRulesTest, BandsFollowTheDataKind)
{
    CChildFrame frame;
    struct Case {
        int kind;
        BOOL bbFirst, nbFirst, cmbFirst, bbMissing, nbMissing, cmbMissing;
    };
    // Kinds 0 and 1 have a single band, in the first set; 2 and 3 have both bands and differ in
    // which comes first; 4 and 5 have a single band outside the first set. The combined band
    // follows BB for the first set and is missing as soon as either band is: kind 0 lacks NB, so
    // CMB is missing too.
    const Case cases[] = {
        {0, TRUE, FALSE, TRUE, FALSE, TRUE, TRUE},    {1, FALSE, TRUE, FALSE, TRUE, FALSE, TRUE},
        {2, TRUE, FALSE, TRUE, FALSE, FALSE, FALSE},  {3, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE},
        {4, FALSE, FALSE, FALSE, FALSE, TRUE, TRUE},  {5, FALSE, FALSE, FALSE, TRUE, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        frame.m_nDataKind = c.kind;
        EXPECT_EQ(frame.IsBandInFirstSet(DISPLAY_BAND_BB), c.bbFirst) << c.kind;
        EXPECT_EQ(frame.IsBandInFirstSet(DISPLAY_BAND_NB), c.nbFirst) << c.kind;
        EXPECT_EQ(frame.IsBandInFirstSet(DISPLAY_BAND_CMB), c.cmbFirst) << c.kind;
        EXPECT_EQ(frame.IsBandMissing(DISPLAY_BAND_BB), c.bbMissing) << c.kind;
        EXPECT_EQ(frame.IsBandMissing(DISPLAY_BAND_NB), c.nbMissing) << c.kind;
        EXPECT_EQ(frame.IsBandMissing(DISPLAY_BAND_CMB), c.cmbMissing) << c.kind;
        // A value that is none of the three bands is neither missing nor in the first set,
        // whatever the data kind.
        EXPECT_FALSE(frame.IsBandMissing(3));
        EXPECT_FALSE(frame.IsBandInFirstSet(3));
    }
    frame.m_nBand = DISPLAY_BAND_CMB;
    EXPECT_EQ(frame.GetByBand(1, 2, 3), 3);
    frame.m_nBand = 7;
    // A band outside the known three falls back to the first argument.
    EXPECT_EQ(frame.GetByBand(1, 2, 3), 1);
    // The base frame has no view list for 2, and it refuses to start a thread for 2 or 3 instead
    // of failing.
    EXPECT_EQ(frame.GetViewList(2), nullptr);
    CEvent stop(FALSE, TRUE);
    CEvent done;
    EXPECT_FALSE(frame.StartViewThread(2, &stop, &done, CDeployFileName(), FileOpenMode{}, nullptr));
    EXPECT_FALSE(frame.StartViewThread(3, &stop, &done, CDeployFileName(), FileOpenMode{}, nullptr));
}

TEST(ChildFrameRulesTest, FittingAPlacementNeverGivesAnEmptyFrame)
{
    const RECT area{0, 0, 800, 500};
    struct Case {
        RECT stored;
        RECT expected;
    };
    // The minimum seen here is 160 x 120. In the third case the cut leaves 800 - 700 = 100 by 500
    // - 400 = 100, so the frame grows to the minimum and its corner moves back to 800 - 160 = 640
    // and 500 - 120 = 380. In the fourth only the left edge is outside, yet both coordinates go to
    // 0 and the size stays 250 x 290. The last has a width of -10 and a height of -50, which count
    // as too small.
    const Case cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},
        {{900, 600, 1200, 900}, {0, 0, 300, 300}},      // off the area: moved, size kept
        {{700, 400, 1500, 900}, {640, 380, 800, 500}},  // cut from its corner, then the minimum
        {{-50, 10, 200, 300}, {0, 0, 250, 290}},        // corner off to the left
        {{100, 100, 90, 50}, {100, 100, 260, 220}},     // reversed: the minimum
    };
    for (const Case& c : cases) {
        RECT fitted{};
        ASSERT_TRUE(FitFrameRect(c.stored, area, fitted));
        EXPECT_EQ(fitted, c.expected) << c.stored.left << "," << c.stored.top;
        EXPECT_GT(fitted.right - fitted.left, 0);
        EXPECT_GT(fitted.bottom - fitted.top, 0);
    }
    RECT fitted{};
    // An area of no size less the margins of 4 and 22 gives these negative edges; no frame fits,
    // so the call returns FALSE.
    EXPECT_FALSE(FitFrameRect(RECT{0, 0, 100, 100}, RECT{0, 0, -4, -22}, fitted));
    // The area limits the minimum as well: 50 x 40 is smaller than 160 x 120, and the frame fills
    // it exactly instead of reaching past it.
    EXPECT_TRUE(FitFrameRect(RECT{0, 0, 100, 100}, RECT{0, 0, 50, 40}, fitted));
    EXPECT_EQ(fitted, (RECT{0, 0, 50, 40}));
}

} // namespace
