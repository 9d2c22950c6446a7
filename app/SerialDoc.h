#pragma once
// The collect document (and, with its reprocess flag, the reprocess
// document): everything one run shares between the GUI thread and the
// worker threads. The document lives on the GUI thread; workers read its
// options, events, queue and log pointers without a lock (Go sets them
// before the first thread starts, Stop clears them after the last one
// ended), use the accessors below for the timing values, the instrument
// matrix and the user exit, and reach the GUI only by posting to the notify
// window (GetNotifyWnd).

#include "app/OstrelDoc.h"
#include "core/DataQueue.h"
#include "core/DeployFileName.h"
#include "core/IoLogFile.h"
#include "platform/Event.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLogWnd;
class CNotifyWnd;
class CNavDevice;
class CScreenNav;
class CXformThread;
class CSTAvgThread;
class CLTAvgThread;

constexpr int NMEA_PORTS = 3;

// Starts a program with an argument vector; 0 or the errno of the failure.
using ProcessLauncher = std::function<int(const std::vector<std::string>& argv)>;

class CSerialDoc : public COstrelDoc {
public:
    CSerialDoc();
    ~CSerialDoc() override;

    // Mode, notify window, start-up options, deployment info; then the log
    // windows (collect) or the deployment to reprocess (reprocess: FALSE
    // when the user chooses none).
    BOOL OnNewDocument() override;
    // Never opened from a file.
    BOOL OnOpenDocument(const std::string& path) override;
    // Stops a run, saves the user's options as start-up options, closes.
    void OnCloseDocument() override;
    // Collecting: clears the playback and reprocess flags.
    void SetReprocessMode() override;

    // The hidden window that worker threads post to; FALSE when it cannot
    // be created.
    BOOL CreateNotifyWindow();
    HWND GetNotifyWnd() const;
    // Whether ADCP input and NMEA port 1 can run, and the deployment text.
    void RefreshDeploymentInfo();
    // Go and Stop of a run; Stop also ends a reprocessing run at the end of
    // its data and runs when the document closes during a run.
    virtual void OnConnect();
    virtual void OnConnectClose();

    // --- The end of reprocessed data (notify window, GUI thread) ---
    // SCREEN_ADCP met the end of the recorded data.
    void ArmEndOfData() { m_bEndOfDataArmed = true; }
    // The long-term stage has no further ensemble: true (and disarmed) when
    // the end was armed before.
    bool ConsumeEndOfData();
    // Go clears it, so that an arm left by an earlier run cannot end this one.
    void ResetEndOfData() { m_bEndOfDataArmed = false; }
    bool IsEndOfDataArmed() const { return m_bEndOfDataArmed; }

    // --- For the worker threads (any thread) ---
    void SetPingTime(double seconds);
    void SetMinWait(double seconds);
    // The arrival of an ensemble's first byte, and with it the response delay.
    void SetReceiveTime(double seconds);
    double GetPingTime() const;
    double GetReceiveTime() const;
    double GetMinWait() const;
    double GetResponseDelay() const;
    // The instrument matrix, row by row; Set also marks it present. Get
    // copies it out and tells whether one was read from the instrument.
    void SetInstrumentMatrix(const double matrix[16]);
    bool GetInstrumentMatrix(double matrix[16]) const;
    void ClearInstrumentMatrix();
    bool HasInstrumentMatrix() const { return m_bHaveInstrumentMatrix.load(); }

    // A navigation source is read from an NMEA port.
    bool IsNavigationNeeded() const;
    // The I/O logs of the run, by the recording options.
    void WriteIoLog(std::string_view message);

    // The user exit: Go prepares the viewer's argument vector for the run's
    // file; the first caller that finds it not yet started starts it.
    void PrepareUserExit(const std::string& viewerPath, const std::string& fileName, int updateInterval);
    bool IsUserExitLaunched() const;
    void LaunchUserExit();
    std::string GetUserExitCommand() const;
    // Tests start a fake program.
    void SetProcessLauncher(ProcessLauncher launcher);

    void ShowAdcpLog(BOOL show);
    void ShowNmeaLog(BOOL show);

    // The navigation screening stage's monitor callbacks (its thread), with
    // the document as context: an item's source expired (flag 1) or came
    // back, and the source an item of the NAV field is taken from from an
    // ensemble on.
    static void LogNmeaSourceSwitch(int item, LONG source, LONG expired, void* doc);
    static void LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber, void* doc);
    void LogNmeaSourceSwitch(int item, LONG source, LONG expired);
    void LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber);

    // --- Run state ---
    std::unique_ptr<CNotifyWnd> m_pNotifyWnd;
    BOOL m_bConnected = FALSE;
    std::atomic<bool> m_bStopRequested{false};
    BOOL m_bAdcpReady = FALSE;
    BOOL m_bNmeaReady = FALSE;
    std::atomic<bool> m_bNavInputEnded{false};
    std::atomic<int> m_nAdcpMarkMatch{0};
    // Threads delete themselves; these are used only until their done events.
    CNavDevice* m_pNavDevice = nullptr;
    CScreenNav* m_pScreenNav = nullptr;
    CXformThread* m_pXformThread = nullptr;
    CSTAvgThread* m_pShortAvgThread = nullptr;
    CLTAvgThread* m_pLongAvgThread = nullptr;

    // --- Events: auto-reset data and done events, the manual-reset stop ---
    const std::unique_ptr<CEvent> m_pStopEvent;
    CEvent m_evAdcpDone;
    CEvent m_evRawEnsReady;
    CEvent m_evNmeaDone;
    CEvent m_evNmeaRawReady;
    CEvent m_evNavReady;
    CEvent m_evScreenNavDone;
    CEvent m_evEnsReady;
    CEvent m_evScreenAdcpDone;
    CEvent m_evEnxReadyShort;
    CEvent m_evEnxReadyLong;
    CEvent m_evXformDone;
    CEvent m_evShortAvgDone;
    CEvent m_evLongAvgDone;
    CEvent m_evSpeedLogNetDone;
    CEvent m_evBinaryNetDone;
    CEvent m_evAsciiNetDone;
    CEvent m_evNmeaNetDone[NMEA_PORTS];
    CEvent m_evRawViewDone;
    CEvent m_evShortViewDone;
    CEvent m_evLongViewDone;

    // Set when a thread (or a network output's threads) started, cleared by
    // Stop after its done event came in time.
    std::atomic<bool> m_bAdcpRunning{false};
    std::atomic<bool> m_bNmeaRunning{false};
    std::atomic<bool> m_bScreenNavRunning{false};
    std::atomic<bool> m_bScreenAdcpRunning{false};
    std::atomic<bool> m_bXformRunning{false};
    std::atomic<bool> m_bShortAvgRunning{false};
    std::atomic<bool> m_bLongAvgRunning{false};
    std::atomic<bool> m_bSpeedLogNetRunning{false};
    std::atomic<bool> m_bBinaryNetRunning{false};
    std::atomic<bool> m_bAsciiNetRunning{false};
    std::atomic<bool> m_bNmeaNetRunning[NMEA_PORTS]{};

    // --- Shared data ---
    // 16-byte time-stamp records from the ADCP side to the NMEA thread.
    CDataQueue m_timeStampQueue;
    // Null when recording is disabled (the backup also without dual folders).
    std::unique_ptr<CIoLogFile> m_pIoLog;
    std::unique_ptr<CIoLogFile> m_pIoLogBackup;
    UINT m_nMaxFileSize = 0;
    CDeployFileName m_deployFileName;
    // Collect document only.
    std::unique_ptr<CLogWnd> m_pAdcpLogWnd;
    std::unique_ptr<CLogWnd> m_pNmeaLogWnd;

protected:
    void OnToggleAdcpLog();
    void OnToggleNmeaLog();
    void OnOptionsLoad();
    void OnOptionsEdit();
    void OnOptionsSaveAs();
    void OnProcessingSettings();

private:
    BOOL CreateLogWindows();
    void AddNmeaLogLine(const std::string& text);

    mutable CCriticalSection m_csTiming;
    double m_dMinWait = 9999.0;
    double m_dPingTime = 0.0;
    double m_dReceiveTime = 0.0;
    double m_dResponseDelay = 0.0;

    mutable CCriticalSection m_csMatrix;
    std::atomic<bool> m_bHaveInstrumentMatrix{false};
    double m_instrumentMatrix[16] = {};

    mutable CCriticalSection m_csUserExit;
    std::string m_strUserExitCommand;
    std::vector<std::string> m_userExitArgv;
    bool m_bUserExitLaunched = false;
    ProcessLauncher m_launcher;

    bool m_bEndOfDataArmed = false;
};
