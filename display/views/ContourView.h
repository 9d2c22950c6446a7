#pragma once
// The contour view: the horizontal water-velocity magnitude of one band as
// a colour contour over ensembles and depth. Every new ensemble number adds
// one profile at the right-hand end, its cells the magnitudes of its depth
// cells in m/s, placed at their true depths. The frame gives the view its
// band; the feeds announce ensembles, or a playback document hands out its
// current one. GUI thread only.

#include "core/Ens.h"
#include "display/charts/ChartContour.h"
#include "display/DisplayTypes.h"
#include "display/views/LibraryChartView.h"

class IChartFrame;
class COstrelDoc;

class CContourView : public CLibraryChartView {
public:
    // The chart window's control id inside the view.
    static constexpr UINT CHART_ID = 1;
    // Most cells of a profile.
    static constexpr int MAX_CELLS = 256;

    CContourView();
    ~CContourView() override;

    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;
    LRESULT OnNewEnsemble(WPARAM wParam, LPARAM lParam) override;

    // The ensemble number of `ens` (bits 16 to 23 from the variable
    // leader's byte 11 above its word at 2); -1 without a variable leader.
    static LONG EnsembleNumberOf(CEns& ens, BOOL firstSet);

    CChartContour m_chart;
    DisplayBand m_nBand = DISPLAY_BAND_BB;
    BOOL m_bInitialized = FALSE;
    // The ensemble as taken, without a reference velocity subtracted.
    CEns m_ens;
    LONG m_nLastEnsemble = -1;

protected:
    BOOL CreateChart() override;
    void ResizeChart(int cx, int cy) override;

private:
    void Reinitialize();
    void SetTitle();
    void SetAxisLabels();
    BOOL HasContourData();
    // The band's fixed leader in m_ens says the transducer faces up.
    bool IsUpLooking(BOOL firstSet);
    void SetDepthRange(IChartFrame& frame);
    void ResetData();
    // Adds the profile of m_ens with the reference subtracted on a copy.
    void AddShownProfile(IChartFrame& frame);

    // What the last profile's X was: the ensemble number, moved on past a
    // restart of the numbering while collecting.
    double m_dLastX = 0.0;
    double m_dXOffset = 0.0;
    CEns m_ensShown;
};
