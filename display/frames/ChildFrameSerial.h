#pragma once
// The child frame of a collection: a main splitter of nine columns, one per
// display mode (band x 3 + average), only one of them shown, each a tree of
// splitters holding the tables, profile charts, profile lists, ship-track
// charts and contour plots of its band and average (CollectLayout.h). The
// Chart menu, the view-select bar and the Graph bar choose the band, the
// average and the panes shown (CollectCommands.h); the layout is saved when
// the window closes and restored when the next collect frame opens. The
// band follows the data once the first ensemble says which profile sets
// they carry (WM_DATA_KINDS). GUI thread only.

#include "display/frames/ChildFrame.h"
#include "display/frames/CollectCommands.h"
#include "display/frames/CollectLayout.h"

class CProfileView;

class CChildFrameSerial : public CChildFrame {
public:
    CChildFrameSerial();
    ~CChildFrameSerial() override;

    // --- The frame's operations ---
    void ApplyBandSelection() override;
    void SetGraphBarTarget(int controlId) override;
    int CreateControlBars() override;
    int LoadWindowStates() override;
    BOOL CreateProcessingBar() override;
    BOOL CreateViews(LPCREATESTRUCT cs, CCreateContext* context) override;

    // Saves the splitters' states behind a progress dialog, then the
    // placement and the bar state.
    BOOL DestroyWindow() override;
    // The deployment title in front of the document's caption.
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    // Shows only the column of m_nDisplayMode.
    void ShowDisplayMode();
    // The Resize rule of m_nDisplayMode.
    void ResizeDisplayMode();

    // The view of a role in a mode's column; null where there is none.
    CView* GetView(DisplayMode mode, PaneRole role) const;
    CCollectLayout& GetLayout() { return m_layout; }
    // What the update rules see now.
    CollectUiContext GetUiContext() const;

    DisplayMode m_nDisplayMode = 0;
    CDialogBar m_wndViewSelectBar;

protected:
    void ApplyDepthRange() override;
    void OnProfileValueCommand(int controlId) override;
    void OnShipTrackCommand(int track, int controlId) override;

private:
    void MapCommands();
    void OnModeCommand(UINT id);
    void OnShowCommand(UINT id);
    void OnLegend();
    void OnUpdateItem(UINT id, CCmdUI* ui);
    LRESULT OnDataKinds(WPARAM wParam, LPARAM lParam);
    BOOL CreateViewSelectBar();
    // Sets up every view after creation: bands, units, charts, titles.
    void SetUpViews();
    void FillViewLists();
    CProfileView* ProfileView(DisplayMode mode, PaneRole role) const;
    // A Graph-bar radio is checked.
    int CheckedGraphTarget() const;

    CCollectLayout m_layout{m_wndMainHider};
};
