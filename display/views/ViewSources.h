#pragma once
// What the tables and the profile list ask of their surroundings: the child
// frame (which band's data the ensembles carry, and the display units), the
// display feed that announced an ensemble. The frames and the feeds answer
// through these interfaces; a view without a frame shows the first profile
// set in metres and mm/s.

#include "display/frames/DisplayTypes.h" // DISPLAY_BAND_*
#include "platform/Types.h"

class CEns;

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
class CView;

// The frame around a view, when it answers as a view frame.
IViewFrame* FindViewFrame(const CView& view);
// The newest ensemble of the feed in wParam or, without a feed, the current
// ensemble of a playback document; false (the ensemble unchanged) when
// there is neither.
bool TakeViewEnsemble(WPARAM feed, CDocument* doc, CEns& ens);
// Whether the first profile set carries the band, as the frame says; the
// first set without a frame.
BOOL IsViewBandInFirstSet(const IViewFrame* frame, int band);
BOOL IsViewBandMissing(const IViewFrame* frame, int band);
