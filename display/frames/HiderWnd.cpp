/*
 * A splitter window whose rows and columns can be hidden and brought back, also when such
 * splitters are nested as panes of one another. A pane keeps its home row and column for lookup,
 * while the grid that the base class lays out is packed: hiding closes the gap by renumbering pane
 * ids and moving sizes down, and the size of the hidden line is kept aside by home index until it
 * returns. A splitter made to collapse takes itself out of its parent when its last shown line is
 * hidden, and showing something inside it opens that way again. Sizing runs from the outside in,
 * because a nested splitter reads its room from the sizes its parent has just laid out. The same
 * home-indexed view is what is written to and read from the stored state.
 */
#include "display/frames/HiderWnd.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int THIN_BAR = 3;

bool InRange(int index, int count)
{
    return index >= 0 && index < count;
}

// The k-th entry of [0, count) whose hidden flag is clear; -1 when none.
int NthShown(const std::array<BOOL, CHiderWnd::MAX>& hidden, int count, int k)
{
    for (int i = 0; i < count; ++i) {
        // The hidden test comes first so that k counts down on shown entries alone. With entry 1
        // of three hidden and k = 1, entry 0 takes k to 0, entry 1 is skipped and 2 is returned. A
        // negative k never meets 0 and ends in -1.
        if (!hidden[static_cast<std::size_t>(i)] && k-- == 0)
            return i;
    }
    return -1;
}

// The inverse of NthShown: turns a home index into its place among the shown entries by
// subtracting the hidden ones before it. With entry 1 hidden, home 2 becomes current 1; a hidden
// or out-of-range index gives -1.
int ToCurrent(const std::array<BOOL, CHiderWnd::MAX>& hidden, int count, int index)
{
    if (!InRange(index, count) || hidden[static_cast<std::size_t>(index)])
        return -1;
    int current = index;
    for (int i = 0; i < index; ++i)
        current -= hidden[static_cast<std::size_t>(i)] ? 1 : 0;
    return current;
}

// Looks for the nearest shown entry after index and, failing that, the nearest one before it. The
// entry at index itself is never the answer, so -1 means that no other one is shown.
int NextShown(const std::array<BOOL, CHiderWnd::MAX>& hidden, int count, int index)
{
    for (int i = std::max(index + 1, 0); i < count; ++i) {
        if (!hidden[static_cast<std::size_t>(i)])
            return i;
    }
    for (int i = std::min(index, count) - 1; i >= 0; --i) {
        if (!hidden[static_cast<std::size_t>(i)])
            return i;
    }
    return -1;
}

// The sizes the splitter gives `count` shown rows (columns) from their
// ideal sizes in `space`, as its layout does: each its ideal size while
// room is left, the last what remains.
std::vector<int> LaidOutSizes(const std::vector<CRowColInfo>& infos, int count, int space, int gap)
{
    // With space 200, gap 5 and ideal sizes 80, 150 and 50, the first gets 80 and leaves 115, the
    // second is cut to 115 and the last gets 0. An ideal size below its minimum counts as 0, yet
    // its gap is still taken off.
    std::vector<int> sizes(static_cast<std::size_t>(count));
    int left = std::max(space, 0);
    for (int i = 0; i < count; ++i) {
        const CRowColInfo& info = infos[static_cast<std::size_t>(i)];
        if (i == count - 1) {
            sizes[static_cast<std::size_t>(i)] = left;
            break;
        }
        const int wanted = info.nIdealSize < info.nMinSize ? 0 : std::max(info.nIdealSize, 0);
        sizes[static_cast<std::size_t>(i)] = std::min(wanted, left);
        left = std::max(left - sizes[static_cast<std::size_t>(i)] - gap, 0);
    }
    return sizes;
}

// Raises every size below its need to the need, taking the room from the
// sizes above their needs in proportion to what each has over. When the
// needs exceed the room, the firm sizes get their needs first (in order, as
// far as the room goes) and every other size its share of what is left in
// proportion to its need. False when every size had its need already.
bool FitToNeeds(std::vector<int>& sizes, const std::vector<int>& needs, const std::vector<bool>& firm)
{
    long long room = 0, needed = 0, lacking = 0, over = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        room += sizes[i];
        needed += needs[i];
        lacking += std::max(needs[i] - sizes[i], 0);
        over += std::max(sizes[i] - needs[i], 0);
    }
    if (lacking == 0)
        return false;
    // Here the needs use up the room. With room 100, a firm need of 30 and others of 60 and 80,
    // the firm one gets 30 and the remaining 70 is split over 140, giving 30 and 40.
    if (needed >= room) {
        long long left = room, loose = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (firm[i]) {
                sizes[i] = static_cast<int>(std::min<long long>(needs[i], left));
                left -= sizes[i];
            } else {
                loose += needs[i];
            }
        }
        long long given = 0;
        // The size of the vector stands for "none found yet" and remains when every entry is firm.
        // The firm entries have then used up the room, so no rounding remainder is lost.
        std::size_t largest = sizes.size();
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (firm[i])
                continue;
            sizes[i] = loose > 0 ? static_cast<int>(needs[i] * left / loose) : 0;
            given += sizes[i];
            if (largest == sizes.size() || sizes[i] > sizes[largest])
                largest = i;
        }
        // What the rounding left goes to the largest of the others.
        if (largest < sizes.size())
            sizes[largest] += static_cast<int>(left - given);
        return true;
    }
    // The needs are below the room here, so the surplus is larger than what is lacking and the
    // division cannot be by zero. Sizes 100, 20, 80 with needs 40, 50, 50 lack 30 and have 90
    // over: the first gives 20, the last 10, and the result is 80, 50, 70.
    long long taken = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int surplus = sizes[i] - needs[i];
        if (surplus > 0) {
            const long long take = lacking * surplus / over;
            sizes[i] -= static_cast<int>(take);
            taken += take;
        } else {
            sizes[i] = needs[i];
        }
    }
    // What the rounding left is taken from the one with most to spare.
    std::size_t donor = 0;
    for (std::size_t i = 1; i < sizes.size(); ++i)
        if (sizes[i] - needs[i] > sizes[donor] - needs[donor])
            donor = i;
    // Each share was rounded down, so a few pixels may still be owed. Lacking 10 with surpluses
    // 20, 10 and 10 yields 5 + 2 + 2, and the donor pays the tenth, which keeps the sum equal to
    // the room.
    sizes[donor] -= static_cast<int>(lacking - taken);
    return true;
}

} // namespace

CHiderWnd::CHiderWnd(BOOL collapse) : m_bCollapse(collapse)
{
    // SetThinBars reads these back by position when it is switched off, so the order here and
    // there must stay the same.
    m_savedMetrics = {m_cxSplitter, m_cySplitter, m_cxBorderShare, m_cyBorderShare, m_cxSplitterGap, m_cySplitterGap};
}

CHiderWnd::~CHiderWnd() = default;

// --- Creation ---

BOOL CHiderWnd::CreateHider(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    const BOOL created = CreateStatic(parent, rows, cols, style, id);
    m_state.SetCounts(rows, cols);
    return created;
}

BOOL CHiderWnd::CreateView(int row, int col, CCreateContext::ViewFactory viewClass, SIZE initialSize,
                           CCreateContext* context)
{
    return CSplitterWnd::CreateView(row, col, std::move(viewClass), initialSize, context);
}

BOOL CHiderWnd::AttachPane(CWnd* pane, int row, int col)
{
    if (!CSplitterWnd::AttachPane(pane, row, col))
        return FALSE;
    // The home table is not touched by hiding, which sets a pane's id to 0 and renumbers its
    // neighbours. It is therefore where RestoreColumn, RestoreRow and LocatePane find a pane that
    // is out of the grid.
    if (InRange(row, MAX) && InRange(col, MAX))
        m_panes[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = pane;
    return TRUE;
}

CWnd* CHiderWnd::GetHomePane(int row, int col) const
{
    if (!InRange(row, MAX) || !InRange(col, MAX))
        return nullptr;
    return m_panes[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

BOOL CreateNestedHider(CHiderWnd& parent, int row, int col, CHiderWnd& child, int rows, int cols)
{
    // The child gets the id of the parent's cell, which is what makes it the pane at that row and
    // column.
    return child.CreateHider(&parent, rows, cols, WS_CHILD | WS_VISIBLE | WS_BORDER,
                             CSplitterModel::IdFromRowCol(row, col));
}

// --- Indices ---

bool CHiderWnd::IsColumnShown(int col) const
{
    return InRange(col, m_nMaxCols) && !m_colHidden[static_cast<std::size_t>(col)];
}

bool CHiderWnd::IsRowShown(int row) const
{
    return InRange(row, m_nMaxRows) && !m_rowHidden[static_cast<std::size_t>(row)];
}

int CHiderWnd::ColumnToCurrent(int col) const
{
    return ToCurrent(m_colHidden, m_nMaxCols, col);
}

int CHiderWnd::RowToCurrent(int row) const
{
    return ToCurrent(m_rowHidden, m_nMaxRows, row);
}

int CHiderWnd::CurrentToColumn(int current) const
{
    return NthShown(m_colHidden, m_nMaxCols, current);
}

int CHiderWnd::CurrentToRow(int current) const
{
    return NthShown(m_rowHidden, m_nMaxRows, current);
}

int CHiderWnd::NextShownColumn(int col) const
{
    return NextShown(m_colHidden, m_nMaxCols, col);
}

int CHiderWnd::NextShownRow(int row) const
{
    return NextShown(m_rowHidden, m_nMaxRows, row);
}

// --- Relations ---

CHiderWnd* CHiderWnd::ParentHider() const
{
    CSplitterModel* parent = GetParentSplitter();
    return parent ? dynamic_cast<CHiderWnd*>(parent->GetSelf()) : nullptr;
}

bool CHiderWnd::LocatePane(CWnd* pane, CHiderWnd** parent, int* row, int* col) const
{
    // Writes each output the caller asked for, on failure too, so that callers see null and -1
    // rather than old values.
    auto answer = [&](CHiderWnd* p, int r, int c) {
        if (parent)
            *parent = p;
        if (row)
            *row = r;
        if (col)
            *col = c;
        return p != nullptr;
    };
    // The search starts from the pane's own splitter and not from this object, so any hider can
    // ask about a pane anywhere in the tree.
    CSplitterModel* holder = pane ? CSplitterModel::FromPane(pane) : nullptr;
    auto* hider = holder ? dynamic_cast<CHiderWnd*>(holder->GetSelf()) : nullptr;
    if (!hider || hider->m_nMaxRows > MAX || hider->m_nMaxCols > MAX)
        return answer(nullptr, -1, -1);
    for (int r = 0; r < hider->m_nMaxRows; ++r) {
        for (int c = 0; c < hider->m_nMaxCols; ++c) {
            // Compares with the home table, so a hidden pane is found as well and the answer is in
            // home indices.
            if (hider->m_panes[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == pane)
                return answer(hider, r, c);
        }
    }
    return answer(nullptr, -1, -1);
}

bool CHiderWnd::FindHiding(CWnd* wnd, CHiderWnd** hider, int* row, int* col) const
{
    // A tree is at most 16 deep per level; the bound only guards a cycle.
    for (int depth = 0; wnd && depth < 64; ++depth) {
        CHiderWnd* parent = nullptr;
        int r = -1;
        int c = -1;
        if (!LocatePane(wnd, &parent, &r, &c))
            break;
        // The test begins with the pane's own place and then climbs, so the innermost hiding is
        // the one reported. The three outputs are written without a check and must not be null;
        // FindHidingAncestor is the form that accepts null.
        if (!parent->IsRowShown(r) || !parent->IsColumnShown(c)) {
            *hider = parent;
            *row = r;
            *col = c;
            return true;
        }
        wnd = parent;
    }
    *hider = nullptr;
    *row = -1;
    *col = -1;
    return false;
}

bool CHiderWnd::IsHiddenInAncestors(CWnd* wnd) const
{
    CHiderWnd* hider;
    int row;
    int col;
    return FindHiding(wnd, &hider, &row, &col);
}

void CHiderWnd::FindHidingAncestor(CWnd* pane, CHiderWnd** hider, int* row, int* col) const
{
    CHiderWnd* h;
    int r;
    int c;
    FindHiding(pane, &h, &r, &c);
    if (hider)
        *hider = h;
    if (row)
        *row = r;
    if (col)
        *col = c;
}

bool CHiderWnd::IsPaneShown(CWnd* pane) const
{
    CHiderWnd* parent = nullptr;
    int row = -1;
    int col = -1;
    // A pane that belongs to no hider is reported as not shown. IsHiddenInAncestors alone would
    // not tell, since it finds nothing hiding such a pane.
    if (!LocatePane(pane, &parent, &row, &col))
        return false;
    return parent->IsRowShown(row) && parent->IsColumnShown(col) && !IsHiddenInAncestors(pane);
}

// Looks one level up only: a hider whose parent is itself hidden further out still gives false
// here, and so does one without a parent hider.
bool CHiderWnd::HiddenInParent() const
{
    CHiderWnd* parent = nullptr;
    int row = -1;
    int col = -1;
    if (!LocatePane(const_cast<CHiderWnd*>(this), &parent, &row, &col))
        return false;
    return !parent->IsRowShown(row) || !parent->IsColumnShown(col);
}

void CHiderWnd::MarkShown(CWnd* pane)
{
    if (auto* hider = dynamic_cast<CHiderWnd*>(pane))
        hider->m_bCollapsed = false;
}

// --- Hide, restore, show ---

void CHiderWnd::HideColumn(int col)
{
    if (!IsColumnShown(col))
        return;
    // The count stays at one and the column keeps its shown flag, so a collapsed hider still knows
    // which pane it showed last. Nothing happens when the hider is already out of sight.
    if (m_nCols <= 1) {
        // The last shown column stays; a collapsing hider leaves its parent.
        if (m_bCollapse && ParentHider() && !IsHiddenInAncestors(this)) {
            HideInParent(this);
            // Asked afterwards because the parent may not have hidden this one: if it was the
            // parent's last line too, the parent stays as it is or collapses in its turn, and the
            // mark then belongs to the parent.
            m_bCollapsed = HiddenInParent();
        }
        return;
    }
    const int k = ColumnToCurrent(col);
    m_savedColInfo[static_cast<std::size_t>(col)] = m_pColInfo[static_cast<std::size_t>(k)];
    int activeRow = -1;
    int activeCol = -1;
    // The active pane moves on while the column still counts as shown, so the index passed is one
    // in the grid before renumbering.
    if (GetActivePane(&activeRow, &activeCol) && activeCol == k)
        SetActivePane(activeRow, ColumnToCurrent(NextShownColumn(col)));
    for (int r = 0; r < m_nRows; ++r) {
        if (CWnd* pane = GetPane(r, k)) {
            ShowPane(pane, SW_HIDE);
            SetPaneId(pane, 0);
        }
        // Panes are found by id, so the ids move down in ascending order, each into the place just
        // freed. Hiding current column 1 of four clears its id, then turns 2 into 1 and 3 into 2;
        // the other direction would give two panes the same id.
        for (int j = k + 1; j < m_nCols; ++j) {
            if (CWnd* pane = GetPane(r, j))
                SetPaneId(pane, IdFromRowCol(r, j - 1));
        }
    }
    for (int j = k + 1; j < m_nCols; ++j)
        m_pColInfo[static_cast<std::size_t>(j - 1)] = m_pColInfo[static_cast<std::size_t>(j)];
    // Flag and count change after the loops, which still need the old count to reach the last
    // column.
    m_colHidden[static_cast<std::size_t>(col)] = TRUE;
    --m_nCols;
    RecalcLayout();
}

// The row counterpart of HideColumn, with the same order of steps: save the size, move the active
// pane, renumber, then change flag and count.
void CHiderWnd::HideRow(int row)
{
    if (!IsRowShown(row))
        return;
    if (m_nRows <= 1) {
        if (m_bCollapse && ParentHider() && !IsHiddenInAncestors(this)) {
            HideInParent(this);
            m_bCollapsed = HiddenInParent();
        }
        return;
    }
    const int k = RowToCurrent(row);
    m_savedRowInfo[static_cast<std::size_t>(row)] = m_pRowInfo[static_cast<std::size_t>(k)];
    int activeRow = -1;
    int activeCol = -1;
    if (GetActivePane(&activeRow, &activeCol) && activeRow == k)
        SetActivePane(RowToCurrent(NextShownRow(row)), activeCol);
    for (int c = 0; c < m_nCols; ++c) {
        if (CWnd* pane = GetPane(k, c)) {
            ShowPane(pane, SW_HIDE);
            SetPaneId(pane, 0);
        }
        for (int j = k + 1; j < m_nRows; ++j) {
            if (CWnd* pane = GetPane(j, c))
                SetPaneId(pane, IdFromRowCol(j - 1, c));
        }
    }
    for (int j = k + 1; j < m_nRows; ++j)
        m_pRowInfo[static_cast<std::size_t>(j - 1)] = m_pRowInfo[static_cast<std::size_t>(j)];
    m_rowHidden[static_cast<std::size_t>(row)] = TRUE;
    --m_nRows;
    RecalcLayout();
}

// Puts a hidden column back at its home order with the size it had when hidden. It does not lay
// out the splitter; the caller has to call RecalcLayout once its changes are complete.
void CHiderWnd::RestoreColumn(int col)
{
    if (!InRange(col, m_nMaxCols) || !m_colHidden[static_cast<std::size_t>(col)])
        return;
    // The flag must be cleared first, since ColumnToCurrent gives -1 for a hidden column and k is
    // used as an index.
    m_colHidden[static_cast<std::size_t>(col)] = FALSE;
    ++m_nCols;
    const int k = ColumnToCurrent(col);
    for (int r = 0; r < m_nRows; ++r) {
        // Runs from the end so that each id moves into a free place. With home column 1 of four
        // returning, current 2 becomes 3 and 1 becomes 2, after which the returning pane takes 1.
        for (int j = m_nCols - 1; j > k; --j) {
            if (CWnd* pane = GetPane(r, j - 1))
                SetPaneId(pane, IdFromRowCol(r, j));
        }
        // Only panes in shown rows come back. One in a hidden row stays hidden until RestoreRow
        // brings it in, as that walks the columns shown by then.
        if (CWnd* pane = GetHomePane(CurrentToRow(r), col)) {
            ShowPane(pane, SW_SHOWNA);
            SetPaneId(pane, IdFromRowCol(r, k));
            MarkShown(pane);
        }
    }
    for (int j = m_nCols - 1; j > k; --j)
        m_pColInfo[static_cast<std::size_t>(j)] = m_pColInfo[static_cast<std::size_t>(j - 1)];
    m_pColInfo[static_cast<std::size_t>(k)] = m_savedColInfo[static_cast<std::size_t>(col)];
}

void CHiderWnd::RestoreRow(int row)
{
    if (!InRange(row, m_nMaxRows) || !m_rowHidden[static_cast<std::size_t>(row)])
        return;
    m_rowHidden[static_cast<std::size_t>(row)] = FALSE;
    ++m_nRows;
    const int k = RowToCurrent(row);
    for (int c = 0; c < m_nCols; ++c) {
        for (int j = m_nRows - 1; j > k; --j) {
            if (CWnd* pane = GetPane(j - 1, c))
                SetPaneId(pane, IdFromRowCol(j, c));
        }
        if (CWnd* pane = GetHomePane(row, CurrentToColumn(c))) {
            ShowPane(pane, SW_SHOWNA);
            SetPaneId(pane, IdFromRowCol(k, c));
            MarkShown(pane);
        }
    }
    for (int j = m_nRows - 1; j > k; --j)
        m_pRowInfo[static_cast<std::size_t>(j)] = m_pRowInfo[static_cast<std::size_t>(j - 1)];
    m_pRowInfo[static_cast<std::size_t>(k)] = m_savedRowInfo[static_cast<std::size_t>(row)];
}

void CHiderWnd::ReopenCollapsed()
{
    CHiderWnd* child = this;
    for (int depth = 0; child && depth < 64; ++depth) {
        CHiderWnd* parent = nullptr;
        int row = -1;
        int col = -1;
        if (!LocatePane(child, &parent, &row, &col))
            break;
        // Opens only what collapsed by itself. A hider that was hidden on purpose carries no mark
        // and stays hidden, though the climb goes on past it to the outer ones.
        if (child->m_bCollapsed && child->HiddenInParent()) {
            // The way HideInParent hid it.
            if (parent->m_nMaxRows < 2)
                parent->RestoreColumn(col);
            else
                parent->RestoreRow(row);
            parent->RecalcLayout();
        }
        child->m_bCollapsed = false;
        child = parent;
    }
}

void CHiderWnd::ShowColumn(int col)
{
    if (!InRange(col, m_nMaxCols))
        return;
    if (m_bCollapse && m_bCollapsed && HiddenInParent()) {
        // The collapsed hider reopens with the asked column as its only one.
        const int other = NextShownColumn(col);
        // A collapsed hider has one shown column left; -1 means it is the asked one and no
        // exchange is needed. Otherwise the asked column is restored before the other is hidden,
        // because HideColumn does not remove the last shown column.
        if (other != -1) {
            RestoreColumn(col);
            HideColumn(other);
        }
        ReopenCollapsed();
        if (other != -1)
            RecalcLayout();
        return;
    }
    RestoreColumn(col);
    RecalcLayout();
    ReopenCollapsed();
}

void CHiderWnd::ShowRow(int row)
{
    if (!InRange(row, m_nMaxRows))
        return;
    if (m_bCollapse && m_bCollapsed && HiddenInParent()) {
        const int other = NextShownRow(row);
        if (other != -1) {
            RestoreRow(row);
            HideRow(other);
        }
        ReopenCollapsed();
        if (other != -1)
            RecalcLayout();
        return;
    }
    RestoreRow(row);
    RecalcLayout();
    ReopenCollapsed();
}

// Leaves one cell as the whole grid, whatever was hidden before, and keeps the sizes of the lines
// it hides so that they can be restored later. Returns FALSE, with nothing changed, for a place
// outside the home grid.
BOOL CHiderWnd::ShowOnly(int row, int col)
{
    if (!InRange(row, m_nMaxRows) || !InRange(col, m_nMaxCols))
        return FALSE;
    const bool hadActive = GetActivePane() != nullptr;
    CWnd* kept = GetHomePane(row, col);
    // What ShowOnly hides is not collapsed: showing inside it never
    // reopens it.
    for (const auto& line : m_panes) {
        for (CWnd* pane : line) {
            if (auto* hider = dynamic_cast<CHiderWnd*>(pane); hider && pane != kept)
                hider->m_bCollapsed = false;
        }
    }
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            CWnd* pane = GetPane(r, c);
            if (pane && pane != kept) {
                ShowPane(pane, SW_HIDE);
                SetPaneId(pane, 0);
            }
        }
    }
    // Read before keepOne rewrites the flags, which would make the kept pane look shown already.
    const bool keptWasHidden = !IsRowShown(row) || !IsColumnShown(col);
    if (kept) {
        SetPaneId(kept, IdFromRowCol(0, 0));
        if (keptWasHidden)
            ShowPane(kept, SW_SHOWNA);
        MarkShown(kept);
    }
    auto keepOne = [](int keep, int count, std::array<BOOL, MAX>& hidden, std::vector<CRowColInfo>& current,
                      std::array<CRowColInfo, MAX>& saved) {
        std::vector<CRowColInfo> before = current;
        int k = 0;
        for (int i = 0; i < count; ++i) {
            const auto index = static_cast<std::size_t>(i);
            if (!hidden[index]) {
                if (i != keep)
                    saved[index] = before[static_cast<std::size_t>(k)];
                else
                    current[0] = before[static_cast<std::size_t>(k)];
                ++k;
            } else if (i == keep) {
                current[0] = saved[index];
            }
        }
        for (int i = 0; i < count; ++i)
            hidden[static_cast<std::size_t>(i)] = i == keep ? FALSE : TRUE;
    };
    keepOne(row, m_nMaxRows, m_rowHidden, m_pRowInfo, m_savedRowInfo);
    keepOne(col, m_nMaxCols, m_colHidden, m_pColInfo, m_savedColInfo);
    m_nRows = 1;
    m_nCols = 1;
    if (hadActive)
        SetActivePane(0, 0);
    RecalcLayout();
    return TRUE;
}

// --- By pane ---

void CHiderWnd::HideInParent(CWnd* pane)
{
    CHiderWnd* parent = nullptr;
    int row = -1;
    int col = -1;
    if (!LocatePane(pane, &parent, &row, &col))
        return;
    // A hider with one home row hides by column and any other by row, so in a grid with several
    // rows the neighbours in the same row go along. ShowInParent and ReopenCollapsed follow the
    // same rule and must agree with it.
    if (parent->m_nMaxRows < 2)
        parent->HideColumn(col);
    else
        parent->HideRow(row);
}

void CHiderWnd::ShowInParent(CWnd* pane)
{
    CHiderWnd* parent = nullptr;
    int row = -1;
    int col = -1;
    if (!LocatePane(pane, &parent, &row, &col))
        return;
    if (parent->m_nMaxRows > 1)
        parent->ShowRow(row);
    else
        parent->ShowColumn(col);
}

void CHiderWnd::TogglePane(CWnd* pane)
{
    CHiderWnd* parent = nullptr;
    int row = -1;
    int col = -1;
    if (!LocatePane(pane, &parent, &row, &col))
        return;
    // Hidden only because a hider around it collapsed: the toggle shows it.
    bool collapsedAround = false;
    // The last pane of a collapsed hider still has its shown flag set, so the flag alone would
    // make the toggle try to hide a pane nobody can see.
    for (CHiderWnd* h = parent; h && !collapsedAround; h = h->ParentHider())
        collapsedAround = h->m_bCollapsed && h->HiddenInParent();
    if (parent->m_nMaxRows > 1) {
        if (parent->IsRowShown(row) && !collapsedAround)
            parent->HideRow(row);
        else
            parent->ShowRow(row);
    } else {
        if (parent->IsColumnShown(col) && !collapsedAround)
            parent->HideColumn(col);
        else
            parent->ShowColumn(col);
    }
}

// --- By pane, inside this hider ---

bool CHiderWnd::IsShownWithin(CWnd* pane) const
{
    for (int depth = 0; pane && depth < 64; ++depth) {
        CHiderWnd* parent = nullptr;
        int row = -1;
        int col = -1;
        if (!LocatePane(pane, &parent, &row, &col))
            return false;
        // Reaching this hider ends the climb with true before its own flags are looked at. A pane
        // in a column that this hider currently hides therefore counts as shown within it.
        if (parent == this)
            return true;
        if (!parent->IsRowShown(row) || !parent->IsColumnShown(col))
            return false;
        pane = parent;
    }
    return false;
}

void CHiderWnd::ShowWithin(CWnd* pane, Reopen reopen)
{
    CHiderWnd* parent = nullptr;
    int row = -1;
    int col = -1;
    if (!LocatePane(pane, &parent, &row, &col))
        return;
    if (parent == this) {
        ShowInParent(pane);
        return;
    }
    if (reopen == Reopen::Alone && !IsShownWithin(parent)) {
        // The pane comes back alone in its hider, as a collapsed hider
        // reopens.
        const bool byRow = parent->m_nMaxRows > 1;
        // The wanted line is shown before the others are hidden, so it is the one that remains and
        // hiding the rest cannot collapse the hider.
        if (byRow)
            parent->ShowRow(row);
        else
            parent->ShowColumn(col);
        const int count = byRow ? parent->m_nMaxRows : parent->m_nMaxCols;
        for (int i = 0; i < count; ++i) {
            if (i == (byRow ? row : col))
                continue;
            if (byRow)
                parent->HideRow(i);
            else
                parent->HideColumn(i);
        }
    }
    // A hider hidden in its own parent keeps the pane out of sight however
    // deep it lies: open each one on the way out.
    for (int depth = 0; pane && depth < 64; ++depth) {
        // Stops short of this hider's own rows and columns, so opening a pane does not change
        // which of them is shown.
        if (!LocatePane(pane, &parent, nullptr, nullptr) || parent == this)
            break;
        ShowInParent(pane);
        pane = parent;
    }
}

void CHiderWnd::ToggleWithin(CWnd* pane, Reopen reopen, const std::vector<const CHiderWnd*>& fixed)
{
    if (!LocatePane(pane, nullptr, nullptr, nullptr))
        return;
    // The choice rests on the state inside this hider, so a pane can be toggled while its whole
    // column is hidden here.
    if (IsShownWithin(pane)) {
        HideInParent(pane);
        return;
    }
    ShowWithin(pane, reopen);
    GiveRoom(pane, fixed);
}

void CHiderWnd::GiveRoom(CWnd* pane, const std::vector<const CHiderWnd*>& fixed)
{
    // Unlike IsShownWithin this also counts the flags of this hider, so sizes are left alone for a
    // pane that is not visible.
    if (!IsPaneShown(pane))
        return;
    // Outermost first, so that each shares out the room its parent has just
    // given it.
    std::vector<CHiderWnd*> around;
    for (int depth = 0; pane && depth < 64; ++depth) {
        CHiderWnd* parent = nullptr;
        if (!LocatePane(pane, &parent, nullptr, nullptr) || parent == this)
            break;
        around.insert(around.begin(), parent);
        pane = parent;
    }
    // The last shown row or column takes only what the others leave.
    auto squeezed = [](const std::vector<CRowColInfo>& infos, int count) {
        for (int i = 0; i < count && i < static_cast<int>(infos.size()); ++i) {
            const CRowColInfo& info = infos[static_cast<std::size_t>(i)];
            // A line laid out at 60 with an ideal size of 100 counts as squeezed, and so does one
            // with no size. A hider without such a line keeps the sizes it has.
            if (info.nCurSize <= 0 || info.nCurSize < info.nIdealSize)
                return true;
        }
        return false;
    };
    for (CHiderWnd* hider : around) {
        // A fixed hider is passed over, but those nested in it are still handled.
        if (std::find(fixed.begin(), fixed.end(), hider) != fixed.end())
            continue;
        if (squeezed(hider->m_pRowInfo, hider->m_nRows) || squeezed(hider->m_pColInfo, hider->m_nCols))
            hider->EqualizeSizes();
    }
}

// --- Sizes ---

SIZE CHiderWnd::GetAvailableSize() const
{
    // The -1 sizes mark a hider that is not set up yet, as distinct from one with a room of 0.
    if (!IsSetUp())
        return SIZE{-1, -1};
    SIZE size{};
    CHiderWnd* parent = nullptr;
    int row = -1;
    int col = -1;
    if (LocatePane(const_cast<CHiderWnd*>(this), &parent, &row, &col)) {
        const int c = parent->ColumnToCurrent(col);
        const int r = parent->RowToCurrent(row);
        // The room is the parent's cell and not this window's own size. While the cell is hidden
        // its last saved size stands in.
        size.cx = c >= 0 ? parent->m_pColInfo[static_cast<std::size_t>(c)].nCurSize
                         : parent->m_savedColInfo[static_cast<std::size_t>(col)].nCurSize;
        size.cy = r >= 0 ? parent->m_pRowInfo[static_cast<std::size_t>(r)].nCurSize
                         : parent->m_savedRowInfo[static_cast<std::size_t>(row)].nCurSize;
    } else {
        size = GetParentClientSize();
    }
    // Takes off the bars between shown columns and both borders: a width of 300 with three
    // columns, gap 5 and border 2 leaves 300 - 14 = 286.
    size.cx = std::max(0, size.cx - ((m_nCols - 1) * m_cxSplitterGap + 2 * m_cxBorder));
    size.cy = std::max(0, size.cy - ((m_nRows - 1) * m_cySplitterGap + 2 * m_cyBorder));
    return size;
}

void CHiderWnd::EqualizeSizes()
{
    if (m_nRows == 0 || m_nCols == 0)
        return;
    const SIZE available = GetAvailableSize();
    auto share = [](std::vector<CRowColInfo>& infos, int count, int each) {
        for (int i = 0; i < count; ++i) {
            CRowColInfo& info = infos[static_cast<std::size_t>(i)];
            each = std::max(each, info.nMinSize);
            info.nIdealSize = each;
        }
    };
    // The room is divided by the number of shown columns, so 300 with two of three shown starts
    // from 150 each. Sizes saved for hidden columns are not touched.
    share(m_pColInfo, m_nMaxCols, available.cx / m_nCols);
    share(m_pRowInfo, m_nMaxRows, available.cy / m_nRows);
    RecalcLayout();
}

void CHiderWnd::ApplyIdealSizes()
{
    RecalcLayout();
}

void CHiderWnd::SetThinBars(BOOL on)
{
    m_bThinBars = on;
    if (on) {
        m_cxSplitter = m_cySplitter = THIN_BAR;
        m_cxBorderShare = m_cyBorderShare = 0;
        m_cxSplitterGap = m_cySplitterGap = THIN_BAR;
    } else {
        // The positions follow the list filled in the constructor.
        m_cxSplitter = m_savedMetrics[0];
        m_cySplitter = m_savedMetrics[1];
        m_cxBorderShare = m_savedMetrics[2];
        m_cyBorderShare = m_savedMetrics[3];
        m_cxSplitterGap = m_savedMetrics[4];
        m_cySplitterGap = m_savedMetrics[5];
    }
    RecalcLayout();
}

// --- Readable sizes ---

void CHiderWnd::SetReadableSize(int row, int col, SIZE size, bool firmHeight)
{
    if (!InRange(row, MAX) || !InRange(col, MAX))
        return;
    m_readable[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = size;
    m_firmHeight[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = firmHeight;
}

bool CHiderWnd::IsPaneHeightFirm(int row, int col) const
{
    if (dynamic_cast<const CHiderWnd*>(GetPane(row, col)))
        return false;
    // The arguments are current indices, while the needs are stored by home position, so they have
    // to be converted first.
    const int homeRow = CurrentToRow(row);
    const int homeCol = CurrentToColumn(col);
    return InRange(homeRow, MAX) && InRange(homeCol, MAX) &&
           m_firmHeight[static_cast<std::size_t>(homeRow)][static_cast<std::size_t>(homeCol)];
}

SIZE CHiderWnd::PaneReadableSize(int row, int col) const
{
    // A nested hider has no stored need of its own here: its need is worked out from the panes it
    // shows now, and so changes as they are hidden or restored.
    if (const auto* nested = dynamic_cast<const CHiderWnd*>(GetPane(row, col)))
        return nested->GetReadableSize();
    const int homeRow = CurrentToRow(row);
    const int homeCol = CurrentToColumn(col);
    if (!InRange(homeRow, MAX) || !InRange(homeCol, MAX))
        return SIZE{};
    return m_readable[static_cast<std::size_t>(homeRow)][static_cast<std::size_t>(homeCol)];
}

SIZE CHiderWnd::GetReadableSize() const
{
    if (!IsSetUp() || m_nRows <= 0 || m_nCols <= 0)
        return SIZE{};
    std::vector<int> rows(static_cast<std::size_t>(m_nRows)), cols(static_cast<std::size_t>(m_nCols));
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            const SIZE need = PaneReadableSize(r, c);
            rows[static_cast<std::size_t>(r)] = std::max(rows[static_cast<std::size_t>(r)], static_cast<int>(need.cy));
            cols[static_cast<std::size_t>(c)] = std::max(cols[static_cast<std::size_t>(c)], static_cast<int>(need.cx));
        }
    }
    // The bars and borders count once the panes need anything; the layout
    // leaves a bar's gap twice between panes (LaidOutSizes).
    auto total = [](const std::vector<int>& needs, int gap, int border) {
        int sum = 0;
        for (int n : needs)
            sum += n;
        // Needs of 40 and 60 with gap 3 and border 2 come to 100 + 6 + 4 = 110. A hider whose
        // panes ask for nothing asks for nothing itself.
        return sum > 0 ? sum + 2 * static_cast<int>(needs.size() - 1) * gap + 2 * border : 0;
    };
    return SIZE{total(cols, m_cxSplitterGap, m_cxBorder), total(rows, m_cySplitterGap, m_cyBorder)};
}

// Shares out the room at this level, lays it out and then goes into the nested hiders. That order
// matters because each of them takes its room from the sizes this layout has set.
void CHiderWnd::MakeReadable()
{
    if (!IsSetUp() || m_nRows <= 0 || m_nCols <= 0)
        return;
    const SIZE available = GetAvailableSize();
    std::vector<int> rowNeeds(static_cast<std::size_t>(m_nRows)), colNeeds(static_cast<std::size_t>(m_nCols));
    std::vector<bool> rowFirm(static_cast<std::size_t>(m_nRows)), colFirm(static_cast<std::size_t>(m_nCols));
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            const SIZE need = PaneReadableSize(r, c);
            auto& rowNeed = rowNeeds[static_cast<std::size_t>(r)];
            auto& colNeed = colNeeds[static_cast<std::size_t>(c)];
            rowNeed = std::max(rowNeed, static_cast<int>(need.cy));
            colNeed = std::max(colNeed, static_cast<int>(need.cx));
            // One firm pane makes its whole row firm. Columns are never marked, so widths that do
            // not fit are shared in proportion to their needs.
            if (IsPaneHeightFirm(r, c))
                rowFirm[static_cast<std::size_t>(r)] = true;
        }
    }
    auto fit = [](std::vector<CRowColInfo>& infos, int count, const std::vector<int>& needs,
                  const std::vector<bool>& firm, int space, int gap) {
        // Nothing to share before the hider has a size.
        if (space <= 0)
            return;
        // Starts from the sizes the layout would really give rather than the ideal ones, so a row
        // cut off at the end is seen as lacking.
        std::vector<int> sizes = LaidOutSizes(infos, count, space, gap);
        // When each line has its need, the ideal and minimum sizes stay exactly as they were,
        // including any the user has set.
        if (!FitToNeeds(sizes, needs, firm))
            return;
        for (int i = 0; i < count; ++i) {
            CRowColInfo& info = infos[static_cast<std::size_t>(i)];
            info.nIdealSize = sizes[static_cast<std::size_t>(i)];
            // A size below the minimum would hide the pane altogether.
            info.nMinSize = std::min(info.nMinSize, info.nIdealSize);
        }
    };
    fit(m_pRowInfo, m_nRows, rowNeeds, rowFirm, available.cy, m_cySplitterGap);
    fit(m_pColInfo, m_nCols, colNeeds, colFirm, available.cx, m_cxSplitterGap);
    RecalcLayout();
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            if (auto* nested = dynamic_cast<CHiderWnd*>(GetPane(r, c)))
                nested->MakeReadable();
        }
    }
}

void CHiderWnd::OnSize(UINT type, int cx, int cy)
{
    CSplitterWnd::OnSize(type, cx, cy);
    // Only the outermost hider starts the pass; nested ones are reached by its recursion, after
    // their parents have been sized.
    if (!ParentHider())
        MakeReadable();
}

// --- Stored state ---

bool CHiderWnd::ApplyState(WINDOW_STATE_HIDER& record)
{
    auto anyShown = [](const std::array<BOOL, MAX>& hidden, int count) {
        for (int i = 0; i < std::min(count, MAX); ++i) {
            if (!hidden[static_cast<std::size_t>(i)])
                return true;
        }
        return false;
    };
    bool result = true;
    if (m_state.m_nColCount < 1 || !anyShown(record.colHidden, m_state.m_nColCount) || m_state.m_nRowCount < 1 ||
        !anyShown(record.rowHidden, m_state.m_nRowCount)) {
        m_state.SetDefaults(record);
        result = false;
    }
    auto toInfo = [](const WINDOW_STATE_SIZE& s) { return CRowColInfo{s.nMinSize, s.nIdealSize, s.nCurSize}; };
    for (int col = 0; col < m_nMaxCols; ++col) {
        const auto i = static_cast<std::size_t>(col);
        if (!record.colHidden[i]) {
            ShowColumn(col);
            // The size is written after ShowColumn because restoring puts the previously saved
            // size in that slot. In the hidden case the record likewise goes in after HideColumn,
            // which has just saved the current size there.
            if (const int k = ColumnToCurrent(col); k >= 0)
                m_pColInfo[static_cast<std::size_t>(k)] = toInfo(record.colInfo[i]);
        } else {
            HideColumn(col);
            m_savedColInfo[i] = toInfo(record.colInfo[i]);
        }
    }
    for (int row = 0; row < m_nMaxRows; ++row) {
        const auto i = static_cast<std::size_t>(row);
        if (!record.rowHidden[i]) {
            ShowRow(row);
            if (const int k = RowToCurrent(row); k >= 0)
                m_pRowInfo[static_cast<std::size_t>(k)] = toInfo(record.rowInfo[i]);
        } else {
            HideRow(row);
            m_savedRowInfo[i] = toInfo(record.rowInfo[i]);
        }
    }
    RecalcLayout();
    return result;
}

bool CHiderWnd::SaveState()
{
    WINDOW_STATE_HIDER record;
    auto toSize = [](const CRowColInfo& i) { return WINDOW_STATE_SIZE{i.nMinSize, i.nIdealSize, i.nCurSize}; };
    for (int col = 0; col < MAX; ++col) {
        const auto i = static_cast<std::size_t>(col);
        // The record is indexed by home position: a shown column takes its size from the packed
        // list, a hidden one from the saved list. Places beyond the splitter's own columns are
        // stored as hidden.
        const int k = col < m_nMaxCols ? ColumnToCurrent(col) : -1;
        record.colHidden[i] = k < 0 ? TRUE : FALSE;
        record.colInfo[i] = toSize(k < 0 ? m_savedColInfo[i] : m_pColInfo[static_cast<std::size_t>(k)]);
    }
    for (int row = 0; row < MAX; ++row) {
        const auto i = static_cast<std::size_t>(row);
        const int k = row < m_nMaxRows ? RowToCurrent(row) : -1;
        record.rowHidden[i] = k < 0 ? TRUE : FALSE;
        record.rowInfo[i] = toSize(k < 0 ? m_savedRowInfo[i] : m_pRowInfo[static_cast<std::size_t>(k)]);
    }
    return m_state.Save(record);
}

// --- Mouse ---

void CHiderWnd::OnLButtonDown(UINT flags, CPoint point)
{
    // Going straight to CWnd skips the splitter's own handling of the press, so no bar can be
    // dragged while locked.
    if (m_bLocked)
        CWnd::OnLButtonDown(flags, point);
    else
        CSplitterWnd::OnLButtonDown(flags, point);
}

void CHiderWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bLocked) {
        CSplitterWnd::OnMouseMove(flags, point);
        return;
    }
    // The cursor is reset by the locked branch of OnSetCursor, so the bars do not look as if they
    // could be dragged.
    OnSetCursor(point);
    CWnd::OnMouseMove(flags, point);
}

BOOL CHiderWnd::OnSetCursor(CPoint point)
{
    if (!m_bLocked)
        return CSplitterWnd::OnSetCursor(point);
    ResetCursor();
    return FALSE;
}

void KeepTableSizes(CHiderWnd& column, WINDOW_STATE_HIDER& record, std::span<const SIZE> tableSizes, int columnWidth)
{
    for (std::size_t row = 0; row < tableSizes.size() && row < record.rowInfo.size(); ++row) {
        const int height = static_cast<int>(tableSizes[row].cy);
        // Minimum, ideal and current size are all set to the table's height. The record alone does
        // not change the splitter, so it has to be applied with ApplyState afterwards, whereas the
        // readable size goes to the column at once.
        record.rowInfo[row] = WINDOW_STATE_SIZE{height, height, height};
        // A table without a height gets no need. The width is given as 0 because the column's
        // width comes from columnWidth, not from what a single table asks for.
        if (height > 0)
            column.SetReadableSize(static_cast<int>(row), 0, SIZE{0, height}, true);
    }
    record.colInfo[0] = WINDOW_STATE_SIZE{columnWidth, columnWidth, columnWidth};
}
