/*
 * Tests the window through which worker threads report to a document, its views and the main
 * frame. The tests post messages from a real thread and pump events on the GUI thread, where the
 * document's notify window handles them. PostFromWorker ends each batch with a marker that shows
 * up in m_main.m_nNavState, so the checks after it see the whole batch handled. Effects that
 * travel further, such as a message passed on to a child frame, need a wait of their own.
 */
#include "tests/app/DocTestSupport.h"

#include "app/LogWnd.h"
#include "app/NotifyWnd.h"
#include "tests/support/gui/GuiTest.h"

#include <chrono>
#include <thread>

using doctest::DocFixture;
using doctest::TestCollectDoc;
using testsupport::ProcessEventsFor;
using testsupport::ProcessEventsUntil;

namespace {

// Supplies the posting helper on top of the document fixture, whose m_main stands for the main
// frame.
class NotifyWndTest : public DocFixture {
protected:
    // Posts the messages from a worker thread, then waits until the notify
    // window handled them all (a NAV state marker posted last comes back).
    void PostFromWorker(CSerialDoc* doc, const std::vector<std::tuple<UINT, WPARAM, LPARAM>>& messages)
    {
        const HWND hwnd = doc->GetNotifyWnd();
        // Counts up from 1001, so a marker is neither mistaken for the state numbers posted here
        // nor for the marker of an earlier batch. It overwrites m_nNavState, so a NAV state posted
        // in the batch cannot be read back afterwards.
        const int marker = ++m_marker + 1000;
        std::thread worker([&] {
            for (const auto& [msg, w, l] : messages)
                ::PostMessage(hwnd, msg, w, l);
            ::PostMessage(hwnd, WM_NAV_STATE, static_cast<WPARAM>(marker), 0);
        });
        // The thread borrows the locals by reference, so it must end before they do. Messages
        // posted by one thread to one window keep their order, which is why the marker proves the
        // others handled.
        worker.join();
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_main.m_nNavState == marker; }));
    }

    int m_marker = 0;
};

// Turns plain values into WM_END_OF_DATA messages, in the same order.
std::vector<std::tuple<UINT, WPARAM, LPARAM>> EndOfData(const std::vector<WPARAM>& values)
{
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> messages;
    for (WPARAM v : values)
        messages.emplace_back(WM_END_OF_DATA, v, 0);
    return messages;
}

} // namespace

TEST_F(NotifyWndTest, EndOfDataStopsTheRunOnlyAfterItWasArmed)
{
    struct Case {
        std::vector<WPARAM> values;
        int stops;
    };
    // Value 0 arms and 1 reports the end. A stop uses up the arm, so {0, 1, 1} stops once and {0,
    // 1, 0, 1} twice. Arming twice counts once, and an end that comes before the arm is lost. Any
    // other value, such as 2, neither arms nor disarms.
    const Case cases[] = {
        {{0, 1, 1}, 1}, {{1}, 0},       {{1, 0}, 0},    {{0, 0, 1}, 1},
        {{0, 1, 0, 1}, 2}, {{2, 1}, 0}, {{0, 2, 1}, 1},
    };
    for (const Case& c : cases) {
        // A new document for each row keeps an arm left over from one row out of the next.
        TestCollectDoc* doc = NewCollect();
        ASSERT_NE(doc, nullptr);
        PostFromWorker(doc, EndOfData(c.values));
        EXPECT_EQ(doc->m_nStop, c.stops) << testing::PrintToString(c.values);
        doc->OnCloseDocument();
    }
}

TEST_F(NotifyWndTest, AnArmBelongsToOneDocumentAndOneRun)
{
    TestCollectDoc* first = NewCollect();
    TestCollectDoc* second = NewCollect();
    ASSERT_TRUE(first && second);
    // The arm goes to one notify window and the end to another, so a flag shared between documents
    // would stop the second one.
    PostFromWorker(first, EndOfData({END_OF_DATA_ARM}));
    PostFromWorker(second, EndOfData({END_OF_DATA_REACHED}));
    EXPECT_EQ(second->m_nStop, 0);
    EXPECT_TRUE(first->IsEndOfDataArmed());

    // The next run of the first document starts disarmed.
    first->ResetEndOfData();
    PostFromWorker(first, EndOfData({END_OF_DATA_REACHED}));
    EXPECT_EQ(first->m_nStop, 0);
}

TEST_F(NotifyWndTest, StatusMessagesFromWorkersReachTheMainFrameAndTheLogWindows)
{
    TestCollectDoc* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    PostFromWorker(doc, {{WM_ADCP_STATE, 7, 0}, {WM_SHOW_ADCP_LOG, 1, 0}, {WM_SHOW_NMEA_LOG, 1, 0}});
    EXPECT_EQ(m_main.m_nAdcpState, 7);
    EXPECT_TRUE(doc->m_pAdcpLogWnd->IsShown());
    EXPECT_TRUE(doc->m_pNmeaLogWnd->IsShown());
    // IsShown() is true as soon as the message is handled; the window may become visible on the
    // screen later.
    ASSERT_TRUE(ProcessEventsUntil([&] { return doc->m_pAdcpLogWnd->IsWindowVisible() == TRUE; }));

    // Asking again for a log that is already shown must not toggle it off.
    PostFromWorker(doc, {{WM_SHOW_ADCP_LOG, 1, 0}});
    EXPECT_TRUE(doc->m_pAdcpLogWnd->IsWindowVisible());
    PostFromWorker(doc, {{WM_SHOW_ADCP_LOG, 0, 0}, {WM_NAV_STATE, 6, 0}, {WM_AVERAGE_NOTIFY, 0, 0}});
    EXPECT_FALSE(doc->m_pAdcpLogWnd->IsShown());
    EXPECT_FALSE(doc->m_pAdcpLogWnd->IsWindowVisible());
    EXPECT_TRUE(doc->m_pNmeaLogWnd->IsShown());
}

TEST_F(NotifyWndTest, DataKindsGoOnToTheFrameOfTheFirstView)
{
    TestCollectDoc* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    doctest::FakeChildFrame* frame = FrameOf(doc);
    PostFromWorker(doc, {{WM_DATA_KINDS, 3, 0}});
    // The marker proves that the notify window handled the message, not that the frame has
    // received what was passed on.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame->m_dataKindMessages.empty(); }));
    EXPECT_EQ(frame->m_dataKindMessages, (std::vector<std::pair<WPARAM, LPARAM>>{{3, 0}}));
    EXPECT_EQ(frame->GetDataKindCode(), 3);
}

TEST_F(NotifyWndTest, NewEnsembleRedrawsTheViewsButNeverFromWithinARedraw)
{
    TestCollectDoc* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    doctest::RecordingView* view = ViewOf(doc);
    // Drops the hints from opening the document, so that the list holds just those of this test.
    view->m_hints.clear();
    // A redraw that pumps messages lets the next notice in while it runs.
    view->m_onUpdate = [&] { ::SendMessage(doc->GetNotifyWnd(), WM_NEW_ENSEMBLE, 0, 0); };
    // Each redraw sends another notice while it runs. If that started a redraw too, the calls
    // would nest without end; dropped, the two posted notices leave exactly two hints.
    PostFromWorker(doc, {{WM_NEW_ENSEMBLE, 1, 0}, {WM_NEW_ENSEMBLE, 1, 0}});
    EXPECT_EQ(view->m_hints, (std::vector<LPARAM>{HINT_REDRAW, HINT_REDRAW}));
}

TEST_F(NotifyWndTest, MessagesToAClosedDocumentAreDropped)
{
    TestCollectDoc* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    // Taken before the close, since the document cannot be asked afterwards. PostFromWorker is no
    // use here: its marker would not come back from a closed document.
    const HWND hwnd = doc->GetNotifyWnd();
    FrameOf(doc)->SendMessage(WM_CLOSE);
    ASSERT_TRUE(m_collect->GetDocuments().empty());
    std::thread([&] {
        ::PostMessage(hwnd, WM_END_OF_DATA, END_OF_DATA_ARM, 0);
        ::PostMessage(hwnd, WM_END_OF_DATA, END_OF_DATA_REACHED, 0);
        ::PostMessage(hwnd, WM_ADCP_STATE, 5, 0);
    }).join();
    // Nothing signals that a message was dropped, so the test waits a fixed time and then looks
    // for the absence of an effect.
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_main.m_nAdcpState, 0);
}

namespace {

// Counts the ticks and then lets the base class act, so the test sees both the delivery and what
// the base does with the timer.
class TickingDoc : public COstrelDoc {
public:
    void OnTimerTick() override
    {
        ++m_ticks;
        COstrelDoc::OnTimerTick();
    }
    int m_ticks = 0;
};

} // namespace

TEST_F(NotifyWndTest, TimerTicksReachTheDocumentAndTheBaseStopsTimerOne)
{
    TickingDoc doc;
    ASSERT_NE(doc.GetTimerWnd(), nullptr);
    ASSERT_EQ(::SetTimer(doc.GetTimerWnd(), DOC_TIMER_ID, 5), DOC_TIMER_ID);
    ASSERT_TRUE(ProcessEventsUntil([&] { return doc.m_ticks > 0; }));
    // At 5 ms a running timer would tick about ten more times in this span. A count still at 1
    // shows that the base stopped it on the first tick.
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(doc.m_ticks, 1);

    // Any timer of the window reaches the document.
    ASSERT_EQ(::SetTimer(doc.GetTimerWnd(), 7, 5), 7u);
    // The base leaves timer 7 running, so two more ticks take the count from 1 to 3. The test has
    // to stop this timer itself.
    ASSERT_TRUE(ProcessEventsUntil([&] { return doc.m_ticks >= 3; }));
    ::KillTimer(doc.GetTimerWnd(), 7);
}
