#pragma once
// A static splitter whose rows and columns can be hidden and shown again,
// each keeping its size, and which nests: a pane of a hider can be a hider.
// Callers name rows, columns and panes by their home index (the position at
// creation), whatever is hidden at the time; the hider renumbers the panes
// of the splitter underneath. Hiding the last shown row or column of a
// nested collapsing hider collapses it: its own row or column in the parent
// hides instead, and showing anything in it later reopens it and every
// enclosing hider that collapsed with it. A hider hidden only because an
// enclosing one shows something else (ShowOnly) is not collapsed. Each
// hider keeps its layout in its own window-state store. GUI thread only.

#include "options/WndState.h"
#include "platform/ui/SplitterWnd.h"

#include <array>
#include <span>
#include <vector>

constexpr DWORD WS_BORDER = 0x00800000;

// The room a pane needs to be read: a chart draws its title, its axes with
// five labels each way and its legend without overlapping them; a table
// or list shows its header and a line or two and scrolls the rest.
constexpr SIZE READABLE_CHART_SIZE{300, 200};
constexpr SIZE READABLE_TABLE_SIZE{0, 60};
constexpr SIZE READABLE_LIST_SIZE{0, 80};

class CHiderWnd : public CSplitterWnd {
public:
    static constexpr int MAX = WINDOW_STATE_MAX_PANES;

    explicit CHiderWnd(BOOL collapse = FALSE);
    ~CHiderWnd() override;

    // --- Creation ---
    // The splitter in `parent` (a pane of it when `parent` is a hider, id
    // naming the pane); the store gets the counts.
    BOOL CreateHider(CWnd* parent, int rows, int cols, DWORD style, UINT id);
    BOOL CreateView(int row, int col, CCreateContext::ViewFactory viewClass, SIZE initialSize,
                    CCreateContext* context) override;
    BOOL AttachPane(CWnd* pane, int row, int col) override;

    // --- One hider, by home index ---
    void HideColumn(int col);
    void HideRow(int row);
    void ShowColumn(int col);
    void ShowRow(int row);
    // Puts a hidden column (row) back into the numbering; no relayout.
    void RestoreColumn(int col);
    void RestoreRow(int row);
    // Shows the one pane at (row, col) alone; FALSE when out of range.
    BOOL ShowOnly(int row, int col);
    bool IsColumnShown(int col) const;
    bool IsRowShown(int row) const;
    // The current index; -1 when out of range or hidden.
    int ColumnToCurrent(int col) const;
    int RowToCurrent(int row) const;
    // The home index of current column (row) `current`; -1 when none.
    int CurrentToColumn(int current) const;
    int CurrentToRow(int current) const;
    // The first shown home column after `col`, else the last before it;
    // -1 when there is none.
    int NextShownColumn(int col) const;
    int NextShownRow(int row) const;
    // Collapsed into its parent by hiding its last row or column.
    bool IsCollapsed() const { return m_bCollapsed; }

    // --- By pane, on the hider holding the pane and those around it ---
    // The hider holding `pane` and its home row and column; false (null,
    // -1, -1) when no hider holds it.
    bool LocatePane(CWnd* pane, CHiderWnd** parent, int* row, int* col) const;
    void HideInParent(CWnd* pane);
    void ShowInParent(CWnd* pane);
    void TogglePane(CWnd* pane);
    // The pane's row and column are shown in its hider and in every one
    // around it.
    bool IsPaneShown(CWnd* pane) const;
    bool IsHiddenInAncestors(CWnd* wnd) const;
    // The first hider, walking out from `pane`, that hides the window
    // walked; null and -1, -1 when none does.
    void FindHidingAncestor(CWnd* pane, CHiderWnd** hider, int* row, int* col) const;

    // --- By pane, inside this hider as the outermost one ---
    // This hider's own rows and columns are its owner's to choose (ShowOnly);
    // these act on the hiders between the pane and this one.
    // Which panes a hider that hid the pane's own one shows when it opens
    // again: the pane alone in its hider, or what that hider showed before.
    enum class Reopen { Alone, AsLeft };
    // The pane's row and column are shown in its hider and in every one
    // around it below this one.
    bool IsShownWithin(CWnd* pane) const;
    // Shows the pane and opens every hider around it that hides it, out to
    // this one.
    void ShowWithin(CWnd* pane, Reopen reopen);
    // Hides the pane when it shows within this hider; otherwise shows it
    // (ShowWithin) and gives it room (GiveRoom).
    void ToggleWithin(CWnd* pane, Reopen reopen, const std::vector<const CHiderWnd*>& fixed);
    // For a shown pane: each hider around it below this one, outermost
    // first, with a shown row or column short of its ideal size (or without
    // room) shares out its room equally, except those in `fixed`, which keep
    // their sizes (tables keep their layouts' heights).
    void GiveRoom(CWnd* pane, const std::vector<const CHiderWnd*>& fixed);

    // --- Readable sizes ---
    // The room the pane at home (row, col) needs to be read (a chart: its
    // axes drawn without overlapping labels); none until set. A pane that
    // is a hider needs what its shown panes need. A firm height is kept as
    // far as the hider has room: the other rows shrink first (a table
    // shows all its values).
    void SetReadableSize(int row, int col, SIZE size, bool firmHeight = false);
    SIZE GetReadableSize() const;
    // Every shown row and column, here and in the shown hiders inside,
    // outermost first, gets at least the room its panes need, taken from
    // the others that have more than they need; when the hider has not the
    // room for all, the rows of firm heights keep theirs and each other
    // gets its share of what is left in proportion to its need. The
    // outermost hider does this whenever its own size changes.
    void MakeReadable();

    // --- Sizes and stored state ---
    // Every shown row and column the same share of the available size
    // (raised to a minimum that exceeds it, for that one and the later).
    void EqualizeSizes();
    void ApplyIdealSizes();
    // Thin bars: 3 pixels, no border share; off: the metrics at
    // construction.
    void SetThinBars(BOOL on);
    // The room for the panes inside the place the hider fills; (-1, -1)
    // before creation.
    SIZE GetAvailableSize() const;
    // Shows and hides the rows and columns as the record says and takes its
    // sizes; FALSE, with the store's defaults applied, when the record shows
    // no row or no column.
    bool ApplyState(WINDOW_STATE_HIDER& record);
    bool SaveState();

    // A pane by home position; null until created.
    CWnd* GetHomePane(int row, int col) const;

    BOOL m_bCollapse;
    std::array<int, 6> m_savedMetrics{};
    // Set by the frame: no bar can be dragged.
    BOOL m_bLocked = FALSE;
    BOOL m_bThinBars = FALSE;
    std::array<BOOL, MAX> m_rowHidden{};
    std::array<BOOL, MAX> m_colHidden{};
    std::array<std::array<CWnd*, MAX>, MAX> m_panes{};
    std::array<std::array<SIZE, MAX>, MAX> m_readable{};
    std::array<std::array<bool, MAX>, MAX> m_firmHeight{};
    std::array<CRowColInfo, MAX> m_savedRowInfo{};
    std::array<CRowColInfo, MAX> m_savedColInfo{};
    CWndStateHider m_state;

protected:
    // Locked: the window's default handling, so no bar is dragged and the
    // cursor stays the arrow.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CPoint point) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    // The hider this one is a pane of, or null.
    CHiderWnd* ParentHider() const;
    // Whether the parent hides this hider's home row or column.
    bool HiddenInParent() const;
    // Reopens this hider, when collapsed, and then every enclosing one that
    // is collapsed.
    void ReopenCollapsed();
    // A pane shown again in this hider is no longer collapsed.
    static void MarkShown(CWnd* pane);
    // What the pane at current (row, col) needs, and whether it keeps that
    // height (never a hider's: its rows share what it gets).
    SIZE PaneReadableSize(int row, int col) const;
    bool IsPaneHeightFirm(int row, int col) const;
    // Walks from `wnd` to the first hider that hides it.
    bool FindHiding(CWnd* wnd, CHiderWnd** hider, int* row, int* col) const;

    bool m_bCollapsed = false;
};

// `child` as a visible bordered pane (row, col) of `parent`, with the id of
// that pane; FALSE when it cannot be made.
BOOL CreateNestedHider(CHiderWnd& parent, int row, int col, CHiderWnd& child, int rows, int cols);

// The tables in rows 0 on of a band's column open at the sizes of their
// layouts (`tableSizes` by row, `columnWidth` the column's), whatever
// `record` held, and keep those heights as far as the column has room: the
// charts in the rows below them shrink first.
void KeepTableSizes(CHiderWnd& column, WINDOW_STATE_HIDER& record, std::span<const SIZE> tableSizes, int columnWidth);
