#include "plotra/Axis.h"

#include "plotra/AxisValuesText.h"
#include "plotra/BaseChart.h"
#include "plotra/NiceScale.h"
#include "plotra/PlotArea.h"
#include "plotra/SettingsBlocks.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Plotra {

namespace {

constexpr std::size_t kHistoryDepth = 4;

// Labels that should be whole (a tick of 0.1 x 3) are taken as whole
// within this part of their size.
constexpr double kNearlyWhole = 1e-9;

bool IsNearlyWhole(double label)
{
    return std::fabs(label - std::round(label)) <= kNearlyWhole * std::max(1.0, std::fabs(label));
}

// The multiples of `step` in [lo, hi], ascending: the first of them as a
// count of steps, and how many.
struct Multiples {
    double first;
    double count;
};

Multiples MultiplesIn(double lo, double hi, double step)
{
    const double first = std::ceil(lo / step - kNearlyWhole), last = std::floor(hi / step + kNearlyWhole);
    return Multiples{first, std::max(0.0, last - first + 1.0)};
}

std::vector<double> Values(const Multiples& m, double step)
{
    std::vector<double> at;
    // + 0.0: a zero is never written "-0".
    for (long long k = 0; k < static_cast<long long>(m.count); ++k)
        at.push_back((m.first + static_cast<double>(k)) * step + 0.0);
    return at;
}

// The whole labels in [lo, hi] at multiples of a step of 1, 2, 2.5, 3, 4 or 5
// times a power of ten, the smallest such step that leaves at most
// `sections` sections; ascending. A range holding no whole label has none.
// `step` is the step taken; 0 when none is finite.
std::vector<double> WholeLabels(double lo, double hi, int sections, double& step)
{
    static constexpr double kSteps[] = {1.0, 2.0, 2.5, 3.0, 4.0, 5.0};
    const double least = (hi - lo) / sections;
    double decade = 1.0;
    while (decade * 100.0 <= least && std::isfinite(decade * 100.0))
        decade *= 10.0;
    for (step = 0.0; std::isfinite(decade); decade *= 10.0)
        for (double m : kSteps) {
            const double s = m * decade;
            // Below ten a step of 2.5 would stand between whole numbers.
            if (!std::isfinite(s) || !IsNearlyWhole(s))
                continue;
            const Multiples at = MultiplesIn(lo, hi, s);
            if (at.count > static_cast<double>(sections) + 1.0)
                continue;
            step = s;
            return Values(at, s);
        }
    return {};
}

} // namespace

CAxis::CAxis(int orientation, int dataSet, CBaseChart* chart, CPlotArea* plotArea)
    : m_nOrientation(orientation), m_nDataSet(dataSet), m_pChart(chart), m_pPlotArea(plotArea),
      m_nDirection(orientation == 0 ? 1 : -1), m_rcTickCache{INT_MIN, 0, 0, 0}
{
    ApplyDisplayRange();
}

int CAxis::TruncatePixel(double pixel)
{
    if (std::isnan(pixel))
        return 0;
    if (pixel <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (pixel >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(pixel);
}

void CAxis::Extent(int& start, int& length)
{
    const RECT& plot = *m_pPlotArea->GetRect();
    start = m_nOrientation == 0 ? plot.left : plot.top;
    length = m_nOrientation == 0 ? plot.right - plot.left : plot.bottom - plot.top;
}

void CAxis::MarkTicksStale() { m_rcTickCache.left = INT_MIN; }

void CAxis::Notice()
{
    m_pPlotArea->OnAxisChanged(m_nOrientation, m_nDataSet);
    if (m_pChart)
        if (CAxisValuesText* values = m_pChart->GetAxisValuesObject(m_nOrientation, m_nDataSet))
            values->Refresh();
}

bool CAxis::SetRange(double min, double max, bool remember)
{
    if (!IsValidRange(min, max))
        return false;
    if (min == m_dMin && max == m_dMax)
        return false;
    const double oldMin = m_dMin, oldMax = m_dMax;
    m_dMin = min;
    m_dMax = max;
    ApplyDisplayRange();
    if (remember) {
        m_minHistory.push_back(oldMin);
        m_maxHistory.push_back(oldMax);
        while (m_minHistory.size() > kHistoryDepth) {
            m_minHistory.pop_front();
            m_maxHistory.pop_front();
        }
    }
    return true;
}

bool CAxis::SetNiceRange(double min, double max, bool remember)
{
    // A range SetRange would refuse changes nothing, the ticks included.
    if (!IsValidRange(min, max))
        return false;
    if (min == max)
        return SetRange(min, max, remember);
    const double step = NiceStep(max - min);
    const double lo = std::floor(min / step) * step;
    const double hi = std::ceil(max / step) * step;
    if (!IsValidRange(lo, hi))
        return false;
    if (m_nDataSet == 0) {
        const double n = std::trunc((hi - lo) / step);
        if (n >= 0.0 && n <= static_cast<double>(INT_MAX / 2)) {
            SetSections(static_cast<int>(n));
            SetMinorTicks(2 * static_cast<int>(n));
        }
    }
    return SetRange(lo, hi, remember);
}

bool CAxis::SetRangeOriented(double a, double b)
{
    const bool x = m_nOrientation == 0;
    bool changed;
    if (b >= a) {
        changed = SetRange(a, b, false);
        changed = SetNormalDirection(x) || changed;
    } else {
        changed = SetRange(b, a, false);
        changed = SetNormalDirection(!x) || changed;
    }
    return changed;
}

void CAxis::Zoom(double factor)
{
    if (factor == 0.0)
        return;
    const double width = m_dMin == m_dMax ? 1.0 : m_dMax - m_dMin;
    const double centre = m_dMin + width * 0.5;
    const double half = width * factor * 0.5;
    SetRange(centre - half, centre + half, false);
}

void CAxis::Scroll(double fraction)
{
    const double width = m_dMin == m_dMax ? 1.0 : m_dMax - m_dMin;
    SetRange(m_dMin + width * fraction, m_dMax + width * fraction, false);
}

void CAxis::SetOrigin(double origin)
{
    m_dOrigin = origin;
    Notice();
}

void CAxis::SetSections(int sections)
{
    m_nSections = sections;
    MarkTicksStale();
    Notice();
}

void CAxis::SetMinorTicks(int ticks)
{
    m_nMinorTicks = ticks;
    MarkTicksStale();
    Notice();
}

bool CAxis::SetNormalDirection(bool normal)
{
    const int direction = normal ? NormalDirection() : -NormalDirection();
    if (direction == m_nDirection)
        return false;
    m_nDirection = direction;
    MarkTicksStale();
    Notice();
    return true;
}

void CAxis::ZoomBack()
{
    if (m_minHistory.empty())
        return;
    const double min = m_minHistory.back(), max = m_maxHistory.back();
    m_minHistory.pop_back();
    m_maxHistory.pop_back();
    if (min != m_dMin || max != m_dMax) {
        m_dMin = min;
        m_dMax = max;
        ApplyDisplayRange();
    }
}

bool CAxis::Save(IStream* stream, DWORD flags)
{
    return SaveAxisBlock(stream, flags,
                         AxisBlock{m_dMin, m_dMax, m_nDirection, m_dOrigin, m_nSections, m_nMinorTicks});
}

bool CAxis::Load(IStream* stream, DWORD flags)
{
    AxisBlock block{m_dMin, m_dMax, m_nDirection, m_dOrigin, m_nSections, m_nMinorTicks};
    if (!LoadAxisBlock(stream, flags, block))
        return false;
    m_dMin = block.min;
    m_dMax = block.max;
    m_nDirection = block.direction;
    m_dOrigin = block.origin;
    m_nSections = block.sections;
    m_nMinorTicks = block.minorTicks;
    MarkTicksStale();
    return true;
}

void CAxis::ApplyDisplayRange()
{
    const RECT& plot = *m_pPlotArea->GetRect();
    const LONG w = plot.right - plot.left, h = plot.bottom - plot.top;
    CAxis* x = m_pPlotArea->GetAxisObject(0, m_nDataSet);
    CAxis* y = m_pPlotArea->GetAxisObject(1, m_nDataSet);
    if (m_pPlotArea->GetAspectMethod() != 1 || w <= 0 || h <= 0 || !x || !y) {
        SetDisplayRange(m_dMin, m_dMax);
        return;
    }
    // One unit as long on both axes: the shorter range widens about its centre.
    const double xr = x->m_dMax - x->m_dMin, yr = y->m_dMax - y->m_dMin;
    if (xr / w > yr / h) {
        const double yc = y->m_dMin + yr * 0.5, hy = h * xr / w * 0.5;
        x->SetDisplayRange(x->m_dMin, x->m_dMax);
        y->SetDisplayRange(yc - hy, yc + hy);
    } else {
        const double xc = x->m_dMin + xr * 0.5, hx = w * yr / h * 0.5;
        y->SetDisplayRange(y->m_dMin, y->m_dMax);
        x->SetDisplayRange(xc - hx, xc + hx);
    }
}

void CAxis::SetDisplayRange(double lo, double hi)
{
    if (lo == m_dDisplayMin && hi == m_dDisplayMax)
        return;
    m_dDisplayMin = lo;
    m_dDisplayMax = hi;
    MarkTicksStale();
    Notice();
}

double CAxis::GetDisplayWidth() const
{
    return m_dDisplayMax == m_dDisplayMin ? 1.0 : m_dDisplayMax - m_dDisplayMin;
}

void CAxis::RecalcTicks()
{
    m_majorPixels.clear();
    m_minorPixels.clear();
    m_majorValues.clear();
    m_rcTickCache = *m_pPlotArea->GetRect();
    if (RecalcWholeTicks())
        return;
    int start = 0, len = 0;
    Extent(start, len);
    const double span = m_dDisplayMax - m_dDisplayMin;
    // A range without width is one value at one place: one tick, not a row
    // of ticks all bearing it.
    const long long last = span == 0.0 ? 0 : m_nSections;
    for (long long i = 0; m_nSections > 0 && i <= last; ++i) {
        m_majorPixels.push_back(static_cast<int>(start + i * len / m_nSections));
        m_majorValues.push_back(EvenTickValue(i));
    }
    for (long long i = 0; m_nMinorTicks > 0 && i <= m_nMinorTicks; ++i)
        m_minorPixels.push_back(static_cast<int>(start + i * len / m_nMinorTicks));
}

double CAxis::EvenTickValue(long long i) const
{
    const double span = m_dDisplayMax - m_dDisplayMin;
    return Anchor() + static_cast<double>(i) * span * m_nDirection / m_nSections;
}

bool CAxis::RecalcWholeTicks()
{
    // Labels without decimals round the tick values: a tick between whole
    // labels would bear a number that is not its value.
    CAxisValuesText* values = m_pChart ? m_pChart->GetAxisValuesObject(m_nOrientation, m_nDataSet) : nullptr;
    const double span = m_dDisplayMax - m_dDisplayMin;
    if (!values || values->GetPrecision() != 0 || m_nSections <= 0 || span == 0.0)
        return false;
    const double scale = values->GetScale();
    const double a = m_dDisplayMin * scale, b = m_dDisplayMax * scale;
    if (scale == 0.0 || !std::isfinite(a) || !std::isfinite(b))
        return false;
    // Ticks spread from edge to edge that already bear whole labels stay
    // (closer than a unit apart they cannot all be whole).
    bool even = std::fabs(b - a) / m_nSections >= 0.5;
    for (long long i = 0; even && i <= m_nSections; ++i)
        even = IsNearlyWhole(EvenTickValue(i) * scale);
    if (even)
        return false;
    double step = 0.0;
    const std::vector<double> labels = WholeLabels(std::min(a, b), std::max(a, b), m_nSections, step);
    if (step == 0.0)
        return false;
    const double width = GetDisplayWidth();
    const auto place = [&](const std::vector<double>& at, std::vector<int>& pixels, std::vector<double>* kept) {
        for (double label : at) {
            const double value = label / scale;
            pixels.push_back(TruncatePixel(ValueToPixel(value, width)));
            if (kept)
                kept->push_back(value);
        }
        // From the start edge to the far one, as the pixels grow.
        if (pixels.size() > 1 && pixels.front() > pixels.back()) {
            std::reverse(pixels.begin(), pixels.end());
            if (kept)
                std::reverse(kept->begin(), kept->end());
        }
    };
    place(labels, m_majorPixels, &m_majorValues);
    if (m_nMinorTicks > 0) {
        // As many minor divisions to a major one as spread over the axis.
        const int perSection = std::max(1, m_nMinorTicks / m_nSections);
        const double minorStep = step / perSection;
        const Multiples at = MultiplesIn(std::min(a, b), std::max(a, b), minorStep);
        // Far more than the axis has pixels for: none rather than millions.
        if (at.count <= (m_nSections + 2.0) * perSection + 1.0)
            place(Values(at, minorStep), m_minorPixels, nullptr);
    }
    return true;
}

bool CAxis::OnLabelsChanged()
{
    const bool fresh = m_rcTickCache.left != INT_MIN;
    const std::vector<int> major = m_majorPixels, minor = m_minorPixels;
    MarkTicksStale();
    EnsureTicks();
    return !fresh || major != m_majorPixels || minor != m_minorPixels;
}

void CAxis::EnsureTicks()
{
    const RECT& plot = *m_pPlotArea->GetRect();
    const RECT& c = m_rcTickCache;
    if (c.left != plot.left || c.top != plot.top || c.right != plot.right || c.bottom != plot.bottom)
        RecalcTicks();
}

const std::vector<int>& CAxis::GetMajorTickPixels()
{
    EnsureTicks();
    return m_majorPixels;
}

const std::vector<double>& CAxis::GetMajorTickValues()
{
    EnsureTicks();
    return m_majorValues;
}

const std::vector<int>& CAxis::GetMinorTickPixels()
{
    EnsureTicks();
    return m_minorPixels;
}

double CAxis::ValueToPixel(double value, double width)
{
    int start = 0, len = 0;
    Extent(start, len);
    return start + (value - Anchor()) * len * m_nDirection / width + 0.5;
}

void CAxis::ValuesToPixels(const double* values, int* pixels, int count)
{
    const double width = GetDisplayWidth();
    for (int i = 0; i < count; ++i)
        pixels[i] = TruncatePixel(ValueToPixel(values[i], width));
}

void CAxis::PixelsToValues(const int* pixels, double* values, int count)
{
    int start = 0, len = 0;
    Extent(start, len);
    const double width = GetDisplayWidth();
    for (int i = 0; i < count; ++i)
        values[i] = len == 0 ? 0.0 : (static_cast<double>(pixels[i]) - start) * width / (m_nDirection * len) + Anchor();
}

} // namespace Plotra
