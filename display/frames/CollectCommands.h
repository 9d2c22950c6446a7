#pragma once
// The collect frame's commands as data: what each show/hide command of the
// Chart menu and the view-select bar toggles in the current display mode,
// which Graph-bar target it selects afterwards, and the update rules that
// enable and check these items and the Graph bar's buttons. The frame runs
// them on its splitters and views; the rules need nothing but the mode, the
// band, the data kind and which panes are shown.

#include "display/frames/CollectLayout.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What an update handler does with its item: -1 leaves the enable state or
// the check as it is.
struct CollectItemState {
    int enable = -1;
    int check = -1;

    friend bool operator==(const CollectItemState&, const CollectItemState&) = default;
};

struct CollectUiContext {
    DisplayMode mode = 0;
    DisplayBand band = DISPLAY_BAND_BB;
    DataKindCode dataKind = 0;
    // Whether the pane of a role in a mode's column is shown (false where
    // the column has none).
    std::function<bool(DisplayMode, PaneRole)> shown;
    // The BB raw velocity chart shows its legend.
    bool legendShown = false;
    // The checked radio of the Graph bar: 1067, 1068, 1070, or 0.
    int graphTarget = 0;
};

// The update rule of a Chart-menu, view-select or Graph-bar item of the
// collect frame; nullopt for an id that has none.
std::optional<CollectItemState> CollectUpdateRule(UINT id, const CollectUiContext& ctx);

// The pair of panes whose update handler keeps the second shown or hidden
// as the first is, in `mode`; nullopt where there is none.
std::optional<std::pair<PaneRole, PaneRole>> CollectPaneSync(UINT id, DisplayMode mode);

// A show/hide command in one mode.
struct CollectShowPlan {
    // Toggled in this order.
    std::vector<PaneRole> toggles;
    // After the toggles, the second role is shown or hidden as the first.
    std::optional<std::pair<PaneRole, PaneRole>> follow;
    // When any pane of `targetRoles`, in any mode, is shown afterwards, the
    // Graph bar targets this radio (0: none).
    int targetRadio = 0;
    std::vector<PaneRole> targetRoles;
};

// The plan of a show/hide command; nullopt for another id.
std::optional<CollectShowPlan> CollectShowCommand(UINT id, DisplayMode mode);

// The ship-track views a Graph-bar button acts on with the "Ship Track 1"
// (track 1) or "Ship Track 2" (track 2) radio checked, or, for the stick
// buttons and "Keep on screen" (track ignored), all twelve.
std::vector<std::pair<DisplayMode, PaneRole>> CollectShipTrackTargets(int controlId, DisplayMode mode, int track);

// The display mode a band or average command leads to from `mode` with
// `band`; nullopt for another id or a band outside 0 to 2.
struct CollectModeChange {
    DisplayBand band;
    DisplayMode mode;
};
std::optional<CollectModeChange> CollectModeCommand(UINT id, DisplayBand band, DisplayMode mode);

// The band command that the data kinds of a run choose: narrow band for odd
// codes, broad band for even ones; nullopt for a code outside 0 to 5.
std::optional<UINT> BandCommandOfDataKind(DataKindCode code);

// Roles whose panes count as "any ... shown" for the rules.
const std::vector<PaneRole>& ProfileChartRoles();
const std::vector<PaneRole>& ShipTrackRoles();
// Whether a pane of any of the roles is shown in any mode.
bool AnyShown(const CollectUiContext& ctx, const std::vector<PaneRole>& roles);
