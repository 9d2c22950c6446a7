#pragma once
// A lock that the thread holding it may take again. It keeps its owner and a
// count so that a nested Lock does not touch the critical section, and an
// Unlock from a thread that does not hold it is ignored.

#include "platform/Event.h"

#include <atomic>
#include <thread>

class CRecursiveLock {
public:
    CRecursiveLock() = default;
    CRecursiveLock(const CRecursiveLock&) = delete;
    CRecursiveLock& operator=(const CRecursiveLock&) = delete;

    void Lock();
    void Unlock();

    // For std::lock_guard.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    CCriticalSection m_cs;
    std::atomic<std::thread::id> m_owner{};
    int m_nCount = 0;
};
