#pragma once
// One cell of the tabular window's table: a label or a data cell at a grid
// position, spanning columns and rows, holding a number, a text or a block
// of them (one element per grid position), with its format and its look.
// A change of shape or format asks the owner window for a new layout; a
// change of appearance or of the numbers in a block of the same shape
// repaints only the cell.

#include "platform/Automation.h"
#include "platform/MessageTarget.h"
#include "platform/Types.h"
#include "plotra/Component.h"
#include "plotra/TabularInterfaces.h"

#include <string>
#include <vector>

class CDC;

namespace Plotra {

class CCell : public ICell {
public:
    CCell(_IWnd* owner, int column, int row, int columnSpan, int rowSpan, int kind);
    ~CCell() override;
    CCell(const CCell&) = delete;
    CCell& operator=(const CCell&) = delete;

    // ICell
    void Clear() override;
    void SetValue(VARIANT* value, bool takeOwnership) override;
    void SetStrings(const char* const* texts, int columns, int rows) override;
    bool SetDoubleArray(const double* values, int columns, int rows) override;
    bool SetLongArray(const LONG* values, int columns, int rows) override;
    bool SetShortArray(const SHORT* values, int columns, int rows) override;
    bool SetByteArray(const BYTE* values, int columns, int rows) override;
    void SetString(const char* text) override;
    void SetDouble(double value) override;
    // A format that does not take exactly one double (one conversion of
    // f, e, g or a, no '*') is refused: the cell keeps its own.
    void SetFormat(int width, const char* format) override;
    // Negative decimals are refused.
    void SetNumberFormat(int width, int decimals) override;
    void SetAlignment(int horizontal, int vertical) override;
    void SetBorders(bool right, bool bottom) override;
    void SetBadValue(double value) override;
    void SetScale(double scale) override;
    void SetColor(COLORREF color) override;
    void SetNotify(HWND window, const char* menuText) override;
    void SetUserData(int data) override { m_nUserData = data; }
    int GetUserData() override { return m_nUserData; }

    // For the table and the window.
    int GetKind() const { return m_nKind; }
    int GetColumn() const { return m_nColumn; }
    int GetRow() const { return m_nRow; }
    int GetColumnSpan() const { return m_nColumnSpan; }
    int GetRowSpan() const { return m_nRowSpan; }
    const RECT& GetRect() const { return m_rect; }
    const VARIANT& GetValue() const { return m_value; }
    const std::string& GetFormat() const { return m_strFormat; }
    int GetFormatWidth() const { return m_nFormatWidth; }
    int GetDecimals() const { return m_nDecimals; }
    int GetAlignment() const { return m_nAlignment; }
    HWND GetNotifyWindow() const { return m_hNotify; }
    const std::string& GetMenuText() const { return m_strMenuText; }

    // The rectangle of the cell's grid positions from `origin`.
    void PlaceCell(POINT origin, SIZE grid);
    // The room one grid position must give this cell, measured with the
    // cell's font selected into `dc`.
    SIZE Measure(CDC* dc) const;
    // Draws the cell with the selected font, pen and text colour; on a
    // printed page only its rows from `firstRow` to `lastRow`, placed on
    // the page from `origin`. With `extent`, measures instead: the extent
    // grows to the far edges of the cell's texts and bordered areas.
    void Draw(CDC* dc, POINT origin, SIZE grid, int margin, int firstRow, int lastRow, SIZE* extent) const;
    // Appends the cell's fields, each ended by a tab, to the lines of its
    // rows, adding lines as a block needs them.
    void Export(std::vector<std::string>& lines) const;
    // Posts WM_CELL_PROPERTIES to the notify window, when it exists.
    void NotifyProperties();

private:
    template <class T>
    bool SetArray(VARTYPE type, const T* values, int columns, int rows);
    // The text of a scalar value; false when it is empty or cannot be
    // turned into a number. `bad` tells the bad value.
    bool ScalarText(std::string& text, bool& bad) const;
    std::string NumberText(double value) const;
    // One text in `rect`, or its far edges into `extent`.
    void DrawCellText(CDC* dc, const std::string& text, bool bad, RECT rect, SIZE* extent) const;
    void Relayout();
    void Repaint();

    _IWnd* m_pOwner;
    int m_nKind;
    RECT m_rect{};
    int m_nColumn;
    int m_nRow;
    int m_nColumnSpan;
    int m_nRowSpan;
    VARIANT m_value;
    int m_nUserData = 0;
    int m_nFormatWidth = 0;
    // -1: a free format given by SetFormat.
    int m_nDecimals = 0;
    std::string m_strFormat = "%.f";
    // Bit 0 the right edge, bit 1 the bottom edge.
    int m_nBorders = 0;
    double m_dBadValue = -32768.0;
    double m_dScale = 1.0;
    COLORREF m_color = 0xFFFFFFFF;
    int m_nAlignment;
    COLORREF m_badColor = RGB(255, 0, 0);
    HWND m_hNotify = nullptr;
    std::string m_strMenuText;
};

// Whether `format` is a printf format that takes exactly one double.
bool IsOneDoubleFormat(const char* format);

} // namespace Plotra
