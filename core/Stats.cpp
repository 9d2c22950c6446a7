/*
 * Accumulates samples as running sums, so that means and sample deviations come out without
 * keeping the samples. CAngleStats feeds each accepted angle to two CRunningStats, one in 0 to 360
 * form and one in -180 to 180 form, and tracks the arc the angles cover. Form then picks the
 * accumulator whose range does not cut that arc, and Mean and StdDev read from it.
 */
#include "core/Stats.h"

#include <algorithm>
#include <cmath>

CRunningStats::CRunningStats(int elements)
    : m_sum(std::max(elements, 0)), m_sumSq(std::max(elements, 0)), m_count(std::max(elements, 0)),
      m_max(std::max(elements, 0)), m_min(std::max(elements, 0)), m_n(std::max(elements, 0))
{
}

void CRunningStats::Reset()
{
    std::fill(m_sum.begin(), m_sum.end(), 0.0);
    std::fill(m_sumSq.begin(), m_sumSq.end(), 0.0);
    std::fill(m_count.begin(), m_count.end(), 0u);
    std::fill(m_max.begin(), m_max.end(), 0.0);
    std::fill(m_min.begin(), m_min.end(), 0.0);
}

void CRunningStats::Free()
{
    m_sum = {};
    m_sumSq = {};
    m_count = {};
    m_max = {};
    m_min = {};
    // With m_n at 0, In refuses every element, so the emptied arrays are never indexed.
    m_n = 0;
}

double CRunningStats::Mean(int element) const
{
    if (!In(element) || m_count[element] == 0)
        return 0.0;
    return m_sum[element] / m_count[element];
}

double CRunningStats::StdDev(int element) const
{
    if (!In(element) || m_count[element] < 2)
        return 0.0;
    const double n = m_count[element];
    // Samples 1, 2 and 3 give sum 6 and sum of squares 14: (14 - 36 / 3) / 2 = 1.
    const double radicand = (m_sumSq[element] - m_sum[element] * m_sum[element] / n) / (n - 1.0);
    return radicand > 0.0 ? std::sqrt(radicand) : 0.0;
}

CCellStats::CCellStats(int elements) : m_cells(static_cast<std::size_t>(std::max(elements, 0)))
{
}

void CCellStats::Reset()
{
    std::fill(m_cells.begin(), m_cells.end(), Cell{});
}

double CCellStats::Mean(int element) const
{
    if (!In(element) || m_cells[element].count == 0)
        return 0.0;
    return m_cells[element].sum / m_cells[element].count;
}

double CCellStats::StdDev(int element) const
{
    if (!In(element) || m_cells[element].count < 2)
        return 0.0;
    const Cell& c = m_cells[element];
    const double n = c.count;
    const double radicand = (c.sumSq - c.sum * c.sum / n) / (n - 1.0);
    return radicand > 0.0 ? std::sqrt(radicand) : 0.0;
}

double NormalizeAngle360(double degrees)
{
    // The negated test also catches NaN, which fails both comparisons. Angles let through need at
    // most two turns: -90 becomes 270, and 720 becomes 0.
    if (!(degrees >= -720.0 && degrees <= 720.0))
        return 0.0;
    while (degrees < 0.0)
        degrees += 360.0;
    while (degrees >= 360.0)
        degrees -= 360.0;
    return degrees;
}

double NormalizeAngle180(double degrees)
{
    if (!(degrees >= -720.0 && degrees <= 720.0))
        return 0.0;
    // The upper bound is open: 180 becomes -180, and 270 becomes -90.
    while (degrees < -180.0)
        degrees += 360.0;
    while (degrees >= 180.0)
        degrees -= 360.0;
    return degrees;
}

CAngleStats::CAngleStats() : m_stats360(STATS_ONE), m_stats180(STATS_ONE), m_ccwEnd(0.0), m_cwEnd(0.0), m_arc(0.0)
{
}

void CAngleStats::Add(double x)
{
    if (!(x >= -720.0 && x <= 720.0))
        return;
    // Taken before the Add calls below, which raise the count.
    const bool first = m_stats360.GetCount() == 0;
    m_stats360.Add(NormalizeAngle360(x));
    m_stats180.Add(NormalizeAngle180(x));
    if (first) {
        m_ccwEnd = x;
        m_cwEnd = x;
        m_arc = 0.0;
        return;
    }
    // Widen the covered arc at whichever end the new angle lies beyond.
    const double c = NormalizeAngle360(m_ccwEnd - x);
    if (c <= 180.0) {
        m_arc += c;
        m_ccwEnd = x;
    }
    // After 350, an angle of 10 gives c = 340 and d = 20, so the clockwise end moves to 10 and the
    // arc grows to 20. An angle of 0 then gives 350 for both, lies inside the arc and changes
    // nothing.
    const double d = NormalizeAngle360(x - m_cwEnd);
    if (d <= 180.0) {
        m_arc += d;
        m_cwEnd = x;
    }
}

void CAngleStats::Reset()
{
    m_stats360.Reset();
    m_stats180.Reset();
    m_ccwEnd = 0.0;
    m_cwEnd = 0.0;
    m_arc = 0.0;
}

CAngleStats::Representation CAngleStats::Form() const
{
    if (m_arc >= 180.0 || m_stats360.GetCount() == 0 || m_stats180.GetCount() == 0)
        return NONE;
    const double s = NormalizeAngle360(m_cwEnd - m_ccwEnd);
    // An arc from 350 to 10 has s = 20, more than its end at 10, so it crosses 0 and the 180 form
    // is used. One from 170 to 190 has s = 20 against 190 and keeps the 360 form.
    if (s <= NormalizeAngle360(m_cwEnd))
        return FORM_360;
    if (s <= NormalizeAngle360(m_cwEnd + 180.0))
        return FORM_180;
    return NONE;
}

double CAngleStats::Mean() const
{
    switch (Form()) {
    case FORM_360:
        return m_stats360.Mean();
    case FORM_180:
        // Angles 340 and 10 are held as -20 and 10; their mean of -5 is returned as 355.
        return NormalizeAngle360(m_stats180.Mean());
    default:
        return 0.0;
    }
}

double CAngleStats::StdDev() const
{
    switch (Form()) {
    case FORM_360:
        return m_stats360.StdDev();
    case FORM_180:
        return m_stats180.StdDev();
    default:
        return 0.0;
    }
}
