#include "plotra/PlotraApp.h"

#include "platform/StringTable.h"

namespace {

constexpr UINT IDS_REGISTRY_KEY = 1000;

#define STRING_ENTRY(id, text) {id, text},
const StringEntry kStrings[] = {
#include "plotra/res/strings.inc"
};
#undef STRING_ENTRY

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
        return state;
    }();
    return module;
}

CPlotraApp::CPlotraApp() : CWinApp(AfxGetStaticModuleState()) {}

BOOL CPlotraApp::InitInstance()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetRegistryKey(LoadStringText(IDS_REGISTRY_KEY));
    m_bBlackAndWhitePrint = false;
    return CWinApp::InitInstance();
}
