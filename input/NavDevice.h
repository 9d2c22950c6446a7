#pragma once
// The NMEA input thread of a collection: it reads up to three NMEA ports
// (serial lines, simulated serial lines replaying a file, network sources),
// records every byte it receives from a sentence port unchanged in the raw
// NMEA files, and writes into every raw file one time-stamp line per ping of
// the ADCP. After each batch of time stamps it flushes the files and wakes
// the navigation screening stage. It watches every port for silence, wrong
// or unreadable data and open failures, and reports them to the I/O log, the
// NMEA communication window and the navigation status indicator.

#include "core/DeployFileName.h"
#include "core/IOEthernet.h"
#include "core/IOSocket.h"
#include "core/Serial.h"
#include "core/Thread.h"
#include "core/Timeout.h"
#include "input/NmeaFileIO.h"
#include "input/NmeaPort.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class COptions;

constexpr int NAV_PORT_COUNT = 3;

// Port status bits; any of them makes the navigation indicator show failure.
constexpr WORD NMEA_STATUS_OVERFLOW = 0x01;
constexpr WORD NMEA_STATUS_UNRECOGNIZED = 0x02;
constexpr WORD NMEA_STATUS_UNEXPECTED = 0x04;
constexpr WORD NMEA_STATUS_TIMEOUT = 0x08;
constexpr WORD NMEA_STATUS_FAILED = 0x10;
constexpr WORD NMEA_STATUS_BAD_GGA = 0x20;

// The values of WM_NAV_STATE.
constexpr WPARAM NAV_STATE_IDLE = 0;
constexpr WPARAM NAV_STATE_NOT_CONFIGURED = 1;
constexpr WPARAM NAV_STATE_SIMULATED = 2;
constexpr WPARAM NAV_STATE_RUNNING = 3;
constexpr WPARAM NAV_STATE_FAILED = 6;

struct NavDeviceCreateArgs {
    std::string threadName;
    HWND ownerWnd = nullptr;
    CEvent* stopEvent = nullptr;
    CEvent* doneEvent = nullptr;
    // Per port: serial settings, network settings, or neither (not in use).
    std::optional<SerialPortSettings> serial[NAV_PORT_COUNT];
    std::optional<CIOSocketSettings> network[NAV_PORT_COUNT];
    // The run's deployment name; each port's extension is set here.
    CDeployFileName rawFileName;
    std::string backupDirectory;
    bool backup = false;   // dual recording folders
    bool noRecord = false; // recording disabled
    CRunDocument* document = nullptr;
};

class CNavDevice : public CSerialThread {
public:
    static constexpr int BUFFER_SIZE = 2096;
    static constexpr int LINE_SIZE = 200;
    static constexpr int RETRY_DELAY_MS = 3000;
    // The pause after a pass in which no port delivered a byte.
    static constexpr DWORD IDLE_WAIT_MS = 15;

    CNavDevice();
    // Closes what is still open.
    ~CNavDevice() override;

    // Opens the raw files and the ports and starts the thread. On failure it
    // shows why, closes what it opened and returns false.
    bool Create(const NavDeviceCreateArgs& args);

    // The options the document copies in before Create.
    void SetNoDataTimeout(int ms) { m_nNoDataTimeout = ms; }
    void SetAutoOpen(bool autoOpen) { m_bAutoOpen = autoOpen; }
    void SetNumDisplayedOnErrRecovery(int lines) { m_nNumDisplayedOnErrRecovery = lines; }

    // Simulated ports have no name or simulation to hand over: nothing to do.
    // Static, so that they never touch a thread object that may have deleted
    // itself.
    static void NameSimulatedPorts() {}
    static void StopSimulatedPorts() {}

    void Run() override;
    // False at once when the thread is no longer running; otherwise waits on
    // the stop event, and a stop request ends the running state.
    BOOL WaitForStop(DWORD ms) override;

    // Source classification (heading and tilt source ids of the options).
    static bool IsNavPortHeadingSource(int id);
    static bool IsNmeaHeadingSource(int id);
    static bool IsNavPortTiltSource(int id);
    static bool IsNmeaTiltSource(int id);

    // What port n (1-3) is expected to deliver: 0 unknown, 1 both kinds,
    // 2 sentences, 3 Simrad records.
    static int GetPortDataKind(const COptions& options, int port);

    // The local port of port n's network source (a server opened on port 0
    // gets one from the system); 0 without one.
    WORD GetNetworkLocalPort(int port) const;

private:
    enum PortState { STATE_OPEN = 0, STATE_READ = 1, STATE_CHECK_TIMEOUT = 2 };
    enum PortKind { KIND_NONE = 0, KIND_SERIAL = 1, KIND_NETWORK = 2 };

    struct Port {
        int number = 0;
        bool inUse = false;
        int kind = KIND_NONE;
        SerialPortSettings serialSettings;
        std::unique_ptr<CNmeaComIO> serial;
        std::unique_ptr<CIOEthernet> network;
        std::unique_ptr<CNmeaFileIO> raw;
        std::unique_ptr<CNmeaFileIO> rawBackup;
        CDeployFileName rawName;
        int state = STATE_OPEN;
        WORD status = 0;
        BYTE buffer[BUFFER_SIZE] = {};
        int count = 0;
        // The last line taken, or the newest Simrad record while one waits
        // for the next time-stamp line.
        BYTE line[LINE_SIZE + 1] = {};
        int lineLength = 0;
        bool simradPending = false;
        int expectedType = 0;
        int readerType = 0;
        CTimeout noData;
        CTimeout retry{RETRY_DELAY_MS};
        bool retryActive = false;
        // Set when detection found nothing: the port waits for more bytes.
        CTimeout pause;
        bool pauseActive = false;
        bool detectNeeded = false;
        double clockOffset = 0.0;
        bool offsetValid = false;
        int shownLines = 0;
        bool stampsWritten = false;
        int invalidReads = 0;
        CNmea nmea;
    };

    // What one pass over the buffer did.
    struct Take {
        bool shrank = false;
        bool record = false;
        bool invalid = false;
        bool writeFailed = false;
    };

    void OpenRawFiles(Port& port, const NavDeviceCreateArgs& args);
    void OpenPortSlot(Port& port, const NavDeviceCreateArgs& args);
    void CloseAll();

    Port& Current() { return m_ports[m_nCurrentPort - 1]; }
    void SelectNextPort();
    DWORD GetWaitTime() const;
    void OpenPort(Port& port);
    bool ReopenPort(Port& port);
    void CheckTimeout(Port& port);
    // True when bytes came.
    bool ProcessPort(Port& port);
    void Detect(Port& port);
    Take TakeRecord(Port& port);
    // Measures the clock offset at a GGA sentence; false when the visit
    // ends at a newly failed one.
    bool CheckSentence(Port& port);
    void HandleFullBuffer(Port& port);
    void RemoveBytes(Port& port, int count);
    // False when the primary or backup raw file did not take the bytes:
    // `received` from the port, or else one record of the thread's own.
    bool WriteRaw(Port& port, const void* bytes, int count, bool received);
    // The first `count` bytes received on the port.
    bool WriteReceived(Port& port, int count);
    void ComputeClockOffset(Port& port, const CPsn& fix);
    void WriteTimeStamps();
    void WriteStampLine(Port& port, const char* line);
    void FlushRawFiles();
    void StopDevice();

    // Status bits with their messages: shown only when the bits change.
    void SetStatus(Port& port, WORD bits, std::string_view message);
    void ClearStatus(Port& port, WORD bits, std::string_view message);
    void ReportStatus(std::string_view text, bool error);
    // "NMEA n - " of the current port before the text.
    std::string Prefixed(std::string_view text) const;
    void LogTraffic(Port& port);
    void PostNavState();
    WPARAM ComputeNavState() const;

    Port m_ports[NAV_PORT_COUNT];
    int m_nCurrentPort = -1;
    bool m_bRunning = false;
    std::string m_strBackupDir;
    bool m_bBackup = false;
    bool m_bNoRecord = false;
    bool m_bSimulation = false;
    int m_nNoDataTimeout = 100000;
    bool m_bAutoOpen = true;
    int m_nNumDisplayedOnErrRecovery = 10;
    // Visits since one last delivered bytes.
    int m_nIdleVisits = 0;
};
