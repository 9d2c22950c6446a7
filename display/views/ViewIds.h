#pragma once
// Fixed numbers of the tables and the profile list: their layouts
// (res/dialogs/tables.inc), the controls that show values, and the
// string-table ids of the tooltips (res/strings/display.inc).

#include "platform/Types.h"

// Layouts of the six tables.
constexpr UINT IDD_TAB_BTRK = 101;
constexpr UINT IDD_TAB_NAV = 103;
constexpr UINT IDD_TAB_VLDR = 189;
constexpr UINT IDD_TAB_WTRK = 190;
constexpr UINT IDD_TAB_FLDR = 191;
constexpr UINT IDD_TAB_TRBL = 194;

// System configuration (fixed leader and vertical-beam leader).
constexpr int IDC_FLDR_FREQUENCY = 2001;
constexpr int IDC_FLDR_MODE = 2002;
constexpr int IDC_FLDR_HEAD_SHAPE = 2003;
constexpr int IDC_FLDR_ORIENTATION = 2004;
constexpr int IDC_FLDR_BEAM_ANGLE = 2005;
constexpr int IDC_FLDR_ENS_LENGTH = 2006;
constexpr int IDC_FLDR_BINS = 2007;
constexpr int IDC_FLDR_COORDINATES = 2008;
constexpr int IDC_FLDR_BIN1_DISTANCE = 2009;
constexpr int IDC_FLDR_BLANK_DISTANCE = 2010;
constexpr int IDC_FLDR_BIN_LENGTH = 2011;
constexpr int IDC_FLDR_TIME_PER_PING = 2012;
constexpr int IDC_FLDR_PINGS = 2013;
constexpr int IDC_FLDR_TIME_PER_ENS = 2014;
constexpr int IDC_FLDR_VB_BINS = 2015;
constexpr int IDC_FLDR_VB_BIN_LENGTH = 2016;
constexpr int IDC_FLDR_VB_BIN1_DISTANCE = 2017;

// Leader (variable leader).
constexpr int IDC_VLDR_ENS_NUM = 2101;
constexpr int IDC_VLDR_BIT = 2102;
constexpr int IDC_VLDR_DATE = 2103;
constexpr int IDC_VLDR_TIME = 2104;
constexpr int IDC_VLDR_HEADING = 2105;
constexpr int IDC_VLDR_PITCH = 2106;
constexpr int IDC_VLDR_ROLL = 2107;
constexpr int IDC_VLDR_TEMPERATURE = 2108;
constexpr int IDC_VLDR_SALINITY = 2109;
constexpr int IDC_VLDR_VB_RANGE = 2110;
constexpr int IDC_VLDR_XDCR_DEPTH = 2111;
constexpr int IDC_VLDR_SOUND_SPEED = 2112;
constexpr int IDC_VLDR_FORMAT_NOTE = 2113;

// Troubleshooting.
constexpr int IDC_TRBL_MIN_WAIT = 2201;
constexpr int IDC_TRBL_RECEIVE_TIME = 2202;

// Bottom track and water layer: the value boxes of beam k (0 to 3) of a
// column are the column's first id + k.
constexpr int IDC_BT_SPEED = 2301;
constexpr int IDC_BT_DIRECTION = 2302;
constexpr int IDC_BT_RANGE = 2303;
constexpr int IDC_BT_DISTANCE = 2304;
constexpr int IDC_BT_ROW_LABEL = 2310;
constexpr int IDC_BT_VELOCITY = 2320;
constexpr int IDC_BT_PERCENT_GOOD = 2330;
constexpr int IDC_BT_CORRELATION = 2340;
constexpr int IDC_BT_RSSI = 2350;
constexpr int IDC_BT_EVAL_AMP = 2360;
constexpr int IDC_BT_BEAM_RANGE = 2370;
constexpr int IDC_BT_VELOCITY_UNIT = 2380;
constexpr int IDC_BT_RANGE_UNIT = 2381;

constexpr int IDC_WT_SPEED = 2401;
constexpr int IDC_WT_DIRECTION = 2402;
constexpr int IDC_WT_REF_RANGE = 2403;
constexpr int IDC_WT_REF_WIDTH = 2404;
constexpr int IDC_WT_ROW_LABEL = 2410;
constexpr int IDC_WT_VELOCITY = 2420;
constexpr int IDC_WT_PERCENT_GOOD = 2430;
constexpr int IDC_WT_CORRELATION = 2440;
constexpr int IDC_WT_RSSI = 2450;
constexpr int IDC_WT_VELOCITY_UNIT = 2480;

// Navigation.
constexpr int IDC_NAV_ENS_NUM = 2501;
constexpr int IDC_NAV_DATE = 2502;
constexpr int IDC_NAV_SPEED = 2503;
constexpr int IDC_NAV_SPEED_MADE_GOOD = 2504;
constexpr int IDC_NAV_COURSE = 2505;
constexpr int IDC_NAV_DIRECTION_MADE_GOOD = 2506;
constexpr int IDC_NAV_START_TIME = 2507;
constexpr int IDC_NAV_START_LAT = 2508;
constexpr int IDC_NAV_START_LON = 2509;
constexpr int IDC_NAV_END_TIME = 2510;
constexpr int IDC_NAV_END_LAT = 2511;
constexpr int IDC_NAV_END_LON = 2512;
constexpr int IDC_NAV_HEADING = 2513;
constexpr int IDC_NAV_PITCH = 2514;
constexpr int IDC_NAV_ROLL = 2515;
constexpr int IDC_NAV_VELOCITY_UNIT = 2516;
