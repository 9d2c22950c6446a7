#pragma once
// Widgets bound to a CWnd. CWndWidget: a close request from the window
// system (the close box) becomes WM_CLOSE to the window, whose OnClose
// decides what happens. CWndChildWidget, the widget of a child window, also
// turns its paints, size changes, mouse, wheel, keys, focus and context
// menu into the window's messages. The window is found through its handle,
// so a widget that outlives its window for a moment never calls into it.

#include "platform/ui/Wnd.h"

#include <QCloseEvent>
#include <QRegion>
#include <QWidget>

template <class Base>
class CWndWidget : public Base {
public:
    using Base::Base;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (CWnd* wnd = CWnd::FromWidget(this)) {
            event->ignore();
            wnd->SendMessage(WM_CLOSE);
            return;
        }
        Base::closeEvent(event);
    }
};

class CWndChildWidget : public CWndWidget<QWidget> {
public:
    explicit CWndChildWidget(QWidget* parent);

    // WM_SIZE when the size differs from the one last sent.
    void SendSizeIfChanged();
    // Asks for one paint of `rect`; WM_ERASEBKGND precedes it when this or
    // any other request since the last paint asked for an erase.
    void Invalidate(const QRect& rect, bool erase);
    // Paints at once what was asked for and not painted yet.
    void PaintNow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CWnd;

    // To the window, if it still exists; `defaulted` as CWnd::Dispatch.
    LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam, bool* defaulted = nullptr);
    void SendMouse(QMouseEvent* event, UINT msg);
    void SendKey(QKeyEvent* event, bool down);

    QPainter* m_painter = nullptr;
    QRect m_paintRect;
    QSize m_sentSize{-1, -1};
    QRegion m_pending;
    bool m_bErasePending = false;
};
