#pragma once
// Events, waits and locks with the semantics the program's threads rely on:
// manual- and auto-reset events whose timed waits end at once when they are
// set, a wait on several events, and recursive critical sections.

#include "platform/Clock.h"
#include "platform/Types.h"

#include <condition_variable>
#include <mutex>
#include <vector>

constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

class CEvent {
public:
    explicit CEvent(BOOL initiallySignalled = FALSE, BOOL manualReset = FALSE);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    BOOL SetEvent();
    BOOL ResetEvent();
    // Releases the waiters present now and leaves the event clear.
    BOOL PulseEvent();
    // Waits until the event is signalled; an auto-reset event is consumed.
    // TRUE when signalled, FALSE when the time ran out.
    BOOL Lock(DWORD ms = INFINITE);
    BOOL Unlock() { return TRUE; }

    bool IsManualReset() const { return m_manualReset; }

private:
    friend DWORD WaitForMultipleObjects(DWORD, CEvent* const*, BOOL, DWORD);
    struct Waiter;

    bool m_manualReset;
    bool m_signalled;
    std::vector<Waiter*> m_waiters;
};

// WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT when the time ran out,
// WAIT_FAILED for a null event.
DWORD WaitForSingleObject(CEvent* event, DWORD ms);
// Wait for any (WAIT_OBJECT_0 + index of the first signalled event) or for
// all of the events; only the events that satisfy the wait are consumed.
DWORD WaitForMultipleObjects(DWORD count, CEvent* const* events, BOOL waitAll, DWORD ms);

// A lock its owning thread may take again.
class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }
    // For std::lock_guard and std::unique_lock.
    void lock() { m_mutex.lock(); }
    bool try_lock() { return m_mutex.try_lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Scoped hold of a critical section.
class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection* cs, BOOL lockNow = FALSE) : m_cs(cs)
    {
        if (lockNow)
            Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    void Lock()
    {
        if (m_cs && !m_locked) {
            m_cs->Lock();
            m_locked = true;
        }
    }
    void Unlock()
    {
        if (m_cs && m_locked) {
            m_cs->Unlock();
            m_locked = false;
        }
    }
    bool IsLocked() const { return m_locked; }

private:
    CCriticalSection* m_cs;
    bool m_locked = false;
};
