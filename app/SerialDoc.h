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
#include "core/RunDocument.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLogWnd;
class CNotifyWnd;
class CNavDevice;
class IChildFrame;

// The values Go and Stop give the main frame's ADCP and NAV indicators.
enum RunInputState : int {
    INPUT_STATE_IDLE = 0,
    INPUT_STATE_NOT_CONFIGURED = 1,
    INPUT_STATE_SIMULATED = 2,
    INPUT_STATE_RUNNING = 3,
    INPUT_STATE_FAILED = 6,
};

// How long Stop waits for each thread to end, ms.
constexpr DWORD STOP_WAIT_VIEW_FEED_MS = 2000;
constexpr DWORD STOP_WAIT_NMEA_MS = 10000;
constexpr DWORD STOP_WAIT_STAGE_MS = 3000;
constexpr DWORD STOP_WAIT_AVERAGE_MS = 30000;
constexpr DWORD STOP_WAIT_NETWORK_MS = 3000;
constexpr DWORD STOP_WAIT_ADCP_MS = 20000;

// The run state comes first, so that a CSerialDoc* handed on as a plain
// callback context is also the CRunDocument* the callbacks expect.
class CSerialDoc : public CRunDocument, public COstrelDoc {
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
    // Whether ADCP input and NMEA port 1 can run, and the deployment text.
    void RefreshDeploymentInfo();
    // Go and Stop of a run; Stop also ends a reprocessing run at the end of
    // its data and runs when the document closes during a run. Go is refused
    // while a thread of an earlier run is still alive; Stop keeps the stop
    // event set and the I/O logs open until every thread it waited for ended.
    virtual void OnConnect();
    virtual void OnConnectClose();

    // --- The steps of Go ---
    // Advances the name to a deployment number (collecting) or reprocess
    // number (reprocessing) that no file of the folder uses yet; reprocessing
    // first makes sure the recorded raw data exist. FALSE, after a message
    // where the numbers ran out, when there is none.
    BOOL FindUnusedDeploymentNumber(CDeployFileName& name);
    // Each creates one thread and starts it; false (the object deleted) when
    // it did not start. The thread deletes itself at the end of the run.
    bool CreateNmeaInputThread();
    bool CreateAdcpThread();
    bool CreateScreenAdcpThread();
    bool CreateScreenNavThread();

    // The threads of earlier runs that have not ended yet; those that ended
    // since are collected first. Once none is left the earlier run is over:
    // its flags are cleared and its I/O logs closed.
    std::vector<std::string> CollectEndedThreads();
    // A thread started by a run has not been seen to end.
    bool HasLiveThreads() const;

    // --- Run flags (GUI thread) ---
    // A run is on: from the first input thread Go started until Stop (or
    // the collection of the threads of an ended run) is through.
    BOOL IsConnected() const { return m_bConnected; }
    // The ADCP input is configured and not running (Go may start a run).
    BOOL IsAdcpReady() const { return m_bAdcpReady; }
    // NMEA port 1 is configured and its input not running.
    BOOL IsNmeaReady() const { return m_bNmeaReady; }

    // --- The end of reprocessed data (notify window, GUI thread) ---
    // SCREEN_ADCP met the end of the recorded data.
    void ArmEndOfData() { m_bEndOfDataArmed = true; }
    // The long-term stage has no further ensemble: true (and disarmed) when
    // the end was armed before.
    bool ConsumeEndOfData();
    // Go clears it, so that an arm left by an earlier run cannot end this one.
    void ResetEndOfData() { m_bEndOfDataArmed = false; }
    bool IsEndOfDataArmed() const { return m_bEndOfDataArmed; }

    // --- The run state the worker threads see ---
    COptions& GetOptions() const override { return *m_pOptions; }
    bool IsReprocessing() const override { return m_bReprocess != FALSE; }
    HWND GetNotifyWnd() const override;
    void WriteIoLog(std::string_view message) override;
    bool IsNavigationNeeded() const override;
    void AddAdcpLogText(std::string_view text) override;
    void AddNmeaLogText(std::string_view text) override;
    void ShowAdcpLog(BOOL show) override;
    void ShowNmeaLog(BOOL show) override;
    bool IsAdcpLogShown() const override;
    void LogNmeaSourceSwitch(int item, LONG source, LONG expired) override;
    void LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber) override;
    using CRunDocument::LogNavFieldSource;
    using CRunDocument::LogNmeaSourceSwitch;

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
    // Tests put a document into a run state without running one.
    friend struct SerialDocRunState;

    // A thread of the run, its done event and how long Stop waits for it.
    struct ThreadSlot {
        const char* name;
        std::atomic<bool>* alive;
        CEvent* done;
        DWORD stopWaitMs;
    };
    // The stages and network outputs that Stop waits for after NMEA_IN, in
    // that order.
    std::vector<ThreadSlot> StageSlots();
    // Every thread a run may start.
    std::vector<ThreadSlot> AllSlots();
    // True when the thread ended within the limit.
    static bool WaitForThread(const ThreadSlot& slot, DWORD ms);
    // Blocks until every live thread ended; the stop event stays set.
    void WaitForLiveThreads();
    // Drops the NMEA device once its thread ended.
    void ForgetEndedThreads();

    BOOL CreateLogWindows();
    void AddNmeaLogLine(const std::string& text);

    // The parts of Go.
    bool OpenIoLogs();
    void SaveDeploymentOptions();
    void StartThreads();
    void StartDisplays(IChildFrame* frame);
    void SetAdcpState(int state);
    void SetNavState(int state);
    bool AnyNmeaInputEnabled() const;

    std::unique_ptr<CNotifyWnd> m_pNotifyWnd;
    BOOL m_bConnected = FALSE;
    BOOL m_bAdcpReady = FALSE;
    BOOL m_bNmeaReady = FALSE;
    // The NMEA device deletes itself at the end of the run: only ever
    // compared with null, never followed.
    CNavDevice* m_pNavDevice = nullptr;

    bool m_bEndOfDataArmed = false;
    // The ADCP thread has not been seen to end (its running flag is cleared
    // by Stop whatever the outcome of the wait).
    std::atomic<bool> m_bAdcpAlive{false};
    // Display feeds of kinds 1, 4 and 5 that started and have not ended yet.
    std::atomic<bool> m_bRawViewAlive{false};
    std::atomic<bool> m_bShortViewAlive{false};
    std::atomic<bool> m_bLongViewAlive{false};
};
