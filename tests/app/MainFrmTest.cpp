/*
 * Tests the main frame in three layers: functions that turn a state number or a work area into an
 * indicator or a rectangle, real frames created under a temporary data folder, and the placement
 * kept in an ini file. In the placement tests Store writes the file, Bind points the frame at it,
 * LoadFrame reads it and WM_CLOSE writes it back. Bind has to come before LoadFrame, because the
 * rectangle is settled during creation. Windows move and status panes change with a delay, so most
 * such checks pump events until the expected state appears.
 */
#include "app/MainFrm.h"

#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "platform/Ini.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowFrame.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using testsupport::ProcessEventsUntil;

namespace {

// A colour that none of the states uses, so a result equal to it can have come from the face
// argument alone.
constexpr COLORREF kFace = RGB(1, 2, 3);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Renders the pane's widget and samples its centre pixel, which tests what is painted rather than
// a stored colour. The pane at `index` must have a widget.
COLORREF PaneColour(const CStatusBar& bar, int index)
{
    const QImage image = bar.GetPaneWidget(index)->grab().toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// Finds a command by its menu's title, ampersand included, and its id. Returns null when the title
// or the id is not there. Submenus are not searched.
QAction* MenuItem(CMainFrame& frame, const QString& menuTitle, UINT id)
{
    for (QAction* top : frame.GetMainWindow()->menuBar()->actions()) {
        if (!top->menu() || top->text() != menuTitle)
            continue;
        // Stands in for opening the menu, so that whatever updates the items on opening has run
        // before a caller reads isEnabled().
        emit top->menu()->aboutToShow();
        for (QAction* a : top->menu()->actions()) {
            if (CommandIdOf(a) == id)
                return a;
        }
    }
    return nullptr;
}

// Records what an update handler decides. The start value -1 means that OnEnable was never called,
// which keeps "no answer" apart from FALSE.
class EnableRecorder : public CCmdUI {
public:
    int m_enabled = -1;

protected:
    void OnEnable(BOOL on) override { m_enabled = on; }
};

// Waits for the whole window, frame and title bar included, to lie at
// `expected`.
::testing::AssertionResult LiesAt(const CMainFrame& frame, const QRect& expected)
{
    // frameGeometry() counts the title bar and borders, geometry() would not. The rectangle is
    // read again after the wait has failed, so the message reports where the window finally lay.
    const QWidget* window = frame.GetMainWindow();
    if (ProcessEventsUntil([&] { return window->frameGeometry() == expected; }))
        return ::testing::AssertionSuccess();
    const QRect got = window->frameGeometry();
    return ::testing::AssertionFailure() << "the window lies at (" << got.x() << ", " << got.y() << ") " << got.width()
                                         << " x " << got.height();
}

::testing::AssertionResult ShownAt(CMainFrame& frame, const QRect& expected, int cmdShow = SW_SHOWNORMAL)
{
    frame.ShowWindow(cmdShow);
    return LiesAt(frame, expected);
}

// The member order matters: the folder exists before the variable names it, and the variable is
// set before COstrelApp is constructed, since the constructor already creates the user data
// folder. Destruction runs the other way round.
class MainFrmTest : public ::testing::Test {
protected:
    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_xdg{"XDG_DATA_HOME", m_home.Path().c_str()};
    COstrelApp m_app;
};

} // namespace

TEST(MainFrmStateTest, AdcpStatesShowTheirColourAndText)
{
    // State 0 takes the face colour passed in. The rows 8 and -1 lie just outside the known range
    // 0 to 7 and must both fall through to the red alert.
    struct Case {
        int state;
        COLORREF colour;
        const char* text;
    };
    const Case cases[] = {
        {0, kFace, "Ens IO closed"},  {1, kYellow, "Ens disabled"}, {2, kYellow, "Ens Sim Mode"},
        {3, kGreen, "Ens Good"},      {4, kGreen, "Ens file EOF"},  {5, kRed, "ADCP No resp"},
        {6, kRed, "Ens IO err"},      {7, kRed, "Adcp Cmd Err"},    {8, kRed, "BUG ALERT!"},
        {-1, kRed, "BUG ALERT!"},
    };
    for (const Case& c : cases) {
        const StateIndicator ind = AdcpStateIndicator(c.state, kFace);
        EXPECT_EQ(ind.colour, c.colour) << c.state;
        EXPECT_EQ(ind.text, c.text) << c.state;
    }
}

TEST(MainFrmStateTest, NavStatesShowTheirColourBitmapAndText)
{
    // The bitmap follows the resulting colour, not the state: yellow gives 137, green 136,
    // anything else 138. State 0 shows this, as its colour is the face itself: with a yellow face
    // it gets 137, with kFace 138.
    struct Case {
        int state;
        COLORREF face;
        COLORREF colour;
        UINT bitmap;
        const char* text;
    };
    const Case cases[] = {
        {0, kFace, kFace, 138, "NAV IO closed"},   {0, kYellow, kYellow, 137, "NAV IO closed"},
        {0, kGreen, kGreen, 136, "NAV IO closed"}, {1, kFace, kYellow, 137, "NAV disabled"},
        {2, kFace, kYellow, 137, "NAV Sim Mode"},  {3, kFace, kGreen, 136, "NAV Good"},
        {4, kFace, kGreen, 136, "NAV file EOF"},   {5, kFace, kRed, 138, "NAV No resp"},
        {6, kFace, kRed, 138, "NAV IO err"},       {7, kFace, kRed, 138, "BUG ALERT!"},
    };
    for (const Case& c : cases) {
        const StateIndicator ind = NavStateIndicator(c.state, c.face);
        EXPECT_EQ(ind.colour, c.colour) << c.state;
        EXPECT_EQ(ind.bitmapId, c.bitmap) << c.state;
        EXPECT_EQ(ind.text, c.text) << c.state;
    }
}

TEST(MainFrmStateTest, DefaultPlacementCentres800By600InTheWorkArea)
{
    struct Case {
        const char* name;
        bool haveWork;
        RECT work;
        int screenW, screenH;
        DefaultPlacement expected;
    };
    // Left is the work area's left plus half the spare width: for 64 to 1344 that is 64 + (1280 -
    // 800) / 2 = 304. A side shorter than the default shrinks the window to it and leaves no
    // margin, as 700 wide at left 10. Without a work area the screen height less 28 counts: (1024
    // - 28 - 600) / 2 = 198, and 480 - 28 = 452.
    const Case cases[] = {
        {"first start on 1920 x 1040", true, {0, 0, 1920, 1040}, 1920, 1080, {560, 220, 800, 600}},
        {"work area beside a panel", true, {64, 32, 1344, 1056}, 1344, 1056, {304, 244, 800, 600}},
        {"narrower than 800", true, {10, 0, 710, 1000}, 710, 1000, {10, 200, 700, 600}},
        {"lower than 600", true, {0, 40, 1024, 540}, 1024, 540, {112, 40, 800, 500}},
        {"no work area", false, {}, 1280, 1024, {240, 198, 800, 600}},
        {"no work area, small screen", false, {}, 640, 480, {0, 0, 640, 452}},
    };
    for (const Case& c : cases) {
        const DefaultPlacement p = ComputeDefaultPlacement(c.haveWork ? &c.work : nullptr, c.screenW, c.screenH);
        EXPECT_EQ(p.left, c.expected.left) << c.name;
        EXPECT_EQ(p.top, c.expected.top) << c.name;
        EXPECT_EQ(p.width, c.expected.width) << c.name;
        EXPECT_EQ(p.height, c.expected.height) << c.name;
    }
}

TEST_F(MainFrmTest, CreationPlacesTheWholeWindowAtTheDefaultAndRecordsIt)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    LONG left, top, width, height;
    frame.GetDefaultPlacement(left, top, width, height);
    RECT work;
    ASSERT_TRUE(GetWorkArea(&work));
    // The screen size may be 0 x 0 here, because it has no effect when a work area is passed.
    const DefaultPlacement expected = ComputeDefaultPlacement(&work, 0, 0);
    EXPECT_EQ(left, expected.left);
    EXPECT_EQ(top, expected.top);
    EXPECT_EQ(width, expected.width);
    EXPECT_EQ(height, expected.height);
    // Frame and title bar included.
    EXPECT_TRUE(ShownAt(frame, QRect(left, top, width, height)));
    // m_rcMainWnd holds a width and a height, unlike a RECT, which holds the right and bottom
    // edges.
    EXPECT_EQ(m_app.m_rcMainWnd.left, left);
    EXPECT_EQ(m_app.m_rcMainWnd.top, top);
    EXPECT_EQ(m_app.m_rcMainWnd.width, width);
    EXPECT_EQ(m_app.m_rcMainWnd.height, height);
    // The style was passed to LoadFrame above, so the frame itself has to take it off during
    // creation.
    EXPECT_EQ(frame.GetStyle() & FWS_ADDTOTITLE, 0u);
    EXPECT_EQ(frame.m_nAdcpState, 0);
    EXPECT_EQ(frame.m_nNavState, 0);
}

TEST_F(MainFrmTest, FirstStartOnAWorkAreaOf800By600ShowsTheTitleBarOnIt)
{
    RECT work;
    ASSERT_TRUE(GetWorkArea(&work));
    // On a work area of exactly the default size there is no margin left, so a frame placed by its
    // client area would push the title bar off the top. A larger screen cannot show that, hence
    // the skip.
    if (work != RECT{0, 0, 800, 600})
        GTEST_SKIP() << "needs a screen of 800 x 600 (app_tests_small_screen)";
    // Runs the program's own start instead of LoadFrame, so the frame belongs to m_app and goes
    // with ExitInstance.
    ASSERT_TRUE(m_app.InitInstance());
    CMainFrame* frame = m_app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(LiesAt(*frame, QRect(0, 0, 800, 600)));
    // The client area lies below the title bar.
    EXPECT_GT(frame->GetMainWindow()->geometry().top(), 0);
    m_app.ExitInstance();
}

TEST_F(MainFrmTest, StatusBarShowsTheStatesAtTheNextIdlePass)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
    frame.ShowWindow(SW_SHOWNORMAL);
    CStatusBar& bar = frame.m_wndStatusBar;
    ASSERT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.GetDlgCtrlID(), IDC_MAIN_STATUS_BAR);
    // Pane 0 is the separator. Panes 1 and 3 show the ADCP and NAV colours, panes 2 and 4 their
    // texts.
    const UINT ids[] = {ID_SEPARATOR, 140, 141, 142, 143};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar.GetItemID(i), ids[i]);

    ASSERT_TRUE(ProcessEventsUntil([&] { return bar.GetPaneText(2) == "Ens IO closed"; }));
    EXPECT_EQ(bar.GetPaneText(4), "NAV IO closed");
    EXPECT_EQ(bar.GetPaneText(1), "");
    // For state 0 the frame passes the system's button face, so both colour panes blend in with
    // the bar.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(PaneColour(bar, 1), face);
    EXPECT_EQ(PaneColour(bar, 3), face);

    // Writing the members repaints nothing by itself; the panes follow at the next idle pass.
    // Waiting for pane 4 is enough, since the same pass must have filled pane 2 as well.
    frame.m_nAdcpState = 7;
    frame.m_nNavState = 2;
    ASSERT_TRUE(ProcessEventsUntil([&] { return bar.GetPaneText(4) == "NAV Sim Mode"; }));
    EXPECT_EQ(bar.GetPaneText(2), "Adcp Cmd Err");
    EXPECT_EQ(PaneColour(bar, 1), kRed);
    EXPECT_EQ(PaneColour(bar, 3), kYellow);

    // Runs the idle pass directly, so the panes must be right at once, with no waiting. 42 is no
    // known NAV state and gives the alert.
    frame.m_nAdcpState = 3;
    frame.m_nNavState = 42;
    RunIdleUpdates();
    EXPECT_EQ(bar.GetPaneText(2), "Ens Good");
    EXPECT_EQ(bar.GetPaneText(4), "BUG ALERT!");
    EXPECT_EQ(PaneColour(bar, 1), kGreen);
    EXPECT_EQ(PaneColour(bar, 3), kRed);
}

TEST_F(MainFrmTest, BarsAndPrintSetupAreGreyedAndUnbuiltCommandsToo)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
    EXPECT_FALSE(MenuItem(frame, "&File", ID_FILE_PRINT_SETUP)->isEnabled());
    EXPECT_FALSE(MenuItem(frame, "&View", ID_VIEW_TOOLBAR)->isEnabled());
    EXPECT_FALSE(MenuItem(frame, "&View", ID_VIEW_STATUS_BAR)->isEnabled());
    EXPECT_TRUE(MenuItem(frame, "&File", ID_APP_EXIT)->isEnabled());
    EXPECT_FALSE(MenuItem(frame, "&File", ID_FILE_COLLECT)->isEnabled());

    // Not in this menu, greyed all the same while the main frame routes it.
    EnableRecorder processingBar;
    // The recorder starts at -1, so the check for FALSE passes only if the update really disabled
    // the command.
    processingBar.m_nID = ID_VIEW_PROCESSING_BAR;
    processingBar.DoUpdate(&frame, TRUE);
    EXPECT_EQ(processingBar.m_enabled, FALSE);
}

namespace {

// StoredSection, Key and Bind share this name; if one of them used another, the frame would not
// find what the test stored.
const char* const kSection = "Wnd State MainFrame";

// Builds a whole state file. [Other] comes first and has a Top of its own, so a look-up that
// ignored sections would read 1. The coordinates are edges, not sizes, and are passed as text so
// that a test can write a negative number in unsigned form.
std::string StoredSection(const char* left, const char* top, const char* right, const char* bottom,
                          const char* valid = "TRUE", const char* maximized = "FALSE")
{
    return std::string("[Other]\r\nTop=1\r\n[") + kSection + "]\r\nTop=" + top + "\r\nBottom=" + bottom +
           "\r\nLeft=" + left + "\r\nRight=" + right + "\r\nWindow_is_maximized=" + maximized +
           "\r\nWindow_is_minimized=FALSE\r\nStored_data_is_all_valid_for_this_window=" + valid + "\r\n";
}

// Adds the state file to the fixture. Its path comes from BuildWindowStatePath, so it lies where
// the program itself looks.
class MainFrmPlacementTest : public MainFrmTest {
protected:
    std::string StatePath() const
    {
        std::string path;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(BuildWindowStatePath(path));
        return path;
    }
    void Store(const std::string& text) const
    {
        const std::string path = StatePath();
        // The state file's folder need not exist yet, and an ofstream does not create folders.
        // Binary mode keeps the \r\n line ends as they were built.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Key(const std::string& path, const char* key)
    {
        // The marker keeps a missing key apart from a key with an empty value.
        return GetPrivateProfileValue(path, kSection, key).value_or("<missing>");
    }
    // Call it before LoadFrame. A frame made by InitInstance needs no Bind, as it finds the same
    // file by itself.
    void Bind(CMainFrame& frame) const
    {
        frame.m_wndState.m_strFileName = StatePath();
        frame.m_wndState.m_strSection = kSection;
    }
};

} // namespace

TEST_F(MainFrmPlacementTest, TheStoredRectangleHoldsTheWholeWindowAndClosingStoresItUnchanged)
{
    // The stored edges 60 to 660 and 50 to 450 make a window of 600 x 400. If either loading or
    // closing took the client area for the whole window, the stored rectangle would drift by the
    // title bar's height with each run.
    const std::string path = StatePath();
    Store(StoredSection("60", "50", "660", "450"));
    {
        CMainFrame frame;
        Bind(frame);
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
        EXPECT_EQ(m_app.m_rcMainWnd.left, 60);
        EXPECT_EQ(m_app.m_rcMainWnd.top, 50);
        EXPECT_EQ(m_app.m_rcMainWnd.width, 600);
        EXPECT_EQ(m_app.m_rcMainWnd.height, 400);
        EXPECT_TRUE(ShownAt(frame, QRect(60, 50, 600, 400)));
        frame.SendMessage(WM_CLOSE);
    }
    EXPECT_EQ(Key(path, "Left"), "60");
    EXPECT_EQ(Key(path, "Top"), "50");
    EXPECT_EQ(Key(path, "Right"), "660");
    EXPECT_EQ(Key(path, "Bottom"), "450");
}

TEST_F(MainFrmPlacementTest, ASectionNotMarkedValidGivesTheDefaultPlacement)
{
    // The rectangle is usable, but the valid flag is FALSE, so none of it may be taken over.
    Store(StoredSection("60", "50", "660", "450", "FALSE"));
    CMainFrame frame;
    Bind(frame);
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
    LONG left, top, width, height;
    frame.GetDefaultPlacement(left, top, width, height);
    EXPECT_TRUE(ShownAt(frame, QRect(left, top, width, height)));
}

TEST_F(MainFrmPlacementTest, RestoreNeverGivesAnEmptyOrUnreachableWindow)
{
    RECT work;
    ASSERT_TRUE(GetWorkArea(&work));
    const DefaultPlacement d = ComputeDefaultPlacement(&work, 0, 0);
    const QRect byDefault(d.left, d.top, d.width, d.height);
    struct Case {
        const char* name;
        const char *left, *top, *right, *bottom;
        QRect expected;
    };
    // An empty or inverted rectangle gives the default. A window wholly outside keeps its size and
    // moves to the nearest edge, so 5000 to 5400 stays 400 wide and ends at work.right. Negative
    // numbers may be stored modulo 2^32: 4294966296 is -1000 and 4294966696 is -600, again 400
    // wide. 4294967286 is -10; part of that window can still be reached, so it is not moved.
    const Case cases[] = {
        {"zero width", "100", "80", "100", "380", byDefault},
        {"negative height", "100", "380", "500", "80", byDefault},
        {"wholly right of and below the work area", "5000", "5000", "5400", "5300",
         QRect(work.right - 400, work.bottom - 300, 400, 300)},
        {"wholly left of the work area, written unsigned", "4294966296", "10", "4294966696", "310",
         QRect(work.left, 10, 400, 300)},
        {"partly off the work area stays", "4294967286", "20", "390", "320", QRect(-10, 20, 400, 300)},
    };
    for (const Case& c : cases) {
        Store(StoredSection(c.left, c.top, c.right, c.bottom));
        CMainFrame frame;
        Bind(frame);
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME)) << c.name;
        EXPECT_TRUE(ShownAt(frame, c.expected)) << c.name;
    }
}

TEST_F(MainFrmPlacementTest, ClosingMaximizedStoresItAndTheNextStartShowsItMaximized)
{
    const std::string path = StatePath();
    {
        Store(StoredSection("60", "50", "660", "450"));
        CMainFrame frame;
        Bind(frame);
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
        frame.ShowWindow(SW_SHOWMAXIMIZED);
        // Maximizing takes effect later. Closing before that would store the window as not
        // maximized.
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame.IsZoomed() == TRUE; }));
        frame.SendMessage(WM_CLOSE);
        // The close has destroyed the window although the C++ object is still in scope.
        EXPECT_EQ(frame.GetSafeHwnd(), nullptr);
    }
    EXPECT_EQ(Key(path, "Window_is_maximized"), "TRUE");
    EXPECT_EQ(Key(path, "Window_is_minimized"), "FALSE");
    // The stored edges are those of the restored window, not of the maximized one, so the next
    // start knows where to return to.
    EXPECT_EQ(Key(path, "Left"), "60");
    EXPECT_EQ(Key(path, "Top"), "50");
    EXPECT_EQ(Key(path, "Right"), "660");
    EXPECT_EQ(Key(path, "Bottom"), "450");
    EXPECT_EQ(Key(path, "Stored_data_is_all_valid_for_this_window"), "TRUE");
    // Closing rewrites its own section and has to leave the rest of the file alone.
    EXPECT_EQ(GetPrivateProfileValue(path, "Other", "Top").value_or(""), "1");

    // The second start goes through the application, which must read the file that the first frame
    // wrote.
    ASSERT_TRUE(m_app.InitInstance());
    CMainFrame* next = m_app.GetMainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return next->IsZoomed() == TRUE; }));
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(next->GetWindowPlacement(&wp));
    EXPECT_EQ(wp.rcNormalPosition, (RECT{60, 50, 660, 450}));
    // Restored, the whole window comes back where it was.
    EXPECT_TRUE(ShownAt(*next, QRect(60, 50, 600, 400), SW_RESTORE));
    m_app.ExitInstance();
}

TEST_F(MainFrmPlacementTest, FirstCloseWritesTheWholeSection)
{
    const std::string path = StatePath();
    {
        CMainFrame frame;
        Bind(frame);
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
        frame.ShowWindow(SW_SHOWNORMAL);
        // The rectangle is given as position and size, but the file stores edges: 20 + 500 = 520
        // and 30 + 400 = 430.
        SetWindowOuterRect(frame.GetMainWindow(), QRect(20, 30, 500, 400));
        frame.SendMessage(WM_CLOSE);
    }
    const auto entries = GetPrivateProfileEntries(path, kSection);
    // Comparing vectors checks the order of the keys too, and that there are no others in the
    // section.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Top", "30"},
        {"Bottom", "430"},
        {"Left", "20"},
        {"Right", "520"},
        {"Window_is_maximized", "FALSE"},
        {"Window_is_minimized", "FALSE"},
        {"Stored_data_is_all_valid_for_this_window", "TRUE"},
    };
    EXPECT_EQ(entries, expected);
}
