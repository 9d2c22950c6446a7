#pragma once
// A run document for stage tests without the GUI: it owns a set of options at
// their defaults, posts notifications to a recording window and keeps every
// log text it is given.

#include "core/RunDocument.h"
#include "options/Options.h"
#include "tests/support/RecordingMessageTarget.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class FakeRunDocument : public CRunDocument {
public:
    FakeRunDocument();
    ~FakeRunDocument() override;

    COptions& GetOptions() const override { return *m_pOptions; }
    bool IsReprocessing() const override { return m_bReprocess; }
    HWND GetNotifyWnd() const override { return m_notify.Handle(); }
    void WriteIoLog(std::string_view message) override;
    bool IsNavigationNeeded() const override { return m_bNavigationNeeded; }
    void AddAdcpLogText(std::string_view text) override;
    void AddNmeaLogText(std::string_view text) override;
    void ShowAdcpLog(BOOL show) override;
    void ShowNmeaLog(BOOL show) override;
    // Without an ADCP log window (the default) the log counts as shown.
    bool IsAdcpLogShown() const override;
    void LogNmeaSourceSwitch(int item, LONG source, LONG expired) override;
    void LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber) override;

    std::vector<std::string> IoLogLines() const;
    std::string AdcpLogText() const;
    std::string NmeaLogText() const;

    // The notify window's recorder.
    RecordingMessageTarget& Notify() { return m_notify; }

    bool m_bReprocess = false;
    bool m_bNavigationNeeded = false;
    BOOL m_bAdcpLogShown = FALSE;
    // Set before the run: the document has an ADCP log window, shown only
    // by ShowAdcpLog (as the notify window would on WM_SHOW_ADCP_LOG).
    bool m_bHasAdcpLogWindow = false;
    BOOL m_bNmeaLogShown = FALSE;
    struct MonitorCall {
        bool sourceSwitch;
        int item;
        LONG first;
        LONG second;
    };
    std::vector<MonitorCall> MonitorCalls() const;

private:
    std::unique_ptr<COptions> m_pOptions;
    RecordingMessageTarget m_notify;
    mutable std::mutex m_lock;
    std::vector<std::string> m_ioLog;
    std::string m_adcpLog;
    std::string m_nmeaLog;
    std::vector<MonitorCall> m_monitorCalls;
};

} // namespace testsupport
