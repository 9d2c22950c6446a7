#include "app/processing/AvgThreads.h"

#include "core/Constants.h"
#include "core/RunDocument.h"
#include "core/WindowMessages.h"
#include "options/Options.h"
#include "platform/StringTable.h"

#include <cctype>

namespace {

std::string TrimmedUpper(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string out = text.substr(first, last - first + 1);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool IsSpeedLogSource(const COptions& o, std::string_view stage)
{
    const bool serial =
        o.SpeedLogComEnable && o.m_CommPP.IsValidPortIndex(o.m_CommPP.PortIndexFromName(o.SpeedLogComPortName));
    if (!serial && !o.BinarySpeedLogNetEnable)
        return false;
    return TrimmedUpper(o.SpeedLogDataSource) == stage;
}

// --- Short-term stage ---

void CSTAvgThread::GetFileNames(std::string& inputExtension, std::string& outputExtension)
{
    inputExtension = LoadStringText(IDS_EXT_ENX);
    outputExtension = LoadStringText(IDS_EXT_STA);
}

double CSTAvgThread::GetInterval() const
{
    return Options().FirstAvgTime;
}

int CSTAvgThread::GetDataType() const
{
    return ASCII_STAGE_STAVG;
}

bool CSTAvgThread::UsesSpeedLog() const
{
    return IsSpeedLogSource(Options(), "STA");
}

void CSTAvgThread::WaitForInput()
{
    if (Doc())
        WaitForInputEvent(Doc()->m_evEnxReadyShort, ENS_PROC_INPUT_WAIT_MS);
}

// --- Long-term stage ---

CLTAvgThread::CLTAvgThread()
{
    m_bOwnOutputs = true;
}

CLTAvgThread::CLTAvgThread(const COptions& options) : CAverage(options)
{
    m_bOwnOutputs = true;
}

void CLTAvgThread::GetFileNames(std::string& inputExtension, std::string& outputExtension)
{
    inputExtension = LoadStringText(IDS_EXT_ENX);
    outputExtension = LoadStringText(IDS_EXT_LTA);
}

double CLTAvgThread::GetInterval() const
{
    return Options().SecondAvgTime;
}

int CLTAvgThread::GetDataType() const
{
    return ASCII_STAGE_LTAVG;
}

bool CLTAvgThread::UsesSpeedLog() const
{
    return IsSpeedLogSource(Options(), "LTA");
}

void CLTAvgThread::WaitForInput()
{
    if (!Doc())
        return;
    m_bQuietWait = !WaitForInputEvent(Doc()->m_evEnxReadyLong, ENS_PROC_INPUT_WAIT_MS) && !IsStopRequested();
    m_nReadAtWait = GetEnsemblesRead();
}

// The transformation stage signals every ensemble it writes. When a whole
// wait passed without one and the input is still empty, the stages before
// this one have nothing more in hand; only then is the end reported, so
// that stopping the run loses no ensemble they had yet to write. The
// short-term stage takes what it has not read yet when it stops. Only a
// reprocessing run ends this way: in a collection the message could meet
// an end armed by an earlier reprocessing run.
void CLTAvgThread::OnEndOfInput()
{
    if (!Doc() || !Doc()->IsReprocessing())
        return;
    if (!m_bQuietWait || m_nReadAtWait != GetEnsemblesRead())
        return;
    PostMessage(GetOwnerWnd(), WM_END_OF_DATA, END_OF_DATA_REACHED, 0);
}

bool CLTAvgThread::OpenOutputs()
{
    bool netOpened = false;
    const bool open = m_binary.Open(Options(), m_pStopEvent, Doc() ? &Doc()->m_evBinaryNetDone : nullptr, &netOpened);
    if (netOpened && Doc())
        Doc()->m_bBinaryNetRunning = true;
    if (open)
        LogRecovered(m_bBinaryFailLogged, "Binary ensemble output");
    else
        LogOnce(m_bBinaryFailLogged,
                "Can't open binary ensemble output, retrying every second: " + m_binary.GetOpenFailure());
    return open;
}

bool CLTAvgThread::OutputEnsemble(CEns& ens)
{
    const bool sent = m_binary.Write(ens);
    const std::string lost = m_binary.TakeLostLine();
    if (!lost.empty()) {
        SetOwnOutputsPending();
        LogOnce(m_bBinaryFailLogged, "Error in binary ensemble output: " + lost);
    }
    const bool written = CAverage::OutputEnsemble(ens);
    return written && sent;
}

void CLTAvgThread::CloseOutputs()
{
    m_binary.Close();
    CAverage::CloseOutputs();
}
