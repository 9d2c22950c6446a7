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
class CScreenNav;
class CXformThread;
class CSTAvgThread;
class CLTAvgThread;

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

    // --- Run state ---
    std::unique_ptr<CNotifyWnd> m_pNotifyWnd;
    BOOL m_bConnected = FALSE;
    BOOL m_bAdcpReady = FALSE;
    BOOL m_bNmeaReady = FALSE;
    // Threads delete themselves; these are used only until their done events.
    CNavDevice* m_pNavDevice = nullptr;
    CScreenNav* m_pScreenNav = nullptr;
    CXformThread* m_pXformThread = nullptr;
    CSTAvgThread* m_pShortAvgThread = nullptr;
    CLTAvgThread* m_pLongAvgThread = nullptr;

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

    bool m_bEndOfDataArmed = false;
};
