// The hideable splitter on its layout alone (no windows): the edge cases of
// hiding, showing, collapsing and restoring, and random sequences on a
// three-level tree that must keep the splitter's numbering whole.

#include "display/frames/HiderWnd.h"

#include "platform/ui/Input.h"
#include "tests/display/frames/HiderTestSupport.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using hidertest::ShownColumns;
using hidertest::ShownRows;

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;

UINT Id(int row, int col)
{
    return CSplitterModel::IdFromRowCol(row, col);
}

// root 1 x 3: a (3 x 1, holding aa 1 x 2 in its row 1), r1, b (2 x 1).
struct Tree {
    CHiderWnd root{TRUE};
    CHiderWnd a{TRUE};
    CHiderWnd aa{TRUE};
    CHiderWnd b{TRUE};
    CWnd a0, a2, aa0, aa1, r1, b0, b1;

    Tree()
    {
        root.CreateHider(nullptr, 1, 3, CHILD, AFX_IDW_PANE_FIRST);
        a.CreateHider(&root, 3, 1, CHILD, Id(0, 0));
        aa.CreateHider(&a, 1, 2, CHILD, Id(1, 0));
        b.CreateHider(&root, 2, 1, CHILD, Id(0, 2));
        a.AttachPane(&a0, 0, 0);
        a.AttachPane(&a2, 2, 0);
        aa.AttachPane(&aa0, 0, 0);
        aa.AttachPane(&aa1, 0, 1);
        root.AttachPane(&r1, 0, 1);
        b.AttachPane(&b0, 0, 0);
        b.AttachPane(&b1, 1, 0);
        root.SetClientSize(900, 600);
        for (CHiderWnd* h : Hiders())
            h->RecalcLayout();
    }
    std::vector<CHiderWnd*> Hiders() { return {&root, &a, &aa, &b}; }
    std::vector<CWnd*> Leaves() { return {&a0, &a2, &aa0, &aa1, &r1, &b0, &b1}; }
    std::vector<CWnd*> Panes() { return {&a0, &a2, &aa0, &aa1, &r1, &b0, &b1, &a, &aa, &b}; }
};

// A lone hider of one row and `cols` plain panes.
struct Row {
    explicit Row(int cols, BOOL collapse = TRUE) : hider(collapse), panes(static_cast<std::size_t>(cols))
    {
        hider.CreateHider(nullptr, 1, cols, CHILD, AFX_IDW_PANE_FIRST);
        for (int c = 0; c < cols; ++c)
            hider.AttachPane(&panes[static_cast<std::size_t>(c)], 0, c);
    }
    CHiderWnd hider;
    std::vector<CWnd> panes;
};

// The numbering of one hider: counts match the hidden flags, every pane of
// a shown row and column carries the id of its current place and is
// visible, every other pane carries 0 and is hidden, and the current places
// find their panes.
void ExpectWhole(const CHiderWnd& h, const std::string& name)
{
    int rows = 0;
    int cols = 0;
    for (int r = 0; r < h.m_nMaxRows; ++r)
        rows += h.IsRowShown(r) ? 1 : 0;
    for (int c = 0; c < h.m_nMaxCols; ++c)
        cols += h.IsColumnShown(c) ? 1 : 0;
    EXPECT_EQ(h.m_nRows, rows) << name;
    EXPECT_EQ(h.m_nCols, cols) << name;
    EXPECT_GE(h.m_nRows, 1) << name;
    EXPECT_GE(h.m_nCols, 1) << name;
    for (int r = 0; r < h.m_nMaxRows; ++r) {
        for (int c = 0; c < h.m_nMaxCols; ++c) {
            CWnd* pane = h.GetHomePane(r, c);
            if (!pane)
                continue;
            if (h.IsRowShown(r) && h.IsColumnShown(c)) {
                const int cr = h.RowToCurrent(r);
                const int cc = h.ColumnToCurrent(c);
                EXPECT_EQ(h.GetPaneId(pane), Id(cr, cc)) << name << " pane " << r << "," << c;
                EXPECT_EQ(h.GetPane(cr, cc), pane) << name;
                EXPECT_TRUE(h.IsPaneVisible(pane)) << name;
            } else {
                EXPECT_EQ(h.GetPaneId(pane), 0u) << name << " pane " << r << "," << c;
                EXPECT_FALSE(h.IsPaneVisible(pane)) << name;
            }
        }
    }
}

void ExpectWhole(Tree& t)
{
    const char* names[] = {"root", "a", "aa", "b"};
    int i = 0;
    for (CHiderWnd* h : t.Hiders())
        ExpectWhole(*h, names[i++]);
}

struct HiderCase {
    const char* name;
    std::function<void(Tree&)> act;
    std::function<void(Tree&)> check;
};

void PrintTo(const HiderCase& c, std::ostream* os)
{
    *os << c.name;
}

class HiderCases : public testing::TestWithParam<HiderCase> {};

TEST_P(HiderCases, KeepsTheNumberingWhole)
{
    Tree t;
    GetParam().act(t);
    GetParam().check(t);
    ExpectWhole(t);
}

const HiderCase kCases[] = {
    {"HidingTheLastColumnOfANestedHiderHidesItsRowInTheParent",
     [](Tree& t) {
         t.aa.HideColumn(0);
         t.aa.HideColumn(1);
     },
     [](Tree& t) {
         EXPECT_EQ(ShownColumns(t.aa), std::vector<int>{1});
         EXPECT_FALSE(t.a.IsRowShown(1));
         EXPECT_TRUE(t.aa.IsCollapsed());
         EXPECT_FALSE(t.aa.IsPaneShown(&t.aa0));
         EXPECT_FALSE(t.aa.IsPaneShown(&t.aa1));
         EXPECT_TRUE(t.aa.IsPaneShown(&t.a0));
     }},
    {"InAParentOfOneRowTheCollapseHidesTheColumn",
     [](Tree& t) {
         t.b.HideRow(0);
         t.b.HideRow(1);
     },
     [](Tree& t) {
         EXPECT_EQ(ShownRows(t.b), std::vector<int>{1});
         EXPECT_EQ(ShownColumns(t.root), (std::vector<int>{0, 1}));
         EXPECT_FALSE(t.b.IsPaneShown(&t.b1));
     }},
    {"ShowingAnotherColumnOfACollapsedHiderMakesItTheOnlyOneAndReopens",
     [](Tree& t) {
         t.aa.HideColumn(0);
         t.aa.HideColumn(1);
         t.aa.ShowColumn(0);
     },
     [](Tree& t) {
         EXPECT_EQ(ShownColumns(t.aa), std::vector<int>{0});
         EXPECT_TRUE(t.a.IsRowShown(1));
         EXPECT_FALSE(t.aa.IsCollapsed());
         EXPECT_TRUE(t.aa.IsPaneShown(&t.aa0));
     }},
    {"ShowingTheOneShownColumnOfACollapsedHiderOnlyReopensIt",
     [](Tree& t) {
         t.aa.HideColumn(0);
         t.aa.HideColumn(1);
         t.aa.ShowColumn(1);
     },
     [](Tree& t) {
         EXPECT_EQ(ShownColumns(t.aa), std::vector<int>{1});
         EXPECT_TRUE(t.a.IsRowShown(1));
         EXPECT_TRUE(t.aa.IsPaneShown(&t.aa1));
     }},
    {"TogglingAPaneHiddenByACollapseShowsIt",
     [](Tree& t) {
         t.aa.HideColumn(0);
         t.aa.HideColumn(1);
         t.root.TogglePane(&t.aa1);
     },
     [](Tree& t) { EXPECT_TRUE(t.root.IsPaneShown(&t.aa1)); }},
    {"TogglingAShownPaneHidesIt", [](Tree& t) { t.root.TogglePane(&t.a2); },
     [](Tree& t) {
         EXPECT_FALSE(t.a.IsRowShown(2));
         EXPECT_FALSE(t.root.IsPaneShown(&t.a2));
         EXPECT_TRUE(t.root.IsPaneShown(&t.a0));
     }},
    {"AHiderWithoutCollapseKeepsItsLastColumn",
     [](Tree&) {},
     [](Tree&) {
         Row row(1, FALSE);
         row.hider.HideColumn(0);
         EXPECT_EQ(ShownColumns(row.hider), std::vector<int>{0});
         EXPECT_EQ(row.hider.m_nCols, 1);
     }},
    {"OutOfRangeAndRepeatedRequestsChangeNothing",
     [](Tree& t) {
         t.a.HideRow(-1);
         t.a.HideRow(3);
         t.a.ShowRow(16);
         t.root.HideColumn(1);
         t.root.HideColumn(1);
         t.root.ShowColumn(0);
         t.root.TogglePane(nullptr);
     },
     [](Tree& t) {
         EXPECT_EQ(ShownRows(t.a), (std::vector<int>{0, 1, 2}));
         EXPECT_EQ(ShownColumns(t.root), (std::vector<int>{0, 2}));
         EXPECT_FALSE(t.root.ShowOnly(1, 0));
     }},
    {"ShowOnlyLeavesOnePaneAtTheFirstPlace", [](Tree& t) { EXPECT_TRUE(t.root.ShowOnly(0, 2)); },
     [](Tree& t) {
         EXPECT_EQ(t.root.m_nCols, 1);
         EXPECT_EQ(t.root.m_nRows, 1);
         EXPECT_EQ(t.root.GetPaneId(&t.b), Id(0, 0));
         EXPECT_EQ(t.root.GetPane(0, 0), &t.b);
         EXPECT_FALSE(t.root.IsPaneShown(&t.a0));
         EXPECT_TRUE(t.root.IsPaneShown(&t.b1));
     }},
    // A hider that collapsed inside a hider that then collapsed itself: the
    // show reopens both, so the pane it shows can be seen.
    {"ReopeningACollapsedHiderReopensEveryEnclosingCollapse",
     [](Tree& t) {
         t.a.HideRow(2);
         t.aa.HideColumn(0);
         t.aa.HideColumn(1); // aa collapses into a
         t.a.HideRow(0);     // a's last row: a collapses into root
         ASSERT_TRUE(t.aa.IsCollapsed());
         ASSERT_TRUE(t.a.IsCollapsed());
         t.aa.ShowColumn(0);
     },
     [](Tree& t) {
         EXPECT_TRUE(t.root.IsPaneShown(&t.aa0));
         EXPECT_TRUE(t.root.IsColumnShown(0));
         EXPECT_TRUE(t.a.IsRowShown(1));
         EXPECT_FALSE(t.a.IsCollapsed());
     }},
    {"ShowRowAndToggleReopenEveryEnclosingCollapseToo",
     [](Tree& t) {
         t.b.HideRow(0);
         t.b.HideRow(1); // b collapses into root
         t.root.HideColumn(1);
         t.root.HideColumn(0);
         t.root.TogglePane(&t.b0);
     },
     [](Tree& t) {
         EXPECT_TRUE(t.root.IsPaneShown(&t.b0));
         EXPECT_EQ(ShownRows(t.b), std::vector<int>{0});
     }},
    // ShowOnly hides the other columns; a hider in one of them is not
    // collapsed, and showing inside it never brings that column back.
    {"AHiderHiddenByShowOnlyIsNotCollapsed",
     [](Tree& t) {
         t.aa.HideColumn(1);
         t.root.ShowOnly(0, 2);
         t.aa.ShowColumn(1);
         t.root.TogglePane(&t.a0);
     },
     [](Tree& t) {
         EXPECT_EQ(ShownColumns(t.root), std::vector<int>{2});
         EXPECT_EQ(ShownColumns(t.aa), (std::vector<int>{0, 1}));
         EXPECT_FALSE(t.aa.IsCollapsed());
         EXPECT_FALSE(t.a.IsRowShown(0));
         EXPECT_FALSE(t.root.IsPaneShown(&t.aa1));
     }},
};

INSTANTIATE_TEST_SUITE_P(Hider, HiderCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HiderCase>& info) { return std::string(info.param.name); });

TEST(HiderWndTest, HidingAndShowingAColumnGivesBackItsSizeAndTheIdsToItsRight)
{
    Row row(4);
    row.hider.SetClientSize(800, 300);
    for (int c = 0; c < 4; ++c)
        row.hider.m_pColInfo[static_cast<std::size_t>(c)] = CRowColInfo{10 + c, 150 + 10 * c, 0};
    row.hider.RecalcLayout();
    const std::vector<CRowColInfo> before = row.hider.m_pColInfo;

    row.hider.HideColumn(1);
    EXPECT_EQ(row.hider.GetPaneId(&row.panes[2]), Id(0, 1));
    EXPECT_EQ(row.hider.GetPaneId(&row.panes[3]), Id(0, 2));
    EXPECT_EQ(row.hider.m_pColInfo[1].nIdealSize, 170);

    row.hider.ShowColumn(1);
    EXPECT_EQ(row.hider.m_pColInfo, before);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(row.hider.GetPaneId(&row.panes[static_cast<std::size_t>(c)]), Id(0, c));
}

TEST(HiderWndTest, HidingTheActiveColumnActivatesTheNextShownOrTheNearestBefore)
{
    Row row(3);
    row.hider.SetActiveWindow(&row.panes[1]);
    row.hider.HideColumn(1);
    EXPECT_EQ(row.hider.GetActiveWindow(), &row.panes[2]);
    row.hider.HideColumn(2);
    EXPECT_EQ(row.hider.GetActiveWindow(), &row.panes[0]);
}

TEST(HiderWndTest, TheActivePaneOfANestedHiderIsFoundThroughItsEnclosingPane)
{
    Tree t;
    t.root.SetActiveWindow(&t.aa1);
    int row = 9;
    int col = 9;
    EXPECT_EQ(t.root.GetActivePane(&row, &col), &t.aa1);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(t.b.GetActivePane(&row, &col), nullptr);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(col, -1);
}

TEST(HiderWndTest, AfterShowOnlyShowingTheOthersGivesBackTheirSizes)
{
    Row row(3);
    row.hider.SetClientSize(700, 200);
    for (int c = 0; c < 3; ++c)
        row.hider.m_pColInfo[static_cast<std::size_t>(c)] = CRowColInfo{0, 100 + 50 * c, 0};
    row.hider.RecalcLayout();
    const std::vector<CRowColInfo> before = row.hider.m_pColInfo;
    row.hider.ShowOnly(0, 1);
    EXPECT_EQ(row.hider.GetPaneId(&row.panes[1]), Id(0, 0));
    row.hider.ShowColumn(0);
    row.hider.ShowColumn(2);
    EXPECT_EQ(row.hider.m_pColInfo, before);
}

TEST(HiderWndTest, EqualizeSharesTheAvailableSizeAndRaisesItToAMinimum)
{
    Row row(3);
    // 300 pixels for the panes once the two gaps and the border are taken.
    row.hider.SetClientSize(300 + 2 * row.hider.m_cxSplitterGap + 2 * row.hider.m_cxBorder, 200);
    row.hider.RecalcLayout();
    row.hider.EqualizeSizes();
    for (const CRowColInfo& info : row.hider.m_pColInfo)
        EXPECT_EQ(info.nIdealSize, 100);

    row.hider.m_pColInfo[1].nMinSize = 120;
    row.hider.EqualizeSizes();
    EXPECT_EQ(row.hider.m_pColInfo[0].nIdealSize, 100);
    EXPECT_EQ(row.hider.m_pColInfo[1].nIdealSize, 120);
    EXPECT_EQ(row.hider.m_pColInfo[2].nIdealSize, 120);
}

// aa0 lies two splitters deep below the root, hidden in both: its column in
// aa and aa's row in a (which never had a height). Toggled within the root,
// it shows with both splitters open, and a shares out its rows unless it is
// one that keeps its sizes; the root's own columns stay the owner's.
TEST(HiderWndTest, APaneHiddenTwoSplittersDeepShowsWithItsSplittersAndGetsRoom)
{
    struct Case {
        CHiderWnd::Reopen reopen;
        bool aFixed;
        std::vector<int> aaColumns;
    };
    const Case cases[] = {
        {CHiderWnd::Reopen::Alone, false, {0}},
        {CHiderWnd::Reopen::AsLeft, false, {0, 1}},
        {CHiderWnd::Reopen::AsLeft, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alone " << (c.reopen == CHiderWnd::Reopen::Alone) << " fixed " << c.aFixed);
        Tree t;
        t.a.m_pRowInfo = {CRowColInfo{0, 300, 300}, CRowColInfo{0, 0, 0}, CRowColInfo{0, 300, 300}};
        t.a.RecalcLayout();
        t.aa.HideColumn(0);
        t.a.HideRow(1);
        ASSERT_FALSE(t.aa.IsCollapsed());
        const std::vector<const CHiderWnd*> fixed = c.aFixed ? std::vector<const CHiderWnd*>{&t.a}
                                                             : std::vector<const CHiderWnd*>{};

        t.root.ToggleWithin(&t.aa0, c.reopen, fixed);
        EXPECT_TRUE(t.root.IsPaneShown(&t.aa0));
        EXPECT_EQ(ShownColumns(t.aa), c.aaColumns);
        EXPECT_EQ(ShownRows(t.a), (std::vector<int>{0, 1, 2}));
        const int room = t.a.m_pRowInfo[1].nIdealSize;
        if (c.aFixed) {
            EXPECT_EQ(room, 0);
        } else {
            EXPECT_GT(room, 100);
            EXPECT_EQ(t.a.m_pRowInfo[0].nIdealSize, room);
            EXPECT_EQ(t.a.m_pRowInfo[2].nIdealSize, room);
        }
        ExpectWhole(t);

        // Shown within the root: the next toggle hides it.
        t.root.ToggleWithin(&t.aa0, c.reopen, fixed);
        EXPECT_FALSE(t.root.IsPaneShown(&t.aa0));
        ExpectWhole(t);
    }

    // A column the root leaves out stays out; the splitters below it open.
    Tree t;
    t.aa.HideColumn(0);
    t.a.HideRow(1);
    t.root.ShowOnly(0, 2);
    t.root.ToggleWithin(&t.aa0, CHiderWnd::Reopen::Alone, {});
    EXPECT_EQ(ShownColumns(t.root), std::vector<int>{2});
    EXPECT_TRUE(t.a.IsRowShown(1));
    EXPECT_TRUE(t.root.IsShownWithin(&t.aa0));
    EXPECT_FALSE(t.root.IsPaneShown(&t.aa0));
    ExpectWhole(t);
}

// A column of three rows: a table (p0), a row of two charts (inner), a
// table (p2); `height` pixels for the rows once gaps and borders are taken.
struct ReadableColumn {
    CHiderWnd outer;
    CHiderWnd inner;
    CWnd p0, p2, c0, c1;

    explicit ReadableColumn(int height, bool firmTables = false)
    {
        outer.CreateHider(nullptr, 3, 1, CHILD, AFX_IDW_PANE_FIRST);
        inner.CreateHider(&outer, 1, 2, CHILD, Id(1, 0));
        outer.AttachPane(&p0, 0, 0);
        outer.AttachPane(&p2, 2, 0);
        inner.AttachPane(&c0, 0, 0);
        inner.AttachPane(&c1, 0, 1);
        outer.SetReadableSize(0, 0, SIZE{0, 60}, firmTables);
        outer.SetReadableSize(2, 0, SIZE{0, 60}, firmTables);
        inner.SetReadableSize(0, 0, SIZE{150, 200});
        inner.SetReadableSize(0, 1, SIZE{150, 200});
        outer.SetClientSize(400 + 2 * outer.m_cxBorder,
                            height + 2 * outer.m_cySplitterGap + 2 * outer.m_cyBorder);
    }
    // The sizes the rows get, the last one what is left.
    std::vector<int> Rows()
    {
        outer.RecalcLayout();
        std::vector<int> rows;
        for (int r = 0; r < outer.m_nRows; ++r)
            rows.push_back(outer.m_pRowInfo[static_cast<std::size_t>(r)].nCurSize);
        return rows;
    }
};

TEST(HiderWndTest, AShownPaneGetsTheRoomItNeedsFromTheOthersAsFarAsThereIsRoom)
{
    struct Case {
        const char* name;
        int height;
        bool firmTables;
        std::vector<int> ideals; // rows 0 and 1; row 2 takes the rest
        std::vector<int> rows;   // after MakeReadable
    };
    // The charts' row needs 202 (the charts and the inner borders); the
    // layout leaves the rows 12 pixels less than asked (two gaps).
    const Case cases[] = {
        // 162 short: taken from 300 and 248 in proportion to what each has
        // over its 60 (240 : 188), the rounding from the first.
        {"squeezed charts", 600, false, {300, 40}, {209, 202, 177}},
        {"squeezed charts beside firm tables", 600, true, {300, 40}, {209, 202, 177}},
        {"every row readable: nothing moves", 600, false, {100, 250}, {100, 250, 238}},
        // 322 needed, 162 there: each its share by its need, or the tables
        // theirs and the charts what is left.
        {"a frame without the room", 174, false, {150, 10}, {30, 102, 30}},
        {"a frame without the room beside firm tables", 174, true, {150, 10}, {60, 42, 60}},
        // Less than the tables need: the first whole, the second cut.
        {"a frame lower than the firm tables", 112, true, {30, 50}, {60, 0, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadableColumn col(c.height, c.firmTables);
        col.outer.m_pRowInfo[0].nIdealSize = c.ideals[0];
        col.outer.m_pRowInfo[1].nIdealSize = c.ideals[1];
        const std::vector<int> before = col.Rows();
        col.outer.MakeReadable();
        const std::vector<int> after = col.Rows();
        int total = 0, totalBefore = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            total += after[i];
            totalBefore += before[i];
        }
        EXPECT_EQ(total, totalBefore) << "the room is shared, not made";
        EXPECT_EQ(after, c.rows);
    }

    // The charts' row needs the widest of them; its columns get theirs.
    ReadableColumn col(600);
    EXPECT_EQ(col.inner.GetReadableSize().cy, 200 + 2 * col.inner.m_cyBorder);
    EXPECT_EQ(col.outer.GetReadableSize().cy,
              60 + 60 + col.inner.GetReadableSize().cy + 4 * col.outer.m_cySplitterGap + 2 * col.outer.m_cyBorder);
    col.inner.m_pColInfo[0].nIdealSize = 380;
    col.outer.MakeReadable();
    EXPECT_LE(col.inner.m_pColInfo[0].nIdealSize, col.inner.GetAvailableSize().cx - 150);
    EXPECT_GE(col.inner.m_pColInfo[0].nIdealSize, 150);

    // A hidden row needs nothing: the charts keep what the tables leave.
    ReadableColumn hidden(600);
    hidden.outer.HideRow(1);
    EXPECT_EQ(hidden.outer.GetReadableSize().cy, 120 + 2 * hidden.outer.m_cySplitterGap + 2 * hidden.outer.m_cyBorder);
}

TEST(HiderWndTest, ThinBarsOnAndOffGiveBackTheMetrics)
{
    Row row(2);
    const std::array<int, 6> before = {row.hider.m_cxSplitter,    row.hider.m_cySplitter,
                                       row.hider.m_cxBorderShare, row.hider.m_cyBorderShare,
                                       row.hider.m_cxSplitterGap, row.hider.m_cySplitterGap};
    row.hider.SetThinBars(TRUE);
    EXPECT_EQ(row.hider.m_cxSplitterGap, 3);
    EXPECT_EQ(row.hider.m_cxBorderShare, 0);
    row.hider.SetThinBars(FALSE);
    const std::array<int, 6> after = {row.hider.m_cxSplitter,    row.hider.m_cySplitter,
                                      row.hider.m_cxBorderShare, row.hider.m_cyBorderShare,
                                      row.hider.m_cxSplitterGap, row.hider.m_cySplitterGap};
    EXPECT_EQ(after, before);
}

TEST(HiderWndTest, ARecordShowingNoColumnAppliesTheDefaults)
{
    Row row(3);
    WINDOW_STATE_HIDER record;
    record.colHidden = {TRUE, TRUE, TRUE};
    EXPECT_FALSE(row.hider.ApplyState(record));
    EXPECT_EQ(ShownColumns(row.hider), std::vector<int>{0});
    EXPECT_EQ(row.hider.m_pColInfo[0].nIdealSize, 100);
    EXPECT_EQ(row.hider.m_savedColInfo[2].nIdealSize, 100);
    ExpectWhole(row.hider, "row");
}

// Random hides, shows, toggles and ShowOnly on the tree: the numbering stays
// whole at every step, and the saved states applied to a fresh tree give
// back what was shown.
TEST(HiderWndTest, RandomSequencesKeepTheNumberingAndSurviveSaveAndApply)
{
    for (unsigned seed : {1u, 7u, 42u, 2024u}) {
        testsupport::TempDir dir;
        const std::string file = dir.File("state.ini");
        auto bind = [&file](Tree& t) {
            const char* sections[] = {"Root", "A", "AA", "B"};
            int i = 0;
            for (CHiderWnd* h : t.Hiders()) {
                h->m_state.m_strFileName = file;
                h->m_state.m_strSection = std::string("Wnd State Test ") + sections[i++];
            }
        };
        Tree t;
        bind(t);
        std::mt19937 random(seed);
        auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 300; ++step) {
            CHiderWnd* h = t.Hiders()[static_cast<std::size_t>(pick(4))];
            CWnd* pane = t.Panes()[static_cast<std::size_t>(pick(10))];
            switch (pick(8)) {
            case 0: h->HideColumn(pick(h->m_nMaxCols)); break;
            case 1: h->HideRow(pick(h->m_nMaxRows)); break;
            case 2: h->ShowColumn(pick(h->m_nMaxCols)); break;
            case 3: h->ShowRow(pick(h->m_nMaxRows)); break;
            case 4: h->TogglePane(pane); break;
            case 5: h->HideInParent(pane); break;
            case 6: h->ShowInParent(pane); break;
            default:
                if (pick(4) == 0)
                    h->ShowOnly(pick(h->m_nMaxRows), pick(h->m_nMaxCols));
                break;
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            ExpectWhole(t);
            if (testing::Test::HasFailure())
                return;
        }
        for (CHiderWnd* h : t.Hiders())
            ASSERT_TRUE(h->SaveState());

        Tree fresh;
        bind(fresh);
        for (CHiderWnd* h : {&fresh.aa, &fresh.a, &fresh.b, &fresh.root}) {
            WINDOW_STATE_HIDER record;
            h->m_state.SetDefaults(record);
            h->m_state.SetCached(record);
            ASSERT_TRUE(h->m_state.Load(record));
            EXPECT_TRUE(h->ApplyState(record));
        }
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(ShownColumns(*fresh.Hiders()[i]), ShownColumns(*t.Hiders()[i])) << "seed " << seed;
            EXPECT_EQ(ShownRows(*fresh.Hiders()[i]), ShownRows(*t.Hiders()[i])) << "seed " << seed;
        }
        ExpectWhole(fresh);
    }
}

} // namespace

namespace {

// On screen: the panes sit at their layout places, and a drag on the bar
// moves it unless the hider is locked.
TEST(HiderWndWindowTest, PanesFollowTheLayoutAndTheBarDragsUnlessLocked)
{
    testsupport::WidgetWnd parent;
    parent.GetWidget()->resize(600, 300);
    parent.ShowWindow(SW_SHOW);
    CHiderWnd hider(TRUE);
    ASSERT_TRUE(hider.CreateHider(&parent, 1, 2, CHILD, AFX_IDW_PANE_FIRST));
    auto view = [] { return new CView; };
    ASSERT_TRUE(hider.CreateView(0, 0, view, SIZE{200, 100}, nullptr));
    ASSERT_TRUE(hider.CreateView(0, 1, view, SIZE{0, 0}, nullptr));
    hider.MoveWindow(0, 0, 600, 300);
    CWnd* left = hider.GetPane(0, 0);
    CWnd* right = hider.GetPane(0, 1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetDlgCtrlID(), Id(0, 0));
    RECT rect{};
    left->GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 200);

    const RECT bar = hider.GetColumnBarRect(0);
    auto drag = [&](int from, int to) {
        hider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 50));
        hider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 50));
        hider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to, 50));
    };
    drag(bar.left + 1, bar.left + 81);
    EXPECT_EQ(hider.m_pColInfo[0].nIdealSize, 280);
    left->GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 280);

    hider.m_bLocked = TRUE;
    const RECT moved = hider.GetColumnBarRect(0);
    drag(moved.left + 1, moved.left - 99);
    EXPECT_EQ(hider.m_pColInfo[0].nIdealSize, 280);

    // Hidden panes are hidden windows, and renumbered ones carry their ids.
    hider.HideColumn(0);
    EXPECT_FALSE(left->IsWindowVisible());
    EXPECT_EQ(left->GetDlgCtrlID(), 0u);
    EXPECT_EQ(right->GetDlgCtrlID(), Id(0, 0));
    hider.ShowColumn(0);
    EXPECT_TRUE(left->IsWindowVisible());
    EXPECT_EQ(right->GetDlgCtrlID(), Id(0, 1));
}

} // namespace
