/*
 * Puts the splitter model on screen as a window whose children are the panes. A new size or a
 * dragged bar ends in RecalcLayout, which lets the model compute the sizes, then moves the pane
 * windows and repaints the bars. Changes to a pane's id or visibility arrive through OnPaneChanged
 * and are passed to its window. Without a widget the class still works as a plain model, which is
 * why many methods test GetWidget first. Dragging runs from button down through mouse moves to
 * EndTracking, with the mouse captured.
 */
#include "platform/ui/SplitterWnd.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/MDIChildWnd.h"

#include <QCursor>
#include <QMainWindow>
#include <QPainter>
#include <QWidget>

namespace {

// RECT excludes its right and bottom edges while QRect is built from a width and height, so 101 to
// 107 becomes 6 pixels wide with 106 as its last column.
QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

CSplitterWnd::CSplitterWnd() : CSplitterModel(this) {}

CSplitterWnd::~CSplitterWnd() = default;

// A parent without a widget, or none, still gives a set-up splitter that lays out without a
// window. The counts are fixed before the window is made.
BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    if (GetSafeHwnd() || IsSetUp() || !SetupLayout(rows, cols))
        return FALSE;
    if (parent && parent->GetWidget()) {
        RECT rect{};
        parent->GetClientRect(&rect);
        if (!CreateEx(0, nullptr, nullptr, style | WS_CHILD, rect, parent, id))
            return FALSE;
        // The client of a frame fills it.
        if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
            // A central widget that is already there stays, since setting another would make Qt
            // delete it.
            if (QMainWindow* main = frame->GetMainWindow(); main && !main->centralWidget())
                main->setCentralWidget(GetWidget());
        }
    }
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(parent)) {
        // Undoes IdFromRowCol: an offset of 18 is row 1, column 2. AttachPane refuses a position
        // outside the parent's counts.
        const UINT index = id - AFX_IDW_PANE_FIRST;
        splitter->AttachPane(this, static_cast<int>(index / 16), static_cast<int>(index % 16));
        splitter->RecalcLayout();
    }
    return TRUE;
}

BOOL CSplitterWnd::Create(CWnd* parent, int maxRows, int maxCols, SIZE, CCreateContext* context, DWORD style,
                          UINT id)
{
    if (!CreateStatic(parent, maxRows, maxCols, style, id))
        return FALSE;
    // Without a view class in the context the splitter starts with no panes, and the caller adds
    // them.
    if (context && context->m_pNewViewClass)
        return CreateView(0, 0, context->m_pNewViewClass, SIZE{}, context);
    return TRUE;
}

// The initial size goes to the whole column and row, so a view created later in the same column
// replaces the width asked for by an earlier one.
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
    // Attached after Create, because AddPane records the window handle at that moment and
    // RecalcLayout moves a pane only through its handle.
    if (!AttachPane(view, row, col))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::AttachPane(CWnd* pane, int row, int col)
{
    // Checked against the maximum counts, not the current ones, so a pane may be attached where
    // nothing is laid out at present.
    if (!IsSetUp() || !pane || row < 0 || col < 0 || row >= m_nMaxRows || col >= m_nMaxCols)
        return FALSE;
    AddPane(pane, IdFromRowCol(row, col));
    return TRUE;
}

// Climbs the Qt parents from this splitter's own widget to the nearest frame, passing through any
// splitters in between; null without a widget.
CWnd* CSplitterWnd::FindFrame() const
{
    for (QWidget* w = GetWidget(); w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromWidget(w)))
            return frame;
    }
    return nullptr;
}

// The active view of an MDI child frame comes first, then the focus window. The latter may lie
// outside this splitter, which GetActivePane sorts out.
CWnd* CSplitterWnd::GetActiveWindow() const
{
    if (!GetWidget())
        return CSplitterModel::GetActiveWindow();
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(FindFrame())) {
        if (CView* view = frame->GetActiveView())
            return view;
    }
    return CWnd::GetFocus();
}

// Tells the frame as well as moving the focus, because GetActiveWindow asks the frame's active
// view before the focus. A window that is no view only gets the focus.
void CSplitterWnd::SetActiveWindow(CWnd* wnd)
{
    if (!GetWidget()) {
        CSplitterModel::SetActiveWindow(wnd);
        return;
    }
    auto* frame = dynamic_cast<CMDIChildWnd*>(FindFrame());
    if (auto* view = dynamic_cast<CView*>(wnd); view && frame)
        frame->SetActiveView(view);
    if (wnd && wnd->GetWidget())
        wnd->SetFocus();
}

// Returns the active window itself, which may sit deep in a nested splitter, while row and col
// name the direct pane that holds it. Without an active window row and col are left untouched, so
// test the result before using them.
CWnd* CSplitterWnd::GetActivePane(int* row, int* col)
{
    CWnd* active = GetActiveWindow();
    if (!active)
        return nullptr;
    // The direct child of this splitter that holds the active window.
    CWnd* child = active;
    // Each step goes from a pane to the splitter holding it, until that holder is this one. The
    // depth limit ends the climb should the holders form a ring.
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
    // The first pane id is a multiple of 16, so the remainder needs no subtraction: an offset of
    // 18 gives column 2.
    if (col)
        *col = static_cast<int>(id % 16);
    return active;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd)
{
    // A given window wins over row and col; an empty position changes nothing.
    CWnd* pane = wnd ? wnd : GetPane(row, col);
    if (pane)
        SetActiveWindow(pane);
}

SIZE CSplitterWnd::GetParentClientSize() const
{
    // The size last given to SetClientSize; the parent window is not asked.
    return GetClientSize();
}

void CSplitterWnd::OnPaneChanged(CWnd* pane)
{
    // Through the handle: a pane whose window is gone is left alone.
    CWnd* wnd = CWnd::FromHandle(GetPaneHandle(pane));
    // The pointers are compared before the pane is used, so a pane that no longer owns the
    // recorded handle is not touched.
    if (wnd != pane)
        return;
    wnd->SetDlgCtrlID(GetPaneId(pane));
    const bool visible = IsPaneVisible(pane);
    // Visibility is asked relative to the parent, so that a pane inside a hidden splitter does not
    // count as hidden itself. SW_SHOWNA keeps the activation where it is.
    if (QWidget* w = wnd->GetWidget(); w && w->isVisibleTo(w->parentWidget()) != visible)
        wnd->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
}

void CSplitterWnd::RecalcLayout()
{
    // The model goes first, since GetPaneRect reads the sizes it sets.
    CSplitterModel::RecalcLayout();
    if (!GetWidget())
        return;
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            CWnd* pane = GetPane(r, c);
            CWnd* wnd = pane ? CWnd::FromHandle(GetPaneHandle(pane)) : nullptr;
            if (wnd == pane && wnd && wnd->GetWidget())
                wnd->MoveWindow(GetPaneRect(r, c));
        }
    }
    // The bars are painted by this window, so they have to be redrawn at their new places.
    Invalidate();
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    SetClientSize(cx, cy);
    RecalcLayout();
}

void CSplitterWnd::OnPaint()
{
    QPainter* painter = GetPaintPainter();
    QWidget* w = GetWidget();
    if (!painter || !w)
        return;
    const QPalette& palette = w->palette();
    auto drawBar = [&](const RECT& r) {
        const QRect bar = ToQRect(r);
        if (bar.isEmpty())
            return;
        painter->fillRect(bar, palette.color(QPalette::Button));
        painter->setPen(palette.color(QPalette::Light));
        // The light line runs along the top of a horizontal bar or the left of a vertical one, and
        // the darker line along the opposite edge, which gives a raised look. The longer side
        // decides the direction.
        painter->drawLine(bar.topLeft(), bar.width() > bar.height() ? bar.topRight() : bar.bottomLeft());
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawLine(bar.width() > bar.height() ? bar.bottomLeft() : bar.topRight(), bar.bottomRight());
    };
    for (int c = 0; c < m_nCols - 1; ++c)
        drawBar(GetColumnBarRect(c));
    // Row bars are drawn last and so lie on top where bars cross.
    for (int r = 0; r < m_nRows - 1; ++r)
        drawBar(GetRowBarRect(r));
}

BOOL CSplitterWnd::OnSetCursor(CPoint point)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    int col = -1;
    int row = -1;
    // Both outputs are set when bars cross, hence the test for both before the single ones.
    HitTestBars(point, &col, &row);
    if (col >= 0 && row >= 0)
        w->setCursor(Qt::SizeAllCursor);
    else if (col >= 0)
        w->setCursor(Qt::SplitHCursor);
    else if (row >= 0)
        w->setCursor(Qt::SplitVCursor);
    else
        ResetCursor();
    return TRUE;
}

void CSplitterWnd::ResetCursor()
{
    // Unsetting makes the widget use its parent's cursor again.
    if (QWidget* w = GetWidget())
        w->unsetCursor();
}

void CSplitterWnd::OnLButtonDown(UINT flags, CPoint point)
{
    int col = -1;
    int row = -1;
    HitTestBars(point, &col, &row);
    if (col < 0 && row < 0) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    m_nTrackCol = col;
    m_nTrackRow = row;
    // Keeps the grabbed spot under the pointer. A press at 104 on a bar starting at 101 gives 3,
    // so a move to 160 puts the bar's start at 157 instead of jumping to the pointer.
    m_nTrackOffset = col >= 0 ? point.x - GetColumnBarRect(col).left : point.y - GetRowBarRect(row).top;
    // With the capture, moves and the release still arrive when the pointer is over a pane or
    // outside the window.
    SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (!IsTracking()) {
        OnSetCursor(point);
        CWnd::OnMouseMove(flags, point);
        return;
    }
    // The layout follows each move, so the release has nothing left to apply.
    if (m_nTrackCol >= 0)
        MoveColumnBar(m_nTrackCol, point.x - m_nTrackOffset);
    else
        MoveRowBar(m_nTrackRow, point.y - m_nTrackOffset);
}

void CSplitterWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsTracking()) {
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    EndTracking();
}

void CSplitterWnd::EndTracking()
{
    m_nTrackCol = -1;
    m_nTrackRow = -1;
    // The capture may have passed to another window during the drag, and that one must keep it.
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
}
