#pragma once
// The texts around the plot area: the title and the X axis labels written
// across, the Y axis labels written upward. Each takes a strip as deep as
// its text beside what is placed already. A text written across is centred
// over its strip, but never runs past the chart's sides: one wider than the
// strip widens its rectangle, moved inward as far as the chart's edge.

#include "plotra/Component.h"
#include "plotra/ComponentData.h"
#include "plotra/Interfaces.h"

#include <string>

namespace Plotra {

// The rectangle a row of text `width` wide takes in `strip`, a strip across
// the chart that centres it at `left`: the strip itself when the row fits in
// it, else the strip widened to the row, moved inward just as far as keeps
// it within the sides of `page`. A row wider than the page starts at its
// left edge, so that its beginning reads, and is cut at its right.
RECT KeepRowInPage(const RECT& strip, LONG left, LONG width, const RECT& page);

class CTextComponent : public CTextComponentData, public ITextComponent, public _IComponent {
public:
    // 10 point Arial, across.
    CTextComponent(CBaseChart* chart, UINT nameId, int position);

    // ITextComponent and CTextComponentData
    void SetVisible(bool visible) override { CTextComponentData::SetVisible(visible); }
    void SetBackgroundColor(COLORREF color) override { CComponentData::SetBackgroundColor(color); }
    // Relayouts, also when unchanged.
    void SetText(const char* text) override;
    bool IsVisible() override { return m_bVisible; }
    COLORREF GetBackgroundColor() override { return m_bkColor; }
    const char* GetText() override { return m_strText.c_str(); }
    CChartFont* GetFont() override { return &m_font; }

    // _IComponent
    void Layout(LayoutContext* context) override;
    void Draw(CDC* dc) override;
    CPropertyPage* CreatePropertyPage() override { return nullptr; }
    // The text data block; the text itself is not kept.
    bool Load(IStream* stream, DWORD flags) override;
    bool Save(IStream* stream, DWORD flags) override;
    using CTextComponentData::Load;
    using CTextComponentData::Save;

    // Centred on one line in the rectangle, prefix characters as they are;
    // from its left edge when wider than the rectangle.
    virtual void DrawText(CDC* dc);

    std::string m_strText;

protected:
    // For the vertical label's font.
    CTextComponent(CBaseChart* chart, UINT nameId, int position, int escapement);
};

// Written at 90 degrees, reading from bottom to top.
class CVerticalTextComponent : public CTextComponent {
public:
    CVerticalTextComponent(CBaseChart* chart, UINT nameId, int position);

    // Centred in the rectangle; nothing in a rectangle less than a pixel
    // wide or high.
    void DrawText(CDC* dc) override;
};

} // namespace Plotra
