/*
 * Keeps a table's layout in step with its cells and fonts, and draws it on the screen or on
 * printed pages. A change enters through InvalidateLayout, which marks the layout stale and,
 * unless frozen, runs Relayout to measure the grid, place the cells and set the scroll sizes.
 * Painting uses that stored grid, while printing measures a fresh one for its device and cuts the
 * rows into pages. OnCreate makes the fonts and the table, so it must run before settings are
 * loaded or saved.
 */
#include "plotra/Tabular.h"

#include "platform/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DC.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/StdIds.h"
#include "plotra/BaseChart.h"
#include "plotra/KvException.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/Table.h"
#include "plotra/TabularFontPP.h"
#include "plotra/TabularSettings.h"

#include <QWidget>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace Plotra {

namespace {

constexpr int kLastRow = std::numeric_limits<int>::max();
constexpr int kFontSize = 100;

// The pen and text colour a table is drawn with: the data font's colour
// for the context; put back when it ends.
class CTableDrawState {
public:
    CTableDrawState(CDC* dc, const CChartFont& font) : m_pDC(dc), m_pen(PS_SOLID, 1, font.GetColorForDC(dc))
    {
        m_oldColor = dc->SetTextColor(font.GetColorForDC(dc));
        m_pOldPen = dc->SelectObject(&m_pen);
    }
    // Runs before m_pen is destroyed, so the pen is out of the context by the time its GDI object
    // is deleted.
    ~CTableDrawState()
    {
        if (m_pOldPen)
            m_pDC->SelectObject(m_pOldPen);
        m_pDC->SetTextColor(m_oldColor);
    }
    CTableDrawState(const CTableDrawState&) = delete;
    CTableDrawState& operator=(const CTableDrawState&) = delete;

private:
    CDC* m_pDC;
    CPen m_pen;
    CPen* m_pOldPen = nullptr;
    COLORREF m_oldColor = 0;
};

// A context attached to a raw handle, marked as printing.
class CPrintingDC : public CDC {
public:
    explicit CPrintingDC(HDC hdc)
    {
        m_bAttached = Attach(hdc) != FALSE;
        m_bPrinting = TRUE;
    }
    ~CPrintingDC() override
    {
        // The handle stays the caller's: without Detach the CDC destructor would delete it.
        if (m_bAttached)
            Detach();
    }
    bool IsAttached() const { return m_bAttached; }

private:
    bool m_bAttached = false;
};

} // namespace

CTabular::CTabular()
{
    MapCommand(ID_EDIT_COPY, [this] { CopyText(); });
    MapCommand(ID_SHOW_PROPERTIES, [this] { ShowProperties(); });
    MapCommand(ID_CELL_PROPERTIES, [this] { OnCellProperties(); });
}

CTabular::~CTabular()
{
    // The cells and fonts report to this window: they go first.
    m_pTable.reset();
    m_pLabelFont.reset();
    m_pDataFont.reset();
}

int CTabular::OnCreate(LPCREATESTRUCT cs)
{
    if (CScrollView::OnCreate(cs) == -1)
        return -1;
    m_pLabelFont = std::make_unique<CChartFont>(this, &m_fontRect, kFontSize, 0, 0, FW_NORMAL, "Arial", kDefaultColor);
    m_pDataFont = std::make_unique<CChartFont>(this, &m_fontRect, kFontSize, 0, 0, FW_BOLD, "Arial", kDefaultColor);
    m_pTable = std::make_unique<CTable>(this);
    // A click takes the keyboard, for the scrolling keys.
    if (QWidget* widget = GetWidget())
        widget->setFocusPolicy(Qt::ClickFocus);
    // Relayout does nothing unless the flag is set, so it is raised by hand for the first layout.
    m_bLayoutPending = true;
    Relayout();
    return 0;
}

void CTabular::MakeGdiFonts(CDC* dc, ::CFont& label, ::CFont& data) const
{
    m_pLabelFont->CreateGdiFont(dc, label);
    m_pDataFont->CreateGdiFont(dc, data);
}

void CTabular::Relayout()
{
    // The pointers are null until OnCreate has made all three objects, and again in the
    // destructor, where reset empties each pointer before deleting its object.
    if (!m_bLayoutPending || !m_pTable || !m_pLabelFont || !m_pDataFont)
        return;
    CClientDC dc(this);
    ::CFont label, data;
    MakeGdiFonts(&dc, label, data);
    m_lineSize = m_pTable->MeasureCellSize(&dc, &label, &data);
    m_pTable->PlaceCells(POINT{0, 0}, m_lineSize);
    SIZE extent;
    // Rows 0 to kLastRow make the extent cover the whole table; it becomes the scrollable size.
    m_pTable->DrawCells(&dc, POINT{0, 0}, m_lineSize, &label, &data, 0, kLastRow, &extent);
    m_totalSize = extent;
    if (m_totalSize.cy == 0)
        m_totalSize.cy = 1;
    SetScrollSizesFromLayout();
    Invalidate(FALSE);
    m_bLayoutPending = false;
    ++m_nRelayouts;
}

// MM_TEXT makes one unit one pixel. A line step is one grid position and a page step the client
// area, so both a new grid and a new window size lead here.
void CTabular::SetScrollSizesFromLayout() { SetScrollSizes(MM_TEXT, m_totalSize, m_pageSize, m_lineSize); }

void CTabular::InvalidateLayout()
{
    m_bLayoutPending = true;
    if (!m_bFrozen)
        Relayout();
}

void CTabular::InvalidateRect(const RECT* rect)
{
    if (!rect)
        return;
    // A font's colour shows in every cell of its kind, not in its own empty
    // area.
    if (rect == &m_fontRect) {
        Invalidate(FALSE);
        return;
    }
    const POINT at = GetScrollPosition();
    // From table to window coordinates: with the view scrolled down 200, a cell at top 230 is
    // repainted at 30.
    const RECT moved{rect->left - at.x, rect->top - at.y, rect->right - at.x, rect->bottom - at.y};
    CWnd::InvalidateRect(&moved, FALSE);
}

void CTabular::SaveLastPropertyPage(int page) { PlotraApp().WriteWindowProfileInt(this, IDS_TABULAR_LAST_PAGE, page); }

void CTabular::SetFreeze(bool freeze)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const bool wasFrozen = m_bFrozen;
    m_bFrozen = freeze;
    // Relayout does not look at m_bFrozen itself; the checks here and in InvalidateLayout hold it
    // back. Three changes made while frozen cost one layout, and unfreezing with nothing changed
    // costs none.
    if (wasFrozen && !freeze && m_bLayoutPending)
        Relayout();
}

IFont* CTabular::GetLabelFont() { return m_pLabelFont.get(); }

IFont* CTabular::GetDataFont() { return m_pDataFont.get(); }

ITable* CTabular::GetTable() { return m_pTable.get(); }

void CTabular::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    RECT area;
    GetClientArea(&area);
    m_pageSize = SIZE{area.right - area.left, area.bottom - area.top};
    SetScrollSizesFromLayout();
}

BOOL CTabular::OnEraseBkgnd(CDC*)
{
    // The paint covers everything; erasing would only flicker.
    return TRUE;
}

void CTabular::OnPaint()
{
    CPaintDC dc(this);
    const RECT update = dc.m_ps.rcPaint;
    RECT client;
    GetClientRect(&client);
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&dc) ||
        !bitmap.CreateCompatibleBitmap(&dc, client.right - client.left, client.bottom - client.top))
        return;
    CBitmap* previous = memory.SelectObject(&bitmap);
    // Filled before OnPrepareDC, while the memory context still has client coordinates like the
    // update rectangle; afterwards the origin is shifted by the scroll position.
    memory.FillSolidRect(&update, GetSysColor(COLOR_WINDOW));
    OnPrepareDC(&memory);
    OnDraw(&memory);
    // Back to client coordinates, so that source and target of the copy use the same numbers.
    memory.SetViewportOrg(0, 0);
    dc.BitBlt(update.left, update.top, update.right - update.left, update.bottom - update.top, &memory, update.left,
              update.top, SRCCOPY);
    // The bitmap is declared after the context and so destroyed first; it must not still be
    // selected then.
    memory.SelectObject(previous);
}

void CTabular::OnDraw(CDC* dc)
{
    // This check covers the fonts as well: OnCreate makes them before the table and the destructor
    // drops them after it.
    if (!m_pTable)
        return;
    const CTableDrawState state(dc, *m_pDataFont);
    ::CFont label, data;
    MakeGdiFonts(dc, label, data);
    // The grid is the one Relayout gave to PlaceCells, so drawing and HitTest go by the same size.
    m_pTable->DrawCells(dc, POINT{0, 0}, m_lineSize, &label, &data, 0, kLastRow, nullptr);
}

void CTabular::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    // Keys become scroll messages to the window itself, so they move by the same steps as the
    // scroll bars.
    switch (key) {
    case VK_PRIOR:
        SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
        break;
    case VK_NEXT:
        SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        break;
    case VK_UP:
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        break;
    case VK_DOWN:
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        break;
    case VK_LEFT:
        SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        break;
    case VK_RIGHT:
        SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        break;
    default:
        break;
    }
    CScrollView::OnKeyDown(key, repeatCount, flags);
}

void CTabular::OnLButtonDblClk(UINT flags, CPoint point)
{
    const POINT at = GetScrollPosition();
    // Cells are placed in table coordinates, so the scroll position is added: a click at y 30 in a
    // view scrolled down 200 looks up y 230.
    if (CCell* cell = m_pTable ? m_pTable->HitTest(POINT{point.x + at.x, point.y + at.y}) : nullptr)
        cell->NotifyProperties();
    CScrollView::OnLButtonDblClk(flags, point);
}

void CTabular::OnContextMenu(CWnd*, CPoint point)
{
    // Cleared first, so that no early return and no menu without a cell leaves the previous menu's
    // cell behind for OnCellProperties.
    m_pContextCell = nullptr;
    CMenu menu;
    try {
        if (!menu.LoadMenu(IDR_CONTEXT_MENU))
            throw CKvException("Tabular", 485);
    } catch (const CKvException& e) {
        e.Report();
        return;
    }
    CMenu* popup = menu.GetSubMenu(kTabularContextMenu);
    if (!popup)
        return;
    CCell* cell = nullptr;
    // From the keyboard the point is (-1, -1): no cell, the menu at the corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
    } else if (m_pTable) {
        // The point comes in screen coordinates and is kept that way for TrackPopupMenu; the copy
        // goes to client and then to table coordinates.
        POINT at = point;
        ScreenToClient(&at);
        const POINT scroll = GetScrollPosition();
        cell = m_pTable->HitTest(POINT{at.x + scroll.x, at.y + scroll.y});
    }
    if (cell && IsWindow(cell->GetNotifyWindow())) {
        m_pContextCell = cell;
        popup->ModifyMenu(ID_CELL_PROPERTIES, MF_BYCOMMAND | MF_STRING, ID_CELL_PROPERTIES,
                          cell->GetMenuText().c_str());
    } else {
        popup->RemoveMenu(ID_CELL_PROPERTIES, MF_BYCOMMAND);
    }
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CTabular::OnCellProperties()
{
    // The command comes after the menu has closed: the cell may be gone.
    if (m_pContextCell && m_pTable && m_pTable->Contains(m_pContextCell))
        m_pContextCell->NotifyProperties();
}

BOOL CTabular::CopyText()
{
    std::vector<std::string> lines;
    if (m_pTable)
        m_pTable->ExportText(lines);
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return SetClipboardText(text);
}

void CTabular::CopyToClipboard() { CopyText(); }

void CTabular::ShowProperties()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_pLabelFont || !m_pDataFont)
        return;
    const int page = PlotraApp().GetWindowProfileInt(this, IDS_TABULAR_LAST_PAGE, 0);
    // The pages outlive the sheet's window.
    CTabularFontPP label(this, m_pLabelFont.get(), IDS_LABEL_FONT);
    CTabularFontPP data(this, m_pDataFont.get(), IDS_DATA_FONT);
    // A negative stored page is raised to 0, since the cast would turn -1 into 4294967295.
    CPropertySheet sheet(LoadStringText(IDS_PROPERTIES), this, static_cast<UINT>(std::max(page, 0)));
    sheet.AddPage(&label);
    sheet.AddPage(&data);
    sheet.DoModal();
}

bool CTabular::SaveSettings(IStream* stream, DWORD)
{
    return SaveTabularSettings(stream, FontBlock{m_pLabelFont->m_logFont, m_pLabelFont->m_color},
                               FontBlock{m_pDataFont->m_logFont, m_pDataFont->m_color});
}

bool CTabular::LoadSettings(IStream* stream)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    FontBlock label, data;
    int fontsRead = 0;
    // With the version and label read but the data font cut short, fontsRead is 1 and the result
    // false: the label font changes, the data font keeps its old values.
    const bool whole = LoadTabularSettings(stream, label, data, fontsRead);
    // A font read before a failure stays, as each font loads on its own.
    if (fontsRead >= 1) {
        m_pLabelFont->m_logFont = label.logFont;
        m_pLabelFont->m_color = label.color;
    }
    if (fontsRead >= 2) {
        m_pDataFont->m_logFont = data.logFont;
        m_pDataFont->m_color = data.color;
    }
    if (!whole)
        return false;
    InvalidateLayout();
    return true;
}

CTabular::PageLayout CTabular::MeasurePage(CDC* dc, const RECT* margins, ::CFont& label, ::CFont& data) const
{
    PageLayout page;
    MakeGdiFonts(dc, label, data);
    GetPrintableRect(dc, margins, &page.area);
    page.grid = m_pTable->MeasureCellSize(dc, &label, &data);
    const LONG height = page.area.bottom - page.area.top;
    // A row of no height, which would divide by zero, or one higher than the page leaves
    // rowsPerPage 0, which callers take as nothing to print. A height of 1000 with rows of 30
    // gives 33 rows, with 10 left over.
    if (page.grid.cy > 0 && page.grid.cy <= height)
        page.rowsPerPage = height / page.grid.cy;
    return page;
}

int CTabular::GetPageCount(CDC* dc, const RECT* margins)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!dc || !m_pTable)
        return 0;
    ::CFont label, data;
    const PageLayout page = MeasurePage(dc, margins, label, data);
    const int rows = m_pTable->GetRowCount();
    if (page.rowsPerPage == 0 || rows == 0)
        return 0;
    // Rounds up: 23 rows at 10 per page give (23 + 9) / 10 = 3 pages.
    return (rows + page.rowsPerPage - 1) / page.rowsPerPage;
}

int CTabular::GetPageCountHdc(HDC hdc, const RECT* margins)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CPrintingDC dc(hdc);
    return dc.IsAttached() ? GetPageCount(&dc, margins) : 0;
}

void CTabular::PrintPage(CDC* dc, int pageNumber, const RECT* margins)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!dc || !m_pTable)
        return;
    ::CFont label, data;
    const PageLayout page = MeasurePage(dc, margins, label, data);
    if (page.rowsPerPage == 0 || pageNumber < 1)
        return;
    // Page numbers start at 1: page 3 at 10 rows per page covers rows 20 to 29. The 64-bit product
    // keeps a very large page number from overflowing before the check against kLastRow.
    const long long first = static_cast<long long>(pageNumber - 1) * page.rowsPerPage;
    const long long last = first + page.rowsPerPage - 1;
    if (first > kLastRow)
        return;
    const CTableDrawState state(dc, *m_pDataFont);
    m_pTable->DrawCells(dc, POINT{page.area.left, page.area.top}, page.grid, &label, &data, static_cast<int>(first),
                        static_cast<int>(std::min<long long>(last, kLastRow)), nullptr);
}

void CTabular::PrintPageHdc(HDC hdc, int page, const RECT* margins)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CPrintingDC dc(hdc);
    if (dc.IsAttached())
        PrintPage(&dc, page, margins);
}

} // namespace Plotra
