#pragma once
// The profile view: one profile chart of the newest ensemble of its feed
// (velocity, data quality, vertical-beam quality or velocity) for one band.
// The frame gives it its band, chart kind, title and fallback range; the
// view sets the chart up from the first usable ensemble, with the frame's
// shared scales, and redraws it for every ensemble after that; out of sight
// it keeps the newest ensemble and draws it when it comes into sight. GUI
// thread only.

#include "core/Ens.h"
#include "display/charts/ChartEns.h"
#include "display/views/ProfileScales.h"
#include "platform/ui/ShownFill.h"
#include "platform/ui/View.h"

class IChartFrame;
class COstrelDoc;

class CProfileView : public CView {
public:
    // Graph-bar radio "Profiles", the target the frames give profile views.
    static constexpr int GRAPH_TARGET_PROFILES = 1067;

    CProfileView();
    ~CProfileView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;
    // Activation (the view takes the focus, also by a click on its chart):
    // the frame's Graph bar targets this view's charts.
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);

    // The chart reads the units of `frame` from now on.
    void PointUnitsAt(IChartFrame& frame);
    // wParam: the view-feed thread that posted it, or null to take the
    // document's current ensemble. Returns 0.
    LRESULT OnNewEnsemble(WPARAM wParam, LPARAM lParam);

    // The ensemble as the chart shows it: the view's copy with the display
    // reference velocity subtracted. The Graph-bar moves and zooms replot it.
    CEns& GetShownEnsemble() { return m_ensShown; }
    // The shown copy waits for the view to come into sight.
    bool IsPlotPending() const { return m_shownPlot.IsPending(); }

    CChartEns m_chart;
    int m_nBand = 0;
    BOOL m_bChartReady = FALSE;
    // The ensemble as taken from the feed, without a reference subtracted.
    CEns m_ens;
    int m_nChartKind = 0;
    std::string m_strTitle;
    // Half-width of the velocity axis of a chart that cannot be set up; 0
    // leaves it to the kind (velocity 3000, counts 256, vertical beam 1).
    double m_dFallbackRange = 0.0;
    int m_nGraphTarget = GRAPH_TARGET_PROFILES;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void OnSetFocus(CWnd* oldWnd) override;

private:
    IChartFrame* GetChartFrame() const;
    COstrelDoc* GetOstrelDoc() const;
    // The profile set of the view's band holds what the chart kind shows.
    bool HasKindData(IChartFrame& frame);
    void InitChart(IChartFrame& frame);
    // Makes the shown copy of m_ens (reference subtracted) and plots it,
    // at once or when the view comes into sight.
    void PlotShown();
    // The next usable ensemble sets the chart up again.
    void ResetChart(IChartFrame* frame);
    std::string ReferenceCaption() const;
    double FallbackRange() const;

    CEns m_ensShown;
    CShownFill m_shownPlot;
};
