#include "platform/ui/BarFlow.h"

#include <algorithm>
#include <numeric>

CBarFlow::CBarFlow(const std::vector<RECT>& controls) : m_controls(controls), m_column(controls.size(), 0)
{
    std::vector<std::size_t> order(controls.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return controls[a].left < controls[b].left; });
    for (std::size_t i : order) {
        const RECT& r = controls[i];
        if (m_columns.empty() || r.left >= m_columns.back().right)
            m_columns.push_back({r.left, r.right});
        else
            m_columns.back().right = std::max(m_columns.back().right, r.right);
        m_column[i] = m_columns.size() - 1;
    }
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
        wrapped.places.push_back(POINT{m_controls[i].left - shift[c], m_controls[i].top + row[c] * rowHeight});
    }
    return wrapped;
}
