#pragma once
// Resource, command, control and string ids of the display windows.

#include "app/Resource.h"

// Window-state sections of the child frames.
constexpr UINT IDS_WND_STATE_COLLECT_FRAME = 2028;
constexpr UINT IDS_WND_STATE_REPROCESS_FRAME = 2051;

// The Processing bars: the reprocess frame's layout, the bar id, the
// progress text and the button images.
constexpr UINT IDD_REPROCESS_BAR = 185;
constexpr UINT AFX_IDW_PROCESSING_BAR = 0xE822;
constexpr int IDC_PROCESSING_TEXT = 1131;
constexpr UINT IDB_REPROCESS_GO = 186;
constexpr UINT IDB_REPROCESS_STOP = 187;
constexpr UINT IDB_PROCESSING_SETTINGS = 188;
constexpr UINT IDS_TIP_REPROCESS_GO = 3465;
constexpr UINT IDS_TIP_REPROCESS_STOP = 3466;
constexpr UINT IDS_TIP_PROCESSING_SETTINGS = 3468;

// The Graph bar: its layout and bar id.
constexpr UINT IDD_GRAPH_BAR = 160;
constexpr UINT AFX_IDW_GRAPH_BAR = 0xE820;

// Bar toggles of the child frames.
constexpr UINT ID_VIEW_GRAPH_BAR = 32890;

// Controls of the Graph bar.
constexpr int IDC_GRAPH_PROFILES = 1067;
constexpr int IDC_GRAPH_SHIP_TRACK_1 = 1068;
constexpr int IDC_GRAPH_SHIP_TRACK_2 = 1070;
constexpr int IDC_GRAPH_MOVE_UP = 1102;
constexpr int IDC_GRAPH_MOVE_LEFT = 1103;
constexpr int IDC_GRAPH_ENLARGE_HORIZONTAL = 1104;
constexpr int IDC_GRAPH_SHRINK_VERTICAL = 1105;
constexpr int IDC_GRAPH_MOVE_RIGHT = 1106;
constexpr int IDC_GRAPH_ENLARGE_VERTICAL = 1107;
constexpr int IDC_GRAPH_MOVE_DOWN = 1108;
constexpr int IDC_GRAPH_SHRINK_HORIZONTAL = 1109;
constexpr int IDC_GRAPH_ENLARGE_STICKS = 1111;
constexpr int IDC_GRAPH_SHRINK_STICKS = 1112;
constexpr int IDC_GRAPH_KEEP_ON_SCREEN = 1275;

// Images of the Graph bar's buttons.
constexpr UINT IDB_GRAPH_MOVE_UP = 161;
constexpr UINT IDB_GRAPH_SHRINK_VERTICAL = 162;
constexpr UINT IDB_GRAPH_ENLARGE_VERTICAL = 163;
constexpr UINT IDB_GRAPH_MOVE_DOWN = 164;
constexpr UINT IDB_GRAPH_MOVE_RIGHT = 165;
constexpr UINT IDB_GRAPH_MOVE_LEFT = 166;
constexpr UINT IDB_GRAPH_ENLARGE_HORIZONTAL = 167;
constexpr UINT IDB_GRAPH_SHRINK_HORIZONTAL = 168;
constexpr UINT IDB_GRAPH_ENLARGE_STICKS = 183;
constexpr UINT IDB_GRAPH_SHRINK_STICKS = 184;

// Tooltips of the Graph bar.
constexpr UINT IDS_TIP_GRAPH_PROFILES = 3437;
constexpr UINT IDS_TIP_GRAPH_SHIP_TRACK_1 = 3438;
constexpr UINT IDS_TIP_GRAPH_SHIP_TRACK_2 = 3439;
constexpr UINT IDS_TIP_GRAPH_SHRINK_VERTICAL = 3448;
constexpr UINT IDS_TIP_GRAPH_ENLARGE_VERTICAL = 3449;
constexpr UINT IDS_TIP_GRAPH_SHRINK_HORIZONTAL = 3450;
constexpr UINT IDS_TIP_GRAPH_ENLARGE_HORIZONTAL = 3451;
constexpr UINT IDS_TIP_GRAPH_MOVE_UP = 3452;
constexpr UINT IDS_TIP_GRAPH_MOVE_DOWN = 3453;
constexpr UINT IDS_TIP_GRAPH_MOVE_LEFT = 3454;
constexpr UINT IDS_TIP_GRAPH_MOVE_RIGHT = 3455;
constexpr UINT IDS_TIP_GRAPH_SHRINK_STICKS = 3456;
constexpr UINT IDS_TIP_GRAPH_ENLARGE_STICKS = 3457;
constexpr UINT IDS_TIP_GRAPH_KEEP_ON_SCREEN = 3458;

// The playback frame: its section of the window-state file, its bars and
// their layouts.
inline constexpr const char* WND_STATE_PLAYBACK_FRAME = "Wnd State Playback Child Frame";
constexpr UINT IDD_PLAYBACK_BAR = 176;
constexpr UINT AFX_IDW_PLAYBACK_BAR = 0xE821;
constexpr int IDC_PLAYBACK_SPEED = 1120;
constexpr UINT IDB_PLAYBACK_REWIND = 177;
constexpr UINT IDB_PLAYBACK_BACK = 178;
constexpr UINT IDB_PLAYBACK_FORWARD = 179;
constexpr UINT IDB_PLAYBACK_PLAY = 180;
constexpr UINT IDB_PLAYBACK_PAUSE = 181;
constexpr UINT IDD_PLAYBACK_VIEW_SELECT_BAR = 206;
constexpr UINT AFX_IDW_PLAYBACK_VIEW_SELECT_BAR = 0xE824;

// The collect frame: its bars and their layouts.
constexpr UINT IDD_COLLECT_PROCESSING_BAR = 195;
constexpr UINT IDD_VIEW_SELECT_BAR = 207;
constexpr UINT AFX_IDW_VIEW_SELECT_BAR = 0xE825;
constexpr UINT IDB_COLLECT_GO = 198;
constexpr UINT IDB_COLLECT_STOP = 197;
constexpr UINT IDS_TIP_COLLECT_GO = 3469;
constexpr UINT IDS_TIP_COLLECT_STOP = 3470;

// Commands of the Chart menu and the view-select bars.
constexpr UINT ID_CHART_BROAD_BAND = 32896;
constexpr UINT ID_CHART_NARROW_BAND = 32897;
constexpr UINT ID_CHART_COMBO = 32899;
constexpr UINT ID_CHART_RAW = 32800;
constexpr UINT ID_CHART_SHORT_AVG = 32808;
constexpr UINT ID_CHART_LONG_AVG = 32803;
constexpr UINT ID_CHART_PROFILE_GRAPH = 32809;
constexpr UINT ID_CHART_QUALITY_GRAPH = 32805;
constexpr UINT ID_CHART_VERTICAL_BEAM = 32823;
constexpr UINT ID_CHART_PROFILE_LIST = 32888;
constexpr UINT ID_CHART_CONTOUR = 32906;
constexpr UINT ID_CHART_SHIP_TRACK_1 = 32871;
constexpr UINT ID_CHART_SHIP_TRACK_2 = 32869;
constexpr UINT ID_CHART_RESIZE = 32824;
constexpr UINT ID_CHART_LEGEND = 32826;
constexpr UINT ID_CHART_CONFIGURATION = 32866;
constexpr UINT ID_CHART_VARIABLE_LEADER = 32859;
constexpr UINT ID_CHART_BOTTOM_TRACK = 32858;
constexpr UINT ID_CHART_WATER_TRACK = 32863;
constexpr UINT ID_CHART_NAV = 32856;
constexpr UINT ID_VIEW_WINDOW_BAR = 32904;
// Ctrl+Alt+T: the band's troubleshooting table, in the playback frame.
constexpr UINT ID_TOGGLE_TROUBLESHOOTING = 32873;

// Images and tooltips of the view-select bars' buttons.
constexpr UINT IDB_VIEW_BROAD_BAND = 210;
constexpr UINT IDB_VIEW_NARROW_BAND = 211;
constexpr UINT IDB_VIEW_COMBO = 212;
constexpr UINT IDB_VIEW_PROFILE_GRAPH = 213;
constexpr UINT IDB_VIEW_QUALITY_GRAPH = 214;
constexpr UINT IDB_VIEW_PROFILE_LIST = 215;
constexpr UINT IDB_VIEW_SHIP_TRACK_1 = 216;
constexpr UINT IDB_VIEW_SHIP_TRACK_2 = 217;
constexpr UINT IDB_VIEW_RESIZE = 218;
constexpr UINT IDB_VIEW_LEGEND = 219;
constexpr UINT IDB_VIEW_CONFIGURATION = 220;
constexpr UINT IDB_VIEW_VARIABLE_LEADER = 221;
constexpr UINT IDB_VIEW_BOTTOM_TRACK = 222;
constexpr UINT IDB_VIEW_WATER_TRACK = 223;
constexpr UINT IDB_VIEW_NAV = 224;
constexpr UINT IDB_VIEW_VERTICAL_BEAM = 229;
constexpr UINT IDB_VIEW_CONTOUR = 249;
constexpr UINT IDS_TIP_VIEW_BROAD_BAND = 3681;
constexpr UINT IDS_TIP_VIEW_NARROW_BAND = 3682;
constexpr UINT IDS_TIP_VIEW_COMBO = 3683;
constexpr UINT IDS_TIP_VIEW_PROFILE_GRAPH = 3684;
constexpr UINT IDS_TIP_VIEW_QUALITY_GRAPH = 3685;
constexpr UINT IDS_TIP_VIEW_PROFILE_LIST = 3686;
constexpr UINT IDS_TIP_VIEW_SHIP_TRACK_1 = 3687;
constexpr UINT IDS_TIP_VIEW_SHIP_TRACK_2 = 3688;
constexpr UINT IDS_TIP_VIEW_RESIZE = 3689;
constexpr UINT IDS_TIP_VIEW_LEGEND = 3690;
constexpr UINT IDS_TIP_VIEW_CONFIGURATION = 3691;
constexpr UINT IDS_TIP_VIEW_VARIABLE_LEADER = 3692;
constexpr UINT IDS_TIP_VIEW_BOTTOM_TRACK = 3693;
constexpr UINT IDS_TIP_VIEW_WATER_TRACK = 3694;
constexpr UINT IDS_TIP_VIEW_NAV = 3695;
constexpr UINT IDS_TIP_VIEW_VERTICAL_BEAM = 3702;
constexpr UINT IDS_TIP_VIEW_CONTOUR = 3789;
constexpr UINT IDB_VIEW_RAW = 226;
constexpr UINT IDB_VIEW_SHORT_AVG = 227;
constexpr UINT IDB_VIEW_LONG_AVG = 228;
constexpr UINT IDS_TIP_VIEW_RAW = 3696;
constexpr UINT IDS_TIP_VIEW_SHORT_AVG = 3697;
constexpr UINT IDS_TIP_VIEW_LONG_AVG = 3698;

// The title of the progress dialog while the collect frame saves its layout.
inline constexpr const char* COLLECT_SAVING_TITLE = "Saving windows";
