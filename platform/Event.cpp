/*
 * Implements event waits with one process-wide mutex and a condition variable for each blocked
 * call. A wait first tests its events; if that fails, it adds its Waiter to each event's list and
 * sleeps until SetEvent or PulseEvent notifies it. The flag decides, not the wake-up: a woken call
 * tests again under the lock. Lock and WaitForSingleObject are waits on a list of one.
 */
#include "platform/Event.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// One lock for every event: a wait on several events must see and consume
// their states atomically, and events are set a few times per ensemble.
std::mutex& EventLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

struct CEvent::Waiter {
    std::condition_variable cv;
};

CEvent::CEvent(BOOL initiallySignalled, BOOL manualReset)
    : m_manualReset(manualReset != FALSE), m_signalled(initiallySignalled != FALSE)
{
}

CEvent::~CEvent() = default;

BOOL CEvent::SetEvent()
{
    std::lock_guard lock(EventLock());
    m_signalled = true;
    // Notifying under the lock keeps each Waiter alive, since its thread needs the lock to leave
    // the list and return.
    for (Waiter* w : m_waiters)
        w->cv.notify_all();
    return TRUE;
}

BOOL CEvent::ResetEvent()
{
    std::lock_guard lock(EventLock());
    m_signalled = false;
    return TRUE;
}

BOOL CEvent::PulseEvent()
{
    // Waiters registered now are woken with the event set; whoever runs first
    // of an auto-reset event's waiters takes it, and the event ends clear.
    {
        std::lock_guard lock(EventLock());
        m_signalled = true;
        for (Waiter* w : m_waiters)
            w->cv.notify_all();
    }
    std::this_thread::yield();
    std::lock_guard lock(EventLock());
    m_signalled = false;
    return TRUE;
}

BOOL CEvent::Lock(DWORD ms)
{
    CEvent* self = this;
    return WaitForMultipleObjects(1, &self, FALSE, ms) == WAIT_OBJECT_0;
}

DWORD WaitForSingleObject(CEvent* event, DWORD ms)
{
    if (!event)
        return WAIT_FAILED;
    return WaitForMultipleObjects(1, &event, FALSE, ms);
}

DWORD WaitForMultipleObjects(DWORD count, CEvent* const* events, BOOL waitAll, DWORD ms)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !events)
        return WAIT_FAILED;
    for (DWORD i = 0; i < count; ++i)
        if (!events[i])
            return WAIT_FAILED;

    IClock& clock = GetClock();
    const bool forever = ms == INFINITE;
    const auto deadline = std::chrono::steady_clock::now() + (forever ? std::chrono::nanoseconds(0) : clock.RealWait(ms));

    std::unique_lock lock(EventLock());
    auto satisfied = [&]() -> DWORD {
        if (waitAll) {
            // Nothing is cleared until all are found set, so a failed attempt consumes no event.
            for (DWORD i = 0; i < count; ++i)
                if (!events[i]->m_signalled)
                    return WAIT_TIMEOUT;
            for (DWORD i = 0; i < count; ++i)
                if (!events[i]->m_manualReset)
                    events[i]->m_signalled = false;
            return WAIT_OBJECT_0;
        }
        // The lowest index wins: with events 1 and 2 set, the result is WAIT_OBJECT_0 + 1 and
        // event 2 stays set.
        for (DWORD i = 0; i < count; ++i) {
            if (events[i]->m_signalled) {
                if (!events[i]->m_manualReset)
                    events[i]->m_signalled = false;
                return WAIT_OBJECT_0 + i;
            }
        }
        return WAIT_TIMEOUT;
    };

    DWORD result = satisfied();
    if (result != WAIT_TIMEOUT || ms == 0) {
        lock.unlock();
        if (result == WAIT_TIMEOUT)
            clock.WaitTimedOut(ms);
        return result;
    }

    CEvent::Waiter waiter;
    // The lock has been held since the test above, so no set can slip in before the waiter is
    // listed.
    for (DWORD i = 0; i < count; ++i)
        events[i]->m_waiters.push_back(&waiter);
    for (;;) {
        if (forever) {
            waiter.cv.wait(lock);
        } else if (waiter.cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            // An event may be set just as the time runs out, so test once more before reporting a
            // timeout.
            result = satisfied();
            break;
        }
        result = satisfied();
        if (result != WAIT_TIMEOUT)
            break;
    }
    for (DWORD i = 0; i < count; ++i) {
        auto& ws = events[i]->m_waiters;
        // Each pass removes one pointer, so an event passed twice, and therefore listed twice,
        // loses both.
        ws.erase(std::find(ws.begin(), ws.end(), &waiter));
    }
    lock.unlock();
    if (result == WAIT_TIMEOUT)
        clock.WaitTimedOut(ms);
    return result;
}
