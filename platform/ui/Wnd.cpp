#include "platform/ui/Wnd.h"

#include "platform/ui/Desktop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace {

const char* const kHandleProperty = "ostrelHwnd";

QEvent::Type MessageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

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

} // namespace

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
        if (!m_owner)
            return;
        ++m_depth;
        m_owner->WindowProc(msg, wParam, lParam);
        --m_depth;
    }

    UINT_PTR StartTimer(UINT_PTR id, UINT ms)
    {
        StopTimer(id);
        const int qtId = startTimer(static_cast<int>(std::min<UINT>(ms, 0x7FFFFFFF)));
        if (qtId == 0)
            return 0;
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
        QCoreApplication::removePostedEvents(this, MessageEventType());
        if (m_depth == 0)
            delete this;
        else
            deleteLater();
    }

    int m_depth = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == MessageEventType()) {
            const auto* m = static_cast<const MessageEvent*>(e);
            Dispatch(m->m_msg, m->m_wParam, m->m_lParam);
            return true;
        }
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override
    {
        auto it = m_timerIds.find(e->timerId());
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
        QCoreApplication::postEvent(m_receiver, new MessageEvent(msg, wParam, lParam));
    }

private:
    Receiver* m_receiver;
};

struct CWnd::WidgetRef {
    QPointer<QWidget> widget;
    QMetaObject::Connection destroyed;
};

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    Retire(true);
}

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
    m_hWnd.store(hwnd);
    return TRUE;
}

BOOL CWnd::CreateHidden()
{
    if (!IsGuiThread())
        return FALSE;
    return Register();
}

void CWnd::AttachWidget(QWidget* widget)
{
    if (!widget || !Register())
        return;
    m_widget = std::make_unique<WidgetRef>();
    m_widget->widget = widget;
    widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(GetSafeHwnd())));
    m_widget->destroyed = QObject::connect(widget, &QObject::destroyed, [this] { OnWidgetDestroyed(); });
}

void CWnd::OnWidgetDestroyed()
{
    // Qt destroyed the widget with its parent; the window goes with it.
    if (m_widget)
        m_widget->widget = nullptr;
    Retire(false);
}

void CWnd::Retire(bool fromDestructor)
{
    const HWND hwnd = m_hWnd.exchange(nullptr);
    if (hwnd) {
        UnregisterMessageSink(hwnd);
        RemoveWindow(hwnd);
    }
    const bool insideHandler = m_receiver && m_receiver->m_depth > 0;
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
            // A handler of this window may be running inside one of the
            // widget's own events (a close request): delete it afterwards.
            if (insideHandler) {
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
    const QVariant v = widget->property(kHandleProperty);
    if (!v.isValid())
        return nullptr;
    return FromHandle(reinterpret_cast<HWND>(v.value<quintptr>()));
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(GetSafeHwnd(), msg, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsGuiThread()) {
        PostMessage(msg, wParam, lParam);
        return 0;
    }
    Receiver* receiver = m_receiver;
    if (!receiver)
        return 0;
    // The receiver's depth marks that a handler of this window is running.
    ++receiver->m_depth;
    const LRESULT result = WindowProc(msg, wParam, lParam);
    --receiver->m_depth;
    return result;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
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

void CWnd::MapMessage(UINT msg, MessageHandler handler)
{
    m_messages[msg] = std::move(handler);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (auto it = m_messages.find(msg); it != m_messages.end()) {
        MessageHandler handler = it->second;
        return handler(wParam, lParam);
    }
    switch (msg) {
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
        return 0;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    return OnCmdMsg(LOWORD(static_cast<DWORD>(wParam)), CmdCode::Command, nullptr);
}

void CWnd::OnClose()
{
    DestroyWindow();
}

void CWnd::OnTimer(UINT_PTR) {}

void CWnd::OnDestroy() {}

void CWnd::PostNcDestroy() {}

BOOL CWnd::ShowWindow(int cmdShow)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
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
    const QSize size = w->isWindow() ? w->frameGeometry().size() : w->size();
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    const QWidget* w = GetWidget();
    if (!w || !placement)
        return FALSE;
    *placement = WINDOWPLACEMENT();
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->showCmd = w->isMinimized() ? SW_SHOWMINIMIZED : w->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    QRect normal = w->geometry();
    if ((w->isMinimized() || w->isMaximized()) && w->normalGeometry().isValid())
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
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd ? wnd->SendMessage(msg, wParam, lParam) : 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs)
{
    CWnd* wnd = IsGuiThread() ? CWnd::FromHandle(hwnd) : nullptr;
    return wnd ? wnd->SetTimer(id, elapseMs) : 0;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    CWnd* wnd = IsGuiThread() ? CWnd::FromHandle(hwnd) : nullptr;
    return wnd ? wnd->KillTimer(id) : FALSE;
}
