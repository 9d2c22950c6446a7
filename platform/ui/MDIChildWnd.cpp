/*
 * Runs a child frame inside a QMdiArea subwindow, or as a free window when it has no parent.
 * LoadFrame builds the window and its views, InitialUpdateFrame fills and shows them, and OnClose
 * ends in the window's destruction, after which PostNcDestroy may delete the object. The main
 * frame and the active view are held as window handles and looked up at each use. While
 * m_pSubWindow is null, activation, placement and state queries fall back to CFrameWnd.
 */
#include "platform/ui/MDIChildWnd.h"

#include "platform/ui/Document.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowFrame.h"
#include "platform/ui/WndWidget.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

// Follows the subwindow's moves and resizes on its frame's behalf.
class CMDIChildWnd::NormalTracker : public QObject {
public:
    // Keeps the handle, not the frame pointer, because the tracker belongs to the subwindow and
    // may outlive the frame object.
    NormalTracker(CMDIChildWnd* frame, QObject* parent) : QObject(parent), m_hFrame(frame->GetSafeHwnd()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::WindowStateChange) {
            if (auto* frame = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(m_hFrame)))
                frame->TrackNormalRect();
        }
        // The event is only observed: the base filter lets it go on to the subwindow.
        return QObject::eventFilter(watched, event);
    }

private:
    HWND m_hFrame;
};

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd()
{
    // Destroyed by its owner while its window still exists.
    m_bAutoDelete = FALSE;
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CMDIChildWnd::LoadFrame(UINT menuId, DWORD style, CMDIFrameWnd* parent, CCreateContext* context)
{
    // A frame is loaded once at a time, and only on the GUI thread.
    if (GetSafeHwnd() || !IsGuiThread())
        return FALSE;
    CREATESTRUCT cs;
    // PreCreateWindow may change the style, position, size and title, so they are read from cs
    // only after it.
    cs.style = style;
    if (!PreCreateWindow(cs))
        return FALSE;
    m_dwStyle = cs.style;
    m_nIDResource = menuId;

    // A parent without an MDI area is a failure; the frame does not fall back to a free window.
    QMdiArea* area = parent ? parent->MDIGetArea() : nullptr;
    if (parent && !area)
        return FALSE;
    auto* window = new CWndWidget<QMainWindow>(nullptr, area ? Qt::Widget : Qt::Window);
    AttachWidget(window);
    // Nothing else owns the widget before it is attached and added to the area, so it is deleted
    // here.
    if (!GetSafeHwnd()) {
        delete window;
        return FALSE;
    }
    if (area) {
        m_hMDIFrame = parent->GetSafeHwnd();
        m_pSubWindow = area->addSubWindow(window);
        // The frame decides about closing; its widget refuses the close.
        m_pSubWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        m_pSubWindow->hide();
    }
    // A size counts only when both cx and cy are given; a missing x or y becomes 0. With x left at
    // CW_USEDEFAULT, y 40, cx 300 and cy 200 the rectangle is (0, 40, 300, 200).
    if (cs.cx != CW_USEDEFAULT && cs.cy != CW_USEDEFAULT) {
        const QRect rect(cs.x == CW_USEDEFAULT ? 0 : cs.x, cs.y == CW_USEDEFAULT ? 0 : cs.y, cs.cx, cs.cy);
        if (area)
            m_pSubWindow->setGeometry(rect);
        else
            SetWindowOuterRect(window, rect);
    }
    if (m_pSubWindow) {
        // The subwindow owns the filter, which goes away with it. The geometry was set before the
        // filter was there to see it, hence the direct call to TrackNormalRect.
        m_pSubWindow->installEventFilter(new NormalTracker(this, m_pSubWindow));
        TrackNormalRect();
    }
    if (!cs.lpszName.empty())
        window->setWindowTitle(QString::fromStdString(cs.lpszName));

    m_pCreateContext = context;
    // The views exist before WM_CREATE is handled, and a failed OnCreateClient skips the message.
    // The context pointer is valid only during these two calls.
    const bool created = OnCreateClient() && SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) != -1;
    m_pCreateContext = nullptr;
    if (!created) {
        // With the flag off, PostNcDestroy leaves the object alive, so the flag can be restored
        // and the caller keeps ownership.
        const BOOL autoDelete = m_bAutoDelete;
        m_bAutoDelete = FALSE;
        DestroyWindow();
        m_bAutoDelete = autoDelete;
        return FALSE;
    }
    JoinIdleUpdates();
    return TRUE;
}

BOOL CMDIChildWnd::OnCreateClient()
{
    // Having no context or no view class is no error: the frame simply starts without a view.
    CCreateContext* context = GetCreateContext();
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) ? TRUE : FALSE;
    return TRUE;
}

CView* CMDIChildWnd::CreateView(CCreateContext* context, UINT id, CWnd* parent)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CView* view = context->m_pNewViewClass();
    if (!view)
        return nullptr;
    // A view that could not be made has deleted itself.
    if (!view->Create(parent ? parent : this, id, context))
        return nullptr;
    // The first view made becomes the active one; later views do not replace it.
    if (!GetActiveView())
        SetActiveView(view);
    return view;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(m_hMDIFrame));
}

CView* CMDIChildWnd::GetActiveView() const
{
    return dynamic_cast<CView*>(CWnd::FromHandle(m_hViewActive));
}

void CMDIChildWnd::SetActiveView(CView* view)
{
    m_hViewActive = view ? view->GetSafeHwnd() : nullptr;
}

CDocument* CMDIChildWnd::GetActiveDocument() const
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    if (doc) {
        // A copy: an initial update may add views.
        const std::vector<CView*> views = doc->GetViews();
        // The first of the document's views that lies in this frame becomes active before any view
        // runs OnInitialUpdate. Views in other frames are left alone.
        if (!GetActiveView()) {
            for (CView* view : views) {
                if (view->GetParentFrame() == this) {
                    SetActiveView(view);
                    break;
                }
            }
        }
        for (CView* view : views) {
            if (view->GetParentFrame() == this)
                view->OnInitialUpdate();
        }
    }
    if (makeVisible)
        ActivateFrame();
    OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL)
{
    // Without an active view or its document the caption stays as it was.
    if (CDocument* doc = GetActiveDocument())
        SetWindowText(doc->GetTitle());
}

void CMDIChildWnd::ActivateFrame(int cmdShow)
{
    if (!m_pSubWindow) {
        CFrameWnd::ActivateFrame(cmdShow);
        return;
    }
    // The inner QMainWindow is shown as well as the subwindow around it.
    if (QWidget* w = GetWidget())
        w->show();
    switch (cmdShow) {
    case SW_SHOWMAXIMIZED:
        m_pSubWindow->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        m_pSubWindow->showMinimized();
        break;
    // Other values, the default -1 among them, show the subwindow without asking for a new state.
    default:
        m_pSubWindow->show();
        break;
    }
    MDIActivate();
}

// A minimised or maximised subwindow leaves the last rectangle untouched, so GetWindowPlacement
// can still report it.
void CMDIChildWnd::TrackNormalRect()
{
    QMdiSubWindow* sub = m_pSubWindow.data();
    if (!sub || sub->isMinimized() || sub->isMaximized())
        return;
    const QRect g = sub->geometry();
    // RECT edges are exclusive, while QRect::right() is left + width - 1. A left of 10 and a width
    // of 200 give 210 here, not 209.
    m_rcNormal = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    m_bHaveNormal = true;
}

BOOL CMDIChildWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    const QMdiSubWindow* sub = m_pSubWindow.data();
    if (!sub)
        return CFrameWnd::GetWindowPlacement(placement);
    if (!placement)
        return FALSE;
    *placement = WINDOWPLACEMENT();
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->showCmd = sub->isMinimized() ? SW_SHOWMINIMIZED : sub->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // The current geometry stands in only until a normal rectangle has been tracked.
    const QRect g = sub->geometry();
    placement->rcNormalPosition =
        m_bHaveNormal ? m_rcNormal : RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return TRUE;
}

BOOL CMDIChildWnd::IsIconic() const
{
    if (const QMdiSubWindow* sub = m_pSubWindow.data())
        return sub->isMinimized() ? TRUE : FALSE;
    return CFrameWnd::IsIconic();
}

BOOL CMDIChildWnd::IsZoomed() const
{
    if (const QMdiSubWindow* sub = m_pSubWindow.data())
        return sub->isMaximized() ? TRUE : FALSE;
    return CFrameWnd::IsZoomed();
}

void CMDIChildWnd::MDIActivate()
{
    if (!m_pSubWindow)
        return;
    if (QMdiArea* area = m_pSubWindow->mdiArea())
        area->setActiveSubWindow(m_pSubWindow);
    // Also when the area did not change its current window.
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameMenu();
}

BOOL CMDIChildWnd::RouteCmdMsg(UINT id, CmdCode code, CCmdUI* ui)
{
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, ui))
        return TRUE;
    return CFrameWnd::RouteCmdMsg(id, code, ui);
}

BOOL CMDIChildWnd::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui)
{
    if (RouteCmdMsg(id, code, ui))
        return TRUE;
    // Only the main frame's own handlers: its route would lead back here.
    if (CMDIFrameWnd* frame = GetMDIFrame(); frame && frame->CFrameWnd::RouteCmdMsg(id, code, ui))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(id, code, ui);
    return FALSE;
}

void CMDIChildWnd::OnClose()
{
    // The document may refuse, and then the frame stays open.
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc && doc->m_bAutoDelete) {
        // With two views here and one in another frame, otherFrame becomes true and only this
        // window is destroyed. When all views are in this frame, the document itself is closed.
        bool otherFrame = false;
        for (CView* view : doc->GetViews())
            otherFrame = otherFrame || view->GetParentFrame() != this;
        if (!otherFrame) {
            // Destroys this frame, and with it this object.
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CMDIChildWnd::OnDestroy()
{
    CFrameWnd::OnDestroy();
    // Without a widget Qt is destroying the subwindow and the area already:
    // neither may be touched.
    const bool widgetAlive = GetWidget() != nullptr;
    // The member is cleared before the subwindow is taken down, so calls arriving meanwhile treat
    // the frame as having none.
    QMdiSubWindow* sub = m_pSubWindow.data();
    m_pSubWindow = nullptr;
    if (!widgetAlive)
        return;
    if (sub) {
        if (QMdiArea* area = sub->mdiArea())
            area->removeSubWindow(sub);
        // Later: the subwindow may be handling the close request that led here.
        sub->hide();
        sub->deleteLater();
    }
    // Runs after the subwindow has left the area, so the main frame chooses its menu without this
    // child.
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameMenu();
}

// The object may be gone after this call, so callers of DestroyWindow must not touch it unless
// m_bAutoDelete is off.
void CMDIChildWnd::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}
