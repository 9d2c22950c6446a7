/*
 * Holds the state that components and their fonts share and turns changes to it into requests to
 * the owner window. Setters that can alter the size of the text or its visibility ask for a new
 * layout, while colour setters repaint one rectangle. Loading writes the fields directly and asks
 * for neither. For drawing, a logical font becomes a device font made for the context at hand,
 * selected only for as long as it is needed.
 */
#include "plotra/ComponentData.h"

#include "platform/ui/Desktop.h"
#include "plotra/BaseChart.h"
#include "plotra/PlotraApp.h"

#include <algorithm>
#include <cstring>

namespace Plotra {

CChartFont::CChartFont(_IWnd* owner, const RECT* rect, int size, int escapement, int orientation, int weight,
                       const char* faceName, COLORREF color)
    : m_pOwner(owner), m_pRect(rect), m_color(color)
{
    m_logFont.lfHeight = size;
    m_logFont.lfEscapement = escapement;
    m_logFont.lfOrientation = orientation;
    m_logFont.lfWeight = weight;
    // Goes through the setter, so making a font already asks a non-null owner for a new layout.
    SetFaceName(faceName);
}

void CChartFont::SetSize(int tenths)
{
    m_logFont.lfHeight = std::clamp<LONG>(tenths, -kMaxFontSize, kMaxFontSize);
    if (m_pOwner)
        m_pOwner->InvalidateLayout();
}

void CChartFont::SetWeight(int weight)
{
    m_logFont.lfWeight = weight;
    if (m_pOwner)
        m_pOwner->InvalidateLayout();
}

void CChartFont::SetFaceName(const char* face)
{
    // Cleared first, so a null face leaves an empty name instead of the old one.
    std::memset(m_logFont.lfFaceName, 0, sizeof m_logFont.lfFaceName);
    if (face)
        std::strncpy(m_logFont.lfFaceName, face, kFaceNameChars);
    if (m_pOwner)
        m_pOwner->InvalidateLayout();
}

void CChartFont::SetColor(COLORREF color)
{
    m_color = color;
    // A colour moves no text, so a repaint is enough; the rectangle is read through the pointer
    // and is thus the component's current one.
    if (m_pOwner)
        m_pOwner->InvalidateRect(m_pRect);
}

bool CChartFont::Load(IStream* stream)
{
    // Read into a local block, so a failed load leaves the font as it was.
    FontBlock block;
    if (!LoadFontBlock(stream, block))
        return false;
    m_logFont = block.logFont;
    m_color = block.color;
    return true;
}

bool CChartFont::Save(IStream* stream) { return SaveFontBlock(stream, FontBlock{m_logFont, m_color}); }

BOOL CChartFont::CreateGdiFont(CDC* dc, ::CFont& font) const { return font.CreatePointFontIndirect(&m_logFont, dc); }

SIZE CChartFont::GetTextExtent(CDC* dc, const std::string& text) const
{
    ::CFont font;
    CreateGdiFont(dc, font);
    ::CFont* old = dc->SelectObject(&font);
    const SIZE extent = dc->GetTextExtent(text);
    // The local font must leave the context before it is destroyed on return.
    if (old)
        dc->SelectObject(old);
    return extent;
}

COLORREF CChartFont::GetColorForDC(CDC* dc) const
{
    if (IsMonochromeDC(dc))
        return RGB(0, 0, 0);
    // The default is resolved at each call, so the text follows a change of the system colour.
    return m_color == kDefaultColor ? GetSysColor(COLOR_WINDOWTEXT) : m_color;
}

CComponentData::CComponentData(CBaseChart* chart, UINT nameId) : m_pChart(chart), m_nNameId(nameId) {}

// The conversion to the base needs the full chart type, which the header only declares; a null
// chart stays null, hence the callers' tests.
_IWnd* CComponentData::Owner() const { return m_pChart; }

void CComponentData::SetBackgroundColor(COLORREF color)
{
    m_bkColor = color;
    if (_IWnd* owner = Owner())
        owner->InvalidateRect(&m_rect);
}

bool CComponentData::Load(IStream* stream) { return LoadComponentBlock(stream, m_bkColor); }

bool CComponentData::Save(IStream* stream) { return SaveComponentBlock(stream, m_bkColor); }

bool CComponentData::BeginDraw(CDC* dc)
{
    if (dc->IsPrinting())
        return false;
    CRgn region;
    region.CreateRectRgnIndirect(&m_rect);
    // The clip stays on the context after the return; the result tells the caller that it is
    // there.
    dc->SelectClipRgn(&region);
    if (m_bkColor != kDefaultColor)
        dc->FillSolidRect(&m_rect, m_bkColor);
    return true;
}

// The font keeps the address of this object's rectangle, so a colour change repaints the whole
// component.
CTextComponentData::CTextComponentData(CBaseChart* chart, UINT nameId, int position, int size, int escapement,
                                       int orientation, int weight, const char* faceName, COLORREF color)
    : CComponentData(chart, nameId), m_nPosition(position),
      m_font(chart, &m_rect, size, escapement, orientation, weight, faceName, color)
{
}

bool CTextComponentData::Load(IStream* stream)
{
    TextDataBlock block;
    if (!LoadTextDataBlock(stream, block))
        return false;
    // Fields are set only after the whole block was read, past the setters.
    m_bkColor = block.background;
    m_font.m_logFont = block.font.logFont;
    m_font.m_color = block.font.color;
    m_bVisible = block.visible;
    return true;
}

bool CTextComponentData::Save(IStream* stream)
{
    return SaveTextDataBlock(stream, TextDataBlock{m_bkColor, FontBlock{m_font.m_logFont, m_font.m_color}, m_bVisible});
}

void CTextComponentData::SetVisible(bool visible)
{
    m_bVisible = visible;
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

CTextDrawState::CTextDrawState(CDC* dc, const CChartFont& font) : m_pDC(dc)
{
    m_nOldMode = dc->SetBkMode(TRANSPARENT);
    m_oldColor = dc->SetTextColor(font.GetColorForDC(dc));
    font.CreateGdiFont(dc, m_font);
    m_pOldFont = dc->SelectObject(&m_font);
}

// The body runs before the font member is destroyed, so the old font is back in the context by
// then; the context must outlive this object.
CTextDrawState::~CTextDrawState()
{
    if (m_pOldFont)
        m_pDC->SelectObject(m_pOldFont);
    m_pDC->SetTextColor(m_oldColor);
    m_pDC->SetBkMode(m_nOldMode);
}

} // namespace Plotra
