#pragma once
// The library's tabular window: a scroll view that shows a table of label
// and data cells in two fonts, lays the table out again when it changes
// (once, on unfreezing, for a client that fills many cells), paints through
// an off-screen bitmap, scrolls by grid rows and pages from the keyboard,
// prints in pages of whole grid rows, copies its text, offers a context
// menu with the cell's own item and a property sheet of its two fonts, and
// keeps those fonts in the settings stream. Made by CreateTabularWnd; it
// deletes itself, its table and its fonts when its window is destroyed.

#include "platform/ui/ScrollView.h"
#include "plotra/Component.h"
#include "plotra/ComponentData.h"
#include "plotra/TabularInterfaces.h"

#include <memory>

namespace Plotra {

class CCell;
class CTable;

class CTabular : public CScrollView, public ITabularWnd, public _IWnd {
public:
    CTabular();
    ~CTabular() override;

    // IWnd
    HWND GetHwnd() override { return GetSafeHwnd(); }
    void ShowProperties() override;
    bool LoadSettings(IStream* stream) override;
    bool SaveSettings(IStream* stream, DWORD flags) override;
    bool IsValid() override { return true; }
    void CopyToClipboard() override;
    int GetPageCount(CDC* dc, const RECT* margins) override;
    int GetPageCountHdc(HDC hdc, const RECT* margins) override;
    void PrintPage(CDC* dc, int page, const RECT* margins) override;
    void PrintPageHdc(HDC hdc, int page, const RECT* margins) override;

    // ITabularWnd
    IFont* GetLabelFont() override;
    IFont* GetDataFont() override;
    void SetFreeze(bool freeze) override;
    ITable* GetTable() override;

    // _IWnd
    void InvalidateLayout() override;
    // `rect` in table coordinates; a font's colour repaints the whole window.
    void InvalidateRect(const RECT* rect) override;
    void SaveLastPropertyPage(int page) override;

    // The table's text on the clipboard; FALSE when there is no clipboard.
    BOOL CopyText();
    // Layouts run so far.
    int GetRelayoutCount() const { return m_nRelayouts; }
    bool IsLayoutPending() const { return m_bLayoutPending; }

protected:
    void OnDraw(CDC* dc) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;

private:
    // GDI fonts of the label and the data font for `dc`.
    void MakeGdiFonts(CDC* dc, ::CFont& label, ::CFont& data) const;
    void Relayout();
    void OnCellProperties();
    // The grid rows of one page of `dc`: its printable area and the grid
    // measured on it with fonts made for it.
    struct PageLayout {
        RECT area;
        SIZE grid;
        int rowsPerPage = 0;
    };
    PageLayout MeasurePage(CDC* dc, const RECT* margins, ::CFont& label, ::CFont& data) const;
    void SetScrollSizesFromLayout();

    std::unique_ptr<CTable> m_pTable;
    // The fonts' area; it stays empty.
    RECT m_fontRect{};
    std::unique_ptr<CChartFont> m_pLabelFont;
    std::unique_ptr<CChartFont> m_pDataFont;
    SIZE m_totalSize{1, 1};
    SIZE m_pageSize;
    SIZE m_lineSize;
    bool m_bLayoutPending = false;
    bool m_bFrozen = false;
    CCell* m_pContextCell = nullptr;
    int m_nRelayouts = 0;
};

} // namespace Plotra
