/*
 * Routes time queries and sleeps through one atomically swapped clock pointer, which is never
 * null.
 */
#include "platform/Clock.h"

#include <atomic>
#include <thread>

namespace {

class SystemClock final : public IClock {
public:
    std::int64_t WallMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    std::int64_t MonotonicMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::chrono::nanoseconds RealWait(DWORD ms) override { return std::chrono::milliseconds(ms); }
};

SystemClock g_systemClock;
std::atomic<IClock*> g_clock{&g_systemClock};

} // namespace

IClock& GetClock()
{
    return *g_clock.load(std::memory_order_acquire);
}

IClock* SetClock(IClock* clock)
{
    IClock* old = g_clock.exchange(clock ? clock : &g_systemClock, std::memory_order_acq_rel);
    // Null stands for the built-in clock, so passing the answer back to SetClock restores the
    // previous one.
    return old == &g_systemClock ? nullptr : old;
}

void Sleep(DWORD ms)
{
    // Held for the whole sleep: a clock replaced meanwhile is still told of the end, so it must
    // outlive the call.
    IClock& clock = GetClock();
    const auto real = clock.RealWait(ms);
    if (real.count() > 0)
        std::this_thread::sleep_for(real);
    clock.WaitTimedOut(ms);
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits: 4294967301 ms reads as 5.
    return static_cast<DWORD>(GetClock().MonotonicMs());
}

std::int64_t GetTickCount64()
{
    return GetClock().MonotonicMs();
}
