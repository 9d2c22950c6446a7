/*
 * Takes a program from its argument list to its exit code: AfxWinMain finds the application
 * object, starts Qt, checks the resources, then runs InitInstance, the event loop and
 * ExitInstance. The application object has to exist before that, since its constructor is what
 * registers it on the module. Profile and recent-file methods first make the application's own
 * module current, because the profile functions they call take no module. Idle work starts from
 * the event dispatcher and passes through RunIdleUpdates to OnIdle.
 */
#include "platform/ui/WinApp.h"

#include "platform/Registry.h"
#include "platform/ui/CommandLineInfo.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/GuiMessageBox.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/Wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <algorithm>
#include <clocale>

namespace {

bool g_inIdle = false;

// Asks the program's module state, not the current one, so a call made under a library's guard
// still gets the program's object. Null while no application is registered there.
CWinApp* ProgramApp()
{
    return AfxGetAppModuleState()->m_pCurrentWinApp;
}

} // namespace

CWinApp::CWinApp() : CWinApp(AfxGetModuleState()) {}

CWinApp::CWinApp(AFX_MODULE_STATE* module) : m_pModuleState(module ? module : AfxGetAppModuleState())
{
    if (!m_pModuleState->m_pCurrentWinApp)
        m_pModuleState->m_pCurrentWinApp = this;
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

CWinApp::~CWinApp()
{
    m_pRecentFileList.reset();
    // A second application on the same module was not registered, so its end must not clear the
    // first one's pointer.
    if (m_pModuleState->m_pCurrentWinApp == this)
        m_pModuleState->m_pCurrentWinApp = nullptr;
}

void CWinApp::SetRegistryKey(const std::string& company)
{
    AFX_MANAGE_STATE(m_pModuleState);
    ::SetRegistryKey(company, m_pModuleState->GetName());
}

UINT CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int def)
{
    AFX_MANAGE_STATE(m_pModuleState);
    return ::GetProfileInt(section, entry, def);
}

BOOL CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    AFX_MANAGE_STATE(m_pModuleState);
    return ::WriteProfileInt(section, entry, value) ? TRUE : FALSE;
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry, const std::string& def)
{
    AFX_MANAGE_STATE(m_pModuleState);
    return ::GetProfileString(section, entry, def);
}

BOOL CWinApp::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    AFX_MANAGE_STATE(m_pModuleState);
    return ::WriteProfileString(section, entry, value) ? TRUE : FALSE;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const
{
    // With three arguments, numbers 1 and 2 are parsed and only 2 is marked as the last; an empty
    // list makes no call.
    for (std::size_t i = 1; i < m_commandLine.size(); ++i) {
        std::string param;
        const bool flag = IsCommandLineSwitch(m_commandLine[i], param);
        info.ParseParam(param.c_str(), flag ? TRUE : FALSE, i + 1 == m_commandLine.size() ? TRUE : FALSE);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnCmdMsg(ID_FILE_NEW, CmdCode::Command, nullptr);
        break;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName.c_str()) ? TRUE : FALSE;
    case CCommandLineInfo::FileNothing:
        break;
    }
    return TRUE;
}

CDocument* CWinApp::OpenDocumentFile(const char*)
{
    return nullptr;
}

void CWinApp::LoadStdProfileSettings(UINT maxFiles)
{
    m_pRecentFileList.reset();
    if (maxFiles == 0)
        return;
    // Both ends of the id range count, hence the + 1; a larger request is cut to the menu ids
    // there are.
    const int count = static_cast<int>(std::min<UINT>(maxFiles, ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1));
    {
        AFX_MANAGE_STATE(m_pModuleState);
        m_pRecentFileList = std::make_unique<CRecentFileList>("Recent File List", "File%d", count);
        m_pRecentFileList->ReadList();
    }
    // These handlers stay mapped when a later call with 0 drops the list, so each tests the
    // pointer when it runs.
    for (int i = 0; i < count; ++i)
        MapUpdate(ID_FILE_MRU_FILE1 + static_cast<UINT>(i), [this](CCmdUI* ui) {
            if (m_pRecentFileList)
                m_pRecentFileList->UpdateMenu(ui);
        });
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
    if (!m_pRecentFileList)
        return;
    AFX_MANAGE_STATE(m_pModuleState);
    m_pRecentFileList->Add(path);
    m_pRecentFileList->WriteList();
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

BOOL CWinApp::OnIdle(LONG)
{
    CFrameWnd::IdleUpdateAllFrames();
    return FALSE;
}

void CWinApp::OnAppExit()
{
    // Sent, not posted: on the GUI thread the close handler has run when this returns, and an
    // override of it can keep the window open.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp()
{
    return AfxGetModuleState()->m_pCurrentWinApp;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = ProgramApp();
    return app ? app->m_pMainWnd : nullptr;
}

QWidget* DialogOwnerWidget(CWnd* owner)
{
    if (!owner)
        owner = AfxGetMainWnd();
    // An owner given without a widget goes straight to the active window; the main window stands
    // in only for a null owner.
    QWidget* widget = owner ? owner->GetWidget() : nullptr;
    return widget ? widget : QApplication::activeWindow();
}

BOOL AfxCheckModuleResources()
{
    std::string faults;
    for (const AFX_MODULE_STATE* module : AfxGetModuleStates())
        for (const std::string& fault : module->GetResourceErrors())
            faults += "\n" + fault;
    if (faults.empty())
        return TRUE;
    MessageBoxText("The program cannot start: its resources are faulty." + faults, {}, MB_OK | MB_ICONERROR);
    return FALSE;
}

void RunIdleUpdates()
{
    // An update handler that pumps events must not start a second pass.
    if (g_inIdle)
        return;
    g_inIdle = true;
    if (CWinApp* app = ProgramApp())
        app->OnIdle(0);
    else
        CFrameWnd::IdleUpdateAllFrames();
    g_inIdle = false;
}

CGuiApplication::CGuiApplication(int& argc, char** argv)
{
    m_app = std::make_unique<QApplication>(argc, argv);
    // QApplication took the whole locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    // Closing the last visible window must not end the loop; that is left to the main window.
    QApplication::setQuitOnLastWindowClosed(false);
    m_previousHook = SetMessageBoxHook(GuiMessageBoxHook);
    // The connection has no receiver object to end it, so m_idle is kept for the destructor to
    // cut.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(m_app->thread()))
        m_idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { RunIdleUpdates(); });
}

CGuiApplication::~CGuiApplication()
{
    QObject::disconnect(m_idle);
    SetMessageBoxHook(std::move(m_previousHook));
    // Windows destroyed inside their own handlers are deleted late.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_app.reset();
}

int AfxWinMain(int& argc, char** argv)
{
    CWinApp* app = ProgramApp();
    if (!app)
        return 1;
    // Lives until AfxWinMain returns, so ExitInstance still runs with Qt up.
    CGuiApplication gui(argc, argv);
    // What Qt left of the arguments.
    app->SetCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!AfxCheckModuleResources())
        return 1;
    if (!app->InitInstance())
        return app->ExitInstance();
    // An InitInstance that sets no main window skips the loop; the exit code comes from
    // ExitInstance, not from exec.
    if (app->m_pMainWnd)
        QApplication::exec();
    return app->ExitInstance();
}
