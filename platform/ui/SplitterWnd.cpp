#include "platform/ui/SplitterWnd.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/MDIChildWnd.h"

#include <QWidget>

CSplitterWnd::CSplitterWnd() : CSplitterModel(this) {}

CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD, UINT id)
{
    if (IsSetUp() || !SetupLayout(rows, cols))
        return FALSE;
    m_hParent = parent ? parent->GetSafeHwnd() : nullptr;
    m_bLayoutOnly = true;
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(parent)) {
        const UINT index = id - AFX_IDW_PANE_FIRST;
        splitter->AttachPane(this, static_cast<int>(index / 16), static_cast<int>(index % 16));
    }
    return TRUE;
}

BOOL CSplitterWnd::Create(CWnd* parent, int maxRows, int maxCols, SIZE, CCreateContext* context, DWORD style,
                          UINT id)
{
    if (!CreateStatic(parent, maxRows, maxCols, style, id))
        return FALSE;
    if (context && context->m_pNewViewClass)
        return CreateView(0, 0, context->m_pNewViewClass, SIZE{}, context);
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CCreateContext::ViewFactory viewClass, SIZE initialSize,
                              CCreateContext* context)
{
    if (!IsSetUp() || row < 0 || col < 0 || row >= m_nMaxRows || col >= m_nMaxCols || !viewClass)
        return FALSE;
    CView* view = viewClass();
    if (!view)
        return FALSE;
    if (!view->Create(this, IdFromRowCol(row, col), context))
        return FALSE;
    m_pColInfo[static_cast<std::size_t>(col)].nIdealSize = initialSize.cx;
    m_pRowInfo[static_cast<std::size_t>(row)].nIdealSize = initialSize.cy;
    return AttachPane(view, row, col);
}

BOOL CSplitterWnd::AttachPane(CWnd* pane, int row, int col)
{
    if (!IsSetUp() || !pane || row < 0 || col < 0 || row >= m_nMaxRows || col >= m_nMaxCols)
        return FALSE;
    AddPane(pane, IdFromRowCol(row, col));
    return TRUE;
}

CWnd* CSplitterWnd::GetActiveWindow() const
{
    return CSplitterModel::GetActiveWindow();
}

void CSplitterWnd::SetActiveWindow(CWnd* wnd)
{
    CSplitterModel::SetActiveWindow(wnd);
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* col)
{
    CWnd* active = GetActiveWindow();
    if (!active)
        return nullptr;
    // The direct child of this splitter that holds the active window.
    CWnd* child = active;
    for (int depth = 0; child && depth < 64; ++depth) {
        CSplitterModel* holder = CSplitterModel::FromPane(child);
        if (holder == this)
            break;
        child = holder ? holder->GetSelf() : nullptr;
    }
    const UINT id = child ? GetPaneId(child) : 0;
    if (!child || id < AFX_IDW_PANE_FIRST || id > AFX_IDW_PANE_LAST) {
        if (row)
            *row = -1;
        if (col)
            *col = -1;
        return nullptr;
    }
    if (row)
        *row = static_cast<int>((id - AFX_IDW_PANE_FIRST) / 16);
    if (col)
        *col = static_cast<int>(id % 16);
    return active;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd)
{
    CWnd* pane = wnd ? wnd : GetPane(row, col);
    if (pane)
        SetActiveWindow(pane);
}

BOOL CSplitterWnd::DoScroll(CView*, UINT, BOOL)
{
    return FALSE;
}

BOOL CSplitterWnd::DoScrollBy(CView*, SIZE, BOOL)
{
    return FALSE;
}

CWnd* CSplitterWnd::GetParentWnd() const
{
    return CWnd::FromHandle(m_hParent);
}

SIZE CSplitterWnd::GetParentClientSize() const
{
    return GetClientSize();
}

void CSplitterWnd::RecalcLayout()
{
    CSplitterModel::RecalcLayout();
    PlacePanes();
}

void CSplitterWnd::PlacePanes() {}

void CSplitterWnd::OnPaneChanged(CWnd*) {}
