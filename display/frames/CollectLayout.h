#pragma once
// The layout of the collect frame as data: its thirty hideable splitters
// (one main splitter of nine columns, one per display mode, each column a
// tree of nested splitters), the 87 panes with what each view is given
// (kind, band, chart titles, fallback range, ship-track number), the three
// view lists in the order the feeds serve them, and the stored states of
// the splitters with their defaults. CCollectLayout builds the splitter
// tree, places panes, loads and applies the stored states, shows a display
// mode and sizes it, and saves the states; it works on the splitters alone,
// so a tree of plain panes shows the same layout without a display. GUI
// thread only.

#include "display/DisplayTypes.h"
#include "display/frames/HiderWnd.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The splitters, in the order of their stored states and of their creation:
// main, then eleven per band for broad and narrow band, then seven combined.
enum CollectHider : int {
    HIDER_MAIN = 0,
    // Broad band; the narrow-band ones follow at + HIDER_NB_OFFSET.
    HIDER_BB_RAW_COLUMN,
    HIDER_BB_SHORT_COLUMN,
    HIDER_BB_LONG_COLUMN,
    HIDER_BB_RAW_CHARTS,
    HIDER_BB_SHORT_CHARTS,
    HIDER_BB_LONG_CHARTS,
    HIDER_BB_RAW_GRAPHS,
    HIDER_BB_SHORT_GRAPHS,
    HIDER_BB_LONG_GRAPHS,
    HIDER_BB_SHORT_SHIP_TRACKS,
    HIDER_BB_LONG_SHIP_TRACKS,
    HIDER_NB_RAW_COLUMN,
    HIDER_NB_SHORT_COLUMN,
    HIDER_NB_LONG_COLUMN,
    HIDER_NB_RAW_CHARTS,
    HIDER_NB_SHORT_CHARTS,
    HIDER_NB_LONG_CHARTS,
    HIDER_NB_RAW_GRAPHS,
    HIDER_NB_SHORT_GRAPHS,
    HIDER_NB_LONG_GRAPHS,
    HIDER_NB_SHORT_SHIP_TRACKS,
    HIDER_NB_LONG_SHIP_TRACKS,
    HIDER_CMB_RAW_COLUMN,
    HIDER_CMB_SHORT_COLUMN,
    HIDER_CMB_LONG_COLUMN,
    HIDER_CMB_SHORT_GRAPHS,
    HIDER_CMB_LONG_GRAPHS,
    HIDER_CMB_SHORT_SHIP_TRACKS,
    HIDER_CMB_LONG_SHIP_TRACKS,
    COLLECT_HIDER_COUNT
};
constexpr int HIDER_NB_OFFSET = HIDER_NB_RAW_COLUMN - HIDER_BB_RAW_COLUMN;

struct CollectHiderSpec {
    int rows;
    int cols;
    int parent; // the splitter it fills a pane of; -1: the frame
    int row;
    int col;
    UINT section; // string id of its window-state section
};

// What a pane does in its display mode's column. The combined columns have
// two lists (broad band first) and, in the short-term column, two contours
// (broad band first): the second of each pair is the _NB role.
enum PaneRole : int {
    ROLE_TRBL, // the six tables, rows 0 to 5 of a BB or NB column
    ROLE_FLDR,
    ROLE_VLDR,
    ROLE_BTRK,
    ROLE_WTRK,
    ROLE_NAV,
    ROLE_VELOCITY,
    ROLE_QUALITY,
    ROLE_VB_VELOCITY,
    ROLE_VB_QUALITY,
    ROLE_LIST,
    ROLE_LIST_NB,
    ROLE_SHIP_TRACK_1,
    ROLE_SHIP_TRACK_2,
    ROLE_CONTOUR,
    ROLE_CONTOUR_NB,
    PANE_ROLE_COUNT
};

enum class CollectViewType {
    TableTrbl,
    TableFldr,
    TableVldr,
    TableBTrk,
    TableWTrk,
    TableNav,
    ProfileList,
    Profile,
    Contour,
    ShipTrack,
};

struct CollectPaneSpec {
    DisplayMode mode; // the main splitter's column
    PaneRole role;
    int hider;
    int row;
    int col;
    CollectViewType type;
    DisplayBand band;
    UINT templateId = 0;           // tables: the layout whose size the pane takes
    int chartKind = 0;             // profile views
    const char* chartTitle = "";   // the title the chart is set up with
    const char* viewTitle = "";    // the title of the first usable ensemble
    double fallbackRange = 0.0;    // 0: none
    double valueLimit = 0.0;       // the set-up value range, -limit to +limit
    int track = 0;                 // ship tracks: 0 ship track 1, 1 ship track 2
    BOOL bbSet = TRUE;             // lists of the combined band: the broad-band set
};

constexpr int COLLECT_PANE_COUNT = 87;
// The six tables of a BB or NB column, by row.
constexpr int COLLECT_TABLE_ROWS = 6;
// Rows of a BB or NB column: six tables, then its charts.
constexpr int COLLECT_CHARTS_ROW = 6;

std::span<const CollectHiderSpec, COLLECT_HIDER_COUNT> CollectHiders();
std::span<const CollectPaneSpec, COLLECT_PANE_COUNT> CollectPanes();
// The pane index of a role in a mode's column; -1 when the column has none.
int CollectPaneIndex(DisplayMode mode, PaneRole role);
// The layouts of the six tables, rows 0 to 5.
std::span<const UINT, COLLECT_TABLE_ROWS> CollectTableTemplates();
// The view lists of kinds 1, 4 and 5 in the order the feeds serve them, as
// pane indices; empty for another kind.
std::span<const int> CollectViewList(int viewKind);

// The default record of a splitter: SetDefaults, then the rows and columns
// the frame shows first.
void MakeCollectDefault(const CHiderWnd& hider, int index, WINDOW_STATE_HIDER& record);

class CCollectLayout {
public:
    // `main` is the frame's main splitter; the 29 nested ones are the
    // layout's own, constructed to collapse.
    explicit CCollectLayout(CHiderWnd& main);

    CHiderWnd& Hider(int index) { return *m_hiders[static_cast<std::size_t>(index)]; }
    const CHiderWnd& Hider(int index) const { return *m_hiders[static_cast<std::size_t>(index)]; }
    // The pane of a role in a mode's column; null when it has none or
    // none was placed yet.
    CWnd* Pane(DisplayMode mode, PaneRole role) const;
    CWnd* PaneAt(int index) const { return m_panes[static_cast<std::size_t>(index)]; }
    bool IsShown(DisplayMode mode, PaneRole role) const;

    // The main splitter in `frame` and the nested ones in their panes;
    // false when one cannot be made.
    bool CreateHiders(CWnd* frame);
    // Puts the window of pane `index` into its splitter place; the frame
    // makes views there with the splitter's CreateView instead and records
    // them with SetPane.
    bool AttachPane(int index, CWnd* pane);
    void SetPane(int index, CWnd* pane) { m_panes[static_cast<std::size_t>(index)] = pane; }
    // Locks the BB and NB columns against dragging and gives them thin bars.
    void LockColumns();

    // Points every splitter's store at `fileName` and its section.
    void BindStores(const std::string& fileName);
    // Defaults, loads, fixed table sizes (`tableSizes` by row, `columnWidth`
    // the width of the configuration table), applies them innermost first,
    // hides each BB column's troubleshooting table, then lays every splitter
    // out again or, when any state was not valid, sizes every mode by the
    // Resize rule. Returns the main column to start in (0 when not valid).
    // Leaves the BB raw column shown.
    int LoadStates(std::span<const SIZE, COLLECT_TABLE_ROWS> tableSizes, int columnWidth);
    // Whether the last LoadStates found and applied every state.
    bool StatesValid() const { return m_bValid; }
    // Saves the 30 states, main first; `step` runs after each.
    bool SaveStates(const std::function<void()>& step = {});

    // Toggles the pane of a role in a mode's column (nothing without one):
    // a pane that a splitter around its own one hides is shown, alone in
    // its splitter, and gets room; the BB and NB columns keep their tables'
    // sizes.
    void TogglePane(DisplayMode mode, PaneRole role);
    // Shows or hides the pane of `second` as that of `first` is.
    void MatchPane(DisplayMode mode, PaneRole first, PaneRole second);

    // Shows only the mode's column of the main splitter; another mode, or
    // splitters not made yet, change nothing.
    void ShowDisplayMode(DisplayMode mode);
    // The Resize rule of one mode.
    void ResizeDisplayMode(DisplayMode mode);
    // Every shown pane gets the room it needs to be read, as far as the
    // frame has it (CHiderWnd::MakeReadable); each command above that shows
    // or sizes panes ends with it.
    void MakeReadable();

private:
    // Every splitter the rule needs is made.
    bool IsBuilt() const;
    std::array<CHiderWnd, COLLECT_HIDER_COUNT - 1> m_nested;
    std::array<CHiderWnd*, COLLECT_HIDER_COUNT> m_hiders{};
    std::array<CWnd*, COLLECT_PANE_COUNT> m_panes{};
    // The BB and NB columns: their tables keep their layouts' sizes when a
    // pane is given room.
    std::vector<const CHiderWnd*> m_tableHiders;
    bool m_bValid = false;
};
