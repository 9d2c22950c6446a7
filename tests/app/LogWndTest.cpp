/*
 * Checks the log window that worker threads write to while the GUI thread shows it. Show and
 * AddText may be called from any thread here; the widget itself follows only when the GUI thread
 * processes events, so the tests compare the state before and after pumping them. Other tests
 * cover hiding and toggling, the end of the window with work still queued, its place above the
 * main window and how bytes outside ASCII are drawn.
 */
#include "app/LogWnd.h"

#include "app/Resource.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/WinApp.h"
#include "tests/support/gui/GuiTest.h"

#include <QImage>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <thread>

using testsupport::ProcessEventsFor;
using testsupport::ProcessEventsUntil;

TEST(LogWndTest, CreatedHiddenFourByThreeInchesAtItsPosition)
{
    CLogWnd wnd("ADCP Communication", 20, 30);
    ASSERT_TRUE(wnd.Create());
    QWidget* w = wnd.GetWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(wnd.IsShown());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ADCP Communication"));
    // The size follows the screen's pixels per inch: at 96 it would be 384 by 288.
    EXPECT_EQ(w->geometry(), QRect(20, 30, 4 * GetScreenDeviceCaps(LOGPIXELSX), 3 * GetScreenDeviceCaps(LOGPIXELSY)));
}

TEST(LogWndTest, WorkerTextIsShownOnTheGuiThreadScrolledToTheEnd)
{
    CLogWnd wnd("NMEA Communication", 0, 0);
    ASSERT_TRUE(wnd.Create());
    wnd.Show(TRUE);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.GetWidget()->isVisible(); }));
    ASSERT_GT(wnd.GetLinesPerPage(), 0);

    std::thread worker([&] {
        for (int i = 0; i < 60; ++i) {
            const std::string line = "$GPGGA," + std::to_string(i) + "\r\n";
            wnd.AddText(line.c_str(), static_cast<int>(line.size()));
        }
    });
    worker.join();
    // The worker has finished, but no events have been processed since, so the view has not
    // scrolled yet.
    EXPECT_EQ(wnd.GetTopLine(), 0);
    // 60 lines and the empty open one make 61; with 20 lines to a page the top line would be 41.
    const int expectedTop = std::max(0, 61 - wnd.GetLinesPerPage());
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.GetTopLine() == expectedTop; }));
    EXPECT_EQ(wnd.GetLines().size(), 61u);
    EXPECT_EQ(wnd.GetLines()[59], "$GPGGA,59");
}

TEST(LogWndTest, ShowFromAWorkerTakesEffectOnTheGuiThread)
{
    CLogWnd wnd("ADCP Communication", 0, 0);
    ASSERT_TRUE(wnd.Create());
    std::thread([&] {
        wnd.Show(TRUE);
        // Text that follows the request is kept.
        wnd.AddText("ADCP Setup:\r\n");
    }).join();
    // The shown state changes at once, which is why the worker's text is kept; the widget waits
    // for the event loop.
    EXPECT_TRUE(wnd.IsShown());
    EXPECT_FALSE(wnd.GetWidget()->isVisible());
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.GetWidget()->isVisible(); }));
    EXPECT_EQ(wnd.GetLines().front(), "ADCP Setup:");

    std::thread([&] { wnd.Show(FALSE); }).join();
    EXPECT_FALSE(wnd.IsShown());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !wnd.GetWidget()->isVisible(); }));
}

TEST(LogWndTest, CrossingRequestsEndAsTheLastOneAsked)
{
    CLogWnd wnd("ADCP Communication", 0, 0);
    ASSERT_TRUE(wnd.Create());
    std::thread([&] { wnd.Show(TRUE); }).join();
    // The worker's request is still queued when this one takes effect. Handling it later must not
    // bring the window back.
    wnd.Show(FALSE);
    ProcessEventsFor(std::chrono::milliseconds(30));
    EXPECT_FALSE(wnd.IsShown());
    EXPECT_FALSE(wnd.GetWidget()->isVisible());
}

TEST(LogWndTest, CloseBoxHidesAndTheCommandToggles)
{
    CLogWnd wnd("ADCP Communication", 0, 0);
    ASSERT_TRUE(wnd.Create());
    const HWND hwnd = wnd.GetSafeHwnd();
    wnd.Show(TRUE);
    wnd.GetWidget()->close();
    // Closing only hides the window: its handle stays valid, so the command can show it again.
    EXPECT_FALSE(wnd.IsShown());
    EXPECT_FALSE(wnd.GetWidget()->isVisible());
    EXPECT_TRUE(IsWindow(hwnd));
    wnd.AddText("dropped\r\n");
    EXPECT_TRUE(wnd.GetLines().empty());

    wnd.SendMessage(WM_COMMAND, ID_VIEW_ADCP_COMM, 0);
    EXPECT_TRUE(wnd.IsShown());
    EXPECT_TRUE(wnd.GetWidget()->isVisible());
    wnd.SendMessage(WM_COMMAND, ID_VIEW_ADCP_COMM, 0);
    EXPECT_FALSE(wnd.IsShown());
}

TEST(LogWndTest, TextAfterTheWindowIsGoneIsHarmless)
{
    auto wnd = std::make_unique<CLogWnd>("ADCP Communication", 0, 0);
    ASSERT_TRUE(wnd->Create());
    wnd->Show(TRUE);
    const HWND hwnd = wnd->GetSafeHwnd();
    wnd->AddText("one\r\n");
    // No events are processed between the text and this reset, so anything still queued is met by
    // the event loop after the window is gone.
    wnd.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    ProcessEventsFor(std::chrono::milliseconds(20));
}

TEST(LogWndTest, StaysAboveTheMainWindowAsItsTransient)
{
    // Made before or after the main window has a window of the system.
    for (const bool mainShownFirst : {true, false}) {
        SCOPED_TRACE(mainShownFirst ? "main window shown first" : "log made first");
        CWinApp app;
        testsupport::WidgetWnd main;
        app.m_pMainWnd = &main;
        if (mainShownFirst)
            main.GetWidget()->show();
        CLogWnd wnd("ADCP Communication", 0, 0);
        ASSERT_TRUE(wnd.Create());
        if (!mainShownFirst)
            main.GetWidget()->show();
        wnd.Show(TRUE);
        ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.GetWidget()->isVisible(); }));
        // windowHandle is null until the widget has a native window, so both are checked before
        // the owner is compared.
        const QWindow* log = wnd.GetWidget()->windowHandle();
        ASSERT_NE(log, nullptr);
        ASSERT_NE(main.GetWidget()->windowHandle(), nullptr);
        EXPECT_EQ(log->transientParent(), main.GetWidget()->windowHandle());
        // The window system keeps only a dialog-like window above its owner.
        EXPECT_EQ(wnd.GetWidget()->windowType(), Qt::Dialog);
        EXPECT_FALSE(wnd.GetWidget()->isModal());
        // main is destroyed before app, so the pointer is taken back first.
        app.m_pMainWnd = nullptr;
    }
}

TEST(LogWndTest, ABytePastAsciiThatIsNoUtf8ShowsAsItsWindows1252Character)
{
    // What the window shows of a line, as an image.
    auto shown = [](const std::string& line) {
        CLogWnd wnd("ADCP Communication", 0, 0);
        EXPECT_TRUE(wnd.Create());
        wnd.Show(TRUE);
        wnd.AddText(line + "\r\n");
        EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.GetWidget()->isVisible() && !wnd.GetLines().empty(); }));
        // Gives the window time to lay out and paint the line before it is captured.
        ProcessEventsFor(std::chrono::milliseconds(20));
        return wnd.GetWidget()->grab().toImage();
    };
    // 0xB0, 0x80 and 0x99 on their own: the degree, euro and trade-mark signs.
    const QImage latin = shown("Heading 12\xB0 cost \x80 5\x99");
    // The same text in valid UTF-8 must give the same picture. In these literals a hex escape runs
    // on over any hex digits after it, so the character that follows must not be one.
    EXPECT_EQ(latin, shown("Heading 12\xC2\xB0 cost \xE2\x82\xAC 5\xE2\x84\xA2"));
    // These bytes are the UTF-8 replacement character; the picture must differ from it, which
    // rules out that the bytes were merely shown as unreadable.
    EXPECT_NE(latin, shown("Heading 12\xEF\xBF\xBD cost \xEF\xBF\xBD 5\xEF\xBF\xBD"));
}
