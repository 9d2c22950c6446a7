#pragma once
// A fill of a window's face that waits while nobody can see it: while the
// window or a window around it is hidden, or its top-level window is
// minimised, a fill asked for is kept pending and runs once when the window
// comes back into sight. A window that was never shown (nor hidden) counts
// as in sight, so that a window being built or tested without a screen
// fills at once. GUI thread only.

#include <QObject>
#include <QPointer>

#include <functional>

class CWnd;
class QWidget;

class CShownFill {
public:
    explicit CShownFill(std::function<void()> fill);
    ~CShownFill();
    CShownFill(const CShownFill&) = delete;
    CShownFill& operator=(const CShownFill&) = delete;

    // Fills now when the window can be seen (or has no widget), else keeps
    // the fill pending until it can. True when it filled now.
    bool Request(CWnd& wnd);
    // A pending fill is dropped: what it would show is no longer wanted.
    void Cancel() { m_bPending = false; }
    bool IsPending() const { return m_bPending; }

private:
    class Watch;
    friend class Watch;

    // The widget (or one around it) was shown or its window restored.
    void OnShown(const QWidget* widget);

    std::function<void()> m_fill;
    bool m_bPending = false;
    // A child of the widget it watches, which may go first.
    QPointer<QObject> m_pWatch;
};

// The widget or one around it was hidden, or its window is minimised.
bool IsOutOfSight(const QWidget* widget);
