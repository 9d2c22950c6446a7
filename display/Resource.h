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
