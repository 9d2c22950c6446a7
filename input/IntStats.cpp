/*
 * Keeps a running count and sum per channel and works out the mean only when asked, so no single
 * value is stored.
 */
#include "input/IntStats.h"

#include <algorithm>

// m_sum takes its size from m_count, so m_count must stay declared first. A negative number of
// channels gives none.
CIntStats::CIntStats(int channels)
    : m_count(static_cast<std::size_t>(std::max(channels, 0)), 0), m_sum(m_count.size(), 0)
{
}

void CIntStats::Add(int value, int channel)
{
    if (!In(channel))
        return;
    ++m_count[static_cast<std::size_t>(channel)];
    m_sum[static_cast<std::size_t>(channel)] += value;
}

void CIntStats::Reset()
{
    std::fill(m_count.begin(), m_count.end(), 0);
    std::fill(m_sum.begin(), m_sum.end(), 0);
}

int CIntStats::Mean(int channel) const
{
    if (!In(channel) || m_count[static_cast<std::size_t>(channel)] == 0)
        return 0;
    // Integer division truncates toward zero.
    return static_cast<int>(m_sum[static_cast<std::size_t>(channel)] / m_count[static_cast<std::size_t>(channel)]);
}

int CIntStats::GetCount(int channel) const
{
    return In(channel) ? m_count[static_cast<std::size_t>(channel)] : 0;
}
