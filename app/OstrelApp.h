#pragma once
// The application object: the program's folders, version and product name,
// the main window's rectangle, and the start that creates the main frame.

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
class COstrelApp;

// Registers the document templates: the frames and views they pair with the
// documents live above the application, so the program's start hands this
// step to the application.
using DocTemplateRegistration = std::function<void(COstrelApp&)>;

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

    // Installs the option host of the program (its folders, version text,
    // file dialogs and progress box) and creates the main frame.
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

    // File > Collect Data and File > Reprocess Data: a new document of the
    // collect or reprocess template, shown (the reprocess document first
    // asks for the deployment). Greyed without the template.
    void OnFileCollect();
    void OnFileReprocess();
    // File > Playback Data: a recorded file chosen in the playback file
    // dialog opens as a playback document.
    void OnFilePlayback();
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

private:
    void RemoveOptionHost();

    DocTemplateRegistration m_registerDocTemplates;
    SerialBackendFactory m_toolSerialBackend;
    std::vector<std::unique_ptr<CDocTemplate>> m_docTemplates;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CAppOptionHost> m_pOptionHost;
    IOptionHost* m_pPreviousOptionHost = nullptr;
};

// The running program's application object; null in tests that make none.
COstrelApp* GetOstrelApp();
