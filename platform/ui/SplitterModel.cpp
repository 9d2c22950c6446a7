/*
 * Works out where the panes and bars of a static splitter lie, with no window needed. Panes are
 * records found by an id that encodes row and column, and one table shared by the splitters maps a
 * pane to its holder, which is how a nested splitter finds its parent. Ideal sizes come from the
 * size records or a moved bar; RecalcLayout turns them and the client size into current sizes,
 * from which the pane and bar rectangles are derived. So SetupLayout, SetClientSize and
 * RecalcLayout have to run before the rectangles mean anything.
 */
#include "platform/ui/SplitterModel.h"

#include "platform/ui/Wnd.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Which splitter holds each pane (GUI thread).
std::unordered_map<const CWnd*, CSplitterModel*>& Holders()
{
    static std::unordered_map<const CWnd*, CSplitterModel*> holders;
    return holders;
}

// The bars and gaps of the splitter's own metrics.
constexpr int DEFAULT_SPLITTER = 6;
constexpr int DEFAULT_BORDER_SHARE = 1;
constexpr int DEFAULT_GAP = 6;
constexpr int DEFAULT_BORDER = 1;

// Where current index `index` starts and how wide it is along one side.
int StartOf(const std::vector<CRowColInfo>& infos, int index, int border, int gap)
{
    // With a border of 1, a gap of 6 and sizes 100 and 50, index 2 starts at 1 + 100 + 6 + 50 + 6
    // = 163. The index is not checked against the records, so callers keep it within their counts.
    int at = border;
    for (int i = 0; i < index; ++i)
        at += infos[static_cast<std::size_t>(i)].nCurSize + gap;
    return at;
}

} // namespace

// Hands out the space from the first entry on. With space 300, gap 6 and an ideal size of 100, the
// first of two entries gets 100 and the last 194; with space 80 the first gets 80 and the last 0.
// Entries past count keep their old current size.
void LayoutRowCol(std::vector<CRowColInfo>& infos, int count, int space, int gap)
{
    count = std::min(count, static_cast<int>(infos.size()));
    int left = std::max(space, 0);
    for (int i = 0; i < count; ++i) {
        CRowColInfo& info = infos[static_cast<std::size_t>(i)];
        if (i == count - 1) {
            info.nCurSize = left;
            break;
        }
        // An ideal size below the minimum collapses the entry to 0 rather than raising it to the
        // minimum; nIdealSize itself is kept, so a later layout judges it afresh.
        const int wanted = info.nIdealSize < info.nMinSize ? 0 : std::max(info.nIdealSize, 0);
        info.nCurSize = std::min(wanted, left);
        // The gap is taken off even after a collapsed entry, because StartOf also counts it there.
        // The floor at 0 keeps later sizes from going negative.
        left = std::max(left - info.nCurSize - gap, 0);
    }
}

CSplitterModel::CSplitterModel(CWnd* self)
    : m_cxSplitter(DEFAULT_SPLITTER), m_cySplitter(DEFAULT_SPLITTER), m_cxBorderShare(DEFAULT_BORDER_SHARE),
      m_cyBorderShare(DEFAULT_BORDER_SHARE), m_cxSplitterGap(DEFAULT_GAP), m_cySplitterGap(DEFAULT_GAP),
      m_cxBorder(DEFAULT_BORDER), m_cyBorder(DEFAULT_BORDER), m_pSelf(self)
{
}

// Takes this splitter out of the shared table on both sides, as holder of its panes and as a pane
// of its parent; a stale entry would lead FromPane to a destroyed splitter. The pane pointers
// serve only as keys here, so panes that are already gone do no harm.
CSplitterModel::~CSplitterModel()
{
    auto& holders = Holders();
    for (const Pane& pane : m_panes) {
        auto it = holders.find(pane.wnd);
        if (it != holders.end() && it->second == this)
            holders.erase(it);
    }
    if (CSplitterModel* parent = GetParentSplitter())
        parent->RemovePane(m_pSelf);
}

BOOL CSplitterModel::SetupLayout(int rows, int cols)
{
    // The maximum counts double as the set-up mark, so a second call fails and leaves the first
    // layout as it was.
    if (IsSetUp() || rows < 1 || cols < 1 || rows > MAX_PANES || cols > MAX_PANES)
        return FALSE;
    m_nRows = m_nMaxRows = rows;
    m_nCols = m_nMaxCols = cols;
    m_pRowInfo.assign(static_cast<std::size_t>(rows), CRowColInfo{});
    m_pColInfo.assign(static_cast<std::size_t>(cols), CRowColInfo{});
    return TRUE;
}

CSplitterModel::Pane* CSplitterModel::Find(const CWnd* pane)
{
    auto it = std::find_if(m_panes.begin(), m_panes.end(), [pane](const Pane& p) { return p.wnd == pane; });
    return it == m_panes.end() ? nullptr : &*it;
}

const CSplitterModel::Pane* CSplitterModel::Find(const CWnd* pane) const
{
    return const_cast<CSplitterModel*>(this)->Find(pane);
}

// Adding a known pane again refreshes its handle and id and shows it, without a second record. Ids
// are not checked for duplicates: FindPaneById then returns the pane that was added first.
void CSplitterModel::AddPane(CWnd* pane, UINT id)
{
    if (!pane || pane == m_pSelf)
        return;
    // The old holder lets go first, so that a pane has one record and one table entry at a time.
    if (CSplitterModel* holder = FromPane(pane); holder && holder != this)
        holder->RemovePane(pane);
    if (Pane* known = Find(pane)) {
        known->hwnd = pane->GetSafeHwnd();
        known->id = id;
        known->visible = true;
    } else {
        m_panes.push_back({pane, pane->GetSafeHwnd(), id, true});
    }
    Holders()[pane] = this;
    // Comes last because an override reads the pane's handle, id and visibility back from the
    // record.
    OnPaneChanged(pane);
}

void CSplitterModel::RemovePane(CWnd* pane)
{
    auto it = std::find_if(m_panes.begin(), m_panes.end(), [pane](const Pane& p) { return p.wnd == pane; });
    if (it == m_panes.end())
        return;
    m_panes.erase(it);
    auto& holders = Holders();
    // The entry goes only if it still names this splitter; one that names another holder stays.
    if (auto h = holders.find(pane); h != holders.end() && h->second == this)
        holders.erase(h);
    if (m_pActiveWindow == pane)
        m_pActiveWindow = nullptr;
}

CWnd* CSplitterModel::FindPaneById(UINT id) const
{
    // GetPaneId answers 0 for a window that is no pane, so 0 must not match a record.
    if (id == 0)
        return nullptr;
    for (const Pane& pane : m_panes) {
        if (pane.id == id)
            return pane.wnd;
    }
    return nullptr;
}

CWnd* CSplitterModel::GetPane(int row, int col) const
{
    // Without the limit a column of 16 would spill into the next row: (0, 16) gives the same id as
    // (1, 0). The current counts are not consulted, so a pane outside the laid-out part can still
    // be found.
    if (row < 0 || col < 0 || row >= MAX_PANES || col >= MAX_PANES)
        return nullptr;
    return FindPaneById(IdFromRowCol(row, col));
}

UINT CSplitterModel::GetPaneId(const CWnd* pane) const
{
    const Pane* p = Find(pane);
    return p ? p->id : 0;
}

void CSplitterModel::SetPaneId(CWnd* pane, UINT id)
{
    // An unchanged id sends no notice. Moving panes by renumbering takes effect on their places at
    // the next RecalcLayout.
    if (Pane* p = Find(pane); p && p->id != id) {
        p->id = id;
        OnPaneChanged(pane);
    }
}

HWND CSplitterModel::GetPaneHandle(const CWnd* pane) const
{
    const Pane* p = Find(pane);
    return p ? p->hwnd : nullptr;
}

void CSplitterModel::ShowPane(CWnd* pane, int cmdShow)
{
    const bool visible = cmdShow != SW_HIDE;
    if (Pane* p = Find(pane); p && p->visible != visible) {
        p->visible = visible;
        OnPaneChanged(pane);
    }
}

bool CSplitterModel::IsPaneVisible(const CWnd* pane) const
{
    const Pane* p = Find(pane);
    return p && p->visible;
}

CSplitterModel* CSplitterModel::FromPane(const CWnd* pane)
{
    auto& holders = Holders();
    auto it = holders.find(pane);
    return it == holders.end() ? nullptr : it->second;
}

void CSplitterModel::OnPaneChanged(CWnd*) {}

void CSplitterModel::SetClientSize(int cx, int cy)
{
    // Only stores the size; the caller runs RecalcLayout to apply it.
    m_sizeClient = SIZE{std::max(cx, 0), std::max(cy, 0)};
}

void CSplitterModel::RecalcLayout()
{
    // A size can arrive before the counts are fixed, and there is nothing to lay out then.
    if (!IsSetUp())
        return;
    LayoutRowCol(m_pColInfo, m_nCols, m_sizeClient.cx - 2 * m_cxBorder - (m_nCols - 1) * m_cxSplitterGap,
                 m_cxSplitterGap);
    LayoutRowCol(m_pRowInfo, m_nRows, m_sizeClient.cy - 2 * m_cyBorder - (m_nRows - 1) * m_cySplitterGap,
                 m_cySplitterGap);
}

// Reads the sizes of the last RecalcLayout, and right and bottom are exclusive. The counts are
// public and may be lowered, but must not exceed the number of size records, which are indexed by
// them.
RECT CSplitterModel::GetPaneRect(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return RECT{};
    RECT rect;
    rect.left = StartOf(m_pColInfo, col, m_cxBorder, m_cxSplitterGap);
    rect.top = StartOf(m_pRowInfo, row, m_cyBorder, m_cySplitterGap);
    rect.right = rect.left + m_pColInfo[static_cast<std::size_t>(col)].nCurSize;
    rect.bottom = rect.top + m_pRowInfo[static_cast<std::size_t>(row)].nCurSize;
    return rect;
}

RECT CSplitterModel::GetColumnBarRect(int col) const
{
    if (col < 0 || col >= m_nCols - 1)
        return RECT{};
    RECT rect;
    // The bar fills the gap after the column: with a border of 1, a first column of 100 and a gap
    // of 6 it runs from 101 up to, not including, 107. It spans the full client height, border
    // included.
    rect.left = StartOf(m_pColInfo, col, m_cxBorder, m_cxSplitterGap) + m_pColInfo[static_cast<std::size_t>(col)].nCurSize;
    rect.right = rect.left + m_cxSplitterGap;
    rect.top = 0;
    rect.bottom = m_sizeClient.cy;
    return rect;
}

RECT CSplitterModel::GetRowBarRect(int row) const
{
    if (row < 0 || row >= m_nRows - 1)
        return RECT{};
    RECT rect;
    rect.top = StartOf(m_pRowInfo, row, m_cyBorder, m_cySplitterGap) + m_pRowInfo[static_cast<std::size_t>(row)].nCurSize;
    rect.bottom = rect.top + m_cySplitterGap;
    rect.left = 0;
    rect.right = m_sizeClient.cx;
    return rect;
}

// Column and row bars are tested separately, so a point where two bars cross reports both. Either
// output may be null.
void CSplitterModel::HitTestBars(POINT point, int* colBar, int* rowBar) const
{
    auto inside = [point](const RECT& r) {
        return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
    };
    int col = -1;
    for (int c = 0; c < m_nCols - 1 && col < 0; ++c) {
        if (inside(GetColumnBarRect(c)))
            col = c;
    }
    int row = -1;
    for (int r = 0; r < m_nRows - 1 && row < 0; ++r) {
        if (inside(GetRowBarRect(r)))
            row = r;
    }
    if (colBar)
        *colBar = col;
    if (rowBar)
        *rowBar = row;
}

void CSplitterModel::MoveColumnBar(int col, int position)
{
    if (col < 0 || col >= m_nCols - 1)
        return;
    // The start depends only on the columns before this one, which the move leaves alone. A bar
    // moved to 151 after a column starting at 1 gives it an ideal size of 150; a position left of
    // the start gives 0.
    const int start = StartOf(m_pColInfo, col, m_cxBorder, m_cxSplitterGap);
    m_pColInfo[static_cast<std::size_t>(col)].nIdealSize = std::max(position - start, 0);
    RecalcLayout();
}

void CSplitterModel::MoveRowBar(int row, int position)
{
    if (row < 0 || row >= m_nRows - 1)
        return;
    const int start = StartOf(m_pRowInfo, row, m_cyBorder, m_cySplitterGap);
    m_pRowInfo[static_cast<std::size_t>(row)].nIdealSize = std::max(position - start, 0);
    // The call is virtual, so a splitter with a window moves its panes at once.
    RecalcLayout();
}

const CSplitterModel* CSplitterModel::Root() const
{
    const CSplitterModel* root = this;
    // Climbs from holder to holder and stops if the chain leads back to this splitter.
    for (const CSplitterModel* up = GetParentSplitter(); up && up != this; up = up->GetParentSplitter())
        root = up;
    return root;
}

CWnd* CSplitterModel::GetActiveWindow() const
{
    return Root()->m_pActiveWindow;
}

void CSplitterModel::SetActiveWindow(CWnd* wnd)
{
    // Stored at the root, so that nested splitters of one tree share a single active window.
    const_cast<CSplitterModel*>(Root())->m_pActiveWindow = wnd;
}
