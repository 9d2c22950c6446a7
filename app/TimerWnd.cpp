/*
 * Links a document to a timer on a hidden window: Create must come first, then SetDocTimer starts
 * ticks, and OnTimer passes them on until KillDocTimer.
 */
#include "app/TimerWnd.h"

#include "app/OstrelDoc.h"

BOOL CTimerWnd::Create(COstrelDoc* doc)
{
    m_pDocument = doc;
    return CreateHidden();
}

BOOL CTimerWnd::SetDocTimer(UINT elapseMs)
{
    // Stored before the outcome is known, so the period changes even when SetTimer fails.
    m_nDocTimerPeriod = elapseMs;
    m_bDocTimerSet = SetTimer(DOC_TIMER_ID, elapseMs) != 0;
    return m_bDocTimerSet ? TRUE : FALSE;
}

void CTimerWnd::KillDocTimer()
{
    KillTimer(DOC_TIMER_ID);
    m_bDocTimerSet = false;
}

void CTimerWnd::OnTimer(UINT_PTR)
{
    if (m_pDocument)
        m_pDocument->OnTimerTick();
}
