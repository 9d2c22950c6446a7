#pragma once
// The static splitter window: the layout of CSplitterModel on screen. Its
// panes are child windows (views, or nested splitters) placed at the
// rectangles of their current rows and columns; the bars between them are
// painted by the splitter and dragged with the mouse to change the ideal
// size of the row or column before them. A splitter made in a parent
// without a widget has none itself: it keeps the layout only, so that the
// arrangement of panes works (and is tested) without a display.

#include "platform/ui/SplitterModel.h"
#include "platform/ui/View.h"
#include "platform/ui/Wnd.h"

class CSplitterWnd : public CWnd, public CSplitterModel {
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A splitter of `rows` x `cols` panes, the child of `parent` with pane
    // id `id`: the pane of that id when `parent` is a splitter, else the
    // client of the frame or window. FALSE when the counts are out of range
    // or it exists already.
    virtual BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                              UINT id = AFX_IDW_PANE_FIRST);
    // The dynamic form: a static splitter of the largest counts.
    virtual BOOL Create(CWnd* parent, int maxRows, int maxCols, SIZE minSize, CCreateContext* context,
                        DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_PANE_FIRST);
    // The view made by `viewClass` as the pane at (row, col), whose column
    // and row take the ideal sizes of `initialSize`. FALSE when the view
    // cannot be made (it has deleted itself then).
    virtual BOOL CreateView(int row, int col, CCreateContext::ViewFactory viewClass, SIZE initialSize,
                            CCreateContext* context);
    // Makes an existing window the pane at (row, col) with that pane's id.
    virtual BOOL AttachPane(CWnd* pane, int row, int col);

    // The pane that holds the frame's active view (or the focus), with its
    // current row and column (those of this splitter's own child when the
    // view lies in a nested splitter); null, -1, -1 when it lies in none.
    // Null, with row and col untouched, when nothing is active.
    virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
    // Makes the pane at current (row, col), or `wnd`, the active one.
    virtual void SetActivePane(int row, int col, CWnd* wnd = nullptr);

    // Current sizes from ideal sizes, then every shown pane at its place.
    void RecalcLayout() override;

    // The frame's active view, else the focus; kept by the layout alone
    // without windows.
    CWnd* GetActiveWindow() const override;
    void SetActiveWindow(CWnd* wnd) override;

    // The client size of the place the splitter fills.
    SIZE GetParentClientSize() const;
    // A bar is being dragged.
    bool IsTracking() const { return m_nTrackCol >= 0 || m_nTrackRow >= 0; }

protected:
    void OnPaneChanged(CWnd* pane) override;

    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    // A press on a bar starts dragging it; the move drags it, the release
    // ends it.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // Chooses the cursor for the point under the mouse: the split cursors
    // over the bars. FALSE when it left the cursor to the window.
    virtual BOOL OnSetCursor(CPoint point);
    // The window's own cursor, the arrow.
    void ResetCursor();

private:
    // The frame around the splitter, when it has a widget.
    CWnd* FindFrame() const;
    void EndTracking();

    int m_nTrackCol = -1;
    int m_nTrackRow = -1;
    // Where in the bar the press was, so that it moves with the mouse.
    int m_nTrackOffset = 0;
};
