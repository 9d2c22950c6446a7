#pragma once
// What the views ask of their surroundings: the child frame (which band's
// data the ensembles carry, the display units; for the charts also the
// scales and bars they share), the display feed that announced an ensemble.
// The frames and the feeds answer through these interfaces, so that no view
// knows a frame class; a view without a frame shows the first profile set
// in metres and mm/s.

#include "display/DisplayTypes.h" // DISPLAY_BAND_*, ProfileChartScales
#include "platform/Types.h"

class CEns;
class CView;

class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // The ensembles carry no data of that band: the view is left alone.
    virtual BOOL IsBandMissing(int band) const = 0;
    // The band's data are the first profile set of the ensembles.
    virtual BOOL IsBandInFirstSet(int band) const = 0;
    // 0 mm/s, 1 m/s, 2 knots, 3 ft/s; and 0 m, 1 cm, 2 ft, 3 fathom.
    virtual int GetVelocityUnit() const = 0;
    virtual int GetDepthUnit() const = 0;
};

// What the chart views (profiles, contours, ship tracks) ask of their frame
// besides the bands: what the frame's charts share, and its Graph bar.
class IChartFrame : public IViewFrame {
public:
    // The units every chart of the frame shows; a chart may keep the
    // reference while it lives (the frame outlives its views).
    virtual int& SharedVelocityUnit() = 0;
    virtual int& SharedDepthUnit() = 0;
    // The depth and value ranges of the frame's profile charts; while they
    // are not from data, the next ensemble sets them.
    virtual ProfileChartScales& GetProfileChartScales() = 0;
    virtual BOOL AreScalesFromData() const = 0;
    virtual void SetScalesFromData(BOOL fromData) = 0;
    // Makes `view` the frame's active view; the view active before.
    virtual CView* SwapActiveView(CView* view) = 0;
    // Checks the Graph bar's radio of the chart that became active.
    virtual void SetGraphBarTarget(int controlId) = 0;
    // "Keep on screen" of the Graph bar is ticked.
    virtual BOOL IsKeepOnScreen() const = 0;
};

// The feed that posts WM_NEW_ENSEMBLE with itself, as this interface's
// pointer, in wParam (FeedParam); views read it back with FeedFromParam.
class IEnsembleFeed {
public:
    virtual ~IEnsembleFeed() = default;
    // Copies the newest ensemble under the feed's lock (GUI thread).
    virtual void TakeEnsemble(CEns& ens) = 0;
};

inline WPARAM FeedParam(IEnsembleFeed* feed)
{
    return reinterpret_cast<WPARAM>(feed);
}

inline IEnsembleFeed* FeedFromParam(WPARAM wParam)
{
    return reinterpret_cast<IEnsembleFeed*>(wParam);
}

// A view that a display feed serves. When the feed of its kind has ended,
// the frame tells it (CChildFrame::ResetViews): a table forgets the
// ensemble it holds; views without this interface keep what they show.
class IFeedView {
public:
    virtual ~IFeedView() = default;
    virtual void OnFeedEnded() {}
};

// A ship-track view as the frames drive it: the Graph bar's move, zoom and
// stick buttons, "Keep on screen" and the Chart menu's legends.
class IShipTrackChart {
public:
    virtual ~IShipTrackChart() = default;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    // Axis 0 runs east, axis 1 north.
    virtual void StepForward(int axis) = 0;
    virtual void StepBack(int axis) = 0;
    virtual void EnlargeSticks() = 0;
    virtual void ShrinkSticks() = 0;
    // The stick and line legends.
    virtual void ToggleLegends() = 0;
    // Brings the current ship position into view.
    virtual void KeepPositionOnScreen() = 0;
};

class CDocument;

// The frame around a view, when it answers as a view frame.
IViewFrame* FindViewFrame(const CView& view);
// The frame around a chart view, when it answers as a chart frame.
IChartFrame* FindChartFrame(const CView& view);
// The newest ensemble of the feed in wParam or, without a feed, the current
// ensemble of a playback document; false (the ensemble unchanged) when
// there is neither.
bool TakeViewEnsemble(WPARAM feed, CDocument* doc, CEns& ens);
// Whether the first profile set carries the band, as the frame says; the
// first set without a frame.
BOOL IsViewBandInFirstSet(const IViewFrame* frame, int band);
BOOL IsViewBandMissing(const IViewFrame* frame, int band);
