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
#include "platform/ui/FrameWnd.h" // WS_CHILD, WS_VISIBLE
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
    // current row and column; null when that lies in no pane.
    virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
    // Makes the pane at current (row, col), or `wnd`, the active one.
    virtual void SetActivePane(int row, int col, CWnd* wnd = nullptr);

    // Scrolling of shared scroll bars; static splitters have none.
    virtual BOOL DoScroll(CView* viewFrom, UINT scrollCode, BOOL doScroll = TRUE);
    virtual BOOL DoScrollBy(CView* viewFrom, SIZE scroll, BOOL doScroll = TRUE);

    // Current sizes from ideal sizes, then every shown pane at its place.
    void RecalcLayout() override;

    CWnd* GetActiveWindow() const override;
    void SetActiveWindow(CWnd* wnd) override;

    // The window the splitter lays out in: its parent (null without one).
    CWnd* GetParentWnd() const;
    // The client size of that window; the splitter's own without one.
    SIZE GetParentClientSize() const;

protected:
    void OnPaneChanged(CWnd* pane) override;

private:
    // Where the splitter's own widget sits in its parent, as a pane or as
    // a client.
    void PlacePanes();

    HWND m_hParent = nullptr;
    // The parent is a window without a widget (or none): layout only.
    bool m_bLayoutOnly = true;
};
