#pragma once
// Fixed numbers of the instrument tools: their dialog templates, control ids,
// bitmaps and string-table ids (res/dialogs/tools.inc, res/strings/input.inc).

#include "platform/Types.h"

// Dialog templates.
constexpr UINT IDD_CONNECT = 129;
constexpr UINT IDD_AUTO_CONNECT = 236;
constexpr UINT IDD_AUTO_ROTATION = 237;
constexpr UINT IDD_ETHERNET_TERMINAL = 248;

// The connect dialog's controls.
constexpr int IDC_CONNECT_PORT = 1005;
constexpr int IDC_CONNECT_BAUD = 1006;
constexpr int IDC_CONNECT_DATA_BITS = 1007;
constexpr int IDC_CONNECT_PARITY = 1008;
constexpr int IDC_CONNECT_STOP_BITS = 1009;
constexpr int IDC_CONNECT_CONNECT = 1010;
constexpr int IDC_CONNECT_AUTO_DETECT = 1011;
constexpr int IDC_CONNECT_READ_ME = 1024;
constexpr int IDC_CONNECT_MESSAGE = 1053;
constexpr int IDC_CONNECT_STATUS = 1060;
constexpr int IDC_CONNECT_INDICATOR_TEXT = 1418;
constexpr int IDC_CONNECT_INDICATOR = 1419;

// The auto-connect dialog's controls and its timer.
constexpr int IDC_AUTO_CONNECT_PROGRESS = 375;
constexpr int IDC_AUTO_CONNECT_TRYING = 376;
constexpr UINT ID_AUTO_CONNECT_TIMER = 1001;
constexpr UINT AUTO_CONNECT_TIMER_MS = 100;

// The heading-alignment dialog's controls.
constexpr int IDC_AR_STATUS = 1053;
constexpr int IDC_AR_Y_VELOCITY = 1060;
constexpr int IDC_AR_X_VELOCITY = 1061;
constexpr int IDC_AR_EA = 1062;
constexpr int IDC_AR_MEASUREMENTS = 1063;
constexpr int IDC_AR_STD_DEV = 1069;
constexpr int IDC_AR_START = 1071;
constexpr int IDC_AR_SAVE = 1072;
constexpr int IDC_AR_PROGRESS = 1420;
constexpr int IDC_AR_STATUS_BITMAP = 1421;
constexpr int IDC_AR_EA_LABEL = 1422;
constexpr int IDC_AR_RESULT_FRAME = 1423;
constexpr int IDC_AR_STD_DEV_LABEL = 1447;

// The Ethernet terminal's controls.
constexpr int IDC_ET_HOST = 1053;
constexpr int IDC_ET_PORT = 1060;
constexpr int IDC_ET_COMMANDS = 1061;
constexpr int IDC_ET_RESPONSE = 1062;
constexpr int IDC_ET_CONNECT = 1071;
constexpr int IDC_ET_LOAD_SCRIPT = 1072;
constexpr int IDC_ET_SEND_COMMANDS = 1073;
constexpr int IDC_ET_BREAK = 1454;

// Status bitmaps of the indicator.
constexpr UINT IDB_STATUS_GREEN = 136;
constexpr UINT IDB_STATUS_YELLOW = 137;
constexpr UINT IDB_STATUS_RED = 138;
constexpr UINT IDB_STATUS_NEUTRAL = 139;

// Reply texts by reply code (IDS_RESPONSE_GOOD has none).
constexpr UINT IDS_RESPONSE_MISSING = 3950;
constexpr UINT IDS_RESPONSE_NON_PRINTABLE = 3951;
constexpr UINT IDS_RESPONSE_NO_PROMPT = 3952;
constexpr UINT IDS_RESPONSE_ERROR = 3953;
constexpr UINT IDS_RESPONSE_TOO_LONG = 3954;
constexpr UINT IDS_RESPONSE_NO_MAKER = 3955;
constexpr UINT IDS_RESPONSE_UNKNOWN = 3956;
// The connect dialog's indicator and status texts.
constexpr UINT IDS_CONNECT_PROMPT = 3957;
constexpr UINT IDS_CONNECT_CONNECTED = 3958;
constexpr UINT IDS_CONNECT_BOOT_FIRMWARE = 3959;
// The heading-alignment dialog's button texts, status texts and the
// reasons of a failed configuration command.
constexpr UINT IDS_AR_START = 3960;
constexpr UINT IDS_AR_STOP = 3961;
constexpr UINT IDS_AR_CANCEL = 3962;
constexpr UINT IDS_AR_DONE = 3964;
constexpr UINT IDS_AR_NO_VALID_VELOCITY = 3965;
constexpr UINT IDS_AR_USING_WATER_TRACK = 3966;
constexpr UINT IDS_AR_TOO_SLOW_REJECTED = 3967;
constexpr UINT IDS_AR_SLOW = 3968;
constexpr UINT IDS_AR_USER_STOPPED = 3969;
constexpr UINT IDS_AR_NO_DATA = 3970;
constexpr UINT IDS_AR_COMPLETE = 3971;
constexpr UINT IDS_AR_COMMAND_FAILED = 3972;
constexpr UINT IDS_AR_NO_RESPONSE = 3973;
constexpr UINT IDS_AR_NO_PROMPT = 3974;
constexpr UINT IDS_AR_TOO_LONG = 3975;
constexpr UINT IDS_AR_NO_MAKER = 3976;
// The Ethernet terminal's texts.
constexpr UINT IDS_ET_CONNECTED = 3977;
constexpr UINT IDS_ET_ERROR_CONNECTING = 3978;
constexpr UINT IDS_ET_SCRIPT_TITLE = 3979;
constexpr UINT IDS_ET_SCRIPT_FILTER = 3980;
constexpr UINT IDS_ET_REPLY_CUT = 3981;
