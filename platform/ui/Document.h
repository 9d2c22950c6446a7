#pragma once
// Documents: the data of one window set, shown by views (View.h) in child
// frames and made by a document template (DocTemplate.h). A document is a
// command target on the route view -> document -> child frame -> main frame
// -> application. It lives on the GUI thread; closing it destroys the frames
// of its views and, unless told otherwise, the document itself.

#include "platform/ui/CmdTarget.h"

#include <string>
#include <vector>

class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
public:
    // File > Close closes the document.
    CDocument();
    // Leaves its template; its views lose their document.
    ~CDocument() override;

    // A new, empty document: DeleteContents and a clear modified flag.
    virtual BOOL OnNewDocument();
    // The same for a document read from `path`; derived documents read it.
    virtual BOOL OnOpenDocument(const std::string& path);
    // Destroys the frames of every view, then DeleteContents, then deletes
    // the document when m_bAutoDelete is set. The document may be gone when
    // this returns.
    virtual void OnCloseDocument();
    virtual void DeleteContents();

    // Whether the frame may close; when it shows the last view of the
    // document, the document is asked to save first.
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    // Nothing is saved by the base; TRUE lets the close go on.
    virtual BOOL SaveModified();

    // OnUpdate of every view but `sender`, in the order they joined.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, void* hintObject = nullptr);

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Null when the document has no view.
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    // Called when a view joins or leaves; an auto-deleting document closes
    // itself when its last view leaves.
    virtual void OnChangedViewList();

    const std::string& GetTitle() const { return m_strTitle; }
    // Also shown in the captions of the frames of its views.
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const std::string& path);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    // Deleted by OnCloseDocument and when the last view leaves.
    BOOL m_bAutoDelete = TRUE;

protected:
    // Refreshes the captions of the frames of the document's views.
    void UpdateFrameTitles();

private:
    friend class CDocTemplate;
    friend class CView;

    std::vector<CView*> m_views;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::string m_strTitle;
    std::string m_strPathName;
    BOOL m_bModified = FALSE;
    // Set while OnCloseDocument runs, so that views leaving do not close the
    // document a second time.
    bool m_bClosing = false;
};
