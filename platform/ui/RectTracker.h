#pragma once
// A rubber band dragged with the mouse: from a point where the left button
// went down until it comes up. Escape, a right click or a drag that ends
// where it began gives no rectangle.

#include "platform/ui/Wnd.h"

class CRectTracker {
public:
    enum StyleFlags { solidLine = 1, dottedLine = 2 };
    // The corner handle that a rubber band moves.
    static constexpr int hitBottomRight = 2;

    CRectTracker() = default;
    CRectTracker(const RECT* rect, UINT style);
    virtual ~CRectTracker() = default;

    // Tracks the band in `wnd`'s client coordinates, anchored at `point`;
    // m_rect holds it as dragged (with `allowInvert`, its corners may come
    // in either order). TRUE when the mouse moved and the band is not empty.
    BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);

    RECT m_rect;
    UINT m_nStyle = solidLine;

protected:
    // Called with the band after every move of its corner `handle`.
    virtual void AdjustRect(int handle, RECT* rect);
};
