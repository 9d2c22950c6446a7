/*
 * Gives a Qt widget, or no widget at all, a window handle and turns the messages for that handle
 * into calls of virtual handlers. Register ties a window to a Receiver, a Sink and an entry in
 * g_windows. Posted messages travel from the Sink as Qt events to the Receiver, sent ones go
 * directly to Dispatch, and both end in WindowProc. A handler may destroy its own window, so
 * Dispatch counts the running handlers, Retire and Detach delay deletions by those counts, and
 * creation and MoveWindow look their handle up again after sending a message.
 */
#include "platform/ui/Wnd.h"

#include "platform/ModuleState.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/GuiMessageBox.h"
#include "platform/ui/WindowFrame.h"
#include "platform/ui/WndWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace {

// The dynamic property that leads from a widget back to its window. AttachWidget sets it, Retire
// clears it, and HandleOfWidget reads it.
const char* const kHandleProperty = "ostrelHwnd";

QEvent::Type MessageEventType()
{
    // Registered on first use. The initialisation of a local static is thread-safe, which matters
    // because a worker's post may be the first to come here.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Carries the parameters by value. A pointer packed into one of them is not followed, so what it
// points to has to live until the event is delivered.
class MessageEvent final : public QEvent {
public:
    MessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(MessageEventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam)
    {
    }
    UINT m_msg;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

// Handles of the live windows, for FromHandle. Touched on the GUI thread,
// guarded all the same because a handle may be retired while a worker
// asks IsWindow.
std::mutex g_windowsLock;
// Does not own the windows: an entry lasts from Register to Retire.
std::unordered_map<HWND, CWnd*> g_windows;

void AddWindow(HWND hwnd, CWnd* wnd)
{
    std::lock_guard lock(g_windowsLock);
    g_windows[hwnd] = wnd;
}

void RemoveWindow(HWND hwnd)
{
    std::lock_guard lock(g_windowsLock);
    g_windows.erase(hwnd);
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT ToRect(const QRect& r)
{
    // Not QRect::right(), which is one less than the edge a RECT stores: a QRect at 10 with width
    // 20 has right() 29, while the RECT needs 30.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// GUI thread only. How many window handlers are running: while any is, a
// widget of a destroyed window may be inside one of its own events and is
// deleted only once the event loop turns.
int g_handlerDepth = 0;
// Where Default marks the message being handled.
bool* g_defaulted = nullptr;

// Null for a widget that has no window of ours and for one whose window was retired, since setting
// an invalid QVariant removes the property.
HWND HandleOfWidget(const QWidget* widget)
{
    const QVariant v = widget->property(kHandleProperty);
    return v.isValid() ? reinterpret_cast<HWND>(v.value<quintptr>()) : nullptr;
}

template <class MapPoint>
void MapCorners(RECT* rect, MapPoint map)
{
    if (!rect)
        return;
    // Both corners are copied out and mapped before the rectangle is overwritten.
    POINT tl{rect->left, rect->top};
    POINT br{rect->right, rect->bottom};
    map(&tl);
    map(&br);
    *rect = RECT{tl.x, tl.y, br.x, br.y};
}

// Null without a widget, and also when the window was attached to another kind of widget; callers
// then fall back or do nothing.
CWndChildWidget* ChildWidgetOf(const CWnd* wnd)
{
    return dynamic_cast<CWndChildWidget*>(wnd->GetWidget());
}

} // namespace

// Also false while no Qt application exists, so windows cannot be created before Qt is up.
bool IsGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Lives on the GUI thread and turns queued messages and Qt timers into calls
// of the window's WindowProc. It outlives its window while one of the
// window's handlers is still running, so that nothing returns into a
// deleted object.
class CWnd::Receiver final : public QObject {
public:
    explicit Receiver(CWnd* owner) : m_owner(owner) {}

    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (m_owner)
            m_owner->Dispatch(msg, wParam, lParam, nullptr);
    }

    UINT_PTR StartTimer(UINT_PTR id, UINT ms)
    {
        // A timer started again under the same id replaces the running one, so that the two do not
        // tick side by side.
        StopTimer(id);
        // startTimer takes an int: without the cap an interval of 0xFFFFFFFF would arrive as -1.
        const int qtId = startTimer(static_cast<int>(std::min<UINT>(ms, 0x7FFFFFFF)));
        if (qtId == 0)
            return 0;
        // Two maps in step: by the window's id to stop a timer, by Qt's id to find out which one
        // ticked.
        m_timers[id] = qtId;
        m_timerIds[qtId] = id;
        return id;
    }

    bool StopTimer(UINT_PTR id)
    {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return false;
        killTimer(it->second);
        m_timerIds.erase(it->second);
        m_timers.erase(it);
        return true;
    }

    // The window is gone: nothing queued or ticking reaches it any more.
    void Detach()
    {
        m_owner = nullptr;
        for (const auto& [id, qtId] : m_timers)
            killTimer(qtId);
        m_timers.clear();
        m_timerIds.clear();
        // Retire has unregistered the sink by now, so this clears what was posted before that.
        QCoreApplication::removePostedEvents(this, MessageEventType());
        // Above zero, a Dispatch further up the stack still holds this receiver and will lower
        // m_depth when its handler returns, so the deletion waits for the event loop.
        if (m_depth == 0)
            delete this;
        else
            deleteLater();
    }

    // How many Dispatch calls are running on this receiver; a handler that sends its own window a
    // message makes it 2.
    int m_depth = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == MessageEventType()) {
            const auto* m = static_cast<const MessageEvent*>(e);
            Dispatch(m->m_msg, m->m_wParam, m->m_lParam);
            return true;
        }
        // Timer and deferred-delete events are handled by QObject, which calls timerEvent for the
        // first.
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override
    {
        auto it = m_timerIds.find(e->timerId());
        // The id is passed by value, so the handler may stop or restart this very timer although
        // that erases the map entry.
        if (it != m_timerIds.end())
            Dispatch(WM_TIMER, it->second, 0);
    }

private:
    CWnd* m_owner;
    std::unordered_map<UINT_PTR, int> m_timers;
    std::unordered_map<int, UINT_PTR> m_timerIds;
};

// Called on the posting thread, under the handle registry's lock: queues only.
class CWnd::Sink final : public IMessageSink {
public:
    explicit Sink(Receiver* receiver) : m_receiver(receiver) {}
    void Deliver(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // postEvent may be called from any thread and takes ownership of the event. The receiver
        // has to be alive here, which is why Retire unregisters the sink before it detaches the
        // receiver.
        QCoreApplication::postEvent(m_receiver, new MessageEvent(msg, wParam, lParam));
    }

private:
    Receiver* m_receiver;
};

// The link to the widget. The QPointer turns null by itself if Qt deletes the widget; the
// connection is kept so that Retire can cut it before it deletes the widget and is not called back
// by its own deletion.
struct CWnd::WidgetRef {
    QPointer<QWidget> widget;
    QMetaObject::Connection destroyed;
};

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // True leaves out OnDestroy and PostNcDestroy: the derived part is already gone, so an
    // override could not be reached, and an object under destruction must not be deleted again.
    Retire(true);
}

// Makes the window reachable by handle, with or without a widget. FALSE if it already has a handle
// or none could be registered; the failure path takes the sink down before the receiver it points
// to.
BOOL CWnd::Register()
{
    if (GetSafeHwnd())
        return FALSE;
    m_receiver = new Receiver(this);
    m_sink = std::make_unique<Sink>(m_receiver);
    HWND hwnd = RegisterMessageSink(m_sink.get());
    if (!hwnd) {
        m_sink.reset();
        m_receiver->Detach();
        m_receiver = nullptr;
        return FALSE;
    }
    AddWindow(hwnd, this);
    // The module current at creation is remembered, and Dispatch makes it current again around
    // every handler.
    m_pModuleState = AfxGetModuleState();
    m_hWnd.store(hwnd);
    return TRUE;
}

// A window without a widget, for messages and timers alone. The Receiver belongs to the thread
// that creates it, so this has to be the GUI thread for its events to arrive there.
BOOL CWnd::CreateHidden()
{
    if (!IsGuiThread())
        return FALSE;
    return Register();
}

// Reports nothing: a caller checks GetSafeHwnd afterwards, and on failure the widget is still the
// caller's to delete.
void CWnd::AttachWidget(QWidget* widget)
{
    if (!widget || !Register())
        return;
    m_widget = std::make_unique<WidgetRef>();
    m_widget->widget = widget;
    widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(GetSafeHwnd())));
    // The signal comes from QObject's destructor, when the QWidget part is already gone, so the
    // slot must not use the widget.
    m_widget->destroyed = QObject::connect(widget, &QObject::destroyed, [this] { OnWidgetDestroyed(); });
}

void CWnd::OnWidgetDestroyed()
{
    // Qt destroyed the widget with its parent; the window goes with it.
    if (m_widget)
        m_widget->widget = nullptr;
    Retire(false);
}

// The one way down for a window, whether from DestroyWindow, the destructor, a widget deleted by
// Qt or the parent's own Retire.
void CWnd::Retire(bool fromDestructor)
{
    // Only the first call gets the handle. A nested or second Retire sees null and so does not
    // repeat OnDestroy or PostNcDestroy.
    const HWND hwnd = m_hWnd.exchange(nullptr);
    if (hwnd) {
        UnregisterMessageSink(hwnd);
        RemoveWindow(hwnd);
    }
    // Handlers of all windows count, not just this one's: a child's click handler may destroy the
    // window around it.
    const bool insideHandler = g_handlerDepth > 0;
    // The receiver is still there for OnDestroy, and so is the widget unless Qt has deleted it,
    // but the handle is already gone and FromHandle no longer finds the window.
    if (hwnd && !fromDestructor)
        OnDestroy();
    m_sink.reset();
    if (m_receiver) {
        m_receiver->Detach();
        m_receiver = nullptr;
    }
    if (m_widget) {
        QObject::disconnect(m_widget->destroyed);
        QWidget* widget = m_widget->widget.data();
        m_widget.reset();
        if (widget) {
            widget->setProperty(kHandleProperty, QVariant());
            // The windows inside go now, after this one's OnDestroy, also
            // when the widget itself has to wait.
            std::vector<HWND> children;
            // Handles are collected, not pointers: retiring one child may take others with it,
            // nested ones included, and FromHandle then gives null for those instead of a dangling
            // pointer.
            for (const QWidget* child : widget->findChildren<QWidget*>()) {
                if (const HWND h = HandleOfWidget(child))
                    children.push_back(h);
            }
            for (const HWND h : children) {
                if (CWnd* child = FromHandle(h))
                    child->Retire(false);
            }
            // A handler may be running inside one of the widget's own
            // events (a close request, a click): delete it afterwards.
            if (insideHandler) {
                // The deletion waits for the event loop, but the window should leave the screen
                // now.
                widget->hide();
                widget->deleteLater();
            } else {
                delete widget;
            }
        }
    }
    // Last: it may delete this window.
    if (hwnd && !fromDestructor)
        PostNcDestroy();
}

// Called before the widget is made. An override may change the structure, whose position, size,
// title and visibility are used afterwards, or return FALSE to stop the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param)
{
    if (GetSafeHwnd() || m_widget)
        return FALSE;
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hwndParent = parent ? parent->GetSafeHwnd() : nullptr;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = style;
    cs.lpszName = windowName ? windowName : "";
    cs.lpszClass = className ? className : "";
    cs.dwExStyle = exStyle;
    QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
    // PreCreateWindow is asked last, only when the other conditions hold. The parent widget and
    // the child style were read before it, so changing those in the structure does not move the
    // window elsewhere.
    if (!IsGuiThread() || !parentWidget || !(style & WS_CHILD) || !PreCreateWindow(cs)) {
        // Also called on failure, so that an object which deletes itself here is not leaked. The
        // caller must not touch such an object after FALSE.
        PostNcDestroy();
        return FALSE;
    }
    SetDlgCtrlID(id);
    // The new widget is a Qt child of the parent's widget and goes with it.
    return CreateChildWidget(new CWndChildWidget(parentWidget), cs);
}

BOOL CWnd::CreateChildWidget(QWidget* widget, CREATESTRUCT& cs)
{
    AttachWidget(widget);
    // Without a handle the widget was not attached, so Retire would not find it and it is deleted
    // here.
    if (!GetSafeHwnd()) {
        delete widget;
        PostNcDestroy();
        return FALSE;
    }
    // A default width or height leaves the geometry to Qt. Otherwise a default x or y becomes 0
    // and a negative size is cut to 0: a rectangle from 10 to 5 has cx -5 and gives width 0.
    if (cs.cx != CW_USEDEFAULT && cs.cy != CW_USEDEFAULT) {
        widget->setGeometry(cs.x == CW_USEDEFAULT ? 0 : cs.x, cs.y == CW_USEDEFAULT ? 0 : cs.y,
                            std::max<LONG>(cs.cx, 0), std::max<LONG>(cs.cy, 0));
    }
    if (!cs.lpszName.empty())
        widget->setWindowTitle(QString::fromStdString(cs.lpszName));
    // Kept in a local because a handler may delete this object. The tests below compare the
    // pointer found under the handle with this and read no member.
    const HWND self = GetSafeHwnd();
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // OnCreate may have destroyed the window already.
        if (FromHandle(self) == this)
            DestroyWindow();
        return FALSE;
    }
    if (FromHandle(self) != this)
        return FALSE;
    // After WM_CREATE, so that a size handler finds the children OnCreate made.
    if (auto* child = dynamic_cast<CWndChildWidget*>(widget))
        child->SendSizeIfChanged();
    if (FromHandle(self) != this)
        return FALSE;
    // Shown last, when the window has its content and its size.
    widget->setVisible((cs.style & WS_VISIBLE) != 0);
    return TRUE;
}

// FALSE if there is nothing to destroy. PostNcDestroy may delete the object, so a caller must not
// use it afterwards unless it knows better.
BOOL CWnd::DestroyWindow()
{
    if (!GetSafeHwnd() && !m_widget)
        return FALSE;
    Retire(false);
    return TRUE;
}

QWidget* CWnd::GetWidget() const
{
    return m_widget ? m_widget->widget.data() : nullptr;
}

// The lock covers the lookup, not the use of the result: the pointer stays good only on the GUI
// thread, where windows are destroyed.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    std::lock_guard lock(g_windowsLock);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second;
}

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    const HWND hwnd = HandleOfWidget(widget);
    return hwnd ? FromHandle(hwnd) : nullptr;
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(GetSafeHwnd(), msg, wParam, lParam);
}

// From another thread this is a post: it returns 0 without waiting for the handler, so parameters
// must not point into the caller's stack.
LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsGuiThread()) {
        PostMessage(msg, wParam, lParam);
        return 0;
    }
    return Dispatch(msg, wParam, lParam, nullptr);
}

// Runs one message through WindowProc. After that call only locals and globals are used, since the
// handler may have deleted this window.
LRESULT CWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, bool* defaulted)
{
    Receiver* receiver = m_receiver;
    if (!receiver)
        return 0;
    // The receiver's depth marks that a handler of this window is running;
    // the handler may delete this window, not the receiver.
    ++receiver->m_depth;
    ++g_handlerDepth;
    AFX_MANAGE_STATE(m_pModuleState);
    // Each message has its own mark, and the outer one is put back afterwards. A handler that
    // sends a second message is therefore not marked as defaulted when the inner handler calls
    // Default.
    bool* const outer = g_defaulted;
    bool leftToDefault = false;
    g_defaulted = &leftToDefault;
    const LRESULT result = WindowProc(msg, wParam, lParam);
    g_defaulted = outer;
    --g_handlerDepth;
    --receiver->m_depth;
    // Tells a caller that asks for it whether the handler left the message to the default
    // treatment.
    if (defaulted)
        *defaulted = leftToDefault;
    return result;
}

// Only sets the mark of the message being handled; outside a message it does nothing.
LRESULT CWnd::Default()
{
    if (g_defaulted)
        *g_defaulted = true;
    return 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    // Qt timers can be started and stopped only on their object's own thread.
    if (!m_receiver || !IsGuiThread())
        return 0;
    return m_receiver->StartTimer(id, elapseMs);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    if (!m_receiver || !IsGuiThread())
        return FALSE;
    return m_receiver->StopTimer(id) ? TRUE : FALSE;
}

// A second handler for the same message replaces the first, and a mapped message does not reach
// the virtual handlers.
void CWnd::MapMessage(UINT msg, MessageHandler handler)
{
    m_messages[msg] = std::move(handler);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (auto it = m_messages.find(msg); it != m_messages.end()) {
        // Copied, because the handler may remap the message or delete the window, which would
        // destroy the stored function while it runs.
        MessageHandler handler = it->second;
        return handler(wParam, lParam);
    }
    const auto flags = static_cast<UINT>(wParam);
    // The coordinates are signed: lParam 0x0005FFFE gives the point (-2, 5), as happens when a
    // captured mouse leaves the window on the left.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const auto keyCount = static_cast<UINT>(LOWORD(static_cast<DWORD>(lParam)));
    const auto keyFlags = static_cast<UINT>(HIWORD(static_cast<DWORD>(lParam)));
    switch (msg) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_SIZE:
        // Width in the low word, height in the high one: 0x012C01F4 is 500 by 300.
        OnSize(flags, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_ERASEBKGND:
        // There is no CDC to pass; OnEraseBkgnd takes its painter from GetPaintPainter.
        return OnEraseBkgnd(nullptr);
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        return 0;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(flags, point);
        return 0;
    case WM_MOUSEWHEEL:
        // Through short to keep the sign: a high word of 0xFF88 is a turn of -120, not 65416.
        return OnMouseWheel(LOWORD(static_cast<DWORD>(wParam)),
                            static_cast<short>(HIWORD(static_cast<DWORD>(wParam))), point);
    case WM_KEYDOWN:
        OnKeyDown(flags, keyCount, keyFlags);
        return 0;
    case WM_KEYUP:
        OnKeyUp(flags, keyCount, keyFlags);
        return 0;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(flags, keyCount, keyFlags);
        return 0;
    case WM_SYSKEYUP:
        OnSysKeyUp(flags, keyCount, keyFlags);
        return 0;
    case WM_SETFOCUS:
        // The handle names the other window of the focus change; it becomes null if that window is
        // unknown here.
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), point);
        return 0;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    default:
        return Default();
    }
}

// An override that returns -1 stops the creation, and CreateChildWidget destroys the window.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return 0;
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    QPainter* painter = GetPaintPainter();
    // No painter outside a paint, hence nothing erased. Within one, only the part being repainted
    // is filled.
    if (!painter)
        return FALSE;
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    painter->fillRect(ToQRect(GetPaintRect()), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    return TRUE;
}

void CWnd::OnPaint()
{
    Default();
}

// The mouse, key and focus handlers of the base just mark the message as defaulted. An override
// that does not call the base thereby keeps the message for itself.
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    Default();
    return FALSE;
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // Only the low word is the command id: wParam 0x00010064 is command 100.
    return OnCmdMsg(LOWORD(static_cast<DWORD>(wParam)), CmdCode::Command, nullptr);
}

// An override that does not call this keeps the window open. As a message handler is running,
// Retire hides the widget and deletes it later.
void CWnd::OnClose()
{
    DestroyWindow();
}

void CWnd::OnTimer(UINT_PTR) {}

void CWnd::OnDestroy() {}

// The last call a window gets from Retire or from a failed creation, and so the place for an
// override to delete the object.
void CWnd::PostNcDestroy() {}

void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(nullptr, erase);
}

// A null rectangle means the whole widget. The erase flag has an effect only for a
// CWndChildWidget; others are simply repainted by Qt.
void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    if (CWndChildWidget* w = ChildWidgetOf(this))
        w->Invalidate(rect ? ToQRect(*rect) : w->rect(), erase != FALSE);
    else if (QWidget* plain = GetWidget())
        rect ? plain->update(ToQRect(*rect)) : plain->update();
}

void CWnd::UpdateWindow()
{
    if (CWndChildWidget* w = ChildWidgetOf(this))
        w->PaintNow();
}

QPainter* CWnd::GetPaintPainter() const
{
    const CWndChildWidget* w = ChildWidgetOf(this);
    return w ? w->m_painter : nullptr;
}

RECT CWnd::GetPaintRect() const
{
    const CWndChildWidget* w = ChildWidgetOf(this);
    // Empty outside a paint.
    return w && w->m_painter ? ToRect(w->m_paintRect) : RECT{};
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect)
        return;
    const QWidget* w = GetWidget();
    *rect = w ? RECT{0, 0, w->width(), w->height()} : RECT{};
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    const QWidget* w = GetWidget();
    if (!w) {
        *rect = RECT{};
        return;
    }
    // A top-level window counts with its frame; a child is its own area moved to screen
    // coordinates.
    if (w->isWindow()) {
        *rect = ToRect(w->frameGeometry());
        return;
    }
    *rect = ToRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

void CWnd::ClientToScreen(POINT* point) const
{
    const QWidget* w = GetWidget();
    // Without a widget the point is left as it was.
    if (!w || !point)
        return;
    const QPoint p = w->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(RECT* rect) const
{
    MapCorners(rect, [this](POINT* p) { ClientToScreen(p); });
}

void CWnd::ScreenToClient(POINT* point) const
{
    const QWidget* w = GetWidget();
    if (!w || !point)
        return;
    const QPoint p = w->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
}

void CWnd::ScreenToClient(RECT* rect) const
{
    MapCorners(rect, [this](POINT* p) { ScreenToClient(p); });
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    w->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    // Qt tells a hidden widget its new size only when it is shown.
    if (CWndChildWidget* child = ChildWidgetOf(this)) {
        // The size handler may destroy or delete this window, so the handle is looked up before
        // Invalidate touches it.
        const HWND self = GetSafeHwnd();
        child->SendSizeIfChanged();
        if (FromHandle(self) != this)
            return;
    }
    if (repaint)
        Invalidate();
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

CWnd* CWnd::SetFocus()
{
    // Read before the focus moves. Null if the focus was nowhere or in a widget without a window
    // of its own.
    CWnd* old = GetFocus();
    if (QWidget* w = GetWidget())
        w->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus()
{
    return FromWidget(QApplication::focusWidget());
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = GetCapture();
    if (QWidget* w = GetWidget())
        w->grabMouse();
    return old;
}

CWnd* CWnd::GetCapture()
{
    return FromWidget(QWidget::mouseGrabber());
}

// Releases the mouse whichever window holds it; FALSE if none does.
BOOL ReleaseCapture()
{
    QWidget* grabber = QWidget::mouseGrabber();
    if (!grabber)
        return FALSE;
    grabber->releaseMouse();
    return TRUE;
}

BOOL CWnd::ShowWindow(int cmdShow)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // The result tells whether the window was visible before, not whether the command worked.
    const BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->showNormal();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        w->showMinimized();
        break;
    // SW_SHOW and unknown commands show the window without changing its minimised or maximised
    // state.
    default:
        w->show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    const QWidget* w = GetWidget();
    return w && w->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const
{
    const QWidget* w = GetWidget();
    return w && w->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::IsZoomed() const
{
    const QWidget* w = GetWidget();
    return w && w->isMaximized() ? TRUE : FALSE;
}

void CWnd::SetWindowText(const std::string& text)
{
    if (QWidget* w = GetWidget())
        w->setWindowTitle(QString::fromStdString(text));
}

std::string CWnd::GetWindowText() const
{
    const QWidget* w = GetWidget();
    return w ? w->windowTitle().toStdString() : std::string();
}

void CWnd::CenterWindow()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    QRect area;
    if (const QWidget* parent = w->parentWidget())
        area = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    else if (RECT work; GetWorkArea(&work))
        area = ToQRect(work);
    else
        return;
    // Moving a top-level window places its frame, so the frame's size is centred. In a work area
    // of 1000 by 800 at the origin, whose centre is (499, 399), a window of 200 by 100 goes to
    // (399, 349).
    const QSize size = w->isWindow() ? w->frameGeometry().size() : w->size();
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type)
{
    // Has to live until the box is answered, so it is a named local.
    const CMessageBoxOwner owner(GetWidget());
    return MessageBoxText(text, caption, type);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    const QWidget* w = GetWidget();
    if (!w || !placement)
        return FALSE;
    *placement = WINDOWPLACEMENT();
    placement->length = sizeof(WINDOWPLACEMENT);
    // Minimised is tested first: a maximised window that was then minimised is stored as
    // minimised.
    placement->showCmd = w->isMinimized() ? SW_SHOWMINIMIZED : w->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // The current rectangle serves a child in its normal state; the branches below replace it
    // where a normal rectangle is kept separately.
    QRect normal = w->geometry();
    if (w->isWindow())
        normal = GetNormalWindowOuterRect(w);
    else if ((w->isMinimized() || w->isMaximized()) && w->normalGeometry().isValid())
        normal = w->normalGeometry();
    placement->rcNormalPosition = RECT{normal.left(), normal.top(), normal.left() + normal.width(),
                                       normal.top() + normal.height()};
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsGuiThread()) {
        ::PostMessage(hwnd, msg, wParam, lParam);
        return 0;
    }
    // A handle whose window is gone is not an error: the message is dropped and the result is 0.
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd ? wnd->SendMessage(msg, wParam, lParam) : 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs)
{
    // Off the GUI thread the window is not even looked up, and the call fails with 0.
    CWnd* wnd = IsGuiThread() ? CWnd::FromHandle(hwnd) : nullptr;
    return wnd ? wnd->SetTimer(id, elapseMs) : 0;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    CWnd* wnd = IsGuiThread() ? CWnd::FromHandle(hwnd) : nullptr;
    return wnd ? wnd->KillTimer(id) : FALSE;
}
