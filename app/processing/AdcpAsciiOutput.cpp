/*
 * Sends the ADCP thread's ensembles as ASCII text to a serial port, a network peer or both.
 * MakeIfWanted decides whether a run needs the object, Open copies the options and opens the
 * enabled devices, and Output formats each ensemble through FormatAsciiEnsemble. Device errors
 * during output are only logged, while a failure in Open is returned as text.
 */
#include "app/processing/AdcpAsciiOutput.h"

#include "core/RunDocument.h"
#include "options/Options.h"

#include <new>

namespace {

// A write still under way; not a failure.
constexpr DWORD IO_PENDING = 997;

} // namespace

CAdcpAsciiOutput::CAdcpAsciiOutput(CRunDocument& doc) : m_doc(doc) {}

CAdcpAsciiOutput::~CAdcpAsciiOutput()
{
    Close();
}

std::unique_ptr<IAdcpEnsembleOutput> CAdcpAsciiOutput::MakeIfWanted(CRunDocument& doc)
{
    if (!IsAsciiOutputStage(doc.GetOptions(), ASCII_STAGE_ADCP))
        return nullptr;
    return std::make_unique<CAdcpAsciiOutput>(doc);
}

bool CAdcpAsciiOutput::Open(std::string& error)
{
    const COptions& opts = m_doc.GetOptions();
    LoadAsciiOutputSettings(m_request, opts);
    if (IsAsciiSerialOutputWanted(opts)) {
        m_pSerial.reset(new (std::nothrow) CIOSerial);
        if (!m_pSerial) {
            error = "Memory allocation error (ascii communication object)";
            return false;
        }
        const SerialPortSettings settings = AsciiSerialSettings(opts);
        // A false return here or below can leave the object partly open; Close, also run by the
        // destructor, copes with a missing or unopened port.
        if (!m_pSerial->Open(&settings)) {
            error = "Can't open ascii serial port!";
            return false;
        }
    }
    if (opts.BinaryEnsembleOutputAsciiNetEnable) {
        m_net.SetSettings(AsciiNetSettings(opts, m_doc.m_pStopEvent.get(), &m_doc.m_evAsciiNetDone));
        // The settings went in through SetSettings, so the typed null only selects the overload.
        if (!m_net.Open(static_cast<const CIOSocketSettings*>(nullptr))) {
            error = "Can't open Ascii Ethernet device!";
            return false;
        }
        m_doc.m_bAsciiNetRunning = true;
    }
    return true;
}

void CAdcpAsciiOutput::Output(CEns& ens)
{
    if (!m_pSerial && !m_net.IsOpen())
        return;
    CIODevice* devices[] = {m_pSerial.get(), m_net.GetDevice(), nullptr};
    // A null serial device would end the list early.
    CIODevice** list = m_pSerial ? devices : devices + 1;
    // Clears old errors first, so that the check after the write reports this ensemble's errors
    // only.
    for (CIODevice** d = list; *d; ++d)
        (*d)->GetAndClearError();
    m_request.m_ppDevices = list;
    m_request.m_pEns = &ens;
    FormatAsciiEnsemble(m_request);
    for (CIODevice** d = list; *d; ++d) {
        const DWORD code = (*d)->GetError();
        if (code != 0 && code != IO_PENDING)
            m_doc.WriteIoLog("Error in ensemble ASCII output: " + (*d)->GetErrorText());
    }
}

void CAdcpAsciiOutput::Close()
{
    // The IsOpen test keeps a port that was already closed from being closed again by the
    // destructor.
    if (m_pSerial && m_pSerial->IsOpen())
        m_pSerial->Close(0);
    m_net.Close();
}
