/*
 * Runs the serial and network devices of the ASCII output for one run document. Start reads the
 * options and opens what they ask for, Output hands the open devices to FormatAsciiEnsemble and
 * then checks them for errors, Retry reopens what is missing, and Close ends it. The request is
 * kept between ensembles, so bins clamped for one stay clamped until Configure loads them again.
 * The serial failure flag is shared by opening and output, so a lost line and its failed retries
 * give one log entry.
 */
#include "app/processing/AsciiStageOutput.h"

#include "app/processing/SerialOutput.h"
#include "core/RunDocument.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <new>

CAsciiStageOutput::CAsciiStageOutput(CRunDocument& doc) : m_doc(doc) {}

CAsciiStageOutput::~CAsciiStageOutput()
{
    Close();
}

std::unique_ptr<IAdcpEnsembleOutput> CAsciiStageOutput::MakeIfWanted(CRunDocument& doc)
{
    if (!IsAsciiOutputStage(doc.GetOptions(), ASCII_STAGE_ADCP))
        return nullptr;
    return std::make_unique<CAsciiStageOutput>(doc);
}

void CAsciiStageOutput::Configure()
{
    const COptions& opts = m_doc.GetOptions();
    LoadAsciiOutputSettings(m_request, opts);
    m_bSerialWanted = IsAsciiSerialOutputWanted(opts);
    m_bNetWanted = opts.BinaryEnsembleOutputAsciiNetEnable != FALSE;
}

bool CAsciiStageOutput::OpenSerial(std::string& error)
{
    // An unwanted or already open port counts as success, so OpenPending can call this repeatedly
    // without disturbing a running output.
    if (!m_bSerialWanted || (m_pSerial && m_pSerial->IsOpen()))
        return true;
    if (!m_pSerial)
        m_pSerial.reset(new (std::nothrow) CIOSerial);
    if (!m_pSerial) {
        error = "Memory allocation error (ascii communication object)";
        return false;
    }
    const SerialPortSettings settings = AsciiSerialSettings(m_doc.GetOptions());
    if (!m_pSerial->Open(&settings)) {
        error = "Can't open ascii serial port!";
        return false;
    }
    return true;
}

bool CAsciiStageOutput::OpenNetwork(std::string& error)
{
    if (!m_bNetWanted || m_net.IsOpen())
        return true;
    const CIOSocketSettings settings =
        AsciiNetSettings(m_doc.GetOptions(), m_doc.m_pStopEvent.get(), &m_doc.m_evAsciiNetDone);
    m_net.SetSettings(settings);
    if (!m_net.Open(&settings)) {
        error = "Can't open Ascii Ethernet device!";
        return false;
    }
    m_doc.m_bAsciiNetRunning = true;
    return true;
}

bool CAsciiStageOutput::IsPending() const
{
    return (m_bSerialWanted && !(m_pSerial && m_pSerial->IsOpen())) || (m_bNetWanted && !m_net.IsOpen());
}

std::vector<std::string> CAsciiStageOutput::OpenPending(const std::string& stage)
{
    std::vector<std::string> failures;
    // The logged flag changes only when the outcome does: a port that fails ten times in a row
    // gives one entry, and its opening gives one more.
    const auto note = [&](bool opened, bool& logged, const char* what, const std::string& failure) {
        if (opened && logged) {
            logged = false;
            m_doc.WriteIoLog(stage + ": " + what + " open.\n");
        } else if (!opened && !logged) {
            logged = true;
            failures.push_back(stage + ": " + failure);
            m_doc.WriteIoLog(failures.back() + "\n");
        }
    };
    std::string error;
    // The result is stored first because the message below reads the error text the attempt leaves
    // in the device. Unlike in Open, a serial failure does not keep the network from being tried.
    const bool serial = OpenSerial(error);
    note(serial, m_bSerialFailLogged, "Ascii serial port",
         error + " " + (m_pSerial ? m_pSerial->GetErrorText() : std::string()));
    error.clear();
    const bool net = OpenNetwork(error);
    note(net, m_bNetFailLogged, "Ascii Ethernet device", error + " " + m_net.GetErrorText());
    return failures;
}

bool CAsciiStageOutput::Open(std::string& error)
{
    Configure();
    return OpenSerial(error) && OpenNetwork(error);
}

void CAsciiStageOutput::Start(const std::string& stage)
{
    m_strStage = stage;
    Configure();
    // An output that does not open costs the run nothing but itself: the
    // stage records all the same and tries the output again.
    const std::vector<std::string> failures = OpenPending(stage);
    // Set before the message box, so the time the user takes to answer it counts towards the wait.
    m_nNextRetryMs = GetTickCount64() + ASCII_OUTPUT_RETRY_MS;
    if (failures.empty())
        return;
    std::string text;
    for (const std::string& failure : failures)
        text += failure + "\n";
    AfxMessageBox(text + "The output is tried again every second while the run goes on.", MB_OK | MB_ICONWARNING);
}

void CAsciiStageOutput::Retry()
{
    if (!IsPending())
        return;
    const std::int64_t now = GetTickCount64();
    if (now < m_nNextRetryMs)
        return;
    m_nNextRetryMs = now + ASCII_OUTPUT_RETRY_MS;
    OpenPending(m_strStage);
}

void CAsciiStageOutput::Output(CEns& ens)
{
    // Room for both devices and the null that ends the list.
    CIODevice* devices[3] = {};
    int n = 0;
    if (m_pSerial && m_pSerial->IsOpen())
        devices[n++] = m_pSerial.get();
    if (m_net.IsOpen() && m_net.GetDevice())
        devices[n++] = m_net.GetDevice();
    if (n == 0)
        return;
    // An error left by an earlier write would otherwise be taken below for one of this block.
    for (int i = 0; i < n; ++i)
        devices[i]->GetAndClearError();
    m_request.m_ppDevices = devices;
    m_request.m_pEns = &ens;
    FormatAsciiEnsemble(m_request);
    // The array lives on this call's stack while the request outlives it, so the pointers are
    // taken out again.
    m_request.m_ppDevices = nullptr;
    m_request.m_pEns = nullptr;
    for (int i = 0; i < n; ++i) {
        const DWORD code = devices[i]->GetError();
        if (code == 0 || code == IO_PENDING)
            continue;
        std::string reason;
        if (devices[i] == m_pSerial.get() && CloseLostSerialOutput(*m_pSerial, reason)) {
            // Pending now; the stage's retries open it again.
            if (!m_bSerialFailLogged) {
                m_bSerialFailLogged = true;
                m_doc.WriteIoLog("Error in ensemble ASCII output: " + reason);
            }
            continue;
        }
        m_doc.WriteIoLog("Error in ensemble ASCII output: " + devices[i]->GetErrorText());
    }
}

// Leaves the wanted switches set, so a later Retry would see the devices as pending and open them
// again.
void CAsciiStageOutput::Close()
{
    if (m_pSerial && m_pSerial->IsOpen())
        m_pSerial->Close(0);
    if (m_net.IsOpen())
        m_net.Close();
}
