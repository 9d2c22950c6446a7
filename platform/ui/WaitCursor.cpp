#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

CWaitCursor::CWaitCursor()
{
    // Without an application there is no cursor to change.
    if (!QGuiApplication::instance())
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_bShown = true;
}

CWaitCursor::~CWaitCursor()
{
    if (m_bShown && QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}
