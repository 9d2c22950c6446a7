#pragma once
// What every component of a chart has (owner, name, rectangle, background),
// what the text components and legends add (position, visibility, font),
// and the library's font, which keeps its size in tenths of a point and is
// made for each context it draws on.

#include "platform/Stream.h"
#include "platform/Types.h"
#include "platform/ui/DC.h"
#include "plotra/Component.h"
#include "plotra/Interfaces.h"
#include "plotra/SettingsBlocks.h"

#include <string>

namespace Plotra {

class CBaseChart;

// Named apart from the platform's CFont, which it makes for a context.
class CChartFont : public IFont {
public:
    // `rect` is the rectangle repainted when the colour changes.
    CChartFont(_IWnd* owner, const RECT* rect, int size, int escapement, int orientation, int weight,
               const char* faceName, COLORREF color);
    virtual ~CChartFont() = default;
    CChartFont(const CChartFont&) = delete;
    CChartFont& operator=(const CChartFont&) = delete;

    void SetSize(int tenths) override;
    void SetWeight(int weight) override;
    void SetFaceName(const char* face) override;
    void SetColor(COLORREF color) override;
    int GetSize() override { return m_logFont.lfHeight; }
    int GetWeight() override { return m_logFont.lfWeight; }
    const char* GetFaceName() override { return m_logFont.lfFaceName; }
    COLORREF GetColor() override { return m_color; }
    bool Load(IStream* stream) override;
    bool Save(IStream* stream) override;

    // The font for `dc`, its size turned into the context's pixels.
    BOOL CreateGdiFont(CDC* dc, ::CFont& font) const;
    // The size of `text` on `dc` in this font; the context keeps its own.
    SIZE GetTextExtent(CDC* dc, const std::string& text) const;
    // Black on a monochrome context, else the colour (-1: window text).
    COLORREF GetColorForDC(CDC* dc) const;
    const LOGFONT& GetLogFont() const { return m_logFont; }

    _IWnd* m_pOwner;
    const RECT* m_pRect;
    // lfHeight in tenths of a point.
    LOGFONT m_logFont;
    COLORREF m_color;
};

class CComponentData {
public:
    CComponentData(CBaseChart* chart, UINT nameId);
    virtual ~CComponentData() = default;
    CComponentData(const CComponentData&) = delete;
    CComponentData& operator=(const CComponentData&) = delete;

    // -1 for none; repaints the component.
    virtual void SetBackgroundColor(COLORREF color);
    virtual COLORREF GetBackgroundColor() { return m_bkColor; }
    // The rectangle of the last layout.
    virtual const RECT* GetRect() { return &m_rect; }
    // The component data block.
    virtual bool Load(IStream* stream);
    virtual bool Save(IStream* stream);

    // The owner, asked for relayouts and repaints.
    _IWnd* Owner() const;
    UINT GetNameId() const { return m_nNameId; }

    CBaseChart* m_pChart;
    // String id of the name the property pages list the component under.
    UINT m_nNameId;
    RECT m_rect{};
    COLORREF m_bkColor = kDefaultColor;

protected:
    // Clips a screen context to the rectangle and fills the background
    // when there is one; a printed page is neither clipped nor filled.
    // Returns whether it clipped.
    bool BeginDraw(CDC* dc);
};

class CTextComponentData : public CComponentData {
public:
    CTextComponentData(CBaseChart* chart, UINT nameId, int position, int size, int escapement, int orientation,
                       int weight, const char* faceName, COLORREF color);

    // The text data block.
    bool Load(IStream* stream) override;
    bool Save(IStream* stream) override;
    // Relayouts, also when unchanged.
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() { return m_bVisible; }
    virtual CChartFont* GetFont() { return &m_font; }

    // POSITION_HORIZONTAL and POSITION_BEFORE.
    int m_nPosition;
    bool m_bVisible = true;
    CChartFont m_font;
};

// Selects a context's text colour, transparent background and a font made
// for it, and puts back what was there when it ends.
class CTextDrawState {
public:
    CTextDrawState(CDC* dc, const CChartFont& font);
    ~CTextDrawState();
    CTextDrawState(const CTextDrawState&) = delete;
    CTextDrawState& operator=(const CTextDrawState&) = delete;

private:
    CDC* m_pDC;
    ::CFont m_font;
    ::CFont* m_pOldFont;
    int m_nOldMode;
    COLORREF m_oldColor;
};

} // namespace Plotra
