#pragma once
// The program's windows on Qt. A CWnd wraps a QWidget, or no widget at all: a
// hidden window that only receives messages and timers. Every created window
// has a handle (platform/MessageTarget.h) through which any thread posts to
// it; posted messages go through the Qt event loop and are handled on the GUI
// thread in the order posted. Destroying the window retires its handle:
// later posts do nothing and messages still queued are dropped.
//
// A child window (CreateEx) lives at a rectangle inside its parent's widget
// and gets its widget's input and paints as messages, cracked by WindowProc
// into the handlers below: WM_CREATE then WM_SIZE at creation; WM_ERASEBKGND
// then WM_PAINT for each paint (platform/ui/WndWidget.h); mouse, wheel, keys,
// focus and the context menu as they come. A handler that leaves a message
// to the base class (or calls Default) lets it go on as it would without
// the handler: keys, the wheel and the context menu go on to the parent.

#include "platform/MessageBox.h"
#include "platform/MessageTarget.h"
#include "platform/ui/CmdTarget.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class AFX_MODULE_STATE;
class CDC;
class QPainter;
class QWidget;

using UINT_PTR = std::uintptr_t;

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
// Keys pressed with Alt (the frames' accelerators) arrive as these.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MOUSEWHEEL = 0x020A;

// WM_SIZE's wParam for a window that is neither minimised nor maximised.
constexpr UINT SIZE_RESTORED = 0;

constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr LONG CW_USEDEFAULT = static_cast<LONG>(0x80000000);

// Points travel in lParam as two signed 16-bit halves.
constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi)
{
    return static_cast<WPARAM>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi)));
}
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD>(lp))); }

// What PreCreateWindow may change before a window is made, and what
// OnCreate receives.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    LONG x = CW_USEDEFAULT;
    LONG y = CW_USEDEFAULT;
    LONG cx = CW_USEDEFAULT;
    LONG cy = CW_USEDEFAULT;
    DWORD style = 0;
    std::string lpszName;
    std::string lpszClass;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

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
    // A child window (WS_CHILD) at `rect` in `parent`'s client coordinates,
    // with control id `id`: PreCreateWindow, the widget, WM_CREATE (OnCreate
    // gets `param` as lpCreateParams), WM_SIZE, then shown with WS_VISIBLE.
    // The class name and the extended style are kept for PreCreateWindow
    // only; every window gets double clicks and repaints whole on resize.
    // On FALSE, PostNcDestroy has run once (a window that owns itself is
    // gone), unless the window existed already.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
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

    UINT GetDlgCtrlID() const { return m_nID; }
    // A splitter renumbers its panes as rows and columns come and go.
    void SetDlgCtrlID(UINT id) { m_nID = id; }

    // Repaints: each asks for a paint that comes once, however often asked,
    // when the event loop turns (UpdateWindow: at once, when one is due).
    // Without erase, no WM_ERASEBKGND precedes it unless a paint asked
    // for one as well.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    // During this window's WM_ERASEBKGND and WM_PAINT: the painter on its
    // widget and the rectangle being painted, in client coordinates; null
    // and empty outside them. A paint's device context wraps these.
    QPainter* GetPaintPainter() const;
    RECT GetPaintRect() const;

    // The client area from (0, 0); the window in screen coordinates.
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    // A child moves in its parent's client coordinates. WM_SIZE comes at
    // once when the size changed.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);

    // The keyboard focus; each returns the window that had it (null when
    // that is no window of ours).
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // Every mouse message goes to this window until ReleaseCapture.
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Returns whether the window was visible before.
    BOOL ShowWindow(int cmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // Over the owner window, else over the work area.
    void CenterWindow();
    // A message box owned by this window, through the message-box hook
    // (AfxMessageBox's): an empty caption shows the application's name.
    int MessageBox(const std::string& text, const std::string& caption = {}, UINT type = MB_OK);
    // A top-level window's normal rectangle is its outer one, frame and
    // title bar included, as its creation structure places it
    // (platform/ui/WindowFrame.h); a child's is its rectangle in the parent.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;

protected:
    // Binds the widget that a derived class made; the window gets its handle.
    void AttachWidget(QWidget* widget);

    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    // The handler of a message of the program's own (WM_USER and above).
    void MapMessage(UINT msg, MessageHandler handler);

    // Inside a handler: leaves the message being handled to its default
    // handling (see the top of this file).
    LRESULT Default();

    // -1 fails the creation.
    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnSize(UINT type, int cx, int cy);
    // `dc` is null while the paint's device context is not made here: the
    // erase draws through GetPaintPainter. The base fills the rectangle
    // with the window colour; TRUE when erased.
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnPaint();
    // Mouse points are in client coordinates; flags are the MK_ values of
    // the buttons held and of Shift and Ctrl (platform/ui/Input.h).
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    // `delta` in WHEEL_DELTA steps per notch, away from the user positive;
    // `point` in screen coordinates. The base passes it to the parent.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    // `key` is the virtual-key code; `flags` holds the scan code (bits 0-7)
    // and, for a repeat, bit 14.
    virtual void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    virtual void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags);
    virtual void OnSysKeyUp(UINT key, UINT repeatCount, UINT flags);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    // `point` in screen coordinates, (-1, -1) from the keyboard; `wnd` the
    // window clicked. The base passes it to the parent.
    virtual void OnContextMenu(CWnd* wnd, CPoint point);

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

    // Binds a child widget made at `cs`'s rectangle, then WM_CREATE and the
    // first WM_SIZE; FALSE (the window destroyed) when OnCreate refuses.
    BOOL CreateChildWidget(QWidget* widget, CREATESTRUCT& cs);

private:
    class Receiver;
    class Sink;
    friend class CWndChildWidget;

    // Runs the handler as SendMessage does; `defaulted` tells whether it
    // left the message to its default handling.
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, bool* defaulted);
    BOOL Register();
    void Retire(bool fromDestructor);
    void OnWidgetDestroyed();

    std::atomic<HWND> m_hWnd{nullptr};
    Receiver* m_receiver = nullptr;
    std::unique_ptr<Sink> m_sink;
    struct WidgetRef;
    std::unique_ptr<WidgetRef> m_widget;
    std::unordered_map<UINT, MessageHandler> m_messages;
    UINT m_nID = 0;
    // The module current when the window was made: its handlers run under
    // it, so that a library's window finds the library's resources.
    AFX_MODULE_STATE* m_pModuleState = nullptr;
};

// The same operations on a handle, for code that keeps only the handle.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Ends SetCapture; FALSE when no window had the mouse.
BOOL ReleaseCapture();
