/*
 * A test frame and a test application share out a few commands, so that the tests can see who
 * handles a command, who updates its menu item and who is asked next. LoadFrame drives the
 * creation: it takes the rectangle from PreCreateWindow and fails if OnCreate returns -1. Update
 * handlers run when a menu is about to show and, for status bar panes, in the idle pass. The later
 * tests follow the outer rectangle of the window through showing, maximizing and restoring, where
 * they poll because the window system applies changes in its own time.
 */
#include "platform/ui/FrameWnd.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowFrame.h"
#include "tests/support/gui/GuiTest.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using testsupport::ProcessEventsUntil;

namespace {

// Menu resource 128 holds these commands, among others.
constexpr UINT kCollect = ID_FILE_NEW;
// The frame only updates this command's menu item; running it is left to TestApp.
constexpr UINT kPlayback = ID_FILE_OPEN;
// Has a handler as well as an update handler that disables it, so its count must stay at 0.
constexpr UINT kPrintSetup = ID_FILE_PRINT_SETUP;

class TestFrame : public CMDIFrameWnd {
public:
    TestFrame()
    {
        MapCommand(kCollect, [this] { ++m_collects; });
        MapCommand(kPrintSetup, [this] { ++m_printSetups; });
        MapUpdate(kPrintSetup, [](CCmdUI* ui) { ui->Enable(FALSE); });
        // The handler reads the member at each update, so a test changes the value and then
        // triggers another update to see it.
        MapUpdate(kPlayback, [this](CCmdUI* ui) { ui->SetCheck(m_checked); });
        MapUpdate(141, [this](CCmdUI* ui) { ui->SetText(m_paneText); });
    }

    // The tests compare against this rectangle, so changing it means changing their numbers.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.x = 30;
        cs.y = 40;
        cs.cx = 500;
        cs.cy = 300;
        return TRUE;
    }

    int OnCreate(LPCREATESTRUCT cs) override
    {
        // The base class creates its part first, and only then does m_failCreate apply. The
        // failure thus comes with a partly built window, which LoadFrame has to take down again.
        if (CMDIFrameWnd::OnCreate(cs) == -1 || m_failCreate)
            return -1;
        const UINT ids[] = {ID_SEPARATOR, 140, 141};
        // The && binds tighter than the ?:, so 0 is returned only if both calls succeed. The 3
        // must match the length of ids.
        return m_bar.Create(this) && m_bar.SetIndicators(ids, 3) ? 0 : -1;
    }

    // The base class is not called, so a close is only counted and the frame stays usable for the
    // checks that follow.
    void OnClose() override { ++m_closes; }

    CStatusBar m_bar;
    int m_collects = 0;
    int m_printSetups = 0;
    int m_closes = 0;
    int m_checked = 1;
    bool m_failCreate = false;
    std::string m_paneText = "pane text";
};

class TestApp : public CWinApp {
public:
    TestApp()
    {
        MapCommand(kPlayback, [this] { ++m_playbacks; });
    }
    int m_playbacks = 0;
};

// Titles are compared with their mnemonic mark, so a caller passes "&File" and not "File". The
// result is null if no menu matches.
QMenu* MenuNamed(QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions()) {
        if (a->menu() && a->text() == title)
            return a->menu();
    }
    return nullptr;
}

// Returns null if the id is not in the menu. The tests use the result unchecked, so they may only
// ask for items that menu 128 holds.
QAction* ItemOf(QMenu* menu, UINT id)
{
    for (QAction* a : menu->actions()) {
        if (CommandIdOf(a) == id)
            return a;
    }
    return nullptr;
}

} // namespace

TEST(FrameWndTest, LoadFramePlacesTheWindowWithMenusAndAnMdiClient)
{
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    QMainWindow* window = frame.GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(30, 40, 500, 300));
    EXPECT_EQ(window->centralWidget(), frame.MDIGetArea());
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&View", "&Help"}));
}

TEST(FrameWndTest, LoadFrameFailsWithoutItsMenuOrWhenCreationFails)
{
    TestFrame noMenu;
    EXPECT_FALSE(noMenu.LoadFrame(9999));
    EXPECT_EQ(noMenu.GetSafeHwnd(), nullptr);

    TestFrame failing;
    // Has to be set before LoadFrame, which runs OnCreate.
    failing.m_failCreate = true;
    EXPECT_FALSE(failing.LoadFrame(128));
    EXPECT_EQ(failing.GetWidget(), nullptr);
}

TEST(FrameWndTest, OpeningAMenuRunsUpdateHandlersAndGreysCommandsNobodyHandles)
{
    // Nothing in this test links the frame to app, yet the application's handlers count when an
    // item is enabled or greyed.
    TestApp app;
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    QMenu* file = MenuNamed(frame.GetMainWindow()->menuBar(), "&File");
    ASSERT_NE(file, nullptr);
    // Emitting the signal by hand runs the updates without opening a popup that would wait for
    // input.
    emit file->aboutToShow();

    EXPECT_TRUE(ItemOf(file, kCollect)->isEnabled());       // handled by the frame
    EXPECT_TRUE(ItemOf(file, kPlayback)->isEnabled());      // handled by the application
    EXPECT_TRUE(ItemOf(file, kPlayback)->isChecked());
    EXPECT_FALSE(ItemOf(file, kPrintSetup)->isEnabled());   // its update handler greys it
    EXPECT_FALSE(ItemOf(file, 32848)->isEnabled());         // nobody handles it
    EXPECT_FALSE(ItemOf(file, 32848)->isCheckable());       // nor shows an empty box for a check
    EXPECT_TRUE(ItemOf(file, ID_APP_EXIT)->isEnabled());    // the application's own

    frame.m_checked = 0;
    emit file->aboutToShow();
    EXPECT_FALSE(ItemOf(file, kPlayback)->isChecked());
}

TEST(FrameWndTest, CommandsRouteThroughFrameThenApplicationAndDisabledOnesDoNotRun)
{
    TestApp app;
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    app.m_pMainWnd = &frame;

    QMenu* file = MenuNamed(frame.GetMainWindow()->menuBar(), "&File");
    ItemOf(file, kCollect)->trigger();
    ItemOf(file, kPlayback)->trigger();
    // Sent as a message to bypass the menu item, so it is the routing itself that must refuse a
    // disabled command.
    frame.SendMessage(WM_COMMAND, kPrintSetup, 0);
    ItemOf(file, ID_APP_EXIT)->trigger();
    EXPECT_EQ(frame.m_collects, 1);
    EXPECT_EQ(app.m_playbacks, 1);
    EXPECT_EQ(frame.m_printSetups, 0);
    EXPECT_EQ(frame.m_closes, 1);
    // The frame is declared after app and so destroyed first; without this, app would be left
    // pointing to a dead window.
    app.m_pMainWnd = nullptr;
}

TEST(FrameWndTest, StatusBarSizesPanesFromTheirStringsAndUpdatesThemWhenIdle)
{
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    CStatusBar& bar = frame.m_bar;
    ASSERT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.CommandToIndex(141), 2);
    EXPECT_EQ(bar.GetItemID(1), 140u);
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    // "@" is a narrow box, "1234567890123" room for 13 characters.
    EXPECT_LT(bar.GetPaneWidget(1)->width(), bar.GetPaneWidget(2)->width());
    EXPECT_GE(bar.GetPaneWidget(2)->width(), bar.GetPaneWidget(2)->fontMetrics().horizontalAdvance("1234567890123"));

    // Still empty because no events have run since LoadFrame, so no idle pass has filled it.
    EXPECT_EQ(bar.GetPaneText(2), "");
    // The event loop's idle pass runs the update handlers by itself.
    ASSERT_TRUE(ProcessEventsUntil([&] { return bar.GetPaneText(2) == "pane text"; }));
    frame.m_paneText = "changed";
    RunIdleUpdates();
    EXPECT_EQ(bar.GetPaneText(2), "changed");

    // One unknown id makes the whole call fail, even after a valid separator.
    const UINT unknown[] = {ID_SEPARATOR, 9999};
    EXPECT_FALSE(bar.SetIndicators(unknown, 2));
}

TEST(FrameWndTest, TheCreationRectangleAndThePlacementHoldTheWholeWindow)
{
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    const QWidget* window = frame.GetMainWindow();
    frame.ShowWindow(SW_SHOWNORMAL);
    // Frame and title bar included, once the frame is known.
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->frameGeometry() == QRect(30, 40, 500, 300); }));
    EXPECT_NE(window->geometry(), window->frameGeometry());
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(frame.GetWindowPlacement(&wp));
    // The Win32 size of the structure: three 4-byte fields, two 8-byte points and a 16-byte
    // rectangle make 12 + 16 + 16 = 44.
    EXPECT_EQ(wp.length, 44u);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.rcNormalPosition, (RECT{30, 40, 530, 340}));

    // Placed again while shown, where the frame is known at once.
    SetWindowOuterRect(frame.GetMainWindow(), QRect(100, 80, 400, 300));
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->frameGeometry() == QRect(100, 80, 400, 300); }));
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.IsZoomed() == TRUE; }));
    ASSERT_TRUE(frame.GetWindowPlacement(&wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // While maximized, the placement still reports the rectangle to restore to. A RECT holds
    // edges, not sizes: 100 + 400 = 500 and 80 + 300 = 380.
    EXPECT_EQ(wp.rcNormalPosition, (RECT{100, 80, 500, 380}));
    EXPECT_FALSE(frame.IsIconic());

    frame.ShowWindow(SW_RESTORE);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.IsZoomed() == FALSE; }));
    // State and geometry may arrive separately, so leaving the maximized state is not enough to go
    // on.
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->frameGeometry() == QRect(100, 80, 400, 300); }));
    ASSERT_TRUE(frame.GetWindowPlacement(&wp));
    EXPECT_EQ(wp.rcNormalPosition, (RECT{100, 80, 500, 380}));
}

TEST(FrameWndTest, WorkAreaLiesOnTheScreen)
{
    RECT work;
    ASSERT_TRUE(GetWorkArea(&work));
    EXPECT_GT(work.right - work.left, 0);
    EXPECT_GT(work.bottom - work.top, 0);
    // Equality is allowed, as the work area fills the screen when no panel takes space.
    EXPECT_LE(work.right - work.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(work.bottom - work.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(GetScreenDeviceCaps(LOGPIXELSX), 0);
}
