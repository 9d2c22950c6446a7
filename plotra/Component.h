#pragma once
// The library's inside: the owner interface through which components, fonts
// and data sets ask their window for work, and the interface of the
// components a chart is made of.

#include "platform/Stream.h"
#include "platform/Types.h"

class CDC;
class CPropertyPage;

namespace Plotra {

class CBaseChart;
class CPlotArea;

class _IWnd {
public:
    // The layout is stale: the whole window repaints and lays out anew.
    virtual void InvalidateLayout() = 0;
    // Repaints one rectangle (background erased) without a new layout.
    virtual void InvalidateRect(const RECT* rect) = 0;
    // Keeps the index of the property page last shown in the profile.
    virtual void SaveLastPropertyPage(int page) = 0;

protected:
    ~_IWnd() = default;
};

// What every component of one layout pass is given.
struct LayoutContext {
    // The page: the client area less the toolbar, or the printable page.
    const RECT* pPage = nullptr;
    CPlotArea* pPlotArea = nullptr;
    // The context the chart will be drawn on, to measure text.
    CDC* pDC = nullptr;
    // The union of the rectangles placed so far in this pass.
    RECT rcOccupied{};
    CBaseChart* pChart = nullptr;
    int nPass = 0;
    bool bRepeat = true;
};

class _IComponent {
public:
    // The chart owns its components and deletes them through this.
    virtual ~_IComponent() = default;
    virtual void Layout(LayoutContext* context) = 0;
    virtual void Draw(CDC* dc) = 0;
    // A new page for the chart's sheet, or null.
    virtual CPropertyPage* CreatePropertyPage() = 0;
    virtual bool Load(IStream* stream, DWORD flags) = 0;
    virtual bool Save(IStream* stream, DWORD flags) = 0;
};

// Unites `rect` into the occupied rectangle; an empty one adds nothing.
void Occupy(LayoutContext* context, const RECT& rect);

// The strip `thickness` pixels deep that a text component or a legend at
// `position` (POSITION_HORIZONTAL, POSITION_BEFORE) takes outside what is
// occupied: along the plot, as long as the plot plus the smaller of the
// overhangs already placed on its two ends.
RECT PlaceStrip(const LayoutContext* context, int position, int thickness);

} // namespace Plotra
