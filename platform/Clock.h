#pragma once
// The one clock of the program. Wall-clock time (with milliseconds) and the
// monotonic time of time-outs both come from here, and so does the real time
// that a timed wait blocks for, so that a test clock can run time faster or
// stand still.

#include "platform/Types.h"

#include <chrono>
#include <cstdint>

constexpr DWORD INFINITE = 0xFFFFFFFF;

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since 1 January 1970, UTC.
    virtual std::int64_t WallMs() = 0;
    // Milliseconds on a clock that never steps back.
    virtual std::int64_t MonotonicMs() = 0;
    // The real time to block for a wait of `ms` milliseconds of this clock.
    virtual std::chrono::nanoseconds RealWait(DWORD ms) = 0;
    // Told when a wait of `ms` milliseconds ran out.
    virtual void WaitTimedOut(DWORD /*ms*/) {}
};

// The clock in use; the system clock unless a test installed another.
IClock& GetClock();
// Installs a clock (null restores the system clock) and returns the old one.
IClock* SetClock(IClock* clock);

// Sleeps for `ms` milliseconds of the current clock.
void Sleep(DWORD ms);
// Milliseconds of the monotonic clock, wrapping like a 32-bit tick count.
DWORD GetTickCount();
std::int64_t GetTickCount64();
