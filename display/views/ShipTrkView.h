#pragma once
// The ship-track view: the path of the ship in plan view, one point per
// ensemble, with up to six current sticks at every point (the water
// velocity of chosen cells of the broad- and narrow-band profiles). The
// path comes from the navigation fixes (latitude and longitude, or east and
// north of the first fix) or is dead-reckoned from the bottom-track, the
// water-track or a profile layer's velocity. The frames hold the views in
// pairs per band, track 0 and track 1, each with its own options. GUI
// thread only.

#include "app/ChildFrameInterface.h"
#include "core/Ens.h"
#include "display/charts/ChartSeries.h"
#include "display/DisplayTypes.h"
#include "display/views/LibraryChartView.h"
#include "display/views/ViewSources.h"

#include <array>
#include <string>

class IChartFrame;
class COptions;
class COstrelDoc;

class CShipTrkView : public CLibraryChartView, public IShipTrackView, public IShipTrackChart {
public:
    CShipTrkView();
    ~CShipTrkView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;

    LRESULT OnNewEnsemble(WPARAM wParam, LPARAM lParam) override;
    // IShipTrackChart: the frames' Graph bar, "Keep on screen" (the ship
    // comes into view) and the Chart menu's legends act on the chart.
    void ZoomIn() override { m_chart.ZoomIn(); }
    void ZoomOut() override { m_chart.ZoomOut(); }
    void StepForward(int axis) override { m_chart.StepForward(axis); }
    void StepBack(int axis) override { m_chart.StepBack(axis); }
    void EnlargeSticks() override { m_chart.EnlargeSticks(); }
    void ShrinkSticks() override { m_chart.ShrinkSticks(); }
    void ToggleLegends() override { m_chart.ToggleLegends(); }
    void KeepPositionOnScreen() override;

    // IShipTrackView: a point was plotted since the track was last reset.
    bool HasTrackData() const override { return m_bTrackData; }

    CChartSeries m_chart;
    DisplayBand m_nBand = DISPLAY_BAND_BB;
    BOOL m_bInitialized = FALSE;
    // The ensemble as taken, without a reference velocity subtracted.
    CEns m_ens;
    int m_nTrack = 0;
    int m_nSource = 0;
    double m_dOriginLon = 0.0;
    double m_dOriginLat = 0.0;
    double m_dLastTime = 0.0;
    int m_nLastEnsemble = -1;
    // The stick codes that name the chart's stick lines, in line order.
    std::array<int, SHIP_TRACK_STICK_CODES> m_stickCodes{};
    int m_nStickCodes = 0;

    // The operations of the view's set-up and of one ensemble.
    void Reinitialize();
    void UpdateSourceAndUnit();
    void SetTitle();
    void SetAxisLabels();
    void SetStickNames();
    BOOL IsStickEnabled(int code) const;
    int GetStickBin(int code) const;
    BOOL HasShipTrackData();
    BOOL SetOrigin();
    BOOL SetupAxes();
    BOOL GetReferenceVelocity(double* u, double* v);
    BOOL GetShipPosition(double* x, double* y, double* refU, double* refV);
    void ConvertAxisUnits();
    void ConvertStickScale();
    void Recentre();
    void ResetData();

protected:
    BOOL CreateChart() override;
    void ResizeChart(int cx, int cy) override;

private:
    const COptions* Options() const;
    COptions* MutableOptions() const;
    BOOL IsBandInFirstSet() const;
    // The (u, v) of the stick of `code` on `ens`, in the velocity unit of
    // the options; (0, 0) without data.
    void GetStick(CEns& ens, int code, double& u, double& v) const;
    // Both, or none, of the stick codes, restricted by band.
    BOOL IsCodeInBand(int code) const;
    void ClearTrack();
    double TrackUnitFactorFromMetres() const;

    bool m_bTrackData = false;
    // The velocity unit of a view outside a child frame.
    int m_nOwnVelUnit = 0;
    // The ensemble shown: m_ens with the display reference subtracted.
    CEns m_ensShown;
};
