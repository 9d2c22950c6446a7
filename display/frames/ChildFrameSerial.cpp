/*
 * Creates all panes of a data collection window up front and then shows those of one display mode
 * at a time. CreateViews makes one view per entry of CollectPanes, and the entry's index is the
 * key to m_views, the layout and the view lists. For menu commands and item updates a Collect rule
 * function decides from the current mode, and the frame applies the answer through m_layout or the
 * item. CreateControlBars must run before LoadWindowStates, which picks the first mode from the
 * band set there. DestroyWindow saves the layout before the window goes.
 */
#include "display/frames/ChildFrameSerial.h"

#include "app/DlgProgress.h"
#include "app/OstrelDoc.h"
#include "core/Unit.h"
#include "core/WindowMessages.h"
#include "display/Resource.h"
#include "display/views/ContourView.h"
#include "display/views/ProfileView.h"
#include "display/views/ShipTrkView.h"
#include "display/views/ViewIds.h"
#include "display/views/ViewListProfile.h"
#include "display/views/ViewTab.h"
#include "options/Options.h"
#include "platform/StringTable.h"
#include "platform/ui/CmdTarget.h"

#include <QAbstractButton>

namespace {

const BarButton kProcessingButtons[] = {
    {IDC_COLLECT_GO, IDB_COLLECT_GO, IDS_TIP_COLLECT_GO},
    {IDC_COLLECT_STOP, IDB_COLLECT_STOP, IDS_TIP_COLLECT_STOP},
};


// Where the bars' images start in m_bitmaps: the Graph bar's come first.
constexpr std::size_t PROCESSING_BITMAPS_FIRST = CChildFrame::GRAPH_BAR_BITMAPS;
// With the two processing buttons above, the view-select images start at GRAPH_BAR_BITMAPS + 2.
// Adding a processing button moves this start by itself.
constexpr std::size_t VIEW_SELECT_BITMAPS_FIRST = PROCESSING_BITMAPS_FIRST + std::size(kProcessingButtons);
// All bars share one image array, so the build stops here if the buttons together need more slots
// than BITMAP_COUNT.
static_assert(VIEW_SELECT_BITMAPS_FIRST + std::size(VIEW_SELECT_BANDS) + std::size(VIEW_SELECT_AVERAGES) +
                  std::size(VIEW_SELECT_PANES) <=
              CChildFrame::BITMAP_COUNT);

// Three band commands, then three averaging commands; each changes one half of the display mode
// and goes to OnModeCommand.
const UINT kModeCommands[] = {ID_CHART_BROAD_BAND, ID_CHART_NARROW_BAND, ID_CHART_COMBO,
                              ID_CHART_RAW,        ID_CHART_SHORT_AVG,   ID_CHART_LONG_AVG};
const UINT kShowCommands[] = {ID_CHART_PROFILE_GRAPH, ID_CHART_QUALITY_GRAPH, ID_CHART_VERTICAL_BEAM,
                              ID_CHART_PROFILE_LIST,  ID_CHART_CONTOUR,       ID_CHART_SHIP_TRACK_1,
                              ID_CHART_SHIP_TRACK_2,  ID_CHART_CONFIGURATION, ID_CHART_VARIABLE_LEADER,
                              ID_CHART_BOTTOM_TRACK,  ID_CHART_WATER_TRACK,   ID_CHART_NAV};
const int kGraphButtons[] = {IDC_GRAPH_ENLARGE_VERTICAL,   IDC_GRAPH_SHRINK_VERTICAL,   IDC_GRAPH_MOVE_UP,
                             IDC_GRAPH_MOVE_DOWN,          IDC_GRAPH_ENLARGE_HORIZONTAL, IDC_GRAPH_SHRINK_HORIZONTAL,
                             IDC_GRAPH_MOVE_LEFT,          IDC_GRAPH_MOVE_RIGHT,        IDC_GRAPH_ENLARGE_STICKS,
                             IDC_GRAPH_SHRINK_STICKS,      IDC_GRAPH_KEEP_ON_SCREEN};

// The view of a pane, made by its constructor.
CView* NewCollectView(CollectViewType type)
{
    // Each listed type returns from its case, so the null after the switch is reached only by a
    // value outside them. A new pane type needs a case here and, if it is a table, one in IsTable.
    switch (type) {
    case CollectViewType::TableTrbl:
        return new CViewTabTrbl;
    case CollectViewType::TableFldr:
        return new CViewTabFldr;
    case CollectViewType::TableVldr:
        return new CViewTabVldr;
    case CollectViewType::TableBTrk:
        return new CViewTabBTrk;
    case CollectViewType::TableWTrk:
        return new CViewTabWTrk;
    case CollectViewType::TableNav:
        return new CViewTabNav;
    case CollectViewType::ProfileList:
        return new CViewListProfile;
    case CollectViewType::Profile:
        return new CProfileView;
    case CollectViewType::Contour:
        return new CContourView;
    case CollectViewType::ShipTrack:
        return new CShipTrkView;
    }
    return nullptr;
}

// Decides in CreateViews whether a pane takes its size from a dialog template or starts at 0 by 0.
bool IsTable(CollectViewType type)
{
    switch (type) {
    case CollectViewType::TableTrbl:
    case CollectViewType::TableFldr:
    case CollectViewType::TableVldr:
    case CollectViewType::TableBTrk:
    case CollectViewType::TableWTrk:
    case CollectViewType::TableNav:
        return true;
    default:
        return false;
    }
}

} // namespace

CChildFrameSerial::CChildFrameSerial()
{
    // LoadWindowStates builds its path with the same function, so the frame's placement and the
    // splitter layouts go by the same path rule.
    BuildWindowStatePath(m_frameState.m_strFileName);
    m_frameState.m_strSection = LoadStringText(IDS_WND_STATE_COLLECT_FRAME);
    MapCommands();
}

CChildFrameSerial::~CChildFrameSerial() = default;

void CChildFrameSerial::MapCommands()
{
    // The id is captured by value, so each handler keeps its own command after the loop has moved
    // on.
    for (UINT id : kModeCommands)
        MapCommand(id, [this, id] { OnModeCommand(id); });
    for (UINT id : kShowCommands)
        MapCommand(id, [this, id] { OnShowCommand(id); });
    MapCommand(ID_CHART_RESIZE, [this] { ResizeDisplayMode(); });
    MapCommand(ID_CHART_LEGEND, [this] { OnLegend(); });
    // Ctrl+Alt+T toggles nothing here: the collect frame's troubleshooting
    // tables come back only through a stored layout.
    MapCommand(ID_TOGGLE_TROUBLESHOOTING, [] {});
    MapCommand(ID_VIEW_WINDOW_BAR, [this] { ToggleBar(m_wndViewSelectBar); });
    MapUpdate(ID_VIEW_WINDOW_BAR, [this](CCmdUI* ui) { UpdateBarToggle(ui, m_wndViewSelectBar); });
    for (int id : kGraphButtons)
        MapCommand(static_cast<UINT>(id), [this, id] { OnGraphBarCommand(id); });

    // Collects the ids whose state OnUpdateItem sets. ID_VIEW_WINDOW_BAR stays out because it has
    // its own update handler above.
    std::vector<UINT> updated(std::begin(kModeCommands), std::end(kModeCommands));
    updated.insert(updated.end(), std::begin(kShowCommands), std::end(kShowCommands));
    updated.insert(updated.end(), {ID_CHART_RESIZE, ID_CHART_LEGEND, ID_TOGGLE_TROUBLESHOOTING});
    for (int id : kGraphButtons)
        updated.push_back(static_cast<UINT>(id));
    for (UINT id : updated)
        MapUpdate(id, [this, id](CCmdUI* ui) { OnUpdateItem(id, ui); });

    MapMessage(WM_DATA_KINDS, [this](WPARAM wParam, LPARAM lParam) { return OnDataKinds(wParam, lParam); });
}

// --- Views ---

CView* CChildFrameSerial::GetView(DisplayMode mode, PaneRole role) const
{
    // A negative index means that the mode has no pane for this role; callers get null and must
    // check for it.
    const int index = CollectPaneIndex(mode, role);
    return index < 0 ? nullptr : m_views[static_cast<std::size_t>(index)];
}

CProfileView* CChildFrameSerial::ProfileView(DisplayMode mode, PaneRole role) const
{
    // Null both when the pane is absent and when the role is held by another kind of view.
    return dynamic_cast<CProfileView*>(GetView(mode, role));
}

BOOL CChildFrameSerial::CreateViews(LPCREATESTRUCT, CCreateContext* context)
{
    // The units come from the document's options. Without such a document the members keep the
    // values they had.
    if (auto* doc = context ? dynamic_cast<COstrelDoc*>(context->m_pCurrentDoc) : nullptr) {
        const COptions& o = *doc->m_pOptions;
        m_nVelUnit = VelocityUnitFromOption(o.RefVelUnitVel);
        m_nDepthUnit = DepthUnitFromOption(o.RefVelUnitDepth);
    }
    // Has to follow the unit choice above, since the default span is looked up for the depth unit.
    m_scales.m_dDepthSpan = CUnitDepth().GetDefaultScale(m_nDepthUnit);
    m_scales.m_dDepthOffset = 0.0;

    // The splitters come first because every pane below is created inside one of them.
    if (!m_layout.CreateHiders(this))
        return FALSE;
    const auto panes = CollectPanes();
    for (std::size_t i = 0; i < panes.size(); ++i) {
        const CollectPaneSpec& pane = panes[i];
        const CollectViewType type = pane.type;
        auto make = [type] { return NewCollectView(type); };
        CHiderWnd& hider = m_layout.Hider(pane.hider);
        CView* view = IsTable(type) ? CreateSizedPane(hider, pane.row, pane.col, make, pane.templateId, context)
                                    : CreatePane(hider, pane.row, pane.col, make, 0, 0, context);
        if (!view)
            return FALSE;
        // The view is stored under the index of its spec, and the layout gets the same number.
        // Reordering one without the other would make roles point to the wrong views.
        m_views[i] = view;
        m_layout.SetPane(static_cast<int>(i), view);
    }
    // Done once all panes are in place, as is the set-up below, which reads every entry of
    // m_views.
    m_layout.LockColumns();
    SetUpViews();
    FillViewLists();
    return TRUE;
}

void CChildFrameSerial::SetUpViews()
{
    const auto panes = CollectPanes();
    for (std::size_t i = 0; i < panes.size(); ++i) {
        const CollectPaneSpec& pane = panes[i];
        CView* view = m_views[i];
        SetUpViewBand(view, pane.band, pane.bbSet, pane.track);
        if (auto* profile = dynamic_cast<CProfileView*>(view)) {
            // The limit is applied on both sides of zero: a valueLimit of 200 is passed as -200
            // and 200.
            profile->m_chart.SetUp(CHART_KIND_EMPTY, 0.0, 100.0, -pane.valueLimit, pane.valueLimit, pane.chartTitle);
            profile->m_nChartKind = pane.chartKind;
            profile->m_strTitle = pane.viewTitle;
            profile->m_dFallbackRange = pane.fallbackRange;
        }
        // The contour and ship-track charts take their titles at their
        // initial update.
    }
}

void CChildFrameSerial::FillViewLists()
{
    const std::pair<int, std::array<CView*, VIEW_LIST_SIZE>*> lists[] = {
        {VIEW_KIND_RAW, &m_rawViews}, {VIEW_KIND_SHORT, &m_shortViews}, {VIEW_KIND_LONG, &m_longViews}};
    for (const auto& [kind, list] : lists) {
        list->fill(nullptr);
        std::size_t n = 0;
        // Null ends the list.
        for (int index : CollectViewList(kind)) {
            // The last slot is kept free for the closing null: a list of 8 slots would take 7
            // views, and further ones are left out.
            if (n + 1 < list->size())
                (*list)[n++] = m_views[static_cast<std::size_t>(index)];
        }
    }
}

// --- Bars ---

BOOL CChildFrameSerial::CreateProcessingBar()
{
    if (!m_wndProcessingBar.Create(this, IDD_COLLECT_PROCESSING_BAR, CBRS_TOP, AFX_IDW_PROCESSING_BAR))
        return FALSE;
    // The start index must match the order of the shared image array, or these buttons would take
    // the slots of another bar.
    SetUpBarButtons(m_wndProcessingBar, kProcessingButtons, PROCESSING_BITMAPS_FIRST);
    m_wndProcessingBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    return TRUE;
}

BOOL CChildFrameSerial::CreateViewSelectBar()
{
    return MakeViewSelectBar(m_wndViewSelectBar, IDD_VIEW_SELECT_BAR, AFX_IDW_VIEW_SELECT_BAR, VIEW_SELECT_BITMAPS_FIRST,
                             true);
}

int CChildFrameSerial::CreateControlBars()
{
    // Sets the state that LoadWindowStates and the update rules start from; a mode chosen before
    // this call would be lost.
    m_nBand = DISPLAY_BAND_BB;
    m_nDisplayMode = 0;
    // The first bar that fails ends the chain and -1 reports it, so docking below runs only when
    // all three exist.
    if (!CreateProcessingBar() || !CreateViewSelectBar() || !CreateGraphBar())
        return -1;
    DockBarsAtTop(m_wndViewSelectBar);
    return 0;
}

void CChildFrameSerial::SetGraphBarTarget(int controlId)
{
    CheckGraphBarTarget(controlId);
}

int CChildFrameSerial::CheckedGraphTarget() const
{
    // Returns the first checked radio in this order. A missing control counts as unchecked, so 0
    // also covers a bar without these buttons.
    for (int radio : {IDC_GRAPH_PROFILES, IDC_GRAPH_SHIP_TRACK_1, IDC_GRAPH_SHIP_TRACK_2}) {
        const auto* button = qobject_cast<const QAbstractButton*>(m_wndGraphBar.GetDlgItem(radio));
        if (button && button->isChecked())
            return radio;
    }
    return 0;
}

// --- Stored states ---

int CChildFrameSerial::LoadWindowStates()
{
    std::string path;
    BuildWindowStatePath(path);
    // The stores are bound before LoadStates reads from them.
    m_layout.BindStores(path);
    // The Resize rule shares out the space the frame has now.
    RecalcLayout();
    // One size per table row, taken from that row's dialog template, while the width handed to
    // LoadStates comes from the single template IDD_TAB_FLDR.
    std::array<SIZE, COLLECT_TABLE_ROWS> sizes{};
    const auto templates = CollectTableTemplates();
    for (std::size_t row = 0; row < sizes.size(); ++row)
        sizes[row] = GetDialogTemplateSize(templates[row]);
    const int start = m_layout.LoadStates(sizes, GetDialogTemplateSize(IDD_TAB_FLDR).cx);
    // The band is broad band until the data say otherwise.
    const UINT average[] = {ID_CHART_RAW, ID_CHART_SHORT_AVG, ID_CHART_LONG_AVG};
    // Only the averaging part of the stored mode is used. For example, start 7 gives 7 % 3 = 1,
    // the short average, and the band remains the one CreateControlBars set.
    OnModeCommand(average[start % 3]);
    return 0;
}

BOOL CChildFrameSerial::DestroyWindow()
{
    // The states must be saved before the base class destroys the window, because the splitters
    // are its children. Without a window there is nothing to save.
    if (GetSafeHwnd()) {
        auto progress = std::make_unique<CDlgProgress>();
        progress->m_strTitle = COLLECT_SAVING_TITLE;
        const bool shown = progress->Create(IDD_PROGRESS) != FALSE;
        if (shown) {
            progress->m_progress.SetRange(0, COLLECT_HIDER_COUNT + 1);
            progress->m_progress.SetStep(1);
            progress->CenterWindow();
            progress->ShowWindow(SW_SHOW);
        }
        // Saving does not depend on the progress box: if that could not be created, the callback
        // does nothing and the layout is still written.
        m_layout.SaveStates([&] {
            if (shown)
                progress->m_progress.StepIt();
        });
        progress->DestroyWindow();
    }
    return CChildFrame::DestroyWindow();
}

// --- Display modes ---

void CChildFrameSerial::ShowDisplayMode()
{
    m_layout.ShowDisplayMode(m_nDisplayMode);
}

void CChildFrameSerial::ResizeDisplayMode()
{
    m_layout.ResizeDisplayMode(m_nDisplayMode);
}

void CChildFrameSerial::ApplyBandSelection()
{
    // A band or mode out of range leaves the display as it is, which also keeps the remainder
    // below from being taken of a negative mode.
    if (m_nBand < DISPLAY_BAND_BB || m_nBand > DISPLAY_BAND_CMB || m_nDisplayMode < 0 ||
        m_nDisplayMode >= DISPLAY_MODE_COUNT)
        return;
    // Keeps the averaging and replaces the band: from mode 5 the remainder is 2, so the new band
    // is shown with its long average.
    m_nDisplayMode = DisplayModeOf(m_nBand, m_nDisplayMode % 3);
    ShowDisplayMode();
}

void CChildFrameSerial::OnModeCommand(UINT id)
{
    // An empty result means no change. Otherwise band and mode are stored together, because later
    // commands work from both.
    const auto change = CollectModeCommand(id, m_nBand, m_nDisplayMode);
    if (!change)
        return;
    m_nBand = change->band;
    m_nDisplayMode = change->mode;
    ShowDisplayMode();
}

LRESULT CChildFrameSerial::OnDataKinds(WPARAM wParam, LPARAM)
{
    // Stored before the band changes, since GetUiContext hands it to the update rules, which need
    // it even when no band command follows.
    m_nDataKind = static_cast<int>(wParam);
    // Directly, not through the route: the band items are disabled while
    // only one profile set comes.
    if (const auto band = BandCommandOfDataKind(m_nDataKind))
        OnModeCommand(*band);
    return 0;
}

// --- Show and hide ---

void CChildFrameSerial::OnShowCommand(UINT id)
{
    // The order of the steps matters: panes are toggled first, then the follower is matched to its
    // leader's new state, and last the Graph bar is retargeted.
    const auto plan = CollectShowCommand(id, m_nDisplayMode);
    if (!plan)
        return;
    for (PaneRole role : plan->toggles)
        m_layout.TogglePane(m_nDisplayMode, role);
    if (plan->follow)
        m_layout.MatchPane(m_nDisplayMode, plan->follow->first, plan->follow->second);
    // The context is built after the toggles, so it sees the new state. Hiding the last of the
    // target panes therefore leaves the Graph bar's target alone.
    if (plan->targetRadio && AnyShown(GetUiContext(), plan->targetRoles))
        SetGraphBarTarget(plan->targetRadio);
}

void CChildFrameSerial::OnLegend()
{
    // Runs over the views of all modes, not just the shown one. Legends are flipped rather than
    // set, so they agree only as long as they are always flipped together.
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (auto* profile = dynamic_cast<CProfileView*>(m_views[i]))
            profile->m_chart.ToggleLegend();
        else if (auto* track = dynamic_cast<IShipTrackChart*>(m_views[i]))
            track->ToggleLegends();
    }
}

CollectUiContext CChildFrameSerial::GetUiContext() const
{
    CollectUiContext ctx;
    ctx.mode = m_nDisplayMode;
    ctx.band = m_nBand;
    ctx.dataKind = m_nDataKind;
    // The layout is asked when the rule calls this, not when the context is built. It holds the
    // frame's pointer, so a context must not outlive the frame.
    ctx.shown = [this](DisplayMode mode, PaneRole role) { return m_layout.IsShown(mode, role); };
    // The velocity chart of mode 0 speaks for all charts, which works because OnLegend flips every
    // one of them.
    if (CProfileView* legend = ProfileView(0, ROLE_VELOCITY))
        ctx.legendShown = legend->m_chart.IsLegendShown() != 0;
    ctx.graphTarget = CheckedGraphTarget();
    return ctx;
}

void CChildFrameSerial::OnUpdateItem(UINT id, CCmdUI* ui)
{
    if (!ui)
        return;
    const auto state = CollectUpdateRule(id, GetUiContext());
    if (!state)
        return;
    // A negative enable or check means that the rule has no say in it, and the item keeps its
    // present state.
    if (state->enable >= 0)
        ui->Enable(state->enable ? TRUE : FALSE);
    if (state->check >= 0)
        ui->SetCheck(state->check);
    // The combined columns keep their second list and contour in step.
    if (const auto sync = CollectPaneSync(id, m_nDisplayMode))
        m_layout.MatchPane(m_nDisplayMode, sync->first, sync->second);
}

// --- Graph bar ---

void CChildFrameSerial::ApplyDepthRange()
{
    // Every profile chart, in the order of the columns.
    for (CView* view : m_views) {
        // Hidden columns are included, so a mode shown later already has the current depth range.
        if (auto* profile = dynamic_cast<CProfileView*>(view))
            profile->m_chart.ApplyDepthRange(m_scales.m_dDepthOffset, m_scales.m_dDepthSpan);
    }
}

void CChildFrameSerial::OnProfileValueCommand(int controlId)
{
    // Unlike the depth range, the value buttons act only on the velocity chart of the mode now
    // shown.
    CProfileView* view = ProfileView(m_nDisplayMode, ROLE_VELOCITY);
    if (!view)
        return;
    ApplyProfileValueButton(view->m_chart, view->GetShownEnsemble(), controlId);
}

void CChildFrameSerial::OnShipTrackCommand(int track, int controlId)
{
    // Unticking "Keep on screen" changes nothing at once.
    if (controlId == IDC_GRAPH_KEEP_ON_SCREEN && !IsKeepOnScreen())
        return;
    // The rule may name panes of several modes. A role without a pane, or one whose view has no
    // ship-track chart, is skipped by the cast.
    for (const auto& [mode, role] : CollectShipTrackTargets(controlId, m_nDisplayMode, track)) {
        if (auto* chart = dynamic_cast<IShipTrackChart*>(GetView(mode, role)))
            ApplyShipTrackButton(*chart, controlId);
    }
}

// --- Caption ---

void CChildFrameSerial::OnUpdateFrameTitle(BOOL addToTitle)
{
    // The base class goes first because its caption is wrapped below: deployment "D1" and caption
    // "Run" give "D1 <Run>".
    CChildFrame::OnUpdateFrameTitle(addToTitle);
    if (auto* doc = dynamic_cast<COstrelDoc*>(GetActiveDocument()))
        SetWindowText(doc->GetDeploymentTitle() + " <" + GetWindowText() + ">");
}
