#pragma once
// The tabular window's table: cells placed in reading order on a grid of
// one uniform position size, each spanning columns and rows. The table
// measures that size, draws its cells by row ranges (a printed page shows
// the rows it holds, a cell across a page boundary in part on each page),
// exports its text, and finds the cell under a point.

#include "platform/Types.h"
#include "plotra/Cell.h"
#include "plotra/Component.h"
#include "plotra/TabularInterfaces.h"

#include <memory>
#include <string>
#include <vector>

class CDC;
class CFont;

namespace Plotra {

class CTable : public ITable {
public:
    explicit CTable(_IWnd* owner);
    ~CTable() override;
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    // ITable
    void SetCellMargin(int pixels) override;
    void NewRow() override;
    // Also null when the cell would reach past the largest column or row.
    ICell* AddCell(int columnSpan, int rowSpan, int kind) override;
    ICell* GetCell(int index) override;
    int GetCellCount() override { return static_cast<int>(m_cells.size()); }
    void RemoveAll() override;

    // The grid position size on `dc`: the most any data cell (in the data
    // font) or label cell (in the label font) needs, plus the margin on
    // both sides.
    SIZE MeasureCellSize(CDC* dc, ::CFont* labelFont, ::CFont* dataFont) const;
    // Every cell's rectangle from `origin`.
    void PlaceCells(POINT origin, SIZE grid);
    // The data cells in the data font, then the label cells in the label
    // font (see CCell::Draw); the selected font is kept.
    void DrawCells(CDC* dc, POINT origin, SIZE grid, ::CFont* labelFont, ::CFont* dataFont, int firstRow, int lastRow,
                   SIZE* extent) const;
    // Rows in use: the lowest row any cell reaches, plus one.
    int GetRowCount() const;
    // The first cell whose rectangle holds the point; null for none.
    CCell* HitTest(POINT point) const;
    // One line per row, each field ended by a tab and each line by CR LF;
    // returns the number of lines.
    int ExportText(std::vector<std::string>& lines) const;
    // Whether the cell is still one of the table's.
    bool Contains(const ICell* cell) const;
    int GetCellMargin() const { return m_nCellMargin; }

private:
    _IWnd* m_pOwner;
    std::vector<std::unique_ptr<CCell>> m_cells;
    int m_nCellMargin = 2;
    // For each column used so far, the first row below its lowest cell.
    std::vector<int> m_columnHeights;
    int m_nColumn = 0;
    int m_nRow = 0;
};

} // namespace Plotra
