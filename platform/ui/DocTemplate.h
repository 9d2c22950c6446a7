#pragma once
// Document templates: each pairs a kind of document with the child frame
// and the view that show it, and makes a document together with its frame
// in the main frame's MDI area. Templates know the documents they made; the
// program closes them all before its main window goes.

#include "platform/MessageTarget.h"
#include "platform/ui/CmdTarget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class CMDIChildWnd;
class CMDIFrameWnd;
class CView;

class CDocTemplate : public CCmdTarget {
public:
    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CMDIChildWnd*()>;
    using ViewFactory = std::function<CView*()>;

    // `resourceId` names the frames' menu and the document strings (a string
    // resource of that id: "\n"-separated, the second field the document
    // name that new documents are titled after).
    CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~CDocTemplate() override;

    UINT GetResourceId() const { return m_nIDResource; }

    // A new document (null path: OnNewDocument) or one opened from `path`
    // (OnOpenDocument), with its frame and views, shown when `makeVisible`.
    // Null, with nothing left behind, when any step fails.
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);
    // Made, registered with this template, not yet opened.
    virtual CDocument* CreateNewDocument();
    // A frame for the document in the application's main window (an MDI
    // frame); null on failure.
    virtual CMDIChildWnd* CreateNewFrame(CDocument* doc, CMDIChildWnd* other);
    virtual void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    // The title of an unnamed document: the document name and a count.
    virtual void SetDefaultTitle(CDocument* doc);

    void AddDocument(CDocument* doc);
    void RemoveDocument(CDocument* doc);
    const std::vector<CDocument*>& GetDocuments() const { return m_documents; }
    CDocument* GetFirstDocument() const { return m_documents.empty() ? nullptr : m_documents.front(); }
    // Whether every document may close (each is asked to save).
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);

    // Field `index` of the document strings; empty when missing.
    std::string GetDocString(int index) const;

    // Every template alive, in the order made.
    static const std::vector<CDocTemplate*>& GetAllTemplates();

protected:
    UINT m_nIDResource;
    DocumentFactory m_documentFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    std::vector<CDocument*> m_documents;
    int m_nUntitledCount = 0;
};

// Several documents at once, each in its own child frame.
class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;

    // A template of document class Doc, frame class Frame and view class View.
    template <class Doc, class Frame, class View>
    static std::unique_ptr<CMultiDocTemplate> Make(UINT resourceId)
    {
        return std::make_unique<CMultiDocTemplate>(
            resourceId, [] { return static_cast<CDocument*>(new Doc); },
            [] { return static_cast<CMDIChildWnd*>(new Frame); }, [] { return static_cast<CView*>(new View); });
    }
};

// Over every template: whether every document may close, and the close.
BOOL SaveAllModified();
void CloseAllDocuments(BOOL endSession);
