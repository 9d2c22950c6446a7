/*
 * Keeps a document's list of views and ties the document's lifetime to it. Joining and leaving
 * both pass through OnChangedViewList, which either refreshes frame captions or, when the last
 * view of an auto-deleting document has gone, starts the close. OnCloseDocument destroys frames
 * and views first, then the contents, then possibly the object itself. Callers must therefore
 * treat the document as gone after a close or after removing a view.
 */
#include "platform/ui/Document.h"

#include "platform/ui/DocTemplate.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/View.h"

#include <algorithm>

CDocument::CDocument()
{
    MapCommand(ID_FILE_CLOSE, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
}

CDocument::~CDocument()
{
    // Views are detached directly, not through RemoveView, which would call OnChangedViewList and
    // could start a close during destruction.
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    m_views.clear();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const std::string&)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::DeleteContents() {}

BOOL CDocument::SaveModified()
{
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // With views in frames A and B, closing A finds the view in B and asks nothing; once all views
    // sit in A, SaveModified decides.
    for (CView* view : m_views) {
        if (view->GetParentFrame() != frame)
            return TRUE; // another frame keeps the document open
    }
    return SaveModified();
}

void CDocument::OnCloseDocument()
{
    // Read before any window goes, so a change of the flag during the teardown does not alter the
    // outcome.
    const BOOL autoDelete = m_bAutoDelete;
    m_bClosing = true;
    // A frame goes with all of its views; views that outlive it for a moment
    // (their widgets are deleted later) and views without a frame go alone.
    while (!m_views.empty()) {
        CView* view = m_views.front();
        if (CFrameWnd* frame = view->GetParentFrame()) {
            frame->DestroyWindow();
            continue;
        }
        if (view->GetSafeHwnd())
            view->DestroyWindow();
        // The view may have been deleted with its window, so its pointer is compared with the list
        // before RemoveView touches it.
        if (!m_views.empty() && m_views.front() == view)
            RemoveView(view);
    }
    m_bClosing = false;
    DeleteContents();
    if (autoDelete)
        delete this;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, void* hintObject)
{
    // A copy: a view's update may close another view.
    const std::vector<CView*> views = m_views;
    for (CView* view : views) {
        if (view == sender)
            continue;
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
    }
}

void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    // If this was the last view of an auto-deleting document, that other document closes and is
    // deleted here.
    if (view->m_pDocument && view->m_pDocument != this)
        view->m_pDocument->RemoveView(view);
    m_views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    // Must precede OnChangedViewList, which may delete this document; no member may be used after
    // that call.
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete && !m_bClosing) {
        OnCloseDocument();
        return;
    }
    UpdateFrameTitles();
}

void CDocument::SetTitle(const std::string& title)
{
    m_strTitle = title;
    UpdateFrameTitles();
}

void CDocument::SetPathName(const std::string& path)
{
    m_strPathName = path;
    // "/data/a.txt" gives the title "a.txt"; a path without a slash is used whole.
    const auto slash = path.rfind('/');
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
}

void CDocument::UpdateFrameTitles()
{
    // Several views can share one frame, whose caption needs refreshing only once.
    std::vector<CMDIChildWnd*> done;
    for (CView* view : m_views) {
        auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame());
        if (!frame || std::find(done.begin(), done.end(), frame) != done.end())
            continue;
        done.push_back(frame);
        frame->OnUpdateFrameTitle(TRUE);
    }
}
