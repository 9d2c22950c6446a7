/*
 * Drives test time from a base wall time plus an elapsed time, which is the sum of manual advances
 * and scaled real time. Both clocks share that elapsed time, and the lock guards it.
 */
#include "tests/support/FakeClock.h"

#include <ctime>

namespace testsupport {

std::int64_t TestDayMs(int hour, int minute, int second)
{
    std::tm t{};
    // Years count from 1900 and months from 0.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&t)) * 1000;
}

FakeClock::FakeClock(std::int64_t startWallMs, double speedUp)
    : m_speedUp(speedUp), m_realStart(std::chrono::steady_clock::now()), m_wallStart(startWallMs)
{
    // Clocks that overlap must be destroyed in reverse order of creation.
    m_previous = SetClock(this);
}

FakeClock::~FakeClock()
{
    SetClock(m_previous);
}

std::int64_t FakeClock::ElapsedLocked() const
{
    std::int64_t elapsed = m_advanced;
    if (m_speedUp > 0.0) {
        const auto real = std::chrono::steady_clock::now() - m_realStart;
        elapsed += static_cast<std::int64_t>(std::chrono::duration<double, std::milli>(real).count() * m_speedUp);
    }
    return elapsed;
}

void FakeClock::Advance(std::int64_t ms)
{
    std::lock_guard lock(m_lock);
    m_advanced += ms;
}

void FakeClock::SetSpeedUp(double speedUp)
{
    std::lock_guard lock(m_lock);
    // Bank the elapsed time before restarting the real clock, or it would be lost.
    m_advanced = ElapsedLocked();
    m_realStart = std::chrono::steady_clock::now();
    m_speedUp = speedUp;
}

void FakeClock::SetWallMs(std::int64_t wallMs)
{
    std::lock_guard lock(m_lock);
    m_wallStart = wallMs - ElapsedLocked();
}

std::int64_t FakeClock::WallMs()
{
    std::lock_guard lock(m_lock);
    return m_wallStart + ElapsedLocked();
}

std::int64_t FakeClock::MonotonicMs()
{
    std::lock_guard lock(m_lock);
    // Leaves out m_wallStart, so SetWallMs never moves it.
    return 1'000'000 + ElapsedLocked();
}

std::chrono::nanoseconds FakeClock::RealWait(DWORD ms)
{
    const double speedUp = m_speedUp.load();
    if (speedUp <= 0.0)
        return std::chrono::nanoseconds(0);
    // At factor 20, 100 ms becomes 5 ms.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ms * 1e6 / speedUp));
}

void FakeClock::WaitTimedOut(DWORD ms)
{
    if (m_speedUp.load() <= 0.0 && ms != INFINITE)
        Advance(ms);
}

} // namespace testsupport
