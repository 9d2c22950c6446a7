// The collect frame's layout on its splitters alone (plain panes, no
// windows): the pane table and the view lists, the layout a start-up file
// gives (empty, valid, partly invalid, a stored main column of 4), save and
// load, the troubleshooting tables after a load, and the command and update
// rules.

#include "display/frames/ChildFrame.h"
#include "display/frames/CollectCommands.h"
#include "display/frames/CollectLayout.h"

#include "display/Resource.h"
#include "display/charts/ChartEns.h"
#include "platform/Ini.h"
#include "tests/display/frames/HiderTestSupport.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using hidertest::ShownColumns;
using hidertest::ShownRows;

// What the tables' layouts measure, by row, and the configuration table's
// width.
constexpr std::array<SIZE, COLLECT_TABLE_ROWS> kTableSizes = {
    SIZE{300, 40}, SIZE{300, 120}, SIZE{300, 110}, SIZE{300, 130}, SIZE{300, 100}, SIZE{300, 150}};
// CollectLayoutTest hands this to LoadStates with the row sizes, and the empty-file test then
// expects to find it as the minimum width of a table column.
constexpr int kTableWidth = 310;

// The collect layout with a plain window in every pane, in a client area
// of 1400 x 900 (only the main splitter is sized: nested ones take their
// sizes from their windows).
struct Layout {
    // Sets up the splitters and panes and names the store file, but reads no state. Each test
    // calls Load itself, so it can first write to the file or change it.
    explicit Layout(const std::string& file)
    {
        // The splitters are created before the loop attaches panes to places in them. The checks
        // in here are EXPECT, not ASSERT, so a failed step is reported and the constructor still
        // runs on.
        EXPECT_TRUE(layout.CreateHiders(nullptr));
        for (int i = 0; i < COLLECT_PANE_COUNT; ++i)
            EXPECT_TRUE(layout.AttachPane(i, &panes[static_cast<std::size_t>(i)])) << i;
        // The size is set before the RecalcLayout loop below, so that the first pass over the
        // splitters already works with a real client area.
        main.SetClientSize(1400, 900);
        for (int i = 0; i < COLLECT_HIDER_COUNT; ++i)
            layout.Hider(i).RecalcLayout();
        layout.BindStores(file);
    }
    // Returns the main column to start on. The tests expect the stored one (4 after saving with
    // column 4 shown) when every section is valid, and 0 for an empty or partly invalid file.
    int Load() { return layout.LoadStates(kTableSizes, kTableWidth); }
    CHiderWnd& H(int i) { return layout.Hider(i); }
    bool Shown(DisplayMode mode, PaneRole role) { return layout.IsShown(mode, role); }

    // The order of these three members matters: layout is constructed from main, so main has to be
    // declared first. Destruction runs the other way, panes first, then layout, then main.
    CHiderWnd main{TRUE};
    CCollectLayout layout{main};
    std::array<CWnd, COLLECT_PANE_COUNT> panes;
};

// Holds the indices of the shown rows and columns, not their number: {1} means only the second row
// shows, {0, 1} the first two.
struct Shape {
    std::vector<int> rows;
    std::vector<int> cols;
};

// Every splitter's shown rows and columns.
std::map<int, Shape> ShapeOf(Layout& l)
{
    // Taken as a copy of the indices, so a shape read from one Layout can still be compared after
    // that Layout is gone, as the save and load test does.
    std::map<int, Shape> shape;
    for (int i = 0; i < COLLECT_HIDER_COUNT; ++i)
        shape[i] = {ShownRows(l.H(i)), ShownColumns(l.H(i))};
    return shape;
}

// GoogleTest builds a new fixture object for each test, so each gets its own directory object.
// Layouts made one after another within a test share its file, which is how these tests play a
// close followed by a new start.
class CollectLayoutTest : public testing::Test {
protected:
    // A full path is needed here: given a bare file name, the Windows profile functions would look
    // in the Windows directory instead.
    std::string File() const { return m_dir.Path() + "/OstrelAutoConfig.INI"; }
    testsupport::TempDir m_dir;
};

} // namespace

// The kinds counted below add up to the 87 of the title: 36 tables, 12 lists, 23 profiles, 12 ship
// tracks and 4 contours. Adding or removing a pane means changing its count here and the matching
// view list in the next test.
TEST(CollectPanesTest, EightySevenPanesOfTheirKindsBandsAndTitles)
{
    std::map<CollectViewType, int> counts;
    for (const CollectPaneSpec& p : CollectPanes())
        ++counts[p.type];
    // Six kinds of table in each of the six single-band modes 0 to 5 give 36. The combined modes 6
    // to 8 have no tables.
    int tables = 0;
    for (auto type : {CollectViewType::TableTrbl, CollectViewType::TableFldr, CollectViewType::TableVldr,
                      CollectViewType::TableBTrk, CollectViewType::TableWTrk, CollectViewType::TableNav})
        tables += counts[type];
    EXPECT_EQ(tables, 36);
    EXPECT_EQ(counts[CollectViewType::ProfileList], 12);
    EXPECT_EQ(counts[CollectViewType::Profile], 23);
    EXPECT_EQ(counts[CollectViewType::ShipTrack], 12);
    EXPECT_EQ(counts[CollectViewType::Contour], 4);

    // Each place of a splitter holds one pane, inside the splitter's counts.
    std::set<std::tuple<int, int, int>> places;
    const auto hiders = CollectHiders();
    for (const CollectPaneSpec& p : CollectPanes()) {
        // insert returns false in second when the triple is already in the set, so two panes given
        // the same splitter, row and column fail here.
        EXPECT_TRUE(places.insert({p.hider, p.row, p.col}).second);
        EXPECT_LT(p.row, hiders[static_cast<std::size_t>(p.hider)].rows);
        EXPECT_LT(p.col, hiders[static_cast<std::size_t>(p.hider)].cols);
        // Modes run three to a band, so mode / 3 is the band: mode 5 gives 1, mode 7 gives 2.
        // Contours are left out because combined mode 7 has two of them, each carrying its own
        // single band, as checked after the loop.
        if (p.type != CollectViewType::Contour) {
            EXPECT_EQ(p.band, p.mode / 3) << p.mode << " " << p.role;
        }
    }
    EXPECT_EQ(CollectPanes()[static_cast<std::size_t>(CollectPaneIndex(7, ROLE_CONTOUR_NB))].band, DISPLAY_BAND_NB);
    EXPECT_EQ(CollectPanes()[static_cast<std::size_t>(CollectPaneIndex(7, ROLE_CONTOUR))].band, DISPLAY_BAND_BB);
    // The track number counts from 0, so the second ship track carries 1.
    EXPECT_EQ(CollectPanes()[static_cast<std::size_t>(CollectPaneIndex(8, ROLE_SHIP_TRACK_2))].track, 1);
    EXPECT_FALSE(CollectPanes()[static_cast<std::size_t>(CollectPaneIndex(6, ROLE_LIST_NB))].bbSet);

    // One expected row of the profile table. The chart title and the view title are separate
    // fields because their texts are not the same in every mode, and both are compared character
    // for character.
    struct Profile {
        DisplayMode mode;
        PaneRole role;
        int kind;
        const char* chartTitle;
        const char* viewTitle;
        double fallback;
        double limit;
    };
    // The rows are samples across modes: the velocity kind changes from raw (mode 0) to the
    // averages (modes 2 and 5), and the combined modes 6 and 8 have kinds of their own for both
    // bands.
    const Profile profiles[] = {
        {0, ROLE_VELOCITY, CHART_KIND_VELOCITY, "Raw Velocity", "Raw Velocity", 3000, 10},
        {0, ROLE_VB_VELOCITY, CHART_KIND_VB_VELOCITY, "Vertical Beam Velocity", "Vertical Beam Velocity", 0, 1},
        {0, ROLE_VB_QUALITY, CHART_KIND_VB_QUALITY, "Vertical Beam Data Quality", "Vertical Beam Data Quality", 256, 10},
        {2, ROLE_VELOCITY, CHART_KIND_MAG_DIR, "Long Average Velocity", "Long AverageVelocity", 3000, 10},
        {5, ROLE_VELOCITY, CHART_KIND_MAG_DIR, "NB Long Average Velocity", "NB Long AverageVelocity", 3000, 10},
        {4, ROLE_QUALITY, CHART_KIND_QUALITY, "NB Short Average Data Quality", "NB Short Average Data Quality", 256, 10},
        {6, ROLE_QUALITY, CHART_KIND_QUALITY_BOTH, "BB/NB Raw Data Quality", "BB/NB Raw Data Quality", 256, 10},
        {8, ROLE_VELOCITY, CHART_KIND_MAG_DIR_BOTH, "BB/NB Long Average Velocity", "BB/NB Long AverageVelocity", 3000, 10},
    };
    for (const Profile& e : profiles) {
        const int index = CollectPaneIndex(e.mode, e.role);
        // This has to stop the test: a missing pane gives -1, which the cast to size_t below would
        // turn into a huge index.
        ASSERT_GE(index, 0);
        const CollectPaneSpec& p = CollectPanes()[static_cast<std::size_t>(index)];
        EXPECT_EQ(p.chartKind, e.kind) << e.chartTitle;
        EXPECT_STREQ(p.chartTitle, e.chartTitle);
        EXPECT_STREQ(p.viewTitle, e.viewTitle);
        // Comparing doubles exactly works here because the expected values are small whole
        // numbers, which a double holds without rounding.
        EXPECT_EQ(p.fallbackRange, e.fallback) << e.chartTitle;
        EXPECT_EQ(p.valueLimit, e.limit) << e.chartTitle;
    }
    // A mode without a pane for the role gives -1. Mode 6 shows only quality as a chart, and mode
    // 3 is narrow band, where the vertical beam has no chart.
    EXPECT_EQ(CollectPaneIndex(6, ROLE_VELOCITY), -1);
    EXPECT_EQ(CollectPaneIndex(3, ROLE_VB_VELOCITY), -1);
}

// Vectors are compared, so the order inside each list counts as much as its contents. A list
// gathers the modes of one average over the three bands, those with the same mode % 3: 0, 3, 6 for
// raw, 1, 4, 7 for short and 2, 5, 8 for long.
TEST(CollectPanesTest, ViewListsHoldTheirViewsInTheFeedsOrder)
{
    using R = std::pair<DisplayMode, PaneRole>;
    // The six tables follow one another in the same order in every single-band mode, so only the
    // mode varies.
    auto tables = [](DisplayMode m) {
        return std::vector<R>{{m, ROLE_TRBL}, {m, ROLE_FLDR}, {m, ROLE_VLDR}, {m, ROLE_BTRK}, {m, ROLE_WTRK}, {m, ROLE_NAV}};
    };
    auto join = [](std::initializer_list<std::vector<R>> parts) {
        std::vector<R> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Mode 0 gives 5 views and 6 tables, mode 3 gives 3 and 6, and mode 6 gives 3 without tables:
    // 23 in all.
    const std::vector<R> raw = join({{{0, ROLE_VELOCITY}, {0, ROLE_QUALITY}, {0, ROLE_VB_QUALITY}, {0, ROLE_VB_VELOCITY},
                                      {0, ROLE_LIST}},
                                     tables(0),
                                     {{3, ROLE_VELOCITY}, {3, ROLE_QUALITY}, {3, ROLE_LIST}},
                                     tables(3),
                                     {{6, ROLE_LIST}, {6, ROLE_LIST_NB}, {6, ROLE_QUALITY}}});
    // 8 + 6 for mode 1, 5 + 6 for mode 4 and 9 from its contour on, which make 34. Mode 4's
    // contour comes after its tables, while mode 1's comes before them.
    const std::vector<R> shortList =
        join({{{1, ROLE_VELOCITY}, {1, ROLE_QUALITY}, {1, ROLE_VB_QUALITY}, {1, ROLE_VB_VELOCITY}, {1, ROLE_LIST},
               {1, ROLE_SHIP_TRACK_1}, {1, ROLE_SHIP_TRACK_2}, {1, ROLE_CONTOUR}},
              tables(1),
              {{4, ROLE_VELOCITY}, {4, ROLE_QUALITY}, {4, ROLE_LIST}, {4, ROLE_SHIP_TRACK_1}, {4, ROLE_SHIP_TRACK_2}},
              tables(4),
              {{4, ROLE_CONTOUR}, {7, ROLE_LIST}, {7, ROLE_LIST_NB}, {7, ROLE_SHIP_TRACK_1}, {7, ROLE_SHIP_TRACK_2},
               {7, ROLE_VELOCITY}, {7, ROLE_QUALITY}, {7, ROLE_CONTOUR_NB}, {7, ROLE_CONTOUR}}});
    // 7 + 6 for mode 2, 5 + 6 for mode 5 and 6 for mode 8 make 30. There are no contours among the
    // long averages.
    const std::vector<R> longList =
        join({{{2, ROLE_VELOCITY}, {2, ROLE_QUALITY}, {2, ROLE_VB_QUALITY}, {2, ROLE_VB_VELOCITY}, {2, ROLE_LIST},
               {2, ROLE_SHIP_TRACK_1}, {2, ROLE_SHIP_TRACK_2}},
              tables(2),
              {{5, ROLE_VELOCITY}, {5, ROLE_QUALITY}, {5, ROLE_LIST}, {5, ROLE_SHIP_TRACK_1}, {5, ROLE_SHIP_TRACK_2}},
              tables(5),
              {{8, ROLE_LIST}, {8, ROLE_LIST_NB}, {8, ROLE_SHIP_TRACK_1}, {8, ROLE_SHIP_TRACK_2}, {8, ROLE_VELOCITY},
               {8, ROLE_QUALITY}}});
    for (auto [kind, expected] : {std::pair{VIEW_KIND_RAW, raw}, std::pair{VIEW_KIND_SHORT, shortList},
                                  std::pair{VIEW_KIND_LONG, longList}}) {
        std::vector<R> listed;
        // The list holds indices into CollectPanes, so each is turned back into its mode and role
        // before comparing.
        for (int index : CollectViewList(kind)) {
            const CollectPaneSpec& p = CollectPanes()[static_cast<std::size_t>(index)];
            listed.emplace_back(p.mode, p.role);
        }
        EXPECT_EQ(listed, expected) << kind;
    }
    // 23 + 34 + 30 is 87, the whole pane table: each pane belongs to exactly one list.
    EXPECT_EQ(CollectViewList(VIEW_KIND_RAW).size(), 23u);
    EXPECT_EQ(CollectViewList(VIEW_KIND_SHORT).size(), 34u);
    EXPECT_EQ(CollectViewList(VIEW_KIND_LONG).size(), 30u);
    // A code that is none of the three view kinds gives an empty list.
    EXPECT_TRUE(CollectViewList(2).empty());
}

TEST_F(CollectLayoutTest, AnEmptyFileOpensTheBroadBandRawChartsOverTheirListSizedEqually)
{
    Layout l(File());
    EXPECT_EQ(l.Load(), 0);
    EXPECT_FALSE(l.layout.StatesValid());
    // The expected shape is given for each splitter on its own, whether or not its parent shows
    // it. Only the main splitter decides which mode is on screen.
    std::map<int, Shape> expected;
    expected[HIDER_MAIN] = {{0}, {0}};
    // The narrow-band splitters lie at a fixed offset from the broad-band ones, and the three
    // averages follow each other within a band. Base + o + avg therefore reaches all six
    // single-band columns, which relies on the order of the HIDER_ constants.
    for (int o : {0, HIDER_NB_OFFSET}) {
        for (int avg = 0; avg < 3; ++avg) {
            // Only the charts row of the column shows, so all its table rows start hidden. Within
            // the charts both rows 0 and 1 are shown, and the graphs show their first two columns.
            expected[HIDER_BB_RAW_COLUMN + o + avg] = {{COLLECT_CHARTS_ROW}, {0}};
            expected[HIDER_BB_RAW_CHARTS + o + avg] = {{0, 1}, {0}};
            expected[HIDER_BB_RAW_GRAPHS + o + avg] = {{0}, {0, 1}};
        }
        expected[HIDER_BB_SHORT_SHIP_TRACKS + o] = {{0}, {0}};
        expected[HIDER_BB_LONG_SHIP_TRACKS + o] = {{0}, {0}};
    }
    for (int i : {HIDER_CMB_RAW_COLUMN, HIDER_CMB_SHORT_COLUMN, HIDER_CMB_LONG_COLUMN})
        expected[i] = {{0, 1}, {0}};
    for (int i : {HIDER_CMB_SHORT_GRAPHS, HIDER_CMB_LONG_GRAPHS})
        expected[i] = {{0}, {0, 1}};
    for (int i : {HIDER_CMB_SHORT_SHIP_TRACKS, HIDER_CMB_LONG_SHIP_TRACKS})
        expected[i] = {{0}, {0}};
    const std::map<int, Shape> shape = ShapeOf(l);
    // Walks the expected splitters, so one that has no entry there is not compared.
    for (const auto& [i, s] : expected) {
        EXPECT_EQ(shape.at(i).rows, s.rows) << "splitter " << i;
        EXPECT_EQ(shape.at(i).cols, s.cols) << "splitter " << i;
    }
    EXPECT_TRUE(l.Shown(0, ROLE_VELOCITY));
    EXPECT_TRUE(l.Shown(0, ROLE_QUALITY));
    EXPECT_TRUE(l.Shown(0, ROLE_LIST));
    EXPECT_FALSE(l.Shown(0, ROLE_TRBL));
    // IsShown looks at the enclosing splitters too. Mode 1's velocity chart is shown in its own
    // graphs, charts and column, but the main splitter shows column 0, so the answer is false.
    EXPECT_FALSE(l.Shown(1, ROLE_VELOCITY));

    // The tables keep their layouts' sizes (the frame test sees the charts
    // share the space they get on screen).
    for (int row = 0; row < COLLECT_TABLE_ROWS; ++row)
        EXPECT_EQ(l.H(HIDER_NB_SHORT_COLUMN).m_savedRowInfo[static_cast<std::size_t>(row)].nIdealSize,
                  kTableSizes[static_cast<std::size_t>(row)].cy);
    // The column's minimum comes from the table width passed to LoadStates, here 310.
    EXPECT_EQ(l.H(HIDER_NB_SHORT_COLUMN).m_pColInfo[0].nMinSize, kTableWidth);
}

// The first Layout is destroyed at the end of its block, so whatever the second one shows can only
// have come from the file.
TEST_F(CollectLayoutTest, SavedLayoutComesBackIncludingAStoredNarrowBandShortColumn)
{
    std::map<int, Shape> saved;
    {
        Layout l(File());
        l.Load();
        // Shows main column 4, the narrow-band short averages, which Load has to hand back below.
        l.main.ShowOnly(0, 4);
        // These toggles start from the defaults: the first three panes are hidden and become
        // shown, the list in mode 7 is shown and becomes hidden. Both directions must survive the
        // file.
        l.layout.TogglePane(4, ROLE_FLDR);
        l.layout.TogglePane(4, ROLE_SHIP_TRACK_1);
        l.layout.TogglePane(0, ROLE_VB_QUALITY);
        l.layout.TogglePane(7, ROLE_LIST);
        // A size set directly in the splitter, to show that sizes are stored as well as the hidden
        // flags.
        l.H(HIDER_BB_RAW_GRAPHS).m_pColInfo[0].nIdealSize = 345;
        saved = ShapeOf(l);
        EXPECT_TRUE(l.layout.SaveStates());
    }
    Layout l(File());
    EXPECT_EQ(l.Load(), 4);
    EXPECT_TRUE(l.layout.StatesValid());
    const std::map<int, Shape> shape = ShapeOf(l);
    // Splitter 0 is left out of the comparison; the stored main column is checked through the
    // value Load returned above.
    for (int i = 1; i < COLLECT_HIDER_COUNT; ++i) {
        EXPECT_EQ(shape.at(i).rows, saved.at(i).rows) << "splitter " << i;
        EXPECT_EQ(shape.at(i).cols, saved.at(i).cols) << "splitter " << i;
    }
    EXPECT_EQ(l.H(HIDER_BB_RAW_GRAPHS).m_pColInfo[0].nIdealSize, 345);
    // The columns' tables are the sizes of their layouts again.
    EXPECT_EQ(l.H(HIDER_NB_SHORT_COLUMN).m_pRowInfo[0].nIdealSize, kTableSizes[1].cy);
}

// One invalid section affects two things: its own splitter falls back to the default, and the
// whole start counts as not valid, so the stored main column 5 is not used and column 0 opens.
TEST_F(CollectLayoutTest, AnInvalidSectionGivesThatSplitterItsDefaultAndTheResizedStart)
{
    {
        Layout l(File());
        l.Load();
        l.main.ShowOnly(0, 5);
        // Both ship tracks are shown and saved so that the defaults expected below differ from
        // what was stored. Otherwise a load that ignored the changed keys would pass too.
        l.layout.TogglePane(5, ROLE_SHIP_TRACK_1);
        l.layout.TogglePane(1, ROLE_SHIP_TRACK_1);
        l.layout.SaveStates();
    }
    // Written after the first Layout has saved and gone, since SaveStates stores the states of the
    // splitters.
    WritePrivateProfileString("Wnd State Collect HiderWnd NB Long Charts", "Stored_data_is_all_valid_for_this_window",
                              "FALSE", File().c_str());
    // A flag that reads as nothing keeps the cached default.
    WritePrivateProfileString("Wnd State Collect HiderWnd Short Charts", "Row_Is_Hidden02", "maybe", File().c_str());
    Layout l(File());
    EXPECT_EQ(l.Load(), 0);
    EXPECT_FALSE(l.layout.StatesValid());
    EXPECT_EQ(ShownRows(l.H(HIDER_NB_LONG_CHARTS)), (std::vector<int>{0, 1}));
    // The ship track row was saved as shown, but its flag no longer reads as true or false, so the
    // default applies and row 2 stays hidden.
    EXPECT_EQ(ShownRows(l.H(HIDER_BB_SHORT_CHARTS)), (std::vector<int>{0, 1}));
    EXPECT_EQ(ShownColumns(l.main), std::vector<int>{0});
}

// A BB column stored with only its troubleshooting table, whose velocity
// chart lies hidden in its graphs, its graphs in its charts and its charts
// in the column: the table goes and the velocity chart shows.
TEST_F(CollectLayoutTest, TroubleshootingTablesAreHiddenAfterEveryLoad)
{
    {
        Layout l(File());
        l.Load();
        for (int avg = 0; avg < 3; ++avg) {
            CHiderWnd& column = l.H(HIDER_BB_RAW_COLUMN + avg);
            // The table is shown before the charts row is hidden at the end of the loop body. The
            // charts row is the only one shown after an empty load, so the other order would leave
            // the column with no shown row for a moment.
            column.ShowRow(0);
            l.H(HIDER_BB_RAW_GRAPHS + avg).HideColumn(0);
            l.H(HIDER_BB_RAW_CHARTS + avg).HideRow(0);
            column.HideRow(COLLECT_CHARTS_ROW);
            // Checks the starting state itself: without only the table in the column, the load
            // below would not be tried on the hard case.
            EXPECT_EQ(ShownRows(column), std::vector<int>{0});
        }
        // And one that shows the table beside its charts.
        l.H(HIDER_NB_RAW_COLUMN).ShowRow(0);
        l.layout.SaveStates();
    }
    Layout l(File());
    l.Load();
    for (int avg = 0; avg < 3; ++avg) {
        // Each mode has to be on screen before asking, because IsShown is false for a pane whose
        // main column is hidden.
        l.layout.ShowDisplayMode(avg);
        EXPECT_FALSE(l.Shown(avg, ROLE_TRBL)) << avg;
        EXPECT_TRUE(l.Shown(avg, ROLE_VELOCITY)) << avg;
        EXPECT_EQ(ShownRows(l.H(HIDER_BB_RAW_COLUMN + avg)), std::vector<int>{COLLECT_CHARTS_ROW}) << avg;
    }
    // Only the broad-band columns lose theirs.
    l.layout.ShowDisplayMode(3);
    EXPECT_TRUE(l.Shown(3, ROLE_TRBL));
}

TEST_F(CollectLayoutTest, ShowDisplayModeShowsOneColumnAndIgnoresOtherModes)
{
    Layout l(File());
    l.Load();
    // The order ends on 0, so the two calls after the loop can prove that modes 9 and -1 leave
    // column 0 as it was.
    for (DisplayMode mode : {8, 3, 0}) {
        l.layout.ShowDisplayMode(mode);
        EXPECT_EQ(ShownColumns(l.main), std::vector<int>{mode});
    }
    l.layout.ShowDisplayMode(9);
    l.layout.ShowDisplayMode(-1);
    EXPECT_EQ(ShownColumns(l.main), std::vector<int>{0});
    // Resize in mode 6 shares the combined raw column's three rows.
    l.layout.TogglePane(6, ROLE_LIST_NB);
    // Mode 0 is still on screen here, so this also checks that resizing a mode brings up its
    // column.
    l.layout.ResizeDisplayMode(6);
    EXPECT_EQ(ShownColumns(l.main), std::vector<int>{6});
    const CHiderWnd& cmb = l.H(HIDER_CMB_RAW_COLUMN);
    EXPECT_EQ(ShownRows(cmb), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(cmb.m_pRowInfo[0].nIdealSize, cmb.m_pRowInfo[1].nIdealSize);
    EXPECT_EQ(cmb.m_pRowInfo[1].nIdealSize, cmb.m_pRowInfo[2].nIdealSize);
}

// The pairs are put out of step first, then each is matched once. Only equality is checked
// afterwards, not whether both panes end up shown or hidden.
TEST_F(CollectLayoutTest, PanePairsOfTheCombinedColumnsAreInStepAfterOnePass)
{
    Layout l(File());
    l.Load();
    // The user hid the first list of each combined column; the second shows.
    for (DisplayMode mode : {6, 7, 8}) {
        // The second list starts hidden and the first shown, so these two toggles swap them. The
        // second is shown first, and its row 2 is what the ASSERT looks for.
        l.layout.TogglePane(mode, ROLE_LIST_NB);
        l.layout.TogglePane(mode, ROLE_LIST);
        ASSERT_TRUE(l.H(HIDER_CMB_RAW_COLUMN + mode - 6).IsRowShown(2));
    }
    l.layout.TogglePane(7, ROLE_CONTOUR_NB);
    for (DisplayMode mode : {6, 7, 8}) {
        l.layout.ShowDisplayMode(mode);
        // Every mode is asked about both commands. Where a mode has no such pair, as with contours
        // in mode 8, CollectPaneSync returns nothing and there is nothing to match.
        for (UINT id : {ID_CHART_PROFILE_LIST, ID_CHART_CONTOUR}) {
            if (const auto sync = CollectPaneSync(id, mode))
                l.layout.MatchPane(mode, sync->first, sync->second);
        }
        EXPECT_EQ(l.Shown(mode, ROLE_LIST_NB), l.Shown(mode, ROLE_LIST)) << mode;
    }
    EXPECT_EQ(l.Shown(7, ROLE_CONTOUR_NB), l.Shown(7, ROLE_CONTOUR));
    // Mode 4 has a single list, so it has no partner to keep in step.
    EXPECT_FALSE(CollectPaneSync(ID_CHART_PROFILE_LIST, 4));
    EXPECT_FALSE(CollectPaneSync(ID_CHART_CONTOUR, 8));
}

// --- Rules ---

namespace {

// One row of input and result for CollectUpdateRule. The shown set names every pane taken as
// visible; all others count as hidden.
struct RuleCase {
    UINT id;
    DisplayMode mode;
    DataKindCode kind;
    std::set<std::pair<DisplayMode, PaneRole>> shown;
    int graphTarget;
    CollectItemState expected;
};

CollectUiContext ContextOf(const RuleCase& c)
{
    CollectUiContext ctx;
    ctx.mode = c.mode;
    // Derived from the mode, so a case cannot hold a band that contradicts it: mode 4 gives band
    // 1.
    ctx.band = c.mode / 3;
    ctx.dataKind = c.kind;
    ctx.graphTarget = c.graphTarget;
    // The lambda keeps its own copy of the set, so the context does not depend on the case it was
    // built from.
    ctx.shown = [shown = c.shown](DisplayMode m, PaneRole r) { return shown.count({m, r}) > 0; };
    return ctx;
}

} // namespace

TEST(CollectRulesTest, UpdateRulesEnableAndCheckByModeDataKindAndShownPanes)
{
    // The radio choices of the graph bar, shortened to keep the case rows readable. They matter
    // only to the graph bar cases at the end.
    const int P = IDC_GRAPH_PROFILES;
    const int S1 = IDC_GRAPH_SHIP_TRACK_1;
    const int S2 = IDC_GRAPH_SHIP_TRACK_2;
    // In the expected pair the first value enables and the second checks: 1 is on, 0 is off and -1
    // leaves that property alone. So {0, 1} is an item greyed but still checked, as for the
    // broad-band item in mode 0 when the data kind is 5.
    const RuleCase cases[] = {
        // Bands: only while both sets come; other codes leave the item be.
        {ID_CHART_BROAD_BAND, 0, 2, {}, P, {1, 1}},
        {ID_CHART_NARROW_BAND, 4, 3, {}, P, {1, 1}},
        {ID_CHART_COMBO, 3, 1, {}, P, {0, 0}},
        {ID_CHART_BROAD_BAND, 3, 1, {}, P, {0, 0}},
        {ID_CHART_BROAD_BAND, 0, 5, {}, P, {0, 1}},
        {ID_CHART_COMBO, 7, 9, {}, P, {-1, 1}},
        // Averages.
        {ID_CHART_RAW, 6, 2, {}, P, {-1, 1}},
        {ID_CHART_SHORT_AVG, 6, 2, {}, P, {-1, 0}},
        {ID_CHART_LONG_AVG, 5, 2, {}, P, {-1, 1}},
        // Charts of the mode.
        {ID_CHART_PROFILE_GRAPH, 3, 0, {{3, ROLE_VELOCITY}}, P, {1, 1}},
        {ID_CHART_PROFILE_GRAPH, 7, 0, {}, P, {1, 0}},
        {ID_CHART_PROFILE_GRAPH, 6, 2, {{6, ROLE_QUALITY}}, P, {0, 0}},
        {ID_CHART_QUALITY_GRAPH, 6, 2, {{6, ROLE_QUALITY}}, P, {-1, 1}},
        {ID_CHART_VERTICAL_BEAM, 4, 3, {{1, ROLE_VB_VELOCITY}}, P, {-1, 1}},
        {ID_CHART_VERTICAL_BEAM, 4, 3, {{4, ROLE_VELOCITY}}, P, {-1, 0}},
        {ID_CHART_PROFILE_LIST, 8, 2, {{8, ROLE_LIST}}, P, {-1, 1}},
        {ID_CHART_CONTOUR, 7, 2, {{7, ROLE_CONTOUR}}, P, {-1, 1}},
        {ID_CHART_CONTOUR, 2, 2, {}, P, {-1, -1}},
        {ID_CHART_SHIP_TRACK_1, 5, 1, {{5, ROLE_SHIP_TRACK_1}}, P, {1, 1}},
        {ID_CHART_SHIP_TRACK_2, 0, 0, {}, P, {0, 0}},
        // Tables: none in the combined columns; no navigation in raw modes.
        {ID_CHART_CONFIGURATION, 3, 1, {{3, ROLE_FLDR}}, P, {1, 1}},
        {ID_CHART_WATER_TRACK, 7, 2, {}, P, {0, 0}},
        {ID_CHART_NAV, 3, 1, {{3, ROLE_NAV}}, P, {0, 0}},
        {ID_CHART_NAV, 4, 1, {{4, ROLE_NAV}}, P, {1, 1}},
        {ID_CHART_RESIZE, 4, 1, {}, P, {-1, -1}},
        {ID_TOGGLE_TROUBLESHOOTING, 0, 0, {}, P, {-1, -1}},
        // Graph bar: what the radios choose must be shown.
        {IDC_GRAPH_MOVE_UP, 0, 0, {{0, ROLE_QUALITY}}, P, {1, -1}},
        {IDC_GRAPH_MOVE_LEFT, 0, 0, {{0, ROLE_QUALITY}}, P, {0, -1}},
        {IDC_GRAPH_MOVE_LEFT, 0, 0, {{0, ROLE_VELOCITY}}, P, {1, -1}},
        {IDC_GRAPH_MOVE_UP, 0, 0, {{0, ROLE_VELOCITY}}, S2, {0, -1}},
        {IDC_GRAPH_MOVE_DOWN, 1, 0, {{1, ROLE_SHIP_TRACK_2}}, S2, {1, -1}},
        {IDC_GRAPH_ENLARGE_STICKS, 1, 0, {{1, ROLE_SHIP_TRACK_2}}, S1, {0, -1}},
        {IDC_GRAPH_SHRINK_STICKS, 1, 0, {{1, ROLE_SHIP_TRACK_1}}, S1, {1, -1}},
        {IDC_GRAPH_SHRINK_STICKS, 1, 0, {{1, ROLE_SHIP_TRACK_1}}, P, {0, -1}},
        {IDC_GRAPH_KEEP_ON_SCREEN, 2, 0, {{8, ROLE_SHIP_TRACK_2}}, P, {1, -1}},
        {IDC_GRAPH_KEEP_ON_SCREEN, 2, 0, {{2, ROLE_VELOCITY}}, P, {0, -1}},
    };
    // Two cases look beyond their own mode. The vertical-beam item in narrow-band mode 4 follows
    // the charts of mode 1, the broad-band mode of the same average, and keeping the position on
    // screen is enabled in mode 2 by a ship track shown in mode 8.
    for (const RuleCase& c : cases) {
        const auto state = CollectUpdateRule(c.id, ContextOf(c));
        // Has to stop the test, as the next line dereferences the optional and an empty one must
        // not be read.
        ASSERT_TRUE(state) << c.id;
        EXPECT_EQ(*state, c.expected) << "id " << c.id << " mode " << c.mode << " kind " << c.kind;
    }
    // An id without a rule gives an empty result, which is different from {-1, -1}, a known item
    // whose state is left alone.
    EXPECT_FALSE(CollectUpdateRule(ID_VIEW_WINDOW_BAR, CollectUiContext{}));
    CollectUiContext legend;
    legend.legendShown = true;
    EXPECT_EQ(CollectUpdateRule(ID_CHART_LEGEND, legend), (CollectItemState{-1, 1}));
}

TEST(CollectRulesTest, ShowCommandsToggleTheModesPanesAndChooseTheGraphTarget)
{
    // The expected toggles are in order, and a target of 0 means the command leaves the graph
    // bar's radio as it is.
    struct Plan {
        UINT id;
        DisplayMode mode;
        std::vector<PaneRole> toggles;
        int target;
    };
    // Toggles and target are independent: ship track 1 in raw mode 0 has no pane to toggle but
    // still selects its radio. For paired panes in mode 7 the narrow-band one is toggled first.
    const Plan plans[] = {
        {ID_CHART_PROFILE_GRAPH, 6, {}, 0},
        {ID_CHART_PROFILE_GRAPH, 4, {ROLE_VELOCITY}, IDC_GRAPH_PROFILES},
        {ID_CHART_QUALITY_GRAPH, 6, {ROLE_QUALITY}, IDC_GRAPH_PROFILES},
        {ID_CHART_VERTICAL_BEAM, 2, {ROLE_VB_QUALITY}, IDC_GRAPH_PROFILES},
        {ID_CHART_VERTICAL_BEAM, 4, {}, 0},
        {ID_CHART_PROFILE_LIST, 7, {ROLE_LIST_NB, ROLE_LIST}, 0},
        {ID_CHART_CONTOUR, 7, {ROLE_CONTOUR_NB, ROLE_CONTOUR}, 0},
        {ID_CHART_CONTOUR, 5, {}, 0},
        {ID_CHART_SHIP_TRACK_1, 0, {}, IDC_GRAPH_SHIP_TRACK_1},
        {ID_CHART_SHIP_TRACK_2, 8, {ROLE_SHIP_TRACK_2}, IDC_GRAPH_SHIP_TRACK_2},
        {ID_CHART_NAV, 3, {ROLE_NAV}, 0},
        {ID_CHART_BOTTOM_TRACK, 8, {}, 0},
    };
    for (const Plan& p : plans) {
        const auto plan = CollectShowCommand(p.id, p.mode);
        ASSERT_TRUE(plan) << p.id;
        EXPECT_EQ(plan->toggles, p.toggles) << p.id << " mode " << p.mode;
        EXPECT_EQ(plan->targetRadio, p.target) << p.id << " mode " << p.mode;
    }
    // The vertical-beam command toggles only the quality chart; the velocity chart is named here
    // as the one to follow it.
    EXPECT_EQ(CollectShowCommand(ID_CHART_VERTICAL_BEAM, 1)->follow,
              (std::pair{ROLE_VB_QUALITY, ROLE_VB_VELOCITY}));
    EXPECT_FALSE(CollectShowCommand(ID_CHART_RESIZE, 0));

    // Ship-track buttons: the mode's chart of the radio; every chart for the
    // sticks; nothing in a raw mode.
    EXPECT_EQ(CollectShipTrackTargets(IDC_GRAPH_MOVE_UP, 4, 2), (std::vector<std::pair<DisplayMode, PaneRole>>{
                                                                   {4, ROLE_SHIP_TRACK_2}}));
    EXPECT_TRUE(CollectShipTrackTargets(IDC_GRAPH_MOVE_UP, 3, 2).empty());
    // 12 is two ship tracks in each of the six averaged modes. The sticks reach them all, even
    // from raw mode 0 and with no ship track selected.
    EXPECT_EQ(CollectShipTrackTargets(IDC_GRAPH_ENLARGE_STICKS, 0, 0).size(), 12u);
}

TEST(CollectRulesTest, BandAndAverageCommandsAndTheDataKindsChooseTheMode)
{
    // The second argument is the current band and the third the current mode. A band command keeps
    // the average, mode % 3, and an average command keeps the band; the result is band * 3 +
    // average. Here 1 * 3 + 2 = 5, and combining from mode 4 gives 2 * 3 + 1 = 7.
    EXPECT_EQ(CollectModeCommand(ID_CHART_NARROW_BAND, 0, 2)->mode, 5);
    EXPECT_EQ(CollectModeCommand(ID_CHART_COMBO, 1, 4)->mode, 7);
    EXPECT_EQ(CollectModeCommand(ID_CHART_COMBO, 1, 4)->band, DISPLAY_BAND_CMB);
    EXPECT_EQ(CollectModeCommand(ID_CHART_LONG_AVG, 1, 3)->mode, 5);
    EXPECT_EQ(CollectModeCommand(ID_CHART_RAW, 2, 8)->mode, 6);
    // Band 3 is past the last band, so there is no mode to choose and the result is empty.
    EXPECT_FALSE(CollectModeCommand(ID_CHART_RAW, 3, 8));
    EXPECT_FALSE(CollectModeCommand(ID_CHART_NAV, 0, 0));

    // Indexed by the data kind code: 0 to 5 alternate between broad band and narrow band, and 6
    // and 7 choose neither.
    const std::optional<UINT> expected[] = {ID_CHART_BROAD_BAND, ID_CHART_NARROW_BAND, ID_CHART_BROAD_BAND,
                                            ID_CHART_NARROW_BAND, ID_CHART_BROAD_BAND, ID_CHART_NARROW_BAND,
                                            std::nullopt,         std::nullopt};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(BandCommandOfDataKind(code), expected[code]) << code;
}

TEST(CollectRulesTest, GraphBarButtonsReachAShipTrackChartAsItsOperations)
{
    // Stands in for a chart and writes down each call as a word, so a test can compare both which
    // operation ran and how often.
    class RecordingTrack : public IShipTrackChart {
    public:
        void ZoomIn() override { calls.push_back("in"); }
        void ZoomOut() override { calls.push_back("out"); }
        // The axis is appended to the word, so a step along the wrong axis fails the comparison:
        // axis 1 is expected for the up and down buttons, axis 0 for left and right.
        void StepForward(int axis) override { calls.push_back("forward" + std::to_string(axis)); }
        void StepBack(int axis) override { calls.push_back("back" + std::to_string(axis)); }
        void EnlargeSticks() override { calls.push_back("longer"); }
        void ShrinkSticks() override { calls.push_back("shorter"); }
        void ToggleLegends() override { calls.push_back("legends"); }
        void KeepPositionOnScreen() override { calls.push_back("keep"); }
        std::vector<std::string> calls;
    };
    // The vertical and horizontal buttons expect the same zoom call, since the interface has one
    // zoom for both directions. Moving down or left steps forward, moving up or right steps back.
    const std::pair<int, const char*> cases[] = {
        {IDC_GRAPH_ENLARGE_VERTICAL, "in"},    {IDC_GRAPH_ENLARGE_HORIZONTAL, "in"},
        {IDC_GRAPH_SHRINK_VERTICAL, "out"},    {IDC_GRAPH_SHRINK_HORIZONTAL, "out"},
        {IDC_GRAPH_MOVE_DOWN, "forward1"},     {IDC_GRAPH_MOVE_UP, "back1"},
        {IDC_GRAPH_MOVE_LEFT, "forward0"},     {IDC_GRAPH_MOVE_RIGHT, "back0"},
        {IDC_GRAPH_ENLARGE_STICKS, "longer"},  {IDC_GRAPH_SHRINK_STICKS, "shorter"},
        {IDC_GRAPH_KEEP_ON_SCREEN, "keep"},
    };
    for (const auto& [id, call] : cases) {
        // A new recorder for each button, so the list must hold exactly the one call of that
        // button.
        RecordingTrack track;
        ApplyShipTrackButton(track, id);
        EXPECT_EQ(track.calls, std::vector<std::string>{call}) << id;
    }
    RecordingTrack track;
    // A radio of the graph bar is not an operation and must leave the chart untouched.
    ApplyShipTrackButton(track, IDC_GRAPH_PROFILES);
    EXPECT_TRUE(track.calls.empty());
}
