#include "app/OstrelApp.h"

#include "app/AppOptionHost.h"
#include "app/MainFrm.h"
#include "app/OptionSheets.h"
#include "app/Resource.h"
#include "input/tools/DlgAutoRotation.h"
#include "input/tools/DlgConnect.h"
#include "input/tools/EthernetTerminalWnd.h"
#include "options/Options.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/MessageBox.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/FileDialog.h"

#include <QApplication>

namespace {

const char* const kSettingsSection = "Settings";
const char* const kPlaybackFileLoadDir = "PlaybackFileLoadDir";

} // namespace

COstrelApp::COstrelApp()
{
    m_strProgramFolder = GetUserDataFolder();
    MapCommand(ID_FILE_COLLECT, [this] { OnFileCollect(); });
    MapUpdate(ID_FILE_COLLECT, [this](CCmdUI* ui) { ui->Enable(m_pCollectTemplate ? TRUE : FALSE); });
    MapCommand(ID_FILE_REPROCESS, [this] { OnFileReprocess(); });
    MapUpdate(ID_FILE_REPROCESS, [this](CCmdUI* ui) { ui->Enable(m_pReprocessTemplate ? TRUE : FALSE); });
    MapCommand(ID_FILE_PLAYBACK, [this] { OnFilePlayback(); });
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
    RemoveOptionHost();
    m_pMainWnd = nullptr;
}

void COstrelApp::RemoveOptionHost()
{
    if (!m_pOptionHost)
        return;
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
    FindProgramFolder();
    ReadVersionInfo();
    QApplication::setApplicationName(QString::fromStdString(m_strProductName));
    if (!m_pOptionHost) {
        m_pOptionHost = std::make_unique<CAppOptionHost>(*this);
        m_pPreviousOptionHost = SetOptionHost(m_pOptionHost.get());
    }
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
    m_pMainWnd = m_pMainFrame.get();
    m_pMainFrame->SetWindowText(m_strProductName);

    // Position and size were applied at creation; the maximised state here.
    WINDOW_STATE_FRAME stored;
    m_pMainFrame->m_wndState.Load(stored);
    m_pMainFrame->ShowWindow(stored.bMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    return TRUE;
}

void COstrelApp::SetDocTemplateRegistration(DocTemplateRegistration registration)
{
    m_registerDocTemplates = std::move(registration);
}

CDocTemplate* COstrelApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
    m_docTemplates.push_back(std::move(docTemplate));
    return m_docTemplates.back().get();
}

bool COstrelApp::PromptPlaybackFile(std::string& path)
{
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
    const std::string folder = slash == std::string::npos ? GetHomeFolder() : path.substr(0, slash + 1);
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
        AfxMessageBox("Invalid filename", MB_OK | MB_ICONERROR);
        return;
    }
    m_pPlaybackTemplate->OpenDocumentFile(path.c_str(), TRUE);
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
    if (connect.DoModal() != IDOK || !connect.m_bConnected)
        return;

    options.AdcpComPortName = connect.GetPortName();
    options.AdcpComBaudRate = static_cast<UINT>(connect.m_nBaudRate);
    options.AdcpComParity = connect.m_nParity;
    options.AdcpComDataBits = static_cast<UINT>(connect.m_nDataBits);
    options.AdcpComStopBits = connect.m_nStopBits;
    options.SaveStartupConfig();

    CDlgAutoRotation measurement(nullptr, m_toolSerialBackend);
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
    m_pMainWnd = nullptr;
    m_pMainFrame.reset();
    RemoveOptionHost();
    return CWinApp::ExitInstance();
}

COstrelApp* GetOstrelApp()
{
    return dynamic_cast<COstrelApp*>(AfxGetApp());
}
