/*
 * Tests events, the waits on one or several of them, and the critical section, partly with a
 * second thread that sets an event or tries the lock. A timeout of 0 asks for the state without
 * waiting, and a successful wait on an auto-reset event also clears it. The last two event tests
 * put a FakeClock in place first, so that timeouts run on its time while steady_clock measures the
 * real time spent.
 */
#include "platform/Event.h"

#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using testsupport::FakeClock;

TEST(EventTest, AutoResetIsConsumedByOneWait)
{
    CEvent ev;
    ev.SetEvent();
    EXPECT_TRUE(ev.Lock(0));
    EXPECT_FALSE(ev.Lock(0));
}

TEST(EventTest, ManualResetStaysSetUntilReset)
{
    // Not set at first, and manual-reset: only ResetEvent clears it.
    CEvent ev(FALSE, TRUE);
    ev.SetEvent();
    EXPECT_TRUE(ev.Lock(0));
    EXPECT_TRUE(ev.Lock(0));
    ev.ResetEvent();
    EXPECT_FALSE(ev.Lock(0));
}

TEST(EventTest, SetEndsTimedWaitAtOnce)
{
    CEvent ev(FALSE, TRUE);
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        ev.SetEvent();
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(&ev, 60'000), WAIT_OBJECT_0);
    // Half the timeout: far more than a slow machine needs, yet out of reach if the wait ran its
    // full 60 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s);
    setter.join();
}

TEST(EventTest, WaitAnyReturnsFirstSignalledAndConsumesOnlyIt)
{
    CEvent a, b, c(FALSE, TRUE);
    b.SetEvent();
    c.SetEvent();
    CEvent* events[] = {&a, &b, &c};
    // The lowest set index wins: `a` is not set, so `b` at 1 is returned and consumed. After that
    // `c` at 2 answers each time, being manual-reset.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_FALSE(b.Lock(0));
}

TEST(EventTest, WaitAllNeedsEveryEvent)
{
    CEvent a, b;
    CEvent* events[] = {&a, &b};
    a.SetEvent();
    // The failed wait must not consume `a`, or the next one would time out as well.
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
    std::thread setter([&] { b.SetEvent(); });
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 60'000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_FALSE(a.Lock(0));
}

TEST(EventTest, NullEventFails)
{
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    CEvent a;
    CEvent* events[] = {&a, nullptr};
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_FAILED);
}

TEST(EventTest, FrozenClockRunsTimeoutsWithoutRealTime)
{
    FakeClock clock;
    const auto t0 = GetTickCount64();
    CEvent ev;
    const auto real0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(ev.Lock(10'000));
    Sleep(5000);
    // Six waits of 10,000 ms and a sleep of 5,000 ms add up to 65,000 ms.
    EXPECT_EQ(GetTickCount64() - t0, 65'000);
    EXPECT_LT(std::chrono::steady_clock::now() - real0, 5s);
}

TEST(EventTest, FastClockShortensRealWaits)
{
    FakeClock clock(0, 1000.0);
    CEvent ev;
    const auto real0 = std::chrono::steady_clock::now();
    const auto t0 = GetTickCount64();
    EXPECT_FALSE(ev.Lock(2000)); // about 2 ms of real time
    EXPECT_GE(GetTickCount64() - t0, 2000);
    EXPECT_LT(std::chrono::steady_clock::now() - real0, 1s);
}

TEST(CriticalSectionTest, OwnerMayTakeItAgain)
{
    CCriticalSection cs;
    CSingleLock outer(&cs, TRUE);
    CSingleLock inner(&cs, TRUE);
    EXPECT_TRUE(inner.IsLocked());
    // Starts as true, so the test can pass only if the other thread really tried and was refused.
    std::atomic<bool> otherGotIt{true};
    std::thread other([&] { otherGotIt = cs.TryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
}
