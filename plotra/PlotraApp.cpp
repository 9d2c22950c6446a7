/*
 * Gives the library a module state holding its own strings, menus, dialogs and bitmaps, and an
 * application object that starts as the library loads. Code that needs these resources switches to
 * that state first. Profile entries are kept per host program and per window control id.
 */
#include "plotra/PlotraApp.h"

#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/DialogLayout.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuLayout.h"
#include "platform/ui/Wnd.h"
#include "plotra/Resource.h"

#include <cstdio>

namespace {

const StringEntry kStrings[] = {
#include "plotra/res/strings.inc"
};

const DialogItem kDialogs[] = {
#include "plotra/res/dialogs.inc"
};

const MenuEntry kMenus[] = {
#include "plotra/res/menus.inc"
};


#include "plotra/res/toolbar.xpm"

const BitmapEntry kBitmaps[] = {
    {Plotra::IDB_TOOLBAR, chart_toolbar},
};

// Must stay below the tables and above g_started: its constructor registers the tables through
// AfxGetStaticModuleState, and statics in one source file are initialised in order of definition.
CPlotraApp theApp;

// The library starts when it is loaded, before the program's main.
[[maybe_unused]] const BOOL g_started = theApp.InitInstance();

} // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    // Named after the library's file, libplotra.so; never destroyed, since
    // the program's windows may outlive the library's statics at exit.
    static auto* module = [] {
        auto* state = new AFX_MODULE_STATE("libplotra");
        RegisterStringTable(state, kStrings);
        RegisterMenuResources(state, kMenus);
        RegisterDialogTemplates(state, kDialogs);
        RegisterBitmapResources(state, kBitmaps);
        return state;
    }();
    return module;
}

CPlotraApp::CPlotraApp() : CWinApp(AfxGetStaticModuleState()) {}

BOOL CPlotraApp::InitInstance()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetRegistryKey(LoadStringText(Plotra::IDS_REGISTRY_KEY));
    m_bBlackAndWhitePrint = false;
    return CWinApp::InitInstance();
}

namespace {

// A null window counts as id 0. With the format "Chart Properties Last Page %d" and id 2000 the
// entry is "Chart Properties Last Page 2000"; anything past 127 characters is cut off.
std::string WindowEntry(CWnd* window, UINT formatId)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const std::string format = LoadStringText(formatId);
    char entry[128];
    // The format is the library's own string, with one %d.
    std::snprintf(entry, sizeof entry, format.c_str(), window ? static_cast<int>(window->GetDlgCtrlID()) : 0);
    return entry;
}

} // namespace

int CPlotraApp::GetWindowProfileInt(CWnd* window, UINT formatId, int def)
{
    return static_cast<int>(GetProfileInt(GetHostModuleTitle(), WindowEntry(window, formatId), def));
}

BOOL CPlotraApp::WriteWindowProfileInt(CWnd* window, UINT formatId, int value)
{
    return WriteProfileInt(GetHostModuleTitle(), WindowEntry(window, formatId), value);
}

CPlotraApp& PlotraApp() { return theApp; }

std::string GetHostModuleTitle()
{
    std::string name = GetExecutablePath();
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the last dot only, so "viewer.1.bin" becomes "viewer.1"; a name whose only dot is
    // its first character stays whole.
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

namespace Plotra {

bool IsMonochromeDC(CDC* dc)
{
    if (!dc)
        return false;
    // Printers are decided by the flag alone, so a one-bit printer does not count as monochrome
    // while the flag is off.
    if (dc->IsPrinting())
        return PlotraApp().m_bBlackAndWhitePrint;
    return dc->GetDeviceCaps(BITSPIXEL) == 1;
}

} // namespace Plotra
