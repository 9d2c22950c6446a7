#include "app/SerialDoc.h"

#include "app/ChildFrameInterface.h"
#include "app/LogWnd.h"
#include "app/NotifyWnd.h"
#include "app/OptionSheets.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "core/KvNav.h"
#include "core/Unit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The heading and tilt sources that are read from an NMEA port.
bool IsNavPortHeadingSource(int id)
{
    return (id >= 1 && id <= 3) || (id >= 5 && id <= 7) || (id >= 9 && id <= 11);
}

bool IsNavPortTiltSource(int id)
{
    return id == 1 || (id >= 3 && id <= 5) || (id >= 7 && id <= 10);
}

const char* const kNavItemText[NAV_ITEMS] = {"GGA data ", "VTG data ", "NMEA Heading data ", "NMEA Tilt data "};

// Set while Options > Edit Data Options runs, in whichever document.
bool g_editingOptions = false;

} // namespace

CSerialDoc::CSerialDoc()
{
    m_bOptionsViewEnabled = TRUE;

    for (UINT id : {ID_CONTROL_GO, IDC_COLLECT_GO, IDC_REPROCESS_GO}) {
        MapCommand(id, [this] { OnConnect(); });
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable((m_bAdcpReady && !m_bConnected) || m_bReprocess); });
    }
    for (UINT id : {ID_CONTROL_STOP, IDC_COLLECT_STOP, IDC_REPROCESS_STOP}) {
        MapCommand(id, [this] { OnConnectClose(); });
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_bScreenAdcpRunning.load() ? TRUE : FALSE); });
    }
    MapCommand(ID_VIEW_ADCP_COMM, [this] { OnToggleAdcpLog(); });
    MapUpdate(ID_VIEW_ADCP_COMM, [this](CCmdUI* ui) {
        ui->Enable(m_pAdcpLogWnd != nullptr);
        ui->SetCheck(m_pAdcpLogWnd && m_pAdcpLogWnd->IsShown() ? 1 : 0);
    });
    MapCommand(ID_VIEW_NMEA_COMM, [this] { OnToggleNmeaLog(); });
    MapUpdate(ID_VIEW_NMEA_COMM, [this](CCmdUI* ui) {
        ui->Enable(m_pNmeaLogWnd != nullptr);
        ui->SetCheck(m_pNmeaLogWnd && m_pNmeaLogWnd->IsShown() ? 1 : 0);
    });
    MapCommand(ID_OPTIONS_LOAD, [this] { OnOptionsLoad(); });
    MapUpdate(ID_OPTIONS_LOAD, [this](CCmdUI* ui) { ui->Enable(!m_bConnected); });
    MapCommand(ID_OPTIONS_EDIT, [this] { OnOptionsEdit(); });
    MapUpdate(ID_OPTIONS_EDIT, [this](CCmdUI* ui) { ui->Enable(!m_bConnected); });
    MapCommand(ID_OPTIONS_SAVE_AS, [this] { OnOptionsSaveAs(); });
    MapUpdate(ID_OPTIONS_SAVE_AS,
              [this](CCmdUI* ui) { ui->Enable(!m_bConnected && m_pOptions->m_bOptionsModified); });
    MapCommand(IDC_PROCESSING_SETTINGS, [this] { OnProcessingSettings(); });
    for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW,
                    ID_WINDOW_NEW, ID_WINDOW_ARRANGE})
        MapUpdate(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
}

CSerialDoc::~CSerialDoc()
{
    m_pAdcpLogWnd.reset();
    m_pNmeaLogWnd.reset();
    m_pNotifyWnd.reset();
}

BOOL CSerialDoc::OnNewDocument()
{
    if (!COstrelDoc::OnNewDocument() || !CreateNotifyWindow())
        return FALSE;
    m_pOptions->LoadDefaultIni();
    m_pOptions->LoadStartupConfig();
    RefreshDeploymentInfo();
    if (!m_bReprocess) {
        m_deployFileName.SetNamingType(DEPLOY_NAME_COLLECT);
        return CreateLogWindows();
    }
    m_deployFileName.SetNamingType(DEPLOY_NAME_REPROCESS);
    std::string folder;
    if (!m_pOptions->OpenDeploymentForReprocessing(folder))
        return FALSE;
    m_bOptionsFromDeployment = TRUE;
    m_pOptions->m_RecSetup.SetFileRecordPath(folder);
    RefreshDeploymentInfo();
    return TRUE;
}

BOOL CSerialDoc::OnOpenDocument(const std::string&)
{
    return FALSE;
}

void CSerialDoc::OnCloseDocument()
{
    if (m_bConnected)
        OnConnectClose();
    // A deployment's options are the run's record, not the user's settings.
    if (!m_bOptionsFromDeployment)
        m_pOptions->SaveStartupConfig();
    COstrelDoc::OnCloseDocument();
}

void CSerialDoc::SetReprocessMode()
{
    m_bPlayback = FALSE;
    m_bPlaybackFileOpen = 0;
    m_bReprocess = FALSE;
    m_pOptions->UpdateReprocessMode();
}

BOOL CSerialDoc::CreateNotifyWindow()
{
    m_pNotifyWnd = std::make_unique<CNotifyWnd>(this);
    if (m_pNotifyWnd->Create())
        return TRUE;
    m_pNotifyWnd.reset();
    return FALSE;
}

HWND CSerialDoc::GetNotifyWnd() const
{
    return m_pNotifyWnd ? m_pNotifyWnd->GetSafeHwnd() : nullptr;
}

BOOL CSerialDoc::CreateLogWindows()
{
    MainWndRect rc;
    if (const COstrelApp* app = GetOstrelApp())
        rc = app->m_rcMainWnd;
    const int y = rc.top + rc.height / 3;
    m_pAdcpLogWnd = std::make_unique<CLogWnd>("ADCP Communication", rc.left, y);
    m_pNmeaLogWnd = std::make_unique<CLogWnd>("NMEA Communication", rc.left + rc.width / 2, y);
    return m_pAdcpLogWnd->Create() && m_pNmeaLogWnd->Create();
}

void CSerialDoc::RefreshDeploymentInfo()
{
    COptions& o = *m_pOptions;
    m_bAdcpReady = (o.IsAdcpComPortValid() || o.AdcpEthernetEnable || o.AdcpSimCollectionType == 2 || m_bReprocess)
                       ? TRUE
                       : FALSE;
    m_bNmeaReady = o.IsNmeaNavComPortValid() ? TRUE : FALSE;
    char number[16];
    std::snprintf(number, sizeof number, " #%03d", o.DeploymentNumber);
    SetDeploymentText(o.GetFileRecordPath() + o.DeploymentName + number);
}

// Go and Stop are built on the members above; until then they do nothing.
void CSerialDoc::OnConnect() {}

void CSerialDoc::OnConnectClose() {}

bool CSerialDoc::ConsumeEndOfData()
{
    if (!m_bEndOfDataArmed)
        return false;
    m_bEndOfDataArmed = false;
    return true;
}

bool CSerialDoc::IsNavigationNeeded() const
{
    const COptions& o = *m_pOptions;
    if (o.EnableGGASource || o.EnableGGABackupSource || o.EnableVTGSource || o.EnableTVGBackupSource)
        return true;
    if (IsNavPortHeadingSource(o.HeadingSource) ||
        (o.EnableBackupHeadingSource && IsNavPortHeadingSource(o.BackupHeadingSource)))
        return true;
    return IsNavPortTiltSource(o.TiltSource) || (o.EnableBackupTiltSource && IsNavPortTiltSource(o.BackupTiltSource));
}

void CSerialDoc::WriteIoLog(std::string_view message)
{
    ::WriteIoLog(m_pIoLog.get(), m_pIoLogBackup.get(), m_pOptions->m_RecSetup.RecordingDisabled == 1,
                 m_pOptions->EnableDualRecordDir == 1, message);
}

void CSerialDoc::AddAdcpLogText(std::string_view text)
{
    if (m_pAdcpLogWnd)
        m_pAdcpLogWnd->AddText(text);
}

void CSerialDoc::AddNmeaLogText(std::string_view text)
{
    if (m_pNmeaLogWnd)
        m_pNmeaLogWnd->AddText(text);
}

void CSerialDoc::ShowAdcpLog(BOOL show)
{
    if (m_pAdcpLogWnd)
        m_pAdcpLogWnd->Show(show);
}

bool CSerialDoc::IsAdcpLogShown() const
{
    return !m_pAdcpLogWnd || m_pAdcpLogWnd->IsShown();
}

void CSerialDoc::ShowNmeaLog(BOOL show)
{
    if (m_pNmeaLogWnd)
        m_pNmeaLogWnd->Show(show);
}

void CSerialDoc::LogNmeaSourceSwitch(int item, LONG source, LONG expired)
{
    if (item < 0 || item >= NAV_ITEMS)
        return;
    std::string text = kNavItemText[item];
    text += expired ? "is now unavailable " : "can now be read ";
    text += source == NAV_SOURCE_BACKUP ? "from its backup source" : "from its primary source";
    AddNmeaLogLine(text);
}

void CSerialDoc::LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber)
{
    static const char* const kChosen[] = {"NO ", "BACKUP ", "PRIMARY "};
    if (item < 0 || item >= NAV_ITEMS || chosen < NAV_CHOSEN_NONE || chosen > NAV_CHOSEN_PRIMARY)
        return;
    char number[24];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(ensembleNumber));
    AddNmeaLogLine(std::string(kChosen[chosen]) + kNavItemText[item] +
                   "will be stored in the NAV field starting with ens " + number);
}

void CSerialDoc::AddNmeaLogLine(const std::string& text)
{
    if (!m_pNmeaLogWnd || !m_pIoLog)
        return;
    m_pNmeaLogWnd->Show(TRUE);
    m_pNmeaLogWnd->AddText(text + "\r\n");
    WriteIoLog(text);
}

void CSerialDoc::OnToggleAdcpLog()
{
    if (m_pAdcpLogWnd)
        m_pAdcpLogWnd->Show(!m_pAdcpLogWnd->IsShown());
}

void CSerialDoc::OnToggleNmeaLog()
{
    if (m_pNmeaLogWnd)
        m_pNmeaLogWnd->Show(!m_pNmeaLogWnd->IsShown());
}

void CSerialDoc::OnOptionsLoad()
{
    if (!m_pOptions->Load())
        return;
    RefreshDeploymentInfo();
    SetDisplayUnits(VelocityUnitFromOption(m_pOptions->RefVelUnitVel),
                    DepthUnitFromOption(m_pOptions->RefVelUnitDepth));
    ResetDisplayScales();
    UpdateAllViews(nullptr, HINT_UNITS_CHANGED);
}

void CSerialDoc::OnOptionsEdit()
{
    IOptionSheets* sheets = GetOptionSheets();
    // The modal sheet runs an event loop, in which the command may come again.
    if (!sheets || g_editingOptions)
        return;
    g_editingOptions = true;
    const bool ok = sheets->Edit(*m_pOptions);
    g_editingOptions = false;
    if (ok)
        RefreshDeploymentInfo();
}

void CSerialDoc::OnOptionsSaveAs()
{
    m_pOptions->SaveAs();
}

void CSerialDoc::OnProcessingSettings()
{
    if (!m_bScreenAdcpRunning)
        OnOptionsEdit();
    else
        OnOptionsView();
}
