#pragma once
// What the program asks of the desktop: the work area (the screen without
// panels and task bars), the screen size, the screen's logical resolution,
// the system colours and the warning beep.

#include "platform/Types.h"

#include <functional>

// The work area of the primary screen; FALSE when there is no screen.
BOOL GetWorkArea(RECT* rect);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// The client area of a full-screen window: the work area.
constexpr int SM_CXFULLSCREEN = 16;
// Screen width or height in pixels; 0 when there is no screen.
int GetSystemMetrics(int index);

constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// Pixels per logical inch of the primary screen; 96 when there is no screen.
int GetScreenDeviceCaps(int index);

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
// The colours of the application's palette under their system-colour names.
COLORREF GetSysColor(int index);

// The default sound of the system (MessageBeep(0xFFFFFFFF)) and the sounds
// of the message-box kinds; all of them ring the desktop's bell.
constexpr UINT MB_DEFAULT_BEEP = 0xFFFFFFFF;
// What a beep does instead of ringing (tests count them); the previous hook
// comes back, an empty one restores the bell.
using MessageBeepHook = std::function<void(UINT type)>;
MessageBeepHook SetMessageBeepHook(MessageBeepHook hook);
BOOL MessageBeep(UINT type);
