/*
 * Lays cells out on a grid in the manner of an HTML table: cells are added from left to right,
 * NewRow moves down, and spans may reach over several columns and rows. The state behind this is
 * the current row and column plus, for each column, the first row that is still free below its
 * cells. Measuring yields one grid size shared by all cells, which placing and drawing then take
 * together with an origin.
 */
#include "plotra/Table.h"

#include "platform/ui/DC.h"

#include <algorithm>
#include <limits>

namespace Plotra {

CTable::CTable(_IWnd* owner) : m_pOwner(owner) {}

CTable::~CTable() = default;

void CTable::SetCellMargin(int pixels)
{
    if (pixels == m_nCellMargin)
        return;
    m_nCellMargin = pixels;
    if (m_pOwner)
        m_pOwner->InvalidateLayout();
}

void CTable::NewRow()
{
    m_nColumn = 0;
    if (m_columnHeights.empty()) {
        m_nRow = 0;
        return;
    }
    // Down past rows that spanning cells cover whole, but always a row on.
    const int lowest = *std::min_element(m_columnHeights.begin(), m_columnHeights.end());
    // With column heights {2, 1} at row 1 the lowest is 1, so the row becomes 2. With {3, 3} at
    // row 0 the other branch goes straight to row 3, as rows 1 and 2 have no free column.
    if (m_nRow >= lowest) {
        if (m_nRow < std::numeric_limits<int>::max())
            ++m_nRow;
    } else {
        m_nRow = lowest;
    }
}

ICell* CTable::AddCell(int columnSpan, int rowSpan, int kind)
{
    // A span below 1 would leave the cell no room and the grid no size.
    if (columnSpan < 1 || rowSpan < 1 || rowSpan > std::numeric_limits<int>::max() - m_nRow)
        return nullptr;
    // Right of every column that a cell above still covers at this row.
    for (bool moved = true; moved;) {
        moved = false;
        if (columnSpan > std::numeric_limits<int>::max() - m_nColumn)
            return nullptr;
        // Columns beyond the known heights count as free. At row 1 with heights {2, 1, 1} and a
        // span of 2, column 0 is covered, so the search restarts at column 1 and finds room in
        // columns 1 and 2.
        for (int c = m_nColumn; c < m_nColumn + columnSpan; ++c) {
            if (c < static_cast<int>(m_columnHeights.size()) && m_columnHeights[c] > m_nRow) {
                m_nColumn = c + 1;
                moved = true;
                break;
            }
        }
    }
    auto cell = std::make_unique<CCell>(m_pOwner, m_nColumn, m_nRow, columnSpan, rowSpan, kind);
    const std::size_t end = static_cast<std::size_t>(m_nColumn) + static_cast<std::size_t>(columnSpan);
    if (m_columnHeights.size() < end)
        m_columnHeights.resize(end, 0);
    // The search left no column here reaching below the current row, so overwriting the heights
    // cannot lower any of them.
    std::fill(m_columnHeights.begin() + m_nColumn, m_columnHeights.begin() + static_cast<std::ptrdiff_t>(end),
              m_nRow + rowSpan);
    m_nColumn += columnSpan;
    m_cells.push_back(std::move(cell));
    // The vector holds pointers, so the cell stays where it is when more are added. The table owns
    // it until RemoveAll or its own end.
    return m_cells.back().get();
}

ICell* CTable::GetCell(int index)
{
    if (index < 0 || index >= GetCellCount())
        return nullptr;
    return m_cells[static_cast<std::size_t>(index)].get();
}

void CTable::RemoveAll()
{
    m_cells.clear();
    m_columnHeights.clear();
    m_nColumn = 0;
    m_nRow = 0;
    if (m_pOwner)
        m_pOwner->InvalidateLayout();
}

SIZE CTable::MeasureCellSize(CDC* dc, ::CFont* labelFont, ::CFont* dataFont) const
{
    SIZE grid;
    ::CFont* previous = dc->SelectObject(dataFont);
    // Going kind by kind needs only one change of font for the whole table.
    for (int kind : {CELL_DATA, CELL_LABEL}) {
        if (kind == CELL_LABEL)
            dc->SelectObject(labelFont);
        for (const auto& cell : m_cells) {
            if (cell->GetKind() != kind)
                continue;
            const SIZE size = cell->Measure(dc);
            grid.cx = std::max(grid.cx, size.cx);
            grid.cy = std::max(grid.cy, size.cy);
        }
    }
    // This is the font from before the first selection. The second one would have returned the
    // data font, so its result is not kept.
    if (previous)
        dc->SelectObject(previous);
    // The margin counts on both sides: a largest cell of 40 by 12 with a margin of 3 gives a grid
    // of 46 by 18.
    grid.cx += 2 * m_nCellMargin;
    grid.cy += 2 * m_nCellMargin;
    return grid;
}

void CTable::PlaceCells(POINT origin, SIZE grid)
{
    for (const auto& cell : m_cells)
        cell->PlaceCell(origin, grid);
}

void CTable::DrawCells(CDC* dc, POINT origin, SIZE grid, ::CFont* labelFont, ::CFont* dataFont, int firstRow,
                       int lastRow, SIZE* extent) const
{
    for (int kind : {CELL_DATA, CELL_LABEL}) {
        ::CFont* previous = dc->SelectObject(kind == CELL_DATA ? dataFont : labelFont);
        for (const auto& cell : m_cells)
            if (cell->GetKind() == kind)
                cell->Draw(dc, origin, grid, m_nCellMargin, firstRow, lastRow, extent);
        if (previous)
            dc->SelectObject(previous);
    }
}

int CTable::GetRowCount() const
{
    // The deepest column decides, so rows reached only by a spanning cell are counted too.
    return m_columnHeights.empty() ? 0 : *std::max_element(m_columnHeights.begin(), m_columnHeights.end());
}

CCell* CTable::HitTest(POINT point) const
{
    for (const auto& cell : m_cells) {
        const RECT& r = cell->GetRect();
        // The right and bottom edges are outside, so a point on the border of two adjoining cells
        // hits only one of them.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return cell.get();
    }
    return nullptr;
}

int CTable::ExportText(std::vector<std::string>& lines) const
{
    // One line for each row up to and including the current one, so even an empty table gives a
    // single line.
    lines.assign(static_cast<std::size_t>(m_nRow) + 1, std::string());
    for (const auto& cell : m_cells)
        cell->Export(lines);
    for (std::string& line : lines) {
        // For a line of blanks only, the search returns npos, and adding 1 wraps it to 0, so the
        // whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        line += "\r\n";
    }
    return static_cast<int>(lines.size());
}

bool CTable::Contains(const ICell* cell) const
{
    // Only addresses are compared, so the pointer passed in is not dereferenced.
    return cell && std::any_of(m_cells.begin(), m_cells.end(), [cell](const auto& c) { return c.get() == cell; });
}

} // namespace Plotra
