#pragma once
// The charting library's fixed numbers: its messages to the host's windows,
// string, menu and bitmap ids, command ids and control ids.

#include "platform/MessageTarget.h"
#include "platform/Types.h"

namespace Plotra {

// Sent or posted to windows the host registers.
constexpr UINT WM_AXIS_RANGE_CHANGED = WM_USER + 500; // wParam X axis, lParam Y axis (IAxis*)
constexpr UINT WM_BAR_LEGEND_CHANGED = WM_USER + 501; // lParam IBarLegend*
constexpr UINT WM_CELL_PROPERTIES = WM_USER + 502;    // lParam ICell*
// Sent by the Plot Area page to an axis's window when the page applies a
// section count the user typed for that axis; a host that chooses counts
// of its own leaves this one alone.
constexpr UINT WM_AXIS_SECTIONS_SET = WM_USER + 503; // lParam IAxis*

// Strings.
constexpr UINT IDS_SELECT_AN_ITEM = 8111; // "You must select an item"
constexpr UINT IDS_FONT_REGULAR = 8000;
constexpr UINT IDS_FONT_BOLD = 8001;
constexpr UINT IDS_NO_FONT_NAME = 8100;
constexpr UINT IDS_NO_FONT_STYLE = 8101;
constexpr UINT IDS_NO_FONT_SIZE = 8102;
constexpr UINT IDS_NO_PRECISION = 8103;
constexpr UINT IDS_BAD_Y_TOP = 8104;
constexpr UINT IDS_BAD_Y_BOTTOM = 8105;
constexpr UINT IDS_BAD_X_LEFT = 8106;
constexpr UINT IDS_BAD_X_RIGHT = 8107;
constexpr UINT IDS_BAD_X_SECTIONS = 8108;
constexpr UINT IDS_BAD_Y_SECTIONS = 8109;
constexpr UINT IDS_BAD_MAGNITUDE = 8110;
constexpr UINT IDS_TWO_COLORS = 8112;
constexpr UINT IDS_X_LEFT_ABOVE_RIGHT = 8113;
constexpr UINT IDS_X_LEFT_BELOW_RIGHT = 8114;
constexpr UINT IDS_Y_TOP_ABOVE_BOTTOM = 8115;
constexpr UINT IDS_Y_TOP_BELOW_BOTTOM = 8116;
constexpr UINT IDS_BAD_MINIMUM = 8117;
constexpr UINT IDS_BAD_MAXIMUM = 8118;
constexpr UINT IDS_BAD_SECTIONS = 8119;
constexpr UINT IDS_DATASET_ONE = 8550;
constexpr UINT IDS_DATASET_TWO = 8551;
constexpr UINT IDS_GRID_SOLID = 8600; // to 8604, the grid pen styles in order
constexpr UINT IDS_ASPECT_NONE = 8610; // to 8612, the aspect methods in order
constexpr UINT IDS_REGISTRY_KEY = 1000;
constexpr UINT IDS_CHART_LAST_PAGE = 1001;   // "Chart Properties Last Page %d"
constexpr UINT IDS_TABULAR_LAST_PAGE = 1002; // "Tabular Properties Last Page %d"
constexpr UINT IDS_TITLE = 8500;
constexpr UINT IDS_X_AXIS = 8501;
constexpr UINT IDS_X_AXIS_2 = 8502;
constexpr UINT IDS_Y_AXIS = 8503;
constexpr UINT IDS_Y_AXIS_2 = 8504;
constexpr UINT IDS_X_LABEL = 8505;
constexpr UINT IDS_X_LABEL_2 = 8506;
constexpr UINT IDS_Y_LABEL = 8507;
constexpr UINT IDS_Y_LABEL_2 = 8508;
constexpr UINT IDS_PLOT_AREA = 8509;
constexpr UINT IDS_LEGEND = 8510;
constexpr UINT IDS_STICK_LEGEND = 8512;
constexpr UINT IDS_STICK_LEGEND_2 = 8513;
constexpr UINT IDS_BAR_LEGEND = 8552;       // "Legend"
// Tooltip texts of the data sets.
constexpr UINT IDS_BAD = 8605;              // "Bad"
constexpr UINT IDS_POINT_PAIRED = 8700;     // line, X name, x, Y name, y
constexpr UINT IDS_POINT_POSITION = 8701;   // axis name, value
constexpr UINT IDS_POINT_LINE = 8703;       // line, value
constexpr UINT IDS_POINT_STICK = 8704;      // line, set name, magnitude, direction
constexpr UINT IDS_POINT_STICK_SET = 8705;  // "(Mag, Dir) "
constexpr UINT IDS_POINT_STICK_BAD = 8706;  // line, set name
constexpr UINT IDS_POINT_CONTOUR = 8707;    // X name, x, Y name, y, Z name, value
constexpr UINT IDS_NAME_X = 8750;           // "x"
constexpr UINT IDS_NAME_Y = 8751;           // "y"
constexpr UINT IDS_NAME_Z = 8752;           // "z"
// The base colours' names, Blue to Red.
constexpr UINT IDS_COLOR_FIRST = 9001;
// The tabular window's font pages.
constexpr UINT IDS_LABEL_FONT = 8800;
constexpr UINT IDS_DATA_FONT = 8801;
constexpr UINT IDS_PROPERTIES = 8802;
constexpr UINT IDS_ERROR_TEXT = 8900;
constexpr UINT IDS_ERROR_SOURCE = 8901;
constexpr UINT IDS_ERROR_CAPTION = 8902;

// Resources.
constexpr UINT IDB_TOOLBAR = 128;
constexpr int kToolbarImages = 13;
constexpr int kToolbarImageWidth = 16;
constexpr int kToolbarImageHeight = 15;
constexpr UINT IDR_CONTEXT_MENU = 132;
// Popups of the context menu; the tabular window's is kTabularContextMenu.
constexpr int MENU_CONTEXT_SHOW = 0;
constexpr int MENU_CONTEXT_HIDE = 1;
constexpr int kTabularContextMenu = 2;
constexpr int MENU_STICK_CONTEXT_SHOW = 3;
constexpr int MENU_STICK_CONTEXT_HIDE = 4;
// Images of the toolbar bitmap.
constexpr int IMAGE_STICKS_UP = 11;
constexpr int IMAGE_STICKS_DOWN = 12;
// Dialogs.
constexpr UINT IDD_SELECT_STICK = 1002;

// Commands (their strings are the toolbar tips).
constexpr UINT ID_SCROLL_RIGHT = 32771;
constexpr UINT ID_SCROLL_LEFT = 32772;
constexpr UINT ID_SCROLL_UP = 32773;
constexpr UINT ID_SCROLL_DOWN = 32774;
constexpr UINT ID_ZOOM_X_OUT = 32775;
constexpr UINT ID_ZOOM_X_IN = 32776;
constexpr UINT ID_ZOOM_Y_OUT = 32777;
constexpr UINT ID_ZOOM_Y_IN = 32778;
constexpr UINT ID_TOGGLE_TOOLBAR = 32784;
constexpr UINT ID_STICKS_UP = 32790;
constexpr UINT ID_STICKS_DOWN = 32791;
constexpr UINT ID_ZOOM_IN = 32793;
constexpr UINT ID_ZOOM_OUT = 32794;
constexpr UINT ID_ZOOM_TO_DATA = 32795;
constexpr UINT ID_SELECT_STICK = 32797;
constexpr UINT ID_CELL_PROPERTIES = 32798;
constexpr UINT ID_SHOW_PROPERTIES = 32807;

// Property pages (dialog templates) and their controls.
constexpr UINT IDD_PP_AXIS_LABELS = 102;
constexpr UINT IDD_PP_AXIS_VALUES = 103;
constexpr UINT IDD_PP_PLOT_AREA = 106;
constexpr UINT IDD_PP_CONTOUR_LEGEND = 107;
constexpr UINT IDD_PP_STICK_LEGEND = 108;
constexpr UINT IDD_PP_FONT = 109;
constexpr UINT IDD_PP_LINE_LEGEND = 1003;
constexpr int IDC_PP_SAMPLE = 1006;
constexpr int IDC_PP_VISIBLE = 1007;
constexpr int IDC_PP_FACE = 1008;
constexpr int IDC_PP_STYLE = 1009;
constexpr int IDC_PP_SIZE = 1010;
constexpr int IDC_PP_PRECISION = 1013;
constexpr int IDC_PP_ITEM = 1015;
constexpr int IDC_PP_Y_TOP = 1016;
constexpr int IDC_PP_Y_BOTTOM = 1017;
constexpr int IDC_PP_X_LEFT = 1018;
constexpr int IDC_PP_X_RIGHT = 1019;
constexpr int IDC_PP_GRID_VISIBLE = 1020;
constexpr int IDC_PP_X_SECTIONS = 1021;
constexpr int IDC_PP_Y_SECTIONS = 1022;
constexpr int IDC_PP_LOW_CHANGE = 1021;
constexpr int IDC_PP_HIGH_CHANGE = 1022;
constexpr int IDC_PP_SECTIONS = 1023;
constexpr int IDC_PP_LOW_SWATCH = 1025;
constexpr int IDC_PP_HIGH_SWATCH = 1026;
constexpr int IDC_PP_SAME_MIN_MAX = 1027;
constexpr int IDC_PP_MAGNITUDE = 1028;
constexpr int IDC_PP_GRID_STYLE = 1029;
constexpr int IDC_PP_GRID_STYLE_LABEL = 1032;
constexpr int IDC_PP_ASPECT = 1036;
constexpr int IDC_PP_WIDTH = 1039;
constexpr int IDC_PP_LINES = 1040;
constexpr int IDC_PP_CHANGE_COLOR = 1041;
constexpr int IDC_PP_LOW_MIN = 1042;
constexpr int IDC_PP_LOW_USER = 1043;
constexpr int IDC_PP_HIGH_MAX = 1044;
constexpr int IDC_PP_HIGH_USER = 1045;
constexpr int IDC_PP_LOW_BACKGROUND = 1046;
constexpr int IDC_PP_HIGH_BACKGROUND = 1047;
constexpr int IDC_PP_COLORS = 1048;
constexpr int IDC_PP_MINIMUM = 1084;
constexpr int IDC_PP_MAXIMUM = 1085;
constexpr int IDC_PP_USE_DATA = 1086;

// Controls.
constexpr UINT IDC_CHART_TOOLBAR = 2000;
constexpr int IDC_STICK_LIST = 1034;
constexpr int IDC_STICK_APPLY = 1035;

// Position codes of the strips around the plot area: bit 2 a horizontal
// strip (above or below), bit 4 before the plot area (above or left).
constexpr int POSITION_HORIZONTAL = 2;
constexpr int POSITION_BEFORE = 4;

} // namespace Plotra
