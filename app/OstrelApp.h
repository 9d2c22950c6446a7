#pragma once
// The application object: the program's folders, version and product name,
// the main window's rectangle, the start (document templates, main frame,
// command line, automatic or command start) and the commands that need no
// document: Collect, Reprocess, Playback, the recent files, Help and About.

#include "input/OstrelSerialCommand.h" // SerialBackendFactory
#include "options/OptionHost.h"         // FormatVersionText, ProgramVersionText
#include "platform/ui/WinApp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAppOptionHost;
class CDocTemplate;
class CMainFrame;
class COptions;
class COstrelApp;

// Registers the document templates: the frames and views they pair with the
// documents live above the application, so the program's start hands this
// step to the application.
using DocTemplateRegistration = std::function<void(COstrelApp&)>;

// Starts a program with an argument vector; 0 when it started, else the
// errno value (platform/Process.h).
using ProgramLauncher = std::function<int(const std::vector<std::string>&)>;

// The user guide that Help opens, beside the executable.
constexpr const char* USER_GUIDE_FILE_NAME = "Ostrel Users Guide.html";

// Where the main frame placed the main window at creation.
struct MainWndRect {
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
};

class COstrelApp : public CWinApp {
public:
    // Creates the per-user data folder.
    COstrelApp();
    ~COstrelApp() override;

    // The start, in order: the profile with a recent-file list of 10, the
    // program folder, the version, the option-file folder, the option host
    // and sheets, the document templates, the main frame, the command line
    // (a file named is played back unless AUTOSTART was given), the title,
    // the stored placement, the time base, then the automatic or command
    // start. FALSE ends the program.
    BOOL InitInstance() override;
    // Destroys the main frame while Qt still runs and puts the option host
    // back.
    int ExitInstance() override;

    // The per-user data folder, ending in '/', created on first use; empty
    // (and asked again next time) when the user has no home.
    std::string GetUserDataFolder();
    // Sets the program folder (the executable's) and the help-file path.
    void FindProgramFolder();
    std::string GetProgramFolder() const { return m_strProgramFolder; }
    std::string GetHelpFilePath() const { return m_strHelpFilePath; }
    // Fills the version text and the product name from the build.
    void ReadVersionInfo();
    std::string GetVersion() const { return m_strVersion; }
    void SetProductName(const std::string& name) { m_strProductName = name; }
    std::string GetProductName() const { return m_strProductName; }

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }

    // Every file opened by name (the command line, the recent files) is
    // played back, made visible; null when it did not open.
    CDocument* OpenDocumentFile(const char* path) override;
    // Stored with its full path.
    void AddToRecentFileList(const std::string& path) override;
    void SetCmdHost(const std::string& host) { m_strCmdHost = host; }

    // File > Collect Data and File > Reprocess Data: a new document of the
    // collect or reprocess template, shown (the reprocess document first
    // asks for the deployment). Greyed without the template.
    void OnFileCollect();
    void OnFileReprocess();
    // File > Playback Data: a recorded file chosen in the playback file
    // dialog opens as a playback document.
    void OnFilePlayback();
    // File > recent file `id`: its entry opens as a playback document; an
    // entry that no longer opens leaves the list.
    void OnOpenRecentFile(UINT id);
    // Help > Help Contents and the help key: the user guide, opened by the
    // desktop's opener.
    void OnHelpContents();
    std::string GetUserGuidePath() const;
    void SetLauncher(ProgramLauncher launcher) { m_launcher = std::move(launcher); }
    // Help > About.
    void OnAppAbout();

    // The countdown, then (Yes or time out) a collection started with Go.
    // FALSE when the program is to end: cancelled, or no collect document.
    BOOL AutoStart();
    // A new collect document that only listens to an ADCP already pinging,
    // with the command line's input and recording path, started with Go.
    // FALSE when the program is to end: no collect document.
    BOOL CommandStart();
    // The command start's changes to the collect document's options.
    void ApplyCommandStart(COptions& o) const;
    // The playback file dialog, starting in the folder chosen last time,
    // which it then keeps; false when the user cancels.
    bool PromptPlaybackFile(std::string& path);

    // File > AutoRotation: the connect dialog on the ADCP serial settings of
    // the start-up options, which it stores again once it reached the
    // instrument, then the heading-alignment measurement on those options.
    void OnAutoRotation();
    // View > Ethernet Terminal: the terminal, modal.
    void OnEthernetTerminal();
    // The serial ports of the instrument tools (an empty factory: termios
    // devices). Tests hand in fake lines.
    void SetToolSerialBackend(SerialBackendFactory factory) { m_toolSerialBackend = std::move(factory); }

    // Run by InitInstance before it creates the main frame.
    void SetDocTemplateRegistration(DocTemplateRegistration registration);
    // Keeps a template for the application's lifetime; returns it.
    CDocTemplate* AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);

    // The last template registered of each kind: they make every collect
    // and reprocess document and open every playback file.
    CDocTemplate* m_pCollectTemplate = nullptr;
    CDocTemplate* m_pReprocessTemplate = nullptr;
    CDocTemplate* m_pPlaybackTemplate = nullptr;

    std::string m_strProgramFolder;
    std::string m_strVersion;
    std::string m_strProductName;
    std::string m_strUserDataFolder;
    std::string m_strHelpFilePath;
    MainWndRect m_rcMainWnd;

    // What the command line asked for.
    std::string m_strCmdsPath;
    WORD m_nCmdComPort = 0;
    int m_nCmdBaudRate = 9600;
    WORD m_nCmdUdpPort = 10003;
    std::string m_strCmdHost;
    BYTE m_bAutoStart = 0;
    // Why arguments were refused, one line each; while any is, a command
    // start does not start. AUTOSTART uses none of them and goes on.
    std::vector<std::string> m_refusedArguments;

protected:
    // The countdown dialog's result (AutostartResult); the refused
    // arguments show above it.
    virtual int RunAutostartDialog();

private:
    void RemoveOptionHost();
    // The refused arguments, one a line, then `consequence`.
    std::string RefusedArgumentsText(const std::string& consequence) const;
    CDocument* OpenPlaybackFile(const std::string& path);
    // The new collect document of an automatic or command start; null after
    // the message when there is none.
    CDocument* NewCollectDocumentForStart();

    DocTemplateRegistration m_registerDocTemplates;
    SerialBackendFactory m_toolSerialBackend;
    std::vector<std::unique_ptr<CDocTemplate>> m_docTemplates;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CAppOptionHost> m_pOptionHost;
    IOptionHost* m_pPreviousOptionHost = nullptr;
    ProgramLauncher m_launcher;
};

// The running program's application object; null in tests that make none.
COstrelApp* GetOstrelApp();
