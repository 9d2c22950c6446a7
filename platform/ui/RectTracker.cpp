/*
 * Lets the user drag out a rectangle and returns only when the drag is over. TrackRubberBand runs
 * its own event loop, while a filter on the widget turns mouse events into moves of the band and
 * ends the loop. Other events are still handled during the drag, so the caller's state may change
 * before the call returns.
 */
#include "platform/ui/RectTracker.h"

#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRubberBand>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

// Follows the mouse on the tracked widget until the band is done.
class BandFilter final : public QObject {
public:
    BandFilter(QEventLoop& loop, std::function<void(QPoint)> move) : m_loop(loop), m_move(std::move(move)) {}
    // Set only by releasing the left button; every other way out leaves it false, and the band is
    // then rejected.
    bool completed = false;
    bool moved = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            moved = true;
            m_move(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The release point counts as the last move, so the band ends exactly where the
                // button came up.
                m_move(mouse->position().toPoint());
                completed = true;
            }
            m_loop.quit();
            return true;
        }
        case QEvent::MouseButtonPress:
            // Another button ends the band without a rectangle.
            m_loop.quit();
            return true;
        // Keys are swallowed during the drag, so none acts on the widget; Escape also ends it.
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_loop.quit();
            return true;
        case QEvent::Hide:
        case QEvent::Destroy:
            m_loop.quit();
            return false;
        default:
            return false;
        }
    }

private:
    QEventLoop& m_loop;
    std::function<void(QPoint)> m_move;
};

} // namespace

CRectTracker::CRectTracker(const RECT* rect, UINT style) : m_nStyle(style)
{
    if (rect)
        m_rect = *rect;
}

void CRectTracker::AdjustRect(int, RECT*) {}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert)
{
    QPointer<QWidget> widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget)
        return FALSE;
    // The band starts empty at the anchor; left and top stay there unless AdjustRect changes them.
    m_rect = RECT{point.x, point.y, point.x, point.y};
    QRubberBand band(QRubberBand::Rectangle, widget);
    QEventLoop loop;
    const auto move = [&](QPoint p) {
        m_rect.right = p.x();
        m_rect.bottom = p.y();
        // The moving corner stops at the anchor: from (50, 50), a mouse at (30, 80) gives right 50
        // and bottom 80, which has no width and ends as FALSE.
        if (!allowInvert) {
            m_rect.right = std::max(m_rect.right, m_rect.left);
            m_rect.bottom = std::max(m_rect.bottom, m_rect.top);
        }
        // Runs before drawing, so an override's changes show in the band and stay in m_rect.
        AdjustRect(hitBottomRight, &m_rect);
        // Only the drawn copy is put in order; m_rect keeps the direction of the drag.
        const QRect shown = QRect(QPoint(m_rect.left, m_rect.top), QPoint(m_rect.right, m_rect.bottom)).normalized();
        band.setGeometry(shown);
        band.show();
    };
    BandFilter filter(loop, move);
    widget->installEventFilter(&filter);
    // The chart has the keyboard already (a click gave it); the mouse is
    // held so that the band follows it outside the window too.
    widget->grabMouse();
    loop.exec();
    if (widget) {
        widget->releaseMouse();
        widget->removeEventFilter(&filter);
    }
    // No width or no height is enough, so a straight line is not a rectangle.
    const bool empty = m_rect.left == m_rect.right || m_rect.top == m_rect.bottom;
    return filter.completed && filter.moved && !empty ? TRUE : FALSE;
}
