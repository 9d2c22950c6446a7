#pragma once
// What one collection or reprocessing run shares between the document on the
// GUI thread and its worker threads: the events, the running flags, the
// time-stamp queue, the I/O logs, the timing values, the instrument matrix
// and the user exit. The collect document derives from it; the worker
// threads see only this class, so they build and test without the GUI.
//
// Workers read the options, events, queue and log pointers without a lock:
// Go sets them before the first thread starts and Stop clears them after the
// last one ended. They reach the GUI only by posting to GetNotifyWnd().

#include "core/DataQueue.h"
#include "core/DeployFileName.h"
#include "core/IoLogFile.h"
#include "core/KvFile.h"
#include "platform/Event.h"
#include "platform/MessageTarget.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class COptions;

constexpr int NMEA_PORTS = 3;

// Starts a program with an argument vector; 0 or the errno of the failure.
using ProcessLauncher = std::function<int(const std::vector<std::string>& argv)>;

class CRunDocument {
public:
    CRunDocument();
    virtual ~CRunDocument();
    CRunDocument(const CRunDocument&) = delete;
    CRunDocument& operator=(const CRunDocument&) = delete;

    // --- Supplied by the document ---
    // The run's options; every thread of the run reads them.
    virtual COptions& GetOptions() const = 0;
    virtual bool IsReprocessing() const = 0;
    // The hidden window that worker threads post their notifications to.
    virtual HWND GetNotifyWnd() const = 0;
    // The I/O logs of the run, by the recording options.
    virtual void WriteIoLog(std::string_view message) = 0;
    // A navigation source is read from an NMEA port.
    virtual bool IsNavigationNeeded() const = 0;
    // The communication log windows (any thread; text is dropped while a
    // window is hidden).
    virtual void AddAdcpLogText(std::string_view text) = 0;
    virtual void AddNmeaLogText(std::string_view text) = 0;
    virtual void ShowAdcpLog(BOOL show) = 0;
    virtual void ShowNmeaLog(BOOL show) = 0;
    // Whether the ADCP log window is shown (any thread). A document without
    // one (a headless run) answers true: nothing waits for a window that
    // never comes.
    virtual bool IsAdcpLogShown() const { return true; }
    // The navigation screening stage's monitor callbacks (its thread): an
    // item's source expired (flag 1) or came back, and the source an item of
    // the NAV field is taken from from an ensemble on.
    virtual void LogNmeaSourceSwitch(int item, LONG source, LONG expired) = 0;
    virtual void LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber) = 0;
    // The same as plain callbacks; the context is the CRunDocument*.
    static void LogNmeaSourceSwitch(int item, LONG source, LONG expired, void* runDocument);
    static void LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber, void* runDocument);

    // --- Recording files (any thread) ---
    // After every write to a recording file (and every flush): tells what
    // the file's news holds. The first loss of a run of them (a failed
    // write, or records found lost with a file taken away) is logged with
    // the file the run began in and, once per run, raised in a message box;
    // the first write that succeeds after them logs how many records the
    // run lost. A failed write has already cut the file back to its last
    // whole record.
    void ReportRecordWrite(CKvFile& file);
    // Closes a recording writer for good (Stop, the end of a reprocessing
    // run). Records it could not write since its last failure, the obstacle
    // still there, are logged with the file's name now: no later write would
    // tell them.
    void CloseRecordWriter(CKvFile& file);
    // The same for an owner that may have no document (never started).
    static void CloseRecordWriter(CRunDocument* doc, CKvFile& file)
    {
        if (doc)
            doc->CloseRecordWriter(file);
        else
            file.Close();
    }
    // Go: the next failure raises the message box again.
    void ResetRecordingAlarm() { m_bRecordingAlarmRaised = false; }

    // --- Timing values (any thread) ---
    void SetPingTime(double seconds);
    void SetMinWait(double seconds);
    // The arrival of an ensemble's first byte, and with it the response delay.
    void SetReceiveTime(double seconds);
    double GetPingTime() const;
    double GetReceiveTime() const;
    double GetMinWait() const;
    double GetResponseDelay() const;

    // --- The instrument matrix, row by row (any thread) ---
    // Set also marks it present; Get copies it out and tells whether one was
    // read from the instrument.
    void SetInstrumentMatrix(const double matrix[16]);
    bool GetInstrumentMatrix(double matrix[16]) const;
    void ClearInstrumentMatrix();
    bool HasInstrumentMatrix() const { return m_bHaveInstrumentMatrix.load(); }

    // --- The user exit ---
    // Go prepares the viewer's argument vector for the run's file; the first
    // caller that finds it not yet started starts it.
    void PrepareUserExit(const std::string& viewerPath, const std::string& fileName, int updateInterval);
    bool IsUserExitLaunched() const;
    void LaunchUserExit();
    std::string GetUserExitCommand() const;
    // Tests start a fake program.
    void SetProcessLauncher(ProcessLauncher launcher);

    // --- Run state shared with the workers ---
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bNavInputEnded{false};
    // Set by the NMEA input thread once its raw files are closed: nothing
    // more will be written to them in this run.
    std::atomic<bool> m_bNmeaInputEnded{false};
    std::atomic<int> m_nAdcpMarkMatch{0};

    // Auto-reset data and done events, and the manual-reset stop event.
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

    // 16-byte time-stamp records from the ADCP side to the NMEA thread.
    CDataQueue m_timeStampQueue;
    // Null when recording is disabled (the backup also without dual folders).
    std::unique_ptr<CIoLogFile> m_pIoLog;
    std::unique_ptr<CIoLogFile> m_pIoLogBackup;
    UINT m_nMaxFileSize = 0;
    CDeployFileName m_deployFileName;

private:
    // The I/O log lines of a writer's news, and the box with `raiseAlarm`.
    // Each line names the file its run of losses began in.
    void TellRecordLoss(const CRecordLoss::News& news, bool raiseAlarm);

    std::atomic<bool> m_bRecordingAlarmRaised{false};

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
};
