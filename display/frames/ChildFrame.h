#pragma once
// The base of the document windows of the three modes. It holds what the
// views of one document window share: the kind of profile data, the band,
// the display units and scales of the profile charts, the main hideable
// splitter with the view slots and the view lists by kind, the three
// display feeds, the Processing and Graph bars with their tooltips and
// button images, and the frame's stored placement and bar state.
//
// Subclasses fill the frame in through seven operations, called in this
// order: CreateViews (client creation), CreateControlBars (which makes the
// bars) and LoadWindowStates (window creation), ApplyBandSelection (first
// activation), SetGraphBarTarget (when a chart is shown or activated).
// The documents start the feeds at Go and reset the views after Stop
// through the frame interface of the application. GUI thread only.

#include "display/Resource.h"
#include "display/DisplayTypes.h"
#include "display/frames/HiderWnd.h"
#include "display/frames/ViewThread.h"
#include "display/views/ViewSources.h"
#include "options/WndState.h"
#include "platform/ui/BitmapButton.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/ToolTipCtrl.h"

#include <array>
#include <cstddef>
#include <span>

class CCmdUI;
class CChartEns;
class CEns;

// A button of a bar: its image resource (0: none) and its tooltip, a
// string-table id or, without one, a text.
struct BarButton {
    int control;
    UINT bitmap;
    UINT tip;
    const char* text = "";
};

// The view-select bars' buttons in the order of their layouts: the bands,
// the averages (the collect frame's bar only), then the panes shown.
inline constexpr BarButton VIEW_SELECT_BANDS[] = {
    {ID_CHART_BROAD_BAND, IDB_VIEW_BROAD_BAND, IDS_TIP_VIEW_BROAD_BAND},
    {ID_CHART_NARROW_BAND, IDB_VIEW_NARROW_BAND, IDS_TIP_VIEW_NARROW_BAND},
    {ID_CHART_COMBO, IDB_VIEW_COMBO, IDS_TIP_VIEW_COMBO},
};
inline constexpr BarButton VIEW_SELECT_AVERAGES[] = {
    {ID_CHART_RAW, IDB_VIEW_RAW, IDS_TIP_VIEW_RAW},
    {ID_CHART_SHORT_AVG, IDB_VIEW_SHORT_AVG, IDS_TIP_VIEW_SHORT_AVG},
    {ID_CHART_LONG_AVG, IDB_VIEW_LONG_AVG, IDS_TIP_VIEW_LONG_AVG},
};
inline constexpr BarButton VIEW_SELECT_PANES[] = {
    {ID_CHART_PROFILE_GRAPH, IDB_VIEW_PROFILE_GRAPH, IDS_TIP_VIEW_PROFILE_GRAPH},
    {ID_CHART_QUALITY_GRAPH, IDB_VIEW_QUALITY_GRAPH, IDS_TIP_VIEW_QUALITY_GRAPH},
    {ID_CHART_VERTICAL_BEAM, IDB_VIEW_VERTICAL_BEAM, IDS_TIP_VIEW_VERTICAL_BEAM},
    {ID_CHART_PROFILE_LIST, IDB_VIEW_PROFILE_LIST, IDS_TIP_VIEW_PROFILE_LIST},
    {ID_CHART_CONTOUR, IDB_VIEW_CONTOUR, IDS_TIP_VIEW_CONTOUR},
    {ID_CHART_SHIP_TRACK_1, IDB_VIEW_SHIP_TRACK_1, IDS_TIP_VIEW_SHIP_TRACK_1},
    {ID_CHART_SHIP_TRACK_2, IDB_VIEW_SHIP_TRACK_2, IDS_TIP_VIEW_SHIP_TRACK_2},
    {ID_CHART_RESIZE, IDB_VIEW_RESIZE, IDS_TIP_VIEW_RESIZE},
    {ID_CHART_LEGEND, IDB_VIEW_LEGEND, IDS_TIP_VIEW_LEGEND},
    {ID_CHART_CONFIGURATION, IDB_VIEW_CONFIGURATION, IDS_TIP_VIEW_CONFIGURATION},
    {ID_CHART_VARIABLE_LEADER, IDB_VIEW_VARIABLE_LEADER, IDS_TIP_VIEW_VARIABLE_LEADER},
    {ID_CHART_BOTTOM_TRACK, IDB_VIEW_BOTTOM_TRACK, IDS_TIP_VIEW_BOTTOM_TRACK},
    {ID_CHART_WATER_TRACK, IDB_VIEW_WATER_TRACK, IDS_TIP_VIEW_WATER_TRACK},
    {ID_CHART_NAV, IDB_VIEW_NAV, IDS_TIP_VIEW_NAV},
};

class CChildFrame : public CMDIChildWnd, public IChildFrame, public IChartFrame {
public:
    static constexpr int VIEW_SLOTS = 87;
    // Entries of a view list, the terminating null included.
    static constexpr int VIEW_LIST_SIZE = 35;
    static constexpr int BITMAP_COUNT = 36;
    // The Graph bar's images take the first of m_bitmaps.
    static constexpr int GRAPH_BAR_BITMAPS = 10;
    // Smallest placement a frame is given (pixels), within the main area.
    static constexpr LONG MIN_FRAME_WIDTH = 160;
    static constexpr LONG MIN_FRAME_HEIGHT = 120;

    CChildFrame();
    // The feeds have ended by now: the destruction waits for them.
    ~CChildFrame() override;

    // --- The frame's own operations, in the order the frame calls them ---
    // Shows the layout of the current band and average; the base has none.
    virtual void ApplyBandSelection();
    // The Graph bar, at the top; FALSE when it cannot be made.
    virtual BOOL CreateGraphBar();
    // Checks one radio of the Graph bar (the base does nothing; the frames
    // with a Graph bar call CheckGraphBarTarget).
    void SetGraphBarTarget(int controlId) override;
    // Makes and docks the bars: 0, or -1 to fail the creation.
    virtual int CreateControlBars();
    // Sets up, loads and applies the splitters' stored states: 0 or -1.
    virtual int LoadWindowStates();
    virtual BOOL CreateProcessingBar();
    // Builds the splitters and views; the base builds none.
    virtual BOOL CreateViews(LPCREATESTRUCT cs, CCreateContext* context);

    // --- The window ---
    // The stored placement, fitted into the main window's client area.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The first activation restores the bar state, the band layout and a
    // minimised or maximised placement.
    void ActivateFrame(int cmdShow = -1) override;
    // Saves the placement and the bar state while every child still
    // exists, then waits for the feeds before the window goes.
    BOOL DestroyWindow() override;

    // --- The frame interface of the documents ---
    BOOL StartViewThread(int viewKind, CEvent* stopEvent, CEvent* doneEvent, const CDeployFileName& name,
                         const FileOpenMode& openMode, COstrelDoc* doc) override;
    void ResetViews(int viewKind) override;
    CView* const* GetViewList(int viewKind) override;
    ProfileChartScales& GetProfileChartScales() override { return m_scales; }
    void SetScalesFromData(BOOL fromData) override { m_bScalesFromData = fromData; }
    BOOL AreScalesFromData() const override { return m_bScalesFromData; }
    void SetDisplayUnits(int velocityUnit, int depthUnit) override;
    int GetDataKindCode() const override { return m_nDataKind; }

    // --- Bands and units, as the views ask them ---
    // Whether the data of the band come in the first profile set.
    BOOL IsBandInFirstSet(DisplayBand band) const override;
    // Whether the ensembles lack the data of the band.
    BOOL IsBandMissing(DisplayBand band) const override;
    int GetVelocityUnit() const override { return m_nVelUnit; }
    int GetDepthUnit() const override { return m_nDepthUnit; }
    int& SharedVelocityUnit() override { return m_nVelUnit; }
    int& SharedDepthUnit() override { return m_nDepthUnit; }
    BOOL IsKeepOnScreen() const override;
    CView* SwapActiveView(CView* view) override;
    // The value that belongs to the current band (the first for another).
    template <class T>
    T GetByBand(T broadBand, T narrowBand, T combined) const
    {
        return m_nBand == DISPLAY_BAND_NB ? narrowBand : m_nBand == DISPLAY_BAND_CMB ? combined : broadBand;
    }

    // --- Helpers of the subclasses ---
    // The pixel size of a dialog layout; 0 x 0 when it does not exist.
    SIZE GetDialogTemplateSize(UINT templateId) const;
    // The child hider as a bordered pane (row, col) of `parent`.
    BOOL CreateNestedHider(CHiderWnd& parent, int row, int col, CHiderWnd& child, int rows, int cols);
    // A view in pane (row, col) at the size of a dialog layout, or of
    // width x height; the view, or null when it cannot be made.
    CView* CreateSizedPane(CHiderWnd& hider, int row, int col, CCreateContext::ViewFactory viewClass,
                           UINT templateId, CCreateContext* context);
    CView* CreatePane(CHiderWnd& hider, int row, int col, CCreateContext::ViewFactory viewClass, int width,
                      int height, CCreateContext* context);
    // Puts a bitmap resource on a button of a bar; FALSE when either is
    // missing.
    BOOL LoadButtonBitmap(CDialogBar& bar, int controlId, CBitmap& bitmap, UINT resourceId);
    // The images, into m_bitmaps from `firstImage` on, and the tooltips of
    // the buttons of a bar.
    void SetUpBarButtons(CDialogBar& bar, std::span<const BarButton> buttons, std::size_t firstImage);
    // A view-select bar from layout `templateId` along the top, dockable on
    // any side, its buttons' images (into m_bitmaps from `firstImage` on)
    // and tooltips, the averages among them when it has them.
    BOOL MakeViewSelectBar(CDialogBar& bar, UINT templateId, UINT barId, std::size_t firstImage, bool averages);
    // Checks the item when the view of the current band exists and its
    // pane is shown; another band leaves the item alone.
    void UpdateCheckByBand(CCmdUI* ui, CView* broadBand, CView* narrowBand, CView* combined);
    void UpdateCheckForView(CCmdUI* ui, CView* view);
    // The Graph bar's radios: 1067 the profiles, 1068 or 1070 one ship
    // track; another id changes nothing.
    void CheckGraphBarTarget(int controlId);
    // The common rule of the Graph bar's move and zoom buttons (below).
    void OnGraphBarCommand(int controlId);

    // --- State ---
    int m_nDataKind = 0;
    int m_bNotBeamCoords = 1;
    CWndStateFrame m_frameState;
    BYTE m_bFirstActivate = 1;
    DisplayBand m_nBand = DISPLAY_BAND_BB;
    CHiderWnd m_wndMainHider{TRUE};
    std::array<CView*, VIEW_SLOTS> m_views{};
    std::array<CView*, VIEW_LIST_SIZE> m_rawViews{};
    std::array<CView*, VIEW_LIST_SIZE> m_shortViews{};
    std::array<CView*, VIEW_LIST_SIZE> m_longViews{};
    CViewThread m_rawThread;
    CViewThread m_shortThread;
    CViewThread m_longThread;
    CDialogBar m_wndProcessingBar;
    CDialogBar m_wndGraphBar;
    CToolTipCtrl m_wndToolTip;
    std::array<CBitmap, BITMAP_COUNT> m_bitmaps;
    int m_nVelUnit = 0;
    int m_nDepthUnit = 0;
    ProfileChartScales m_scales;
    int m_bScalesFromData = 0;

protected:
    // Tooltips, the bars, the splitters' states.
    int OnCreate(LPCREATESTRUCT cs) override;
    // Only CreateViews.
    BOOL OnCreateClient() override;

    // What the Graph bar's buttons move and zoom beyond the shared scales:
    // the subclasses' charts. The base changes nothing.
    // After the depth span or offset changed: every profile chart.
    virtual void ApplyDepthRange() {}
    // 1104, 1109, 1103, 1106 on the velocity chart of the current display.
    virtual void OnProfileValueCommand(int) {}
    // The move, zoom and stick buttons on ship track 1 or 2.
    virtual void OnShipTrackCommand(int, int) {}

    // Gives a view of the frame its band (a list also its broad-band set in
    // the combined band, a ship track its track 0 or 1); a profile view also
    // the frame's units and the profiles' Graph bar. Other views: nothing.
    void SetUpViewBand(CView* view, DisplayBand band, BOOL bbSet, int track);

    // The profile name of the bar state: the frame store's section.
    const std::string& GetBarStateProfile() const { return m_frameState.m_strSection; }

    // The bar toggles and their update handlers.
    void ToggleBar(CDialogBar& bar);
    void UpdateBarToggle(CCmdUI* ui, CDialogBar& bar);
    // Docks the Processing bar at the top, `viewSelect` beside it (at its
    // window rectangle moved one pixel right and down) and the Graph bar in
    // a row of its own below them.
    void DockBarsAtTop(CDialogBar& viewSelect);

private:
    // Until every feed has finished.
    void WaitForFeeds();
    CViewThread* ThreadOf(int viewKind);
};

// A Graph-bar button (move, zoom, sticks, "Keep on screen") on one
// ship-track chart; other ids change nothing.
void ApplyShipTrackButton(IShipTrackChart& chart, int controlId);

// A horizontal move or zoom button of the Graph bar on a velocity chart
// showing `ens`; other ids change nothing.
void ApplyProfileValueButton(CChartEns& chart, CEns& ens, int controlId);

// PreCreateWindow's rectangle: the stored normal rectangle moved onto the
// area when its corner lies off it, cut to end inside it from where it
// then starts, and never smaller than the minimum (or the area). An empty
// area leaves the size to the platform: false.
bool FitFrameRect(const RECT& stored, const RECT& area, RECT& fitted);
