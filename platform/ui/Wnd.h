#pragma once
// The program's windows on Qt. A CWnd wraps a QWidget, or no widget at all: a
// hidden window that only receives messages and timers. Every created window
// has a handle (platform/MessageTarget.h) through which any thread posts to
// it; posted messages go through the Qt event loop and are handled on the GUI
// thread in the order posted. Destroying the window retires its handle:
// later posts do nothing and messages still queued are dropped.

#include "platform/MessageTarget.h"
#include "platform/ui/CmdTarget.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class QWidget;

using UINT_PTR = std::uintptr_t;

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// True on the thread that runs the Qt event loop.
bool IsGuiThread();

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // A window without a widget: messages and timers only.
    BOOL CreateHidden();
    // Retires the handle, then destroys the widget (at once, or once the
    // window's own handler that asked for it has returned).
    virtual BOOL DestroyWindow();

    // Any thread.
    HWND GetSafeHwnd() const { return m_hWnd.load(); }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // GUI thread only, from here on.
    QWidget* GetWidget() const;
    // The window of a live handle or of a widget bound to a window; else null.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromWidget(const QWidget* widget);

    // Runs the handler at once. From another thread the message is posted
    // instead and 0 returned: a worker never waits on the GUI thread.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Starts or restarts timer `id`; WM_TIMER with wParam = id arrives every
    // `elapseMs` ms. Returns `id`, or 0 when the window has no handle or the
    // caller is not the GUI thread.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    // Returns whether the window was visible before.
    BOOL ShowWindow(int cmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // Over the owner window, else over the work area.
    void CenterWindow();
    // The normal rectangle is the window's client area in screen coordinates,
    // as placed by a creation structure.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;

protected:
    // Binds the widget that a derived class made; the window gets its handle.
    void AttachWidget(QWidget* widget);

    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    // The handler of a message of the program's own (WM_USER and above).
    void MapMessage(UINT msg, MessageHandler handler);

    // Routes the command id in the low word of wParam.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Destroys the window.
    virtual void OnClose();
    virtual void OnTimer(UINT_PTR id);
    // The handle is retired already; the widget may be gone when Qt
    // destroyed it with its parent.
    virtual void OnDestroy();
    // The last step of a window's destruction, after its widget is gone:
    // windows that own themselves delete themselves here. Never called from
    // the destructor.
    virtual void PostNcDestroy();

private:
    class Receiver;
    class Sink;

    BOOL Register();
    void Retire(bool fromDestructor);
    void OnWidgetDestroyed();

    std::atomic<HWND> m_hWnd{nullptr};
    Receiver* m_receiver = nullptr;
    std::unique_ptr<Sink> m_sink;
    struct WidgetRef;
    std::unique_ptr<WidgetRef> m_widget;
    std::unordered_map<UINT, MessageHandler> m_messages;
};

// The same operations on a handle, for code that keeps only the handle.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
