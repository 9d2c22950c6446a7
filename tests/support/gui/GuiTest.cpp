/*
 * Lets a test wait on the event loop and act inside modal dialogs that would otherwise block it.
 * The two waits run a local loop that a repeating timer quits, and look at their condition or
 * deadline between turns. The two modal helpers set a timer and return at once; the test then
 * opens its dialog, whose own loop fires the timer and so runs the action.
 */
#include "tests/support/gui/GuiTest.h"

#include "platform/ui/DialogBar.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace testsupport {

namespace {

// Turns of the event loop of at most 10 ms each, idle passes included.
class LoopTurns {
public:
    LoopTurns()
    {
        m_timer.setInterval(10);
        // Without this exec would not return, and the caller would not get back to its deadline.
        QObject::connect(&m_timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        m_timer.start();
    }
    void Turn() { m_loop.exec(); }

private:
    QEventLoop m_loop;
    QTimer m_timer;
};

} // namespace

WidgetWnd::WidgetWnd()
{
    AttachWidget(new QWidget);
}

bool WhollyShown(const QWidget* widget)
{
    if (!widget || !widget->isVisible() || widget->visibleRegion() != QRegion(widget->rect()))
        return false;
    const QScreen* screen = widget->screen();
    // Screen geometry is in global coordinates, so the widget's corner is mapped to them first.
    return screen && screen->geometry().contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

QToolBar* ToolBarOf(const CDialogBar& bar)
{
    QWidget* widget = bar.GetWidget();
    // Ends at the tool bar or, past the topmost parent, at null, which the cast below passes on.
    while (widget && !qobject_cast<QToolBar*>(widget))
        widget = widget->parentWidget();
    return qobject_cast<QToolBar*>(widget);
}

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    LoopTurns loop;
    // The condition is tested before the time, so one that already holds succeeds even with a
    // timeout of 0, and it is tested once more after the last turn.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        loop.Turn();
    }
    return true;
}

void ProcessEventsFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    LoopTurns loop;
    while (std::chrono::steady_clock::now() < end)
        loop.Turn();
}

void RunInModalLoop(std::function<void()> action)
{
    QTimer::singleShot(0, [action = std::move(action)] {
        action();
        // Looked up after the action, which may have closed the dialog itself.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
}

void RunInNextModalLoop(std::function<void()> action, std::chrono::milliseconds timeout)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The next dialog may take the place of a deleted one at the same
    // address: the guard tells them apart.
    const QPointer<QWidget> previous = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [timer, end, previous, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal == previous.data())
            modal = nullptr;
        // With no new dialog yet, the next tick looks again; past the deadline the timer is
        // removed and the action is dropped without running.
        if (!modal && std::chrono::steady_clock::now() < end)
            return;
        // Stopped before the action, which may turn the event loop itself: a further tick would
        // run it a second time. The timer is still emitting its signal here, hence deleteLater.
        timer->stop();
        timer->deleteLater();
        if (!modal)
            return;
        action();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    timer->start();
}

} // namespace testsupport
