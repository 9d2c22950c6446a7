#include "platform/ui/ShownFill.h"

#include "platform/ui/Wnd.h"

#include <QEvent>
#include <QWidget>

// Every show reaches the widget: its own, that of a window around it (Qt
// sends a show to each child that comes into sight with it) and the
// restoring of its minimised window.
class CShownFill::Watch final : public QObject {
public:
    Watch(CShownFill& owner, QWidget* widget) : QObject(widget), m_owner(owner), m_widget(widget)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show)
            m_owner.OnShown(m_widget);
        return false;
    }

private:
    CShownFill& m_owner;
    QWidget* m_widget;
};

bool IsOutOfSight(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // Hidden on purpose; a window never shown yet has not been.
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
        if (w->isWindow())
            return w->isMinimized();
    }
    return false;
}

CShownFill::CShownFill(std::function<void()> fill) : m_fill(std::move(fill)) {}

CShownFill::~CShownFill()
{
    delete m_pWatch.data();
}

bool CShownFill::Request(CWnd& wnd)
{
    QWidget* widget = wnd.GetWidget();
    if (!widget || !IsOutOfSight(widget)) {
        m_bPending = false;
        m_fill();
        return true;
    }
    m_bPending = true;
    if (!m_pWatch || m_pWatch->parent() != widget) {
        delete m_pWatch.data();
        m_pWatch = new Watch(*this, widget);
    }
    return false;
}

void CShownFill::OnShown(const QWidget* widget)
{
    if (!m_bPending || IsOutOfSight(widget))
        return;
    m_bPending = false;
    m_fill();
}
