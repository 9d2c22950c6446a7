#pragma once
// The countdown of an automatic start: it asks whether to begin collecting
// and answers Yes by itself 30 seconds after it opened, showing the seconds
// left (29 down to 1) on a 1000 ms timer. "Stop timer" halts the count and
// waits for a button. A notice given to it shows in a box above it; the
// count goes on meanwhile, and the dialog's end closes the box, so that an
// unattended start does not wait for anybody to read it.

#include "platform/ui/Dialog.h"

#include <string>

// What the dialog ended with.
enum AutostartResult : int {
    AUTOSTART_COLLECT = 0, // Yes, or the countdown ran out
    AUTOSTART_RUN_NORMALLY = 1,
    AUTOSTART_CANCEL = 2,
};

class CDlgAutostart : public CDialog {
public:
    static constexpr UINT_PTR COUNTDOWN_TIMER = 1;
    static constexpr UINT COUNTDOWN_PERIOD_MS = 1000;
    static constexpr int COUNTDOWN_SECONDS = 30;

    explicit CDlgAutostart(CWnd* parent = nullptr);
    ~CDlgAutostart() override;

    // Starts the countdown; the seconds field stays empty until the first
    // tick.
    BOOL OnInitDialog() override;
    // One tick of the countdown: ends the dialog with the current result at
    // one second left or less, else shows one second fewer.
    void OnTimer(UINT_PTR id) override;

    // The result EndDialog receives (and DoModal returns).
    int m_nResult = AUTOSTART_COLLECT;
    int m_nSecondsLeft = COUNTDOWN_SECONDS;
    // Shown in a box above the countdown once it opens; none when empty.
    std::string m_strNotice;

protected:
    // The countdown timer; tests count ticks themselves.
    virtual void StartCountdown(UINT periodMs);
    virtual void StopCountdown();

    void OnCancel() override;

private:
    void OnYes();
    void OnNo();
    void OnStopTimer();
    void ShowNotice();
    void PlaceNotice();
};
