/*
 * Holds the range asked for and the range shown for one axis, converts between values and pixels,
 * and builds tick positions on demand. A new range goes through ApplyDisplayRange to
 * SetDisplayRange, which marks the ticks stale and then notifies the plot area and the values
 * text. The tick getters rebuild their vectors only when the cached rectangle differs from the
 * plot's. Under aspect method 1 the two axes of a data set are computed together, so a change to
 * one can alter what the other shows.
 */
#include "plotra/Axis.h"

#include "plotra/AxisValuesText.h"
#include "plotra/BaseChart.h"
#include "plotra/NiceScale.h"
#include "plotra/PlotArea.h"
#include "plotra/SettingsBlocks.h"

#include <climits>
#include <cmath>

namespace Plotra {

namespace {

constexpr std::size_t kHistoryDepth = 4;

} // namespace

CAxis::CAxis(int orientation, int dataSet, CBaseChart* chart, CPlotArea* plotArea)
    : m_nOrientation(orientation), m_nDataSet(dataSet), m_pChart(chart), m_pPlotArea(plotArea),
      m_nDirection(orientation == 0 ? 1 : -1), m_rcTickCache{INT_MIN, 0, 0, 0}
{
    // In the plain case the shown limits move from -1, -1 to 0, 100, so Notice already runs during
    // construction and plotArea must be usable by then.
    ApplyDisplayRange();
}

int CAxis::TruncatePixel(double pixel)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for values an
    // int cannot hold.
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

// Refresh measures labels through the tick getters, so a change that affects ticks must call
// MarkTicksStale before this.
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
    // Setting the current range again reports no change and adds nothing to the history.
    if (min == m_dMin && max == m_dMax)
        return false;
    const double oldMin = m_dMin, oldMax = m_dMax;
    m_dMin = min;
    m_dMax = max;
    ApplyDisplayRange();
    if (remember) {
        m_minHistory.push_back(oldMin);
        m_maxHistory.push_back(oldMax);
        // A fifth entry drops the oldest; both deques are trimmed together so that their ends stay
        // pairs.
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
    // With a step of 20, the range 3 to 87 becomes 0 to 100, with 5 sections and 10 minor ticks.
    const double step = NiceStep(max - min);
    const double lo = std::floor(min / step) * step;
    const double hi = std::ceil(max / step) * step;
    if (!IsValidRange(lo, hi))
        return false;
    if (m_nDataSet == 0) {
        const double n = std::trunc((hi - lo) / step);
        // The upper bound keeps the doubled minor tick count within int.
        if (n >= 0.0 && n <= static_cast<double>(INT_MAX / 2)) {
            SetSections(static_cast<int>(n));
            SetMinorTicks(2 * static_cast<int>(n));
        }
    }
    return SetRange(lo, hi, remember);
}

// a belongs to the start pixel and b to the far one: left and right for X, top and bottom for Y.
// On Y, a = 0 and b = 10 puts 0 at the top, which is the reversed direction there.
bool CAxis::SetRangeOriented(double a, double b)
{
    const bool x = m_nOrientation == 0;
    bool changed;
    if (b >= a) {
        changed = SetRange(a, b, false);
        // The call stands first because `||` would otherwise skip the direction change whenever
        // the range had changed.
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
    // An empty range counts as one unit wide, so 5 to 5 zoomed by 2 gives 4.5 to 6.5. A range of 0
    // to 100 zoomed by 2 gives -50 to 150.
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
    // No tick depends on the origin, so the cache stays valid.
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
    // The entry is used up even when it equals the current range. The range left behind is not
    // remembered.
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
    // Members are assigned only after the whole block has loaded, so a failure leaves the axis as
    // it was.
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
    // A plot without area would divide by zero below, and the rule needs both axes; otherwise this
    // axis shows its range as asked.
    if (m_pPlotArea->GetAspectMethod() != 1 || w <= 0 || h <= 0 || !x || !y) {
        SetDisplayRange(m_dMin, m_dMax);
        return;
    }
    // One unit as long on both axes: the shorter range widens about its centre.
    const double xr = x->m_dMax - x->m_dMin, yr = y->m_dMax - y->m_dMin;
    // Compares units per pixel. For a plot of 400 by 200 with both ranges 0 to 100, X has 0.25 and
    // Y 0.5, so X widens to -50 to 150 and both reach 0.5.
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
    // ApplyDisplayRange sets both axes whichever one changed; this keeps the unchanged one from
    // sending a notice.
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
    int start = 0, len = 0;
    Extent(start, len);
    // Also a range without width: every tick then bears the same value.
    const double span = m_dDisplayMax - m_dDisplayMin;
    const double anchor = Anchor();
    // The 64-bit index keeps i * len from overflowing. From pixel 50 over 400 pixels, 4 sections
    // give 50, 150, 250, 350 and 450; the range 0 to 100 gives the values 0 to 100 in steps of 25,
    // or 100 down to 0 when the direction is -1.
    for (long long i = 0; m_nSections > 0 && i <= m_nSections; ++i) {
        m_majorPixels.push_back(static_cast<int>(start + i * len / m_nSections));
        m_majorValues.push_back(anchor + static_cast<double>(i) * span * m_nDirection / m_nSections);
    }
    for (long long i = 0; m_nMinorTicks > 0 && i <= m_nMinorTicks; ++i)
        m_minorPixels.push_back(static_cast<int>(start + i * len / m_nMinorTicks));
}

void CAxis::EnsureTicks()
{
    // Comparing all four edges also catches a plot rectangle that moved without any call to this
    // axis.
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
    // The 0.5 makes the later truncation round to the nearest pixel: 25 in 0 to 100, from pixel 50
    // over 400, gives 150.5 and so 150. `width` must not be 0, which GetDisplayWidth ensures.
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
    // Inverts ValueToPixel without the 0.5: pixel 150 in that example gives 25 again. A plot
    // without length yields 0 instead of a division by zero.
    for (int i = 0; i < count; ++i)
        values[i] = len == 0 ? 0.0 : (static_cast<double>(pixels[i]) - start) * width / (m_nDirection * len) + Anchor();
}

} // namespace Plotra
