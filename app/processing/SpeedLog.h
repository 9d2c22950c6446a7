#pragma once
// The speed log: averaged ensembles as four NMEA 0183 sentences of the
// talker "VD" (water and ground speed along and across the ship, depth
// below the transducer, true heading, date and time), sent to a serial port
// and/or a network peer. The averaging stage named by SpeedLogDataSource
// owns one and hands it every averaged ensemble it outputs.

#include "core/Ens.h"
#include "core/IOEthernet.h"
#include "core/IOSerial.h"
#include "platform/Event.h"
#include "platform/Types.h"

#include <string>

class COptions;

constexpr int SPEED_LOG_NET_TIMEOUT_MS = 2000;
constexpr DWORD SPEED_LOG_SERIAL_QUEUE = 512;
// Room for any one sentence of OutputEnsemble.
constexpr int SPEED_LOG_SENTENCE_BUFFER = 256;
constexpr double KNOTS_PER_METRE_PER_SECOND = 1.94384449246;

// Filled by the owning stage before it opens the speed log.
struct SpeedLogSetup {
    COptions* m_pOptions = nullptr;
    int m_nTimeout = SPEED_LOG_NET_TIMEOUT_MS;
    CEvent* m_pStopEvent = nullptr;
    // The document's; set by the network device when its threads ended.
    CEvent* m_pThreadsEndedEvent = nullptr;
    // The document's flag that the network threads run; set on open.
    BOOL* m_pbNetRunning = nullptr;
};

class CSpeedLog {
public:
    CSpeedLog() = default;
    ~CSpeedLog();
    CSpeedLog(const CSpeedLog&) = delete;
    CSpeedLog& operator=(const CSpeedLog&) = delete;

    SpeedLogSetup m_setup;

    // Opens the enabled outputs that are not open yet; false without options
    // or when an enabled output could not be opened (the stage retries).
    bool Open();
    // An enabled output is open.
    bool IsOpen() const;
    // Clears the error state of both devices.
    void ResetDevices();
    void Close();

    // VBW, DBT, HDT and ZDA, each to the network device and then to the
    // serial device when open; true when every write attempted succeeded.
    // A serial line that went away is closed, for Open to take it up again.
    bool OutputEnsemble(CEns& ens);
    // Why the serial line was closed by a write, once; empty otherwise.
    std::string TakeLostLine();

    // The sentence with its checksum copied into the buffer with its
    // terminating zero: its length, or -1 when it does not fit.
    int FormatVbw(CEns& ens, int bufferSize, char* buffer) const;
    int FormatDbt(CEns& ens, int bufferSize, char* buffer) const;
    int FormatHdt(CEns& ens, int bufferSize, char* buffer) const;
    int FormatZda(CEns& ens, int bufferSize, char* buffer) const;

    // "$...\r\n" of 3 to 5000 characters becomes "$...*hh\r\n" with the
    // exclusive-or of the characters after the '$'; anything else is left
    // unchanged and gives false.
    static bool AddNmeaChecksum(std::string& sentence);

    CIOSerial& GetSerialDevice() { return m_serial; }
    CIOEthernet& GetNetworkDevice() { return m_net; }

private:
    bool IsSerialWanted() const;
    bool IsNetWanted() const;

    CIOSerial m_serial;
    CIOEthernet m_net;
    std::string m_strLostLine;
};
