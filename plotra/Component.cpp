/*
 * Grows the rectangle occupied so far in a layout pass and finds the next strip outside it;
 * PlaceStrip leaves the context alone, so until its result goes to Occupy, another strip on that
 * side starts at the same edge.
 */
#include "plotra/Component.h"

#include "plotra/PlotArea.h"
#include "plotra/Resource.h"

#include <algorithm>

namespace Plotra {

void Occupy(LayoutContext* context, const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    RECT& o = context->rcOccupied;
    // Nothing is placed yet: uniting with an empty rectangle at 0,0 would stretch the result to
    // that corner.
    if (o.right <= o.left || o.bottom <= o.top) {
        o = rect;
        return;
    }
    o = RECT{std::min(o.left, rect.left), std::min(o.top, rect.top), std::max(o.right, rect.right),
             std::max(o.bottom, rect.bottom)};
}

RECT PlaceStrip(const LayoutContext* context, int position, int thickness)
{
    const RECT& plot = *context->pPlotArea->GetRect();
    const RECT& o = context->rcOccupied;
    RECT r = plot;
    if (position & POSITION_HORIZONTAL) {
        // With the plot at 100 to 500 and 60 to 520 occupied, the overhangs are 40 and 20, so the
        // strip runs from 80 to 520.
        const LONG widen = std::min(plot.left - o.left, o.right - plot.right);
        r.left -= widen;
        r.right += widen;
        if (position & POSITION_BEFORE) {
            r.top = o.top - thickness;
            r.bottom = o.top;
        } else {
            r.top = o.bottom;
            r.bottom = o.bottom + thickness;
        }
    } else {
        const LONG heighten = std::min(plot.top - o.top, o.bottom - plot.bottom);
        r.top -= heighten;
        r.bottom += heighten;
        if (position & POSITION_BEFORE) {
            r.left = o.left - thickness;
            r.right = o.left;
        } else {
            r.left = o.right;
            r.right = o.right + thickness;
        }
    }
    return r;
}

} // namespace Plotra
