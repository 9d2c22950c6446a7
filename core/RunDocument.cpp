/*
 * Holds the behaviour behind the state that a run's threads share. Loss news taken from a
 * recording file passes through TellRecordLoss, which turns it into I/O log lines and, for a
 * failure during the run, a message box. The timing values, the instrument matrix and the user
 * exit each have their own critical section, so work on one does not hold up the others.
 * PrepareUserExit has to come before LaunchUserExit, which does nothing while no command is set.
 */
#include "core/RunDocument.h"

#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

std::string UserExitFailureReason(int err)
{
    switch (SpawnErrorCode(err)) {
    case SPAWN_OUT_OF_RESOURCES:
        return "The system is out of memory or resources.";
    case SPAWN_FILE_NOT_FOUND:
        return "The file was not found.";
    case SPAWN_PATH_NOT_FOUND:
        return "The path is invalid.";
    case SPAWN_BAD_FORMAT:
        return "The .exe file is invalid.";
    default:
        return "Unknown error.";
    }
}

} // namespace

// Starts unsignalled. Being manual-reset, it stays set once signalled, so one stop request reaches
// all the threads that wait on it.
CRunDocument::CRunDocument() : m_pStopEvent(std::make_unique<CEvent>(FALSE, TRUE)) {}

CRunDocument::~CRunDocument() = default;

// The context must have been converted to void* as a CRunDocument*, because the cast back cannot
// adjust the address of a derived class. A null context drops the call.
void CRunDocument::LogNmeaSourceSwitch(int item, LONG source, LONG expired, void* runDocument)
{
    if (runDocument)
        static_cast<CRunDocument*>(runDocument)->LogNmeaSourceSwitch(item, source, expired);
}

void CRunDocument::LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber, void* runDocument)
{
    if (runDocument)
        static_cast<CRunDocument*>(runDocument)->LogNavFieldSource(item, chosen, ensembleNumber);
}

namespace {

const char* RecordsWere(int count)
{
    return count == 1 ? "record was" : "records were";
}

} // namespace

void CRunDocument::ReportRecordWrite(CKvFile& file)
{
    TellRecordLoss(file.TakeLossNews(), true);
}

void CRunDocument::CloseRecordWriter(CKvFile& file)
{
    // Closed before the news is taken, so that losses found while closing are still told.
    file.Close();
    // The run is over: the log alone tells what the close found.
    TellRecordLoss(file.TakeLossNews(true), false);
}

void CRunDocument::TellRecordLoss(const CRecordLoss::News& news, bool raiseAlarm)
{
    for (const CRecordLoss::Event& event : news) {
        switch (event.kind) {
        case CRecordLoss::Event::FAILED:
            WriteIoLog("Error while writing file \"" + event.file + "\"!");
            // raiseAlarm is tested first, so that closing a file does not use up the run's one
            // box. The exchange lets a single thread through when several writers fail at once.
            if (raiseAlarm && !m_bRecordingAlarmRaised.exchange(true))
                AfxMessageBox("Error while writing file \"" + event.file +
                                  "\"!\nThe disk may be full, or the file or its folder was removed, moved or made "
                                  "read-only. Recording goes on by itself as soon as the file can be written again (a "
                                  "removed folder must be made again); the I/O log tells how many records were lost.",
                              MB_OK | MB_ICONERROR);
            break;
        case CRecordLoss::Event::RESUMED:
            // A run can end with a count of 0, and then no line is written.
            if (event.records > 0)
                WriteIoLog(FormatText("Writing file \"%s\" again: %d %s not written.", event.file.c_str(),
                                      event.records, RecordsWere(event.records)));
            break;
        case CRecordLoss::Event::CLOSED:
            if (event.records > 0)
                WriteIoLog(FormatText("Closing file \"%s\": %d %s not written.", event.file.c_str(), event.records,
                                      RecordsWere(event.records)));
            break;
        }
    }
}

void CRunDocument::SetPingTime(double seconds)
{
    CSingleLock lock(&m_csTiming, TRUE);
    m_dPingTime = seconds;
}

void CRunDocument::SetMinWait(double seconds)
{
    CSingleLock lock(&m_csTiming, TRUE);
    m_dMinWait = seconds;
}

void CRunDocument::SetReceiveTime(double seconds)
{
    CSingleLock lock(&m_csTiming, TRUE);
    m_dReceiveTime = seconds;
    // Uses the ping time held at this moment: 100.0 and an arrival at 100.35 give 0.35. A later
    // SetPingTime does not recompute the delay, so the ping time has to be set first.
    m_dResponseDelay = seconds - m_dPingTime;
}

double CRunDocument::GetPingTime() const
{
    CSingleLock lock(&m_csTiming, TRUE);
    return m_dPingTime;
}

double CRunDocument::GetReceiveTime() const
{
    CSingleLock lock(&m_csTiming, TRUE);
    return m_dReceiveTime;
}

double CRunDocument::GetMinWait() const
{
    CSingleLock lock(&m_csTiming, TRUE);
    return m_dMinWait;
}

double CRunDocument::GetResponseDelay() const
{
    CSingleLock lock(&m_csTiming, TRUE);
    return m_dResponseDelay;
}

void CRunDocument::SetInstrumentMatrix(const double matrix[16])
{
    CSingleLock lock(&m_csMatrix, TRUE);
    std::copy(matrix, matrix + 16, m_instrumentMatrix);
    m_bHaveInstrumentMatrix = true;
}

bool CRunDocument::GetInstrumentMatrix(double matrix[16]) const
{
    CSingleLock lock(&m_csMatrix, TRUE);
    // All 16 values are written whatever the result, zeros if no matrix was set or it was cleared.
    // The flag is read under the same lock, so it belongs to the values copied.
    std::copy(std::begin(m_instrumentMatrix), std::end(m_instrumentMatrix), matrix);
    return m_bHaveInstrumentMatrix.load();
}

void CRunDocument::ClearInstrumentMatrix()
{
    CSingleLock lock(&m_csMatrix, TRUE);
    std::fill(std::begin(m_instrumentMatrix), std::end(m_instrumentMatrix), 0.0);
    m_bHaveInstrumentMatrix = false;
}

void CRunDocument::PrepareUserExit(const std::string& viewerPath, const std::string& fileName, int updateInterval)
{
    char interval[32];
    // Padded to at least four digits: 30 gives -M0030, while 12345 keeps all five.
    std::snprintf(interval, sizeof interval, "-M%04d", updateInterval);
    CSingleLock lock(&m_csUserExit, TRUE);
    // Reset so that each prepared run can start its viewer once.
    m_bUserExitLaunched = false;
    // This joined text serves the log and the check for an empty command. The launch uses the
    // vector, where a path with spaces stays one element.
    m_strUserExitCommand = viewerPath + " " + fileName + " " + interval;
    m_userExitArgv = {viewerPath, fileName, interval};
}

bool CRunDocument::IsUserExitLaunched() const
{
    CSingleLock lock(&m_csUserExit, TRUE);
    return m_bUserExitLaunched;
}

std::string CRunDocument::GetUserExitCommand() const
{
    CSingleLock lock(&m_csUserExit, TRUE);
    return m_strUserExitCommand;
}

void CRunDocument::SetProcessLauncher(ProcessLauncher launcher)
{
    CSingleLock lock(&m_csUserExit, TRUE);
    m_launcher = std::move(launcher);
}

void CRunDocument::LaunchUserExit()
{
    // Held throughout, so that two feeds reaching their first ensemble at
    // once start one viewer.
    CSingleLock lock(&m_csUserExit, TRUE);
    if (m_bUserExitLaunched || m_strUserExitCommand.empty() || m_userExitArgv.empty())
        return;
    // An empty launcher falls back to SpawnProcess. Other threads asking for the launch state or
    // the command wait until the start returns.
    const int err = m_launcher ? m_launcher(m_userExitArgv) : SpawnProcess(m_userExitArgv);
    if (err == 0) {
        m_bUserExitLaunched = true;
        return;
    }
    // The launched flag stays false after a failure, so the next call tries again and logs again
    // if that fails too.
    WriteIoLog("Can't open the Durlin application! <" + m_strUserExitCommand + "> " + UserExitFailureReason(err));
}
