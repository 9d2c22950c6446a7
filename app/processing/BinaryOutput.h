#pragma once
// The binary ensemble output of the long-term stage: every averaged
// ensemble, whole (from its first header byte through its checksum, nothing
// added), in one write to a serial port and one to a network peer.

#include "core/Ens.h"
#include "core/IOEthernet.h"
#include "core/IOSerial.h"
#include "core/Serial.h"
#include "platform/Event.h"

#include <string>

class COptions;

constexpr DWORD BINARY_SERIAL_QUEUE = 8196;
constexpr int BINARY_NET_TIMEOUT_MS = 1000;

// The serial output is enabled on a port that is present.
bool IsBinarySerialOutputWanted(const COptions& options);
SerialPortSettings BinarySerialSettings(const COptions& options);
CIOSocketSettings BinaryNetSettings(const COptions& options, CEvent* stopEvent, CEvent* threadsEndedEvent);

// The bytes an ensemble goes out as: its byte count plus the two checksum
// bytes; 0 when the ensemble holds fewer bytes than that.
int BinaryEnsembleLength(const CEns& ens);

class CBinaryOutput {
public:
    CBinaryOutput() = default;
    ~CBinaryOutput();
    CBinaryOutput(const CBinaryOutput&) = delete;
    CBinaryOutput& operator=(const CBinaryOutput&) = delete;

    // Opens the enabled outputs that are not open yet, leaving open ones as
    // they are. True when every enabled output is open; `netOpened` tells
    // whether the network device opened on this call.
    bool Open(const COptions& options, CEvent* stopEvent, CEvent* threadsEndedEvent, bool* netOpened = nullptr);
    // One write of the whole ensemble to each open device. True when every
    // write attempted took the whole block (also when nothing is open). A
    // serial line that went away is closed, for Open to take it up again.
    bool Write(const CEns& ens);
    // Why the serial line was closed by a write, once; empty otherwise.
    std::string TakeLostLine();
    void Close();

    // The error texts of the outputs that failed to open at the last Open.
    const std::string& GetOpenFailure() const { return m_strOpenFailure; }

    CIOSerial& GetSerialDevice() { return m_serial; }
    CIOEthernet& GetNetworkDevice() { return m_net; }

private:
    CIOSerial m_serial;
    CIOEthernet m_net;
    std::string m_strOpenFailure;
    std::string m_strLostLine;
};
