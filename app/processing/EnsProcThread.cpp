/*
 * Runs one processing stage as a state machine on its own thread. Start prepares file names, modes
 * and the ASCII output on the caller's thread; Run then steps through opening, reading, adding and
 * output until a stop is requested, drains the input, flushes the stage and closes everything.
 * Derived stages supply the hooks for names, averaging, waiting and extra outputs. An ensemble
 * stays in the reader's buffer from read to output, and AddEnsemble may replace it there with its
 * result. Outputs that fail to open do not hold up the data: waits are cut into slices so that
 * they can be retried in between.
 */
#include "app/processing/EnsProcThread.h"

#include "core/RunDocument.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"

#include <algorithm>

namespace {

void ShowStartFailure(const std::string& name)
{
    AfxMessageBox(FormatText("Can't create thread (%s)!", name.c_str()), MB_OK | MB_ICONERROR);
}

} // namespace

CEnsProcThread::CEnsProcThread() = default;

CEnsProcThread::CEnsProcThread(const COptions* options) : m_pOptions(options)
{
}

CEnsProcThread::~CEnsProcThread()
{
    // Also covers an object whose thread was never started.
    CloseAll();
}

void CEnsProcThread::GetFileNames(std::string&, std::string&)
{
}

bool CEnsProcThread::AddEnsemble(CEns&, BOOL)
{
    return false;
}

// A stage overrides this to block until input may have arrived; with the empty body Step reads
// again at once.
void CEnsProcThread::WaitForInput()
{
}

void CEnsProcThread::CloseOutputs()
{
    m_speedLog.Close();
}

void CEnsProcThread::OnEndOfInput()
{
}

int CEnsProcThread::GetDataType() const
{
    return ASCII_STAGE_ADCP;
}

bool CEnsProcThread::OpenOutputs()
{
    return true;
}

bool CEnsProcThread::UsesSpeedLog() const
{
    return false;
}

BOOL CEnsProcThread::Start(const std::string& name, HWND notifyWnd, CEvent* stopEvent, CEvent* doneEvent)
{
    // Without an owner document the other overload shows the failure and returns 0, which becomes
    // FALSE here.
    CRunDocument* doc = GetOwnerDoc();
    return Start(name, notifyWnd, stopEvent, doneEvent, doc ? doc->m_deployFileName : CDeployFileName(), doc) != 0
               ? TRUE
               : FALSE;
}

std::uint64_t CEnsProcThread::Start(const std::string& name, HWND notifyWnd, CEvent* stopEvent, CEvent* doneEvent,
                                    const CDeployFileName& deployName, CRunDocument* doc)
{
    if (doc) {
        SetOwnerDoc(doc);
        // Options given to the constructor take precedence over those of the document.
        if (!m_pOptions)
            m_pOptions = &doc->GetOptions();
    }
    // Kept for the message box and the logs before the thread exists.
    m_strName = name;
    m_pStopEvent = stopEvent;
    if (!doc || !m_pOptions) {
        ShowStartFailure(name);
        return 0;
    }

    std::string inputExtension, outputExtension;
    GetFileNames(inputExtension, outputExtension);
    m_inName = deployName;
    m_inName.SetExtension(inputExtension);
    m_outName = deployName;
    m_outName.SetExtension(outputExtension);
    m_readMode = {FOM_READ | FOM_BINARY, 0, doc->m_nMaxFileSize};
    m_writeMode = {FOM_WRITE | FOM_BINARY, 0, doc->m_nMaxFileSize};

    // Asked once per start; the thread goes by this flag from here on, even if the options change
    // during the run.
    m_bSpeedLog = UsesSpeedLog();

    const COptions& o = Options();
    // Created before the thread exists, because the thread uses m_pAscii without a lock.
    if (IsAsciiOutputStage(o, GetDataType())) {
        m_pAscii = std::make_unique<CAsciiStageOutput>(*doc);
        // What does not open now is tried again by the thread.
        m_pAscii->Start(name);
    }

    if (!CSerialThread::Start(name, notifyWnd, stopEvent, doneEvent)) {
        ShowStartFailure(name);
        CloseAll();
        return 0;
    }
    // The thread waits for this before anything else, so that it cannot end
    // and delete the object while the identifier is read.
    const std::uint64_t id = GetThreadHandle();
    // Once this is set the thread may finish and delete the object, so nothing after it may touch
    // a member; the identifier is returned from a local.
    m_evStarted.SetEvent();
    return id;
}

void CEnsProcThread::Run()
{
    m_evStarted.Lock(INFINITE);
    m_nState = ENS_PROC_SPEED_LOG_SETUP;
    while (!IsStopRequested())
        Step();
    DrainInput();
    // The drain comes first so that the remaining ensembles still enter the open average before
    // the flush closes it. The flush works on the copy of the last ensemble read, since the
    // reader's buffer may already hold an average.
    if (AddEnsemble(m_lastEns, TRUE))
        OutputEnsemble(m_lastEns);
    // Called here while the derived object is still whole, so that an override can close its own
    // outputs; the base destructor could no longer reach it.
    CloseOutputs();
    CloseAll();
}

void CEnsProcThread::Step()
{
    switch (m_nState) {
    case ENS_PROC_SPEED_LOG_SETUP:
        if (m_bSpeedLog) {
            SpeedLogSetup& setup = m_speedLog.m_setup;
            // Start refuses to run without a document, so the states use Doc() unchecked.
            setup.m_pOptions = &Doc()->GetOptions();
            setup.m_nTimeout = SPEED_LOG_NET_TIMEOUT_MS;
            setup.m_pStopEvent = nullptr;
            setup.m_pThreadsEndedEvent = &Doc()->m_evSpeedLogNetDone;
            // The document's flag is an atomic; it is set here once the
            // network device opened.
            setup.m_pbNetRunning = nullptr;
            m_nState = ENS_PROC_SPEED_LOG_OPEN;
        } else {
            m_nState = ENS_PROC_OPEN_OUTPUTS;
        }
        break;
    case ENS_PROC_SPEED_LOG_OPEN:
        OpenSpeedLog();
        m_nState = ENS_PROC_OPEN_OUTPUTS;
        break;
    case ENS_PROC_OPEN_OUTPUTS:
        if (m_bOwnOutputs)
            OpenOwnOutputs();
        // The first attempts have just been made, so the first retry is due one full interval
        // later.
        m_nNextRetryMs = GetTickCount64() + ENS_PROC_RETRY_MS;
        m_nState = ENS_PROC_OPEN_INPUT;
        break;
    case ENS_PROC_OPEN_INPUT:
        RetryOutputs();
        if (OpenInput())
            m_nState = ENS_PROC_FIRST_READ;
        else
            Pause(ENS_PROC_RETRY_MS);
        break;
    // Left only once an ensemble has been read. An input that is still empty just causes a pause
    // here and is not reported through OnEndOfInput.
    case ENS_PROC_FIRST_READ: {
        RetryOutputs();
        const int code = m_reader.GetNextEnsemble();
        if (code == ENS_IO_READY) {
            const COptions& o = Options();
            if (o.UserDurlinEnable && !Doc()->IsReprocessing() && o.UserDurlinFileType == USER_EXIT_FILE_ENX &&
                !Doc()->IsUserExitLaunched())
                Doc()->LaunchUserExit();
            TakeEnsemble();
        } else if (code != ENS_IO_CHECKSUM_ERROR) {
            Pause(ENS_PROC_READ_PAUSE_MS);
        }
        break;
    }
    case ENS_PROC_READ: {
        RetryOutputs();
        const int code = m_reader.GetNextEnsemble();
        if (code == ENS_IO_READY) {
            TakeEnsemble();
        } else if (code == ENS_IO_NOTHING_TO_READ) {
            // OnEndOfInput runs before the wait, so it judges by the previous one: CLTAvgThread
            // reports the end only on a second empty read with a quiet wait in between.
            m_reader.ClearState();
            OnEndOfInput();
            WaitForInput();
        } else if (code != ENS_IO_CHECKSUM_ERROR) {
            // After a checksum error the reader has moved on; it reads again
            // at once. Anything else is unexpected.
            Pause(ENS_PROC_READ_PAUSE_MS);
        }
        break;
    }
    // Adding and output are separate states, so a stop that falls between them leaves a state from
    // which DrainInput can finish the ensemble.
    case ENS_PROC_ADD:
        m_nState = AddEnsemble(*m_reader.GetEns(), FALSE) ? ENS_PROC_OUTPUT : ENS_PROC_READ;
        break;
    case ENS_PROC_OUTPUT:
        OutputEnsemble(*m_reader.GetEns());
        m_nState = ENS_PROC_READ;
        break;
    default:
        m_nState = ENS_PROC_READ;
        break;
    }
}

bool CEnsProcThread::OpenInput()
{
    if (!m_reader.OpenSequence(m_inName, m_readMode, true))
        return false;
    m_reader.ClearState();
    return true;
}

void CEnsProcThread::TakeEnsemble()
{
    // Copied before AddEnsemble can write an average over the reader's buffer; Run needs the
    // ensemble as read for the final flush.
    m_lastEns = *m_reader.GetEns();
    m_nEnsemblesRead.fetch_add(1);
    m_nState = ENS_PROC_ADD;
}

void CEnsProcThread::DrainInput()
{
    // Relies on the set-up states being numbered below ENS_PROC_FIRST_READ: in those the input has
    // not been opened and there is nothing to drain.
    if (m_nState < ENS_PROC_FIRST_READ || !m_reader.GetEns())
        return;
    CEns& ens = *m_reader.GetEns();
    // An ensemble read but not yet added, or an average built but not yet
    // sent, is finished first.
    if (m_nState == ENS_PROC_ADD && AddEnsemble(ens, FALSE))
        m_nState = ENS_PROC_OUTPUT;
    if (m_nState == ENS_PROC_OUTPUT)
        OutputEnsemble(ens);
    m_nState = ENS_PROC_READ;

    // The time limit lets the thread end even if the input keeps growing. It is checked before
    // each read, also after checksum errors, and whatever is unread when it expires stays out of
    // the average.
    const std::int64_t deadline = GetTickCount64() + ENS_PROC_DRAIN_LIMIT_MS;
    while (GetTickCount64() < deadline) {
        const int code = m_reader.GetNextEnsemble();
        if (code == ENS_IO_CHECKSUM_ERROR)
            continue;
        if (code != ENS_IO_READY)
            break;
        m_lastEns = ens;
        m_nEnsemblesRead.fetch_add(1);
        if (AddEnsemble(ens, FALSE))
            OutputEnsemble(ens);
    }
}

// The result tells only whether the record file took the ensemble. A speed log failure does not
// change it, and a record file that does not open ends the call before the ASCII output.
bool CEnsProcThread::OutputEnsemble(CEns& ens)
{
    if (m_bSpeedLog && !m_speedLog.OutputEnsemble(ens)) {
        const std::string lost = m_speedLog.TakeLostLine();
        if (!lost.empty()) {
            // Opened again by the retries, like a speed log that failed at Go.
            m_bSpeedLogOpen = false;
            LogOnce(m_bSpeedLogFailLogged, "Error in speed log output: " + lost);
        }
    }
    if (!m_writer.OpenSequenceOnce(m_outName, m_writeMode)) {
        if (Doc()) {
            Doc()->WriteIoLog(FormatText(ENS_PROC_OUTPUT_FILE_ERROR, m_writer.GetName().c_str()));
            Doc()->ReportRecordWrite(m_writer);
        }
        return false;
    }
    const bool written = m_writer.WriteEnsemble(ens);
    if (Doc())
        Doc()->ReportRecordWrite(m_writer);
    SendAscii(ens);
    return written;
}

void CEnsProcThread::SendAscii(CEns& ens)
{
    if (m_pAscii)
        m_pAscii->Output(ens);
}

// True only when the event was signalled; a timeout, a stop and a failed wait all give false, so a
// caller that must tell them apart checks IsStopRequested, as CLTAvgThread does.
bool CEnsProcThread::WaitForInputEvent(CEvent& event, DWORD ms)
{
    const std::int64_t deadline = GetTickCount64() + ms;
    for (;;) {
        const std::int64_t now = GetTickCount64();
        if (now >= deadline)
            return false;
        CEvent* events[2] = {&event, m_pStopEvent};
        // Without a stop event the count is 1, which keeps the null second entry out of the wait.
        const DWORD result = WaitForMultipleObjects(m_pStopEvent ? 2 : 1, events, FALSE, WaitSlice(now, deadline));
        if (result == WAIT_OBJECT_0)
            return true;
        if (result != WAIT_TIMEOUT)
            return false; // stopped, or the wait itself failed
        RetryOutputs();
    }
}

void CEnsProcThread::Pause(DWORD ms)
{
    // The deadline is fixed on entry, so time spent retrying outputs counts towards the pause.
    const std::int64_t deadline = GetTickCount64() + ms;
    for (;;) {
        const std::int64_t now = GetTickCount64();
        if (now >= deadline)
            return;
        if (!WaitForStop(WaitSlice(now, deadline)))
            return;
        RetryOutputs();
    }
}

bool CEnsProcThread::OutputsPending() const
{
    return (m_bSpeedLog && !m_bSpeedLogOpen) || (m_bOwnOutputs && !m_bOwnOutputsOpen) ||
           (m_pAscii && m_pAscii->IsPending());
}

// Callers make sure that now is before the deadline, so the slice is positive. With now 10000,
// deadline 10500 and a pending output due at 10200 the slice is 200; if the retry was due at 9900
// it is 1, never 0 or negative. With nothing pending it is the full 500.
DWORD CEnsProcThread::WaitSlice(std::int64_t now, std::int64_t deadline) const
{
    std::int64_t slice = deadline - now;
    if (OutputsPending())
        slice = std::min<std::int64_t>(slice, std::max<std::int64_t>(m_nNextRetryMs - now, 1));
    return static_cast<DWORD>(slice);
}

void CEnsProcThread::RetryOutputs()
{
    if (!OutputsPending())
        return;
    const std::int64_t t = GetTickCount64();
    if (t < m_nNextRetryMs)
        return;
    // All pending outputs share this one schedule. It is set from the time before the attempts, so
    // slow opens shorten the gap to the next retry.
    m_nNextRetryMs = t + ENS_PROC_RETRY_MS;
    if (m_bSpeedLog && !m_bSpeedLogOpen)
        OpenSpeedLog();
    if (m_bOwnOutputs && !m_bOwnOutputsOpen)
        OpenOwnOutputs();
    OpenAsciiOutputs();
}

void CEnsProcThread::OpenSpeedLog()
{
    m_speedLog.ResetDevices();
    m_bSpeedLogOpen = m_speedLog.Open();
    // The network flag follows the device itself, because the network part can be open even when
    // the speed log as a whole reports failure.
    if (m_speedLog.GetNetworkDevice().IsOpen())
        Doc()->m_bSpeedLogNetRunning = true;
    if (m_bSpeedLogOpen)
        LogRecovered(m_bSpeedLogFailLogged, "Speed log output");
    else
        LogOnce(m_bSpeedLogFailLogged, "Can't open speed log output! Retrying every second.");
}

void CEnsProcThread::OpenOwnOutputs()
{
    // A false result keeps the output pending, so OpenOutputs is called repeatedly and must leave
    // devices that are already open alone.
    m_bOwnOutputsOpen = OpenOutputs();
}

void CEnsProcThread::OpenAsciiOutputs()
{
    if (m_pAscii)
        m_pAscii->OpenPending(m_strName);
}

// The caller passes one flag per output. It mutes further messages until LogRecovered clears it,
// so an outage retried many times gives one line in the log.
void CEnsProcThread::LogOnce(bool& logged, const std::string& text)
{
    if (logged || !Doc())
        return;
    logged = true;
    Doc()->WriteIoLog(m_strName + ": " + text + "\n");
}

void CEnsProcThread::LogRecovered(bool& logged, const std::string& what)
{
    // Success is logged only after a logged failure; an output that opens at the first attempt
    // stays silent.
    if (!logged || !Doc())
        return;
    logged = false;
    Doc()->WriteIoLog(m_strName + ": " + what + " open.\n");
}

// Runs after a failed start, at the end of Run and again from the destructor, so each step must
// bear being repeated; m_pAscii is reset for that reason.
void CEnsProcThread::CloseAll()
{
    m_speedLog.Close();
    if (m_reader.IsOpen())
        m_reader.Close();
    CRunDocument::CloseRecordWriter(Doc(), m_writer);
    if (m_pAscii) {
        m_pAscii->Close();
        m_pAscii.reset();
    }
}
