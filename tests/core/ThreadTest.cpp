/*
 * Exercises CThread with real worker threads. Start takes a name, a window and two events; the
 * worker then runs until Run returns or the stop event ends it, and the done event tells the owner
 * it has finished. The tests cover refused starts, workers that delete themselves or are kept, one
 * stop event shared by two workers, and timed waits on a fake clock.
 */
#include "core/Thread.h"

#include "platform/Thread.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/RecordingMessageTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using testsupport::FakeClock;
using testsupport::RecordingMessageTarget;

namespace {

// A worker that tells the test when it ran and when it was deleted.
class ProbeThread : public CThread {
public:
    ProbeThread(std::atomic<int>& runs, CEvent* deleted, bool returnAtOnce)
        : m_runs(runs), m_deleted(deleted), m_returnAtOnce(returnAtOnce)
    {
    }
    // Runs before the CThread destructor, so the event means that deletion has begun, not that the
    // memory is already released.
    ~ProbeThread() override
    {
        if (m_deleted)
            m_deleted->SetEvent();
    }
    void Run() override
    {
        ++m_runs;
        m_threadName = GetCurrentThreadName();
        // The base Run stays until the stop event; skipping it ends the worker immediately.
        if (!m_returnAtOnce)
            CThread::Run();
    }
    // Written on the worker thread without a lock, so read it only after waiting for the done
    // event.
    std::string m_threadName;

private:
    // Held by reference, so the counter must outlive the worker. It is atomic because two workers
    // can share one counter.
    std::atomic<int>& m_runs;
    CEvent* m_deleted;
    bool m_returnAtOnce;
};

} // namespace

TEST(CThreadTest, StartWithAMissingPartStartsNothingButKeepsTheName)
{
    RecordingMessageTarget window;
    CEvent stop(FALSE, TRUE), done;
    struct Case {
        const char* name;
        HWND wnd;
        CEvent* stop;
        CEvent* done;
    };
    const Case cases[] = {
        {"", window.Handle(), &stop, &done},
        {"ADCP", nullptr, &stop, &done},
        {"XFORM", window.Handle(), nullptr, &done},
        {"STAVG", window.Handle(), &stop, nullptr},
    };
    for (const Case& c : cases) {
        std::atomic<int> runs{0};
        // Can live on the stack with auto-delete left on, because a refused start creates no
        // thread that would delete it.
        ProbeThread worker(runs, nullptr, true);
        EXPECT_EQ(worker.Start(c.name, c.wnd, c.stop, c.done), FALSE) << c.name;
        EXPECT_EQ(worker.GetName(), c.name);
        EXPECT_EQ(worker.GetThreadHandle(), 0u);
        EXPECT_FALSE(done.Lock(0)) << c.name;
        EXPECT_EQ(runs.load(), 0);
    }
}

TEST(CThreadTest, WorkerThatReturnsAtOnceSignalsDoneAndDeletesItself)
{
    RecordingMessageTarget window;
    CEvent stop(FALSE, TRUE), done, deleted(FALSE, TRUE);
    std::atomic<int> runs{0};
    auto* worker = new ProbeThread(runs, &deleted, true);
    ASSERT_TRUE(worker->Start("SCREEN_ADCP", window.Handle(), &stop, &done));
    ASSERT_TRUE(done.Lock(60'000));
    // Waiting for the deletion as well keeps the local events and counter alive until the worker's
    // destructor has used them.
    ASSERT_TRUE(deleted.Lock(60'000));
    EXPECT_EQ(runs.load(), 1);
}

TEST(CThreadTest, RunsUnderItsNameUntilTheSharedStopEvent)
{
    RecordingMessageTarget window;
    CEvent stop(FALSE, TRUE), doneA, doneB;
    std::atomic<int> runs{0};
    ProbeThread a(runs, nullptr, false);
    ProbeThread b(runs, nullptr, false);
    // Both workers are stack objects, so they must not delete themselves when Run ends.
    a.SetAutoDelete(false);
    b.SetAutoDelete(false);
    ASSERT_TRUE(a.Start("RawVwThd", window.Handle(), &stop, &doneA));
    ASSERT_TRUE(b.Start("ShortVwThd", window.Handle(), &stop, &doneB));
    EXPECT_NE(a.GetThreadHandle(), 0u);
    EXPECT_NE(a.GetThreadHandle(), b.GetThreadHandle());
    EXPECT_FALSE(doneA.Lock(50));
    // The event is manual-reset and stays set, so one call releases both workers; an auto-reset
    // event would release just one.
    stop.SetEvent();
    CEvent* dones[] = {&doneA, &doneB};
    ASSERT_EQ(WaitForMultipleObjects(2, dones, TRUE, 60'000), WAIT_OBJECT_0);
    EXPECT_EQ(a.m_threadName, "RawVwThd");
    EXPECT_EQ(b.m_threadName, "ShortVwThd");
}

TEST(CThreadTest, KeptWorkerCanBeDeletedAsSoonAsItsDoneEventIsSet)
{
    RecordingMessageTarget window;
    CEvent stop(FALSE, TRUE), done;
    for (int i = 0; i < 200; ++i) {
        std::atomic<int> runs{0};
        auto* worker = new ProbeThread(runs, nullptr, true);
        worker->SetAutoDelete(false);
        ASSERT_TRUE(worker->Start("LongVwThd", window.Handle(), &stop, &done));
        // This event is auto-reset: each successful wait clears it, so the next round waits for
        // its own worker.
        ASSERT_TRUE(done.Lock(60'000));
        delete worker;
    }
}

TEST(CThreadTest, StopWaitsAndStopTest)
{
    FakeClock clock;
    CEvent stop(FALSE, TRUE);
    std::atomic<int> runs{0};
    ProbeThread worker(runs, nullptr, true);
    // A refused start still stores the events, which is enough to wait on them.
    worker.Start("NMEA_IN", nullptr, &stop, &stop);

    const auto t0 = GetTickCount64();
    // True means the full time passed without a stop, the reverse sense of IsStopRequested.
    EXPECT_TRUE(worker.WaitForStop(1000));
    EXPECT_EQ(GetTickCount64() - t0, 1000);
    EXPECT_FALSE(worker.IsStopRequested());

    stop.SetEvent();
    const auto t1 = GetTickCount64();
    EXPECT_FALSE(worker.WaitForStop(1000));
    EXPECT_EQ(GetTickCount64(), t1);
    EXPECT_TRUE(worker.IsStopRequested());

    ProbeThread noEvents(runs, nullptr, true);
    // With no events stored, both calls answer true, so one is not simply the negation of the
    // other.
    EXPECT_TRUE(noEvents.WaitForStop(1000));
    EXPECT_TRUE(noEvents.IsStopRequested());
}

// The owner document a worker sees is the run state, whatever document
// derives from it.
TEST(ThreadOwnerDocTest, WorkerSeesTheRunDocumentsEventsAndLogs)
{
    testsupport::FakeRunDocument doc;
    CThread thread;
    thread.SetOwnerDoc(&doc);
    ASSERT_EQ(thread.GetOwnerDoc(), &doc);
    thread.GetOwnerDoc()->WriteIoLog("line");
    thread.GetOwnerDoc()->m_evEnsReady.SetEvent();
    EXPECT_TRUE(doc.m_evEnsReady.Lock(0));
    EXPECT_EQ(doc.IoLogLines(), std::vector<std::string>{"line"});
}
