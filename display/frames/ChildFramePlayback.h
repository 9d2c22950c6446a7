#pragma once
// The document window of a playback: one recorded deployment in three band
// columns (broad band, narrow band, both combined) of a locked outermost
// splitter, one column shown at a time, each a tree of hideable splitters
// holding tables, profile charts, profile lists, ship-track charts and
// contour plots. The playback bar steps the document and sets the speed
// (GetPlaybackDelay), the view-select bar shows and hides panes, the Graph
// bar moves and zooms the charts of the band. The band follows the data
// kinds of the opened file (WM_DATA_KINDS) from the next activation on. The
// layout of the twelve splitters is saved when the window closes and
// restored when the next playback frame opens. GUI thread only.

#include "display/frames/ChildFrame.h"

#include <array>
#include <vector>

class CProfileView;

// The twelve splitters, in the order of their creation.
enum PlaybackHider : int {
    PH_MAIN,
    PH_BB_TABLES,
    PH_BB_GRAPHS,
    PH_BB_PROFILES,
    PH_BB_SHIP_TRACKS,
    PH_NB_TABLES,
    PH_NB_GRAPHS,
    PH_NB_PROFILES,
    PH_NB_SHIP_TRACKS,
    PH_CMB_GRAPHS,
    PH_CMB_PROFILES,
    PH_CMB_SHIP_TRACKS,
    PH_COUNT
};

// The 34 views, in the order of the frame's view list.
enum PlaybackView : int {
    PV_BB_LIST,
    PV_BB_TRBL,
    PV_BB_FLDR,
    PV_BB_VLDR,
    PV_BB_BTRK,
    PV_BB_WTRK,
    PV_BB_NAV,
    PV_BB_SHIP_TRACK_1,
    PV_BB_SHIP_TRACK_2,
    PV_BB_VELOCITY,
    PV_BB_QUALITY,
    PV_BB_VB_VELOCITY,
    PV_BB_VB_QUALITY,
    PV_NB_LIST,
    PV_NB_TRBL,
    PV_NB_FLDR,
    PV_NB_VLDR,
    PV_NB_BTRK,
    PV_NB_WTRK,
    PV_NB_NAV,
    PV_NB_SHIP_TRACK_1,
    PV_NB_SHIP_TRACK_2,
    PV_NB_VELOCITY,
    PV_NB_QUALITY,
    PV_CMB_LIST_BB,
    PV_CMB_LIST_NB,
    PV_CMB_SHIP_TRACK_1,
    PV_CMB_SHIP_TRACK_2,
    PV_CMB_VELOCITY,
    PV_CMB_QUALITY,
    PV_BB_CONTOUR,
    PV_NB_CONTOUR,
    PV_CMB_CONTOUR_BB,
    PV_CMB_CONTOUR_NB,
    PV_COUNT
};

class CChildFramePlayback : public CChildFrame {
public:
    CChildFramePlayback();
    ~CChildFramePlayback() override;

    // --- The frame's operations ---
    // The band buttons, then the band's column alone.
    void ApplyBandSelection() override;
    void SetGraphBarTarget(int controlId) override;
    int CreateControlBars() override;
    int LoadWindowStates() override;
    BOOL CreateProcessingBar() override;
    BOOL CreateViews(LPCREATESTRUCT cs, CCreateContext* context) override;
    // Every splitter's state, then the placement and the bar state.
    BOOL DestroyWindow() override;

    // The step period of the speed slider, ms: 5000, 2000, 500 or 50.
    int GetPlaybackDelay() const override;

    CHiderWnd& GetHider(PlaybackHider hider);
    // Null before creation.
    CView* GetView(PlaybackView view) const;
    CProfileView* GetProfileView(PlaybackView view) const;
    // The view of a role in the current band: broad band, narrow band or
    // combined one (null where the band has none).
    CView* GetBandView(PlaybackView broadBand, PlaybackView narrowBand, PlaybackView combined) const;

    CDialogBar m_wndViewSelectBar;

protected:
    void ApplyDepthRange() override;
    void OnProfileValueCommand(int controlId) override;
    void OnShipTrackCommand(int track, int controlId) override;

private:
    void MapCommands();
    LRESULT OnDataKinds(WPARAM wParam, LPARAM lParam);
    BOOL CreateViewSelectBar();
    void SetUpViews();
    void FillViewList();
    // Shows the band buttons only while both profile sets are present.
    void UpdateBandButtons();
    void SelectBand(DisplayBand band);
    // Hides the view, or, when it stays shown as the last pane around it,
    // shows `sibling` (with the splitters of its band around it) and hides
    // the view again.
    void HideOrSubstitute(CView* view, CView* sibling);
    // The pane's row and column are shown in its own splitter, whatever the
    // splitters around it show.
    bool IsShownInHider(CView* view) const;
    // Hides a view that shows in its band, shows one that does not, with
    // the splitters around it, and gives it room.
    void ToggleView(CView* view);
    // Shows or hides `follower` as `leader` is shown in its splitter.
    void Follow(CView* leader, CView* follower);
    // The splitters whose tables keep their layouts' heights.
    std::vector<const CHiderWnd*> TableHiders();
    // In beam coordinates the combined velocity chart cannot show both bands.
    bool IsCombinedVelocityBarred() const;
    void KeepCombinedVelocityHidden();

    void ToggleBandView(PlaybackView broadBand, PlaybackView narrowBand, PlaybackView combined);
    void UpdateBandCheck(CCmdUI* ui, PlaybackView broadBand, PlaybackView narrowBand, PlaybackView combined,
                         bool disableCombined);
    void OnResize();
    void OnLegend();
    void OnGraphButton(int controlId);
    void OnUpdateGraphButton(CCmdUI* ui, int controlId);
    // The checked Graph-bar radio: 1067, 1068, 1070, or 0.
    int CheckedGraphTarget() const;
    // The profile charts of the three bands, in list order.
    std::vector<CProfileView*> ProfileViews() const;

    std::array<CHiderWnd, PH_COUNT - 1> m_nestedHiders;
    // No splitter had a stored layout: each band's splitters share out
    // their room the first time the band is shown.
    bool m_bFreshLayout = false;
    std::array<bool, 3> m_bandSized{};
};
