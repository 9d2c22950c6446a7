#pragma once
// A test clock. Installed for its lifetime in place of the system clock.
// With a speed-up factor, its time runs that many times faster than real
// time and timed waits block for that much less real time. Frozen (factor 0),
// time moves only by Advance and by waits that run out, which return at once.

#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace testsupport {

// 5 March 2024 at the given UTC time, ms since 1970: the day the
// navigation tests take place on.
std::int64_t TestDayMs(int hour, int minute, int second);

class FakeClock final : public IClock {
public:
    // Starts at the given wall time (ms since 1970 UTC).
    explicit FakeClock(std::int64_t startWallMs = 1'700'000'000'000, double speedUp = 0.0);
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(std::int64_t ms);
    // Runs time that many times faster than real time from now on (0
    // freezes it); the time reached so far stays.
    void SetSpeedUp(double speedUp);
    void SetWallMs(std::int64_t wallMs);

    std::int64_t WallMs() override;
    std::int64_t MonotonicMs() override;
    std::chrono::nanoseconds RealWait(DWORD ms) override;
    void WaitTimedOut(DWORD ms) override;

private:
    std::int64_t ElapsedLocked() const;

    mutable std::mutex m_lock;
    // Read without the lock by every wait.
    std::atomic<double> m_speedUp;
    std::chrono::steady_clock::time_point m_realStart;
    std::int64_t m_wallStart;
    std::int64_t m_advanced = 0;
    IClock* m_previous;
};

} // namespace testsupport
