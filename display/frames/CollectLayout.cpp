/*
 * Describes the collect frame's nested splitters and their panes in tables built once at start-up,
 * and creates, shows, resizes, saves and restores the windows from them. kHiders gives each
 * splitter its size, parent and cell, and kPaneList each pane its splitter and cell; a pane's
 * position in kPaneList is the index that AttachPane and the view lists use. CreateHiders has to
 * come before AttachPane, and BindStores before LoadStates and SaveStates. Showing and hiding goes
 * through the main splitter, and the methods that change what is shown finish with MakeReadable.
 */
#include "display/frames/CollectLayout.h"

#include "display/charts/ChartEns.h"
#include "display/views/ViewIds.h"
#include "options/WndState.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <vector>

namespace {

// Window-state sections (string ids), by splitter.
constexpr UINT IDS_STATE_MAIN = 2052;
// Start of a run of eleven ids that BuildHiders hands out: +0 to +2 for the columns, +3 to +5 for
// the chart stacks, +6 to +8 for the graph rows, +9 and +10 for the ship tracks. BB thus takes
// 2032 to 2042, and NB 2058 to 2068.
constexpr UINT IDS_STATE_BB_FIRST = 2032; // raw column to long ship tracks
constexpr UINT IDS_STATE_NB_FIRST = 2058;
constexpr UINT IDS_STATE_CMB_RAW_COLUMN = 2081;
constexpr UINT IDS_STATE_CMB_SHORT_COLUMN = 2082;
constexpr UINT IDS_STATE_CMB_LONG_COLUMN = 2083;
constexpr UINT IDS_STATE_CMB_SHORT_GRAPHS = 2085;
constexpr UINT IDS_STATE_CMB_LONG_GRAPHS = 2086;
constexpr UINT IDS_STATE_CMB_SHORT_SHIP_TRACKS = 2087;
constexpr UINT IDS_STATE_CMB_LONG_SHIP_TRACKS = 2088;

// The set-up value range of the profile charts, and the fallback ranges of
// the velocity and count kinds.
constexpr double VALUE_LIMIT = 10.0;
constexpr double VB_VELOCITY_LIMIT = 1.0;
constexpr double VELOCITY_FALLBACK = 3000.0;
constexpr double COUNTS_FALLBACK = 256.0;

// Table types all fall to the default, so a new chart or list type needs its own case or it gets
// the size of a table.
SIZE ReadableSizeOf(CollectViewType type)
{
    switch (type) {
    case CollectViewType::Profile:
    case CollectViewType::Contour:
    case CollectViewType::ShipTrack:
        return READABLE_CHART_SIZE;
    case CollectViewType::ProfileList:
        return READABLE_LIST_SIZE;
    default:
        return READABLE_TABLE_SIZE;
    }
}

std::array<CollectHiderSpec, COLLECT_HIDER_COUNT> BuildHiders()
{
    // Each entry reads rows, columns, parent, row and column in the parent, state section. The
    // main splitter has parent -1.
    std::array<CollectHiderSpec, COLLECT_HIDER_COUNT> h{};
    h[HIDER_MAIN] = {1, DISPLAY_MODE_COUNT, -1, 0, 0, IDS_STATE_MAIN};
    for (int band : {DISPLAY_BAND_BB, DISPLAY_BAND_NB}) {
        // The offset leads from a BB splitter to its NB twin, and adding avg leads from raw to
        // short to long. The enumerators must keep that spacing: HIDER_BB_RAW_COLUMN plus the
        // offset plus 2 has to be HIDER_NB_LONG_COLUMN.
        const int o = band == DISPLAY_BAND_BB ? 0 : HIDER_NB_OFFSET;
        const UINT s = band == DISPLAY_BAND_BB ? IDS_STATE_BB_FIRST : IDS_STATE_NB_FIRST;
        // BB has two vertical-beam charts beside velocity and quality; NB has only the latter two.
        const int graphCols = band == DISPLAY_BAND_BB ? 4 : 2;
        for (int avg = 0; avg < 3; ++avg) {
            const auto a = static_cast<UINT>(avg);
            h[static_cast<std::size_t>(HIDER_BB_RAW_COLUMN + o + avg)] = {
                COLLECT_CHARTS_ROW + 1, 1, HIDER_MAIN, 0, DisplayModeOf(band, avg), s + a};
            // Row 0 holds the graphs and row 1 the list. The averages add ship tracks in row 2 and
            // the short average a contour in row 3, which makes 2, 4 and 3 rows.
            h[static_cast<std::size_t>(HIDER_BB_RAW_CHARTS + o + avg)] = {
                avg == DISPLAY_AVERAGE_RAW ? 2 : avg == DISPLAY_AVERAGE_SHORT ? 4 : 3, 1,
                HIDER_BB_RAW_COLUMN + o + avg, COLLECT_CHARTS_ROW, 0, s + 3 + a};
            h[static_cast<std::size_t>(HIDER_BB_RAW_GRAPHS + o + avg)] = {1, graphCols, HIDER_BB_RAW_CHARTS + o + avg,
                                                                          0, 0, s + 6 + a};
        }
        h[static_cast<std::size_t>(HIDER_BB_SHORT_SHIP_TRACKS + o)] = {1, 2, HIDER_BB_SHORT_CHARTS + o, 2, 0, s + 9};
        h[static_cast<std::size_t>(HIDER_BB_LONG_SHIP_TRACKS + o)] = {1, 2, HIDER_BB_LONG_CHARTS + o, 2, 0, s + 10};
    }
    // Combined columns have no tables, so their charts and lists sit directly in the column. Raw
    // has a chart and two lists, 3 rows; short has graphs, two lists, ship tracks and two
    // contours, 6 rows; long is the same without contours, 4 rows. The parent columns 6, 7 and 8
    // are the mode numbers.
    h[HIDER_CMB_RAW_COLUMN] = {3, 1, HIDER_MAIN, 0, 6, IDS_STATE_CMB_RAW_COLUMN};
    h[HIDER_CMB_SHORT_COLUMN] = {6, 1, HIDER_MAIN, 0, 7, IDS_STATE_CMB_SHORT_COLUMN};
    h[HIDER_CMB_LONG_COLUMN] = {4, 1, HIDER_MAIN, 0, 8, IDS_STATE_CMB_LONG_COLUMN};
    h[HIDER_CMB_SHORT_GRAPHS] = {1, 2, HIDER_CMB_SHORT_COLUMN, 0, 0, IDS_STATE_CMB_SHORT_GRAPHS};
    h[HIDER_CMB_LONG_GRAPHS] = {1, 2, HIDER_CMB_LONG_COLUMN, 0, 0, IDS_STATE_CMB_LONG_GRAPHS};
    h[HIDER_CMB_SHORT_SHIP_TRACKS] = {1, 2, HIDER_CMB_SHORT_COLUMN, 3, 0, IDS_STATE_CMB_SHORT_SHIP_TRACKS};
    h[HIDER_CMB_LONG_SHIP_TRACKS] = {1, 2, HIDER_CMB_LONG_COLUMN, 3, 0, IDS_STATE_CMB_LONG_SHIP_TRACKS};
    return h;
}

const std::array<CollectHiderSpec, COLLECT_HIDER_COUNT> kHiders = BuildHiders();

// Indexed by table row, in step with kTableTypes and with the roles counted up from ROLE_TRBL. A
// change of order has to be made in all three.
constexpr UINT kTableTemplates[COLLECT_TABLE_ROWS] = {IDD_TAB_TRBL, IDD_TAB_FLDR, IDD_TAB_VLDR,
                                                      IDD_TAB_BTRK, IDD_TAB_WTRK, IDD_TAB_NAV};
constexpr CollectViewType kTableTypes[COLLECT_TABLE_ROWS] = {
    CollectViewType::TableTrbl, CollectViewType::TableFldr, CollectViewType::TableVldr,
    CollectViewType::TableBTrk, CollectViewType::TableWTrk, CollectViewType::TableNav};

struct ProfileSpec {
    PaneRole role;
    int kind;
    const char* chartTitle;
    const char* viewTitle; // null: the chart title
};

// The profile views of a column's graphs, left to right.
const ProfileSpec kBBRaw[] = {{ROLE_VELOCITY, CHART_KIND_VELOCITY, "Raw Velocity", nullptr},
                              {ROLE_QUALITY, CHART_KIND_QUALITY, "Raw Data Quality", nullptr},
                              {ROLE_VB_VELOCITY, CHART_KIND_VB_VELOCITY, "Vertical Beam Velocity", nullptr},
                              {ROLE_VB_QUALITY, CHART_KIND_VB_QUALITY, "Vertical Beam Data Quality", nullptr}};
const ProfileSpec kBBShort[] = {{ROLE_VELOCITY, CHART_KIND_MAG_DIR, "Short Average Velocity", nullptr},
                                {ROLE_QUALITY, CHART_KIND_QUALITY, "Short Average Data Quality", nullptr},
                                {ROLE_VB_VELOCITY, CHART_KIND_VB_VELOCITY, "Vertical Beam Velocity", nullptr},
                                {ROLE_VB_QUALITY, CHART_KIND_VB_QUALITY, "Vertical Beam Data Quality", nullptr}};
const ProfileSpec kBBLong[] = {
    {ROLE_VELOCITY, CHART_KIND_MAG_DIR, "Long Average Velocity", "Long AverageVelocity"},
    {ROLE_QUALITY, CHART_KIND_QUALITY, "Long Average Data Quality", nullptr},
    {ROLE_VB_VELOCITY, CHART_KIND_VB_VELOCITY, "Vertical Beam Velocity", nullptr},
    {ROLE_VB_QUALITY, CHART_KIND_VB_QUALITY, "Vertical Beam Data Quality", nullptr}};
const ProfileSpec kNBRaw[] = {{ROLE_VELOCITY, CHART_KIND_VELOCITY, "NB Raw Velocity", nullptr},
                              {ROLE_QUALITY, CHART_KIND_QUALITY, "NB Raw Data Quality", nullptr}};
const ProfileSpec kNBShort[] = {{ROLE_VELOCITY, CHART_KIND_MAG_DIR, "NB Short Average Velocity", nullptr},
                                {ROLE_QUALITY, CHART_KIND_QUALITY, "NB Short Average Data Quality", nullptr}};
const ProfileSpec kNBLong[] = {
    {ROLE_VELOCITY, CHART_KIND_MAG_DIR, "NB Long Average Velocity", "NB Long AverageVelocity"},
    {ROLE_QUALITY, CHART_KIND_QUALITY, "NB Long Average Data Quality", nullptr}};
const ProfileSpec kCMBRaw = {ROLE_QUALITY, CHART_KIND_QUALITY_BOTH, "BB/NB Raw Data Quality", nullptr};
const ProfileSpec kCMBShort[] = {
    {ROLE_VELOCITY, CHART_KIND_MAG_DIR_BOTH, "BB/NB Short Average Velocity", nullptr},
    {ROLE_QUALITY, CHART_KIND_QUALITY_BOTH, "BB/NB Short Average Data Quality", nullptr}};
const ProfileSpec kCMBLong[] = {
    {ROLE_VELOCITY, CHART_KIND_MAG_DIR_BOTH, "BB/NB Long Average Velocity", "BB/NB Long AverageVelocity"},
    {ROLE_QUALITY, CHART_KIND_QUALITY_BOTH, "BB/NB Long Average Data Quality", nullptr}};

CollectPaneSpec ProfilePane(DisplayMode mode, int hider, int row, int col, DisplayBand band, const ProfileSpec& p)
{
    CollectPaneSpec pane{mode, p.role, hider, row, col, CollectViewType::Profile, band};
    pane.chartKind = p.kind;
    pane.chartTitle = p.chartTitle;
    pane.viewTitle = p.viewTitle ? p.viewTitle : p.chartTitle;
    // Vertical-beam velocity has no case and keeps the fallback range that CollectPaneSpec starts
    // with. Its value limit differs too: 1 instead of 10.
    switch (p.kind) {
    case CHART_KIND_VELOCITY:
    case CHART_KIND_MAG_DIR:
    case CHART_KIND_MAG_DIR_BOTH:
        pane.fallbackRange = VELOCITY_FALLBACK;
        break;
    case CHART_KIND_QUALITY:
    case CHART_KIND_QUALITY_BOTH:
    case CHART_KIND_VB_QUALITY:
        pane.fallbackRange = COUNTS_FALLBACK;
        break;
    default:
        break;
    }
    pane.valueLimit = p.kind == CHART_KIND_VB_VELOCITY ? VB_VELOCITY_LIMIT : VALUE_LIMIT;
    return pane;
}

// The track, 0 or 1, is also the pane's column in row 0 of the ship-track splitter.
CollectPaneSpec ShipTrackPane(DisplayMode mode, int hider, int track, DisplayBand band)
{
    CollectPaneSpec pane{mode, track == 0 ? ROLE_SHIP_TRACK_1 : ROLE_SHIP_TRACK_2, hider, 0, track,
                         CollectViewType::ShipTrack, band};
    pane.track = track;
    return pane;
}

CollectPaneSpec ListPane(DisplayMode mode, PaneRole role, int hider, int row, DisplayBand band)
{
    CollectPaneSpec pane{mode, role, hider, row, 0, CollectViewType::ProfileList, band};
    // The flag follows the role alone: in a combined column the first list gets TRUE and
    // ROLE_LIST_NB gets FALSE, and the single list of a BB or NB column gets TRUE.
    pane.bbSet = role == ROLE_LIST ? TRUE : FALSE;
    return pane;
}

// Goes through BB, NB and then the combined band, each from raw to long. Every entry must name a
// cell that BuildHiders provides and that no nested splitter occupies. With six tables per BB or
// NB column the result is 38 + 32 + 17 = 87 panes.
std::vector<CollectPaneSpec> BuildPanes()
{
    std::vector<CollectPaneSpec> panes;
    for (int band : {DISPLAY_BAND_BB, DISPLAY_BAND_NB}) {
        const int o = band == DISPLAY_BAND_BB ? 0 : HIDER_NB_OFFSET;
        for (int avg = 0; avg < 3; ++avg) {
            const DisplayMode mode = DisplayModeOf(band, avg);
            const int column = HIDER_BB_RAW_COLUMN + o + avg;
            const int charts = HIDER_BB_RAW_CHARTS + o + avg;
            const int graphs = HIDER_BB_RAW_GRAPHS + o + avg;
            for (int row = 0; row < COLLECT_TABLE_ROWS; ++row) {
                CollectPaneSpec table{mode, static_cast<PaneRole>(ROLE_TRBL + row), column, row, 0,
                                      kTableTypes[row], band};
                table.templateId = kTableTemplates[row];
                panes.push_back(table);
            }
            std::span<const ProfileSpec> graphViews;
            if (band == DISPLAY_BAND_BB)
                graphViews = avg == 0 ? std::span<const ProfileSpec>(kBBRaw)
                                      : avg == 1 ? std::span<const ProfileSpec>(kBBShort) : kBBLong;
            else
                graphViews = avg == 0 ? std::span<const ProfileSpec>(kNBRaw)
                                      : avg == 1 ? std::span<const ProfileSpec>(kNBShort) : kNBLong;
            for (std::size_t c = 0; c < graphViews.size(); ++c)
                panes.push_back(ProfilePane(mode, graphs, 0, static_cast<int>(c), band, graphViews[c]));
            panes.push_back(ListPane(mode, ROLE_LIST, charts, 1, band));
            if (avg != DISPLAY_AVERAGE_RAW) {
                const int ships = avg == DISPLAY_AVERAGE_SHORT ? HIDER_BB_SHORT_SHIP_TRACKS + o
                                                               : HIDER_BB_LONG_SHIP_TRACKS + o;
                panes.push_back(ShipTrackPane(mode, ships, 0, band));
                panes.push_back(ShipTrackPane(mode, ships, 1, band));
            }
            if (avg == DISPLAY_AVERAGE_SHORT)
                panes.push_back({mode, ROLE_CONTOUR, charts, 3, 0, CollectViewType::Contour, band});
        }
    }
    const DisplayBand cmb = DISPLAY_BAND_CMB;
    panes.push_back(ProfilePane(6, HIDER_CMB_RAW_COLUMN, 0, 0, cmb, kCMBRaw));
    panes.push_back(ListPane(6, ROLE_LIST, HIDER_CMB_RAW_COLUMN, 1, cmb));
    panes.push_back(ListPane(6, ROLE_LIST_NB, HIDER_CMB_RAW_COLUMN, 2, cmb));
    struct Combined {
        DisplayMode mode;
        int graphs;
        int column;
        int ships;
        std::span<const ProfileSpec> views;
    };
    const Combined averages[] = {
        {7, HIDER_CMB_SHORT_GRAPHS, HIDER_CMB_SHORT_COLUMN, HIDER_CMB_SHORT_SHIP_TRACKS, kCMBShort},
        {8, HIDER_CMB_LONG_GRAPHS, HIDER_CMB_LONG_COLUMN, HIDER_CMB_LONG_SHIP_TRACKS, kCMBLong}};
    for (const Combined& a : averages) {
        for (std::size_t c = 0; c < a.views.size(); ++c)
            panes.push_back(ProfilePane(a.mode, a.graphs, 0, static_cast<int>(c), cmb, a.views[c]));
        panes.push_back(ListPane(a.mode, ROLE_LIST, a.column, 1, cmb));
        panes.push_back(ListPane(a.mode, ROLE_LIST_NB, a.column, 2, cmb));
        panes.push_back(ShipTrackPane(a.mode, a.ships, 0, cmb));
        panes.push_back(ShipTrackPane(a.mode, a.ships, 1, cmb));
        if (a.mode != 7)
            continue;
        // The short-term contours: the narrow band above the broad band.
        panes.push_back({7, ROLE_CONTOUR_NB, a.column, 4, 0, CollectViewType::Contour, DISPLAY_BAND_NB});
        panes.push_back({7, ROLE_CONTOUR, a.column, 5, 0, CollectViewType::Contour, DISPLAY_BAND_BB});
    }
    return panes;
}

const std::vector<CollectPaneSpec> kPaneList = BuildPanes();

struct PaneRef {
    DisplayMode mode;
    PaneRole role;
};

// The BB or NB part of a view list: the graphs' views, the list, the ship
// tracks and (short-term, BB) the contour, the six tables.
void AppendBandViews(std::vector<PaneRef>& list, DisplayBand band, int avg)
{
    const DisplayMode mode = DisplayModeOf(band, avg);
    list.push_back({mode, ROLE_VELOCITY});
    list.push_back({mode, ROLE_QUALITY});
    // The quality chart precedes the velocity chart here, the reverse of kPaneList, so the order
    // of a view list cannot be had by sorting pane indices.
    if (band == DISPLAY_BAND_BB) {
        list.push_back({mode, ROLE_VB_QUALITY});
        list.push_back({mode, ROLE_VB_VELOCITY});
    }
    list.push_back({mode, ROLE_LIST});
    if (avg != DISPLAY_AVERAGE_RAW) {
        list.push_back({mode, ROLE_SHIP_TRACK_1});
        list.push_back({mode, ROLE_SHIP_TRACK_2});
    }
    const bool shortBB = avg == DISPLAY_AVERAGE_SHORT && band == DISPLAY_BAND_BB;
    if (shortBB)
        list.push_back({mode, ROLE_CONTOUR});
    for (int row = 0; row < COLLECT_TABLE_ROWS; ++row)
        list.push_back({mode, static_cast<PaneRole>(ROLE_TRBL + row)});
    // The narrow band's contour comes after its tables.
    if (avg == DISPLAY_AVERAGE_SHORT && band == DISPLAY_BAND_NB)
        list.push_back({mode, ROLE_CONTOUR});
}

// Gathers one average over the three bands and turns each mode and role into a pane index. Raw has
// 11 + 9 + 3 = 23 entries, short 14 + 12 + 8 = 34 and long 13 + 11 + 6 = 30; together they cover
// the 87 panes once each. The lookup is not tested, so a role the column lacks would enter the
// list as -1.
std::vector<int> BuildViewList(int avg)
{
    std::vector<PaneRef> refs;
    AppendBandViews(refs, DISPLAY_BAND_BB, avg);
    AppendBandViews(refs, DISPLAY_BAND_NB, avg);
    const DisplayMode cmb = DisplayModeOf(DISPLAY_BAND_CMB, avg);
    refs.push_back({cmb, ROLE_LIST});
    refs.push_back({cmb, ROLE_LIST_NB});
    if (avg == DISPLAY_AVERAGE_RAW) {
        refs.push_back({cmb, ROLE_QUALITY});
    } else {
        refs.push_back({cmb, ROLE_SHIP_TRACK_1});
        refs.push_back({cmb, ROLE_SHIP_TRACK_2});
        refs.push_back({cmb, ROLE_VELOCITY});
        refs.push_back({cmb, ROLE_QUALITY});
    }
    if (avg == DISPLAY_AVERAGE_SHORT) {
        refs.push_back({cmb, ROLE_CONTOUR_NB});
        refs.push_back({cmb, ROLE_CONTOUR});
    }
    std::vector<int> list;
    for (const PaneRef& r : refs)
        list.push_back(CollectPaneIndex(r.mode, r.role));
    return list;
}

// These must stay below kPaneList: BuildViewList searches it, and globals of one source file are
// initialized in the order of their definitions.
const std::vector<int> kRawList = BuildViewList(DISPLAY_AVERAGE_RAW);
const std::vector<int> kShortList = BuildViewList(DISPLAY_AVERAGE_SHORT);
const std::vector<int> kLongList = BuildViewList(DISPLAY_AVERAGE_LONG);

// True for the six columns with table rows. Each test spans raw to long, so the three enumerators
// of a band must stay adjacent; combined columns are left out because they hold no tables.
bool IsBandColumn(int hider)
{
    return (hider >= HIDER_BB_RAW_COLUMN && hider <= HIDER_BB_LONG_COLUMN) ||
           (hider >= HIDER_NB_RAW_COLUMN && hider <= HIDER_NB_LONG_COLUMN);
}

// Marks every slot of the record hidden, including those past the splitter's own rows, then clears
// the listed ones. Sizes in the record are untouched and the row numbers are not checked.
void ShowOnlyRows(WINDOW_STATE_HIDER& r, std::initializer_list<int> rows)
{
    r.rowHidden.fill(TRUE);
    for (int row : rows)
        r.rowHidden[static_cast<std::size_t>(row)] = FALSE;
}

void ShowOnlyColumns(WINDOW_STATE_HIDER& r, std::initializer_list<int> cols)
{
    r.colHidden.fill(TRUE);
    for (int col : cols)
        r.colHidden[static_cast<std::size_t>(col)] = FALSE;
}

} // namespace

std::span<const CollectHiderSpec, COLLECT_HIDER_COUNT> CollectHiders()
{
    return kHiders;
}

// The fixed extent is a promise, not a measurement: kPaneList must hold exactly COLLECT_PANE_COUNT
// entries, so a pane added to BuildPanes needs the constant changed with it.
std::span<const CollectPaneSpec, COLLECT_PANE_COUNT> CollectPanes()
{
    return std::span<const CollectPaneSpec, COLLECT_PANE_COUNT>(kPaneList.data(), COLLECT_PANE_COUNT);
}

// Mode and role together identify a pane. The -1 also answers for a mode out of range, and
// CollectCommands.cpp uses it to ask whether a column has a given pane at all.
int CollectPaneIndex(DisplayMode mode, PaneRole role)
{
    for (std::size_t i = 0; i < kPaneList.size(); ++i) {
        if (kPaneList[i].mode == mode && kPaneList[i].role == role)
            return static_cast<int>(i);
    }
    return -1;
}

std::span<const UINT, COLLECT_TABLE_ROWS> CollectTableTemplates()
{
    return kTableTemplates;
}

// The spans point into lists that live as long as the program. An unknown kind gives an empty
// span, so a loop over it does nothing.
std::span<const int> CollectViewList(int viewKind)
{
    switch (viewKind) {
    case VIEW_KIND_RAW:
        return kRawList;
    case VIEW_KIND_SHORT:
        return kShortList;
    case VIEW_KIND_LONG:
        return kLongList;
    default:
        return {};
    }
}

// Starts from the store's own defaults and changes only the hidden flags. The index must belong to
// the splitter passed, since it alone selects the case.
void MakeCollectDefault(const CHiderWnd& hider, int index, WINDOW_STATE_HIDER& record)
{
    hider.m_state.SetDefaults(record);
    if (IsBandColumn(index)) {
        // The tables start hidden, leaving the chart stack as the column's only row.
        ShowOnlyRows(record, {COLLECT_CHARTS_ROW});
        return;
    }
    switch (index) {
    case HIDER_BB_RAW_CHARTS:
    case HIDER_BB_SHORT_CHARTS:
    case HIDER_BB_LONG_CHARTS:
    case HIDER_NB_RAW_CHARTS:
    case HIDER_NB_SHORT_CHARTS:
    case HIDER_NB_LONG_CHARTS:
    case HIDER_CMB_RAW_COLUMN:
    case HIDER_CMB_SHORT_COLUMN:
    case HIDER_CMB_LONG_COLUMN:
        // Row 0 is the graphs, or the single chart of the combined raw column, and row 1 the first
        // list. Second lists, ship tracks and contours start hidden.
        ShowOnlyRows(record, {0, 1});
        break;
    case HIDER_BB_RAW_GRAPHS:
    case HIDER_BB_SHORT_GRAPHS:
    case HIDER_BB_LONG_GRAPHS:
    case HIDER_NB_RAW_GRAPHS:
    case HIDER_NB_SHORT_GRAPHS:
    case HIDER_NB_LONG_GRAPHS:
    case HIDER_CMB_SHORT_GRAPHS:
    case HIDER_CMB_LONG_GRAPHS:
        // Columns 0 and 1 are velocity and quality; the BB vertical-beam charts in columns 2 and 3
        // start hidden.
        ShowOnlyColumns(record, {0, 1});
        break;
    default:
        // The main splitter and the ship tracks show their first column.
        break;
    }
}

// --- The layout ---

CCollectLayout::CCollectLayout(CHiderWnd& main)
{
    // Only the address is kept, so the main splitter must outlive the layout. The nested splitters
    // follow one place later: m_nested[0] is splitter 1.
    m_hiders[HIDER_MAIN] = &main;
    for (std::size_t i = 0; i < m_nested.size(); ++i) {
        m_nested[i].m_bCollapse = TRUE;
        m_hiders[i + 1] = &m_nested[i];
    }
    for (int i = 1; i < COLLECT_HIDER_COUNT; ++i) {
        if (IsBandColumn(i))
            m_tableHiders.push_back(&Hider(i));
    }
}

CWnd* CCollectLayout::Pane(DisplayMode mode, PaneRole role) const
{
    const int index = CollectPaneIndex(mode, role);
    return index < 0 ? nullptr : PaneAt(index);
}

bool CCollectLayout::IsShown(DisplayMode mode, PaneRole role) const
{
    CWnd* pane = Pane(mode, role);
    return pane && Hider(HIDER_MAIN).IsPaneShown(pane);
}

void CCollectLayout::TogglePane(DisplayMode mode, PaneRole role)
{
    // A pane that a splitter around its own one hides (the ship tracks and
    // the graphs of a column, collapsed into their place or stored so) comes
    // back alone in its splitter, as a collapsed splitter reopens.
    if (CWnd* pane = Pane(mode, role))
        Hider(HIDER_MAIN).ToggleWithin(pane, CHiderWnd::Reopen::Alone, m_tableHiders);
    MakeReadable();
}

// Returns early when a pane is missing or both already agree, so an update handler can call this
// repeatedly without disturbing the layout.
void CCollectLayout::MatchPane(DisplayMode mode, PaneRole first, PaneRole second)
{
    CWnd* lead = Pane(mode, first);
    CWnd* follower = Pane(mode, second);
    if (!lead || !follower)
        return;
    CHiderWnd& main = Hider(HIDER_MAIN);
    const bool shown = main.IsPaneShown(lead);
    if (main.IsPaneShown(follower) == shown)
        return;
    if (shown) {
        main.ShowInParent(follower);
        main.GiveRoom(follower, m_tableHiders);
    } else {
        main.HideInParent(follower);
    }
    MakeReadable();
}

bool CCollectLayout::CreateHiders(CWnd* frame)
{
    // An MFC frame fits the child window with the id AFX_IDW_PANE_FIRST into the area its bars
    // leave free, so the main splitter needs this id.
    if (!Hider(HIDER_MAIN).CreateHider(frame, 1, DISPLAY_MODE_COUNT, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return false;
    // Creation in index order requires every parent to have a lower index than its children,
    // because a nested splitter is placed in a cell of an existing one.
    for (int i = 1; i < COLLECT_HIDER_COUNT; ++i) {
        const CollectHiderSpec& s = kHiders[static_cast<std::size_t>(i)];
        if (!CreateNestedHider(Hider(s.parent), s.row, s.col, Hider(i), s.rows, s.cols))
            return false;
    }
    for (const CollectPaneSpec& pane : kPaneList)
        Hider(pane.hider).SetReadableSize(pane.row, pane.col, ReadableSizeOf(pane.type));
    return true;
}

// The test lets TogglePane and MatchPane call this without checking first whether the splitters
// are set up.
void CCollectLayout::MakeReadable()
{
    if (IsBuilt())
        Hider(HIDER_MAIN).MakeReadable();
}

// The pane is recorded only once its splitter has accepted it, so a failed attach leaves the entry
// as it was. The index is not checked and must come from CollectPanes or CollectPaneIndex.
bool CCollectLayout::AttachPane(int index, CWnd* pane)
{
    const CollectPaneSpec& s = kPaneList[static_cast<std::size_t>(index)];
    if (!Hider(s.hider).AttachPane(pane, s.row, s.col))
        return false;
    SetPane(index, pane);
    return true;
}

void CCollectLayout::LockColumns()
{
    for (int i = 1; i < COLLECT_HIDER_COUNT; ++i) {
        if (IsBandColumn(i)) {
            Hider(i).m_bLocked = TRUE;
            Hider(i).SetThinBars(TRUE);
        }
    }
}

// The section name ties a stored record to its splitter. Giving a splitter another section id
// makes it read a different record from the same file.
void CCollectLayout::BindStores(const std::string& fileName)
{
    for (int i = 0; i < COLLECT_HIDER_COUNT; ++i) {
        CWndStateHider& store = Hider(i).m_state;
        store.m_strFileName = fileName;
        store.m_strSection = LoadStringText(kHiders[static_cast<std::size_t>(i)].section);
    }
}

// Until this is true, ShowDisplayMode, ResizeDisplayMode and MakeReadable return without doing
// anything or reporting it.
bool CCollectLayout::IsBuilt() const
{
    for (int i = HIDER_MAIN; i <= HIDER_BB_LONG_SHIP_TRACKS; ++i) {
        if (!Hider(i).IsSetUp())
            return false;
    }
    return true;
}

// The mode number is also the column in the main splitter's single row, so mode 5 shows column 5,
// NB long average. A mode out of range leaves the display alone.
void CCollectLayout::ShowDisplayMode(DisplayMode mode)
{
    if (mode < 0 || mode >= DISPLAY_MODE_COUNT || !IsBuilt())
        return;
    Hider(HIDER_MAIN).ShowOnly(0, mode);
    MakeReadable();
}

// Shows the mode's column first, then sizes its splitters from the outside in. Mode 4, for
// instance, splits into band 1 and average 1 and reaches the NB short splitters through
// HIDER_NB_OFFSET.
void CCollectLayout::ResizeDisplayMode(DisplayMode mode)
{
    if (mode < 0 || mode >= DISPLAY_MODE_COUNT || !IsBuilt())
        return;
    Hider(HIDER_MAIN).ShowOnly(0, mode);
    const int band = mode / 3;
    const int avg = mode % 3;
    if (band == DISPLAY_BAND_CMB) {
        // Relies on the three combined columns being adjacent enumerators, raw to long. The raw
        // one has no graphs or ship-track splitter, so the column itself is all there is to
        // equalize.
        const int column = HIDER_CMB_RAW_COLUMN + avg;
        Hider(column).EqualizeSizes();
        if (avg != DISPLAY_AVERAGE_RAW) {
            Hider(avg == DISPLAY_AVERAGE_SHORT ? HIDER_CMB_SHORT_GRAPHS : HIDER_CMB_LONG_GRAPHS).EqualizeSizes();
            Hider(avg == DISPLAY_AVERAGE_SHORT ? HIDER_CMB_SHORT_SHIP_TRACKS : HIDER_CMB_LONG_SHIP_TRACKS)
                .EqualizeSizes();
        }
        MakeReadable();
        return;
    }
    const int o = band == DISPLAY_BAND_BB ? 0 : HIDER_NB_OFFSET;
    // The column mixes tables with the chart stack and so takes ideal sizes, while the splitters
    // inside the stack share their space equally.
    Hider(HIDER_BB_RAW_COLUMN + o + avg).ApplyIdealSizes();
    Hider(HIDER_BB_RAW_CHARTS + o + avg).EqualizeSizes();
    Hider(HIDER_BB_RAW_GRAPHS + o + avg).EqualizeSizes();
    if (avg != DISPLAY_AVERAGE_RAW)
        Hider((avg == DISPLAY_AVERAGE_SHORT ? HIDER_BB_SHORT_SHIP_TRACKS : HIDER_BB_LONG_SHIP_TRACKS) + o)
            .EqualizeSizes();
    MakeReadable();
}

// Reads all records before applying any, and applies the built-in defaults where nothing usable is
// stored. Returns the mode to start in; on the valid path that column still has to be shown,
// because the loop over the BB columns leaves another one up.
int CCollectLayout::LoadStates(std::span<const SIZE, COLLECT_TABLE_ROWS> tableSizes, int columnWidth)
{
    std::array<WINDOW_STATE_HIDER, COLLECT_HIDER_COUNT> records;
    bool valid = true;
    for (int i = 0; i < COLLECT_HIDER_COUNT; ++i) {
        CHiderWnd& hider = Hider(i);
        WINDOW_STATE_HIDER& record = records[static_cast<std::size_t>(i)];
        // The record holds the defaults before Load runs, and the store caches them too, so each
        // splitter has something to apply even if loading fails.
        MakeCollectDefault(hider, i, record);
        hider.m_state.SetCached(record);
        // The call stands left of && so that it runs for every splitter even after one has failed;
        // ApplyState and SaveState below are written the same way.
        valid = hider.m_state.Load(record) && valid;
    }
    for (int i = 1; i < COLLECT_HIDER_COUNT; ++i) {
        if (IsBandColumn(i))
            KeepTableSizes(Hider(i), records[static_cast<std::size_t>(i)], tableSizes, columnWidth);
    }
    // Runs from the last index down, so nested splitters get their state before the ones around
    // them and the main splitter comes last.
    for (int i = COLLECT_HIDER_COUNT - 1; i >= 0; --i)
        valid = Hider(i).ApplyState(records[static_cast<std::size_t>(i)]) && valid;
    m_bValid = valid;

    // The stored mode is the first column shown. It has to be read here, because ShowDisplayMode
    // in the next loop replaces the main splitter's choice.
    int start = 0;
    if (valid) {
        for (int c = 0; c < DISPLAY_MODE_COUNT; ++c) {
            if (Hider(HIDER_MAIN).IsColumnShown(c)) {
                start = c;
                break;
            }
        }
    }

    // Each BB column opens without its troubleshooting table.
    for (int avg = 0; avg < 3; ++avg) {
        const DisplayMode mode = DisplayModeOf(DISPLAY_BAND_BB, avg);
        ShowDisplayMode(mode);
        CWnd* table = Pane(mode, ROLE_TRBL);
        CHiderWnd& column = Hider(HIDER_BB_RAW_COLUMN + avg);
        if (!table)
            continue;
        // The hide may leave the row shown when there is no other row to take its place, which is
        // why the row is tested right after.
        Hider(HIDER_MAIN).HideInParent(table);
        if (column.IsRowShown(0)) {
            // It was the column's only row: its velocity chart takes over.
            if (CWnd* velocity = Pane(mode, ROLE_VELOCITY))
                Hider(HIDER_MAIN).ShowWithin(velocity, CHiderWnd::Reopen::AsLeft);
            // Repeated now that the chart's row is shown and the table is no longer alone in the
            // column.
            Hider(HIDER_MAIN).HideInParent(table);
        }
    }

    if (valid) {
        for (CHiderWnd* hider : m_hiders)
            hider->RecalcLayout();
    } else {
        // Without valid states every column gets the Resize rule. Counting down from 8 ends on
        // mode 0, which is also the start value returned in this case.
        for (DisplayMode mode = DISPLAY_MODE_COUNT - 1; mode >= 0; --mode)
            ResizeDisplayMode(mode);
    }
    MakeReadable();
    return start;
}

// One failure does not stop the rest, but makes the result false. The step callback, which may be
// empty, runs once per splitter whether or not its save worked, so a progress bar can count on
// COLLECT_HIDER_COUNT steps.
bool CCollectLayout::SaveStates(const std::function<void()>& step)
{
    bool saved = true;
    for (CHiderWnd* hider : m_hiders) {
        saved = hider->SaveState() && saved;
        if (step)
            step();
    }
    return saved;
}
