#include "platform/ui/WindowFrame.h"

#include <QEvent>
#include <QMargins>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace {

// After a restore the window manager may still report the frame of the
// maximised state for a moment; it is asked again this often, this many
// times, before that frame is taken as the normal one.
constexpr int kReframeCheckMs = 50;
constexpr int kReframeChecks = 10;

bool IsNormal(const QWidget* window)
{
    return (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

// Null until the window manager has framed the window (and for a window it
// never frames).
QMargins FrameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

QRect NormalClientRect(const QWidget* window)
{
    if (!IsNormal(window) && window->normalGeometry().isValid())
        return window->normalGeometry();
    return window->geometry();
}

// Keeps a window's outer rectangle until its frame is known, and the frame
// of its normal state after that.
class COuterRectKeeper final : public QObject {
public:
    explicit COuterRectKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        m_reframeCheck.setSingleShot(true);
        m_reframeCheck.setInterval(kReframeCheckMs);
        QObject::connect(&m_reframeCheck, &QTimer::timeout, this, [this] {
            ++m_checks;
            Follow();
        });
        window->installEventFilter(this);
    }

    static COuterRectKeeper* Of(const QWidget* window)
    {
        for (QObject* child : window->children()) {
            if (auto* keeper = dynamic_cast<COuterRectKeeper*>(child))
                return keeper;
        }
        return nullptr;
    }

    void Place(const QRect& outer)
    {
        m_outer = outer;
        if (m_window->isVisible() && !IsNormal(m_window)) {
            // Fitted when it is restored.
            m_given = NormalClientRect(m_window);
            return;
        }
        const QMargins frame = FrameMargins(m_window);
        if (m_window->isVisible() && !m_leftState && !frame.isNull()) {
            Fit(frame);
            return;
        }
        // A move places a window's frame, not its client area.
        m_window->resize(outer.size());
        m_window->move(outer.topLeft());
        m_given = NormalClientRect(m_window);
    }

    QRect NormalOuterRect() const
    {
        const QRect client = NormalClientRect(m_window);
        if (m_outer && client == m_given)
            return *m_outer;
        if (m_window->isVisible() && IsNormal(m_window) && !m_leftState)
            return client.marginsAdded(FrameMargins(m_window));
        return client.marginsAdded(m_normalFrame.value_or(QMargins()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // Resized by its owner since it was placed: that size holds.
            if (m_outer && NormalClientRect(m_window).size() != m_given.size())
                m_outer.reset();
            Follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            Follow();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Follow()
    {
        if (!m_window->isVisible())
            return;
        const QMargins frame = FrameMargins(m_window);
        if (!IsNormal(m_window)) {
            m_leftState = true;
            m_stateFrame = frame;
            m_checks = 0;
            return;
        }
        if (frame.isNull())
            return;
        if (m_leftState && frame == m_stateFrame && m_checks < kReframeChecks) {
            m_reframeCheck.start();
            return;
        }
        m_leftState = false;
        m_reframeCheck.stop();
        m_normalFrame = frame;
        if (m_outer)
            Fit(frame);
    }

    void Fit(const QMargins& frame)
    {
        const QRect outer = *m_outer;
        m_outer.reset();
        m_normalFrame = frame;
        m_window->resize(outer.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
        m_window->move(outer.topLeft());
    }

    QWidget* m_window;
    // The rectangle still to be fitted, and the client area it was given.
    std::optional<QRect> m_outer;
    QRect m_given;
    std::optional<QMargins> m_normalFrame;
    // Out of the normal state since the frame was last seen in it, with the
    // frame seen there.
    bool m_leftState = false;
    QMargins m_stateFrame;
    QTimer m_reframeCheck;
    int m_checks = 0;
};

} // namespace

void SetWindowOuterRect(QWidget* window, const QRect& outer)
{
    if (!window || !window->isWindow())
        return;
    COuterRectKeeper* keeper = COuterRectKeeper::Of(window);
    if (!keeper)
        keeper = new COuterRectKeeper(window);
    keeper->Place(outer);
}

QRect GetNormalWindowOuterRect(const QWidget* window)
{
    if (!window)
        return QRect();
    if (const COuterRectKeeper* keeper = COuterRectKeeper::Of(window))
        return keeper->NormalOuterRect();
    QRect client = NormalClientRect(window);
    if (window->isVisible() && IsNormal(window))
        client = client.marginsAdded(FrameMargins(window));
    return client;
}
