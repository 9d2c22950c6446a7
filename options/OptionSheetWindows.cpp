/*
 * Keeps one unowned pointer to the installed windows; the installer must keep the object alive
 * while installed.
 */
#include "options/OptionSheetWindows.h"

namespace {

IOptionSheetWindows* g_windows = nullptr;

} // namespace

IOptionSheetWindows* GetOptionSheetWindows()
{
    return g_windows;
}

IOptionSheetWindows* SetOptionSheetWindows(IOptionSheetWindows* windows)
{
    IOptionSheetWindows* previous = g_windows;
    g_windows = windows;
    return previous;
}
