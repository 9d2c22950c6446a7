/*
 * Gives a view its widget inside a frame or pane, links it to a document and undoes both at the
 * end. Create finds the surrounding frame and joins the document before the window creation step
 * runs. OnDestroy leaves the document, and PostNcDestroy then deletes the object, so a view must
 * be allocated with new.
 */
#include "platform/ui/View.h"

#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WndWidget.h"

#include <QMainWindow>
#include <QWidget>

CView::CView() = default;

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

QWidget* CView::CreateViewWidget(QWidget* parent)
{
    return new CWndChildWidget(parent);
}

BOOL CView::Create(CWnd* parent, UINT id, CCreateContext* context)
{
    // This refusal leaves the view and its existing window alone, unlike the failures below that
    // call PostNcDestroy.
    if (GetSafeHwnd())
        return FALSE;
    QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
    QWidget* widget = parentWidget && IsGuiThread() ? CreateViewWidget(parentWidget) : nullptr;
    if (!widget) {
        // Deletes this object, so neither the code after it nor the caller may touch the view
        // again.
        PostNcDestroy();
        return FALSE;
    }
    SetDlgCtrlID(id);
    AttachWidget(widget);
    if (!GetSafeHwnd()) {
        delete widget;
        PostNcDestroy();
        return FALSE;
    }

    // The nearest frame up the widget tree is the view's frame.
    for (QWidget* w = parentWidget; w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromWidget(w))) {
            m_hParentFrame = frame->GetSafeHwnd();
            if (frame == parent) {
                // Only a view made directly in the frame can become its client, and only while
                // that place is free; a view in a pane just records the frame.
                if (QMainWindow* main = frame->GetMainWindow(); main && !main->centralWidget())
                    main->setCentralWidget(widget);
            }
            break;
        }
    }
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    CREATESTRUCT cs;
    cs.lpCreateParams = context;
    cs.hwndParent = parent->GetSafeHwnd();
    cs.style = WS_CHILD | WS_VISIBLE;
    if (!CreateChildWidget(widget, cs))
        return FALSE;
    if (context)
        context->m_pLastView = this;
    return TRUE;
}

CFrameWnd* CView::GetParentFrame() const
{
    // Keeping a handle and looking it up each time avoids holding a pointer to a destroyed frame.
    return dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_hParentFrame));
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, void*)
{
    if (QWidget* w = GetWidget())
        w->update();
}

BOOL CView::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui)
{
    // A command the view handles stops here; without a document, an unhandled one returns FALSE.
    if (CWnd::OnCmdMsg(id, code, ui))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, code, ui) : FALSE;
}

void CView::OnDestroy()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    delete this;
}
