#pragma once
// The application object: the program's folders, version and product name,
// the main window's rectangle, and the start that creates the main frame.

#include "options/OptionHost.h" // FormatVersionText, ProgramVersionText
#include "platform/ui/WinApp.h"

#include <memory>
#include <string>

class CAppOptionHost;
class CMainFrame;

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

    std::string m_strProgramFolder;
    std::string m_strVersion;
    std::string m_strProductName;
    std::string m_strUserDataFolder;
    std::string m_strHelpFilePath;
    MainWndRect m_rcMainWnd;

private:
    void RemoveOptionHost();

    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CAppOptionHost> m_pOptionHost;
    IOptionHost* m_pPreviousOptionHost = nullptr;
};

// The running program's application object; null in tests that make none.
COstrelApp* GetOstrelApp();
