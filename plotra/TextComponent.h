#pragma once
// The texts around the plot area: the title and the X axis labels written
// across, the Y axis labels written upward. Each takes a strip as deep as
// its text beside what is placed already.

#include "plotra/Component.h"
#include "plotra/ComponentData.h"
#include "plotra/Interfaces.h"

#include <string>

namespace Plotra {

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

    // Centred on one line in the rectangle, prefix characters as they are.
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
