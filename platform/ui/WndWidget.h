#pragma once
// A widget bound to a CWnd: a close request from the window system (the
// close box) becomes WM_CLOSE to the window, whose OnClose decides what
// happens. The window is found through its handle, so a widget that outlives
// its window for a moment never calls into it.

#include "platform/ui/Wnd.h"

#include <QCloseEvent>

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
