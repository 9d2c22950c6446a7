#pragma once
// The charting library as a module of its own: its resources, its registry
// profile and its application object, apart from the program's.

#include "platform/ModuleState.h"
#include "platform/ui/WinApp.h"

// The library's module; every entry that uses the library's resources,
// windows or profile runs under it (AFX_MANAGE_STATE).
AFX_MODULE_STATE* AfxGetStaticModuleState();

class CPlotraApp : public CWinApp {
public:
    CPlotraApp();

    // Sets the registry key (string 1000) and the colour printing.
    BOOL InitInstance() override;

    // Drawing on a printer in black; never set, so charts print in colour.
    bool m_bBlackAndWhitePrint = false;
};
