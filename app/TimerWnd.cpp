#include "app/TimerWnd.h"

#include "app/OstrelDoc.h"

BOOL CTimerWnd::Create(COstrelDoc* doc)
{
    m_pDocument = doc;
    return CreateHidden();
}

void CTimerWnd::OnTimer(UINT_PTR)
{
    if (m_pDocument)
        m_pDocument->OnTimerTick();
}
