/*
 * Turns messages posted to a hidden window into calls on the document or writes to the main frame.
 * The constructor maps the messages before Create makes the window, so none can arrive unmapped.
 * State messages merely store a number in CMainFrame, refresh, end-of-data and log messages go to
 * the document, and data kinds travel on to its first view frame.
 */
#include "app/NotifyWnd.h"

#include "app/MainFrm.h"
#include "app/SerialDoc.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WinApp.h"

CNotifyWnd::CNotifyWnd(CSerialDoc* doc) : m_pDocument(doc)
{
    MapMessage(WM_NEW_ENSEMBLE, [this](WPARAM w, LPARAM l) { return OnNewEnsemble(w, l); });
    MapMessage(WM_AVERAGE_NOTIFY, [this](WPARAM w, LPARAM l) { return OnAverageNotify(w, l); });
    MapMessage(WM_END_OF_DATA, [this](WPARAM w, LPARAM l) { return OnEndOfData(w, l); });
    MapMessage(WM_SHOW_ADCP_LOG, [this](WPARAM w, LPARAM l) { return OnShowAdcpLog(w, l); });
    MapMessage(WM_SHOW_NMEA_LOG, [this](WPARAM w, LPARAM l) { return OnShowNmeaLog(w, l); });
    MapMessage(WM_ADCP_STATE, [this](WPARAM w, LPARAM l) { return OnAdcpState(w, l); });
    MapMessage(WM_NAV_STATE, [this](WPARAM w, LPARAM l) { return OnNavState(w, l); });
    MapMessage(WM_DATA_KINDS, [this](WPARAM w, LPARAM l) { return OnDataKinds(w, l); });
}

CNotifyWnd::~CNotifyWnd()
{
    DestroyWindow();
}

BOOL CNotifyWnd::Create()
{
    return CreateHidden();
}

LRESULT CNotifyWnd::OnNewEnsemble(WPARAM, LPARAM)
{
    // A refresh that pumps messages can deliver another WM_NEW_ENSEMBLE here; it is dropped, not
    // queued, so refreshes do not nest.
    if (m_bInHandler || !m_pDocument)
        return 0;
    m_bInHandler = true;
    m_pDocument->UpdateAllViews(nullptr, HINT_REDRAW);
    m_bInHandler = false;
    return 0;
}

LRESULT CNotifyWnd::OnAverageNotify(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CNotifyWnd::OnEndOfData(WPARAM wParam, LPARAM)
{
    if (!m_pDocument)
        return 0;
    // Reaching the end closes the connection only if ConsumeEndOfData agrees, so the arming
    // message has to be handled first.
    if (wParam == END_OF_DATA_ARM)
        m_pDocument->ArmEndOfData();
    else if (wParam == END_OF_DATA_REACHED && m_pDocument->ConsumeEndOfData())
        m_pDocument->OnConnectClose();
    return 0;
}

LRESULT CNotifyWnd::OnShowAdcpLog(WPARAM wParam, LPARAM)
{
    if (m_pDocument)
        m_pDocument->ShowAdcpLog(wParam != 0 ? TRUE : FALSE);
    return 0;
}

LRESULT CNotifyWnd::OnShowNmeaLog(WPARAM wParam, LPARAM)
{
    if (m_pDocument)
        m_pDocument->ShowNmeaLog(wParam != 0 ? TRUE : FALSE);
    return 0;
}

LRESULT CNotifyWnd::OnAdcpState(WPARAM wParam, LPARAM)
{
    // The cast gives null without a main window or with one of another class; the state is then
    // dropped.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->m_nAdcpState = static_cast<int>(wParam);
    return 0;
}

LRESULT CNotifyWnd::OnNavState(WPARAM wParam, LPARAM)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->m_nNavState = static_cast<int>(wParam);
    return 0;
}

LRESULT CNotifyWnd::OnDataKinds(WPARAM wParam, LPARAM lParam)
{
    if (!m_pDocument)
        return 0;
    // Posted rather than sent, so this handler returns before the frame acts on it.
    if (CFrameWnd* frame = m_pDocument->GetFirstViewFrame())
        frame->PostMessage(WM_DATA_KINDS, wParam, lParam);
    return 0;
}
