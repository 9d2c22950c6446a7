#pragma once
// Fixed numbers of the ensemble data and device layer.

#include "platform/Types.h"

// Data-type IDs. Leader and profile IDs come in pairs: ID + 1 holds the second
// profile set of an ensemble that carries two.
enum DataTypeId : WORD {
    DT_FIXED_LEADER = 0x0000,
    DT_FIXED_LEADER_2 = 0x0001,
    DT_VARIABLE_LEADER = 0x0080,
    DT_VARIABLE_LEADER_2 = 0x0081,
    DT_VELOCITY = 0x0100,
    DT_VELOCITY_2 = 0x0101,
    DT_CORRELATION = 0x0200,
    DT_CORRELATION_2 = 0x0201,
    DT_AMPLITUDE = 0x0300,
    DT_AMPLITUDE_2 = 0x0301,
    DT_PERCENT_GOOD = 0x0400,
    DT_PERCENT_GOOD_2 = 0x0401,
    DT_STATUS = 0x0500,
    DT_STATUS_2 = 0x0501,
    DT_BOTTOM_TRACK = 0x0600,
    DT_VB_VELOCITY = 0x0A00,
    DT_VB_CORRELATION = 0x0B00,
    DT_VB_AMPLITUDE = 0x0C00,
    DT_VB_PERCENT_GOOD = 0x0D00,
    DT_VB_LEADER = 0x0F01,
    DT_NAV_BLOCK = 0x2000,
    DT_VERTICAL_RANGE = 0x4100,
};

constexpr BYTE ENS_HEADER_ID = 0x7F;
constexpr int ENS_HEADER_SIZE = 6;
// Byte counts (N, the length without the checksum) of a valid ensemble.
constexpr int ENS_MIN_BYTE_COUNT = 10;
constexpr int ENS_MAX_BYTE_COUNT = 16384;
// The ensemble file reader accepts one less than the largest byte count
// it could ever have been asked to write with its 16-bit lengths.
constexpr int ENS_FILE_MAX_BYTE_COUNT = 16381;

constexpr WORD BAD_VALUE_16 = 0x8000;
constexpr SHORT BAD_VELOCITY = -32768;

// String-table ids of the recording files' extensions.
constexpr UINT IDS_EXT_ENR = 1480; // raw ensembles
constexpr UINT IDS_EXT_NMR = 1481;
constexpr UINT IDS_EXT_N1R = 1482; // raw NMEA, port 1
constexpr UINT IDS_EXT_N2R = 1483; // raw NMEA, port 2
constexpr UINT IDS_EXT_ENS = 1485; // screened ensembles
constexpr UINT IDS_EXT_ENX = 1486; // transformed ensembles
constexpr UINT IDS_EXT_STA = 1487; // short-term averages
constexpr UINT IDS_EXT_OLR = 1488;
constexpr UINT IDS_EXT_LTA = 1489; // long-term averages
constexpr UINT IDS_EXT_NMS = 1490; // navigation records
constexpr UINT IDS_EXT_NMJ = 1491;
constexpr UINT IDS_EXT_KSO = 1492; // deployment options of a collection
constexpr UINT IDS_EXT_KSP = 1493; // deployment options of a reprocessing run
constexpr UINT IDS_EXT_LOG = 1494; // I/O logs
constexpr UINT IDS_EXT_INI = 1495; // option files
constexpr UINT IDS_EXT_N1J = 1496;
constexpr UINT IDS_EXT_N2J = 1497;
constexpr UINT IDS_EXT_TXT = 1498;
constexpr UINT IDS_EXT_N3R = 1499; // raw NMEA, port 3

// "Error while opening file "%1"!", with the recording file's path.
constexpr UINT IDS_ERROR_OPENING_FILE = 3902;

// String-table ids of the display-unit labels.
constexpr UINT IDS_UNIT_KM = 3776;
constexpr UINT IDS_UNIT_M = 3777;
constexpr UINT IDS_UNIT_FT = 3778;
constexpr UINT IDS_UNIT_MI = 3779;
constexpr UINT IDS_UNIT_DEG = 3780;
constexpr UINT IDS_UNIT_MM_S = 3783;
constexpr UINT IDS_UNIT_M_S = 3784;
constexpr UINT IDS_UNIT_KNOTS = 3785;
constexpr UINT IDS_UNIT_FT_S = 3786;
constexpr UINT IDS_UNIT_CM = 3787;
constexpr UINT IDS_UNIT_FATHOM = 3788;
