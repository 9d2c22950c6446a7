/*
 * The first test checks the list control on its own: how indexes are clamped or refused and how
 * texts move with their columns. The others put it in a view and listen to the signals of the Qt
 * model behind the table. Changes to the list gather until events are processed and then go out
 * together, so the tests make their changes, run the event loop briefly and only then look at the
 * signals.
 */
#include "platform/ui/ListCtrl.h"

#include "tests/support/gui/GuiTest.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

TEST(ListCtrlTest, ColumnsAndRowsHoldTheirTexts)
{
    CListCtrl list;
    EXPECT_EQ(list.InsertColumn(0, "A", LVCFMT_LEFT, 40), 0);
    EXPECT_EQ(list.InsertColumn(5, "C", LVCFMT_RIGHT, 30), 1); // past the end: appended
    // Inserting at 1 pushes "C" from index 1 to 2. A negative index is refused with -1 and adds
    // nothing, so three columns remain.
    EXPECT_EQ(list.InsertColumn(1, "B"), 1);
    EXPECT_EQ(list.InsertColumn(-1, "X"), -1);
    ASSERT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnHeading(2), "C");
    EXPECT_EQ(list.GetColumnFormat(2), LVCFMT_RIGHT);

    EXPECT_EQ(list.InsertItem(0, "r0"), 0);
    // Rows are clamped like columns: 9 is past the end, so the row is appended as 1.
    EXPECT_EQ(list.InsertItem(9, "r1"), 1);
    EXPECT_TRUE(list.SetItemText(1, 2, "r1c2"));
    // Row 2 and column 3 are the first indexes past the end. Writing there fails, and reading
    // outside gives an empty text.
    EXPECT_FALSE(list.SetItemText(2, 0, "no row"));
    EXPECT_FALSE(list.SetItemText(0, 3, "no column"));
    EXPECT_EQ(list.GetItemText(0, 0), "r0");
    EXPECT_EQ(list.GetItemText(5, 5), "");

    // The texts move left with their columns, so what was in column 2 of row 1 is now found in
    // column 1.
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.GetItemText(1, 1), "r1c2");
    EXPECT_FALSE(list.DeleteColumn(7));
    // Only the rows go; the two columns left after the deletion stay.
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 2);
}

struct SignalCounts {
    int resets = 0;
    int dataChanged = 0;
    int headers = 0;
};

TEST(ListViewTest, ARefillReachesTheScreenInOneChangeSignal)
{
    testsupport::WidgetWnd parent;
    auto* view = new CListView;
    ASSERT_TRUE(view->Create(&parent, 1, nullptr));
    QTableView* table = view->GetTableView();
    ASSERT_NE(table, nullptr);
    QAbstractItemModel* model = table->model();
    SignalCounts counts;
    // Connected before the first column is inserted, so the counts cover the whole fill.
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++counts.resets; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++counts.dataChanged; });
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, [&] { ++counts.headers; });

    CListCtrl& list = view->GetListCtrl();
    // Each column gets its own width, 40 plus its index, so that column 3 can be checked for 43
    // and column 18 against 58.
    for (int c = 0; c < 19; ++c)
        list.InsertColumn(c, "C" + std::to_string(c), LVCFMT_LEFT, 40 + c);
    list.SetColumnHeading(18, "A heading far wider than its column");
    for (int r = 0; r < 30; ++r)
        list.InsertItem(r, std::to_string(r + 1));
    list.SetExtendedStyle(LVS_EX_GRIDLINES);
    testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
    // The 19 columns, the heading and the 30 rows were all inserted before events ran, so they end
    // in a single reset.
    EXPECT_EQ(counts.resets, 1);
    EXPECT_EQ(model->rowCount(), 30);
    EXPECT_EQ(model->columnCount(), 19);
    EXPECT_EQ(table->horizontalHeader()->sectionSize(3), 43);
    // A heading is never cut: its column widens to it.
    EXPECT_GT(table->horizontalHeader()->sectionSize(18), 58);
    EXPECT_GE(table->horizontalHeader()->sectionSize(18),
              table->fontMetrics().horizontalAdvance("A heading far wider than its column"));
    EXPECT_TRUE(table->showGrid());

    counts = {};
    // Column 0 already holds the row numbers and is left out. The 30 * 18 = 540 writes must arrive
    // as one signal.
    for (int r = 0; r < 30; ++r)
        for (int c = 1; c < 19; ++c)
            list.SetItemText(r, c, std::to_string(r * c));
    testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.dataChanged, 1);
    EXPECT_EQ(model->data(model->index(29, 18)).toString().toStdString(), std::to_string(29 * 18));

    // Texts written again unchanged signal nothing.
    counts = {};
    list.SetItemText(29, 18, std::to_string(29 * 18));
    testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(counts.dataChanged + counts.resets + counts.headers, 0);

    list.SetColumnHeading(1, "Range (m)");
    testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Range (m)");
    parent.DestroyWindow();
}

// The view repaints only what a refill changed: the cells whose texts
// differ and the headings that differ, nothing for texts written again.
TEST(ListViewTest, OnlyTheCellsAndHeadingsWhoseTextsChangedAreSignalled)
{
    testsupport::WidgetWnd parent;
    auto* view = new CListView;
    ASSERT_TRUE(view->Create(&parent, 1, nullptr));
    QAbstractItemModel* model = view->GetTableView()->model();
    CListCtrl& list = view->GetListCtrl();
    for (int c = 0; c < 19; ++c)
        list.InsertColumn(c, "C" + std::to_string(c), LVCFMT_LEFT, 40);
    for (int r = 0; r < 30; ++r)
        list.InsertItem(r, std::to_string(r + 1));
    // Lets the reset from the first fill go out before the handlers below are connected, so that
    // resets can be expected to stay 0.
    testsupport::ProcessEventsFor(std::chrono::milliseconds(20));

    // A set, because ranges may come in any number and order. One unchanged cell inside a range
    // that is too large is enough to make the comparison fail.
    std::set<std::pair<int, int>> signalled;
    // A vector keeps order and repeats, so the headings of a case must be listed in ascending
    // order and be signalled once each.
    std::vector<int> headings;
    int resets = 0;
    // Both corners belong to the range, hence <= in the loops.
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int r = from.row(); r <= to.row(); ++r)
            for (int c = from.column(); c <= to.column(); ++c)
                signalled.emplace(r, c);
    });
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, [&](Qt::Orientation, int first, int last) {
        for (int c = first; c <= last; ++c)
            headings.push_back(c);
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // The cells are chosen so that one enclosing range would be wrong: between (7, 1) and (7, 18)
    // lie 16 unchanged cells, and around (12, 6) and (13, 7) it would take in (12, 7) and (13, 6).
    // The last case changes a heading and no cell.
    const struct {
        std::vector<std::pair<int, int>> cells;
        std::vector<int> headings;
    } cases[] = {
        {{{3, 4}}, {}},
        {{{3, 4}, {3, 5}, {4, 4}, {4, 5}, {7, 1}, {7, 18}}, {2}},
        {{{0, 0}, {29, 18}, {12, 6}, {13, 7}}, {0, 18}},
        {{}, {5}},
    };
    // Goes into the new texts so that they differ from those of earlier rounds. Cell (3, 4) is in
    // the first two cases, and the same text again would signal nothing.
    int round = 0;
    for (const auto& c : cases) {
        ++round;
        signalled.clear();
        headings.clear();
        // Every cell and heading is written; only these get new texts.
        for (int r = 0; r < 30; ++r)
            for (int col = 0; col < 19; ++col)
                list.SetItemText(r, col, list.GetItemText(r, col));
        for (const auto& [r, col] : c.cells)
            list.SetItemText(r, col, "round " + std::to_string(round));
        for (int col = 0; col < 19; ++col)
            list.SetColumnHeading(col, list.GetColumnHeading(col));
        for (int col : c.headings)
            list.SetColumnHeading(col, "H" + std::to_string(round));
        // The rewrites and the new texts are delivered together here, as one refill.
        testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
        const std::set<std::pair<int, int>> changed(c.cells.begin(), c.cells.end());
        EXPECT_EQ(signalled, changed) << round;
        EXPECT_EQ(headings, c.headings) << round;
        EXPECT_EQ(resets, 0);
        for (const auto& [r, col] : c.cells)
            EXPECT_EQ(model->data(model->index(r, col)).toString().toStdString(), "round " + std::to_string(round));
    }
    parent.DestroyWindow();
}

} // namespace
