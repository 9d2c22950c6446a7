#pragma once
// A millisecond time-out measured from a start time on the monotonic clock.

#include <cstdint>

class CTimeout {
public:
    explicit CTimeout(int limitMs = 0) : m_nLimit(limitMs) {}
    virtual ~CTimeout() = default;

    // Starts, or starts again, from now.
    void Start();

    void SetLimit(int limitMs) { m_nLimit = limitMs; }
    int GetLimit() const { return m_nLimit; }

    // Milliseconds left, 0 or less once expired. A limit of 0 never expires
    // (INT_MAX); before the first start the whole limit is left.
    int GetRemaining() const;

private:
    std::int64_t m_startMs = 0;
    bool m_bStarted = false;
    int m_nLimit;
};
