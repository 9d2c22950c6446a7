// The widget of a child window: Qt's events become the window's messages.

#include "platform/ui/Input.h"
#include "platform/ui/WndWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

namespace {

// The keyboard and mouse as of the input event being handled (GUI thread).
struct InputState {
    // False outside an InputScope; GetKeyState then asks Qt for the present state instead.
    bool active = false;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
};
InputState g_input;

// Publishes one event's modifiers and buttons for as long as the scope lives, so a handler that
// calls GetKeyState sees the keyboard and mouse of its own event. Scopes nest: when a handler
// causes another input event to be handled, the inner scope puts back the outer event's state on
// leaving.
class InputScope {
public:
    InputScope(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) : m_saved(g_input)
    {
        g_input = InputState{true, modifiers, buttons};
    }
    ~InputScope() { g_input = m_saved; }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;

private:
    InputState m_saved;
};

// The widget that had the focus before the current change: Qt announces a
// change only after its focus events.
QPointer<QWidget> g_lastFocus;

void TrackFocus()
{
    // The QPointer becomes null when the application object is destroyed, so a later QApplication
    // is connected afresh, while repeated calls under the same one connect only once.
    static QPointer<QApplication> tracked;
    if (!qApp || tracked == qApp)
        return;
    tracked = qApp;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { g_lastFocus = now; });
    // Focus changes made before the connection were not seen, so the record starts from the
    // present focus widget.
    g_lastFocus = QApplication::focusWidget();
}

// Focus and context menu messages carry a window as its handle; a null widget, or one not bound to
// a CWnd, gives 0.
WPARAM HandleParam(const QWidget* widget)
{
    const CWnd* wnd = CWnd::FromWidget(widget);
    return reinterpret_cast<WPARAM>(wnd ? wnd->GetSafeHwnd() : nullptr);
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Maps a Qt key to its virtual-key code, or 0 when it has none here, in which case SendKey sends
// no message. The keypad is tried first because its digits and operators share Qt key codes with
// the main keys: keypad 7 gives VK_NUMPAD0 + 7, the 7 above the letters gives '7'.
int VirtualKeyOf(const QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        // Other keypad keys, such as Enter or Home with Num Lock off, take the same codes as their
        // main-keyboard twins below.
        default:
            break;
        }
    }
    // Qt's codes for letters and digits are the upper-case ASCII values, which are also the
    // virtual-key codes.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the handler gets VK_TAB and finds Shift through
    // GetKeyState.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
        return VK_OEM_PERIOD;
    default:
        return 0;
    }
}

// The modifiers once the key of the event is down (or up): Qt reports
// them as they were before a modifier key's own event.
Qt::KeyboardModifiers ModifiersAfter(const QKeyEvent* event, int vk, bool down)
{
    Qt::KeyboardModifiers modifiers = event->modifiers();
    Qt::KeyboardModifier own = Qt::NoModifier;
    if (vk == VK_SHIFT)
        own = Qt::ShiftModifier;
    else if (vk == VK_CONTROL)
        own = Qt::ControlModifier;
    else if (vk == VK_MENU)
        own = Qt::AltModifier;
    // Pressing Shift alone arrives without ShiftModifier and leaves here with it; its release
    // always leaves without it. Other keys keep the event's modifiers unchanged.
    if (own != Qt::NoModifier)
        modifiers.setFlag(own, down);
    return modifiers;
}

} // namespace

SHORT GetKeyState(int virtualKey)
{
    if (!qApp)
        return 0;
    const Qt::KeyboardModifiers modifiers =
        g_input.active ? g_input.modifiers : QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons = g_input.active ? g_input.buttons : QGuiApplication::mouseButtons();
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT:
        down = modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = modifiers & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = buttons & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = buttons & Qt::MiddleButton;
        break;
    default:
        break;
    }
    // Down sets the top bit, so the result is negative. The low toggle bit is never set, and a key
    // not listed above reads as up.
    return down ? static_cast<SHORT>(-0x8000) : SHORT{0};
}

CWndChildWidget::CWndChildWidget(QWidget* parent) : CWndWidget<QWidget>(parent)
{
    // Moves arrive with no button down as well.
    setMouseTracking(true);
    TrackFocus();
}

// Every message of this widget passes here. With no window bound, the message counts as defaulted,
// so callers that pass the flag leave the event unaccepted and Qt offers it to the parent.
LRESULT CWndChildWidget::Send(UINT msg, WPARAM wParam, LPARAM lParam, bool* defaulted)
{
    CWnd* wnd = CWnd::FromWidget(this);
    if (!wnd) {
        if (defaulted)
            *defaulted = true;
        return 0;
    }
    return wnd->Dispatch(msg, wParam, lParam, defaulted);
}

void CWndChildWidget::SendSizeIfChanged()
{
    if (size() == m_sentSize)
        return;
    // Recorded before sending: a WM_SIZE handler that resizes the widget again comes back here and
    // must be compared with the size already reported.
    m_sentSize = size();
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
}

// Requests gather in m_pending until a paint covers them. The erase flag only accumulates: a
// request with erase followed by one without still erases.
void CWndChildWidget::Invalidate(const QRect& rect, bool erase)
{
    const QRect r = rect.intersected(this->rect());
    if (r.isEmpty())
        return;
    // Only the part inside the widget is kept; a part outside would never be painted and so never
    // leave m_pending.
    m_pending += r;
    m_bErasePending = m_bErasePending || erase;
    update(r);
}

void CWndChildWidget::PaintNow()
{
    // A set m_painter means a paint is in progress, and repainting from within it would recurse. A
    // hidden widget keeps its pending region for later.
    if (m_painter || m_pending.isEmpty() || !isVisible())
        return;
    repaint(m_pending);
}

void CWndChildWidget::paintEvent(QPaintEvent* event)
{
    // A paint that this window did not ask for (shown, uncovered, resized,
    // grabbed) is erased first, as is one asked for with erase.
    const bool erase = m_bErasePending || !event->region().subtracted(m_pending).isEmpty();
    // Taken off before the handlers run, so an Invalidate made while painting stays pending for
    // the next paint. If only part of the region is painted now, the rest keeps its erase request.
    m_pending -= event->region();
    if (m_pending.isEmpty())
        m_bErasePending = false;

    QPainter painter(this);
    m_painter = &painter;
    m_paintRect = event->rect();
    if (erase) {
        // Pen, brush, clip or transform changes made while erasing must not carry over into
        // WM_PAINT.
        painter.save();
        Send(WM_ERASEBKGND, 0, 0);
        painter.restore();
    }
    Send(WM_PAINT, 0, 0);
    m_painter = nullptr;
    m_paintRect = QRect();
}

void CWndChildWidget::resizeEvent(QResizeEvent*)
{
    SendSizeIfChanged();
}

// Accepted whatever the handler does, so unlike keys and the wheel, a mouse message left to its
// default does not reach the parent.
void CWndChildWidget::SendMouse(QMouseEvent* event, UINT msg)
{
    event->accept();
    InputScope input(event->modifiers(), event->buttons());
    const QPoint p = event->position().toPoint();
    // The position can be negative while a drag goes outside the widget: x = -5 travels as 0xFFFB
    // and GET_X_LPARAM reads back -5.
    Send(msg, MouseFlags(event->buttons(), event->modifiers()), MAKELPARAM(p.x(), p.y()));
}

void CWndChildWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(event, WM_LBUTTONDOWN);
    else if (event->button() == Qt::RightButton)
        SendMouse(event, WM_RBUTTONDOWN);
    else
        event->ignore();
}

void CWndChildWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(event, WM_LBUTTONUP);
    else if (event->button() == Qt::RightButton)
        SendMouse(event, WM_RBUTTONUP);
    else
        event->ignore();
}

// Qt sends this in place of the second press, so a double click arrives as down, up, double click,
// up.
void CWndChildWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(event, WM_LBUTTONDBLCLK);
    else if (event->button() == Qt::RightButton)
        SendMouse(event, WM_RBUTTONDBLCLK);
    else
        event->ignore();
}

void CWndChildWidget::mouseMoveEvent(QMouseEvent* event)
{
    SendMouse(event, WM_MOUSEMOVE);
}

void CWndChildWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal scroll has no vertical step and goes on to the parent.
    if (delta == 0) {
        event->ignore();
        return;
    }
    InputScope input(event->modifiers(), event->buttons());
    const QPoint g = event->globalPosition().toPoint();
    bool defaulted = true;
    // The high word holds the signed delta: one notch towards the user is -120, sent as 0xFF88.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseFlags(event->buttons(), event->modifiers())), delta),
         MAKELPARAM(g.x(), g.y()), &defaulted);
    event->setAccepted(!defaulted);
}

void CWndChildWidget::SendKey(QKeyEvent* event, bool down)
{
    // A held key repeats its key-down only.
    if (!down && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    // Must come before ModifiersAfter, which needs the code to tell whether the event is a
    // modifier's own.
    const int vk = VirtualKeyOf(event);
    if (vk == 0) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers modifiers = ModifiersAfter(event, vk, down);
    InputScope input(modifiers, QGuiApplication::mouseButtons());
    // When Alt itself is released, ModifiersAfter has already cleared AltModifier; the test on
    // VK_MENU still makes that release a WM_SYSKEYUP.
    const bool alt = (modifiers & Qt::AltModifier) || vk == VK_MENU;
    const UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // The scan code, bit 14 for a key that was down already, bit 15 for a release.
    UINT flags = event->nativeScanCode() & 0xFF;
    // With scan code 0x1E, a first press sends 0x001E, a repeat 0x401E and the release 0xC01E.
    // They travel in lParam's high word, above a repeat count of 1.
    if (!down)
        flags |= 0xC000;
    else if (event->isAutoRepeat())
        flags |= 0x4000;
    bool defaulted = true;
    Send(msg, static_cast<WPARAM>(vk), MAKELPARAM(1, static_cast<int>(flags)), &defaulted);
    event->setAccepted(!defaulted);
}

void CWndChildWidget::keyPressEvent(QKeyEvent* event)
{
    SendKey(event, true);
}

void CWndChildWidget::keyReleaseEvent(QKeyEvent* event)
{
    SendKey(event, false);
}

void CWndChildWidget::focusInEvent(QFocusEvent* event)
{
    // The focus coming back from a closed menu is skipped, matching the loss that focusOutEvent
    // did not report.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // g_lastFocus still names the previous holder here, as focusChanged comes after this event.
    // When that is this very widget, no other window lost the focus and 0 is sent.
    Send(WM_SETFOCUS, HandleParam(g_lastFocus.data() == this ? nullptr : g_lastFocus.data()), 0);
}

void CWndChildWidget::focusOutEvent(QFocusEvent* event)
{
    // A menu over the window leaves it the focus.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Qt has already moved its focus widget by the time of this event, so this is the one gaining
    // the focus.
    QWidget* next = QApplication::focusWidget();
    Send(WM_KILLFOCUS, HandleParam(next == this ? nullptr : next), 0);
}

void CWndChildWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // A context menu event carries no button state, so the buttons come from the application.
    InputScope input(event->modifiers(), QGuiApplication::mouseButtons());
    const QPoint g = event->globalPos();
    const LPARAM where =
        event->reason() == QContextMenuEvent::Keyboard ? MAKELPARAM(-1, -1) : MAKELPARAM(g.x(), g.y());
    bool defaulted = true;
    Send(WM_CONTEXTMENU, HandleParam(this), where, &defaulted);
    event->setAccepted(!defaulted);
}
