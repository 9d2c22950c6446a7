#pragma once
// What the documents ask of the child frames that show them: the display
// feeds of the three view kinds, the view lists, the profile chart scales,
// the display units, the kinds of profile data and the processing text. The
// display frames implement IChildFrame next to their CMDIChildWnd base; the
// document finds it on the frame of its first view. Everything here runs on
// the GUI thread.
//
// The playback frame also receives WM_DATA_KINDS, sent by the playback
// document when it has opened a file: wParam the DataKindCode of the first
// ensemble, lParam 1 when every profile set present is in other than beam
// coordinates. Its views show the document's reader's current ensemble.

#include "core/DeployFileName.h"
#include "core/KvFile.h"
#include "platform/Event.h"

#include <string>

class COstrelDoc;
class CView;

// The view kinds that have a display feed.
constexpr int VIEW_KIND_RAW = 1;   // raw ensembles (ENR)
constexpr int VIEW_KIND_SHORT = 4; // short-term averages (STA; ENS when reprocessing)
constexpr int VIEW_KIND_LONG = 5;  // long-term averages (LTA)

// The step periods of the playback bar's speed control, slow to fast, ms,
// and the position the control starts at.
constexpr int PLAYBACK_DELAYS_MS[] = {5000, 2000, 500, 50};
constexpr int PLAYBACK_SPEED_START = 2;

// Shared by the profile charts of one frame.
struct ProfileChartScales {
    double m_dDepthSpan = 0.0;
    double m_dVelSpan = 0.0;
    double m_dDepthOffset = 0.0;
    double m_dVelOffset = 0.0;
};

class IChildFrame {
public:
    virtual ~IChildFrame() = default;

    // Starts the feed of a view kind on the frame's views of that kind; the
    // name's extension selects the files it reads, and the feed sets
    // `doneEvent` when it ends. A feed given no document never starts the
    // user exit. Nonzero when the feed started; 0 for another kind.
    virtual BOOL StartViewThread(int viewKind, CEvent* stopEvent, CEvent* doneEvent, const CDeployFileName& name,
                                 const FileOpenMode& openMode, COstrelDoc* doc) = 0;
    // After the kind's feed ended: its tabular and profile-list views hold no
    // ensemble any more.
    virtual void ResetViews(int viewKind) = 0;
    // The null-terminated views of a kind; null for any other kind.
    virtual CView* const* GetViewList(int viewKind) = 0;

    virtual ProfileChartScales& GetProfileChartScales() = 0;
    // While clear, the profile charts take new scales from the next ensemble.
    virtual void SetScalesFromData(BOOL fromData) = 0;
    // Velocity unit (0 mm/s, 1 m/s, 2 knots, 3 ft/s) and depth unit (0 m,
    // 1 cm, 2 ft) of the frame's views.
    virtual void SetDisplayUnits(int velocityUnit, int depthUnit) = 0;
    // The last code received with WM_DATA_KINDS.
    virtual int GetDataKindCode() const = 0;
    // The text field of the processing bar; frames without one ignore it.
    virtual void SetProcessingText(const std::string&) {}
    // The playback step period chosen on the speed control, ms; frames
    // without one give the control's starting step.
    virtual int GetPlaybackDelay() const { return PLAYBACK_DELAYS_MS[PLAYBACK_SPEED_START]; }
};

// A ship-track view, as the documents ask it.
class IShipTrackView {
public:
    virtual ~IShipTrackView() = default;
    // Set once the view plotted ensemble data, cleared when its track resets.
    virtual bool HasTrackData() const = 0;
};
