/*
 * Runs the acquisition side of a collection run as a state machine on its own thread. Create opens
 * the raw files and either a replay file or the instrument link, then starts the thread; Run calls
 * one handler per turn, and the handler picks the next state. A live run goes through setup,
 * opening, wake-up and configuration, then circles through pinging, reading and recording, with a
 * missing-data check between polls that can lead back to a wake-up or a full setup. A replay stays
 * in a single state. The handlers share m_pEns, the ensemble buffer owned by the link or the
 * reader, and pass follow-up states through m_nNextState.
 */
#include "input/Adcp.h"

#include "core/BottomTrack.h"
#include "core/Constants.h"
#include "core/DataKind.h"
#include "core/DataQueue.h"
#include "core/EnsTime.h"
#include "core/EnsembleTimeRecord.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/RunDocument.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "input/EnsComHost.h"
#include "input/EnsComIO.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/MessageBox.h"
#include "platform/SerialPort.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>

namespace {

// The ensemble number of the first profile set's variable leader, else of
// the second's; 0 without either.
DWORD EnsembleNumberOf(CEns& ens)
{
    CVariableLeader first(TRUE);
    CVariableLeader second(FALSE);
    ens >> first >> second;
    // A present first leader wins even when its number is 0, so a result of 0 does not prove that
    // both leaders are missing.
    if (first.IsPresent())
        return first.GetEnsembleNumber();
    return second.GetEnsembleNumber();
}

constexpr BYTE FAKE_PERCENT_GOOD = 100;
constexpr int ENSEMBLES_TO_HIDE_LOG = 2;

// What every failure of Create shows before its own text.
constexpr const char* kCreateFailure = "CAdcp::Create: ";

} // namespace

CAdcp::CAdcp() = default;

CAdcp::~CAdcp()
{
    FreeDevices();
}

// --- Creating ---

bool CAdcp::Create(AdcpCreateArgs args)
{
    std::string error;
    // CreateDevices moves only the ASCII output out of args, so the name, window and events are
    // still there for Start, which is tried only when the devices opened.
    bool ok = CreateDevices(args, error);
    if (ok && !Start(args.name, args.ownerWnd, args.stopEvent, args.doneEvent)) {
        error = FormatText("Can't create thread (%s)!", args.name.c_str());
        ok = false;
    }
    if (!ok) {
        AfxMessageBox(kCreateFailure + error);
        // A failure can come after some devices were opened, so whatever exists by now is released
        // here.
        FreeDevices();
        return false;
    }
    // From here on the thread owns (and may already have deleted) the object.
    return true;
}

bool CAdcp::CreateDevices(AdcpCreateArgs& args, std::string& error)
{
    // Checked first because the later steps reach their options through the document. FreeDevices
    // does not need one, so the failure path works without it.
    if (!args.doc) {
        error = "No document";
        return false;
    }
    // Must precede IsRecording, OpenSimulation and OpenLink, which read the options through
    // GetOwnerDoc.
    SetOwnerDoc(args.doc);
    CRunDocument& doc = *args.doc;
    COptions& opts = doc.GetOptions();
    m_deployFileName = args.deployFileName;
    // Set before the raw files are opened, because OpenRawWriter passes this mode and its size
    // limit to both the main writer and the backup.
    m_writeMode = {FOM_WRITE | FOM_BINARY, 0, doc.m_nMaxFileSize};
    m_dTimeBetweenEnsembles = opts.ADCPTimeBetweenEnsembles;

    if (IsRecording()) {
        if (!OpenRawWriter(m_pRawWriter, m_deployFileName, error))
            return false;
        if (opts.EnableDualRecordDir) {
            // A copy with another directory: the backup keeps the rest of the deployment name, and
            // m_deployFileName still points to the main directory.
            CDeployFileName backup = m_deployFileName;
            backup.SetDirectory(opts.GetFileRecordBackupPath());
            if (!OpenRawWriter(m_pRawBackupWriter, backup, error))
                return false;
        }
    }

    if (args.asciiOutput) {
        // An output that does not open costs the recording nothing: it is
        // shown, logged and tried again while the thread runs.
        m_pAsciiOutput = std::move(args.asciiOutput);
        m_pAsciiOutput->Start(args.name);
    }

    // This choice decides whether m_pSimReader or m_pLink exists. The live states use m_pLink
    // without a null check, so Run has to start in the state that matches.
    m_bSimulation = opts.AdcpSimCollectionType == ADCP_SIM_FILE;
    m_bMonitor = opts.ADCPSetupMethod == ADCP_SETUP_MONITOR;
    return m_bSimulation ? OpenSimulation(error) : OpenLink(args, error);
}

bool CAdcp::OpenRawWriter(std::unique_ptr<CEnsFileIO>& writer, const CDeployFileName& name, std::string& error)
{
    // The nothrow form gives null instead of an exception, so running out of memory takes the same
    // error path as a file that does not open.
    writer.reset(new (std::nothrow) CEnsFileIO);
    if (!writer) {
        error = "Memory allocation error (output file)";
        return false;
    }
    if (!writer->OpenSequence(name, m_writeMode, true) || !writer->IsOpen()) {
        error = LoadStringWithArgument(IDS_ERROR_OPENING_FILE, name.BuildFullPath());
        return false;
    }
    return true;
}

bool CAdcp::OpenSimulation(std::string& error)
{
    m_pSimReader.reset(new (std::nothrow) CEnsFileIO);
    if (!m_pSimReader) {
        error = "--- Could not allocate the CEnsFileIO! ---";
        return false;
    }
    // The simulation file is a finished recording (see CSequencingFile).
    m_pSimReader->SetRecordingFinished(true);
    const std::string& path = GetOwnerDoc()->GetOptions().AdcpFakeDataFilename;
    if (!m_pSimReader->Open(path, m_readMode) || !m_pSimReader->IsOpen()) {
        // Bit 0 reports end of file and bit 1 a failed stream, so stat=3 means both and stat=0
        // means neither was flagged.
        const int state = (m_pSimReader->IsEof() ? 1 : 0) | (m_pSimReader->Fail() ? 2 : 0);
        error = FormatText("--- Could not open simulation input file! [stat=%d] ---", state);
        return false;
    }
    // Borrowed from the reader: the pointer is valid only while m_pSimReader lives.
    m_pEns = m_pSimReader->GetEns();
    if (!m_pEns) {
        error = "Memory allocation error: NULL CEns ptr in sim file object";
        return false;
    }
    return true;
}

bool CAdcp::OpenLink(const AdcpCreateArgs& args, std::string& error)
{
    const COptions& opts = GetOwnerDoc()->GetOptions();
    // The link keeps working through this host, so the host is created first and must outlive the
    // link. FreeDevices and the order of the members both destroy the link before it.
    m_pHost = std::make_unique<CRunDocEnsComHost>(*GetOwnerDoc());
    m_pLink.reset(new (std::nothrow) CEnsComIO(m_pHost.get()));
    if (!m_pLink) {
        error = "Memory allocation error (communication object)";
        return false;
    }
    m_pEns = m_pLink->GetEns();
    if (!m_pEns) {
        error = "Memory allocation error: NULL CEns ptr in serial port object";
        return false;
    }

    if (opts.AdcpEthernetEnable) {
        m_netSettings.m_nConnectionType = opts.AdcpEthernetConnectionTypeTcpUdp;
        m_netSettings.m_nServiceType = opts.AdcpEthernetServiceTypeServerClient;
        m_netSettings.m_strHost = opts.AdcpIpAddy;
        m_netSettings.m_nPort = static_cast<WORD>(opts.AdcpEthernetPort);
        m_netSettings.m_nTimeout = ADCP_NET_TIMEOUT_MS;
        // The link's threads end when the link closes, not at the run's
        // stop: the closing wake-up still reads the banner through them.
        m_netSettings.m_pStopEvent = nullptr;
        m_netSettings.m_pThreadsEndedEvent = &m_evLinkThreadsEnded;
        m_netSettings.m_bRaw = true;
        if (!m_pLink->OpenNetwork(&m_netSettings)) {
            error = "Can't open IP: " + opts.AdcpIpAddy;
            return false;
        }
    } else {
        if (args.serial) {
            m_serialSettings = *args.serial;
            // Close passes this rate to SetPcBaudRate at the end of the run. The rate in use is
            // tracked separately in m_dwCurrentPcBaudRate.
            m_dwSavedBaudRate = m_serialSettings.m_dwBaudRate;
        }
        // Without serial settings no open is attempted, so there is no system error to add and the
        // message consists of the first line alone.
        if (!args.serial || !m_pLink->OpenSerial(&m_serialSettings)) {
            error = "Can't open serial port " + m_serialSettings.m_strPortName;
            if (args.serial) {
                // The device and the system's cause point to the port map or
                // the device's group; the I/O log keeps them once the box is gone.
                error += "\n" + SerialOpenFailureText(m_serialSettings.m_strPortName, GetLastError());
                Log(kCreateFailure + error);
            }
            return false;
        }
    }
    // The running thread opens the port again; this was the check.
    m_pLink->Close();
    m_pLink->SetCommandTimeouts(opts.TimeoutNoRespCmd, opts.TimeoutHaveCharCmd);
    m_pLink->SetSlowCommandTimeouts(opts.TimeoutNoRespSlowCmd, opts.TimeoutHaveCharSlowCmd);
    m_pLink->SetBreakTimeouts(opts.TimeoutNoRespBreak, opts.TimeoutHaveCharBreak);
    m_pLink->GetSerial().SetSoftBreak(opts.ADCPSoftBreak);
    return true;
}

void CAdcp::FreeDevices()
{
    // Runs after a failed Create and again from the destructor, so each step must cope with a null
    // pointer. The link goes before the host it refers to, and m_pEns is cleared because its owner
    // is gone.
    if (m_pLink)
        m_pLink->Close();
    m_pLink.reset();
    m_pHost.reset();
    m_pRawWriter.reset();
    m_pRawBackupWriter.reset();
    m_pSimReader.reset();
    m_pEns = nullptr;
    if (m_pAsciiOutput)
        m_pAsciiOutput->Close();
    m_pAsciiOutput.reset();
}

// --- Helpers ---

bool CAdcp::IsNetwork() const
{
    return GetOwnerDoc()->GetOptions().AdcpEthernetEnable != 0;
}

bool CAdcp::IsRecording() const
{
    return !GetOwnerDoc()->GetOptions().m_RecSetup.RecordingDisabled;
}

void CAdcp::Post(UINT msg, WPARAM wParam)
{
    PostMessage(GetOwnerWnd(), msg, wParam, 0);
}

void CAdcp::Show(const std::string& text)
{
    // Through the link, which knows whether the instrument left a line open.
    if (m_pLink)
        m_pLink->ShowProgramText(text);
    else
        GetOwnerDoc()->AddAdcpLogText(text);
}

void CAdcp::Log(const std::string& text)
{
    GetOwnerDoc()->WriteIoLog(text);
}

// Does not wait itself: the flag makes the next Setup pause for ADCP_RETRY_PAUSE_MS first. Callers
// return right after this call so that the state set here stands.
void CAdcp::FailSetup()
{
    Post(WM_ADCP_STATE, ADCP_STATUS_IO_ERROR);
    m_bPauseBeforeSetup = true;
    m_nState = ADCP_STATE_SETUP;
}

// The base is the longer of ping period and response delay plus the transfer time of an ensemble
// as large as the last one. With a 1 s period, 0.5 s delay, 9600 baud and 960 bytes, the transfer
// takes 1 s, the base is 2 s and the result 2 * 2 + 4 = 8 s, unless timeoutNoEnsMs asks for more.
// A baud rate of 0 drops the transfer term instead of dividing by zero.
double CAdcp::ComputeEnsembleTimeout(double timeBetweenEnsembles, double responseDelay, DWORD pcBaudRate,
                                     int lastEnsembleSize, int timeoutNoEnsMs)
{
    // Ten bits per byte on the line.
    const double transfer = pcBaudRate > 0 ? 10.0 / pcBaudRate * lastEnsembleSize : 0.0;
    const double base = std::max(timeBetweenEnsembles, responseDelay) + transfer;
    double timeout;
    // Short cycles get proportionally more room. The branches do not join smoothly: a base of 10 s
    // gives 24 s, one just above it little more than 20 s.
    if (base <= 1.0)
        timeout = base * 4.0;
    else if (base <= 10.0)
        timeout = base * 2.0 + 4.0;
    else
        timeout = base + 10.0;
    // Two lower limits apply, 2 s and the configured no-ensemble time. A base of 0.3 s gives 1.2
    // s, which becomes 2 s, or 5 s when timeoutNoEnsMs is 5000.
    timeout = std::max(timeout, 2.0);
    return std::max(timeout, timeoutNoEnsMs / 1000.0);
}

// The result changes during a run, since the last ensemble size and the baud rate are inputs.
// Configure and Record therefore store a fresh value in m_dEnsembleTimeout, which CheckData may
// then stretch.
double CAdcp::GetEnsembleTimeout() const
{
    const CRunDocument& doc = *GetOwnerDoc();
    return ComputeEnsembleTimeout(m_dTimeBetweenEnsembles, doc.GetResponseDelay(), m_dwCurrentPcBaudRate,
                                  m_nLastEnsembleSize, doc.GetOptions().TimeoutNoEns);
}

std::string CAdcp::FormatCommStatus(const char* code, double lastPingTime, long writeIndex, const BYTE* header)
{
    // Rounded to whole milliseconds before splitting, so that the carry reaches the seconds:
    // 12.9996 s becomes 13000 ms and prints as 13.000, where rounding the fraction alone would
    // give 1000 ms.
    const long long totalMs = std::llround(lastPingTime * 1000.0);
    std::tm local{};
    SecondsToLocalTime(static_cast<double>(totalMs / 1000), local);
    const int ms = static_cast<int>(totalMs % 1000);
    if (!header)
        return FormatText("%s:  PrevPingTime=[%02d:%02d:%02d.%03d]  EnsBufIndex=%ld\r\n", code, local.tm_hour, local.tm_min,
                      local.tm_sec, ms, writeIndex);
    return FormatText("%s:  PrevPingTime=[%02d:%02d:%02d.%03d]  EnsBufIndex=%ld  Hdr=[%02x %02x %02x %02x]\r\n", code,
                  local.tm_hour, local.tm_min, local.tm_sec, ms, writeIndex, header[0], header[1], header[2],
                  header[3]);
}

std::string CAdcp::FormatCommStatus(const char* code, double lastPingTime) const
{
    const long index = m_pLink ? static_cast<long>(m_pLink->GetWriteIndex()) : 0;
    const BYTE* buffer = nullptr;
    // The status line prints four header bytes, so a shorter ensemble is passed as null and the
    // header is left out.
    if (m_pLink && m_pLink->GetEns() && m_pLink->GetEns()->length() >= 4)
        buffer = m_pLink->GetEns()->buffer();
    return FormatCommStatus(code, lastPingTime, index, buffer);
}

// Works on the ensemble in place. If the leaders carry number 41 the result is 42; without a
// complete leader nextNumber comes back unchanged and the bytes stay as received.
DWORD CAdcp::StampPingTime(CEns& ens, DWORD nextNumber)
{
    bool stamped = false;
    for (const BOOL firstSet : {TRUE, FALSE}) {
        // Bound only when the leader holds every field: a shorter one is
        // left as it came.
        CVariableLeader leader(firstSet);
        ens >> leader;
        if (!leader.IsPresent())
            continue;
        nextNumber = leader.GetEnsembleNumber() + 1;
        // SetTimeSeconds stands left of the || on purpose: the other way round, a stamped first
        // leader would keep the second from being stamped.
        stamped = leader.SetTimeSeconds(ens.pc_ping_time()) || stamped;
    }
    if (stamped)
        ens.update_checksum();
    return nextNumber;
}

void CAdcp::ApplyFakeData()
{
    if (m_pEns)
        ApplyFakeData(*m_pEns);
}

void CAdcp::ApplyFakeData(CEns& ens)
{
    // Recomputing the checksum at the end would make a damaged ensemble look valid, so one that
    // fails here is left alone. Record stamps the time first, which already leaves the checksum
    // matching the new bytes.
    if (!ens.buffer() || ens.byte_sum() != ens.stored_checksum())
        return;
    for (const BOOL firstSet : {TRUE, FALSE}) {
        CFixedLeader leader(firstSet);
        ens >> leader;
        // The fixed leader decides between the two patterns, so velocities of a set without one
        // are not touched.
        if (!leader.IsPresent())
            continue;
        // Present only when the data type holds every cell of the leader.
        CProfileVelocity velocity(firstSet);
        ens >> velocity;
        const bool narrow = leader.IsNarrowBand();
        for (int i = 0; i < velocity.GetBinCount(); ++i) {
            // The patterns swap beam pairs. Bin 3 gets 3, -3, 106, -106 in a narrow-band ensemble
            // and 103, -103, 6, -6 otherwise.
            const int v[PROFILE_BEAMS] = {narrow ? i : 100 + i, narrow ? -i : -100 - i, narrow ? 100 + 2 * i : 2 * i,
                                          narrow ? -100 - 2 * i : -2 * i};
            for (int beam = 0; beam < PROFILE_BEAMS; ++beam)
                velocity.SetVelocity(i, beam, static_cast<SHORT>(v[beam]));
        }
    }
    CBottomTrack bt;
    ens >> bt;
    if (bt.IsPresent()) {
        constexpr SHORT kVelocities[BT_BEAMS] = {0, 0, 1000, -1000};
        for (int beam = 0; beam < BT_BEAMS; ++beam) {
            bt.SetVelocity(beam, kVelocities[beam]);
            bt.SetRefVelocity(beam, kVelocities[beam]);
            // 100 m to 103 m; the long form's high bytes become 0.
            bt.SetRange(beam, static_cast<DWORD>(10000 + 100 * beam));
            bt.GetData()[BT_PERCENT_GOOD + beam] = FAKE_PERCENT_GOOD;
        }
    }
    ens.update_checksum();
}

// --- The thread ---

void CAdcp::Run()
{
    // Simulate never changes m_nState, so a replay does not reach the states that need m_pLink.
    m_nState = m_bSimulation ? ADCP_STATE_SIMULATE : ADCP_STATE_SETUP;
    m_nNextState = ADCP_STATE_SETUP;
    // A stop is noticed here between handlers and inside them by WaitForStop, which returns false
    // once a stop is requested. A handler then just returns, whatever state it leaves behind, and
    // the loop ends.
    while (!IsStopRequested()) {
        if (m_pAsciiOutput)
            m_pAsciiOutput->Retry();
        switch (m_nState) {
        case ADCP_STATE_LOG_MESSAGE: LogMessage(); break;
        case ADCP_STATE_SETUP: Setup(); break;
        case ADCP_STATE_OPEN: OpenPort(); break;
        case ADCP_STATE_WAKE: Wake(); break;
        case ADCP_STATE_CONFIGURE: Configure(); break;
        case ADCP_STATE_PING: Ping(); break;
        case ADCP_STATE_READ: Read(); break;
        case ADCP_STATE_CHECK_DATA: CheckData(); break;
        case ADCP_STATE_RECORD: Record(); break;
        case ADCP_STATE_REWAKE: Rewake(); break;
        case ADCP_STATE_SIMULATE: Simulate(); break;
        default:
            // An unknown state is the one way into LogMessage, which writes this text and
            // continues with m_nNextState, here a full setup.
            m_strMessage = "CAdcp::Run[default]: Invalid state:  Close program and restart!";
            m_nNextState = ADCP_STATE_SETUP;
            m_nState = ADCP_STATE_LOG_MESSAGE;
            break;
        }
    }
    // Runs on this thread after the last handler has returned, so nothing else in the loop is
    // using the link or the writers.
    Close();
}

void CAdcp::LogMessage()
{
    Log(m_strMessage);
    if (m_pLink)
        m_pLink->ResetParser();
    m_nState = m_nNextState;
}

void CAdcp::Setup()
{
    if (m_bPauseBeforeSetup) {
        // Cleared before the wait so that one failure costs one pause.
        m_bPauseBeforeSetup = false;
        if (!WaitForStop(ADCP_RETRY_PAUSE_MS))
            return;
    }
    // Must be posted before the loop below, which waits for the window this message asks for.
    Post(WM_SHOW_ADCP_LOG, 1);
    // Text reaches the log window only while it is shown.
    while (!GetOwnerDoc()->IsAdcpLogShown()) {
        if (!WaitForStop(ADCP_LOG_WINDOW_POLL_MS))
            return;
    }
    Show("ADCP Setup:\r\n");
    // The port is still open when a setup follows time-outs or a failed wake-up; on the first pass
    // OpenLink has already closed it.
    if (m_pLink->IsOpen()) {
        Show("Closing ADCP port\r\n");
        m_pLink->Close();
    }
    m_nEnsemblesSinceStart = 0;
    m_nState = ADCP_STATE_OPEN;
}

void CAdcp::OpenPort()
{
    Show("-->Opening ADCP port...  ");
    // Makes Record announce the data kinds again after the port was reopened.
    m_bDataKindsSent = false;
    const bool opened = IsNetwork() ? m_pLink->OpenNetwork(&m_netSettings) : m_pLink->OpenSerial(&m_serialSettings);
    if (!opened) {
        Show("*** FAILED ***\r\n");
        FailSetup();
        return;
    }
    Show("Successful\r\n");
    // Wake continues with this state when it succeeds.
    m_nNextState = ADCP_STATE_CONFIGURE;
    m_nState = ADCP_STATE_WAKE;
}

void CAdcp::Wake()
{
    if (!IsMonitor())
        Show(FormatText("-->Waking up ADCP (up to %g second timeout)...  ", m_pLink->GetBreakTimeouts().Max() / 1000.0));
    m_pLink->SetNextEnsembleNumber(1);
    // A second attempt with the other argument follows a failed first one, unless a stop was
    // requested meanwhile.
    const bool woken = m_pLink->DetectAdcpType(true) || (!IsStopRequested() && m_pLink->DetectAdcpType(false));
    if (!woken) {
        Show("Wakeup ");
        Show("*** FAILED ***\r\n");
        FailSetup();
        return;
    }
    if (!IsMonitor()) {
        Show("Wakeup ");
        Show("Successful\r\n");
    }
    m_nState = m_nNextState;
}

void CAdcp::Configure()
{
    const COptions& opts = GetOwnerDoc()->GetOptions();
    bool configured = true;
    if (IsMonitor()) {
        Show("  monitor mode\r\n");
        // A zero period removes the ping schedule: Ping then polls at ADCP_POLL_MS, and the
        // time-out rests on response delay and transfer time.
        m_dTimeBetweenEnsembles = 0.0;
    } else {
        Show("-->Initializing ADCP...\r\n");
        if (opts.ADCPSetupMethod == ADCP_SETUP_OPTIONS)
            Show("  using options\r\n");
        else if (opts.ADCPSetupMethod == ADCP_SETUP_COMMAND_FILE)
            Show(FormatText("  command file=%s\r\n", opts.AdcpConfigFilename.c_str()));
        configured = m_pLink->InitializeAdcp(opts.AdcpConfigFilename);
    }
    m_dEnsembleTimeout = GetEnsembleTimeout();
    // Puts the first ping on the next whole second: 12.3 and 12.0 both give 13.0.
    m_dNextPingTime = std::floor(GetNowSeconds()) + 1.0;
    if (!configured) {
        Show("Initialization ");
        Show("*** FAILED ***\r\n");
        FailSetup();
        return;
    }
    // Initialization can succeed with the error flag set. The state is shown and the run goes on.
    if (m_pLink->GetErrorFlag())
        Post(WM_ADCP_STATE, ADCP_STATUS_CMD_ERROR);
    Show("Initialization ");
    Show("Successful\r\n");
    // This model takes long to send its first ensemble.
    m_dExtraAllowance = m_pEns->model_code() == ADCP_MODEL_CRAGEN ? 20.0 : 0.0;
    Show("Pinging...\r\n");
    if (!IsNetwork())
        m_dwCurrentPcBaudRate = m_pLink->GetSerial().GetBaudRate();
    m_nState = ADCP_STATE_PING;
}

void CAdcp::Ping()
{
    const double period = IsMonitor() ? 0.0 : std::max(m_dTimeBetweenEnsembles, 0.0);
    const double t0 = GetNowSeconds();
    double scheduled = t0;
    if (period > 0.0) {
        // A late ping moves the schedule instead of catching up with a burst. With a 2 s period, a
        // ping due at 100.0 but reached at 103.5 goes out at once and the next is due at 105.5. It
        // also keeps the wait below from being negative before its conversion to an unsigned type.
        if (t0 > m_dNextPingTime)
            m_dNextPingTime = t0;
        const auto wait = static_cast<DWORD>(std::llround((m_dNextPingTime - t0) * 1000.0));
        if (!WaitForStop(wait))
            return;
        scheduled = m_dNextPingTime;
    } else if (!WaitForStop(ADCP_POLL_MS)) {
        return;
    }

    CRunDocument& doc = *GetOwnerDoc();
    const double t1 = GetNowSeconds();
    if (m_bFirstPing) {
        m_bFirstPing = false;
        Log("CS\r");
    } else {
        // The time to spare before the next ping was due: last ping 100.0, period 2 s and entry at
        // 101.4 leave 0.6 s, and a late entry counts as 0. The document gets the smallest value so
        // far. The first ping has no predecessor to measure from.
        const double slack = std::max(period + m_dLastPingTime - t0, 0.0);
        m_dMinWait = std::min(m_dMinWait, slack);
        doc.SetMinWait(m_dMinWait);
    }
    if (m_pLink->StartPinging()) {
        m_nState = ADCP_STATE_READ;
    } else {
        Log("Ping command failed\n");
        m_bPauseBeforeSetup = true;
        m_nState = ADCP_STATE_SETUP;
    }
    doc.SetPingTime(t1);
    // The scheduled time is kept rather than t1, so wake-up delays of the thread do not add up
    // over the run. CheckData measures its time-out from this value.
    m_dLastPingTime = scheduled;
    m_dNextPingTime = scheduled + period;
}

void CAdcp::Read()
{
    switch (m_pLink->GetNextEnsemble()) {
    // A complete ensemble goes straight to Record, without the poll wait or the missing-data
    // check.
    case ENS_COM_READY: m_nState = ADCP_STATE_RECORD; return;
    case ENS_COM_CHECKSUM_ERROR:
        Log("Ensemble failed checksum\n");
        // After a bad checksum the next step is a new ping, but CheckData comes first and
        // overrides this when the time-out has passed.
        m_nNextState = ADCP_STATE_PING;
        break;
    default: m_nNextState = ADCP_STATE_READ; break;
    }
    if (WaitForStop(ADCP_POLL_MS))
        m_nState = ADCP_STATE_CHECK_DATA;
}

void CAdcp::CheckData()
{
    const double elapsed = GetNowSeconds() - m_dLastPingTime;
    if (m_dEnsembleTimeout + m_dExtraAllowance > elapsed) {
        m_nState = m_nNextState;
        return;
    }
    const long index = m_pLink->GetWriteIndex();
    // Past the time-out, a write index that moved since the last check means bytes are still
    // coming in, so the count starts over. Only an unchanged index counts as a time-out.
    if (index != m_nSeenWriteIndex) {
        // An ensemble is still arriving.
        m_nSeenWriteIndex = index;
        m_nTimeouts = 0;
        m_nState = m_nNextState;
        return;
    }

    // Kept for Rewake, because the parser reset below discards the partly received ensemble.
    m_nTimeoutWriteIndex = index;
    // Time-outs count as consecutive until Record or arriving bytes clear the counter. Starting
    // from 8 s, the second raises the limit to 16 s and the fourth to 24 s; the sixth gives up on
    // waking and goes back to Setup.
    if (++m_nTimeouts >= ADCP_TIMEOUTS_BEFORE_RESTART) {
        Log(FormatCommStatus("ADCPCOMMRST", m_dLastPingTime));
        m_nTimeouts = 0;
        m_nState = ADCP_STATE_SETUP;
        return;
    }
    // Until the next ensemble recomputes it.
    if (m_nTimeouts == 2)
        m_dEnsembleTimeout *= 2.0;
    else if (m_nTimeouts == 4)
        m_dEnsembleTimeout *= 1.5;
    Post(WM_SHOW_ADCP_LOG, 1);
    Post(WM_ADCP_STATE, ADCP_STATUS_IO_ERROR);
    m_nEnsemblesSinceStart = 0;
    if (!WaitForStop(ADCP_POLL_MS))
        return;
    if (!IsMonitor()) {
        // As text: up to the first zero byte.
        const std::string pending = m_pLink->TakePendingBytes();
        // Without a zero byte find returns npos and substr keeps the whole text.
        m_pLink->ShowInstrumentText(std::string_view(pending).substr(0, pending.find('\0')));
    }
    Show("ADCP timeout; check communication and power cables!\r\n");
    // Built before ResetParser, because the line reports the link's write index and header bytes.
    Log(FormatCommStatus("ADCPCOMMTMO", m_dLastPingTime));
    m_pLink->ResetParser();
    // The parser starts again from nothing.
    m_nSeenWriteIndex = 0;
    m_nState = ADCP_STATE_REWAKE;
}

void CAdcp::Rewake()
{
    if (!IsMonitor() && !m_pLink->Rewake()) {
        m_nState = ADCP_STATE_SETUP;
        return;
    }
    // A partly received ensemble was lost with its number.
    if (m_nTimeoutWriteIndex > 0)
        m_pLink->SetNextEnsembleNumber(m_pLink->GetNextEnsembleNumber() + 1);
    m_nState = ADCP_STATE_PING;
}

void CAdcp::Record()
{
    CRunDocument& doc = *GetOwnerDoc();
    const int simType = doc.GetOptions().AdcpSimCollectionType;
    CEns& ens = *m_pEns;
    // Feeds the transfer time in the time-out recomputed further down.
    m_nLastEnsembleSize = ens.length();
    m_dExtraAllowance = 0.0;
    m_nTimeouts = 0;
    m_nSeenWriteIndex = 0;

    // Stamping comes before the fake data and the write, so the files and the next stage get the
    // PC ping time, and the link expects the number that follows this ensemble.
    m_pLink->SetNextEnsembleNumber(StampPingTime(ens, m_pLink->GetNextEnsembleNumber()));
    if (simType == ADCP_SIM_FAKE_DATA)
        ApplyFakeData(ens);
    // Written before the state is posted, so that a failed write never
    // shows as good data.
    const bool written = WriteRaw(ens);

    if (!written)
        Post(WM_ADCP_STATE, ADCP_STATUS_IO_ERROR);
    else if (!m_pLink->GetErrorFlag())
        Post(WM_ADCP_STATE, simType == ADCP_SIM_NONE ? ADCP_STATUS_GOOD : ADCP_STATUS_SIMULATED);
    if (!m_bDataKindsSent) {
        const int kinds = DataKindCode(ens);
        if (kinds != DATA_KIND_NONE) {
            Post(WM_DATA_KINDS, static_cast<WPARAM>(kinds));
            m_bDataKindsSent = true;
        }
    }
    // The first test stops the counter at 2, so the log window is hidden once, on the second
    // ensemble after a setup or time-out, and a user can open it again without it being closed by
    // later ones.
    if (m_nEnsemblesSinceStart < ENSEMBLES_TO_HIDE_LOG && ++m_nEnsemblesSinceStart == ENSEMBLES_TO_HIDE_LOG)
        Post(WM_SHOW_ADCP_LOG, 0);
    m_dEnsembleTimeout = GetEnsembleTimeout();
    doc.m_nAdcpMarkMatch = ens.mark_matched() ? 1 : 0;

    HandOn(ens);
    m_nState = ADCP_STATE_PING;
}

void CAdcp::Simulate()
{
    CRunDocument& doc = *GetOwnerDoc();
    const double period = doc.GetOptions().FakeDataTimeBetweenEnsembles;
    // Periods up to 0.25 s fall back to the 200 ms poll; 0.5 s gives 500 ms.
    const DWORD wait = period > 0.25 ? static_cast<DWORD>(std::llround(period * 1000.0)) : ADCP_POLL_MS;
    if (!WaitForStop(wait))
        return;
    // At the end of the file the thread only waits: it is never rewound.
    if (m_pSimReader->GetNextEnsemble() != ENS_IO_READY)
        return;
    CEns& ens = *m_pEns;
    ens.check_mark();
    ens.set_model_code(ADCP_SIM_MODEL_CODE);
    // The simulated state is set once by Go; after a failed write it is
    // shown again as soon as writing works.
    const bool written = WriteRaw(ens);
    if (!written)
        Post(WM_ADCP_STATE, ADCP_STATUS_IO_ERROR);
    else if (m_bRawWriteFailed)
        Post(WM_ADCP_STATE, ADCP_STATUS_SIMULATED);
    // Updated after the test above, which needs the outcome of the previous ensemble to recognise
    // a recovery.
    m_bRawWriteFailed = !written;
    HandOn(ens);

    // The record belongs to this ensemble, so its own number goes in.
    if (doc.m_bNmeaRunning) {
        const EnsembleTimeRecord record = EnsembleTimeRecord::Now(static_cast<std::int32_t>(EnsembleNumberOf(ens)));
        BYTE bytes[EnsembleTimeRecord::SIZE] = {};
        record.Write(bytes);
        doc.m_timeStampQueue.Push(bytes, EnsembleTimeRecord::SIZE);
    }
}

bool CAdcp::WriteRaw(CEns& ens)
{
    // Disabled recording counts as success, so the callers do not report an I/O error.
    if (!IsRecording())
        return true;
    bool written = true;
    for (CEnsFileIO* writer : {m_pRawWriter.get(), m_pRawBackupWriter.get()}) {
        if (!writer)
            continue;
        // Called before the results are combined, so a failing main file does not keep the backup
        // from being written. The result is true only if no write failed.
        const bool ok = writer->WriteEnsemble(ens);
        GetOwnerDoc()->ReportRecordWrite(*writer);
        written = written && ok;
    }
    return written;
}

void CAdcp::HandOn(CEns& ens)
{
    // The ASCII output gets the ensemble before the event wakes the next stage.
    if (m_pAsciiOutput)
        m_pAsciiOutput->Output(ens);
    GetOwnerDoc()->m_evRawEnsReady.SetEvent();
}

// --- Ending ---

void CAdcp::Close()
{
    if (m_bSimulation) {
        if (m_pSimReader)
            m_pSimReader->Close();
    } else if (m_pLink) {
        if (m_pLink->IsOpen()) {
            // Needs the open port, so it comes before the closing break and before Close. A
            // failure is logged and the shutdown goes on.
            if (!IsNetwork() && !m_pLink->SetPcBaudRate(m_dwSavedBaudRate))
                Log("CAdcp::Close: Can't change PC communication settings!");
            // The break of the wake-up stops the pinging; in monitor mode
            // nothing at all is sent. The run has stopped: the banner and
            // the replies are awaited on their own time-outs.
            if (!IsMonitor()) {
                // Set before the wake-up so that the limit covers the whole exchange, including
                // the stop command with its much longer time-out of its own.
                m_pLink->BeginClosing(ADCP_CLOSE_LIMIT_MS);
                m_pLink->DetectAdcpType(false);
                if (m_pEns && m_pEns->model_code() == ADCP_MODEL_CRAGEN) {
                    // A plain Sleep, because the stop is already requested and WaitForStop would
                    // not wait.
                    Sleep(ADCP_CRAGEN_STOP_PAUSE_MS);
                    m_pLink->SendCommand("CSTOP", ADCP_CRAGEN_STOP_TIMEOUT_MS);
                }
            }
        }
        // Closes the connection but keeps the object; FreeDevices deletes it when the thread
        // object is destroyed.
        m_pLink->Close();
    }
    if (IsRecording()) {
        // The backup writer is null unless dual recording is enabled.
        for (CEnsFileIO* writer : {m_pRawWriter.get(), m_pRawBackupWriter.get()})
            if (writer)
                GetOwnerDoc()->CloseRecordWriter(*writer);
    }
    if (m_pAsciiOutput)
        m_pAsciiOutput->Close();
}
