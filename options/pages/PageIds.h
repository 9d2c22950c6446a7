#pragma once
// Dialog and control ids of the option pages (layouts in
// res/dialogs/options.inc).

#include "platform/Types.h"

// "Communications".
constexpr UINT IDD_COMM_PP = 196;

// The channel shown, one radio group in this order.
constexpr int IDC_COMM_ADCP = 1001;
constexpr int IDC_COMM_NMEA1 = 1002;
constexpr int IDC_COMM_NMEA2 = 1003;
constexpr int IDC_COMM_NMEA3 = 1004;
constexpr int IDC_COMM_BINARY_OUT = 1005;
constexpr int IDC_COMM_ASCII_OUT = 1006;
constexpr int IDC_COMM_SPEED_LOG = 1007;

// Serial port of the channel shown.
constexpr int IDC_COMM_PORT = 1011;
constexpr int IDC_COMM_BAUD = 1012;
constexpr int IDC_COMM_PARITY = 1013;
constexpr int IDC_COMM_DATA_BITS = 1014;
constexpr int IDC_COMM_STOP_BITS = 1015;
constexpr int IDC_COMM_SERIAL_ENABLE = 1016;
constexpr int IDC_COMM_SERIAL_SET = 1017;

// Network endpoint of the channel shown.
constexpr int IDC_COMM_NET_ENABLE = 1021;
constexpr int IDC_COMM_IP_PORT = 1022;
constexpr int IDC_COMM_IP_ADDRESS = 1023;
constexpr int IDC_COMM_TCP = 1024;
constexpr int IDC_COMM_UDP = 1025;
constexpr int IDC_COMM_SERVER = 1026;
constexpr int IDC_COMM_CLIENT = 1027;
constexpr int IDC_COMM_SCREEN_BY_HOST = 1028;
constexpr int IDC_COMM_BROADCAST = 1029;
constexpr int IDC_COMM_NET_SET = 1030;

// Output configuration of the ASCII and speed-log outputs.
constexpr int IDC_COMM_CONFIG = 1040;
constexpr int IDC_COMM_DATA_LABEL = 1041;
constexpr int IDC_COMM_DATA = 1042;
constexpr int IDC_COMM_REF_LABEL = 1043;
constexpr int IDC_COMM_REF_VEL = 1044;
constexpr int IDC_COMM_BINS_LABEL = 1045;
constexpr int IDC_COMM_START_BIN = 1046;
constexpr int IDC_COMM_END_BIN = 1047;
constexpr int IDC_COMM_MEAN_LABEL = 1048;
constexpr int IDC_COMM_MEAN_START_BIN = 1049;
constexpr int IDC_COMM_MEAN_END_BIN = 1050;
// The eight data switches: leader, bottom track, navigation, velocity, echo
// intensity, correlation, percent good, status.
constexpr int IDC_COMM_LEADER = 1051;
constexpr int IDC_COMM_STATUS = 1058;
constexpr int IDC_COMM_LAYER_LABEL = 1061;
constexpr int IDC_COMM_LAYER = 1062;
constexpr int IDC_COMM_LAYER_BINS_LABEL = 1063;
constexpr int IDC_COMM_LAYER_START_BIN = 1064;
constexpr int IDC_COMM_LAYER_END_BIN = 1065;

// "Current Settings:": a serial and a network summary per channel, in the
// order of the channel buttons.
constexpr int IDC_COMM_SUMMARY_SERIAL = 1071; // + 2 * channel
constexpr int IDC_COMM_SUMMARY_NETWORK = 1072; // + 2 * channel

// "Recording".
constexpr UINT IDD_REC_SETUP = 133;
constexpr int IDC_REC_BACKUP_PATH = 1003;
constexpr int IDC_REC_BACKUP_BROWSE = 1004;
constexpr int IDC_REC_NAME = 1005;
constexpr int IDC_REC_PATH = 1006;
constexpr int IDC_REC_PATH_BROWSE = 1007;
constexpr int IDC_REC_FILE_SIZE = 1008;
constexpr int IDC_REC_NUMBER = 1009;
constexpr int IDC_REC_DUAL_DIRS = 1064;
constexpr int IDC_REC_DISABLED = 1065;
constexpr int IDC_REC_DATE_IN_NAMES = 1452;

// "Data Screening": the grid of tests (check box and threshold edit per
// test and group) is listed in ScreenPage.h.
constexpr UINT IDD_SCREEN_PP = 102;
constexpr int IDC_SCREEN_MARK_BELOW_BOTTOM = 1075;

// "Averaging".
constexpr UINT IDD_AVERAGE_PP = 135;
constexpr int IDC_AVG_FIRST_TIME = 1061;
constexpr int IDC_AVG_SECOND_TIME = 1062;
constexpr int IDC_AVG_REF_LAYER = 1064;
constexpr int IDC_AVG_FIRST_DISTANCE = 1069;
constexpr int IDC_AVG_SECOND_DISTANCE = 1070;
constexpr int IDC_AVG_TEMPORAL = 1089;
constexpr int IDC_AVG_SPATIAL = 1090;
constexpr int IDC_AVG_REF_START_BIN = 1091;
constexpr int IDC_AVG_REF_END_BIN = 1092;

// "User Exits".
constexpr UINT IDD_USER_EXIT_PP = 136;
constexpr int IDC_UEXIT_PATH = 1056;
constexpr int IDC_UEXIT_INTERVAL = 1060;
constexpr int IDC_UEXIT_ENABLE = 1068;
constexpr int IDC_UEXIT_BROWSE = 1074;
constexpr int IDC_UEXIT_FILE_TYPE = 1343;

// "NAV": per source an "Enable" and its port box, an "Enable Backup" and
// the backup's port box.
constexpr UINT IDD_NAV_PP = 208;
constexpr int IDC_NAV_GGA = 1001;
constexpr int IDC_NAV_GGA_PORT = 1002;
constexpr int IDC_NAV_GGA_BACKUP = 1003;
constexpr int IDC_NAV_GGA_BACKUP_PORT = 1004;
constexpr int IDC_NAV_VTG = 1005;
constexpr int IDC_NAV_VTG_PORT = 1006;
constexpr int IDC_NAV_VTG_BACKUP = 1007;
constexpr int IDC_NAV_VTG_BACKUP_PORT = 1008;

// "Transform".
constexpr UINT IDD_XFORM_PP = 134;
constexpr int IDC_XF_HEADING_SOURCE = 1101;
constexpr int IDC_XF_HEADING_PORT = 1102;
constexpr int IDC_XF_FIXED_HEADING = 1103;
constexpr int IDC_XF_EV = 1104;
constexpr int IDC_XF_EV_TEXT = 1105;
constexpr int IDC_XF_BACKUP_HEADING = 1106;
constexpr int IDC_XF_BACKUP_HEADING_SOURCE = 1107;
constexpr int IDC_XF_BACKUP_HEADING_PORT = 1108;
constexpr int IDC_XF_BACKUP_FIXED_HEADING = 1109;
constexpr int IDC_XF_BACKUP_EV = 1110;
constexpr int IDC_XF_BACKUP_EV_TEXT = 1111;
constexpr int IDC_XF_TILT_SOURCE = 1121;
constexpr int IDC_XF_TILT_PORT = 1122;
constexpr int IDC_XF_FIXED_PITCH = 1123;
constexpr int IDC_XF_FIXED_ROLL = 1124;
constexpr int IDC_XF_BACKUP_TILT = 1125;
constexpr int IDC_XF_BACKUP_TILT_SOURCE = 1126;
constexpr int IDC_XF_BACKUP_TILT_PORT = 1127;
constexpr int IDC_XF_BACKUP_FIXED_PITCH = 1128;
constexpr int IDC_XF_BACKUP_FIXED_ROLL = 1129;
constexpr int IDC_XF_OVERRIDE_EA = 1131;
constexpr int IDC_XF_EA = 1132;
constexpr int IDC_XF_EJ = 1133;
constexpr int IDC_XF_EI = 1134;
constexpr int IDC_XF_CUSTOM_NMEA = 1141;
constexpr int IDC_XF_CUSTOM_BROWSE = 1142;

// "ADCP Setup".
constexpr UINT IDD_ADCP_SETUP_PP = 107;
constexpr int IDC_SETUP_USE_OPTIONS = 1050; // method radio group: options, file, monitor mode
constexpr int IDC_SETUP_USE_FILE = 1051;
constexpr int IDC_SETUP_MONITOR_MODE = 3923;
constexpr int IDC_SETUP_PROFILE = 1064;
constexpr int IDC_SETUP_BINS = 1060;
constexpr int IDC_SETUP_BIN_SIZE = 1053;
constexpr int IDC_SETUP_BLANK = 1069;
constexpr int IDC_SETUP_XDCR_DEPTH = 1061;
constexpr int IDC_SETUP_PROCESSING_MODE = 1076; // the group of the two bandwidth buttons
constexpr int IDC_SETUP_HI_RESOLUTION = 1044;
constexpr int IDC_SETUP_LO_RESOLUTION = 1045;
constexpr int IDC_SETUP_SET_HDG_SENSOR = 1066;
constexpr int IDC_SETUP_HDG_INTERNAL = 1067;
constexpr int IDC_SETUP_HDG_EXTERNAL = 1068;
constexpr int IDC_SETUP_SET_TILT_SENSOR = 1075;
constexpr int IDC_SETUP_TILT_INTERNAL = 1042;
constexpr int IDC_SETUP_TILT_EXTERNAL = 1043;
constexpr int IDC_SETUP_BOTTOM_TRACK = 1077;
constexpr int IDC_SETUP_MAX_RANGE = 1062;
constexpr int IDC_SETUP_SALINITY = 1063;
constexpr int IDC_SETUP_CMD_FILE = 1108;
constexpr int IDC_SETUP_CMD_BROWSE = 1094;
constexpr int IDC_SETUP_CMD_EDIT = 1072;
constexpr int IDC_SETUP_CMD_PREVIEW = 1071;
constexpr int IDC_SETUP_PING_FAST = 1046; // ensemble time radio group: as fast as possible, set
constexpr int IDC_SETUP_PING_TIMED = 1047;
constexpr int IDC_SETUP_ENSEMBLE_TIME = 1109;

// "Sim Inputs".
constexpr UINT IDD_FAKE_DATA_PP = 193;
constexpr int IDC_SIM_ADCP_REAL = 1067; // ADCP radio group: real, generated in air, from a file
constexpr int IDC_SIM_ADCP_IN_AIR = 1071;
constexpr int IDC_SIM_ADCP_FILE = 1068;
constexpr int IDC_SIM_PING_TIME = 1268;
constexpr int IDC_SIM_ADCP_FILENAME = 1114;
constexpr int IDC_SIM_ADCP_BROWSE = 1095;
constexpr int IDC_SIM_NMEA_REAL = 1069; // NMEA radio group: real, from a file
constexpr int IDC_SIM_NMEA_FILE = 1070;
constexpr int IDC_SIM_NMEA_FILENAME = 1116;
constexpr int IDC_SIM_NMEA_BROWSE = 1115;

// "Reference".
constexpr UINT IDD_VEL_REF_PP = 139;
// The reference radio group in the order of RefVelSelect 0 to 6.
constexpr int IDC_REF_NONE = 1068;
constexpr int IDC_REF_DELTA_POSITION = 1044;
constexpr int IDC_REF_SPEED = 1045;
constexpr int IDC_REF_MADE_GOOD = 1046;
constexpr int IDC_REF_BOTTOM_TRACK = 1043;
constexpr int IDC_REF_WATER_TRACK = 1067;
constexpr int IDC_REF_WATER_LAYER = 1047;
constexpr int IDC_REF_LAYER_START = 1093;
constexpr int IDC_REF_LAYER_END = 1060;
// Velocity units mm/s, m/s, knots, ft/s; depth units m, cm, ft.
constexpr int IDC_REF_VEL_MM_S = 1042;
constexpr int IDC_REF_VEL_M_S = 1048;
constexpr int IDC_REF_VEL_KNOTS = 1049;
constexpr int IDC_REF_VEL_FT_S = 1050;
constexpr int IDC_REF_DEPTH_M = 1051;
constexpr int IDC_REF_DEPTH_CM = 1052;
constexpr int IDC_REF_DEPTH_FT = 1053;

// "Ship Track". Per track: four source buttons (NAV, bottom track, BT
// water-mass layer, profile layer), the two display buttons (latitude and
// longitude, distance), the band buttons (BB, NB) and the layer bins; the
// stick grid is listed in ShipTrackPage.cpp.
constexpr UINT IDD_SHIP_TRACK_PP = 192;
constexpr int IDC_TRK1_NAV = 1067;
constexpr int IDC_TRK1_LAYER = 1070;
constexpr int IDC_TRK2_NAV = 1071;
constexpr int IDC_TRK2_LAYER = 1074;
constexpr int IDC_TRK1_LAT_LON = 1044;
constexpr int IDC_TRK1_DISTANCE = 1045;
constexpr int IDC_TRK2_LAT_LON = 1046;
constexpr int IDC_TRK2_DISTANCE = 1047;
constexpr int IDC_TRK1_BB = 1399;
constexpr int IDC_TRK1_NB = 1400;
constexpr int IDC_TRK2_BB = 1401;
constexpr int IDC_TRK2_NB = 1402;
constexpr int IDC_TRK1_LAYER_START = 1312;
constexpr int IDC_TRK1_LAYER_END = 1313;
constexpr int IDC_TRK2_LAYER_START = 1094;
constexpr int IDC_TRK2_LAYER_END = 1061;
constexpr int IDC_TRK_KILOMETERS = 1042; // distance unit radio group: km, m, miles, feet
constexpr int IDC_TRK_METERS = 1043;
constexpr int IDC_TRK_MILES = 1048;
constexpr int IDC_TRK_FEET = 1049;
constexpr int IDC_TRK1_BB_LABEL = 1403;
constexpr int IDC_TRK1_NB_LABEL = 1404;
constexpr int IDC_TRK2_BB_LABEL = 1405;
constexpr int IDC_TRK2_NB_LABEL = 1406;
constexpr int IDC_TRK_RED_LABEL = 1407;
constexpr int IDC_TRK_GREEN_LABEL = 1408;
constexpr int IDC_TRK_BLUE_LABEL = 1409;

// Messages of the pages.
constexpr UINT IDS_EDITOR_NOT_STARTED = 3030;
constexpr UINT IDS_ERASE_SHIP_TRACKS = 1520;
