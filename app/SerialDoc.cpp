/*
 * Runs one collection or reprocessing run for a document, from Go to Stop. Go checks the options,
 * settles file names that are not yet taken, opens the I/O logs, saves the options beside the data
 * and starts the input, screening, averaging and display threads. The threads share one stop
 * event, and each has a done event and an alive flag that the code here clears once that event has
 * been seen. Stop sets the stop event and waits a limited time for each thread; one that overruns
 * keeps its flag, which holds back the next Go and the release of the logs. Because the threads
 * use the document, its notification window and its logs, closing or destroying the document waits
 * for them without a limit.
 */
#include "app/SerialDoc.h"

#include "app/ChildFrameInterface.h"
#include "app/LogWnd.h"
#include "app/MainFrm.h"
#include "app/NotifyWnd.h"
#include "app/OptionSheets.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "app/processing/AsciiStageOutput.h"
#include "app/processing/AvgThreads.h"
#include "app/processing/ScreenAdcp.h"
#include "app/processing/ScreenNav.h"
#include "app/processing/XformThread.h"
#include "core/Constants.h"
#include "core/KvNav.h"
#include "core/Unit.h"
#include "input/Adcp.h"
#include "input/NavDevice.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/WaitCursor.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>

namespace {

// The heading and tilt sources that are read from an NMEA port.
bool IsNavPortHeadingSource(int id)
{
    // The gaps matter: 0, 4, 8 and anything above 11 give false, so those headings do not call for
    // NMEA input.
    return (id >= 1 && id <= 3) || (id >= 5 && id <= 7) || (id >= 9 && id <= 11);
}

bool IsNavPortTiltSource(int id)
{
    // Not the same set as for headings: 4 and 8 count here but not there, while 2, 6 and 11 count
    // there but not here.
    return id == 1 || (id >= 3 && id <= 5) || (id >= 7 && id <= 10);
}

// Indexed by the navigation item, so the order must follow the item numbers. Each text ends in a
// space because the message builders append the next words directly.
const char* const kNavItemText[NAV_ITEMS] = {"GGA data ", "VTG data ", "NMEA Heading data ", "NMEA Tilt data "};

// Set while Options > Edit Data Options runs, in whichever document.
bool g_editingOptions = false;

// A failure while Go creates the threads: the text its handler shows.
struct GoFailure {
    // Thrown by StartThreads and caught in OnConnect. Threads started before the throw are still
    // running at that point.
    std::string text;
};

// '*' any run of characters, '?' exactly one, letters in either case: the
// file patterns of the recording folder.
bool MatchesPattern(const char* pattern, const char* name)
{
    // `star` is the last '*' met and `resume` the place in the name where its run currently ends.
    // Going back to the last star alone is enough, as an earlier one gains nothing by taking more.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            // The star first matches nothing; it grows by one character at each later mismatch.
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   (*pattern && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                    std::tolower(static_cast<unsigned char>(*name)))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Mismatch after a star: the star takes one more character and the rest of the pattern
            // is tried again. With "*.a" and "x.b.a", the '.' first matches after "x", 'a' fails
            // on 'b', and the star grows until it covers "x.b".
            pattern = star + 1;
            name = ++resume;
        } else {
            // No star to widen, so the mismatch is final.
            return false;
        }
    }
    // The name is used up. Stars left over match the empty run; any other character left, a '?'
    // included, means the name was too short.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Some file of the folder is named `name` (as it stands, in either letter
// case) followed by something that matches `pattern`.
bool AnyFileMatches(const std::string& folder, const std::string& name, const std::string& pattern)
{
    // With the error code, a folder that is missing or cannot be listed ends the loop and gives
    // false instead of throwing. An empty folder name means the current directory.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        // Must come before the comparison: std::equal takes its length from `name` and would read
        // past the end of a shorter file name.
        if (file.size() < name.size())
            continue;
        // The name is compared character by character, so a '*' or '?' in it has no special
        // meaning. The casts are needed because std::tolower is undefined for negative char
        // values.
        const bool sameName = std::equal(name.begin(), name.end(), file.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
        // The pattern sees the rest of the file name alone, with the deployment name already cut
        // off.
        if (sameName && MatchesPattern(pattern.c_str(), file.c_str() + name.size()))
            return true;
    }
    return false;
}

// Megabytes of the option as bytes, within what a file size can hold.
UINT MaxFileSizeBytes(double megabytes)
{
    // For example, 1.5 gives 1572864 bytes; a fraction of a byte is dropped.
    const double bytes = std::trunc(megabytes * 1048576.0);
    // Written as a negated test so that a NaN gives 0 too, along with zero and negative sizes.
    if (!(bytes > 0.0))
        return 0;
    // Converting a double beyond the range of UINT is undefined, hence the clamp first. With a
    // 32-bit UINT, 4096 megabytes is one byte too many and becomes UINT_MAX.
    return bytes >= static_cast<double>(UINT_MAX) ? UINT_MAX : static_cast<UINT>(bytes);
}

std::string UserExitExtension(int fileType)
{
    switch (fileType) {
    case USER_EXIT_FILE_ENR:
        return LoadStringText(IDS_EXT_ENR);
    case USER_EXIT_FILE_ENS:
        return LoadStringText(IDS_EXT_ENS);
    case USER_EXIT_FILE_ENX:
        return LoadStringText(IDS_EXT_ENX);
    case USER_EXIT_FILE_STA:
        return LoadStringText(IDS_EXT_STA);
    default:
        // Also the answer for a file type that is not listed above.
        return LoadStringText(IDS_EXT_LTA);
    }
}

const char kSimulationWarning[] = "================================\r\n"
                                  "====== SIMULATION MODE IS ACTIVE======\r\n"
                                  "================================\r\n\r\n"
                                  " NO REAL DATA WILL BE COLLECTED";
const char kRecordingDisabledWarning[] = "================================\r\n"
                                         "======= RECORDING DISABLED =======\r\n"
                                         "================================\r\n\r\n"
                                         " DATA WILL NOT BE RECORDED";

} // namespace

CSerialDoc::CSerialDoc()
{
    m_bOptionsViewEnabled = TRUE;

    for (UINT id : {ID_CONTROL_GO, IDC_COLLECT_GO, IDC_REPROCESS_GO}) {
        MapCommand(id, [this] { OnConnect(); });
        // In reprocess mode Go stays enabled even while connected; OnConnect itself turns the
        // command away when threads of the last run are still alive.
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable((m_bAdcpReady && !m_bConnected) || m_bReprocess); });
    }
    for (UINT id : {ID_CONTROL_STOP, IDC_COLLECT_STOP, IDC_REPROCESS_STOP}) {
        MapCommand(id, [this] { OnConnectClose(); });
        // A Go that failed after its input threads started leaves them
        // running without the ADCP screening: they are still stopped here.
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_bScreenAdcpRunning.load() || m_bConnected ? TRUE : FALSE); });
    }
    MapCommand(ID_VIEW_ADCP_COMM, [this] { OnToggleAdcpLog(); });
    // The log windows are created for a collecting document and not for a reprocessing one, so the
    // commands and every use of the windows have to allow for a null pointer.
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
    // The run reads the options while it goes on, for instance WriteIoLog for each line, so
    // loading, editing and saving them is disabled while connected.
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
    // The threads of a run use the document to their end.
    WaitForLiveThreads();
    // The windows go after the wait above: the threads were given the notification window's handle
    // and may still add log text until they end.
    m_pAdcpLogWnd.reset();
    m_pNmeaLogWnd.reset();
    m_pNotifyWnd.reset();
}

BOOL CSerialDoc::OnNewDocument()
{
    // The notification window has to exist before any Go, because its handle is passed to the
    // threads as they are created.
    if (!COstrelDoc::OnNewDocument() || !CreateNotifyWindow())
        return FALSE;
    m_pOptions->LoadDefaultIni();
    m_pOptions->LoadStartupConfig();
    RefreshDeploymentInfo();
    // A collecting document ends here with its two log windows. A reprocessing one goes on to ask
    // for the deployment, and fails to open if none is chosen.
    if (!m_bReprocess) {
        m_deployFileName.SetNamingType(DEPLOY_NAME_COLLECT);
        return CreateLogWindows();
    }
    m_deployFileName.SetNamingType(DEPLOY_NAME_REPROCESS);
    std::string folder;
    if (!m_pOptions->OpenDeploymentForReprocessing(folder))
        return FALSE;
    // Makes OnCloseDocument leave the startup configuration alone.
    m_bOptionsFromDeployment = TRUE;
    // The output goes to the folder of the opened deployment. The information is refreshed a
    // second time because the path and the options behind it have just changed.
    m_pOptions->m_RecSetup.SetFileRecordPath(folder);
    RefreshDeploymentInfo();
    return TRUE;
}

BOOL CSerialDoc::OnOpenDocument(const std::string&)
{
    // FALSE refuses the document; a deployment is opened through OnNewDocument instead.
    return FALSE;
}

void CSerialDoc::OnCloseDocument()
{
    // The second test covers a Go that failed halfway, where threads may run without the document
    // being connected. OnConnectClose gives up on a slow thread after its limit, so the unlimited
    // wait below finishes the job.
    if (m_bConnected || HasLiveThreads())
        OnConnectClose();
    WaitForLiveThreads();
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
    // Dropped so that GetNotifyWnd gives null and not the handle of a half-made window.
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
    // Both logs start a third of the way down the main window, the second one half its width
    // further right. With the window at 0,0 and 1200 by 900, they start at 0,300 and 600,300.
    const int y = rc.top + rc.height / 3;
    m_pAdcpLogWnd = std::make_unique<CLogWnd>("ADCP Communication", rc.left, y);
    m_pNmeaLogWnd = std::make_unique<CLogWnd>("NMEA Communication", rc.left + rc.width / 2, y);
    // If the first window fails, the second is not attempted, and OnNewDocument passes the FALSE
    // on.
    return m_pAdcpLogWnd->Create() && m_pNmeaLogWnd->Create();
}

void CSerialDoc::RefreshDeploymentInfo()
{
    COptions& o = *m_pOptions;
    // Reprocessing counts as ready without any ADCP input, since its data comes from files.
    // StartThreads makes the same test without that last case.
    m_bAdcpReady =
        (o.IsAdcpComPortValid() || o.AdcpEthernetEnable || o.AdcpSimCollectionType == ADCP_SIM_FILE || m_bReprocess)
            ? TRUE
            : FALSE;
    m_bNmeaReady = o.IsNmeaNavComPortValid() ? TRUE : FALSE;
    char number[16];
    // Pads the number to three digits: 7 becomes " #007".
    std::snprintf(number, sizeof number, " #%03d", o.DeploymentNumber);
    SetDeploymentText(o.GetFileRecordPath() + o.DeploymentName + number);
}

// --- Go ---

void CSerialDoc::OnConnect()
{
    // Threads of an earlier run would share the events, the time-stamp
    // queue and the logs with the new ones.
    const std::vector<std::string> alive = CollectEndedThreads();
    if (!alive.empty()) {
        std::string names;
        for (const std::string& name : alive)
            names += (names.empty() ? "" : ", ") + name;
        AfxMessageBox("The previous run has not ended yet (still running: " + names +
                          ").\nWait a moment, then press Go again.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Left set by a Stop or a failed Go; no thread waits on it any more.
    m_pStopEvent->ResetEvent();
    // A done event left signaled by the last run would make Stop take a new thread for ended while
    // it is still working. Resetting them is correct here because the check above found no thread
    // alive.
    for (CEvent* event : {&m_evAdcpDone, &m_evRawEnsReady, &m_evNmeaDone, &m_evNmeaRawReady, &m_evNavReady,
                          &m_evScreenNavDone, &m_evEnsReady, &m_evScreenAdcpDone, &m_evEnxReadyShort,
                          &m_evEnxReadyLong, &m_evXformDone, &m_evShortAvgDone, &m_evLongAvgDone,
                          &m_evSpeedLogNetDone, &m_evBinaryNetDone, &m_evAsciiNetDone, &m_evNmeaNetDone[0],
                          &m_evNmeaNetDone[1], &m_evNmeaNetDone[2], &m_evRawViewDone, &m_evShortViewDone,
                          &m_evLongViewDone})
        event->ResetEvent();
    ResetEndOfData();
    ResetRecordingAlarm();
    m_bStopRequested = false;

    COptions& o = *m_pOptions;
    // Ports plugged in since the options were read count.
    o.m_CommPP.EnumerateSerialPorts();
    // Done before Validate, like the port listing, so that the options are judged against the
    // ports and folders as they are now.
    o.CreateMissingDefaultRecordingFolders();
    if (!o.Validate())
        return;
    if (IsAdcpSimulation(o.AdcpSimCollectionType) || o.NMEAFakeDataEnable)
        AfxMessageBox(kSimulationWarning, MB_OK);
    if (o.m_RecSetup.RecordingDisabled == 1)
        AfxMessageBox(kRecordingDisabledWarning, MB_OK);
    CWaitCursor wait;

    const bool reprocess = IsReprocessing();
    // This one name object serves the whole run. Later steps change its extension, and for backup
    // copies its directory, just before they use it, so no step may count on the extension left by
    // another.
    m_deployFileName.SetDirectory(o.GetFileRecordPath());
    m_deployFileName.SetName(o.DeploymentName);
    m_deployFileName.SetDeploymentNumber(o.DeploymentNumber);
    m_deployFileName.SetSequenceNumber(0);
    m_deployFileName.SetExtension(LoadStringText(IDS_EXT_ENR));
    m_deployFileName.SetUseDate(o.UseDateInFilenames != 0);
    if (reprocess) {
        // The stamp of the collection being reprocessed.
        const CDeployFileName optionFile(o.m_strFileName);
        // A name that does not parse offers no stamp to take over.
        if (optionFile.IsParsed())
            m_deployFileName.UseDateStamp(optionFile.GetDateStamp());
    } else {
        m_deployFileName.SetDateStamp();
    }
    m_bNavInputEnded = false;
    m_bNmeaInputEnded = false;
    m_nMaxFileSize = MaxFileSizeBytes(o.MaximumFileSize);

    // The name is passed by reference: the search may move its numbers on and may switch its date
    // stamp off.
    if (!FindUnusedDeploymentNumber(m_deployFileName)) {
        AfxMessageBox(LoadStringText(reprocess ? IDS_NO_RAW_DATA_FILES : IDS_NO_UNUSED_DEPLOYMENT_NUMBER), MB_OK);
        return;
    }

    char number[16];
    // Comes after the search because the number in the options may have been advanced there.
    std::snprintf(number, sizeof number, " %03d", o.DeploymentNumber);
    SetDeploymentTitle(o.DeploymentName + number);
    if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
        if (CMDIChildWnd* active = main->MDIGetActive())
            active->OnUpdateFrameTitle(TRUE);

    // A log that cannot be opened ends Go here, while there are still no threads to stop.
    if (!OpenIoLogs())
        return;

    IChildFrame* frame = GetChildFrame();
    if (reprocess && frame)
        frame->SetProcessingText("Initializing . . .");

    // Written after the number is settled, so the saved options carry the deployment number that
    // the data files use.
    SaveDeploymentOptions();

    if (m_pAdcpLogWnd)
        m_pAdcpLogWnd->Clear();
    if (m_pNmeaLogWnd)
        m_pNmeaLogWnd->Clear();

    try {
        StartThreads();
    } catch (const GoFailure& failure) {
        // The threads that did start end by themselves; Stop collects them.
        m_pStopEvent->SetEvent();
        // Stays set together with the stop event until a Stop finds everything ended or the next
        // Go clears both.
        m_bStopRequested = true;
        AfxMessageBox(failure.text, MB_OK);
    }

    if (m_bConnected)
        StartDisplays(frame);
}

BOOL CSerialDoc::FindUnusedDeploymentNumber(CDeployFileName& name)
{
    // For a collection, moves the deployment number on until no file carries it. For reprocessing,
    // the deployment number is fixed: its raw files must exist, and the reprocess number is moved
    // on instead.
    const bool reprocess = IsReprocessing();
    // The folder and the deployment name are taken as they stand; only the
    // stamp and the numbers are patterns.
    auto anyFile = [&name](const std::string& tail) {
        // The stamp is a wildcard here, so a deployment number counts as taken whatever the date
        // in the file name.
        return AnyFileMatches(name.GetDirectory(), name.GetName(),
                              name.GetDateWildcard() + name.GetDeploymentText() + tail);
    };
    const std::string rawData = "_??????." + LoadStringText(IDS_EXT_ENR);
    if (reprocess && !anyFile(rawData)) {
        // The collection may have been recorded without date stamps.
        if (!name.GetUseDate())
            return FALSE;
        // The switch stays in the caller's name, so the files of this run are written without a
        // stamp as well.
        name.SetUseDate(false);
        if (!anyFile(rawData))
            return FALSE;
    }

    bool advanced = false;
    BOOL found = FALSE;
    for (;;) {
        // Any extension counts, so a log or options file alone is enough to occupy a number. If
        // files of deployments 3 and 4 exist and the search starts at 3, it stops at 5.
        if (!anyFile(reprocess ? "_" + name.GetReprocessText() + "_??????.*" : std::string("_??????.*"))) {
            found = TRUE;
            break;
        }
        if (!reprocess) {
            // False means the numbers have run out; `found` is still FALSE and Go is given up.
            if (!name.NextDeploymentNumber()) {
                AfxMessageBox(FormatText("All deployment numbers are used for '%s'. \nTry changing the deployment "
                                         "name or path.",
                                         (name.GetDirectory() + name.GetName()).c_str()),
                              MB_OK);
                break;
            }
            advanced = true;
        } else if (!name.NextReprocessNumber()) {
            AfxMessageBox(FormatText("All reprocess numbers have been used for '%s'. \nTry changing the path.",
                                     (name.GetDirectory() + name.GetName()).c_str()),
                          MB_OK);
            break;
        }
    }
    // Written back so that the title, the saved options and the next Go use the number found.
    if (!reprocess && advanced)
        m_pOptions->DeploymentNumber = name.GetDeploymentNumber();
    return found;
}

bool CSerialDoc::OpenIoLogs()
{
    // The previous logs are let go first. With recording disabled both pointers then stay null,
    // and AddNmeaLogLine, which requires the main log, does nothing for the whole run.
    m_pIoLog.reset();
    m_pIoLogBackup.reset();
    COptions& o = *m_pOptions;
    if (o.m_RecSetup.RecordingDisabled == 1)
        return true;
    std::string header = "I/O log for ";
    if (const COstrelApp* app = GetOstrelApp())
        header += app->GetProductName() + " " + app->GetVersion();

    m_deployFileName.SetExtension(LoadStringText(IDS_EXT_LOG));
    auto open = [&](std::unique_ptr<CIoLogFile>& log) {
        // The log opens its file for every line; a folder that takes no file
        // (or a name that holds no plain file) is found here, before any
        // thread relies on the log.
        const std::string path = m_deployFileName.BuildFullPath();
        if (!OpenRegularFileForWriting(path)) {
            AfxMessageBox(LoadStringWithArgument(IDS_ERROR_OPENING_FILE, path), MB_OK);
            return false;
        }
        // The log is given the name as it stands now, so the directory and extension must be set
        // before `open` is called.
        log = std::make_unique<CIoLogFile>(m_deployFileName, m_nMaxFileSize, header);
        return true;
    };
    if (!open(m_pIoLog))
        return false;
    if (o.EnableDualRecordDir == 1) {
        m_deployFileName.SetDirectory(o.GetFileRecordBackupPath());
        const bool opened = open(m_pIoLogBackup);
        // Restored before the result is looked at; otherwise a failure would leave the shared name
        // pointing at the backup folder.
        m_deployFileName.SetDirectory(o.GetFileRecordPath());
        if (!opened) {
            // Both logs or none: a missing backup also gives up the main log, and Go stops.
            m_pIoLog.reset();
            return false;
        }
    }
    return true;
}

void CSerialDoc::SaveDeploymentOptions()
{
    COptions& o = *m_pOptions;
    if (o.m_RecSetup.RecordingDisabled == 1)
        return;
    // A reprocessing run saves its options under another extension, which keeps it from writing
    // over the options file of the collection it reads.
    m_deployFileName.SetExtension(LoadStringText(IsReprocessing() ? IDS_EXT_KSP : IDS_EXT_KSO));
    o.SaveDeploymentFile(m_deployFileName.BuildFullPath());
    if (o.EnableDualRecordDir == 1) {
        m_deployFileName.SetDirectory(o.GetFileRecordBackupPath());
        o.SaveDeploymentFile(m_deployFileName.BuildFullPath());
        // The threads started next take their file names from this object, so it has to point at
        // the main folder again.
        m_deployFileName.SetDirectory(o.GetFileRecordPath());
    }
}

bool CSerialDoc::AnyNmeaInputEnabled() const
{
    const COptions& o = *m_pOptions;
    // Looks at the enable flags alone; whether a port really exists is not tested here.
    return o.NmeaNavComEnable || o.NmeaRPHComEnable || o.Nmea3ComEnable || o.NmeaNavEthernetEnable ||
           o.NmeaRphEthernetEnable || o.Nmea3EthernetEnable;
}

void CSerialDoc::StartThreads()
{
    // Starts the inputs before the stages that work on their data. Each success sets its flag at
    // once, so that after a throw Stop knows which threads to wait for.
    COptions& o = *m_pOptions;
    const bool reprocess = IsReprocessing();

    if (o.UserDurlinEnable) {
        // The user exit gets the full path of the file type chosen for it. The extension set here
        // is temporary.
        m_deployFileName.SetExtension(UserExitExtension(o.UserDurlinFileType));
        PrepareUserExit(o.UserDurlinPath, m_deployFileName.BuildFullPath(), o.UserDurlinUpdateInterval);
    }

    const bool nmeaInput = AnyNmeaInputEnabled();
    if (!nmeaInput) {
        // Reprocessing shows the input as running even with none configured, as no live input
        // takes part in it.
        SetNavState(reprocess ? INPUT_STATE_RUNNING : INPUT_STATE_NOT_CONFIGURED);
    } else if (reprocess) {
        SetNavState(INPUT_STATE_RUNNING);
    } else if (CreateNmeaInputThread()) {
        // Ready and running exclude each other; Stop makes the input ready again once the thread
        // has ended.
        m_bNmeaReady = FALSE;
        m_bNmeaRunning = true;
        m_bConnected = TRUE;
        SetNavState(o.NMEAFakeDataEnable ? INPUT_STATE_SIMULATED : INPUT_STATE_RUNNING);
    } else {
        SetNavState(INPUT_STATE_FAILED);
        throw GoFailure{"Initialization failure: [NMEA Input]!"};
    }

    const bool adcpInput = o.IsAdcpComPortValid() || o.AdcpEthernetEnable || o.AdcpSimCollectionType == ADCP_SIM_FILE;
    if (!adcpInput) {
        SetAdcpState(reprocess ? INPUT_STATE_RUNNING : INPUT_STATE_NOT_CONFIGURED);
    } else if (reprocess) {
        SetAdcpState(INPUT_STATE_RUNNING);
    } else if (CreateAdcpThread()) {
        m_bConnected = TRUE;
        m_bAdcpReady = FALSE;
        // Two flags on purpose. Stop clears this one even when the thread overruns its limit,
        // while m_bAdcpAlive stays set until the done event has been seen.
        m_bAdcpRunning = true;
        m_bAdcpAlive = true;
        SetAdcpState(IsAdcpSimulation(o.AdcpSimCollectionType) ? INPUT_STATE_SIMULATED : INPUT_STATE_RUNNING);
    } else {
        SetAdcpState(INPUT_STATE_FAILED);
        throw GoFailure{"Initialization failure: [Adcp Input]!"};
    }

    // A run with NMEA input alone skips this whole block and has no ADCP screening, transformation
    // or averaging.
    if (m_bAdcpRunning || reprocess) {
        if (!CreateScreenAdcpThread())
            throw GoFailure{"Initialization failure: [Adcp Screen]!"};
        m_bScreenAdcpRunning = true;
        // No input thread runs when reprocessing, so the screening thread is what makes the run
        // count as connected.
        if (reprocess)
            m_bConnected = TRUE;

        // The later stages are optional: a stage that cannot start has shown
        // why, and the run goes on without it. Each deletes itself once
        // started and is not touched again.
        auto* xform = new CXformThread;
        if (xform->Create("XFORM", GetNotifyWnd(), m_pStopEvent.get(), &m_evXformDone, m_deployFileName, this)) {
            m_bXformRunning = true;
        } else {
            // Deleted by hand on failure only; a started stage deletes itself, and a second delete
            // would free it twice.
            delete xform;
        }
        auto* shortAvg = new CSTAvgThread;
        if (shortAvg->Start("STAVG", GetNotifyWnd(), m_pStopEvent.get(), &m_evShortAvgDone, m_deployFileName,
                            this)) {
            m_bShortAvgRunning = true;
        } else {
            delete shortAvg;
        }
        auto* longAvg = new CLTAvgThread;
        if (longAvg->Start("LTAVG", GetNotifyWnd(), m_pStopEvent.get(), &m_evLongAvgDone, m_deployFileName,
                           this)) {
            m_bLongAvgRunning = true;
        } else {
            delete longAvg;
        }
    }

    // Navigation screening needs something to read: a running NMEA input, or a reprocessing run
    // whose options enable one.
    if (m_bNmeaRunning || (reprocess && nmeaInput)) {
        if (!CreateScreenNavThread()) {
            SetNavState(INPUT_STATE_FAILED);
            throw GoFailure{"CSerialDoc::OnConnect:***CScreenNav create failed!\n"};
        }
        m_bScreenNavRunning = true;
    }
}

void CSerialDoc::StartDisplays(IChildFrame* frame)
{
    if (!frame)
        return;
    const FileOpenMode mode{FOM_READ | FOM_BINARY, 0, m_nMaxFileSize};
    auto start = [&](int kind, UINT extension, CEvent& done, std::atomic<bool>& alive, const char* failure,
                     COstrelDoc* doc) {
        // Works on a copy, so the changed extension and naming type do not reach the shared name.
        CDeployFileName name = m_deployFileName;
        name.SetExtension(LoadStringText(extension));
        if (kind == VIEW_KIND_RAW && name.GetNamingType() == DEPLOY_NAME_REPROCESS)
            name.SetNamingType(DEPLOY_NAME_COLLECT);
        // The flag is set for a started feed only, because Stop waits on the done event of each
        // flagged feed. A display that cannot start costs a message, not the run.
        if (frame->StartViewThread(kind, m_pStopEvent.get(), &done, name, mode, doc))
            alive = true;
        else
            AfxMessageBox(failure, MB_OK);
    };
    if (IsReprocessing()) {
        // Without the document, so that this feed never starts the user exit.
        start(VIEW_KIND_SHORT, IDS_EXT_ENS, m_evShortViewDone, m_bShortViewAlive,
              "Could not start the short average profile display", nullptr);
        return;
    }
    start(VIEW_KIND_RAW, IDS_EXT_ENR, m_evRawViewDone, m_bRawViewAlive, "Could not start the raw profile display",
          this);
    start(VIEW_KIND_SHORT, IDS_EXT_STA, m_evShortViewDone, m_bShortViewAlive,
          "Could not start the short average profile display", this);
    start(VIEW_KIND_LONG, IDS_EXT_LTA, m_evLongViewDone, m_bLongViewAlive,
          "Could not start the long average profile display", this);
    // Sent after all three starts, so the views are told once and not for each feed.
    UpdateAllViews(nullptr, HINT_DISPLAYS_STARTED);
}

bool CSerialDoc::CreateNmeaInputThread()
{
    COptions& o = *m_pOptions;
    NavDeviceCreateArgs args;
    args.threadName = "NMEA_IN";
    args.ownerWnd = GetNotifyWnd();
    args.stopEvent = m_pStopEvent.get();
    args.doneEvent = &m_evNmeaDone;
    args.rawFileName = m_deployFileName;
    args.backupDirectory = o.GetFileRecordBackupPath();
    args.backup = o.EnableDualRecordDir == 1;
    args.noRecord = o.m_RecSetup.RecordingDisabled == 1;
    args.document = this;
    bool anyInput = false;
    // Each channel may have a serial port, a network connection, both or neither, hence the two
    // separate tests. Index 0 is the channel COMM_NMEA1, and the same index picks the matching
    // done event.
    for (int i = 0; i < NAV_PORT_COUNT; ++i) {
        const COMM_CHANNEL& channel = o.m_CommPP.m_Channel[COMM_NMEA1 + i];
        if (channel.m_bSerialEnable) {
            SerialPortSettings serial;
            serial.m_strPortName = channel.m_strPortName;
            serial.m_dwBaudRate = channel.m_nBaudRate;
            serial.m_nParity = channel.m_nParity;
            serial.m_nStopBits = channel.m_nStopBits;
            serial.m_nDataBits = static_cast<int>(channel.m_nDataBits);
            serial.m_dwInQueue = 2096;
            serial.m_dwOutQueue = 128;
            args.serial[i] = serial;
            anyInput = true;
        }
        if (channel.m_bNetEnable) {
            CIOSocketSettings network;
            network.m_nConnectionType = channel.m_nConnectionType;
            network.m_nServiceType = channel.m_nServiceType;
            network.m_strHost = channel.m_strIpAddress;
            network.m_nPort = static_cast<WORD>(channel.m_nIpPort);
            network.m_nTimeout = 1000;
            network.m_bRaw = false;
            // The connection ends on the same stop event as the threads, but reports its end
            // through an event of its own, which StageSlots lists per channel.
            network.m_pStopEvent = m_pStopEvent.get();
            network.m_pThreadsEndedEvent = &m_evNmeaNetDone[i];
            args.network[i] = network;
            anyInput = true;
        }
    }
    // An input enabled in the options but with no enabled channel is a failure, which StartThreads
    // reports.
    if (!anyInput)
        return false;

    auto* device = new CNavDevice;
    // Set before Create, which starts the thread that works with these values.
    device->SetNoDataTimeout(static_cast<int>(o.NoDataTimeout));
    device->SetAutoOpen(o.AutoOpen != FALSE);
    device->SetNumDisplayedOnErrRecovery(o.NumNmeaDisplayedOnErrRecovery);
    if (!device->Create(args)) {
        delete device;
        return false;
    }
    // Started: the device deletes itself at the end of the run.
    CNavDevice::NameSimulatedPorts();
    // A borrowed pointer, not to be deleted here. It is dropped at Stop or once the input thread
    // is known to have ended.
    m_pNavDevice = device;
    return true;
}

bool CSerialDoc::CreateAdcpThread()
{
    COptions& o = *m_pOptions;
    m_pStopEvent->ResetEvent();
    m_deployFileName.SetExtension(LoadStringText(IDS_EXT_ENR));
    AdcpCreateArgs args;
    args.name = "ADCP";
    args.ownerWnd = GetNotifyWnd();
    args.stopEvent = m_pStopEvent.get();
    args.doneEvent = &m_evAdcpDone;
    // Data simulated from a file takes no serial port, even when a valid one is configured.
    if (o.AdcpSimCollectionType != ADCP_SIM_FILE && o.IsAdcpComPortValid()) {
        SerialPortSettings serial;
        serial.m_strPortName = o.AdcpComPortName;
        serial.m_dwBaudRate = o.AdcpComBaudRate;
        serial.m_nParity = o.AdcpComParity;
        serial.m_nStopBits = o.AdcpComStopBits;
        serial.m_nDataBits = static_cast<int>(o.AdcpComDataBits);
        serial.m_dwInQueue = 4096;
        serial.m_dwOutQueue = 1024;
        args.serial = serial;
    }
    args.deployFileName = m_deployFileName;
    args.doc = this;
    // The raw stage feeds the ASCII output when the options make it its source.
    args.asciiOutput = CAsciiStageOutput::MakeIfWanted(*this);
    auto* adcp = new CAdcp;
    if (adcp->Create(std::move(args)))
        return true; // deletes itself at the end of the run
    delete adcp;
    // What did start (NMEA_IN) is collected before Go reports the failure.
    OnConnectClose();
    return false;
}

bool CSerialDoc::CreateScreenAdcpThread()
{
    auto* thread = new CScreenAdcp;
    if (thread->Create("SCREEN_ADCP", GetNotifyWnd(), m_pStopEvent.get(), &m_evScreenAdcpDone, m_deployFileName,
                       this))
        return true;
    delete thread;
    return false;
}

bool CSerialDoc::CreateScreenNavThread()
{
    const COptions& o = *m_pOptions;
    // For reprocessing and simulated data the port does not have to exist on this computer, so the
    // enable flag is enough. A live run also demands a valid port, unless the channel comes over
    // the network.
    const bool anyPortWill = IsReprocessing() || o.NMEAFakeDataEnable;
    const bool used[NAV_PORT_COUNT] = {
        o.NmeaNavEthernetEnable || (anyPortWill ? o.NmeaNavComEnable != FALSE : o.IsNmeaNavComPortValid()),
        o.NmeaRphEthernetEnable || (anyPortWill ? o.NmeaRPHComEnable != FALSE : o.IsNmeaRphComPortValid()),
        o.Nmea3EthernetEnable || (anyPortWill ? o.Nmea3ComEnable != FALSE : o.IsNmea3ComPortValid()),
    };
    auto* thread = new CScreenNav;
    // Only a live NMEA input can fall silent.
    if (m_bNmeaRunning)
        thread->SetNavMonitoring(static_cast<int>(o.NoDataTimeout));
    if (!thread->Create("SCREEN_NAV", GetNotifyWnd(), m_pStopEvent.get(), &m_evScreenNavDone, m_deployFileName,
                        this, used[0], used[1], used[2])) {
        delete thread;
        return false;
    }
    return true;
}

void CSerialDoc::SetAdcpState(int state)
{
    // If the main window is missing or of another type, the state is dropped without a message.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->m_nAdcpState = state;
}

void CSerialDoc::SetNavState(int state)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->m_nNavState = state;
}

// --- Stop ---

void CSerialDoc::OnConnectClose()
{
    // Also called when the ADCP input fails to start and when the document closes, so any subset
    // of the threads may be running. Every wait has a limit, and the waits follow one another, so
    // a stuck thread delays Stop by its own limit and then the rest goes on.
    const COptions& o = *m_pOptions;
    const bool reprocess = IsReprocessing();
    if (o.ADCPSetupMethod == ADCP_SETUP_MONITOR)
        AfxMessageBox("Note: data collection halted, ADCP remains actively pinging", MB_OK);
    CWaitCursor wait;

    if (m_pNavDevice) {
        CNavDevice::StopSimulatedPorts();
        // Forgotten before the stop event is set: from then on the device may delete itself at any
        // moment.
        m_pNavDevice = nullptr;
    }
    IChildFrame* frame = GetChildFrame();
    if (reprocess && frame)
        frame->SetProcessingText("Closing . . .");
    // One signal reaches all threads at once; the waits below then merely collect them one by one.
    if (!m_pStopEvent->SetEvent())
        AfxMessageBox("OnCloseDoc::Could not set stop event!", MB_OK);
    m_bStopRequested = true;

    auto feed = [&](int kind, CEvent& done, std::atomic<bool>& alive) {
        // The flag is tested first because a feed that was not started does not signal its event
        // and would cost the full wait. After a timeout the flag stays, and the views are left as
        // they are.
        if (alive && WaitForSingleObject(&done, STOP_WAIT_VIEW_FEED_MS) == WAIT_OBJECT_0) {
            alive = false;
            if (frame)
                frame->ResetViews(kind);
        }
    };
    // Only the feeds that started can end; a reprocessing run has the
    // short-term one alone.
    feed(VIEW_KIND_RAW, m_evRawViewDone, m_bRawViewAlive);
    feed(VIEW_KIND_SHORT, m_evShortViewDone, m_bShortViewAlive);
    feed(VIEW_KIND_LONG, m_evLongViewDone, m_bLongViewAlive);
    // The next collection derives its chart scales afresh.
    if (m_bConnected && !reprocess && frame)
        frame->SetScalesFromData(FALSE);

    if (m_bNmeaRunning) {
        // After a timeout the flag stays set, and with it the document stays connected, so Stop
        // can be tried again.
        if (WaitForSingleObject(&m_evNmeaDone, STOP_WAIT_NMEA_MS) == WAIT_OBJECT_0) {
            m_bNmeaRunning = false;
            m_bNmeaReady = TRUE;
            SetNavState(INPUT_STATE_IDLE);
        } else {
            SetNavState(INPUT_STATE_FAILED);
        }
    } else {
        SetNavState(INPUT_STATE_IDLE);
    }

    // The results are not needed here: a stage that overruns keeps its flag, and HasLiveThreads
    // finds it below.
    for (const ThreadSlot& slot : StageSlots())
        if (slot.alive->load())
            WaitForThread(slot, slot.stopWaitMs);

    // The second flag makes a repeated Stop wait again for an ADCP thread that overran the first
    // one.
    if (m_bAdcpRunning || m_bAdcpAlive) {
        const bool ended = WaitForSingleObject(&m_evAdcpDone, STOP_WAIT_ADCP_MS) == WAIT_OBJECT_0;
        m_bAdcpAlive = !ended;
        SetAdcpState(ended ? INPUT_STATE_IDLE : INPUT_STATE_FAILED);
        m_bAdcpRunning = false;
        m_bAdcpReady = TRUE;
    } else {
        SetAdcpState(INPUT_STATE_IDLE);
    }
    ForgetEndedThreads();

    // A thread past its limit still runs on the stop event and the logs.
    const bool allEnded = !HasLiveThreads();
    // Resetting the event while a thread is still alive could make it miss the signal and run on.
    if (allEnded && !m_pStopEvent->ResetEvent())
        AfxMessageBox("CSerialDoc::OnConnectClose: Could not reset stop event!", MB_OK);
    // The ADCP flag is clear by now, so a late NMEA input is what keeps the document connected.
    // With a late stage, Go can be enabled again, and OnConnect then names the thread that is
    // still running.
    if (!m_bAdcpRunning && !m_bNmeaRunning)
        m_bConnected = FALSE;
    if (allEnded) {
        m_pIoLog.reset();
        m_pIoLogBackup.reset();
    }
    if (reprocess && frame)
        frame->SetProcessingText("Done!");
    // Otherwise the request stays in force for the threads that are still ending.
    if (allEnded)
        m_bStopRequested = false;
}

// --- The threads of a run ---

std::vector<CSerialDoc::ThreadSlot> CSerialDoc::StageSlots()
{
    // The slots point at the document's own flags and events, so they show the current state and
    // may not outlive the document. The names are those shown to the user when Go is refused, and
    // Stop waits in this order.
    return {
        {"SCREEN_ADCP", &m_bScreenAdcpRunning, &m_evScreenAdcpDone, STOP_WAIT_STAGE_MS},
        {"SCREEN_NAV", &m_bScreenNavRunning, &m_evScreenNavDone, STOP_WAIT_STAGE_MS},
        {"XFORM", &m_bXformRunning, &m_evXformDone, STOP_WAIT_STAGE_MS},
        {"STAVG", &m_bShortAvgRunning, &m_evShortAvgDone, STOP_WAIT_AVERAGE_MS},
        {"LTAVG", &m_bLongAvgRunning, &m_evLongAvgDone, STOP_WAIT_AVERAGE_MS},
        {"ASCII network output", &m_bAsciiNetRunning, &m_evAsciiNetDone, STOP_WAIT_NETWORK_MS},
        {"binary network output", &m_bBinaryNetRunning, &m_evBinaryNetDone, STOP_WAIT_NETWORK_MS},
        {"speed-log network output", &m_bSpeedLogNetRunning, &m_evSpeedLogNetDone, STOP_WAIT_NETWORK_MS},
        {"NMEA 1 network input", &m_bNmeaNetRunning[0], &m_evNmeaNetDone[0], STOP_WAIT_NETWORK_MS},
        {"NMEA 2 network input", &m_bNmeaNetRunning[1], &m_evNmeaNetDone[1], STOP_WAIT_NETWORK_MS},
        {"NMEA 3 network input", &m_bNmeaNetRunning[2], &m_evNmeaNetDone[2], STOP_WAIT_NETWORK_MS},
    };
}

std::vector<CSerialDoc::ThreadSlot> CSerialDoc::AllSlots()
{
    // The same order in which Stop waits: display feeds, NMEA input, stages, ADCP. A new thread
    // needs a slot in one of the two lists, or Go and closing the document will not notice it.
    std::vector<ThreadSlot> all = {
        {"RawVwThd", &m_bRawViewAlive, &m_evRawViewDone, STOP_WAIT_VIEW_FEED_MS},
        {"ShortVwThd", &m_bShortViewAlive, &m_evShortViewDone, STOP_WAIT_VIEW_FEED_MS},
        {"LongVwThd", &m_bLongViewAlive, &m_evLongViewDone, STOP_WAIT_VIEW_FEED_MS},
        {"NMEA_IN", &m_bNmeaRunning, &m_evNmeaDone, STOP_WAIT_NMEA_MS},
    };
    for (const ThreadSlot& slot : StageSlots())
        all.push_back(slot);
    // Uses the alive flag, since m_bAdcpRunning is cleared even when the thread has overrun its
    // limit.
    all.push_back({"ADCP", &m_bAdcpAlive, &m_evAdcpDone, STOP_WAIT_ADCP_MS});
    return all;
}

bool CSerialDoc::WaitForThread(const ThreadSlot& slot, DWORD ms)
{
    // A limit of 0 just polls and INFINITE waits to the end. On a timeout the flag is left set, so
    // the thread still counts as alive.
    if (WaitForSingleObject(slot.done, ms) != WAIT_OBJECT_0)
        return false;
    slot.alive->store(false);
    return true;
}

bool CSerialDoc::HasLiveThreads() const
{
    // The slots hold non-const pointers, hence the cast; nothing is changed through them here.
    auto* self = const_cast<CSerialDoc*>(this);
    for (const ThreadSlot& slot : self->AllSlots())
        if (slot.alive->load())
            return true;
    return false;
}

std::vector<std::string> CSerialDoc::CollectEndedThreads()
{
    // Remembered now because the loop clears this flag through its slot as soon as the input is
    // found ended.
    const bool nmeaWasRunning = m_bNmeaRunning;
    std::vector<std::string> alive;
    // Polls without waiting, so pressing Go does not block; whatever is still busy is returned by
    // name.
    for (const ThreadSlot& slot : AllSlots())
        if (slot.alive->load() && !WaitForThread(slot, 0))
            alive.push_back(slot.name);
    ForgetEndedThreads();
    if (!alive.empty())
        return alive;
    // What Stop would have done once the threads had ended.
    if (m_bAdcpRunning) {
        m_bAdcpRunning = false;
        m_bAdcpReady = TRUE;
    }
    if (nmeaWasRunning)
        m_bNmeaReady = TRUE;
    m_bConnected = FALSE;
    m_pIoLog.reset();
    m_pIoLogBackup.reset();
    return alive;
}

void CSerialDoc::ForgetEndedThreads()
{
    // The flag is cleared once the input has ended, and by then the device may already have
    // deleted itself.
    if (!m_bNmeaRunning)
        m_pNavDevice = nullptr;
}

void CSerialDoc::WaitForLiveThreads()
{
    // With nothing alive, the events, flags and logs are left untouched.
    if (!HasLiveThreads())
        return;
    // Every thread ends on the stop event; none may outlive the document.
    m_pStopEvent->SetEvent();
    m_bStopRequested = true;
    // Blocks until the slowest thread has ended. Giving up after a limit would let a thread go on
    // using a destroyed document.
    for (const ThreadSlot& slot : AllSlots())
        if (slot.alive->load())
            WaitForThread(slot, INFINITE);
    ForgetEndedThreads();
    m_bAdcpRunning = false;
    m_bConnected = FALSE;
    m_pIoLog.reset();
    m_pIoLogBackup.reset();
    // Reset after the last wait, not before, so that no thread misses the signal.
    m_pStopEvent->ResetEvent();
    m_bStopRequested = false;
}

bool CSerialDoc::ConsumeEndOfData()
{
    // Works once per arming: the first call takes the mark and gets true, further calls get false
    // until it is armed again.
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
    // A backup source counts only when it is enabled. A heading source of 4 does not need
    // navigation by itself, but a tilt source of 4 in the test below does.
    if (IsNavPortHeadingSource(o.HeadingSource) ||
        (o.EnableBackupHeadingSource && IsNavPortHeadingSource(o.BackupHeadingSource)))
        return true;
    return IsNavPortTiltSource(o.TiltSource) || (o.EnableBackupTiltSource && IsNavPortTiltSource(o.BackupTiltSource));
}

// The leading :: is needed, as the member of the same name would otherwise hide the free function.
// The log pointers may be null, for instance before the first Go or with recording disabled.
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
    // Without a window the answer is true, as if it were already shown.
    return !m_pAdcpLogWnd || m_pAdcpLogWnd->IsShown();
}

void CSerialDoc::ShowNmeaLog(BOOL show)
{
    if (m_pNmeaLogWnd)
        m_pNmeaLogWnd->Show(show);
}

void CSerialDoc::LogNmeaSourceSwitch(int item, LONG source, LONG expired)
{
    // The item indexes the text table, so anything outside it is ignored.
    if (item < 0 || item >= NAV_ITEMS)
        return;
    std::string text = kNavItemText[item];
    // Item 1, expired and from the backup, reads "VTG data is now unavailable from its backup
    // source". Any source other than the backup is worded as the primary one.
    text += expired ? "is now unavailable " : "can now be read ";
    text += source == NAV_SOURCE_BACKUP ? "from its backup source" : "from its primary source";
    AddNmeaLogLine(text);
}

void CSerialDoc::LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber)
{
    // Indexed by `chosen`, so the order has to follow the NAV_CHOSEN values; the test below keeps
    // the index inside the table.
    static const char* const kChosen[] = {"NO ", "BACKUP ", "PRIMARY "};
    if (item < 0 || item >= NAV_ITEMS || chosen < NAV_CHOSEN_NONE || chosen > NAV_CHOSEN_PRIMARY)
        return;
    char number[24];
    // The cast makes the argument fit %ld whatever type LONG is. Even a 64-bit value needs 21
    // bytes with its sign and end mark, so 24 are enough.
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(ensembleNumber));
    // With the backup chosen for item 0 from ensemble 120, this gives "BACKUP GGA data will be
    // stored in the NAV field starting with ens 120".
    AddNmeaLogLine(std::string(kChosen[chosen]) + kNavItemText[item] +
                   "will be stored in the NAV field starting with ens " + number);
}

void CSerialDoc::AddNmeaLogLine(const std::string& text)
{
    // Needs the window and an open log together, so messages outside a recorded run are dropped.
    if (!m_pNmeaLogWnd || !m_pIoLog)
        return;
    // A change of source opens the window even if the user had hidden it.
    m_pNmeaLogWnd->Show(TRUE);
    // The line end is added for the window alone; the log is given the bare text.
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
    // If nothing was loaded, the units and scales on display stay as they are.
    if (!m_pOptions->Load())
        return;
    RefreshDeploymentInfo();
    // The units come first, then the scales that go with them, and the views are told last, so
    // that they redraw with both in place.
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
    // Shared by all documents, so while one has the sheet open the command does nothing in the
    // others either.
    g_editingOptions = true;
    const bool ok = sheets->Edit(*m_pOptions);
    g_editingOptions = false;
    // The title text and the ready flags depend on the options, so they are worked out again after
    // an accepted edit.
    if (ok)
        RefreshDeploymentInfo();
}

void CSerialDoc::OnOptionsSaveAs()
{
    m_pOptions->SaveAs();
}

void CSerialDoc::OnProcessingSettings()
{
    // While the ADCP screening runs, the options are in use, so the command leads to OnOptionsView
    // instead of the editor.
    if (!m_bScreenAdcpRunning)
        OnOptionsEdit();
    else
        OnOptionsView();
}
