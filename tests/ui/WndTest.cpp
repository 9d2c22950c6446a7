/*
 * Checks how a window gets posted and sent messages, timer ticks and its own destruction,
 * including calls from other threads. A recording window maps one message to a logging handler and
 * another to a handler that destroys the window, and it also keeps timer ids and a destroy count.
 * Posts and ticks wait until the test thread, which acts as the GUI thread, processes events, so
 * tests queue work first, then run the loop and read the log. The log has no lock and relies on
 * handlers running on that thread.
 */
#include "platform/ui/Wnd.h"

#include "platform/Event.h"
#include "tests/support/gui/GuiTest.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using testsupport::ProcessEventsFor;
using testsupport::ProcessEventsUntil;

namespace {

constexpr UINT WM_TEST = WM_USER + 1;
constexpr UINT WM_TEST_DESTROY = WM_USER + 2;

struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    // The thread the handler ran on, not the one that posted or sent.
    std::thread::id thread;
};

class RecordingWnd : public CWnd {
public:
    RecordingWnd()
    {
        MapMessage(WM_TEST, [this](WPARAM w, LPARAM l) {
            m_received.push_back({WM_TEST, w, l, std::this_thread::get_id()});
            // The result differs from the input, so a sender can tell that the handler's own value
            // came back.
            return static_cast<LRESULT>(w + 1);
        });
        MapMessage(WM_TEST_DESTROY, [this](WPARAM, LPARAM) {
            DestroyWindow();
            return LRESULT{0};
        });
    }

    // Binds a plain widget, owned by `parent` when given.
    void CreateWithWidget(QWidget* parent = nullptr) { AttachWidget(new QWidget(parent)); }

    std::vector<Received> m_received;
    std::vector<UINT_PTR> m_ticks;
    int m_destroyed = 0;

protected:
    void OnTimer(UINT_PTR id) override { m_ticks.push_back(id); }
    void OnDestroy() override { ++m_destroyed; }
};

} // namespace

TEST(WndTest, PostsFromWorkersArriveInOrderOnTheGuiThread)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    // Workers get the handle by value and never touch the window object.
    const HWND hwnd = wnd.GetSafeHwnd();
    constexpr int kWorkers = 3;
    constexpr int kPosts = 400;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([hwnd, w] {
            for (int i = 0; i < kPosts; ++i)
                PostMessage(hwnd, WM_TEST, static_cast<WPARAM>(w), i);
        });
    }
    for (auto& t : workers)
        t.join();
    // Nothing runs on the worker threads: delivery waits for the event loop.
    EXPECT_TRUE(wnd.m_received.empty());

    // 3 * 400 = 1200 messages in all.
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.m_received.size() == kWorkers * kPosts; }));
    // Holds the next number due from each worker. Order is checked per worker only, as posts of
    // different workers may interleave freely.
    std::vector<LPARAM> next(kWorkers, 0);
    for (const Received& r : wnd.m_received) {
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        // Must be fatal, because the value indexes the vector below.
        ASSERT_LT(r.wParam, static_cast<WPARAM>(kWorkers));
        EXPECT_EQ(r.lParam, next[r.wParam]) << "worker " << r.wParam;
        // Continues from what arrived, so one lost post gives one failure: if 5 is missing, 6
        // fails and 7 passes.
        next[r.wParam] = r.lParam + 1;
    }
}

TEST(WndTest, DestroyingAWindowDropsQueuedAndLaterPosts)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    const HWND hwnd = wnd.GetSafeHwnd();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(wnd.PostMessage(WM_TEST, 0, i));
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_destroyed, 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_TEST, 0, 99));
    EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
    // Runs the loop so that a post still queued would have time to show up.
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(wnd.m_received.empty());
}

TEST(WndTest, SendRunsTheHandlerAtOnceAndNeverBlocksAWorker)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    EXPECT_EQ(wnd.SendMessage(WM_TEST, 41, 0), 42);
    EXPECT_EQ(SendMessage(wnd.GetSafeHwnd(), WM_TEST, 1, 0), 2);
    // No events were processed in between, so both handlers ran inside the calls.
    ASSERT_EQ(wnd.m_received.size(), 2u);

    // The GUI thread waits for the worker without running its event loop.
    CEvent sent(FALSE, TRUE);
    std::thread worker([&] {
        SendMessage(wnd.GetSafeHwnd(), WM_TEST, 7, 0);
        sent.SetEvent();
    });
    // The loop stands still here, so a send that waited for its handler would run into the five
    // second limit.
    const bool returned = sent.Lock(5000);
    const bool delivered = ProcessEventsUntil([&] { return wnd.m_received.size() == 3; });
    worker.join();
    // Checked only after the join, since a fatal assertion that left a joinable thread behind
    // would terminate the program.
    EXPECT_TRUE(returned);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(wnd.m_received[2].wParam, 7u);
    EXPECT_EQ(wnd.m_received[2].thread, std::this_thread::get_id());
}

TEST(WndTest, AWindowMayDestroyItselfInItsOwnHandler)
{
    RecordingWnd wnd;
    wnd.CreateWithWidget();
    const HWND hwnd = wnd.GetSafeHwnd();
    ASSERT_TRUE(hwnd);
    wnd.PostMessage(WM_TEST_DESTROY);
    // Queued behind the destroying message, so it finds its window gone and must be dropped.
    wnd.PostMessage(WM_TEST);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_EQ(wnd.GetWidget(), nullptr);
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(wnd.m_received.empty());
}

TEST(WndTest, AWidgetDestroyedWithItsParentRetiresTheWindow)
{
    auto* parent = new QWidget;
    RecordingWnd wnd;
    wnd.CreateWithWidget(parent);
    const HWND hwnd = wnd.GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromWidget(wnd.GetWidget()), &wnd);
    // Qt deletes the child widget too, so the window ends without a DestroyWindow call, yet
    // OnDestroy still runs once.
    delete parent;
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(wnd.GetWidget(), nullptr);
    EXPECT_EQ(wnd.m_destroyed, 1);
}

TEST(WndTest, TimerTicksWithItsIdUntilKilled)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    EXPECT_EQ(wnd.SetTimer(7, 10), 7u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.m_ticks.size() >= 3; }));
    for (UINT_PTR id : wnd.m_ticks)
        EXPECT_EQ(id, 7u);
    EXPECT_TRUE(KillTimer(wnd.GetSafeHwnd(), 7));
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(wnd.KillTimer(7));
    const size_t ticks = wnd.m_ticks.size();
    // Six intervals of 10 ms, enough for a surviving timer to tick.
    ProcessEventsFor(std::chrono::milliseconds(60));
    EXPECT_EQ(wnd.m_ticks.size(), ticks);
}

TEST(WndTest, TimersNeedALiveWindowAndTheGuiThread)
{
    RecordingWnd wnd;
    EXPECT_EQ(wnd.SetTimer(1, 10), 0u);
    ASSERT_TRUE(wnd.CreateHidden());
    // Starts nonzero, so the 0 checked below must come from the call.
    UINT_PTR fromWorker = 99;
    std::thread([&] { fromWorker = wnd.SetTimer(1, 10); }).join();
    EXPECT_EQ(fromWorker, 0u);

    EXPECT_EQ(SetTimer(wnd.GetSafeHwnd(), 2, 10), 2u);
    // Destroyed before the loop has run, so the timer must end with its window and never tick.
    wnd.DestroyWindow();
    ProcessEventsFor(std::chrono::milliseconds(40));
    EXPECT_TRUE(wnd.m_ticks.empty());
}
