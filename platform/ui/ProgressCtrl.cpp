/*
 * Drives a QProgressBar that it does not own. The bar is held in a QPointer, so when the widget is
 * destroyed the control acts as if detached: setters do nothing and positions read as 0. The step
 * is kept here and not in the bar.
 */
#include "platform/ui/ProgressCtrl.h"

#include <QProgressBar>

BOOL CProgressCtrl::Attach(QWidget* control)
{
    auto* bar = qobject_cast<QProgressBar*>(control);
    // A failed attach leaves the earlier bar in place.
    if (!bar)
        return FALSE;
    m_bar = bar;
    return TRUE;
}

QWidget* CProgressCtrl::Detach()
{
    QWidget* bar = m_bar.data();
    m_bar = nullptr;
    return bar;
}

QWidget* CProgressCtrl::GetControl() const
{
    return m_bar.data();
}

void CProgressCtrl::SetRange(int lower, int upper)
{
    if (m_bar)
        m_bar->setRange(lower, upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_bar ? m_bar->minimum() : 0;
    upper = m_bar ? m_bar->maximum() : 0;
}

int CProgressCtrl::SetStep(int step)
{
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

int CProgressCtrl::StepIt()
{
    if (!m_bar)
        return 0;
    const int previous = m_bar->value();
    const int lower = m_bar->minimum();
    const int upper = m_bar->maximum();
    int pos = previous + m_nStep;
    // In a range of 0 to 100 with step 10, 95 leads to 105 and wraps to 5, while 90 leads to 100
    // and stays there. The upper > lower test also keeps the divisor from being zero.
    if (pos > upper && upper > lower)
        pos = lower + (pos - lower) % (upper - lower);
    m_bar->setValue(pos);
    // Long saves run on the GUI thread without an event loop turn.
    m_bar->repaint();
    return previous;
}

int CProgressCtrl::SetPos(int pos)
{
    if (!m_bar)
        return 0;
    const int previous = m_bar->value();
    m_bar->setValue(pos);
    m_bar->repaint();
    return previous;
}

int CProgressCtrl::GetPos() const
{
    return m_bar ? m_bar->value() : 0;
}
