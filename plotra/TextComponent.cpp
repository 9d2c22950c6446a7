#include "plotra/TextComponent.h"

#include "platform/ui/DC.h"
#include "plotra/BaseChart.h"
#include "plotra/Resource.h"

#include <algorithm>

namespace Plotra {

namespace {

constexpr int kTextSize = 100; // tenths of a point
constexpr int kUpward = 900;   // tenths of a degree

} // namespace

RECT KeepRowInPage(const RECT& strip, LONG left, LONG width, const RECT& page)
{
    if (width <= strip.right - strip.left)
        return strip;
    left = std::max(std::min(left, page.right - width), page.left);
    RECT r = strip;
    r.left = std::min(r.left, left);
    r.right = std::max(r.right, std::min(left + width, page.right));
    return r;
}

CTextComponent::CTextComponent(CBaseChart* chart, UINT nameId, int position)
    : CTextComponent(chart, nameId, position, 0)
{
}

CTextComponent::CTextComponent(CBaseChart* chart, UINT nameId, int position, int escapement)
    : CTextComponentData(chart, nameId, position, kTextSize, escapement, escapement, FW_NORMAL, "Arial", kDefaultColor)
{
}

void CTextComponent::SetText(const char* text)
{
    m_strText = text ? text : "";
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

void CTextComponent::Layout(LayoutContext* context)
{
    if (!m_bVisible) {
        m_rect = RECT{};
        return;
    }
    const SIZE extent = m_font.GetTextExtent(context->pDC, m_strText);
    // Across or upward, the strip is as deep as the text is high.
    m_rect = PlaceStrip(context, m_nPosition, extent.cy);
    Occupy(context, m_rect);
    // Only the strip counts for what comes after; the text may reach
    // beyond it, as far as the chart's sides.
    if ((m_nPosition & POSITION_HORIZONTAL) && m_font.GetLogFont().lfEscapement == 0)
        m_rect = KeepRowInPage(m_rect, m_rect.left + (m_rect.right - m_rect.left - extent.cx) / 2, extent.cx,
                               *context->pPage);
}

void CTextComponent::Draw(CDC* dc)
{
    if (!m_bVisible)
        return;
    const bool clipped = BeginDraw(dc);
    {
        CTextDrawState state(dc, m_font);
        DrawText(dc);
    }
    if (clipped)
        dc->SelectClipRgn(nullptr);
}

void CTextComponent::DrawText(CDC* dc)
{
    RECT r = m_rect;
    const UINT across = dc->GetTextExtent(m_strText).cx > r.right - r.left ? DT_LEFT : DT_CENTER;
    dc->DrawText(m_strText, &r, across | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

bool CTextComponent::Load(IStream* stream, DWORD) { return CTextComponentData::Load(stream); }

bool CTextComponent::Save(IStream* stream, DWORD) { return CTextComponentData::Save(stream); }

CVerticalTextComponent::CVerticalTextComponent(CBaseChart* chart, UINT nameId, int position)
    : CTextComponent(chart, nameId, position, kUpward)
{
}

void CVerticalTextComponent::DrawText(CDC* dc)
{
    const LONG w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (w < 1 || h < 1)
        return;
    const SIZE extent = dc->GetTextExtent(m_strText);
    const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
    // Turned upward, the text's top faces left: its cell runs from x to the right.
    dc->TextOut(m_rect.left + w / 2 - extent.cy / 2, m_rect.top + h / 2, m_strText);
    dc->SetTextAlign(oldAlign);
}

} // namespace Plotra
