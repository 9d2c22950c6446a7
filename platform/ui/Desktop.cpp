/*
 * Answers Win32-style queries about the screen, its resolution and the system colours from Qt's
 * primary screen and the application palette. Nothing is cached here, so a change of screen or
 * theme shows in the next call. The one piece of state is the beep hook, which MessageBeep
 * consults before it rings the bell.
 */
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <utility>

namespace {

COLORREF ToColorRef(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

} // namespace

BOOL GetWorkArea(RECT* rect)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!rect || !screen)
        return FALSE;
    // QRect::right() is left + width - 1, while a RECT ends one past its last pixel, so the edges
    // are summed instead: an area at (0, 40) of 1920 x 1040 gives {0, 40, 1920, 1080}.
    const QRect a = screen->availableGeometry();
    if (a.isEmpty())
        return FALSE;
    *rect = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    return TRUE;
}

int GetSystemMetrics(int index)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    switch (index) {
    case SM_CXSCREEN:
        return screen->geometry().width();
    case SM_CYSCREEN:
        return screen->geometry().height();
    case SM_CXFULLSCREEN:
        return screen->availableGeometry().width();
    default:
        return 0;
    }
}

int GetScreenDeviceCaps(int index)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    switch (index) {
    case LOGPIXELSX:
        return qRound(screen->logicalDotsPerInchX());
    case LOGPIXELSY:
        return qRound(screen->logicalDotsPerInchY());
    default:
        return 0;
    }
}

COLORREF GetSysColor(int index)
{
    // The Active group is named in each lookup, so the answers are the colours of a window in use,
    // whether or not one has the focus.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case COLOR_WINDOW:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Text));
    case COLOR_HIGHLIGHT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNFACE:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Button));
    case COLOR_BTNSHADOW:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Dark));
    default:
        return 0;
    }
}

namespace {

MessageBeepHook& BeepHook()
{
    // Built on first use, so a hook can be set even from another file's static initialiser.
    static MessageBeepHook hook;
    return hook;
}

} // namespace

MessageBeepHook SetMessageBeepHook(MessageBeepHook hook)
{
    return std::exchange(BeepHook(), std::move(hook));
}

BOOL MessageBeep(UINT type)
{
    if (const MessageBeepHook& hook = BeepHook()) {
        hook(type);
        return TRUE;
    }
    QApplication::beep();
    return TRUE;
}
