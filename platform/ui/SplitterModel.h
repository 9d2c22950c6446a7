#pragma once
// The static splitter without its window: rows and columns with their size
// records, the panes by control id, the bars between them and the sizing
// rule. A pane at current row r and column c carries the id
// AFX_IDW_PANE_FIRST + 16 * r + c; the splitter finds its panes only by
// these ids, so a caller that renumbers panes and changes the counts changes
// what is laid out. Qt-free: layouts are worked out and tested without a
// display; CSplitterWnd (platform/ui/SplitterWnd.h) puts them on screen.
// GUI thread only.

#include "platform/MessageTarget.h"
#include "platform/Types.h"
#include "platform/ui/View.h" // AFX_IDW_PANE_FIRST

#include <vector>

class CWnd;

constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
// Shows a window without activating it.
constexpr int SW_SHOWNA = 8;

// One row's or column's sizes in pixels.
struct CRowColInfo {
    int nMinSize = 0;
    int nIdealSize = 0;
    int nCurSize = 0;

    friend bool operator==(const CRowColInfo&, const CRowColInfo&) = default;
};

class CSplitterModel {
public:
    static constexpr int MAX_PANES = 16;

    // `self` is the splitter's own window: a pane of its parent splitter
    // when nested.
    explicit CSplitterModel(CWnd* self);
    virtual ~CSplitterModel();
    CSplitterModel(const CSplitterModel&) = delete;
    CSplitterModel& operator=(const CSplitterModel&) = delete;

    // Fixes the counts (1 to 16 each) and clears the size records; FALSE
    // when a count is out of range or the layout was set up already.
    BOOL SetupLayout(int rows, int cols);
    bool IsSetUp() const { return m_nMaxRows > 0; }

    static UINT IdFromRowCol(int row, int col)
    {
        return AFX_IDW_PANE_FIRST + static_cast<UINT>(row) * 16 + static_cast<UINT>(col);
    }

    // --- Panes ---
    // Makes `pane` a child pane with `id`, shown. A window is the pane of
    // one splitter at a time.
    void AddPane(CWnd* pane, UINT id);
    void RemovePane(CWnd* pane);
    // The pane with the id of (row, col); null when there is none.
    CWnd* GetPane(int row, int col) const;
    CWnd* FindPaneById(UINT id) const;
    // 0 for a window that is no pane of this splitter.
    UINT GetPaneId(const CWnd* pane) const;
    void SetPaneId(CWnd* pane, UINT id);
    // The pane's window handle when it was added; null for a pane without
    // a window, and dead once that window is gone.
    HWND GetPaneHandle(const CWnd* pane) const;
    // SW_HIDE hides, anything else shows.
    void ShowPane(CWnd* pane, int cmdShow);
    bool IsPaneVisible(const CWnd* pane) const;

    // The splitter holding `pane`, or null.
    static CSplitterModel* FromPane(const CWnd* pane);
    CWnd* GetSelf() const { return m_pSelf; }
    // The splitter this one is a pane of, or null.
    CSplitterModel* GetParentSplitter() const { return FromPane(m_pSelf); }

    // --- Sizes ---
    // The client area the splitter lays out in.
    SIZE GetClientSize() const { return m_sizeClient; }
    void SetClientSize(int cx, int cy);
    // Current sizes from ideal sizes for the client area: every shown row
    // but the last takes its ideal size (0 when that is below its minimum)
    // as long as room is left, the last takes the rest.
    virtual void RecalcLayout();
    // Where the pane at current (row, col) lies, in client coordinates;
    // empty outside the current counts.
    RECT GetPaneRect(int row, int col) const;
    // The bar after current column `col` (vertical) or row `row`
    // (horizontal); empty when there is none.
    RECT GetColumnBarRect(int col) const;
    RECT GetRowBarRect(int row) const;
    // The current column and row whose bar lies under `point`: -1 for none.
    void HitTestBars(POINT point, int* colBar, int* rowBar) const;
    // Moves the bar after current column `col` (row `row`) so that it starts
    // at `position`: the column before it gets that ideal size.
    void MoveColumnBar(int col, int position);
    void MoveRowBar(int row, int position);

    // --- The frame's active pane, without windows ---
    // The window that the splitters of one tree treat as active (kept by
    // the outermost splitter); the windowed splitter asks its frame.
    virtual CWnd* GetActiveWindow() const;
    virtual void SetActiveWindow(CWnd* wnd);

    // The class library's splitter state, by name.
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nMaxRows = 0;
    int m_nMaxCols = 0;
    std::vector<CRowColInfo> m_pRowInfo;
    std::vector<CRowColInfo> m_pColInfo;
    // Bar width and height, the share of the border each pane gives to a
    // bar, and the gap between panes (pixels).
    int m_cxSplitter;
    int m_cySplitter;
    int m_cxBorderShare;
    int m_cyBorderShare;
    int m_cxSplitterGap;
    int m_cySplitterGap;
    // The border around the panes.
    int m_cxBorder;
    int m_cyBorder;

protected:
    // A pane's id or visibility changed; the windowed splitter follows.
    virtual void OnPaneChanged(CWnd* pane);

private:
    struct Pane {
        CWnd* wnd;
        HWND hwnd;
        UINT id;
        bool visible;
    };
    Pane* Find(const CWnd* pane);
    const Pane* Find(const CWnd* pane) const;
    // The outermost splitter of the tree.
    const CSplitterModel* Root() const;

    CWnd* m_pSelf;
    std::vector<Pane> m_panes;
    SIZE m_sizeClient{};
    CWnd* m_pActiveWindow = nullptr;
};

// The sizing rule on one dimension: `space` pixels for `infos.size()` rows
// or columns with `gap` pixels between each two; sets every nCurSize.
void LayoutRowCol(std::vector<CRowColInfo>& infos, int count, int space, int gap);
