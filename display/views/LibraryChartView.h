#pragma once
// What the contour and ship-track views share: the whole view is one chart
// window of the charting library, made with the view and following its
// size; the first update is the initial-update hint, and the display feeds'
// WM_NEW_ENSEMBLE goes to OnNewEnsemble. The views draw nothing themselves:
// the chart covers them and paints itself.

#include "core/WindowMessages.h"
#include "options/Options.h"
#include "platform/ui/View.h"

class IChartFrame;
class COstrelDoc;

class CLibraryChartView : public CView {
public:
    CLibraryChartView()
    {
        MapMessage(WM_NEW_ENSEMBLE, [this](WPARAM wParam, LPARAM lParam) { return OnNewEnsemble(wParam, lParam); });
    }

    void OnInitialUpdate() override { OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr); }
    // wParam: the display feed that posted it (FeedParam), or 0 to take the
    // playback document's current ensemble. Returns 0.
    virtual LRESULT OnNewEnsemble(WPARAM wParam, LPARAM lParam) = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        if (CView::OnCreate(cs) == -1)
            return -1;
        return CreateChart() ? 0 : -1;
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        CView::OnSize(type, cx, cy);
        ResizeChart(cx, cy);
    }
    // The chart window, empty until the view's first size.
    virtual BOOL CreateChart() = 0;
    // The chart takes the view's client size.
    virtual void ResizeChart(int cx, int cy) = 0;

    IChartFrame* GetChartFrame() const;
    COstrelDoc* GetOstrelDoc() const;
    // The title's caption of the reference velocity `select` (the options'
    // RefVelSelect), "" outside the known ones.
    static const char* ReferenceCaption(int select);
};
