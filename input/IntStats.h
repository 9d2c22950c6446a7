#pragma once
// Integer statistics of a fixed number of channels: per channel a count and
// a sum of the values added, and their mean truncated toward zero. The
// heading-alignment measurement keeps the X and Y velocities in mm/s here.

#include <cstdint>
#include <vector>

class CIntStats {
public:
    explicit CIntStats(int channels = 1);

    // Ignored for a channel outside the range.
    void Add(int value, int channel = 0);
    void Reset();
    // Sum / count truncated toward zero; 0 without values or for a channel
    // outside the range.
    int Mean(int channel = 0) const;
    int GetCount(int channel = 0) const;

private:
    bool In(int channel) const { return channel >= 0 && channel < static_cast<int>(m_count.size()); }

    std::vector<int> m_count;
    // Wider than the values so that no run of them can overflow it.
    std::vector<std::int64_t> m_sum;
};
