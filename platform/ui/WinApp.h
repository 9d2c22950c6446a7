#pragma once
// The application object and the start of Qt. The program derives its
// application from CWinApp; AfxWinMain starts Qt (CGuiApplication), runs
// InitInstance, then the event loop until the main window is destroyed.

#include "platform/MessageBox.h"
#include "platform/ui/CmdTarget.h"

#include <QMetaObject>

#include <memory>

class CWnd;
class QApplication;

class CWinApp : public CCmdTarget {
public:
    // The first application object constructed is the one AfxGetApp returns.
    CWinApp();
    ~CWinApp() override;

    // FALSE ends the program before the event loop.
    virtual BOOL InitInstance();
    // The program's exit code.
    virtual int ExitInstance();
    // Idle-time work of the GUI thread: the update handlers of every frame's
    // bars. Runs whenever the event loop is about to wait.
    virtual BOOL OnIdle(LONG count);

    // The window whose destruction ends the event loop.
    CWnd* m_pMainWnd = nullptr;

protected:
    // ID_APP_EXIT: the main window is asked to close.
    void OnAppExit();
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Qt for the program or a test binary, one at a time: the QApplication with
// LC_NUMERIC set back to "C" (so that every printf/scanf-style number keeps
// its decimal point), the GUI message-box hook, and idle-time updates.
class CGuiApplication {
public:
    CGuiApplication(int& argc, char** argv);
    ~CGuiApplication();
    CGuiApplication(const CGuiApplication&) = delete;
    CGuiApplication& operator=(const CGuiApplication&) = delete;

    QApplication* App() const { return m_app.get(); }

private:
    std::unique_ptr<QApplication> m_app;
    MessageBoxHook m_previousHook;
    QMetaObject::Connection m_idle;
};

// One idle pass now (the event loop runs them by itself).
void RunIdleUpdates();

// Runs the application object: Qt, InitInstance, the event loop, ExitInstance.
int AfxWinMain(int& argc, char** argv);
