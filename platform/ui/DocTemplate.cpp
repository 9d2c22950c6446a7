/*
 * Creates documents with their child frames and tracks both levels of ownership-free bookkeeping:
 * a program-wide list of live templates, and in each template the list of its documents. Opening
 * runs factory, registration, frame, title, load and first update in that order, and a failure on
 * the way destroys what was already made. A document's place in a list and its back pointer to the
 * template change together. The free functions at the end carry the save question and the close
 * across the templates.
 */
#include "platform/ui/DocTemplate.h"

#include "platform/StringTable.h"
#include "platform/ui/Document.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

#include <algorithm>

namespace {

std::vector<CDocTemplate*> g_templates;

} // namespace

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : m_nIDResource(resourceId), m_documentFactory(std::move(document)), m_frameFactory(std::move(frame)),
      m_viewFactory(std::move(view))
{
    g_templates.push_back(this);
}

// Documents are not deleted here. Their back pointers are cleared so that a document outliving its
// template does not call RemoveDocument on it from its own destructor.
CDocTemplate::~CDocTemplate()
{
    g_templates.erase(std::remove(g_templates.begin(), g_templates.end(), this), g_templates.end());
    for (CDocument* doc : m_documents)
        doc->m_pDocTemplate = nullptr;
}

const std::vector<CDocTemplate*>& CDocTemplate::GetAllTemplates()
{
    // This is the live list, so a caller whose loop may create or destroy templates has to iterate
    // over a copy.
    return g_templates;
}

std::string CDocTemplate::GetDocString(int index) const
{
    std::string strings;
    if (!LoadString(m_nIDResource, strings))
        return {};
    // With "\nReport\nText" and index 1, the first newline is at 0, so start becomes 1; the next
    // is at 7, and the six characters between are "Report". Running out of newlines means the
    // field is missing.
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = strings.find('\n', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    const std::size_t end = strings.find('\n', start);
    return strings.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    if (!doc || std::find(m_documents.begin(), m_documents.end(), doc) != m_documents.end())
        return;
    // A document belongs to one template at a time. Leaving the old one must come first, because
    // RemoveDocument clears the back pointer that is set below.
    if (doc->m_pDocTemplate && doc->m_pDocTemplate != this)
        doc->m_pDocTemplate->RemoveDocument(doc);
    m_documents.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    auto it = std::find(m_documents.begin(), m_documents.end(), doc);
    if (it == m_documents.end())
        return;
    m_documents.erase(it);
    doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CDocument* doc = m_documentFactory ? m_documentFactory() : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CMDIChildWnd* other)
{
    if (!m_frameFactory)
        return nullptr;
    CMDIChildWnd* frame = m_frameFactory();
    if (!frame)
        return nullptr;
    auto* parent = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());

    // The context lives on this stack frame, so pointers to it are valid only until this function
    // returns.
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_viewFactory;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = other;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, parent, &context)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, BOOL makeVisible)
{
    if (frame)
        frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc)
{
    std::string name = GetDocString(1);
    if (name.empty())
        name = "Untitled";
    // The count is raised before use, so the first title ends in 1. It is not lowered when opening
    // fails later, so numbers can be skipped.
    doc->SetTitle(name + std::to_string(++m_nUntitledCount));
}

CDocument* CDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // While the frame is made, a view that fails must not close the document.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    CMDIChildWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        // The destructor takes the document out of this template's list, so deleting it is the
        // whole cleanup.
        delete doc;
        return nullptr;
    }

    const bool isNew = !path || !*path;
    if (isNew)
        SetDefaultTitle(doc);
    // The default title is already set here, so an OnNewDocument override can replace it; a path
    // is recorded only after the load succeeded.
    const BOOL opened = isNew ? doc->OnNewDocument() : doc->OnOpenDocument(path);
    if (!opened) {
        // A document that never opened is discarded without its close step.
        doc->m_bAutoDelete = FALSE;
        frame->DestroyWindow();
        delete doc;
        return nullptr;
    }
    if (!isNew)
        doc->SetPathName(path);
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

BOOL CDocTemplate::SaveAllModified()
{
    const std::vector<CDocument*> docs = m_documents;
    for (CDocument* doc : docs) {
        // The first refusal ends the round; documents asked earlier may already have been saved.
        if (!doc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Each close removes the document from the list.
    while (!m_documents.empty()) {
        // The document may be deleted by its close, so afterwards its pointer is only compared
        // until the list shows it is still a member.
        CDocument* doc = m_documents.front();
        doc->OnCloseDocument();
        // A document that stays (not auto-deleting) leaves the list all the same.
        if (!m_documents.empty() && m_documents.front() == doc)
            RemoveDocument(doc);
    }
}

BOOL SaveAllModified()
{
    const std::vector<CDocTemplate*> templates = CDocTemplate::GetAllTemplates();
    for (CDocTemplate* t : templates) {
        if (!t->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CloseAllDocuments(BOOL endSession)
{
    // Closing may destroy templates, so the loop runs over a copy and looks each one up in the
    // live list before using it.
    const std::vector<CDocTemplate*> templates = CDocTemplate::GetAllTemplates();
    for (CDocTemplate* t : templates) {
        const auto& all = CDocTemplate::GetAllTemplates();
        if (std::find(all.begin(), all.end(), t) != all.end())
            t->CloseAllDocuments(endSession);
    }
}
