#pragma once
// The hidden window of a collect or reprocess document to which every worker
// thread of its runs posts: status indicators, the log windows, the kinds of
// profile data, view refreshes and the end of reprocessed data. Handlers run
// on the GUI thread in posting order; every one returns 0.

#include "core/WindowMessages.h"
#include "platform/ui/Wnd.h"

class CSerialDoc;

class CNotifyWnd : public CWnd {
public:
    explicit CNotifyWnd(CSerialDoc* doc);
    ~CNotifyWnd() override;

    // The hidden window; FALSE off the GUI thread.
    BOOL Create();
    CSerialDoc* GetDocument() const { return m_pDocument; }

private:
    LRESULT OnNewEnsemble(WPARAM wParam, LPARAM lParam);
    LRESULT OnAverageNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndOfData(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowAdcpLog(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowNmeaLog(WPARAM wParam, LPARAM lParam);
    LRESULT OnAdcpState(WPARAM wParam, LPARAM lParam);
    LRESULT OnNavState(WPARAM wParam, LPARAM lParam);
    LRESULT OnDataKinds(WPARAM wParam, LPARAM lParam);

    CSerialDoc* m_pDocument;
    // Set while a view refresh runs, which may pump messages.
    bool m_bInHandler = false;
};
