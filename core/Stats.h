#pragma once
// Running statistics: sum, sum of squares, count, minimum and maximum per
// element (one value, per beam, per bin or per bin and beam), and the
// averaging of compass angles across 0 and 180 degrees.

#include "platform/Types.h"

#include <algorithm>
#include <vector>

// Element counts of the usual accumulators.
constexpr int STATS_ONE = 1;
constexpr int STATS_BEAMS = 4;
constexpr int STATS_BINS = 255;
constexpr int STATS_BINS_BEAMS = 255 * 4;

class CRunningStats {
public:
    explicit CRunningStats(int elements = STATS_ONE);

    int GetSize() const { return m_n; }
    // Ignored for an element outside the accumulator.
    void Add(double x, int element = 0)
    {
        if (!In(element))
            return;
        m_sum[element] += x;
        m_sumSq[element] += x * x;
        if (m_count[element] == 0) {
            m_min[element] = x;
            m_max[element] = x;
        } else {
            m_min[element] = std::min(m_min[element], x);
            m_max[element] = std::max(m_max[element], x);
        }
        ++m_count[element];
    }
    void Reset();
    // Releases the arrays; the accumulator then takes nothing.
    void Free();

    // 0 for an element outside the accumulator.
    double GetSum(int element = 0) const { return In(element) ? m_sum[element] : 0.0; }
    double GetSumSquares(int element = 0) const { return In(element) ? m_sumSq[element] : 0.0; }
    DWORD GetCount(int element = 0) const { return In(element) ? m_count[element] : 0; }
    double GetMin(int element = 0) const { return In(element) ? m_min[element] : 0.0; }
    double GetMax(int element = 0) const { return In(element) ? m_max[element] : 0.0; }
    // 0 without samples.
    double Mean(int element = 0) const;
    // Sample standard deviation; 0 with fewer than two samples, and never
    // NaN when rounding leaves a tiny negative variance.
    double StdDev(int element = 0) const;

private:
    bool In(int element) const { return element >= 0 && element < m_n; }

    std::vector<double> m_sum;
    std::vector<double> m_sumSq;
    std::vector<DWORD> m_count;
    std::vector<double> m_max;
    std::vector<double> m_min;
    int m_n;
};

// Sum, sum of squares and count per element, side by side in one plain
// array, for the whole profiles an average takes in per ensemble. Means and
// deviations are those of CRunningStats.
class CCellStats {
public:
    explicit CCellStats(int elements);

    int GetSize() const { return static_cast<int>(m_cells.size()); }
    // Ignored for an element outside the accumulator.
    void Add(double x, int element)
    {
        if (!In(element))
            return;
        Cell& c = m_cells[element];
        c.sum += x;
        c.sumSq += x * x;
        ++c.count;
    }
    void Reset();

    // 0 for an element outside the accumulator.
    DWORD GetCount(int element) const { return In(element) ? m_cells[element].count : 0; }
    // 0 without samples.
    double Mean(int element) const;
    // Sample standard deviation; 0 with fewer than two samples.
    double StdDev(int element) const;

private:
    struct Cell {
        double sum = 0.0;
        double sumSq = 0.0;
        DWORD count = 0;
    };
    bool In(int element) const { return element >= 0 && element < GetSize(); }

    std::vector<Cell> m_cells;
};

class CAngleStats {
public:
    CAngleStats();

    // Degrees; ignored outside -720 to 720.
    void Add(double degrees);
    void Reset();
    DWORD GetCount() const { return m_stats360.GetCount(); }
    // Mean in 0 to 360 degrees; 0 when the angles span 180 degrees or more.
    double Mean() const;
    double StdDev() const;
    // Whether the angles span less than 180 degrees, so that Mean is defined.
    bool HasMean() const { return Form() != NONE; }

private:
    enum Representation { NONE, FORM_360, FORM_180 };
    Representation Form() const;

    CRunningStats m_stats360;
    CRunningStats m_stats180;
    double m_ccwEnd;
    double m_cwEnd;
    double m_arc;
};

// A difference of angles brought into 0 to below 360 degrees; 0 outside
// -720 to 720.
double NormalizeAngle360(double degrees);
// Into -180 to below 180 degrees; 0 outside -720 to 720.
double NormalizeAngle180(double degrees);
