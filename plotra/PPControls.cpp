/*
 * Supplies the number field, colour swatch, colour check list and colour chooser that property
 * pages are built from. A number field needs its mode and range set before its typing limit is
 * worked out, because the limit depends on both. Reading a field reports bad text through a flag,
 * while writing one limits the value to the range instead. The swatch pushes its stored state to
 * the control again after each change.
 */
#include "plotra/PPControls.h"

#include "platform/ui/ColorDialog.h"
#include "platform/ui/DC.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

// --- CNumEdit ---

CNumEdit::CNumEdit(double minimum, double maximum, bool decimals)
    : m_dMin(std::min(minimum, maximum)), m_dMax(std::max(minimum, maximum)), m_bDecimal(decimals)
{
}

BOOL CNumEdit::SubclassDlgItem(int id, CDialog* parent)
{
    if (!parent || !Attach(parent->GetDlgItem(id)))
        return FALSE;
    // The filter reads m_bDecimal at each key, so SetDecimal may follow the binding. It holds
    // this, so the field must stay where it is while the filter is installed.
    SetCharFilter([this](unsigned char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '\b' || (c == '.' && m_bDecimal);
    });
    return TRUE;
}

void CNumEdit::SetRange(double a, double b)
{
    m_dMin = std::min(a, b);
    m_dMax = std::max(a, b);
}

void CNumEdit::LimitText()
{
    if (m_bDecimal) {
        CEdit::LimitText(17);
        return;
    }
    // The range 0 to 32 gives lengths 1 and 2, so two characters can be typed. A later SetRange
    // does not renew the limit.
    char low[32], high[32];
    std::snprintf(low, sizeof low, "%ld", static_cast<long>(m_dMin));
    std::snprintf(high, sizeof high, "%ld", static_cast<long>(m_dMax));
    CEdit::LimitText(static_cast<int>(std::max(std::string(low).size(), std::string(high).size())));
}

double CNumEdit::GetValue(bool* error) const
{
    if (error)
        *error = true;
    if (!IsAttached())
        return 0.0;
    const std::string text = GetWindowText();
    const char* start = text.c_str();
    char* end = nullptr;
    // The conversions set errno on overflow but do not clear it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    const double value = m_bDecimal ? std::strtod(start, &end) : static_cast<double>(std::strtol(start, &end, 10));
    // A lone "-" converts nothing and leaves end on the minus sign, so it fails; "1.5" in whole
    // mode stops at the point. In an empty field end already stands on the terminator, which
    // passes as 0.
    if (errno == ERANGE || *end != '\0' || value < m_dMin || value > m_dMax)
        return 0.0;
    if (error)
        *error = false;
    return value;
}

void CNumEdit::SetValue(double value, int decimals)
{
    value = std::clamp(value, m_dMin, m_dMax);
    if (!IsAttached())
        return;
    // The largest double takes 309 digits with %f; sign, point and nine decimals bring that to 320
    // characters.
    char text[400];
    if (m_bDecimal) {
        // A negative count becomes a huge unsigned number and so ends up as 9.
        const unsigned places = std::min(static_cast<unsigned>(decimals), 9u);
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(places), value);
        std::string s(text);
        // 2.500 becomes 2.5 and 3.000 becomes 3. Without decimals the zeros belong to the number:
        // 100 would shrink to 1.
        if (places != 0) {
            while (!s.empty() && s.back() == '0')
                s.pop_back();
            if (!s.empty() && s.back() == '.')
                s.pop_back();
        }
        SetWindowText(s);
        return;
    }
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    SetWindowText(text);
}

// --- CColorStatic ---

CColorStatic::CColorStatic() : m_color(GetSysColor(COLOR_WINDOW)) {}

BOOL CColorStatic::Attach(QWidget* control)
{
    if (!CStatic::Attach(control))
        return FALSE;
    Refresh();
    return TRUE;
}

void CColorStatic::SetColor(COLORREF color)
{
    m_color = color;
    Refresh();
}

void CColorStatic::SetUseDefault(bool useDefault)
{
    m_bUseDefault = useDefault;
    Refresh();
}

// The mask keeps the inverse within the 24 colour bits: 0xFF8000 gives the text colour 0x007FFF.
void CColorStatic::Refresh()
{
    if (m_bUseDefault)
        SetColors(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
    else
        SetColors(m_color, ~m_color & 0xFFFFFF);
}

// --- CColorsCheckListBox ---

void CColorsCheckListBox::DrawItem(LPDRAWITEMSTRUCT draw)
{
    const int item = static_cast<int>(draw->itemID);
    // An empty list can ask for drawing with item -1, and a change of focus alone repaints
    // nothing.
    if (item < 0 || !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC context;
    context.Attach(draw->hDC);
    CDC* dc = &context;
    const bool enabled = IsWindowEnabled() && IsEnabled(item) && !(draw->itemState & ODS_DISABLED);
    const COLORREF background = enabled ? static_cast<COLORREF>(draw->itemData) : RGB(0xC0, 0xC0, 0xC0);
    const COLORREF oldText = dc->SetTextColor(enabled ? RGB(0, 0, 0) : RGB(0x80, 0x80, 0x80));
    const COLORREF oldBk = dc->SetBkColor(background);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const RECT& r = draw->rcItem;
    dc->FillSolidRect(&r, background);
    const int mode = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(r.left, r.top + std::max<LONG>(0, (r.bottom - r.top - tm.tmHeight) / 2), GetText(item));
    dc->SetBkMode(mode);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBk);
    context.Detach();
}

bool ChooseColorFor(CWnd* parent, COLORREF current, COLORREF& chosen)
{
    COLORREF custom[kCustomColorCount];
    custom[0] = current;
    std::fill(custom + 1, custom + kCustomColorCount, RGB(0xFF, 0xFF, 0xFF));
    CColorDialog dialog(current, 0, parent);
    dialog.m_cc.lpCustColors = custom;
    // Confirming the current colour counts as no change, and chosen is then left untouched.
    if (dialog.DoModal() != IDOK || dialog.GetColor() == current)
        return false;
    chosen = dialog.GetColor();
    return true;
}
