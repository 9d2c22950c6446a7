#pragma once
// Fixed numbers of the instrument tools: their dialog templates, control ids,
// bitmaps and string-table ids (res/dialogs/tools.inc, res/strings/input.inc).

#include "platform/Types.h"

// Dialog templates.
constexpr UINT IDD_CONNECT = 129;
constexpr UINT IDD_AUTO_CONNECT = 236;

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
