#pragma once
// The application object and the start of Qt. The program derives its
// application from CWinApp; AfxWinMain starts Qt (CGuiApplication), runs
// InitInstance, then the event loop until the main window is destroyed.

#include "platform/MessageBox.h"
#include "platform/ModuleState.h"
#include "platform/ui/CmdTarget.h"

#include <QMetaObject>

#include <memory>
#include <string>
#include <vector>

class CCommandLineInfo;
class CDocument;
class CRecentFileList;
class CWnd;
class QApplication;
class QWidget;

class CWinApp : public CCmdTarget {
public:
    // The application of the current module: the program's unless a guard
    // says otherwise. The first application object constructed on a module
    // is the one AfxGetApp returns while that module is current.
    CWinApp();
    // The application of `module`: a library passes its own, so that its
    // object, made whenever the library loads, never becomes the program's.
    explicit CWinApp(AFX_MODULE_STATE* module);
    ~CWinApp() override;

    // The module's profile key becomes "Software\<company>\<module name>".
    void SetRegistryKey(const std::string& company);
    // Values of a section under the module's own profile key.
    UINT GetProfileInt(const std::string& section, const std::string& entry, int def);
    BOOL WriteProfileInt(const std::string& section, const std::string& entry, int value);
    std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& def = {});
    BOOL WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

    // The program's arguments, its own name first; AfxWinMain sets them
    // once Qt has taken its options out.
    void SetCommandLine(std::vector<std::string> arguments) { m_commandLine = std::move(arguments); }
    // Hands every argument after the program's name to `info`, with its
    // switch mark removed (IsCommandLineSwitch).
    void ParseCommandLine(CCommandLineInfo& info) const;
    // What the parsed command line asks: a new document (ID_FILE_NEW
    // through the command route) or the file opened with OpenDocumentFile.
    // FALSE when that failed.
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    // A document opened by name; the base opens none.
    virtual CDocument* OpenDocumentFile(const char* path);

    // The recent-file list of `maxFiles` entries read from the profile
    // (none with 0). Its menu items update themselves from then on.
    void LoadStdProfileSettings(UINT maxFiles = 4);
    // The file joins the top of the list, which is stored at once.
    virtual void AddToRecentFileList(const std::string& path);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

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

    std::unique_ptr<CRecentFileList> m_pRecentFileList;

private:
    AFX_MODULE_STATE* m_pModuleState;
    std::vector<std::string> m_commandLine;
};

// The application of the current module.
CWinApp* AfxGetApp();
// The program's main window, whichever module is current.
CWnd* AfxGetMainWnd();
// The widget a dialog of `owner` opens over: the owner's, else the main
// window's, else the application's active window (null without any).
QWidget* DialogOwnerWidget(CWnd* owner);

// The start check of every module's resources: a clash of ids (or a control
// outside its layout) is shown in one error box naming id and module, and
// gives FALSE.
BOOL AfxCheckModuleResources();

// Qt for the program or a test binary, one at a time: the QApplication with
// LC_NUMERIC set back to "C" (so that every printf/scanf-style number keeps
// its decimal point), the GUI message-box hook, and idle-time updates.
class CGuiApplication {
public:
    CGuiApplication(int& argc, char** argv);
    ~CGuiApplication();
    CGuiApplication(const CGuiApplication&) = delete;
    CGuiApplication& operator=(const CGuiApplication&) = delete;

private:
    std::unique_ptr<QApplication> m_app;
    MessageBoxHook m_previousHook;
    QMetaObject::Connection m_idle;
};

// One idle pass now (the event loop runs them by itself).
void RunIdleUpdates();

// Runs the program's application object: Qt, the resource check (a fault
// ends the start with exit code 1), InitInstance, the event loop,
// ExitInstance.
int AfxWinMain(int& argc, char** argv);
