#pragma once
// The ADCP thread "ADCP", first stage of a collection run. It owns the link
// to the instrument (or, in simulation, a reader of a recorded ensemble
// file), wakes and configures the instrument, pings it on schedule, frames
// each ensemble, gives it the PC time of its ping, records it (ENR and its
// backup), hands it to the ASCII output when the raw stage feeds that
// output, and signals the next stage. It watches for missing data, wakes or
// restarts the instrument, and stops it when the run ends.

#include "core/DeployFileName.h"
#include "core/EnsFileIO.h"
#include "core/IOSocket.h"
#include "core/KvFile.h"
#include "core/Serial.h"
#include "core/Thread.h"
#include "input/AdcpOutput.h"
#include "options/OptionCodes.h"
#include "platform/Event.h"
#include "platform/MessageTarget.h"
#include "platform/Types.h"

#include <memory>
#include <optional>
#include <string>

class CEns;
class CEnsComIO;
class CRunDocEnsComHost;
class CRunDocument;

// States of the thread's loop.
enum AdcpRunState : int {
    ADCP_STATE_LOG_MESSAGE = 0, // writes the message buffer to the I/O logs
    ADCP_STATE_SETUP = 1,       // shows the log window, closes the port
    ADCP_STATE_OPEN = 2,
    ADCP_STATE_WAKE = 3,
    ADCP_STATE_CONFIGURE = 4,
    ADCP_STATE_PING = 5,
    ADCP_STATE_READ = 6,
    ADCP_STATE_CHECK_DATA = 7, // missing-data check
    ADCP_STATE_RECORD = 8,
    ADCP_STATE_REWAKE = 10,
    ADCP_STATE_SIMULATE = 11,
};

// wParam of WM_ADCP_STATE as the main frame shows it.
constexpr WPARAM ADCP_STATUS_SIMULATED = 2; // "Ens Sim Mode"
constexpr WPARAM ADCP_STATUS_GOOD = 3;      // "Ens Good"
constexpr WPARAM ADCP_STATUS_IO_ERROR = 6;  // "Ens IO err"
constexpr WPARAM ADCP_STATUS_CMD_ERROR = 7; // "Adcp Cmd Err"

// The model code every replayed ensemble is given.
constexpr int ADCP_SIM_MODEL_CODE = 2;

// Waits of the thread, ms.
constexpr DWORD ADCP_POLL_MS = 200;
constexpr DWORD ADCP_LOG_WINDOW_POLL_MS = 500;
// Before trying again after a failed open, wake-up, configuration or ping,
// so that a missing instrument does not flood the log window.
constexpr DWORD ADCP_RETRY_PAUSE_MS = 1000;
constexpr DWORD ADCP_CRAGEN_STOP_PAUSE_MS = 3000;
// The stop of the instrument at the end of a run (wake-up, banner, model 11's
// stop command and their replies) ends within this, so that the thread ends
// within the document's 20 s wait for it.
constexpr int ADCP_CLOSE_LIMIT_MS = 15000;
constexpr int ADCP_CRAGEN_STOP_TIMEOUT_MS = 60000;
constexpr int ADCP_NET_TIMEOUT_MS = 1000;
// Consecutive time-outs that restart the instrument.
constexpr int ADCP_TIMEOUTS_BEFORE_RESTART = 6;

// What the document hands to CAdcp::Create.
struct AdcpCreateArgs {
    std::string name = "ADCP";
    HWND ownerWnd = nullptr; // the document's notify window
    CEvent* stopEvent = nullptr;
    CEvent* doneEvent = nullptr;
    // The ADCP port for a serial link; none for a network link or a
    // simulation from a file.
    std::optional<SerialPortSettings> serial;
    CDeployFileName deployFileName; // extension ENR
    CRunDocument* doc = nullptr;
    // The ASCII output when the raw stage is its source; owned by the
    // thread from here on.
    std::unique_ptr<IAdcpEnsembleOutput> asciiOutput;
};

class CAdcp : public CThread {
public:
    static constexpr WORD OBJECT_TAG = 0xA502;

    CAdcp();
    ~CAdcp() override;

    // Opens the raw files, the ASCII output and the link (or the simulation
    // file) and starts the thread. False, after the message box
    // "CAdcp::Create: ..." and with everything closed again, when a raw file,
    // the link or the thread fails (the ASCII output is only retried); the
    // caller then deletes the object. Once started the
    // object deletes itself when the stop event ends it.
    bool Create(AdcpCreateArgs args);
    void Run() override;

    // The no-data time-out of the run, in seconds.
    double GetEnsembleTimeout() const;
    static double ComputeEnsembleTimeout(double timeBetweenEnsembles, double responseDelay, DWORD pcBaudRate,
                                         int lastEnsembleSize, int timeoutNoEnsMs);

    // The I/O-log status line of a time-out or a restart.
    std::string FormatCommStatus(const char* code, double lastPingTime) const;
    // The same from the link's write index and ensemble buffer (null: the
    // line ends after the index).
    static std::string FormatCommStatus(const char* code, double lastPingTime, long writeIndex, const BYTE* header);

    // Closes and deletes the link, the raw writers, the simulation reader
    // and the ASCII output.
    void FreeDevices();

    // Overwrites the current ensemble with the fake-data pattern.
    void ApplyFakeData();
    // Only an ensemble whose checksum holds is changed, and only inside the
    // data types it holds.
    static void ApplyFakeData(CEns& ens);

    // Gives every variable leader present the PC ping time of the ensemble
    // and rewrites the checksum. Returns the number the next ensemble is
    // expected to carry: the last leader's number + 1, else `nextNumber`.
    static DWORD StampPingTime(CEns& ens, DWORD nextNumber);

private:
    bool CreateDevices(AdcpCreateArgs& args, std::string& error);
    bool OpenRawWriter(std::unique_ptr<CEnsFileIO>& writer, const CDeployFileName& name, std::string& error);
    bool OpenSimulation(std::string& error);
    bool OpenLink(const AdcpCreateArgs& args, std::string& error);
    void Close();

    // The states.
    void LogMessage();
    void Setup();
    void OpenPort();
    void Wake();
    void Configure();
    void Ping();
    void Read();
    void CheckData();
    void Record();
    void Rewake();
    void Simulate();

    // The raw file and its backup (unless recording is disabled); false,
    // after an I/O-log line, when one of them could not be written.
    bool WriteRaw(CEns& ens);
    // The ASCII output, then the next stage's event.
    void HandOn(CEns& ens);
    // A failed open, wake-up or configuration: the failure state and a
    // fresh start.
    void FailSetup();
    void Post(UINT msg, WPARAM wParam);
    void Show(const std::string& text);
    void Log(const std::string& text);
    bool IsMonitor() const { return m_bMonitor; }
    bool IsNetwork() const;
    bool IsRecording() const;

    int m_nState = ADCP_STATE_SETUP;
    int m_nNextState = ADCP_STATE_SETUP;
    bool m_bDataKindsSent = false;
    int m_nLastEnsembleSize = 4096;
    double m_dTimeBetweenEnsembles = 0.0;
    bool m_bSimulation = false;
    bool m_bMonitor = false;
    SerialPortSettings m_serialSettings;
    CIOSocketSettings m_netSettings;
    DWORD m_dwSavedBaudRate = 9600;
    DWORD m_dwCurrentPcBaudRate = 9600;

    std::unique_ptr<CRunDocEnsComHost> m_pHost;
    std::unique_ptr<CEnsComIO> m_pLink;
    std::unique_ptr<CEnsFileIO> m_pRawWriter;
    std::unique_ptr<CEnsFileIO> m_pRawBackupWriter;
    std::unique_ptr<CEnsFileIO> m_pSimReader;
    CEns* m_pEns = nullptr;
    CDeployFileName m_deployFileName;
    FileOpenMode m_readMode{FOM_READ | FOM_BINARY, 0, 0};
    FileOpenMode m_writeMode{FOM_WRITE | FOM_BINARY, 0, 0};
    std::unique_ptr<IAdcpEnsembleOutput> m_pAsciiOutput;
    // The network link's threads signal here when they ended.
    CEvent m_evLinkThreadsEnded;
    std::string m_strMessage;

    // Working values of the run.
    double m_dEnsembleTimeout = 0.0;   // s
    double m_dExtraAllowance = 0.0;    // s
    double m_dLastPingTime = 0.0;      // scheduled, s since 1970
    double m_dNextPingTime = 0.0;
    int m_nTimeouts = 0;               // consecutive
    long m_nSeenWriteIndex = 0;        // at the last missing-data check
    long m_nTimeoutWriteIndex = 0;     // at the last time-out
    int m_nEnsemblesSinceStart = 0;    // counted up to 2
    bool m_bFirstPing = true;
    double m_dMinWait = 9999.0;
    bool m_bPauseBeforeSetup = false;
    // The last write of the raw files failed (simulation: the state to
    // show again once it works).
    bool m_bRawWriteFailed = false;
};
