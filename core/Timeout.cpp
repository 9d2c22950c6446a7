/*
 * Measures elapsed time on the monotonic clock, so changes to the wall clock don't shift a running
 * time-out.
 */
#include "core/Timeout.h"

#include "platform/Clock.h"

#include <algorithm>
#include <climits>

void CTimeout::Start()
{
    m_startMs = GetClock().MonotonicMs();
    m_bStarted = true;
}

int CTimeout::GetRemaining() const
{
    if (m_nLimit == 0)
        return INT_MAX;
    if (!m_bStarted)
        return m_nLimit;
    // Subtracted in 64 bits; a long overrun goes negative.
    const std::int64_t left = static_cast<std::int64_t>(m_nLimit) - (GetClock().MonotonicMs() - m_startMs);
    return static_cast<int>(std::clamp<std::int64_t>(left, INT_MIN, INT_MAX));
}
