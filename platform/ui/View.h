#pragma once
// Views: windows that show a document inside a frame (directly or in a pane
// of a splitter). A view owns itself: it leaves its document and deletes
// itself when its window is destroyed, also when Qt destroys its widget with
// the frame. Commands reach the view first and then its document.

#include "platform/ui/Wnd.h"

#include <functional>

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;

// What a frame needs to build its views: the document they show and the
// kind of view the template names.
struct CCreateContext {
    using ViewFactory = std::function<CView*()>;

    CDocument* m_pCurrentDoc = nullptr;
    ViewFactory m_pNewViewClass;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    // The last view made with this context.
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// The pane id of a frame's single view.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CView : public CWnd {
public:
    CView();
    ~CView() override;

    // Makes the view's widget inside `parent` (a frame, whose client it
    // becomes when it has none yet, or a pane's window), joins the
    // context's document, then WM_CREATE (lpCreateParams: the context) and
    // WM_SIZE. On FALSE (no parent widget, or OnCreate refused) the view
    // has deleted itself.
    virtual BOOL Create(CWnd* parent, UINT id, CCreateContext* context);

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame around the view; null once the frame is gone.
    CFrameWnd* GetParentFrame() const;

    // Once, after the frame and every view of it exist: OnUpdate(null, 0).
    virtual void OnInitialUpdate();
    // The document changed; the base repaints the view.
    virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);

    // The view's own handlers, then the document's.
    BOOL OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;

protected:
    // The widget of the view, made with `parent`; by default one that
    // brings the view its paints and input (platform/ui/WndWidget.h).
    virtual QWidget* CreateViewWidget(QWidget* parent);
    void OnDestroy() override;
    // Deletes the view.
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;

private:
    friend class CDocument;

    HWND m_hParentFrame = nullptr;
};
