/*
 * Checks with a second thread that a lock taken twice by its owner is freed only by the second
 * Unlock, and that an Unlock from a thread holding nothing changes nothing.
 */
#include "core/RecursiveLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(RecursiveLockTest, OwnerRelocksAndOthersWaitUntilEveryLockIsUndone)
{
    CRecursiveLock lock;
    lock.Lock();
    lock.Lock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    lock.Unlock();
    // Gives the other thread time to get in if the lock were wrongly free; EXPECT_FALSE could
    // otherwise pass too early.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(taken) << "one Unlock of two must keep the lock";
    lock.Unlock();
    other.join();
    EXPECT_TRUE(taken);
}

TEST(RecursiveLockTest, UnlockFromAThreadThatDoesNotHoldItIsIgnored)
{
    CRecursiveLock lock;
    lock.Lock();
    std::thread([&] { lock.Unlock(); }).join();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(taken);
    lock.Unlock();
    other.join();
    EXPECT_TRUE(taken);
}
