#pragma once
// MDI child frames: a QMainWindow (so that the frame has bars of its own)
// inside a subwindow of the main frame's QMdiArea. The frame builds its
// views from the creation context of its document template; while it is
// active the main frame shows the child's menu and routes commands through
// it. A child frame owns itself: it deletes itself when its window is
// destroyed.

#include "platform/ui/FrameWnd.h"

#include <QMdiSubWindow>
#include <QPointer>

class CDocument;
class CView;
struct CCreateContext;

class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Makes the frame in `parent`'s MDI area (a free window without a
    // parent): PreCreateWindow, the window, OnCreateClient (the views of
    // `context`) and WM_CREATE (OnCreate); hidden until activated. `menuId`
    // is the menu the main frame shows while this child is active. FALSE
    // (and no window) on failure; the caller still owns the object then.
    BOOL LoadFrame(UINT menuId, DWORD style, CMDIFrameWnd* parent, CCreateContext* context);

    CMDIFrameWnd* GetMDIFrame() const;
    QMdiSubWindow* GetSubWindow() const { return m_pSubWindow.data(); }

    // Shows the frame and makes it the active child.
    void ActivateFrame(int cmdShow = -1) override;
    void MDIActivate();

    // Views made from `context` (its view kind), as a child of `parent`
    // (this frame when null). Null when the view cannot be created.
    CView* CreateView(CCreateContext* context, UINT id, CWnd* parent = nullptr);
    // The view that commands reach first; null when it is gone.
    CView* GetActiveView() const;
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const;
    // OnInitialUpdate of each view of the document in this frame, then
    // the frame is shown (when visible) and its caption set.
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    // The caption: the document's title.
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

    // The active view (which goes on to its document), then the frame's
    // own handlers.
    BOOL RouteCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;
    // RouteCmdMsg, then the main frame's own handlers, then the
    // application's: the route of commands from the child's own bars.
    BOOL OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;

    // The frame's place in the MDI area: minimised and maximised are those
    // of its subwindow, and the normal rectangle is the last one it had
    // while neither (in the area's coordinates).
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;

    // Whether the frame deletes itself when its window is destroyed.
    BOOL m_bAutoDelete = TRUE;

protected:
    // The view of the creation context, when it names one.
    BOOL OnCreateClient() override;
    // The context during LoadFrame; null otherwise.
    CCreateContext* GetCreateContext() const { return m_pCreateContext; }
    // Closing the last frame of a document closes the document.
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

private:
    class NormalTracker;
    // Keeps the normal rectangle while the subwindow is neither minimised
    // nor maximised.
    void TrackNormalRect();

    QPointer<QMdiSubWindow> m_pSubWindow;
    RECT m_rcNormal{};
    bool m_bHaveNormal = false;
    HWND m_hMDIFrame = nullptr;
    HWND m_hViewActive = nullptr;
    CCreateContext* m_pCreateContext = nullptr;
};
