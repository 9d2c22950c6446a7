/*
 * Keeps a heap record of colour and width for each item added through AddItem and draws it beside
 * the item's text. AddItem stores the record's address as the item data; the getters, the setters
 * and DrawItem come back to it through RecordOf, which looks the address up in m_records before
 * using it. That vector is the sole owner, so ResetContent and OnDestroy release the records by
 * clearing it.
 */
#include "plotra/LineListBox.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/DC.h"

#include <algorithm>

namespace {

constexpr COLORREF kGreyText = RGB(128, 128, 128);
constexpr COLORREF kLightGreyText = RGB(192, 192, 192);

} // namespace

CLineListBox::~CLineListBox() { FreeRecords(); }

CLineListBox::Record* CLineListBox::RecordOf(DWORD_PTR data) const
{
    // A list box gives LB_ERR as the data of an index that names no item, so a bad index ends here
    // as "no record".
    if (data == 0 || data == static_cast<DWORD_PTR>(LB_ERR))
        return nullptr;
    // Item data set from elsewhere is never taken for a record.
    const auto* wanted = reinterpret_cast<const Record*>(data);
    for (const std::unique_ptr<Record>& r : m_records)
        if (r.get() == wanted)
            return r.get();
    return nullptr;
}

void CLineListBox::FreeRecords() { m_records.clear(); }

int CLineListBox::AddItem(const char* text, COLORREF color, int width)
{
    const int index = AddString(text ? text : "");
    if (index == LB_ERR)
        return LB_ERR;
    auto record = std::make_unique<Record>(Record{color, width});
    SetItemData(index, reinterpret_cast<DWORD_PTR>(record.get()));
    // Moving the unique_ptr leaves the Record where it is, so the address already stored as item
    // data stays right, also when the vector grows.
    m_records.push_back(std::move(record));
    return index;
}

COLORREF CLineListBox::GetItemColor(int index) const
{
    const Record* r = RecordAt(index);
    return r ? r->color : 0;
}

int CLineListBox::GetItemWidth(int index) const
{
    const Record* r = RecordAt(index);
    return r ? r->width : 0;
}

void CLineListBox::SetItemColor(int index, COLORREF color)
{
    if (Record* r = RecordAt(index))
        r->color = color;
    Invalidate(TRUE);
    UpdateWindow();
}

void CLineListBox::SetItemWidth(int index, int width)
{
    if (Record* r = RecordAt(index))
        r->width = width;
    Invalidate(TRUE);
    UpdateWindow();
}

void CLineListBox::ResetContent()
{
    FreeRecords();
    CListBox::ResetContent();
}

void CLineListBox::OnDestroy() { FreeRecords(); }

void CLineListBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    LOGFONT lf;
    if (!mis || !GetFont(&lf))
        return;
    CDC dc;
    CFont font;
    if (!dc.CreateOnPainter(nullptr, ScreenDeviceCaps()) || !font.CreateFontIndirect(&lf))
        return;
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    mis->itemHeight = static_cast<UINT>(std::max<LONG>(tm.tmHeight, 1));
}

void CLineListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    CDC dc;
    if (!dc.Attach(dis->hDC))
        return;
    const RECT item = dis->rcItem;
    // Three letters in the DC's current font set both the width of the sample bar and the indent
    // of the text.
    const LONG sw = dc.GetTextExtent("AAA").cx;
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const int index = static_cast<int>(dis->itemID);
    // An itemID of -1, as in an empty list, turns negative here and skips the item, while the
    // focus frame below can still be drawn.
    if (index >= 0 && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        const bool enabled = IsWindowEnabled() != FALSE;
        COLORREF text = enabled ? GetSysColor(COLOR_WINDOWTEXT) : kGreyText;
        COLORREF back = GetSysColor(COLOR_WINDOW);
        if (text == back)
            text = kLightGreyText;
        if (enabled && (dis->itemState & ODS_SELECTED)) {
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            back = GetSysColor(COLOR_HIGHLIGHT);
        }
        const COLORREF oldText = dc.SetTextColor(text);
        const COLORREF oldBack = dc.SetBkColor(back);
        const int oldMode = dc.SetBkMode(OPAQUE);
        const UINT oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
        // The whole item on the background, the text over it.
        dc.FillSolidRect(&item, back);
        const LONG height = item.bottom - item.top;
        // A font taller than the item would give a negative offset, so it is held at 0. Height 20
        // with a 16 high font gives 2.
        dc.TextOut(item.left + sw, item.top + std::max<LONG>(0, (height - tm.tmHeight) / 2), GetText(index));
        dc.SetTextAlign(oldAlign);
        dc.SetBkMode(oldMode);
        dc.SetBkColor(oldBack);
        dc.SetTextColor(oldText);

        const Record* r = RecordOf(dis->itemData);
        const LONG bar = r ? r->width : 0;
        // Centres the bar: width 3 in a 16 high item gives (16 - 3) / 2 = 6, so it covers rows 6
        // to 8. Without a record the rectangle has no height.
        const LONG top = item.top + (height - bar) / 2;
        const RECT sample{item.left, top, item.left + sw, top + bar};
        dc.FillSolidRect(&sample, r ? r->color : 0);
    }
    if (dis->itemAction & ODA_FOCUS) {
        CPen dotted(PS_DOT, 1, GetSysColor(COLOR_WINDOWTEXT));
        CPen* old = dc.SelectObject(&dotted);
        dc.MoveTo(item.left, item.top);
        dc.LineTo(item.right - 1, item.top);
        dc.LineTo(item.right - 1, item.bottom - 1);
        dc.LineTo(item.left, item.bottom - 1);
        dc.LineTo(item.left, item.top);
        dc.SelectObject(old);
    }
    dc.Detach();
}
