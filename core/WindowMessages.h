#pragma once
// Messages that worker threads post to the program's windows.

#include "platform/MessageTarget.h"

constexpr UINT WM_LOG_TEXT_ADDED = WM_USER + 0x65;  // 0x465
constexpr UINT WM_NEW_ENSEMBLE = WM_USER + 0x66;    // 0x466
constexpr UINT WM_AVERAGE_NOTIFY = WM_USER + 0x67;  // 0x467, accepted but posted by nobody
constexpr UINT WM_END_OF_DATA = WM_USER + 0x6A;     // 0x46A
constexpr UINT WM_SHOW_ADCP_LOG = WM_USER + 0x6B;   // 0x46B
constexpr UINT WM_SHOW_NMEA_LOG = WM_USER + 0x6C;   // 0x46C
constexpr UINT WM_ADCP_STATE = WM_USER + 0x6D;      // 0x46D
constexpr UINT WM_NAV_STATE = WM_USER + 0x6E;       // 0x46E
constexpr UINT WM_DATA_KINDS = WM_USER + 0x6F;      // 0x46F

// wParam of WM_END_OF_DATA: the screening stage met the end of the recorded
// data; the long-term stage found no further ensemble.
constexpr WPARAM END_OF_DATA_ARM = 0;
constexpr WPARAM END_OF_DATA_REACHED = 1;
