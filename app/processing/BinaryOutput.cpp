/*
 * Turns the output options into serial and network settings and sends each ensemble as one
 * unchanged block to whichever of the two devices is open. Open may be called again and again: it
 * tries just the enabled devices that are still closed and gathers the error texts of those that
 * fail. Write offers the same block to both devices, so trouble on one does not keep it from the
 * other. The reason for a lost serial line waits in m_strLostLine until TakeLostLine fetches it.
 */
#include "app/processing/BinaryOutput.h"

#include "app/processing/SerialOutput.h"
#include "options/Options.h"

#include <utility>

bool IsBinarySerialOutputWanted(const COptions& o)
{
    // An enabled output whose port is not valid counts as not wanted, so Open skips it and reports
    // no failure for it.
    return o.BinaryEnsembleOutputComEnable &&
           o.m_CommPP.IsValidPortIndex(o.m_CommPP.PortIndexFromName(o.BinaryEnsembleOutputComPortName));
}

SerialPortSettings BinarySerialSettings(const COptions& o)
{
    SerialPortSettings s;
    s.m_strPortName = o.BinaryEnsembleOutputComPortName;
    s.m_dwBaudRate = o.BinaryEnsembleOutputComBaudRate;
    s.m_nParity = o.BinaryEnsembleOutputComParity;
    s.m_nStopBits = o.BinaryEnsembleOutputComStopBits;
    s.m_nDataBits = static_cast<int>(o.BinaryEnsembleOutputComDataBits);
    s.m_dwInQueue = BINARY_SERIAL_QUEUE;
    s.m_dwOutQueue = BINARY_SERIAL_QUEUE;
    return s;
}

CIOSocketSettings BinaryNetSettings(const COptions& o, CEvent* stopEvent, CEvent* threadsEndedEvent)
{
    CIOSocketSettings s;
    s.m_nConnectionType = o.BinaryEnsembleOutputConType;
    s.m_nServiceType = o.BinaryEnsembleOutputSvcType;
    s.m_nPort = static_cast<WORD>(o.BinaryEnsembleOutputIPPortNumber);
    s.m_strHost = o.BinaryEnsembleOutputIPAddress;
    s.m_nTimeout = BINARY_NET_TIMEOUT_MS;
    s.m_pStopEvent = stopEvent;
    s.m_pThreadsEndedEvent = threadsEndedEvent;
    return s;
}

int BinaryEnsembleLength(const CEns& ens)
{
    if (!ens.buffer())
        return 0;
    // A byte count of 1000 needs 1002 bytes: with length() 1002 the ensemble goes out whole, with
    // 1001 the result is 0.
    const int length = ens.byte_count() + 2;
    return length <= ens.length() ? length : 0;
}

CBinaryOutput::~CBinaryOutput()
{
    Close();
}

bool CBinaryOutput::Open(const COptions& o, CEvent* stopEvent, CEvent* threadsEndedEvent, bool* netOpened)
{
    if (netOpened)
        *netOpened = false;
    m_strOpenFailure.clear();
    bool result = true;
    if (IsBinarySerialOutputWanted(o) && !m_serial.IsOpen()) {
        const SerialPortSettings s = BinarySerialSettings(o);
        if (!m_serial.Open(&s)) {
            result = false;
            m_strOpenFailure = s.m_strPortName + ": " + m_serial.GetErrorText();
        }
    }
    if (o.BinaryEnsembleOutputNetEnable && !m_net.IsOpen()) {
        const CIOSocketSettings s = BinaryNetSettings(o, stopEvent, threadsEndedEvent);
        if (m_net.Open(&s)) {
            if (netOpened)
                *netOpened = true;
        } else {
            result = false;
            if (!m_strOpenFailure.empty())
                m_strOpenFailure += "; ";
            m_strOpenFailure += "network port " + std::to_string(s.m_nPort) + ": " + m_net.GetErrorText();
        }
    }
    return result;
}

bool CBinaryOutput::Write(const CEns& ens)
{
    const int length = BinaryEnsembleLength(ens);
    bool ok = true;
    if (m_serial.IsOpen()) {
        // Length 0 makes the result false without a write, and the line stays open, since the
        // ensemble and not the port is at fault.
        ok = length > 0 && m_serial.Write(ens.buffer(), length) == length;
        if (!ok && length > 0)
            CloseLostSerialOutput(m_serial, m_strLostLine);
    }
    if (m_net.IsOpen()) {
        CIOSocket* device = m_net.GetDevice();
        // A failed network write only clears the result; the device is not closed here.
        if (!device || length == 0 || device->Write(ens.buffer(), length) != length)
            ok = false;
    }
    return ok;
}

std::string CBinaryOutput::TakeLostLine()
{
    return std::exchange(m_strLostLine, std::string());
}

void CBinaryOutput::Close()
{
    if (m_serial.IsOpen())
        m_serial.Close(0);
    if (m_net.IsOpen())
        m_net.Close();
}
