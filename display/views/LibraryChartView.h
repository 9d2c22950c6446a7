#pragma once
// What the contour and ship-track views share: the whole view is one chart
// window of the charting library, which follows the view's size, and the
// first update is the initial-update hint. The views draw nothing
// themselves: the chart covers them and paints itself.

#include "options/Options.h"
#include "platform/ui/View.h"

class CLibraryChartView : public CView {
public:
    void OnInitialUpdate() override { OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr); }

protected:
    void OnSize(UINT type, int cx, int cy) override
    {
        CView::OnSize(type, cx, cy);
        ResizeChart(cx, cy);
    }
    // The chart takes the view's client size.
    virtual void ResizeChart(int cx, int cy) = 0;
};
