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
