/*
 * Groups the controls of a one-row bar into columns once, in the constructor; the other methods
 * only read the result. Controls that overlap across are merged first, then labels are joined to a
 * close neighbour, and m_column maps each control to its final column. Fits, CutAt and
 * NarrowestRow need just the column edges, while Wrap moves whole columns and applies each
 * column's shift to its controls.
 */
#include "platform/ui/BarFlow.h"

#include <algorithm>
#include <numeric>

CBarFlow::CBarFlow(const std::vector<Control>& controls, int labelGap)
    : m_controls(controls), m_column(controls.size(), 0)
{
    std::vector<std::size_t> order(controls.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return controls[a].rect.left < controls[b].rect.left; });
    // Columns of controls that overlap across.
    std::vector<Column> overlapping;
    std::vector<std::size_t> columnOf(controls.size(), 0);
    for (std::size_t i : order) {
        const Control& c = controls[i];
        // Sorted by left edge, a control can only overlap the last column. Edges that merely touch
        // start a new one.
        if (overlapping.empty() || c.rect.left >= overlapping.back().right) {
            overlapping.push_back({c.rect.left, c.rect.right, c.label});
        } else {
            overlapping.back().right = std::max(overlapping.back().right, c.rect.right);
            // One control that is no label makes the whole column an ordinary one.
            overlapping.back().label = overlapping.back().label && c.label;
        }
        columnOf[i] = overlapping.size() - 1;
    }
    // A label column goes with the nearer neighbour close enough; `joined[k]`
    // tells that column k and k + 1 form one.
    const std::size_t count = overlapping.size();
    std::vector<bool> joined(count, false);
    for (std::size_t k = 0; k < count; ++k) {
        if (!overlapping[k].label)
            continue;
        // A missing neighbour counts as labelGap + 1 away, so it fails both tests below and k - 1
        // is never taken at k = 0.
        const LONG before = k > 0 ? overlapping[k].left - overlapping[k - 1].right : labelGap + 1;
        const LONG after = k + 1 < count ? overlapping[k + 1].left - overlapping[k].right : labelGap + 1;
        if (after <= labelGap && after <= before)
            joined[k] = true;
        else if (before <= labelGap)
            joined[k - 1] = true;
    }
    std::vector<std::size_t> merged(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && joined[k - 1]) {
            m_columns.back().right = std::max(m_columns.back().right, overlapping[k].right);
        } else {
            m_columns.push_back(overlapping[k]);
        }
        merged[k] = m_columns.size() - 1;
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        m_column[i] = merged[columnOf[i]];
}

bool CBarFlow::Fits(int width) const
{
    return m_columns.empty() || m_columns.back().right <= width;
}

int CBarFlow::CutAt(int width) const
{
    LONG cut = 0;
    for (const Column& column : m_columns) {
        if (column.right > width)
            break;
        cut = column.right;
    }
    return static_cast<int>(cut);
}

int CBarFlow::NarrowestRow() const
{
    if (m_columns.empty())
        return 0;
    const LONG margin = m_columns.front().left;
    LONG widest = 0;
    for (const Column& column : m_columns)
        widest = std::max(widest, column.right - column.left);
    return static_cast<int>(margin + widest);
}

CBarFlow::Wrapped CBarFlow::Wrap(int width, int rowHeight) const
{
    Wrapped wrapped;
    if (m_columns.empty())
        return wrapped;
    const LONG margin = m_columns.front().left;
    // How far each column moves left, and the row it lands in.
    std::vector<LONG> shift(m_columns.size(), 0);
    std::vector<int> row(m_columns.size(), 0);
    LONG rowShift = 0;
    int current = 0;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        // With columns 5-50, 60-100 and 110-150 and width 100, the third would end at 150, so it
        // starts row 1 with shift 105 and covers 5-45. Later columns keep that shift until one
        // overruns again. A column wider than the row still gets placed and sticks out.
        if (c > 0 && m_columns[c].right - rowShift > width) {
            ++current;
            rowShift = m_columns[c].left - margin;
        }
        shift[c] = rowShift;
        row[c] = current;
    }
    wrapped.rows = current + 1;
    wrapped.places.reserve(m_controls.size());
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const std::size_t c = m_column[i];
        const RECT& r = m_controls[i].rect;
        // Only the column's shift is applied, so controls keep their offsets within it.
        wrapped.places.push_back(POINT{r.left - shift[c], r.top + row[c] * rowHeight});
    }
    return wrapped;
}
