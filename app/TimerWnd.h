#pragma once
// The hidden window of every document that turns timer ticks into calls of
// the document's OnTimerTick. Documents set and kill timer 1 on its handle.

#include "platform/ui/Wnd.h"

class COstrelDoc;

constexpr UINT_PTR DOC_TIMER_ID = 1;

class CTimerWnd : public CWnd {
public:
    CTimerWnd() = default;
    // Creates the hidden window for `doc`. FALSE off the GUI thread.
    BOOL Create(COstrelDoc* doc);
    COstrelDoc* GetDocument() const { return m_pDocument; }

protected:
    // Every timer id reaches the document.
    void OnTimer(UINT_PTR id) override;

private:
    COstrelDoc* m_pDocument = nullptr;
};
