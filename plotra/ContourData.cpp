/*
 * Holds a rolling sequence of profiles, oldest at the front, and tracks for each component which
 * profile has its smallest and largest good value. Adding a profile copies the caller's arrays
 * into it, appends it, compares its extremes with the kept ones, drops the oldest beyond the
 * capacity and asks for a repaint. An extreme is stored as two indices, the profile here and the
 * bin inside that profile, so whatever removes or shifts profiles must also correct the first
 * index. The dimensions have to be set before a profile can be added, and setting them or the
 * lines discards the profiles held.
 */
#include "plotra/ContourData.h"

#include "platform/ui/Desktop.h"
#include "plotra/BaseChart.h"
#include "plotra/ChartParts.h"
#include "plotra/ContourChart.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace Plotra {

// ---------------------------------------------------------------------------
// Profile

template <class T>
CContourProfile::CContourProfile(double x, double firstBinCentre, double binSize, int bins, const T* const* values,
                                 int valueArrays, int start, const double* const* lines, int lineArrays,
                                 const ProfileLayout& layout)
    : m_dX(x), m_dFirstEdge(firstBinCentre - std::fabs(binSize) * 0.5), m_dBinSize(binSize)
{
    // Negative counts become 0 before the conversion, since a negative int turned into size_t
    // would be a huge size.
    const size_t components = static_cast<size_t>(std::max(layout.components, 0));
    const size_t count = static_cast<size_t>(std::max(bins, 0));
    const size_t stride = static_cast<size_t>(std::max(layout.stride, 0));
    const size_t first = static_cast<size_t>(std::max(start, 0));
    const size_t lineCount = static_cast<size_t>(std::max(layout.lines, 0));
    m_values.resize(components);
    m_lines.resize(components);
    m_minIndex.assign(components, -1);
    m_maxIndex.assign(components, -1);
    for (size_t c = 0; c < components; ++c) {
        std::vector<double>& v = m_values[c];
        const T* in = static_cast<int>(c) < valueArrays && values ? values[c] : nullptr;
        // A component without an array still gets its full number of bins, all bad, and its
        // extreme indices stay -1.
        if (!in) {
            v.assign(count, layout.badValue);
        } else {
            v.reserve(count);
            int& lo = m_minIndex[c];
            int& hi = m_maxIndex[c];
            for (size_t j = 0; j < count; ++j) {
                // The values of one component may be interleaved with others: with start 2 and
                // stride 3, bins 0, 1 and 2 come from elements 2, 5 and 8. The array must reach
                // the last of these, as its length is not known here.
                const double value = static_cast<double>(in[first + j * stride]);
                v.push_back(value);
                if (IsBadValue(value, layout.badValue))
                    continue;
                // Ties keep the earlier bin.
                const int bin = static_cast<int>(j);
                // The first good value is both minimum and maximum, so a later one can only beat
                // one of them. For 5, 3, 9, 3 the minimum ends at bin 1 and the maximum at bin 2.
                if (lo < 0)
                    lo = hi = bin;
                else if (v[static_cast<size_t>(lo)] > value)
                    lo = bin;
                else if (value > v[static_cast<size_t>(hi)])
                    hi = bin;
            }
        }
        const double* overlay = static_cast<int>(c) < lineArrays && lines ? lines[c] : nullptr;
        // The overlay holds one value per line, not per bin, so the caller's array needs as many
        // elements as lines were set.
        if (overlay)
            m_lines[c].assign(overlay, overlay + lineCount);
        else
            m_lines[c].assign(lineCount, layout.badValue);
    }
}

// The constructor's body is in this source file, so its two value types are instantiated here for
// other files to link against.
template CContourProfile::CContourProfile(double, double, double, int, const BYTE* const*, int, int,
                                          const double* const*, int, const ProfileLayout&);
template CContourProfile::CContourProfile(double, double, double, int, const double* const*, int, int,
                                          const double* const*, int, const ProfileLayout&);

// The first edge is the lower edge of bin 0 whatever the sign of the bin size. With first centre
// 10 and 5 bins, size 2 gives 9 + 10 = 19, while size -2 runs downwards and the top is that of bin
// 0, 9 + 2 = 11.
double CContourProfile::GetTopEdge(int component) const
{
    if (component < 0 || component >= static_cast<int>(m_values.size()) || m_values[component].empty())
        return 0.0;
    const double n = static_cast<double>(m_values[component].size());
    return m_dBinSize >= 0.0 ? m_dFirstEdge + n * m_dBinSize : m_dFirstEdge + std::fabs(m_dBinSize);
}

// For a negative bin size the lowest bin is the last one: first centre 10, size -2 and 5 bins give
// 9 + 4 * -2 = 1.
double CContourProfile::GetBottomEdge(int component) const
{
    if (component < 0 || component >= static_cast<int>(m_values.size()) || m_values[component].empty())
        return 0.0;
    const double n = static_cast<double>(m_values[component].size());
    return m_dBinSize >= 0.0 ? m_dFirstEdge : m_dFirstEdge + (n - 1.0) * m_dBinSize;
}

// Maps each bin to its legend entry once and keeps the result until the component, the map or the
// bad value differs. The reference is to that one kept vector, so a call with other arguments
// overwrites what an earlier caller still holds. A component out of range gives an empty vector.
const std::vector<int>& CContourProfile::GetEntries(int component, const CBarLegend::EntryMap& map,
                                                   double badValue) const
{
    if (component == m_nEntryComponent && map == m_entryMap && badValue == m_dEntryBadValue)
        return m_entries;
    // Nothing is kept should the entries not be made.
    m_nEntryComponent = -1;
    m_entries.clear();
    if (component >= 0 && component < static_cast<int>(m_values.size())) {
        const std::vector<double>& values = m_values[static_cast<size_t>(component)];
        m_entries.resize(values.size());
        for (size_t j = 0; j < values.size(); ++j)
            m_entries[j] = IsBadValue(values[j], badValue) ? kUnpainted : CBarLegend::GetEntryForValue(map, values[j]);
    }
    // The component is set after the map is copied, so a copy that throws leaves -1 there and the
    // entries are not taken for finished ones.
    m_entryMap = map;
    m_nEntryComponent = component;
    m_dEntryBadValue = badValue;
    return m_entries;
}

// ---------------------------------------------------------------------------
// Data set

CContourData::CContourData(CBaseChart* chart) : m_pChart(chart), m_pContourChart(dynamic_cast<CContourChart*>(chart))
{
    // As many profiles as a full-screen chart has pixel columns.
    const int width = GetSystemMetrics(SM_CXFULLSCREEN);
    // GetSystemMetrics returns 0 on failure, and a capacity below 1 would switch trimming off.
    m_nCapacity = width > 0 ? width : kCapacityWithoutScreen;
}

CContourData::~CContourData() = default;

// Both pointers are kept, not what they point to, so the legend and the rectangle must outlive
// their use here. Either may be null, and its updates are then skipped.
void CContourData::SetLegends(_ILineLegend* lineLegend, const RECT* colorLegendRect)
{
    m_pLineLegend = lineLegend;
    m_pLegendRect = colorLegendRect;
}

void CContourData::RepaintPlot()
{
    // The contour chart paints its cells again over the frame it keeps.
    if (m_pContourChart) {
        m_pContourChart->RepaintCells();
        return;
    }
    if (CPlotArea* plotArea = m_pChart->GetPlotAreaObject())
        plotArea->InvalidatePlot(0);
}

// The legend belongs to the frame the contour chart keeps, so this goes through the chart's
// InvalidateRect and not through the repaint of the cells.
void CContourData::RepaintLegend()
{
    if (m_pLegendRect)
        m_pChart->InvalidateRect(m_pLegendRect);
}

// The data keeps ownership: the pointer is good until the profile is trimmed or cleared away.
// Indices shift down when older profiles are dropped.
const CContourProfile* CContourData::GetProfile(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_profiles.size()))
        return nullptr;
    return m_profiles[static_cast<size_t>(index)].get();
}

// The x range comes from the first and last profile alone, so it relies on profiles being added in
// order of position. The y range is taken over all of them, as each may have its own bins. Without
// profiles the outputs are left untouched.
bool CContourData::GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax)
{
    if (m_profiles.empty())
        return false;
    *xMin = GetFirstX();
    *xMax = GetLastX();
    const CContourProfile& oldest = *m_profiles.front();
    double lo = oldest.GetBottomEdge(m_nCurrent);
    double hi = oldest.GetTopEdge(m_nCurrent);
    for (size_t i = 1; i < m_profiles.size(); ++i) {
        lo = std::min(lo, m_profiles[i]->GetBottomEdge(m_nCurrent));
        hi = std::max(hi, m_profiles[i]->GetTopEdge(m_nCurrent));
    }
    *yMin = lo;
    *yMax = hi;
    return true;
}

void CContourData::SetCurrentSeries(int component)
{
    // A component the profiles do not hold would leave nothing to draw.
    if (component < 0 || component >= m_nComponents)
        return;
    // The extremes are kept for each component, so switching needs no new scan, but both the
    // legend's range and the cells change.
    m_nCurrent = component;
    RepaintLegend();
    RepaintPlot();
}

void CContourData::SetCapacity(int count)
{
    if (count < 1)
        return;
    // Raising the capacity drops nothing and needs no repaint. Lowering it from 800 to 500 with
    // 800 profiles held drops the 300 oldest.
    const int previous = std::exchange(m_nCapacity, count);
    if (count >= previous)
        return;
    TrimToCapacity();
    RepaintPlot();
}

// The extreme indices refer to profiles, so they go back to -1 together with them. Dimensions,
// lines and the current component stay.
void CContourData::Clear()
{
    m_profiles.clear();
    std::fill(m_minProfile.begin(), m_minProfile.end(), -1);
    std::fill(m_maxProfile.begin(), m_maxProfile.end(), -1);
    RepaintLegend();
    RepaintPlot();
}

void CContourData::SetDimensions(int components, int stride, int reserved)
{
    if (components <= 0 || stride <= 0 || reserved < 0)
        return;
    m_nComponents = components;
    if (m_nCurrent >= components)
        m_nCurrent = 0;
    m_nStride = stride;
    // Resizing gives -1 to new components only; the Clear below resets the others and removes the
    // profiles, which were laid out for the former dimensions.
    m_minProfile.resize(static_cast<size_t>(components), -1);
    m_maxProfile.resize(static_cast<size_t>(components), -1);
    Clear();
    RepaintPlot();
}

// Each profile stores its line values in the number set when it was added, so a new count discards
// the profiles, even if it equals the old one.
void CContourData::SetLines(int count, const char* const* names, const COLORREF* colors, const int* widths)
{
    if (count < 0)
        return;
    m_nLines = count;
    if (m_pLineLegend)
        m_pLineLegend->SetLines(count, names, colors, widths, LINE_KIND_TRACK, 0, false);
    Clear();
    RepaintPlot();
}

// The common path of the four public add methods. Clearing comes first and happens even if no
// profile can then be built. The bad value is read from the chart at this moment and decides which
// bins count for the new profile's extremes.
template <class T>
void CContourData::Add(double x, double firstBinCentre, double binSize, int bins, const T* const* values,
                       int valueArrays, int start, const double* const* lines, int lineArrays, bool clearFirst)
{
    if (clearFirst)
        Clear();
    // Before the dimensions are set a profile has nothing to hold.
    const bool buildable = m_nComponents > 0 && bins >= 0 && start >= 0;
    bool added = false;
    if (buildable) {
        try {
            const ProfileLayout layout{m_nComponents, m_nLines, m_nStride, m_pChart->GetBadValue()};
            m_profiles.push_back(std::make_unique<CContourProfile>(x, firstBinCentre, binSize, bins, values,
                                                                   valueArrays, start, lines, lineArrays, layout));
            added = true;
        } catch (const std::bad_alloc&) {
            // The data stays as it was.
        }
    }
    // The extremes are updated before trimming, while the new profile's index is still its place
    // in the sequence. With capacity 3 a fourth profile enters as index 3, and the trim then moves
    // it and its extremes to 2.
    if (added) {
        const int newest = static_cast<int>(m_profiles.size()) - 1;
        for (int c = 0; c < m_nComponents; ++c)
            UpdateExtremes(*m_profiles.back(), newest, c);
    }
    TrimToCapacity();
    RepaintPlot();
}

// Here the outer arrays must hold one pointer per component; a null pointer among them leaves that
// component bad, and null for all the lines is accepted.
void CContourData::AddProfileBytesMulti(double x, double firstBinCentre, double binSize, int bins,
                                        const BYTE* const* values, int start, const double* const* lines,
                                        bool clearFirst)
{
    Add(x, firstBinCentre, binSize, bins, values, m_nComponents, start, lines, m_nComponents, clearFirst);
}

void CContourData::AddProfileMulti(double x, double firstBinCentre, double binSize, int bins,
                                   const double* const* values, int start, const double* const* lines,
                                   bool clearFirst)
{
    Add(x, firstBinCentre, binSize, bins, values, m_nComponents, start, lines, m_nComponents, clearFirst);
}

void CContourData::AddProfileBytes(double x, double firstBinCentre, double binSize, int bins, const BYTE* values,
                                   int start, const double* lines, bool clearFirst)
{
    // One array each: component 0's.
    Add(x, firstBinCentre, binSize, bins, &values, 1, start, lines ? &lines : nullptr, lines ? 1 : 0, clearFirst);
}

// The address of the single pointer serves as an array of length 1, so components from 1 on are
// filled with the bad value.
void CContourData::AddProfile(double x, double firstBinCentre, double binSize, int bins, const double* values,
                              int start, const double* lines, bool clearFirst)
{
    Add(x, firstBinCentre, binSize, bins, &values, 1, start, lines ? &lines : nullptr, lines ? 1 : 0, clearFirst);
}

// The component must have a good value: its profile index is used unchecked, and -1 would read
// outside the sequence. GetMinValue and UpdateExtremes test for that first.
double CContourData::GetComponentMin(int component) const
{
    const CContourProfile& p = *m_profiles[static_cast<size_t>(m_minProfile[static_cast<size_t>(component)])];
    return p.m_values[static_cast<size_t>(component)][static_cast<size_t>(p.m_minIndex[static_cast<size_t>(component)])];
}

double CContourData::GetComponentMax(int component) const
{
    const CContourProfile& p = *m_profiles[static_cast<size_t>(m_maxProfile[static_cast<size_t>(component)])];
    return p.m_values[static_cast<size_t>(component)][static_cast<size_t>(p.m_maxIndex[static_cast<size_t>(component)])];
}

// The index must be the profile's present place in the sequence. A profile whose bins are all bad
// for the component changes nothing, and the legend is repainted only when an extreme moves.
void CContourData::UpdateExtremes(const CContourProfile& profile, int index, int component)
{
    if (component < 0 || component >= static_cast<int>(profile.m_minIndex.size()) ||
        component >= static_cast<int>(m_minProfile.size()))
        return;
    const size_t c = static_cast<size_t>(component);
    if (profile.m_minIndex[c] < 0)
        return;
    if (m_minProfile[c] < 0) {
        m_minProfile[c] = m_maxProfile[c] = index;
        RepaintLegend();
        return;
    }
    // Strict comparisons: on equal values the older profile keeps it.
    const std::vector<double>& values = profile.m_values[c];
    if (values[static_cast<size_t>(profile.m_minIndex[c])] < GetComponentMin(component)) {
        m_minProfile[c] = index;
        RepaintLegend();
    }
    // Not an else branch, as one profile can widen both ends: with 2 to 8 kept, a profile from 1
    // to 9 replaces both.
    if (values[static_cast<size_t>(profile.m_maxIndex[c])] > GetComponentMax(component)) {
        m_maxProfile[c] = index;
        RepaintLegend();
    }
}

void CContourData::TrimToCapacity()
{
    if (m_nCapacity < 1 || m_profiles.size() <= static_cast<size_t>(m_nCapacity))
        return;
    const size_t drop = m_profiles.size() - static_cast<size_t>(m_nCapacity);
    m_profiles.erase(m_profiles.begin(), m_profiles.begin() + static_cast<std::ptrdiff_t>(drop));
    const int n = static_cast<int>(drop);
    for (size_t c = 0; c < m_minProfile.size(); ++c) {
        if (m_minProfile[c] < 0)
            continue;
        // Dropping from the front moves the rest down. With 2 dropped, extremes in profiles 5 and
        // 1 become 3 and -1, and the negative one shows that its profile is gone.
        m_minProfile[c] -= n;
        m_maxProfile[c] -= n;
        if (m_minProfile[c] >= 0 && m_maxProfile[c] >= 0)
            continue;
        // An extreme was dropped: this component alone is scanned again.
        m_minProfile[c] = m_maxProfile[c] = -1;
        // The scan compares the extremes each profile already holds, so its cost grows with the
        // profiles and not with their bins. Going from oldest to newest keeps the older profile on
        // ties.
        for (size_t i = 0; i < m_profiles.size(); ++i)
            UpdateExtremes(*m_profiles[i], static_cast<int>(i), static_cast<int>(c));
    }
}

// Gives 0.0 when the current component has no good value, which also keeps the unchecked lookup
// from seeing -1.
double CContourData::GetMinValue()
{
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_minProfile.size()) ||
        m_minProfile[static_cast<size_t>(m_nCurrent)] < 0)
        return 0.0;
    return GetComponentMin(m_nCurrent);
}

double CContourData::GetMaxValue()
{
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_maxProfile.size()) ||
        m_maxProfile[static_cast<size_t>(m_nCurrent)] < 0)
        return 0.0;
    return GetComponentMax(m_nCurrent);
}

// A profile reaches halfway to its neighbours, and the outer two reach as far outwards as inwards.
// Positions 0, 10 and 30 give -5 to 5, 5 to 20 and 20 to 40, each without its right end. A lone
// profile has no spacing and matches every x. The outputs are written only on success, and a bad
// bin is found like any other.
bool CContourData::FindPoint(double x, double y, int& profile, int& bin) const
{
    const int count = static_cast<int>(m_profiles.size());
    if (count == 0)
        return false;
    const auto at = [this](int i) { return m_profiles[static_cast<size_t>(i)]->m_dX; };
    int found = 0;
    if (count >= 2) {
        const double half = (at(1) - at(0)) / 2.0;
        if (x < at(0) - half)
            return false;
        if (x >= at(0) + half) {
            // The loop ends with a valid index or returns, because the last profile either takes
            // the point or rejects it; -1 never reaches the lookup below.
            found = -1;
            for (int i = 1; i < count && found < 0; ++i) {
                if (i == count - 1) {
                    if (x >= at(i) + (at(i) - at(i - 1)) / 2.0)
                        return false;
                    found = i;
                } else if (x < at(i) + (at(i + 1) - at(i)) / 2.0) {
                    found = i;
                }
            }
        }
    }
    const CContourProfile& p = *m_profiles[static_cast<size_t>(found)];
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(p.m_values.size()))
        return false;
    const int bins = static_cast<int>(p.m_values[static_cast<size_t>(m_nCurrent)].size());
    const double size = std::fabs(p.m_dBinSize);
    for (int j = 0; j < bins; ++j) {
        // The signed size steps down for descending bins, while the height added is its absolute
        // value. With first edge 9 and size -2, bin 1 covers 7 up to but not including 9, so a
        // shared edge belongs to the upper bin.
        const double lower = p.m_dFirstEdge + j * p.m_dBinSize;
        if (y >= lower && y < lower + size) {
            profile = found;
            bin = j;
            return true;
        }
    }
    return false;
}

// An empty sequence gives 0.0, which is also a possible position, so GetDataRange tests for
// profiles itself.
double CContourData::GetFirstX() { return m_profiles.empty() ? 0.0 : m_profiles.front()->m_dX; }

double CContourData::GetLastX() { return m_profiles.empty() ? 0.0 : m_profiles.back()->m_dX; }

} // namespace Plotra
