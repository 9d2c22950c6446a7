#pragma once
// Resource, command and string ids of the application and its main frame.

#include "input/ToolIds.h"
#include "options/OptionIds.h"
#include "platform/ui/StdIds.h"

constexpr UINT IDR_MAINFRAME = 128;
// Menu, icon and document strings of the document templates.
constexpr UINT IDR_DOCUMENT = 129;

// The status bitmaps (IDB_STATUS_...) are those of the instrument tools.

// Status-bar indicators of the main frame, and the bar itself.
constexpr UINT ID_INDICATOR_ADCP_STATE = 140;
constexpr UINT ID_INDICATOR_ADCP_TEXT = 141;
constexpr UINT ID_INDICATOR_NAV_STATE = 142;
constexpr UINT ID_INDICATOR_NAV_TEXT = 143;
constexpr UINT IDC_MAIN_STATUS_BAR = 144;

constexpr UINT IDD_PROGRESS = 234;
constexpr UINT IDC_PROGRESS = 1417;

// Help > About; bitmap IDR_MAINFRAME is the program's icon.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDC_ABOUT_VERSION = 1308;
constexpr UINT IDC_ABOUT_NAME = 1310;
constexpr UINT IDC_ABOUT_ICON = 1311;

// The countdown of an automatic start.
constexpr UINT IDD_AUTOSTART = 205;
constexpr UINT IDC_AUTOSTART_SECONDS = 1053;
constexpr UINT IDC_AUTOSTART_QUESTION = 1358;
constexpr UINT IDC_AUTOSTART_SECONDS_TEXT = 1359;
constexpr UINT IDC_AUTOSTART_NO = 1071;
constexpr UINT IDC_AUTOSTART_YES = 1072;
constexpr UINT IDC_AUTOSTART_STOP_TIMER = 1073;

constexpr UINT IDS_INI_EXTENSION = 1495;
// Why Go cannot name the run's files.
constexpr UINT IDS_NO_RAW_DATA_FILES = 3900;
constexpr UINT IDS_NO_UNUSED_DEPLOYMENT_NUMBER = 3901;
constexpr UINT IDS_WND_STATE_MAINFRAME = 2027;
// IDS_STARTUP_CONFIG_NAME (3833) comes with the option ids.

// Texts of the ADCP state (0 to 7) and of the NAV state (0 to 6).
constexpr UINT IDS_ADCP_IO_CLOSED = 3400;
constexpr UINT IDS_ADCP_DISABLED = 3401;
constexpr UINT IDS_ADCP_GOOD = 3402;
constexpr UINT IDS_ADCP_FILE_EOF = 3403;
constexpr UINT IDS_ADCP_IO_ERR = 3404;
constexpr UINT IDS_ADCP_NO_RESP = 3405;
constexpr UINT IDS_ADCP_SIM_MODE = 3406;
constexpr UINT IDS_ADCP_CMD_ERR = 3407;
constexpr UINT IDS_NAV_IO_CLOSED = 3420;
constexpr UINT IDS_NAV_DISABLED = 3421;
constexpr UINT IDS_NAV_GOOD = 3422;
constexpr UINT IDS_NAV_FILE_EOF = 3423;
constexpr UINT IDS_NAV_IO_ERR = 3424;
constexpr UINT IDS_NAV_NO_RESP = 3425;
constexpr UINT IDS_NAV_SIM_MODE = 3426;

// Menu commands.
constexpr UINT ID_CONTROL_STOP = 32786;
constexpr UINT ID_CONTROL_GO = 32793;
constexpr UINT ID_OPTIONS_SAVE_AS = 32796;
constexpr UINT ID_OPTIONS_LOAD = 32797;
constexpr UINT ID_OPTIONS_EDIT = 32851;
constexpr UINT ID_OPTIONS_VIEW = 32852;
constexpr UINT ID_OPTIONS_EDIT_DISPLAY = 32853;
constexpr UINT ID_FILE_COLLECT = ID_FILE_NEW;
constexpr UINT ID_FILE_PLAYBACK = ID_FILE_OPEN;
constexpr UINT ID_VIEW_ADCP_COMM = 32791;
constexpr UINT ID_FILE_REPROCESS = 32848;
constexpr UINT ID_VIEW_NMEA_COMM = 32850;
constexpr UINT ID_HELP_CONTENTS = 32860;
constexpr UINT ID_VIEW_PROCESSING_BAR = 32889;
constexpr UINT ID_FILE_AUTOROTATION = 32903;
constexpr UINT ID_VIEW_ETHERNET_TERMINAL = 32905;

// Buttons of the processing bars, routed as document commands.
constexpr UINT IDC_PROCESSING_SETTINGS = 188;
constexpr UINT IDC_REPROCESS_STOP = 1129;
constexpr UINT IDC_REPROCESS_GO = 1130;
constexpr UINT IDC_COLLECT_GO = 1305;
constexpr UINT IDC_COLLECT_STOP = 1306;
// The playback bar's step buttons, routed as commands of the playback document.
constexpr UINT IDC_PLAYBACK_REWIND = 1071;
constexpr UINT IDC_PLAYBACK_BACK = 1072;
constexpr UINT IDC_PLAYBACK_FORWARD = 1073;
constexpr UINT IDC_PLAYBACK_PLAY = 1074;
constexpr UINT IDC_PLAYBACK_PAUSE = 1075;
