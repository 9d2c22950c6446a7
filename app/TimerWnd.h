#pragma once
// The hidden window of every document that turns timer ticks into calls of
// the document's OnTimerTick. Documents set and kill timer 1 on it; the
// window remembers whether that timer runs and at what period.

#include "platform/ui/Wnd.h"

class COstrelDoc;

constexpr UINT_PTR DOC_TIMER_ID = 1;

class CTimerWnd : public CWnd {
public:
    CTimerWnd() = default;
    // Creates the hidden window for `doc`. FALSE off the GUI thread.
    BOOL Create(COstrelDoc* doc);
    COstrelDoc* GetDocument() const { return m_pDocument; }

    // Starts (or restarts) timer 1 with the period; FALSE when it could not.
    BOOL SetDocTimer(UINT elapseMs);
    void KillDocTimer();
    bool IsDocTimerSet() const { return m_bDocTimerSet; }
    // The period timer 1 was last set with, ms.
    UINT GetDocTimerPeriod() const { return m_nDocTimerPeriod; }

protected:
    // Every timer id reaches the document.
    void OnTimer(UINT_PTR id) override;

private:
    COstrelDoc* m_pDocument = nullptr;
    bool m_bDocTimerSet = false;
    UINT m_nDocTimerPeriod = 0;
};
