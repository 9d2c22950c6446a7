/*
 * Shows a part of a larger drawing and moves that part with scroll bars, scroll messages and the
 * wheel. These all end in ScrollToPosition, which keeps m_position within Room, sets the bars and
 * repaints. UpdateBars decides which bars are needed whenever the window or the content size
 * changes, and OnPrepareDC shifts the drawing by m_position. Sizes and positions are in device
 * pixels.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/DC.h"
#include "platform/ui/Input.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>

namespace {

// isHidden tells whether the bar itself was hidden, so the answer also holds while the window
// around it is not yet on screen.
bool Shown(const QScrollBar* bar) { return bar && !bar->isHidden(); }

} // namespace

CScrollView::CScrollView()
{
    // The low word is the scroll code and the high word the thumb position, which is thus limited
    // to 16 bits. Dragging the view's own bars does not come this way and keeps the full value.
    MapMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM) {
        OnHScroll(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
        return LRESULT{0};
    });
    MapMessage(WM_VSCROLL, [this](WPARAM wParam, LPARAM) {
        OnVScroll(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
        return LRESULT{0};
    });
}

CScrollView::~CScrollView() = default;

int CScrollView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    QWidget* widget = GetWidget();
    if (!widget)
        return -1;
    // The bars are the window's own children; a drag reaches the view
    // through its handle, so that a bar outliving the view does nothing.
    const HWND self = GetSafeHwnd();
    const auto make = [widget, self](Qt::Orientation orientation, bool vertical) {
        auto* bar = new QScrollBar(orientation, widget);
        bar->hide();
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [self, vertical](int value) {
            auto* view = dynamic_cast<CScrollView*>(CWnd::FromHandle(self));
            if (!view)
                return;
            // Only the moved bar's coordinate changes. ScrollToPosition writes the bars back with
            // signals blocked, so this does not call itself.
            POINT p = view->m_position;
            (vertical ? p.y : p.x) = value;
            view->ScrollToPosition(p);
        });
        return bar;
    };
    m_pHBar = make(Qt::Horizontal, false);
    m_pVBar = make(Qt::Vertical, true);
    return 0;
}

// A page or line size of 0 gets a default: a total of 2000 gives a page of 200 and a line of 20.
// The first argument is ignored.
void CScrollView::SetScrollSizes(int, SIZE total, SIZE page, SIZE line)
{
    m_totalDev = SIZE{std::max<LONG>(total.cx, 0), std::max<LONG>(total.cy, 0)};
    m_pageDev = page;
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    m_lineDev = line;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    UpdateBars();
    // UpdateBars returns early while there are no bars, so the position is fitted to the new sizes
    // here as well.
    ScrollToPosition(m_position);
}

void CScrollView::GetClientArea(RECT* rect) const
{
    if (!rect)
        return;
    GetClientRect(rect);
    if (Shown(m_pVBar))
        rect->right = std::max(rect->left, rect->right - m_pVBar->width());
    if (Shown(m_pHBar))
        rect->bottom = std::max(rect->top, rect->bottom - m_pHBar->height());
}

// How far the view can scroll each way: 1000 pixels of content in an area of 300 leave 700. It is
// 0, never negative, when everything fits, so it can serve as the upper bound of a clamp.
SIZE CScrollView::Room() const
{
    RECT area;
    GetClientArea(&area);
    return SIZE{std::max<LONG>(0, m_totalDev.cx - (area.right - area.left)),
                std::max<LONG>(0, m_totalDev.cy - (area.bottom - area.top))};
}

void CScrollView::ScrollToPosition(POINT position)
{
    const SIZE room = Room();
    const POINT clamped{std::clamp<LONG>(position.x, 0, room.cx), std::clamp<LONG>(position.y, 0, room.cy)};
    if (m_pHBar && m_pVBar) {
        // The bars are set even if the position turns out unchanged, since a request past the end
        // may have left them elsewhere.
        const QSignalBlocker h(m_pHBar), v(m_pVBar);
        m_pHBar->setValue(clamped.x);
        m_pVBar->setValue(clamped.y);
    }
    if (clamped == m_position)
        return;
    m_position = clamped;
    Invalidate(FALSE);
}

void CScrollView::UpdateBars()
{
    QWidget* widget = GetWidget();
    // The WM_SIZE sent below can lead back here through OnSize or SetScrollSizes; the flag stops
    // that recursion.
    if (m_bInsideUpdate || !widget || !m_pHBar || !m_pVBar)
        return;
    m_bInsideUpdate = true;
    RECT before;
    GetClientArea(&before);
    const int width = widget->width(), height = widget->height();
    const int barWidth = m_pVBar->sizeHint().width(), barHeight = m_pHBar->sizeHint().height();
    // One bar takes room from the other direction, which may then need its own.
    bool horizontal = m_totalDev.cx > width, vertical = m_totalDev.cy > height;
    // With bars 16 wide, content of 295x500 in a window of 300x400 needs the vertical bar; that
    // leaves a width of 284, so the horizontal one is needed too.
    if (vertical && !horizontal)
        horizontal = m_totalDev.cx > width - barWidth;
    if (horizontal && !vertical)
        vertical = m_totalDev.cy > height - barHeight;
    m_pVBar->setGeometry(width - barWidth, 0, barWidth, height - (horizontal ? barHeight : 0));
    m_pHBar->setGeometry(0, height - barHeight, width - (vertical ? barWidth : 0), barHeight);
    m_pVBar->setVisible(vertical);
    m_pHBar->setVisible(horizontal);
    RECT area;
    GetClientArea(&area);
    // Tells the view the size left beside the bars, and only when showing or hiding a bar has
    // changed it.
    if (area != before)
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right - area.left, area.bottom - area.top));
    // Read after the message, because its handler may have set new scroll sizes.
    const SIZE room = Room();
    {
        // A smaller range can move a bar's value; with signals blocked that is not taken for a
        // drag, and the ScrollToPosition at the end brings position and bars together.
        const QSignalBlocker h(m_pHBar), v(m_pVBar);
        m_pHBar->setRange(0, room.cx);
        m_pHBar->setPageStep(std::max<LONG>(1, area.right - area.left));
        m_pHBar->setSingleStep(std::max<LONG>(1, m_lineDev.cx));
        m_pVBar->setRange(0, room.cy);
        m_pVBar->setPageStep(std::max<LONG>(1, area.bottom - area.top));
        m_pVBar->setSingleStep(std::max<LONG>(1, m_lineDev.cy));
    }
    m_bInsideUpdate = false;
    ScrollToPosition(m_position);
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateBars();
}

void CScrollView::OnPrepareDC(CDC* dc)
{
    // The origin moves against the scroll: at position 100, the drawing's point 100 lands on the
    // left or top edge. Printing keeps its own origin.
    if (dc && !dc->IsPrinting())
        dc->SetViewportOrg(-m_position.x, -m_position.y);
}

void CScrollView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

// Gives the position a scroll code leads to, held between 0 and `limit`, which must not be
// negative. From 90, a line of 20 with a limit of 100 ends at 100. An unknown code keeps the
// current position.
int CScrollView::ScrolledTo(int current, UINT code, UINT thumb, int line, int page, int limit)
{
    // Wider than int, so that adding a large step cannot overflow before the clamp.
    long long to = current;
    switch (code) {
    case SB_LINEUP:
        to -= line;
        break;
    case SB_LINEDOWN:
        to += line;
        break;
    case SB_PAGEUP:
        to -= page;
        break;
    case SB_PAGEDOWN:
        to += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        to = thumb;
        break;
    case SB_TOP:
        to = 0;
        break;
    case SB_BOTTOM:
        to = limit;
        break;
    default:
        break;
    }
    return static_cast<int>(std::clamp<long long>(to, 0, limit));
}

void CScrollView::OnHScroll(UINT code, UINT position)
{
    const int x = ScrolledTo(m_position.x, code, position, m_lineDev.cx, m_pageDev.cx, Room().cx);
    ScrollToPosition(POINT{x, m_position.y});
}

void CScrollView::OnVScroll(UINT code, UINT position)
{
    const int y = ScrolledTo(m_position.y, code, position, m_lineDev.cy, m_pageDev.cy, Room().cy);
    ScrollToPosition(POINT{m_position.x, y});
}

BOOL CScrollView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const SIZE room = Room();
    // Three lines a notch, down the view, else across it.
    const bool vertical = room.cy > 0;
    // With nothing to scroll either way, the base class gets the wheel.
    if (!vertical && room.cx <= 0)
        return CView::OnMouseWheel(flags, delta, point);
    const int line = vertical ? m_lineDev.cy : m_lineDev.cx;
    // Turning the wheel towards the user gives a negative delta and scrolls forward: -120 with a
    // line of 20 moves 60 pixels. Dividing last keeps part notches: -40 moves 20.
    const int step = -delta * 3 * std::max(line, 1) / WHEEL_DELTA;
    ScrollToPosition(vertical ? POINT{m_position.x, m_position.y + step} : POINT{m_position.x + step, m_position.y});
    return TRUE;
}
