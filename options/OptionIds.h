#pragma once
// Fixed numbers of the option store: string-table ids of the option files'
// section and key names and of the store's messages, the option ids, the
// value types and the positions of the communication channels.

#include "platform/Types.h"

// Section names.
constexpr UINT IDS_SEC_VERSION_INFO = 20001;
constexpr UINT IDS_SEC_EXPERT_ONLY_OPTIONS = 20002;
constexpr UINT IDS_SEC_ADCP_PORT_SETUP = 20003;
constexpr UINT IDS_SEC_NMEA_PORT_SETUP = 20004;
constexpr UINT IDS_SEC_NMEA_COMM_WINDOW = 20005;
constexpr UINT IDS_SEC_SERIAL_PORT_FOR_BINARY_ENSEMBLE_DATA_OUTPUT = 20006;
constexpr UINT IDS_SEC_SERIAL_PORT_FOR_ASCII_ENSEMBLE_DATA_OUTPUT = 20007;
constexpr UINT IDS_SEC_SERIAL_PORT_FOR_SPEED_LOG_OUTPUT = 20008;
constexpr UINT IDS_SEC_FAKE_DATA_OPTIONS = 20009;
constexpr UINT IDS_SEC_FILE_NAME_COMPONENTS = 20010;
constexpr UINT IDS_SEC_BOTTOM_TRACK_DATA_SCREENING_OPTIONS = 20011;
constexpr UINT IDS_SEC_WATER_TRACK_DATA_SCREENING_OPTIONS = 20012;
constexpr UINT IDS_SEC_PROFILE_DATA_SCREENING_OPTIONS = 20013;
constexpr UINT IDS_SEC_2ND_BAND_PROFILE_DATA_SCREENING_OPTIONS = 20014;
constexpr UINT IDS_SEC_TRANSFORMATION_OPTIONS = 20015;
constexpr UINT IDS_SEC_2ND_BAND_TRANSFORMATION_OPTIONS = 20016;
constexpr UINT IDS_SEC_BACKUP_HPR_NMEA_SOURCE_OPTIONS = 20017;
constexpr UINT IDS_SEC_SHIP_POS_VEL_NMEA_SOURCE_OPTIONS = 20018;
constexpr UINT IDS_SEC_AVERAGING_OPTIONS = 20019;
constexpr UINT IDS_SEC_REFERENCE_VELOCITY_OPTIONS = 20020;
constexpr UINT IDS_SEC_USER_EXIT_OPTIONS = 20021;
constexpr UINT IDS_SEC_SHIPTRACK_OPTIONS = 20022;
constexpr UINT IDS_SEC_NARROW_BAND_SHIPTRACK_OPTIONS = 20023;
constexpr UINT IDS_SEC_ADCP_SETUP_OPTIONS = 20024;
constexpr UINT IDS_SEC_FIRST = IDS_SEC_VERSION_INFO;
constexpr UINT IDS_SEC_LAST = IDS_SEC_ADCP_SETUP_OPTIONS;

// Key names: one string per option, at a fixed offset from its option id.
constexpr UINT IDS_OPTION_KEY_BASE = 20100;
constexpr UINT OptionKeyStringId(int optionId)
{
    return IDS_OPTION_KEY_BASE + static_cast<UINT>(optionId);
}

// Messages of the custom NMEA sentence file.
constexpr UINT IDS_CUSTOM_NMEA_FILE_EMPTY = 3921;
constexpr UINT IDS_CUSTOM_NMEA_PATH_INVALID = 3922;

// Messages of the option pages.
constexpr UINT IDS_NO_COMMAND_FILE_NAMED = 3031;

// Messages of the validation.
constexpr UINT IDS_VALIDATE_NO_ADCP_PORT = 3880;
constexpr UINT IDS_VALIDATE_INVALID_RECORDING_PATH = 3888;
constexpr UINT IDS_VALIDATE_SAME_RECORDING_PATH = 3889;
constexpr UINT IDS_VALIDATE_COMMAND_LINE_TOO_LONG = 3911;
constexpr UINT IDS_VALIDATE_CANNOT_OPEN_COMMAND_FILE = 3912;
constexpr UINT IDS_VALIDATE_HPR_SAME_SENTENCE_AND_PORT = 3914;
constexpr UINT IDS_VALIDATE_HPR_SAME_SOURCE = 3915;
constexpr UINT IDS_VALIDATE_NAV_SAME_PORT = 3916;
constexpr UINT IDS_VALIDATE_NAV_INVALID_PORT = 3917;
constexpr UINT IDS_VALIDATE_HPR_INVALID_PORT = 3918;
constexpr UINT IDS_VALIDATE_NMEA_AND_SIMRAD_PORT = 3919;
constexpr UINT IDS_VALIDATE_SIM_FILE_NOT_FOUND = 3920;
constexpr UINT IDS_VALIDATE_STA_INTERVAL = 3930;
constexpr UINT IDS_VALIDATE_LTA_INTERVAL = 3931;
constexpr UINT IDS_VALIDATE_DEPLOYMENT_NAME = 3932;
constexpr UINT IDS_VALIDATE_DEPLOYMENT_NAME_UNREADABLE = 3933;

// The start-up file's name and extension (kept with the program's strings).
constexpr UINT IDS_STARTUP_CONFIG_NAME = 3833;
constexpr UINT IDS_STARTUP_CONFIG_EXT = 1495;

// Value types of the option table; the numbers are part of the table.
enum class OptionType : int {
    None = 0,
    Flag = 1,     // BOOL, "TRUE"/"FALSE"
    Flag8 = 2,    // bool, "TRUE"/"FALSE"
    Byte = 3,     // BYTE, "%d"
    Int = 4,      // int, "%d"
    UInt = 5,     // UINT, "%u"
    Real = 6,     // double, "%g"
    Text = 7,     // std::string, not written when empty
    Parity = 8,   // int code 0-4, written as its name
    StopBits = 9, // int code 0 (one) or 2 (two), written as 1 or 2
    TableVer = 10, // int, always written as 1
    ProgVer = 11, // std::string, written as the running program's version
};

// Option ids by member name (OPT_SaveOnlyChangedOptions is 3).
enum OptionId : int {
#define OPTION_OWN(section, id, type, def, T, name) OPT_##name = id,
#define OPTION_PAGE(section, id, type, def, T, name, storage) OPT_##name = id,
#include "options/OptionList.inc"
#undef OPTION_OWN
#undef OPTION_PAGE
    OPT_END = 317, // the end entry of the table
};

constexpr int OPTION_COUNT = 316;
constexpr int OPTION_TABLE_SIZE = OPTION_COUNT + 1;

// Positions of the communication records in CCommPP2::m_Channel. The fifth
// record is a spare that nothing reads or saves.
enum CommRecord : int {
    COMM_ADCP = 0,
    COMM_NMEA1 = 1,
    COMM_NMEA2 = 2,
    COMM_NMEA3 = 3,
    COMM_SPARE = 4,
    COMM_BINARY_OUT = 5,
    COMM_ASCII_OUT = 6,
    COMM_SPEED_LOG = 7,
    COMM_RECORD_COUNT = 8,
};
