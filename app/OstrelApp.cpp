/*
 * Runs the application from start to exit: it sets up the profile, folders, option host and
 * templates, creates the main frame, then acts on the command line. Documents come from three
 * template pointers, which stay null until the registration step has run, so the commands test
 * them first. Files opened by name, from the recent list or through the playback dialog meet in
 * OpenPlaybackFile. Automatic and command starts share NewCollectDocumentForStart and then send
 * the document the Go command. ExitInstance takes things down in the order documents, frame,
 * option host.
 */
#include "app/OstrelApp.h"

#include "app/AboutDlg.h"
#include "app/AppOptionHost.h"
#include "app/CmdLineInfoOstrel.h"
#include "app/DlgAutostart.h"
#include "app/MainFrm.h"
#include "app/OptionSheets.h"
#include "app/OstrelDoc.h"
#include "app/Resource.h"
#include "core/EnsTime.h"
#include "core/IOSocket.h"
#include "input/tools/DlgAutoRotation.h"
#include "input/tools/DlgConnect.h"
#include "input/tools/EthernetTerminalWnd.h"
#include "options/Options.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "platform/MessageBox.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

const char* const kSettingsSection = "Settings";
const char* const kPlaybackFileLoadDir = "PlaybackFileLoadDir";
const char* const kOptionFileLoadDir = "OptionFileLoadDir";
const char* const kRegistryCompany = "Kv Instruments";
constexpr UINT kRecentFiles = 10;
const char* const kInvalidFilename = "Invalid filename";
const char* const kCollectCouldNotStart = "Data collect mode could not start.";

// The text up to and including the last '/' or '\' (empty without one), and
// the rest.
std::pair<std::string, std::string> SplitAtLastSeparator(const std::string& path)
{
    // Either separator counts, whichever comes last: "/data/river.ens" gives "/data/" and
    // "river.ens".
    const auto at = path.find_last_of("/\\");
    if (at == std::string::npos)
        return {std::string(), path};
    return {path.substr(0, at + 1), path.substr(at + 1)};
}

} // namespace

COstrelApp::COstrelApp()
{
    // A first value that FindProgramFolder replaces during InitInstance.
    m_strProgramFolder = GetUserDataFolder();
    MapCommand(ID_FILE_COLLECT, [this] { OnFileCollect(); });
    // The template is tested when the menu item is updated, not here, because the templates are
    // registered later, in InitInstance.
    MapUpdate(ID_FILE_COLLECT, [this](CCmdUI* ui) { ui->Enable(m_pCollectTemplate ? TRUE : FALSE); });
    MapCommand(ID_FILE_REPROCESS, [this] { OnFileReprocess(); });
    MapUpdate(ID_FILE_REPROCESS, [this](CCmdUI* ui) { ui->Enable(m_pReprocessTemplate ? TRUE : FALSE); });
    MapCommand(ID_FILE_PLAYBACK, [this] { OnFilePlayback(); });
    // The id is captured by value, so each menu entry keeps its own number after the loop has
    // moved on.
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST; ++id)
        MapCommand(id, [this, id] { OnOpenRecentFile(id); });
    MapCommand(ID_HELP_CONTENTS, [this] { OnHelpContents(); });
    MapCommand(ID_HELP, [this] { OnHelpContents(); });
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    MapCommand(ID_FILE_AUTOROTATION, [this] { OnAutoRotation(); });
    MapCommand(ID_VIEW_ETHERNET_TERMINAL, [this] { OnEthernetTerminal(); });
}

void COstrelApp::OnFileCollect()
{
    if (!m_pCollectTemplate)
        return;
    CWaitCursor wait;
    m_pCollectTemplate->OpenDocumentFile(nullptr, TRUE);
}

void COstrelApp::OnFileReprocess()
{
    if (m_pReprocessTemplate)
        m_pReprocessTemplate->OpenDocumentFile(nullptr, TRUE);
}

COstrelApp::~COstrelApp()
{
    // Does nothing when ExitInstance has already removed the host.
    RemoveOptionHost();
    m_pMainWnd = nullptr;
}

void COstrelApp::RemoveOptionHost()
{
    if (!m_pOptionHost)
        return;
    // The previous host goes back in before ours is destroyed, so the installed pointer does not
    // refer to a deleted object in between.
    SetOptionHost(m_pPreviousOptionHost);
    m_pOptionHost.reset();
    m_pPreviousOptionHost = nullptr;
}

std::string COstrelApp::GetUserDataFolder()
{
    if (m_strUserDataFolder.empty())
        m_strUserDataFolder = GetPerUserDataFolder();
    return m_strUserDataFolder;
}

void COstrelApp::FindProgramFolder()
{
    const std::string exe = GetExecutablePath();
    const std::string folder = GetExecutableFolder();
    // Without a known executable path the root stands in, as the drive's root did.
    m_strProgramFolder = folder.empty() ? std::string("/") : folder;
    if (exe.empty()) {
        m_strHelpFilePath.clear();
        return;
    }
    const auto slash = exe.rfind('/');
    const auto dot = exe.rfind('.');
    // The extension is cut only when the dot lies in the file name and is not its first character.
    // "/opt/app/ostrel.bin" gives "/opt/app/ostrel"; "/opt/v1.2/ostrel" stays whole, its dot at 7
    // being before the slash at 9; "/opt/.ostrel" stays whole too.
    const std::string base = dot != std::string::npos && dot > slash + 1 ? exe.substr(0, dot) : exe;
    m_strHelpFilePath = base + ".chm";
}

void COstrelApp::ReadVersionInfo()
{
    m_strVersion = ProgramVersionText();
    SetProductName(OSTREL_PRODUCT_NAME);
}

BOOL COstrelApp::InitInstance()
{
    // Comes before the recent-file list and the profile strings are read, since the key decides
    // where they are stored.
    SetRegistryKey(kRegistryCompany);
    LoadStdProfileSettings(kRecentFiles);
    FindProgramFolder();
    ReadVersionInfo();
    // Needs the product name that ReadVersionInfo has just set.
    QApplication::setApplicationName(QString::fromStdString(m_strProductName));
    // The option files' dialogs start in the home folder until one is chosen.
    if (GetProfileString(kSettingsSection, kOptionFileLoadDir).empty())
        WriteProfileString(kSettingsSection, kOptionFileLoadDir, GetHomeFolder());
    // A host that is already installed is kept; installing a second time would record our own host
    // as the previous one.
    if (!m_pOptionHost) {
        m_pOptionHost = std::make_unique<CAppOptionHost>(*this);
        m_pPreviousOptionHost = SetOptionHost(m_pOptionHost.get());
    }
    // Sheets and templates have to be in place before the command line is handled, as a file named
    // there opens through the playback template.
    InstallOptionSheets();
    if (m_registerDocTemplates)
        m_registerDocTemplates(*this);

    m_pMainFrame = std::make_unique<CMainFrame>();
    BuildWindowStatePath(m_pMainFrame->m_wndState.m_strFileName);
    m_pMainFrame->m_wndState.m_strSection = LoadStringText(IDS_WND_STATE_MAINFRAME);
    if (!m_pMainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        m_pMainFrame.reset();
        return FALSE;
    }
    // Set before the command line is handled, because code reached from there finds the frame
    // through AfxGetMainWnd.
    m_pMainWnd = m_pMainFrame.get();

    CCmdLineInfoOstrel cmdInfo(*this);
    ParseCommandLine(cmdInfo);
    // A file named beside AUTOSTART is not opened.
    if (!m_bAutoStart && cmdInfo.m_nShellCommand != CCommandLineInfo::FileNew)
        ProcessShellCommand(cmdInfo);

    char title[256];
    // A product name longer than 255 characters is cut to fit the buffer with its terminating
    // null.
    std::snprintf(title, sizeof title, "%s", m_strProductName.c_str());
    m_pMainFrame->SetWindowText(title);

    // Position and size were applied at creation; the maximised state here.
    WINDOW_STATE_FRAME stored;
    m_pMainFrame->m_wndState.Load(stored);
    m_pMainFrame->ShowWindow(stored.bMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    m_pMainFrame->UpdateWindow();

    InitTimeBase();

    // The refused arguments are the command start's: AUTOSTART uses none of
    // them and shows them above its countdown.
    if (m_bAutoStart)
        return AutoStart();
    // The order of these tests sets the precedence: AUTOSTART first, then refused arguments, which
    // block a command start but leave the program open (TRUE), and last the recording path that
    // asks for a command start.
    if (!m_refusedArguments.empty()) {
        AfxMessageBox(RefusedArgumentsText("No data collection is started."), MB_OK | MB_ICONERROR);
        return TRUE;
    }
    if (!m_strCmdsPath.empty())
        return CommandStart();
    return TRUE;
}

std::string COstrelApp::RefusedArgumentsText(const std::string& consequence) const
{
    std::string text = "Refused on the command line:\n";
    // Each refusal ends its own line, so the consequence starts on a new one.
    for (const std::string& refusal : m_refusedArguments)
        text += refusal + "\n";
    return text + consequence;
}

int COstrelApp::RunAutostartDialog()
{
    CDlgAutostart dialog(m_pMainFrame.get());
    if (!m_refusedArguments.empty())
        dialog.m_strNotice = RefusedArgumentsText("The automatic start does not use them: its countdown goes on.");
    return static_cast<int>(dialog.DoModal());
}

CDocument* COstrelApp::NewCollectDocumentForStart()
{
    // Takes the same route as the menu command, which returns no document. The result is therefore
    // fetched from the template, where nothing earlier in the start has put a collect document.
    OnCmdMsg(ID_FILE_COLLECT, CmdCode::Command, nullptr);
    CDocument* doc = m_pCollectTemplate ? m_pCollectTemplate->GetFirstDocument() : nullptr;
    if (!doc)
        AfxMessageBox(kCollectCouldNotStart, MB_OK);
    return doc;
}

BOOL COstrelApp::AutoStart()
{
    switch (RunAutostartDialog()) {
    case AUTOSTART_COLLECT: {
        CDocument* doc = NewCollectDocumentForStart();
        if (!doc)
            return FALSE;
        // The automatic-start flag is still set while Go is handled and is cleared only
        // afterwards. The other two outcomes leave it set.
        doc->OnCmdMsg(ID_CONTROL_GO, CmdCode::Command, nullptr);
        m_bAutoStart = 0;
        return TRUE;
    }
    case AUTOSTART_RUN_NORMALLY:
        return TRUE;
    // Cancelling, like any result other than the two above, ends the program.
    default:
        return FALSE;
    }
}

BOOL COstrelApp::CommandStart()
{
    CDocument* doc = NewCollectDocumentForStart();
    if (!doc)
        return FALSE;
    if (auto* ostrelDoc = dynamic_cast<COstrelDoc*>(doc)) {
        // The options have to be changed before Go is sent below. A document of another class gets
        // Go with its options as they are.
        ApplyCommandStart(*ostrelDoc->m_pOptions);
        // The command line's changes are this run's, not the user's settings.
        ostrelDoc->m_bOptionsFromDeployment = TRUE;
    }
    doc->OnCmdMsg(ID_CONTROL_GO, CmdCode::Command, nullptr);
    return TRUE;
}

void COstrelApp::ApplyCommandStart(COptions& o) const
{
    // rfind from position 0 tests the beginning only, so this means "does not start with AUTO", in
    // capitals. A path that does start so leaves the recording folder and deployment name as the
    // options have them. Otherwise "/data/river.ens" records in "/data/" as "river", and "run.a.b"
    // gives "run.a", since just the last extension goes.
    if (m_strCmdsPath.rfind("AUTO", 0) != 0) {
        const auto [folder, file] = SplitAtLastSeparator(m_strCmdsPath);
        o.FileRecordPath = folder;
        // A name without an extension is the name as it stands.
        const auto dot = file.rfind('.');
        o.DeploymentName = dot == std::string::npos ? file : file.substr(0, dot);
    }
    o.ADCPSetupMethod = 2;
    // Port 0 means that no serial port was given, and selects Ethernet. Each branch enables its
    // own input and disables the other, so an input left enabled in the loaded options cannot stay
    // on beside it.
    if (m_nCmdComPort > 0) {
        char port[16];
        // Port 3 gives "COM3". The largest WORD, 65535, makes 8 characters and a null, well inside
        // the 16.
        std::snprintf(port, sizeof port, "COM%d", m_nCmdComPort);
        o.AdcpComPortName = port;
        o.AdcpComBaudRate = m_nCmdBaudRate;
        o.AdcpComEnable = 1;
        o.AdcpEthernetEnable = 0;
    } else {
        o.AdcpComPortName = "None";
        o.AdcpEthernetPort = m_nCmdUdpPort;
        o.AdcpEthernetConnectionTypeTcpUdp = 2;
        o.AdcpEthernetServiceTypeServerClient = 1;
        // No host: the server listens to any sender, as for this computer's
        // own address.
        o.AdcpIpAddy = m_strCmdHost.empty() ? std::string(LOCAL_ADDRESS_HOST) : m_strCmdHost;
        o.AdcpComEnable = 0;
        o.AdcpEthernetEnable = 1;
    }
}

CDocument* COstrelApp::OpenDocumentFile(const char* path)
{
    // A null path becomes an empty one, as a std::string must not be built from null.
    return OpenPlaybackFile(path ? path : "");
}

CDocument* COstrelApp::OpenPlaybackFile(const std::string& path)
{
    if (!m_pPlaybackTemplate)
        return nullptr;
    CDocument* doc = m_pPlaybackTemplate->OpenDocumentFile(path.c_str(), TRUE);
    // A path enters the recent files only once it has opened; OnOpenRecentFile relies on this when
    // it removes an entry that failed.
    if (doc)
        AddToRecentFileList(path);
    return doc;
}

void COstrelApp::AddToRecentFileList(const std::string& path)
{
    // Kept whole, so that the entry opens whatever the current folder.
    std::error_code error;
    // The error code replaces an exception; on failure the path is stored as given. With "/data"
    // as the current folder, "../raw/a.ens" becomes "/data/../raw/a.ens" and then "/raw/a.ens".
    // The normalising works on the text alone and does not look at the disk.
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    CWinApp::AddToRecentFileList(error ? path : full.lexically_normal().string());
}

void COstrelApp::OnOpenRecentFile(UINT id)
{
    CRecentFileList* list = GetRecentFileList();
    // Both ids are made signed before subtracting, so an id below the first gives a negative index
    // that the next test catches, not a huge unsigned one.
    const int index = static_cast<int>(id) - static_cast<int>(ID_FILE_MRU_FILE1);
    if (!list || index < 0 || index >= list->GetSize())
        return;
    // A copy, because a successful open changes the list while the path is still in use.
    const std::string path = (*list)[index];
    if (path.empty()) {
        AfxMessageBox(kInvalidFilename, MB_OK | MB_ICONERROR);
        return;
    }
    if (!OpenPlaybackFile(path)) {
        // The failed open added nothing to the list, so the index still points at the same entry.
        // WriteList stores the shortened list at once.
        list->Remove(index);
        list->WriteList();
    }
}

std::string COstrelApp::GetUserGuidePath() const
{
    // No separator is inserted, so the program folder has to end in '/'.
    return m_strProgramFolder + USER_GUIDE_FILE_NAME;
}

void COstrelApp::OnHelpContents()
{
    const std::string guide = GetUserGuidePath();
    std::error_code error;
    // Also false for a folder of that name; with the error code, a failed lookup gives false
    // instead of throwing.
    if (!std::filesystem::is_regular_file(guide, error)) {
        AfxMessageBox("The user guide \"" + guide + "\" is missing.", MB_OK | MB_ICONERROR);
        return;
    }
    // The path is an argument of its own, so the spaces in the guide's file name need no quoting.
    const std::vector<std::string> argv{"xdg-open", guide};
    // The opener starts at once but learns only later that no program on
    // the desktop shows HTML: its exit status tells, on a thread of its own.
    auto onExit = [guide](int status) {
        // Runs after OnHelpContents may have returned, which is why the lambda holds its own copy
        // of the path.
        if (status != 0)
            AfxMessageBox("The user guide \"" + guide + "\" cannot be opened: the desktop's opener (xdg-open) " +
                              "found no program to show it (exit status " + std::to_string(status) +
                              ").\nOpen the file in a web browser.",
                          MB_OK | MB_ICONERROR);
    };
    // An installed launcher takes the place of SpawnProcess and does not receive onExit, so with
    // it only a failure to start is reported. A nonzero result is an errno value, which strerror
    // turns into text below.
    const int failure = m_launcher ? m_launcher(argv) : SpawnProcess(argv, onExit);
    if (failure != 0)
        AfxMessageBox("The user guide \"" + guide + "\" cannot be opened: the desktop's opener (xdg-open) " +
                          "could not be started (" + std::strerror(failure) + ").\nOpen the file in a web browser.",
                      MB_OK | MB_ICONERROR);
}

void COstrelApp::OnAppAbout()
{
    CAboutDlg about(m_pMainFrame.get());
    about.DoModal();
}

void COstrelApp::SetDocTemplateRegistration(DocTemplateRegistration registration)
{
    m_registerDocTemplates = std::move(registration);
}

CDocTemplate* COstrelApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
    m_docTemplates.push_back(std::move(docTemplate));
    // The pointer stays valid as more templates are added: a growing vector moves the unique_ptrs,
    // not the templates they own.
    return m_docTemplates.back().get();
}

bool COstrelApp::PromptPlaybackFile(std::string& path)
{
    // The filter text is pairs of a label and its patterns, separated by '|' and ended by "||".
    CFileDialog dialog(TRUE, nullptr, nullptr,
                       OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST,
                       "Ostrel Data Files (*.enr;*.enx;*.ens;*zr4;*.sta;*.lta)|*.enr;*.enx;*.ens;*zr4;*.sta;*.lta|"
                       "All Files (*.*)|*.*||");
    dialog.m_ofn.lpstrTitle = "Select raw or processed ADCP file to open for playback:";
    const std::string stored = GetProfileString(kSettingsSection, kPlaybackFileLoadDir, GetHomeFolder());
    dialog.m_ofn.lpstrInitialDir = stored;
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    const auto slash = path.rfind('/');
    // The folder keeps its final slash: "/data/run/a.enr" gives "/data/run/". A path without a
    // slash falls back to the home folder.
    const std::string folder = slash == std::string::npos ? GetHomeFolder() : path.substr(0, slash + 1);
    // Written only on a change. Choosing from the home folder while nothing is stored therefore
    // writes nothing, and the default applies again next time.
    if (folder != stored)
        WriteProfileString(kSettingsSection, kPlaybackFileLoadDir, folder);
    return true;
}

void COstrelApp::OnFilePlayback()
{
    std::string path;
    if (!PromptPlaybackFile(path) || !m_pPlaybackTemplate)
        return;
    if (path.empty()) {
        AfxMessageBox(kInvalidFilename, MB_OK | MB_ICONERROR);
        return;
    }
    OpenPlaybackFile(path);
}

void COstrelApp::OnAutoRotation()
{
    // Options of their own: no document is involved.
    COptions options;
    options.LoadStartupConfig();

    CDlgConnect connect(nullptr, m_toolSerialBackend);
    connect.m_strPortName = options.AdcpComPortName;
    connect.m_nBaudRate = static_cast<int>(options.AdcpComBaudRate);
    connect.m_nParity = options.AdcpComParity;
    connect.m_nDataBits = static_cast<int>(options.AdcpComDataBits);
    connect.m_nStopBits = options.AdcpComStopBits;
    connect.SetCmdTimeouts(options.TimeoutNoRespCmd, options.TimeoutHaveCharCmd);
    connect.SetSlowCmdTimeouts(options.TimeoutNoRespSlowCmd, options.TimeoutHaveCharSlowCmd);
    connect.SetBreakTimeouts(options.TimeoutNoRespBreak, options.TimeoutHaveCharBreak);
    connect.m_strCaption = "Ostrel AutoRotation Serial Setup";
    connect.m_nMode = CONNECT_MODE_AUTOROTATION;
    connect.m_strExcludedPort = options.W98SerialMousePort;
    // Both are required: closing with OK but without a connection leaves the stored start-up
    // options untouched.
    if (connect.DoModal() != IDOK || !connect.m_bConnected)
        return;

    // Only the five port settings are copied back from the dialog; the timeouts were passed in one
    // way.
    options.AdcpComPortName = connect.GetPortName();
    options.AdcpComBaudRate = static_cast<UINT>(connect.m_nBaudRate);
    options.AdcpComParity = connect.m_nParity;
    options.AdcpComDataBits = static_cast<UINT>(connect.m_nDataBits);
    options.AdcpComStopBits = connect.m_nStopBits;
    // Saved before the measurement, so the working port settings are kept however it ends. Nothing
    // here saves the options again afterwards.
    options.SaveStartupConfig();

    CDlgAutoRotation measurement(nullptr, m_toolSerialBackend);
    // A plain pointer to the local options, which outlive the dialog because they were declared
    // before it.
    measurement.m_pOptions = &options;
    measurement.DoModal();
}

void COstrelApp::OnEthernetTerminal()
{
    CEthernetTerminalWnd terminal;
    terminal.DoModal();
}

int COstrelApp::ExitInstance()
{
    // The documents close while the main frame they report to still exists.
    CloseAllDocuments(FALSE);
    // Cleared before the frame is destroyed, so that AfxGetMainWnd does not hand out a pointer to
    // a deleted window.
    m_pMainWnd = nullptr;
    m_pMainFrame.reset();
    RemoveOptionHost();
    return CWinApp::ExitInstance();
}

COstrelApp* GetOstrelApp()
{
    // Also null when the running application object is of another class, so callers have to test
    // the result.
    return dynamic_cast<COstrelApp*>(AfxGetApp());
}
