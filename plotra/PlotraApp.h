#pragma once
// The charting library as a module of its own: its resources, its registry
// profile and its application object, apart from the program's.

#include "platform/ModuleState.h"
#include "platform/ui/WinApp.h"

#include <string>

class CDC;
class CWnd;

// The library's module; every entry that uses the library's resources,
// windows or profile runs under it (AFX_MANAGE_STATE).
AFX_MODULE_STATE* AfxGetStaticModuleState();

class CPlotraApp : public CWinApp {
public:
    CPlotraApp();

    // Sets the registry key (string 1000) and the colour printing.
    BOOL InitInstance() override;

    // A window's profile entry: the string `formatId` formatted with the
    // window's control id, in the section of the host program.
    int GetWindowProfileInt(CWnd* window, UINT formatId, int def);
    BOOL WriteWindowProfileInt(CWnd* window, UINT formatId, int value);

    // Drawing on a printer in black; nothing sets it, so charts print in
    // colour.
    bool m_bBlackAndWhitePrint = false;
};

// The library's one application object.
CPlotraApp& PlotraApp();

// The file title of the host program's executable (no folder, no extension).
std::string GetHostModuleTitle();

namespace Plotra {

// A printer's page is monochrome when black-and-white printing is set;
// any other context when it has one bit per pixel. Lines and texts are
// then drawn black.
bool IsMonochromeDC(CDC* dc);

} // namespace Plotra
