/*
 * Answers questions about command ids with one switch per question: the state an item gets, the
 * panes a command toggles, the mode it leads to. What is on screen arrives through the context's
 * shown callback and what a column contains through CollectPaneIndex, so no window is touched and
 * nothing is kept between calls. For update rules and show plans, an empty optional means the id
 * is not handled here, while a plan without toggles means the id is known but the mode has nothing
 * to toggle. Modes are band x 3 + average, so 7 is combined, short average.
 */
#include "display/frames/CollectCommands.h"

#include "display/Resource.h"

namespace {

constexpr int kRadioProfiles = IDC_GRAPH_PROFILES;
constexpr int kRadioShipTrack1 = IDC_GRAPH_SHIP_TRACK_1;
constexpr int kRadioShipTrack2 = IDC_GRAPH_SHIP_TRACK_2;

// The remainder drops the band: mode 5 gives 5 % 3 = 2, the long average. There is no range check
// here.
int AverageOf(DisplayMode mode)
{
    return mode % 3;
}

// The combined columns are the last three, so comparing with the first of them, 6, is enough;
// there is no upper bound.
bool IsCombined(DisplayMode mode)
{
    return mode >= DisplayModeOf(DISPLAY_BAND_CMB, DISPLAY_AVERAGE_RAW);
}

bool IsRaw(DisplayMode mode)
{
    return AverageOf(mode) == DISPLAY_AVERAGE_RAW;
}

CollectItemState Item(int enable, int check)
{
    return CollectItemState{enable, check};
}

// The check of an item marked by the view of the current band and the
// given average (left alone for a band outside 0 to 2).
int CheckByBand(const CollectUiContext& ctx, int average, PaneRole role)
{
    if (ctx.band < DISPLAY_BAND_BB || ctx.band > DISPLAY_BAND_CMB)
        return -1;
    // The mode asked about is rebuilt from ctx.band and the caller's average, not taken from
    // ctx.mode: band 1 with average 2 asks for mode 5. An empty callback counts as hidden.
    return ctx.shown && ctx.shown(DisplayModeOf(ctx.band, average), role) ? 1 : 0;
}

// Takes the mode as given, for items tied to one column, and so answers 0 or 1 but not -1.
int CheckFor(const CollectUiContext& ctx, DisplayMode mode, PaneRole role)
{
    return ctx.shown && ctx.shown(mode, role) ? 1 : 0;
}

// The table of a Chart-menu table command.
std::optional<PaneRole> TableOf(UINT id)
{
    switch (id) {
    case ID_CHART_CONFIGURATION:
        return ROLE_FLDR;
    case ID_CHART_VARIABLE_LEADER:
        return ROLE_VLDR;
    case ID_CHART_BOTTOM_TRACK:
        return ROLE_BTRK;
    case ID_CHART_WATER_TRACK:
        return ROLE_WTRK;
    case ID_CHART_NAV:
        return ROLE_NAV;
    default:
        return std::nullopt;
    }
}

const std::vector<PaneRole> kVelocity = {ROLE_VELOCITY};
const std::vector<PaneRole> kQuality = {ROLE_QUALITY};
const std::vector<PaneRole> kVerticalBeam = {ROLE_VB_QUALITY, ROLE_VB_VELOCITY};
const std::vector<PaneRole> kShipTrack1 = {ROLE_SHIP_TRACK_1};
const std::vector<PaneRole> kShipTrack2 = {ROLE_SHIP_TRACK_2};
const std::vector<PaneRole> kProfileCharts = {ROLE_VELOCITY, ROLE_QUALITY, ROLE_VB_VELOCITY, ROLE_VB_QUALITY};
const std::vector<PaneRole> kShipTracks = {ROLE_SHIP_TRACK_1, ROLE_SHIP_TRACK_2};

// The Graph bar's move and zoom buttons act on what the radios choose.
int GraphButtonEnable(const CollectUiContext& ctx, const std::vector<PaneRole>& profiles)
{
    // A checked radio whose panes are all hidden leaves the button disabled. The caller's list
    // narrows only the profile case: the vertical buttons pass all four chart roles, the
    // horizontal ones just the velocity chart, and the stick buttons an empty list, which AnyShown
    // cannot match, so those need a ship-track radio.
    const bool on = (ctx.graphTarget == kRadioProfiles && AnyShown(ctx, profiles)) ||
                    (ctx.graphTarget == kRadioShipTrack1 && AnyShown(ctx, kShipTrack1)) ||
                    (ctx.graphTarget == kRadioShipTrack2 && AnyShown(ctx, kShipTrack2));
    return on ? 1 : 0;
}

} // namespace

const std::vector<PaneRole>& ProfileChartRoles()
{
    return kProfileCharts;
}

const std::vector<PaneRole>& ShipTrackRoles()
{
    return kShipTracks;
}

// Looks through all nine columns, not just the current one. CollectPaneIndex drops pairs without a
// pane before the callback is asked; an empty callback or role list gives false.
bool AnyShown(const CollectUiContext& ctx, const std::vector<PaneRole>& roles)
{
    if (!ctx.shown)
        return false;
    for (DisplayMode mode = 0; mode < DISPLAY_MODE_COUNT; ++mode) {
        for (PaneRole role : roles) {
            if (CollectPaneIndex(mode, role) >= 0 && ctx.shown(mode, role))
                return true;
        }
    }
    return false;
}

// Checks are worked out from the panes shown now, not from a remembered click, so they stay right
// when a pane is shown or hidden by some other route.
std::optional<CollectItemState> CollectUpdateRule(UINT id, const CollectUiContext& ctx)
{
    const DisplayMode mode = ctx.mode;
    const int average = AverageOf(mode);
    switch (id) {
    case ID_CHART_BROAD_BAND:
    case ID_CHART_NARROW_BAND:
    case ID_CHART_COMBO: {
        const DisplayBand band = id == ID_CHART_BROAD_BAND    ? DISPLAY_BAND_BB
                                 : id == ID_CHART_NARROW_BAND ? DISPLAY_BAND_NB
                                                              : DISPLAY_BAND_CMB;
        // Only while both profile sets come; a code of no kind leaves it.
        const int enable = ctx.dataKind < 0 || ctx.dataKind > 5 ? -1
                           : ctx.dataKind == 2 || ctx.dataKind == 3 ? 1
                                                                    : 0;
        // Kind 3 enables the three band items, kind 4 disables them and kind 6 leaves them as they
        // are. The check follows ctx.band alone.
        return Item(enable, ctx.band == band ? 1 : 0);
    }
    case ID_CHART_RAW:
        return Item(-1, average == DISPLAY_AVERAGE_RAW ? 1 : 0);
    case ID_CHART_SHORT_AVG:
        return Item(-1, average == DISPLAY_AVERAGE_SHORT ? 1 : 0);
    case ID_CHART_LONG_AVG:
        return Item(-1, average == DISPLAY_AVERAGE_LONG ? 1 : 0);
    case ID_CHART_PROFILE_GRAPH:
        // The combined raw column has no velocity chart.
        if (mode == DisplayModeOf(DISPLAY_BAND_CMB, DISPLAY_AVERAGE_RAW))
            return Item(0, 0);
        // Enables with 1 rather than -1, because the branch above disables the item: with -1 it
        // would stay disabled after leaving mode 6.
        return Item(1, CheckByBand(ctx, average, ROLE_VELOCITY));
    case ID_CHART_QUALITY_GRAPH:
        return Item(-1, CheckByBand(ctx, average, ROLE_QUALITY));
    case ID_CHART_VERTICAL_BEAM:
        // The broad band's chart of the average, in every band.
        return Item(-1, CheckFor(ctx, DisplayModeOf(DISPLAY_BAND_BB, average), ROLE_VB_VELOCITY));
    case ID_CHART_PROFILE_LIST:
        return Item(-1, CheckFor(ctx, mode, ROLE_LIST));
    case ID_CHART_CONTOUR:
        // Modes 1, 4 and 7 are the short-average columns, which are the ones with a contour pane.
        // Elsewhere the old check stays.
        if (mode == 1 || mode == 4 || mode == 7)
            return Item(-1, CheckFor(ctx, mode, ROLE_CONTOUR));
        return Item(-1, -1);
    case ID_CHART_SHIP_TRACK_1:
    case ID_CHART_SHIP_TRACK_2:
        if (IsRaw(mode))
            return Item(0, 0);
        return Item(1, CheckByBand(ctx, average, id == ID_CHART_SHIP_TRACK_1 ? ROLE_SHIP_TRACK_1 : ROLE_SHIP_TRACK_2));
    case ID_CHART_RESIZE:
        return Item(-1, -1);
    case ID_CHART_LEGEND:
        return Item(-1, ctx.legendShown ? 1 : 0);
    case ID_CHART_CONFIGURATION:
    case ID_CHART_VARIABLE_LEADER:
    case ID_CHART_BOTTOM_TRACK:
    case ID_CHART_WATER_TRACK:
        if (IsCombined(mode))
            return Item(0, 0);
        // The dereference relies on TableOf knowing each id that reaches it; a table case added
        // here needs an entry there as well.
        return Item(1, CheckByBand(ctx, average, *TableOf(id)));
    case ID_CHART_NAV:
        // The raw columns' navigation tables have no navigation data yet.
        if (IsCombined(mode) || IsRaw(mode))
            return Item(0, 0);
        return Item(1, CheckByBand(ctx, average, ROLE_NAV));
    case ID_TOGGLE_TROUBLESHOOTING:
        return Item(-1, -1);
    case IDC_GRAPH_ENLARGE_VERTICAL:
    case IDC_GRAPH_SHRINK_VERTICAL:
    case IDC_GRAPH_MOVE_UP:
    case IDC_GRAPH_MOVE_DOWN:
        return Item(GraphButtonEnable(ctx, kProfileCharts), -1);
    case IDC_GRAPH_ENLARGE_HORIZONTAL:
    case IDC_GRAPH_SHRINK_HORIZONTAL:
    case IDC_GRAPH_MOVE_LEFT:
    case IDC_GRAPH_MOVE_RIGHT:
        return Item(GraphButtonEnable(ctx, kVelocity), -1);
    case IDC_GRAPH_ENLARGE_STICKS:
    case IDC_GRAPH_SHRINK_STICKS:
        return Item(GraphButtonEnable(ctx, {}), -1);
    case IDC_GRAPH_KEEP_ON_SCREEN:
        return Item(AnyShown(ctx, kShipTracks) ? 1 : 0, -1);
    default:
        return std::nullopt;
    }
}

// A combined column has one list per profile set, and mode 7 one contour per set, but a single
// menu item for both. The first of the pair leads, in the same order as the arguments of
// CCollectLayout::MatchPane.
std::optional<std::pair<PaneRole, PaneRole>> CollectPaneSync(UINT id, DisplayMode mode)
{
    if (id == ID_CHART_PROFILE_LIST && IsCombined(mode))
        return std::pair{ROLE_LIST, ROLE_LIST_NB};
    if (id == ID_CHART_CONTOUR && mode == DisplayModeOf(DISPLAY_BAND_CMB, DISPLAY_AVERAGE_SHORT))
        return std::pair{ROLE_CONTOUR, ROLE_CONTOUR_NB};
    return std::nullopt;
}

std::optional<CollectShowPlan> CollectShowCommand(UINT id, DisplayMode mode)
{
    CollectShowPlan plan;
    const bool inRange = mode >= 0 && mode < DISPLAY_MODE_COUNT;
    switch (id) {
    case ID_CHART_PROFILE_GRAPH:
        // Mode 6 has no velocity pane, so its plan stays empty, with radio 0. A mode outside 0 to
        // 8 skips this test and gets the full plan.
        if (inRange && CollectPaneIndex(mode, ROLE_VELOCITY) < 0)
            return plan;
        plan.toggles = {ROLE_VELOCITY};
        plan.targetRadio = kRadioProfiles;
        plan.targetRoles = kVelocity;
        break;
    case ID_CHART_QUALITY_GRAPH:
        plan.toggles = {ROLE_QUALITY};
        plan.targetRadio = kRadioProfiles;
        plan.targetRoles = kQuality;
        break;
    case ID_CHART_VERTICAL_BEAM:
        // Only modes 0 to 2 hold vertical-beam panes; elsewhere the plan is empty and the Graph
        // bar keeps its target.
        if (mode < 0 || mode > DisplayModeOf(DISPLAY_BAND_BB, DISPLAY_AVERAGE_LONG))
            return plan;
        // Only the quality chart is toggled and the velocity chart then copies it. Toggling both
        // would keep them opposed if they ever differed.
        plan.toggles = {ROLE_VB_QUALITY};
        plan.follow = std::pair{ROLE_VB_QUALITY, ROLE_VB_VELOCITY};
        plan.targetRadio = kRadioProfiles;
        plan.targetRoles = kVerticalBeam;
        break;
    case ID_CHART_PROFILE_LIST:
        // The second list first, so that the first decides what both show.
        plan.toggles = IsCombined(mode) ? std::vector<PaneRole>{ROLE_LIST_NB, ROLE_LIST}
                                        : std::vector<PaneRole>{ROLE_LIST};
        break;
    case ID_CHART_CONTOUR:
        // Mode 7 toggles both contours, the leading one last, as with the lists.
        if (mode == 1 || mode == 4)
            plan.toggles = {ROLE_CONTOUR};
        else if (mode == 7)
            plan.toggles = {ROLE_CONTOUR_NB, ROLE_CONTOUR};
        break;
    case ID_CHART_SHIP_TRACK_1:
    case ID_CHART_SHIP_TRACK_2: {
        const bool first = id == ID_CHART_SHIP_TRACK_1;
        // A raw column has no ship track to toggle, but the radio is still named, since a ship
        // track shown in another mode is enough to target it.
        if (!IsRaw(mode))
            plan.toggles = {first ? ROLE_SHIP_TRACK_1 : ROLE_SHIP_TRACK_2};
        plan.targetRadio = first ? kRadioShipTrack1 : kRadioShipTrack2;
        plan.targetRoles = first ? kShipTrack1 : kShipTrack2;
        break;
    }
    case ID_CHART_CONFIGURATION:
    case ID_CHART_VARIABLE_LEADER:
    case ID_CHART_BOTTOM_TRACK:
    case ID_CHART_WATER_TRACK:
    case ID_CHART_NAV:
        if (!IsCombined(mode))
            plan.toggles = {*TableOf(id)};
        break;
    default:
        return std::nullopt;
    }
    return plan;
}

std::vector<std::pair<DisplayMode, PaneRole>> CollectShipTrackTargets(int controlId, DisplayMode mode, int track)
{
    std::vector<std::pair<DisplayMode, PaneRole>> targets;
    if (controlId == IDC_GRAPH_ENLARGE_STICKS || controlId == IDC_GRAPH_SHRINK_STICKS ||
        controlId == IDC_GRAPH_KEEP_ON_SCREEN) {
        // Mode and track play no part here: the short and long averages of three bands give six
        // columns with two ship tracks each, 6 x 2 = 12 pairs.
        for (DisplayMode m = 0; m < DISPLAY_MODE_COUNT; ++m) {
            for (PaneRole role : kShipTracks) {
                if (CollectPaneIndex(m, role) >= 0)
                    targets.emplace_back(m, role);
            }
        }
        return targets;
    }
    // Tracks are numbered 1 and 2 here but 0 and 1 in CollectPaneSpec. A raw or out-of-range mode,
    // or another track number, gives an empty list.
    if (mode < 0 || mode >= DISPLAY_MODE_COUNT || IsRaw(mode) || (track != 1 && track != 2))
        return targets;
    targets.emplace_back(mode, track == 1 ? ROLE_SHIP_TRACK_1 : ROLE_SHIP_TRACK_2);
    return targets;
}

std::optional<CollectModeChange> CollectModeCommand(UINT id, DisplayBand band, DisplayMode mode)
{
    switch (id) {
    case ID_CHART_BROAD_BAND:
    case ID_CHART_NARROW_BAND:
    case ID_CHART_COMBO: {
        const DisplayBand to = id == ID_CHART_BROAD_BAND    ? DISPLAY_BAND_BB
                               : id == ID_CHART_NARROW_BAND ? DISPLAY_BAND_NB
                                                            : DISPLAY_BAND_CMB;
        // The average survives a change of band: narrow band from mode 2 gives 1 x 3 + 2 = 5.
        return CollectModeChange{to, DisplayModeOf(to, AverageOf(mode))};
    }
    case ID_CHART_RAW:
    case ID_CHART_SHORT_AVG:
    case ID_CHART_LONG_AVG: {
        // An average command builds on the band passed in, not on the one in the mode, so that
        // band has to be valid: band 2 with the short average gives 7.
        if (band < DISPLAY_BAND_BB || band > DISPLAY_BAND_CMB)
            return std::nullopt;
        const int average = id == ID_CHART_RAW ? DISPLAY_AVERAGE_RAW
                            : id == ID_CHART_SHORT_AVG ? DISPLAY_AVERAGE_SHORT
                                                       : DISPLAY_AVERAGE_LONG;
        return CollectModeChange{band, DisplayModeOf(band, average)};
    }
    default:
        return std::nullopt;
    }
}

std::optional<UINT> BandCommandOfDataKind(DataKindCode code)
{
    if (code < 0 || code > 5)
        return std::nullopt;
    // Parity decides even when both sets are present: kind 2 starts on the broad band and kind 3
    // on the narrow band.
    return code % 2 ? ID_CHART_NARROW_BAND : ID_CHART_BROAD_BAND;
}
