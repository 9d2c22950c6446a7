#pragma once
// The interfaces of the library's tabular window: the window itself, the
// table it shows and the cells of that table. A client places cells in
// reading order through ITable and fills each through ICell; the window
// owns the table and the table its cells, so a client's pointers hold only
// until ITable::RemoveAll or the window's destruction.

#include "platform/Automation.h"
#include "platform/MessageTarget.h"
#include "platform/Types.h"
#include "plotra/Interfaces.h"

namespace Plotra {

// Kinds of cell: drawn with the window's label font or its data font.
constexpr int CELL_LABEL = 0;
constexpr int CELL_DATA = 1;

class ICell {
public:
    // The value becomes empty.
    virtual void Clear() = 0;
    // With `takeOwnership` the cell keeps `value` as it is (the caller must
    // not clear it); otherwise it keeps a deep copy.
    virtual void SetValue(VARIANT* value, bool takeOwnership) = 0;
    // A block of `columns` by `rows` texts, row after row; a null text, or
    // a null list, gives empty elements.
    virtual void SetStrings(const char* const* texts, int columns, int rows) = 0;
    // Blocks of `columns` by `rows` numbers, row after row, or zeros when
    // `values` is null; false, with nothing changed, when the block cannot
    // be made.
    virtual bool SetDoubleArray(const double* values, int columns, int rows) = 0;
    virtual bool SetLongArray(const LONG* values, int columns, int rows) = 0;
    virtual bool SetShortArray(const SHORT* values, int columns, int rows) = 0;
    virtual bool SetByteArray(const BYTE* values, int columns, int rows) = 0;
    // Null gives an empty text.
    virtual void SetString(const char* text) = 0;
    virtual void SetDouble(double value) = 0;
    // `width` characters of a printf format that takes one double.
    virtual void SetFormat(int width, const char* format) = 0;
    // `width` characters with `decimals` digits after the point.
    virtual void SetNumberFormat(int width, int decimals) = 0;
    // DrawText's alignment bits: horizontal 0 left, 1 centred, 2 right;
    // vertical 0 top, 4 centred, 8 bottom.
    virtual void SetAlignment(int horizontal, int vertical) = 0;
    // Lines on the right and the bottom edge.
    virtual void SetBorders(bool right, bool bottom) = 0;
    // Numbers equal to it show "Bad", in red.
    virtual void SetBadValue(double value) = 0;
    // Every number is multiplied by it before it is written.
    virtual void SetScale(double scale) = 0;
    // The text colour; -1 for the window's.
    virtual void SetColor(COLORREF color) = 0;
    // The window told of a double click on the cell, and the caption of the
    // context menu's item that tells it (WM_CELL_PROPERTIES); kept only for
    // an existing window and a text.
    virtual void SetNotify(HWND window, const char* menuText) = 0;
    virtual void SetUserData(int data) = 0;
    virtual int GetUserData() = 0;
    virtual ~ICell() = default;
};

class ITable {
public:
    // Pixels between a grid position's edge and its text.
    virtual void SetCellMargin(int pixels) = 0;
    // The next cell goes to the start of the next row.
    virtual void NewRow() = 0;
    // A cell of the spans and kind (CELL_LABEL, CELL_DATA) at the next free
    // place of the row; null for a span below 1.
    virtual ICell* AddCell(int columnSpan, int rowSpan, int kind) = 0;
    // Null for an index outside 0 to GetCellCount() - 1.
    virtual ICell* GetCell(int index) = 0;
    virtual int GetCellCount() = 0;
    // Deletes every cell; the next one goes to the first row again.
    virtual void RemoveAll() = 0;
    virtual ~ITable() = default;
};

class ITabularWnd : public IWnd {
public:
    virtual IFont* GetLabelFont() = 0;
    virtual IFont* GetDataFont() = 0;
    // While frozen, changes only mark the layout stale; unfreezing lays the
    // table out once when anything changed.
    virtual void SetFreeze(bool freeze) = 0;
    virtual ITable* GetTable() = 0;

protected:
    ~ITabularWnd() = default;
};

} // namespace Plotra
