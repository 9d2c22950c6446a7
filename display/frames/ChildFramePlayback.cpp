/*
 * Builds and runs the playback document window: a tree of hideable splitters whose main one has a
 * column each for the broad-band, narrow-band and combined displays. Two tables describe the
 * splitters and panes; CreateViews makes them in table order, the bars follow, and
 * LoadWindowStates then gives every splitter its stored or default layout. After that a command
 * finds its view through the current band, shows or hides it in the splitters and lets the main
 * splitter make the result readable, while the update handlers derive check marks and enabling
 * from what is shown. The band, the data kind and the depth scales are the state these paths
 * share. Closing saves the splitters before the base class takes the window down.
 */
#include "display/frames/ChildFramePlayback.h"

#include "app/OstrelDoc.h"
#include "core/Unit.h"
#include "core/WindowMessages.h"
#include "display/Resource.h"
#include "display/views/ContourView.h"
#include "display/views/ShipTrkView.h"
#include "display/views/LeaderTables.h"
#include "display/views/MotionTables.h"
#include "display/views/ProfileView.h"
#include "display/views/ViewIds.h"
#include "display/views/ViewListProfile.h"
#include "display/views/ViewTab.h"
#include "platform/StringTable.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Controls.h"
#include "plotra/XYChartInterfaces.h"

#include <QAbstractButton>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kNested = PH_COUNT - 1;

// One splitter: row and col say which pane of the parent it fills, rows and cols how many panes it
// has itself. CreateViews and LoadWindowStates index the table by the enum value, so the entries
// must stand in enum order, and a parent must come before its children because a nested splitter
// is made inside a window that already exists.
struct HiderSpec {
    PlaybackHider hider;
    PlaybackHider parent; // PH_MAIN for the outermost: the frame
    int row;
    int col;
    int rows;
    int cols;
    const char* section;
};

// In the order of creation. The combined graphs keep the section they have
// always been stored under.
const HiderSpec kHiders[PH_COUNT] = {
    {PH_MAIN, PH_MAIN, 0, 0, 1, 3, "Wnd State Playback HiderWnd Main"},
    {PH_BB_TABLES, PH_MAIN, 0, 0, 7, 1, "Wnd State Playback HiderWnd Tabular"},
    {PH_BB_GRAPHS, PH_BB_TABLES, 6, 0, 4, 1, "Wnd State Playback HiderWnd Graphs"},
    {PH_BB_PROFILES, PH_BB_GRAPHS, 0, 0, 1, 4, "Wnd State Playback HiderWnd Profiles"},
    {PH_BB_SHIP_TRACKS, PH_BB_GRAPHS, 2, 0, 1, 2, "Wnd State Playback HiderWnd ShipTrack"},
    {PH_NB_TABLES, PH_MAIN, 0, 1, 7, 1, "Wnd State Playback HiderWnd NB Tabular"},
    {PH_NB_GRAPHS, PH_NB_TABLES, 6, 0, 4, 1, "Wnd State Playback HiderWnd NB Graphs"},
    {PH_NB_PROFILES, PH_NB_GRAPHS, 0, 0, 1, 2, "Wnd State Playback HiderWnd NB Profiles"},
    {PH_NB_SHIP_TRACKS, PH_NB_GRAPHS, 2, 0, 1, 2, "Wnd State Playback HiderWnd NB ShipTrack"},
    {PH_CMB_GRAPHS, PH_MAIN, 0, 2, 6, 1, "Wnd State Collect HiderWnd CMB Raw Graphs"},
    {PH_CMB_PROFILES, PH_CMB_GRAPHS, 0, 0, 1, 2, "Wnd State Playback HiderWnd CMB Raw Profiles"},
    {PH_CMB_SHIP_TRACKS, PH_CMB_GRAPHS, 3, 0, 1, 2, "Wnd State Playback HiderWnd CMB Raw ShipTrack"},
};

// Innermost first, so that each splitter takes its sizes inside a parent
// already laid out as stored.
const PlaybackHider kApplyOrder[] = {PH_CMB_PROFILES, PH_CMB_SHIP_TRACKS, PH_CMB_GRAPHS,   PH_NB_PROFILES,
                                     PH_NB_SHIP_TRACKS, PH_NB_GRAPHS,    PH_NB_TABLES,    PH_BB_PROFILES,
                                     PH_BB_SHIP_TRACKS, PH_BB_GRAPHS,    PH_BB_TABLES,    PH_MAIN};

// Decides three things for a pane: the class its factory makes, whether its size comes from a
// dialog layout (tables only), and the readable size it asks for, where profile, ship-track and
// contour panes share the chart size.
enum class PaneType { Table, List, Profile, ShipTrack, Contour };

// One view and the pane it fills. The view is stored under its enum value and not under its place
// in the table, so the table order sets only the order of creation. Two entries must not name the
// same pane or the same view.
struct ViewSpec {
    PlaybackView view;
    PlaybackHider hider;
    int row;
    int col;
    PaneType type;
    DisplayBand band;
    UINT templateId = 0;      // tables: their layout
    int chartKind = 0;        // profile charts
    const char* title = "";   // profile and ship-track charts
    BOOL bbSet = TRUE;        // lists: the combined band's broad-band set
    int trackNumber = 0;      // ship tracks: 0 or 1
};

constexpr DisplayBand BB = DISPLAY_BAND_BB;
constexpr DisplayBand NB = DISPLAY_BAND_NB;
constexpr DisplayBand CMB = DISPLAY_BAND_CMB;

// In the order of creation: the tables of both bands, the lists and
// contours of their graphs, then each band's charts.
const ViewSpec kViews[PV_COUNT] = {
    {PV_BB_TRBL, PH_BB_TABLES, 0, 0, PaneType::Table, BB, IDD_TAB_TRBL},
    {PV_BB_FLDR, PH_BB_TABLES, 1, 0, PaneType::Table, BB, IDD_TAB_FLDR},
    {PV_BB_VLDR, PH_BB_TABLES, 2, 0, PaneType::Table, BB, IDD_TAB_VLDR},
    {PV_BB_BTRK, PH_BB_TABLES, 3, 0, PaneType::Table, BB, IDD_TAB_BTRK},
    {PV_BB_WTRK, PH_BB_TABLES, 4, 0, PaneType::Table, BB, IDD_TAB_WTRK},
    {PV_BB_NAV, PH_BB_TABLES, 5, 0, PaneType::Table, BB, IDD_TAB_NAV},
    {PV_NB_TRBL, PH_NB_TABLES, 0, 0, PaneType::Table, NB, IDD_TAB_TRBL},
    {PV_NB_FLDR, PH_NB_TABLES, 1, 0, PaneType::Table, NB, IDD_TAB_FLDR},
    {PV_NB_VLDR, PH_NB_TABLES, 2, 0, PaneType::Table, NB, IDD_TAB_VLDR},
    {PV_NB_BTRK, PH_NB_TABLES, 3, 0, PaneType::Table, NB, IDD_TAB_BTRK},
    {PV_NB_WTRK, PH_NB_TABLES, 4, 0, PaneType::Table, NB, IDD_TAB_WTRK},
    {PV_NB_NAV, PH_NB_TABLES, 5, 0, PaneType::Table, NB, IDD_TAB_NAV},
    {PV_BB_LIST, PH_BB_GRAPHS, 1, 0, PaneType::List, BB},
    {PV_BB_CONTOUR, PH_BB_GRAPHS, 3, 0, PaneType::Contour, BB},
    {PV_NB_LIST, PH_NB_GRAPHS, 1, 0, PaneType::List, NB},
    {PV_NB_CONTOUR, PH_NB_GRAPHS, 3, 0, PaneType::Contour, NB},
    {PV_BB_VELOCITY, PH_BB_PROFILES, 0, 0, PaneType::Profile, BB, 0, CHART_KIND_MAG_DIR, "Velocity"},
    {PV_BB_QUALITY, PH_BB_PROFILES, 0, 1, PaneType::Profile, BB, 0, CHART_KIND_QUALITY, "Data Quality"},
    {PV_BB_VB_VELOCITY, PH_BB_PROFILES, 0, 2, PaneType::Profile, BB, 0, CHART_KIND_VB_VELOCITY,
     "Vertical Beam Velocity"},
    {PV_BB_VB_QUALITY, PH_BB_PROFILES, 0, 3, PaneType::Profile, BB, 0, CHART_KIND_VB_QUALITY,
     "Vertical Beam Data Quality"},
    {PV_NB_VELOCITY, PH_NB_PROFILES, 0, 0, PaneType::Profile, NB, 0, CHART_KIND_MAG_DIR, "NB Velocity"},
    {PV_NB_QUALITY, PH_NB_PROFILES, 0, 1, PaneType::Profile, NB, 0, CHART_KIND_QUALITY, "NB Data Quality"},
    {PV_CMB_VELOCITY, PH_CMB_PROFILES, 0, 0, PaneType::Profile, CMB, 0, CHART_KIND_MAG_DIR_BOTH, "BB/NB Velocity"},
    {PV_CMB_QUALITY, PH_CMB_PROFILES, 0, 1, PaneType::Profile, CMB, 0, CHART_KIND_QUALITY_BOTH,
     "BB/NB Data Quality"},
    {PV_BB_SHIP_TRACK_1, PH_BB_SHIP_TRACKS, 0, 0, PaneType::ShipTrack, BB, 0, 0, "Ship Track 1", TRUE, 0},
    {PV_BB_SHIP_TRACK_2, PH_BB_SHIP_TRACKS, 0, 1, PaneType::ShipTrack, BB, 0, 0, "Ship Track 2", TRUE, 1},
    {PV_NB_SHIP_TRACK_1, PH_NB_SHIP_TRACKS, 0, 0, PaneType::ShipTrack, NB, 0, 0, "NB Ship Track 1", TRUE, 0},
    {PV_NB_SHIP_TRACK_2, PH_NB_SHIP_TRACKS, 0, 1, PaneType::ShipTrack, NB, 0, 0, "NB Ship Track 2", TRUE, 1},
    {PV_CMB_SHIP_TRACK_1, PH_CMB_SHIP_TRACKS, 0, 0, PaneType::ShipTrack, CMB, 0, 0, "BB/NB Ship Track 1", TRUE, 0},
    {PV_CMB_SHIP_TRACK_2, PH_CMB_SHIP_TRACKS, 0, 1, PaneType::ShipTrack, CMB, 0, 0, "BB/NB Ship Track 2", TRUE, 1},
    {PV_CMB_LIST_BB, PH_CMB_GRAPHS, 1, 0, PaneType::List, CMB, 0, 0, "", TRUE},
    {PV_CMB_LIST_NB, PH_CMB_GRAPHS, 2, 0, PaneType::List, CMB, 0, 0, "", FALSE},
    {PV_CMB_CONTOUR_NB, PH_CMB_GRAPHS, 4, 0, PaneType::Contour, NB},
    {PV_CMB_CONTOUR_BB, PH_CMB_GRAPHS, 5, 0, PaneType::Contour, BB},
};

// The layouts of the tables in rows 0 to 5 of a band's tables splitter.
const UINT kTableTemplates[] = {IDD_TAB_TRBL, IDD_TAB_FLDR, IDD_TAB_VLDR, IDD_TAB_BTRK, IDD_TAB_WTRK, IDD_TAB_NAV};

// The half-width of a profile chart's value axis before its first ensemble.
constexpr double kInitialValueLimit = 10.0;
// Only the vertical-beam velocity chart starts from this limit, as -1 to 1. The vertical-beam
// quality chart takes -10 to 10 like the remaining profile charts.
constexpr double kInitialVerticalBeamLimit = 1.0;
constexpr double kInitialDepthMax = 100.0;

// Picks the table class that belongs to a dialog layout. IDD_TAB_NAV has no case of its own and is
// served by the default, so a new table layout needs a case here or it would get the navigation
// table's class. The casts give all the lambdas the same return type.
CCreateContext::ViewFactory TableFactory(UINT templateId)
{
    switch (templateId) {
    case IDD_TAB_TRBL:
        return [] { return static_cast<CView*>(new CViewTabTrbl); };
    case IDD_TAB_FLDR:
        return [] { return static_cast<CView*>(new CViewTabFldr); };
    case IDD_TAB_VLDR:
        return [] { return static_cast<CView*>(new CViewTabVldr); };
    case IDD_TAB_BTRK:
        return [] { return static_cast<CView*>(new CViewTabBTrk); };
    case IDD_TAB_WTRK:
        return [] { return static_cast<CView*>(new CViewTabWTrk); };
    default:
        return [] { return static_cast<CView*>(new CViewTabNav); };
    }
}

// Ship tracks leave the switch and reach the last return, which also gives the function a result
// on every path. A pane type added without a case would therefore be made as a ship track.
CCreateContext::ViewFactory FactoryOf(const ViewSpec& pane)
{
    switch (pane.type) {
    case PaneType::Table:
        return TableFactory(pane.templateId);
    case PaneType::List:
        return [] { return static_cast<CView*>(new CViewListProfile); };
    case PaneType::Profile:
        return [] { return static_cast<CView*>(new CProfileView); };
    case PaneType::Contour:
        return [] { return static_cast<CView*>(new CContourView); };
    case PaneType::ShipTrack:
        break;
    }
    return [] { return static_cast<CView*>(new CShipTrkView); };
}

// The axes of ship track 1 and 2 before their first point: centred on 0,
// spans horizontal and vertical.
constexpr double kInitialTrackSpans[2][2] = {{360.0, 180.0}, {2.0, 1.0}};

// The playback bar's buttons (commands of the document).
const BarButton kPlaybackButtons[] = {
    {IDC_PLAYBACK_REWIND, IDB_PLAYBACK_REWIND, 0, "Rewind"},
    {IDC_PLAYBACK_BACK, IDB_PLAYBACK_BACK, 0, "Previous"},
    {IDC_PLAYBACK_FORWARD, IDB_PLAYBACK_FORWARD, 0, "Next"},
    {IDC_PLAYBACK_PLAY, IDB_PLAYBACK_PLAY, 0, "Play"},
    {IDC_PLAYBACK_PAUSE, IDB_PLAYBACK_PAUSE, 0, "Stop"},
};

// The images of m_bitmaps: the Graph bar's first, then these bars'.
constexpr std::size_t kPlaybackBitmapsFirst = CChildFrame::GRAPH_BAR_BITMAPS;
// The Graph bar takes images 0 to 9 and the five playback buttons 10 to 14, so the view-select bar
// starts at 15.
constexpr std::size_t kViewSelectBitmapsFirst = kPlaybackBitmapsFirst + std::size(kPlaybackButtons);
// 15 + 3 bands + 14 panes makes 32 of the 36 images. The averages are not counted because this
// frame's view-select bar is made without them. Adding buttons past the limit stops the build here
// instead of running over the array.
static_assert(kViewSelectBitmapsFirst + std::size(VIEW_SELECT_BANDS) + std::size(VIEW_SELECT_PANES) <=
              CChildFrame::BITMAP_COUNT);

// The table commands: the table of each band (none in the combined band).
struct TableCommand {
    UINT id;
    PlaybackView broadBand;
    PlaybackView narrowBand;
};

// The troubleshooting tables are not listed: MapCommands maps their toggle separately, without an
// update handler.
const TableCommand kTableCommands[] = {
    {ID_CHART_CONFIGURATION, PV_BB_FLDR, PV_NB_FLDR}, {ID_CHART_VARIABLE_LEADER, PV_BB_VLDR, PV_NB_VLDR},
    {ID_CHART_BOTTOM_TRACK, PV_BB_BTRK, PV_NB_BTRK},  {ID_CHART_WATER_TRACK, PV_BB_WTRK, PV_NB_WTRK},
    {ID_CHART_NAV, PV_BB_NAV, PV_NB_NAV},
};

// The move, zoom, stick and screen buttons, which share one command handler and one update
// handler. The bar's radios are not among them, since they only choose what these buttons act on.
const int kGraphButtons[] = {IDC_GRAPH_MOVE_UP,           IDC_GRAPH_MOVE_DOWN,       IDC_GRAPH_ENLARGE_VERTICAL,
                             IDC_GRAPH_SHRINK_VERTICAL,   IDC_GRAPH_MOVE_LEFT,       IDC_GRAPH_MOVE_RIGHT,
                             IDC_GRAPH_ENLARGE_HORIZONTAL, IDC_GRAPH_SHRINK_HORIZONTAL, IDC_GRAPH_ENLARGE_STICKS,
                             IDC_GRAPH_SHRINK_STICKS,     IDC_GRAPH_KEEP_ON_SCREEN};

// Up, down and vertical zoom change the depth range when the profiles are the target, and so
// concern every profile chart. The stick buttons and "Keep on screen" are neither vertical nor
// horizontal, which lets them through OnGraphButton when no radio is checked.
bool IsVerticalButton(int id)
{
    return id == IDC_GRAPH_MOVE_UP || id == IDC_GRAPH_MOVE_DOWN || id == IDC_GRAPH_ENLARGE_VERTICAL ||
           id == IDC_GRAPH_SHRINK_VERTICAL;
}

bool IsHorizontalButton(int id)
{
    return id == IDC_GRAPH_MOVE_LEFT || id == IDC_GRAPH_MOVE_RIGHT || id == IDC_GRAPH_ENLARGE_HORIZONTAL ||
           id == IDC_GRAPH_SHRINK_HORIZONTAL;
}

// A null control, or one that is not a button, counts as unchecked, because qobject_cast gives
// null for both.
bool IsChecked(const QWidget* control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    return button && button->isChecked();
}

} // namespace

CChildFramePlayback::CChildFramePlayback()
{
    for (CHiderWnd& hider : m_nestedHiders)
        hider.m_bCollapse = TRUE;
    // The frame's store needs its file and section before the window is made, since
    // PreCreateWindow already reads the stored placement from it. The same section also names the
    // stored bar state.
    BuildWindowStatePath(m_frameState.m_strFileName);
    m_frameState.m_strSection = WND_STATE_PLAYBACK_FRAME;
    MapCommands();
}

CChildFramePlayback::~CChildFramePlayback() = default;

// The main splitter is a member of the base class, so the nested ones are stored from index 0 and
// their enum values are shifted down by one: PH_BB_TABLES, value 1, is element 0.
CHiderWnd& CChildFramePlayback::GetHider(PlaybackHider hider)
{
    return hider == PH_MAIN ? m_wndMainHider : m_nestedHiders[static_cast<std::size_t>(hider - 1)];
}

// The range check lets PV_COUNT stand for "no view": callers pass it where a band has nothing to
// show and get null. A view is also null until CreateViews has stored it.
CView* CChildFramePlayback::GetView(PlaybackView view) const
{
    return view >= 0 && view < PV_COUNT ? m_views[static_cast<std::size_t>(view)] : nullptr;
}

CProfileView* CChildFramePlayback::GetProfileView(PlaybackView view) const
{
    return dynamic_cast<CProfileView*>(GetView(view));
}

CView* CChildFramePlayback::GetBandView(PlaybackView broadBand, PlaybackView narrowBand, PlaybackView combined) const
{
    // GetByBand falls back to the broad-band value for a band it does not know. This check comes
    // first so that such a band yields no view instead of the broad-band one.
    if (m_nBand < DISPLAY_BAND_BB || m_nBand > DISPLAY_BAND_CMB)
        return nullptr;
    return GetView(GetByBand(broadBand, narrowBand, combined));
}

// --- Views ---

BOOL CChildFramePlayback::CreateViews(LPCREATESTRUCT, CCreateContext* context)
{
    // Without a context, or with a document of another type, the units keep their initial 0.
    // Otherwise they must be set before the depth span below, whose default depends on the depth
    // unit.
    const auto* doc = dynamic_cast<const COstrelDoc*>(context ? context->m_pCurrentDoc : nullptr);
    if (doc) {
        m_nVelUnit = VelocityUnitFromOption(doc->m_pOptions->RefVelUnitVel);
        m_nDepthUnit = DepthUnitFromOption(doc->m_pOptions->RefVelUnitDepth);
    }
    m_scales.m_dDepthSpan = CUnitDepth().GetDefaultScale(m_nDepthUnit);
    m_scales.m_dDepthOffset = 0.0;

    // AFX_IDW_PANE_FIRST marks the main splitter as the child that fills the client area left over
    // by the docked bars.
    if (!m_wndMainHider.CreateHider(this, kHiders[PH_MAIN].rows, kHiders[PH_MAIN].cols, WS_CHILD | WS_VISIBLE,
                                    AFX_IDW_PANE_FIRST))
        return FALSE;
    for (int h = PH_MAIN + 1; h < PH_COUNT; ++h) {
        const HiderSpec& nested = kHiders[h];
        if (!CreateNestedHider(GetHider(nested.parent), nested.row, nested.col, GetHider(nested.hider), nested.rows, nested.cols))
            return FALSE;
    }
    for (const ViewSpec& pane : kViews) {
        CHiderWnd& hider = GetHider(pane.hider);
        // Only the tables have a natural size, that of their dialog layout. The other panes start
        // at 0 x 0 and get their room when the splitter states are applied or the panes are
        // resized.
        CView* view = pane.type == PaneType::Table
                          ? CreateSizedPane(hider, pane.row, pane.col, FactoryOf(pane), pane.templateId, context)
                          : CreatePane(hider, pane.row, pane.col, FactoryOf(pane), 0, 0, context);
        if (!view)
            return FALSE;
        m_views[static_cast<std::size_t>(pane.view)] = view;
        hider.SetReadableSize(pane.row, pane.col,
                              pane.type == PaneType::Table  ? READABLE_TABLE_SIZE
                              : pane.type == PaneType::List ? READABLE_LIST_SIZE
                                                            : READABLE_CHART_SIZE);
    }
    m_wndMainHider.m_bLocked = TRUE;
    m_wndMainHider.SetThinBars(TRUE);
    // Both steps fetch the views back through GetView, so they have to wait until the loop has
    // stored all of them.
    SetUpViews();
    FillViewList();
    return TRUE;
}

// A second pass over the pane table. Every view is offered its band; profile charts and ship
// tracks also get titles and starting axes, so that they show a usable frame before the first
// ensemble.
void CChildFramePlayback::SetUpViews()
{
    for (const ViewSpec& pane : kViews) {
        CView* view = GetView(pane.view);
        SetUpViewBand(view, pane.band, pane.bbSet, pane.trackNumber);
        if (auto* profile = dynamic_cast<CProfileView*>(view)) {
            profile->m_nChartKind = pane.chartKind;
            profile->m_strTitle = pane.title;
            const double limit =
                pane.chartKind == CHART_KIND_VB_VELOCITY ? kInitialVerticalBeamLimit : kInitialValueLimit;
            // The chart itself starts with the empty kind, while the view remembers the real one
            // in m_nChartKind. For "Velocity" this gives depths 0 to 100 and values -10 to 10.
            profile->m_chart.SetUp(CHART_KIND_EMPTY, 0.0, kInitialDepthMax, -limit, limit, pane.title);
        } else if (auto* track = dynamic_cast<CShipTrkView*>(view)) {
            // The chart object can be absent, in which case the track keeps neither title nor axes
            // from here.
            if (Plotra::IXYStickChart* chart = track->m_chart.m_pChart) {
                chart->GetTitle()->SetText(pane.title);
                // trackNumber picks the row and must be 0 or 1. Ship track 1 (number 0) gets -180
                // to 180 by -90 to 90, ship track 2 gets -1 to 1 by -0.5 to 0.5.
                const auto& spans = kInitialTrackSpans[pane.trackNumber];
                track->m_chart.SetAxisCentreSpan(0, 0.0, spans[0]);
                track->m_chart.SetAxisCentreSpan(1, 0.0, spans[1]);
            }
        }
    }
}

void CChildFramePlayback::FillViewList()
{
    // Playback has no feed: the views are listed once, under the
    // short-term kind, and take the document's current ensemble.
    m_shortViews.fill(nullptr);
    // The list ends at its first null, so missing views are skipped without leaving a gap and the
    // last slot is never filled. The 34 panes of the table and the terminator take exactly the 35
    // entries; one view more would be dropped without notice unless VIEW_LIST_SIZE grows with it.
    std::size_t n = 0;
    for (int v = 0; v < PV_COUNT; ++v) {
        if (CView* view = GetView(static_cast<PlaybackView>(v)); view && n + 1 < m_shortViews.size())
            m_shortViews[n++] = view;
    }
}

// Collects the profile charts of all three bands, hidden ones included. Callers use it for
// settings that must stay equal across the bands, so that a band shown later looks like the one
// before it.
std::vector<CProfileView*> CChildFramePlayback::ProfileViews() const
{
    std::vector<CProfileView*> views;
    for (int v = 0; v < PV_COUNT; ++v) {
        if (CProfileView* profile = GetProfileView(static_cast<PlaybackView>(v)))
            views.push_back(profile);
    }
    return views;
}

// --- Bars ---

BOOL CChildFramePlayback::CreateProcessingBar()
{
    if (!m_wndProcessingBar.Create(this, IDD_PLAYBACK_BAR, CBRS_TOP, AFX_IDW_PLAYBACK_BAR))
        return FALSE;
    SetUpBarButtons(m_wndProcessingBar, kPlaybackButtons, kPlaybackBitmapsFirst);
    CSliderCtrl speed;
    // The bar is still made when its layout has no slider. Playback then runs at the starting
    // speed, which GetPlaybackDelay uses as its fallback.
    if (speed.Attach(m_wndProcessingBar.GetDlgItem(IDC_PLAYBACK_SPEED))) {
        // A slider position is an index into PLAYBACK_DELAYS_MS, so the range ends at its last
        // element and follows when the table changes length.
        speed.SetRange(0, static_cast<int>(std::size(PLAYBACK_DELAYS_MS)) - 1);
        speed.SetPos(PLAYBACK_SPEED_START);
        m_wndToolTip.AddTool(speed.GetControl(), std::string("Playback speed"));
    }
    m_wndProcessingBar.EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

BOOL CChildFramePlayback::CreateViewSelectBar()
{
    // The last argument leaves out the averages, which playback does not offer, and the one before
    // it puts the images behind those of the playback bar.
    return MakeViewSelectBar(m_wndViewSelectBar, IDD_PLAYBACK_VIEW_SELECT_BAR, AFX_IDW_PLAYBACK_VIEW_SELECT_BAR,
                             kViewSelectBitmapsFirst, false);
}

int CChildFramePlayback::CreateControlBars()
{
    // All three bars must exist before docking, which places them relative to one another, and the
    // band buttons can only be hidden once the view-select bar is there. The first bar that fails
    // ends the creation with -1.
    if (!CreateProcessingBar() || !CreateViewSelectBar() || !CreateGraphBar())
        return -1;
    DockBarsAtTop(m_wndViewSelectBar);
    UpdateBandButtons();
    return 0;
}

int CChildFramePlayback::GetPlaybackDelay() const
{
    CSliderCtrl speed;
    int position = PLAYBACK_SPEED_START;
    if (speed.Attach(m_wndProcessingBar.GetDlgItem(IDC_PLAYBACK_SPEED)))
        position = speed.GetPos();
    const int last = static_cast<int>(std::size(PLAYBACK_DELAYS_MS)) - 1;
    // The clamp keeps the index inside the table whatever the slider reports; a position of -1,
    // for example, gives the first delay.
    return PLAYBACK_DELAYS_MS[std::clamp(position, 0, last)];
}

void CChildFramePlayback::UpdateBandButtons()
{
    // Data kinds 2 and 3 carry both bands. With any other kind there is nothing to choose between,
    // so the three band buttons are hidden.
    const bool both = m_nDataKind == 2 || m_nDataKind == 3;
    for (UINT id : {ID_CHART_BROAD_BAND, ID_CHART_NARROW_BAND, ID_CHART_COMBO}) {
        if (QWidget* button = m_wndViewSelectBar.GetDlgItem(static_cast<int>(id)))
            button->setVisible(both);
    }
}

// --- Stored layout ---

int CChildFramePlayback::LoadWindowStates()
{
    for (int h = 0; h < PH_COUNT; ++h) {
        CWndStateHider& store = GetHider(static_cast<PlaybackHider>(h)).m_state;
        BuildWindowStatePath(store.m_strFileName);
        store.m_strSection = kHiders[h].section;
    }

    // All records are gathered before any is applied, because loading follows the enum while
    // applying goes from the innermost splitter outwards.
    std::array<WINDOW_STATE_HIDER, PH_COUNT> records;
    bool anyStored = false;
    for (int h = 0; h < PH_COUNT; ++h) {
        WINDOW_STATE_HIDER& record = records[static_cast<std::size_t>(h)];
        CWndStateHider& store = GetHider(static_cast<PlaybackHider>(h)).m_state;
        store.SetDefaults(record);
        // Hides every row and then opens the listed ones. For a graphs splitter {0, 1} leaves row
        // 2, the ship tracks, and row 3, the contour, closed until the user asks for them.
        auto showRows = [&record](std::initializer_list<int> rows) {
            record.rowHidden.fill(TRUE);
            for (int row : rows)
                record.rowHidden[static_cast<std::size_t>(row)] = FALSE;
        };
        auto showCols = [&record](std::initializer_list<int> cols) {
            record.colHidden.fill(TRUE);
            for (int col : cols)
                record.colHidden[static_cast<std::size_t>(col)] = FALSE;
        };
        // Changes the defaults only, before the stored state is loaded over the record. The main
        // splitter, the combined graphs and the ship-track splitters keep what SetDefaults gave
        // them.
        switch (h) {
        case PH_BB_TABLES:
        case PH_NB_TABLES:
            showRows({6}); // the graphs
            break;
        case PH_BB_GRAPHS:
        case PH_NB_GRAPHS:
            showRows({0, 1}); // the profile charts and the list
            break;
        case PH_BB_PROFILES:
        case PH_NB_PROFILES:
        case PH_CMB_PROFILES:
            showCols({0, 1}); // velocity and data quality
            break;
        default:
            break;
        }
        store.SetCached(record);
        // Load stands on the left of the || on purpose. The other way round, the first stored
        // state found would short-circuit the loads of all the splitters after it.
        anyStored = store.Load(record) || anyStored;
    }
    // Fresh only when not one splitter had a stored state. SelectBand then sizes each band once; a
    // single stored state is enough to prevent that.
    m_bFreshLayout = !anyStored;

    // Pixel sizes of the six table layouts in row order, 0 x 0 for a layout that does not exist.
    // They are passed along with the records of both tables splitters before those are applied.
    std::array<SIZE, std::size(kTableTemplates)> tableSizes{};
    for (std::size_t row = 0; row < tableSizes.size(); ++row)
        tableSizes[row] = GetDialogTemplateSize(kTableTemplates[row]);
    for (PlaybackHider tables : {PH_BB_TABLES, PH_NB_TABLES})
        KeepTableSizes(GetHider(tables), records[static_cast<std::size_t>(tables)], tableSizes,
                       GetDialogTemplateSize(IDD_TAB_FLDR).cx);

    for (PlaybackHider h : kApplyOrder)
        GetHider(h).ApplyState(records[static_cast<std::size_t>(h)]);

    // The troubleshooting table only opens on request.
    HideOrSubstitute(GetView(PV_BB_TRBL), GetView(PV_BB_VELOCITY));
    m_wndMainHider.MakeReadable();
    return 0;
}

BOOL CChildFramePlayback::DestroyWindow()
{
    // The splitters are saved while their windows still exist, as the base class destroys them. A
    // creation that failed halfway can leave splitters without a window, and those are skipped.
    if (GetSafeHwnd()) {
        for (int h = 0; h < PH_COUNT; ++h) {
            CHiderWnd& hider = GetHider(static_cast<PlaybackHider>(h));
            if (hider.GetSafeHwnd())
                hider.SaveState();
        }
    }
    return CChildFrame::DestroyWindow();
}

// --- Showing and hiding ---

bool CChildFramePlayback::IsShownInHider(CView* view) const
{
    // Asks only the splitter that directly holds the view. A ship track can thus count as shown
    // while the graphs splitter hides the whole row it sits in; callers that need to know about
    // the screen use IsPaneShown instead.
    CHiderWnd* parent = nullptr;
    int row = -1;
    int col = -1;
    if (!view || !m_wndMainHider.LocatePane(view, &parent, &row, &col))
        return false;
    return parent->IsRowShown(row) && parent->IsColumnShown(col);
}

// Hides a view even when it is the last one open in its splitter. If the first attempt leaves it
// shown, the sibling is opened and the hiding is tried again. Without a sibling the view stays
// open.
void CChildFramePlayback::HideOrSubstitute(CView* view, CView* sibling)
{
    if (!view)
        return;
    m_wndMainHider.HideInParent(view);
    if (!IsShownInHider(view) || !sibling)
        return;
    // The sibling with the splitters around it, so that the view is no
    // longer the last one shown.
    m_wndMainHider.ShowWithin(sibling, CHiderWnd::Reopen::AsLeft);
    m_wndMainHider.HideInParent(view);
}

// The combined band has no tables, so only the two single bands have such a splitter.
std::vector<const CHiderWnd*> CChildFramePlayback::TableHiders()
{
    return {&GetHider(PH_BB_TABLES), &GetHider(PH_NB_TABLES)};
}

void CChildFramePlayback::ToggleView(CView* view)
{
    // A splitter around the view that hides it (the ship tracks in the
    // default layout) opens with what it showed before.
    m_wndMainHider.ToggleWithin(view, CHiderWnd::Reopen::AsLeft, TableHiders());
    m_wndMainHider.MakeReadable();
}

// Sets the follower to the state the leader has now instead of toggling it, so a pair that got out
// of step is brought together again. It must run after the leader's own toggle. Nothing happens
// when either view is missing.
void CChildFramePlayback::Follow(CView* leader, CView* follower)
{
    if (!leader || !follower)
        return;
    if (IsShownInHider(leader)) {
        m_wndMainHider.ShowInParent(follower);
        m_wndMainHider.GiveRoom(follower, TableHiders());
    } else {
        m_wndMainHider.HideInParent(follower);
    }
    m_wndMainHider.MakeReadable();
}

// Holds only when both bands are present and m_bNotBeamCoords is 0. Until WM_DATA_KINDS arrives,
// the initial values 0 and 1 bar nothing.
bool CChildFramePlayback::IsCombinedVelocityBarred() const
{
    return (m_nDataKind == 2 || m_nDataKind == 3) && !m_bNotBeamCoords;
}

// Runs when the combined band is selected and again at each update of the velocity button, so the
// chart also closes when the data kinds arrive later or a stored layout had it open. The quality
// chart takes its place if it was the only one shown, and a chart already hidden is left alone.
void CChildFramePlayback::KeepCombinedVelocityHidden()
{
    CView* velocity = GetView(PV_CMB_VELOCITY);
    if (IsCombinedVelocityBarred() && IsShownInHider(velocity))
        HideOrSubstitute(velocity, GetView(PV_CMB_QUALITY));
}

// The band doubles as the column of the main splitter and as the index into m_bandSized. Its
// values must therefore match the columns in the splitter table: broad band 0, narrow band 1,
// combined 2. Callers must not pass a value outside these.
void CChildFramePlayback::SelectBand(DisplayBand band)
{
    m_nBand = band;
    m_wndMainHider.ShowOnly(0, band);
    if (band == DISPLAY_BAND_CMB)
        KeepCombinedVelocityHidden();
    m_wndMainHider.MakeReadable();
    auto& sized = m_bandSized[static_cast<std::size_t>(band)];
    // Without any stored layout, each band's panes are evened out once, the first time it is
    // selected. Later selections keep the sizes the user has set since.
    if (m_bFreshLayout && !sized) {
        sized = true;
        // Once the column has its room on the screen.
        PostMessage(WM_COMMAND, ID_CHART_RESIZE, 0);
    }
}

// Runs at the first activation, when the data kinds may already have changed the band. A band out
// of range leaves the layout as it is and never reaches SelectBand, which uses it as an index.
void CChildFramePlayback::ApplyBandSelection()
{
    UpdateBandButtons();
    if (m_nBand >= DISPLAY_BAND_BB && m_nBand <= DISPLAY_BAND_CMB)
        SelectBand(m_nBand);
}

LRESULT CChildFramePlayback::OnDataKinds(WPARAM wParam, LPARAM lParam)
{
    // The kind is kept as sent, but only codes 0 to 5 choose a band. Kind 3 gives 3 % 2 = 1, so
    // narrow band comes first and the band buttons appear; kind 2 also shows them but starts with
    // broad band. A higher code keeps the current band.
    m_nDataKind = static_cast<int>(wParam);
    m_bNotBeamCoords = static_cast<int>(lParam);
    // Odd codes: the first or only set is narrow band. The band counts from
    // the next activation.
    if (wParam <= 5)
        m_nBand = wParam % 2 == 1 ? DISPLAY_BAND_NB : DISPLAY_BAND_BB;
    UpdateBandButtons();
    return 0;
}

void CChildFramePlayback::SetGraphBarTarget(int controlId)
{
    CheckGraphBarTarget(controlId);
}

// --- Commands ---

void CChildFramePlayback::ToggleBandView(PlaybackView broadBand, PlaybackView narrowBand, PlaybackView combined)
{
    ToggleView(GetBandView(broadBand, narrowBand, combined));
}

void CChildFramePlayback::UpdateBandCheck(CCmdUI* ui, PlaybackView broadBand, PlaybackView narrowBand,
                                          PlaybackView combined, bool disableCombined)
{
    CView* view = GetBandView(broadBand, narrowBand, combined);
    // Disabled when the band has no such view. disableCombined greys the item in the combined band
    // even though a view exists, which the velocity chart needs while it is barred.
    ui->Enable(view && !(disableCombined && m_nBand == DISPLAY_BAND_CMB) ? TRUE : FALSE);
    UpdateCheckForView(ui, view);
}

void CChildFramePlayback::MapCommands()
{
    MapMessage(WM_DATA_KINDS, [this](WPARAM wParam, LPARAM lParam) { return OnDataKinds(wParam, lParam); });

    const std::pair<UINT, DisplayBand> bands[] = {
        {ID_CHART_BROAD_BAND, DISPLAY_BAND_BB}, {ID_CHART_NARROW_BAND, DISPLAY_BAND_NB}, {ID_CHART_COMBO, DISPLAY_BAND_CMB}};
    // The handlers run long after this loop has ended, so they capture the band by value. The
    // loops over tables and Graph-bar buttons below do the same.
    for (const auto& [id, band] : bands) {
        MapCommand(id, [this, band] { SelectBand(band); });
        MapUpdate(id, [this, band](CCmdUI* ui) { ui->SetCheck(m_nBand == band ? 1 : 0); });
    }

    MapCommand(ID_CHART_PROFILE_GRAPH, [this] {
        // The command checks the bar itself and does not rely on its button being greyed.
        if (m_nBand == DISPLAY_BAND_CMB && IsCombinedVelocityBarred())
            return;
        ToggleBandView(PV_BB_VELOCITY, PV_NB_VELOCITY, PV_CMB_VELOCITY);
    });
    MapUpdate(ID_CHART_PROFILE_GRAPH, [this](CCmdUI* ui) {
        KeepCombinedVelocityHidden();
        UpdateBandCheck(ui, PV_BB_VELOCITY, PV_NB_VELOCITY, PV_CMB_VELOCITY, IsCombinedVelocityBarred());
    });
    MapCommand(ID_CHART_QUALITY_GRAPH, [this] { ToggleBandView(PV_BB_QUALITY, PV_NB_QUALITY, PV_CMB_QUALITY); });
    MapUpdate(ID_CHART_QUALITY_GRAPH,
              [this](CCmdUI* ui) { UpdateBandCheck(ui, PV_BB_QUALITY, PV_NB_QUALITY, PV_CMB_QUALITY, false); });

    // Whatever the band: the broad-band vertical-beam charts, together.
    MapCommand(ID_CHART_VERTICAL_BEAM, [this] {
        ToggleView(GetView(PV_BB_VB_QUALITY));
        Follow(GetView(PV_BB_VB_QUALITY), GetView(PV_BB_VB_VELOCITY));
    });
    MapUpdate(ID_CHART_VERTICAL_BEAM, [this](CCmdUI* ui) { UpdateCheckForView(ui, GetView(PV_BB_VB_VELOCITY)); });

    // The combined band has two lists, one for each set. The broad-band list is toggled and the
    // narrow-band list follows it, so one button always leaves both in the same state; the
    // contours below work alike.
    MapCommand(ID_CHART_PROFILE_LIST, [this] {
        ToggleBandView(PV_BB_LIST, PV_NB_LIST, PV_CMB_LIST_BB);
        if (m_nBand == DISPLAY_BAND_CMB)
            Follow(GetView(PV_CMB_LIST_BB), GetView(PV_CMB_LIST_NB));
    });
    MapUpdate(ID_CHART_PROFILE_LIST,
              [this](CCmdUI* ui) { UpdateBandCheck(ui, PV_BB_LIST, PV_NB_LIST, PV_CMB_LIST_BB, false); });

    MapCommand(ID_CHART_CONTOUR, [this] {
        ToggleBandView(PV_BB_CONTOUR, PV_NB_CONTOUR, PV_CMB_CONTOUR_BB);
        if (m_nBand == DISPLAY_BAND_CMB)
            Follow(GetView(PV_CMB_CONTOUR_BB), GetView(PV_CMB_CONTOUR_NB));
    });
    MapUpdate(ID_CHART_CONTOUR,
              [this](CCmdUI* ui) { UpdateBandCheck(ui, PV_BB_CONTOUR, PV_NB_CONTOUR, PV_CMB_CONTOUR_BB, false); });

    MapCommand(ID_CHART_SHIP_TRACK_1,
               [this] { ToggleBandView(PV_BB_SHIP_TRACK_1, PV_NB_SHIP_TRACK_1, PV_CMB_SHIP_TRACK_1); });
    MapUpdate(ID_CHART_SHIP_TRACK_1, [this](CCmdUI* ui) {
        UpdateBandCheck(ui, PV_BB_SHIP_TRACK_1, PV_NB_SHIP_TRACK_1, PV_CMB_SHIP_TRACK_1, false);
    });
    MapCommand(ID_CHART_SHIP_TRACK_2,
               [this] { ToggleBandView(PV_BB_SHIP_TRACK_2, PV_NB_SHIP_TRACK_2, PV_CMB_SHIP_TRACK_2); });
    MapUpdate(ID_CHART_SHIP_TRACK_2, [this](CCmdUI* ui) {
        UpdateBandCheck(ui, PV_BB_SHIP_TRACK_2, PV_NB_SHIP_TRACK_2, PV_CMB_SHIP_TRACK_2, false);
    });

    MapCommand(ID_CHART_RESIZE, [this] { OnResize(); });
    MapCommand(ID_CHART_LEGEND, [this] { OnLegend(); });
    MapUpdate(ID_CHART_LEGEND, [this](CCmdUI* ui) {
        // One chart stands for all: OnLegend toggles every legend together, so the broad-band
        // velocity chart tells the state of the rest whatever band is shown.
        CProfileView* velocity = GetProfileView(PV_BB_VELOCITY);
        ui->SetCheck(velocity && velocity->m_chart.IsLegendShown() ? 1 : 0);
    });

    for (const TableCommand& table : kTableCommands) {
        // PV_COUNT makes GetBandView return null in the combined band, where there are no tables,
        // and the update handler disables the item for the same reason.
        MapCommand(table.id, [this, table] { ToggleBandView(table.broadBand, table.narrowBand, PV_COUNT); });
        MapUpdate(table.id,
                  [this, table](CCmdUI* ui) { UpdateBandCheck(ui, table.broadBand, table.narrowBand, PV_COUNT, true); });
    }
    MapCommand(ID_TOGGLE_TROUBLESHOOTING, [this] { ToggleBandView(PV_BB_TRBL, PV_NB_TRBL, PV_COUNT); });

    MapCommand(ID_VIEW_WINDOW_BAR, [this] { ToggleBar(m_wndViewSelectBar); });
    MapUpdate(ID_VIEW_WINDOW_BAR, [this](CCmdUI* ui) { UpdateBarToggle(ui, m_wndViewSelectBar); });

    for (int id : kGraphButtons) {
        MapCommand(static_cast<UINT>(id), [this, id] { OnGraphButton(id); });
        MapUpdate(static_cast<UINT>(id), [this, id](CCmdUI* ui) { OnUpdateGraphButton(ui, id); });
    }
    // Choosing a radio needs no action of its own, as CheckedGraphTarget reads the radios whenever
    // a button is pressed or updated.
    for (int radio : {IDC_GRAPH_PROFILES, IDC_GRAPH_SHIP_TRACK_1, IDC_GRAPH_SHIP_TRACK_2})
        MapCommand(static_cast<UINT>(radio), [] {});
}

void CChildFramePlayback::OnResize()
{
    switch (m_nBand) {
    case DISPLAY_BAND_BB:
    case DISPLAY_BAND_NB: {
        const bool bb = m_nBand == DISPLAY_BAND_BB;
        // The tables splitter uses its ideal sizes because its rows need different heights, while
        // the splitters that hold charts share their room equally. The combined band has no tables
        // and is only equalized.
        GetHider(bb ? PH_BB_TABLES : PH_NB_TABLES).ApplyIdealSizes();
        for (PlaybackHider h : {bb ? PH_BB_GRAPHS : PH_NB_GRAPHS, bb ? PH_BB_PROFILES : PH_NB_PROFILES,
                                bb ? PH_BB_SHIP_TRACKS : PH_NB_SHIP_TRACKS})
            GetHider(h).EqualizeSizes();
        break;
    }
    case DISPLAY_BAND_CMB:
        for (PlaybackHider h : {PH_CMB_GRAPHS, PH_CMB_PROFILES, PH_CMB_SHIP_TRACKS})
            GetHider(h).EqualizeSizes();
        break;
    default:
        break;
    }
    m_wndMainHider.MakeReadable();
}

void CChildFramePlayback::OnLegend()
{
    // Each legend is flipped, not set, so all charts must be reached every time, including those
    // of bands not shown. Leaving one out would turn it opposite to the others from then on.
    for (CProfileView* profile : ProfileViews())
        profile->m_chart.ToggleLegend();
    for (int v = 0; v < PV_COUNT; ++v) {
        if (auto* track = dynamic_cast<IShipTrackChart*>(GetView(static_cast<PlaybackView>(v))))
            track->ToggleLegends();
    }
}

// Returns the id of the checked radio, or 0 when none is checked or the bar has no such controls.
int CChildFramePlayback::CheckedGraphTarget() const
{
    for (int radio : {IDC_GRAPH_PROFILES, IDC_GRAPH_SHIP_TRACK_1, IDC_GRAPH_SHIP_TRACK_2}) {
        if (IsChecked(m_wndGraphBar.GetDlgItem(radio)))
            return radio;
    }
    return 0;
}

void CChildFramePlayback::OnGraphButton(int controlId)
{
    // Moves and zooms need a target and are dropped without one. The stick buttons and "Keep on
    // screen" go through, since OnShipTrackCommand applies them to both tracks anyway.
    const int target = CheckedGraphTarget();
    if (target == 0 && (IsVerticalButton(controlId) || IsHorizontalButton(controlId)))
        return;
    OnGraphBarCommand(controlId);
}

void CChildFramePlayback::OnUpdateGraphButton(CCmdUI* ui, int controlId)
{
    auto shown = [this](CView* view) { return view && m_wndMainHider.IsPaneShown(view); };
    CView* track1 = GetBandView(PV_BB_SHIP_TRACK_1, PV_NB_SHIP_TRACK_1, PV_CMB_SHIP_TRACK_1);
    CView* track2 = GetBandView(PV_BB_SHIP_TRACK_2, PV_NB_SHIP_TRACK_2, PV_CMB_SHIP_TRACK_2);
    const int target = CheckedGraphTarget();
    // Null when the profiles or nothing is chosen, which disables the stick buttons through the
    // null check in shown.
    CView* chosenTrack = target == IDC_GRAPH_SHIP_TRACK_1 ? track1 : target == IDC_GRAPH_SHIP_TRACK_2 ? track2 : nullptr;
    bool enable = false;
    if (controlId == IDC_GRAPH_KEEP_ON_SCREEN) {
        enable = shown(track1) || shown(track2);
    } else if (controlId == IDC_GRAPH_ENLARGE_STICKS || controlId == IDC_GRAPH_SHRINK_STICKS) {
        enable = shown(chosenTrack);
    } else if (target == IDC_GRAPH_PROFILES) {
        // Horizontal buttons change only the velocity chart's values, so they need that chart on
        // show. Vertical ones change the depth range of every profile chart, so any shown one is
        // enough: with only data quality open, up is enabled and left is not.
        const bool velocity = shown(GetBandView(PV_BB_VELOCITY, PV_NB_VELOCITY, PV_CMB_VELOCITY));
        enable = velocity;
        if (IsVerticalButton(controlId))
            enable = velocity || shown(GetBandView(PV_BB_QUALITY, PV_NB_QUALITY, PV_CMB_QUALITY)) ||
                     shown(GetView(PV_BB_VB_VELOCITY)) || shown(GetView(PV_BB_VB_QUALITY));
    } else if (target != 0) {
        enable = shown(chosenTrack);
    }
    ui->Enable(enable ? TRUE : FALSE);
}

// Called after the shared offset or span has changed. Hidden charts and those of the other bands
// get the range too, so switching bands keeps the same depths in sight.
void CChildFramePlayback::ApplyDepthRange()
{
    for (CProfileView* profile : ProfileViews())
        profile->m_chart.ApplyDepthRange(m_scales.m_dDepthOffset, m_scales.m_dDepthSpan);
}

void CChildFramePlayback::OnProfileValueCommand(int controlId)
{
    auto* velocity = dynamic_cast<CProfileView*>(GetBandView(PV_BB_VELOCITY, PV_NB_VELOCITY, PV_CMB_VELOCITY));
    if (!velocity)
        return;
    // The button works on the ensemble the view is showing, which may differ from band to band, so
    // it is asked of the same view whose chart is changed.
    ApplyProfileValueButton(velocity->m_chart, velocity->GetShownEnsemble(), controlId);
}

void CChildFramePlayback::OnShipTrackCommand(int track, int controlId)
{
    CView* track1 = GetBandView(PV_BB_SHIP_TRACK_1, PV_NB_SHIP_TRACK_1, PV_CMB_SHIP_TRACK_1);
    CView* track2 = GetBandView(PV_BB_SHIP_TRACK_2, PV_NB_SHIP_TRACK_2, PV_CMB_SHIP_TRACK_2);
    std::vector<CView*> targets;
    if (controlId == IDC_GRAPH_ENLARGE_STICKS || controlId == IDC_GRAPH_SHRINK_STICKS) {
        targets = {track1, track2};
    } else if (controlId == IDC_GRAPH_KEEP_ON_SCREEN) {
        // Only when the box becomes ticked.
        if (!IsKeepOnScreen())
            return;
        targets = {track1, track2};
    } else {
        // A move or zoom acts on the chosen track alone. Any track number but 1 or 2 puts a null
        // in the list, which the loop below passes over.
        targets = {track == 1 ? track1 : track == 2 ? track2 : nullptr};
    }
    for (CView* view : targets) {
        // The cast gives null for a missing view as well as for one that is not a ship-track
        // chart, so no separate check is needed.
        if (auto* chart = dynamic_cast<IShipTrackChart*>(view))
            ApplyShipTrackButton(*chart, controlId);
    }
}
