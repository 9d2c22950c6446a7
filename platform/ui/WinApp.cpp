#include "platform/ui/WinApp.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/GuiMessageBox.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/Wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <clocale>

namespace {

CWinApp* g_app = nullptr;
bool g_inIdle = false;

} // namespace

CWinApp::CWinApp()
{
    if (!g_app)
        g_app = this;
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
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
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void RunIdleUpdates()
{
    // An update handler that pumps events must not start a second pass.
    if (g_inIdle)
        return;
    g_inIdle = true;
    if (CWinApp* app = AfxGetApp())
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
    QApplication::setQuitOnLastWindowClosed(false);
    m_previousHook = SetMessageBoxHook(GuiMessageBoxHook);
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
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    CGuiApplication gui(argc, argv);
    if (!app->InitInstance())
        return app->ExitInstance();
    if (app->m_pMainWnd)
        QApplication::exec();
    return app->ExitInstance();
}
