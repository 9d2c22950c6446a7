/*
 * Checks the text grid of one profile: headings, widths, units, row order and the reuse of rows
 * when the number of cells changes. A test shapes an ensemble with the factory, and ListBench then
 * builds the columns before it fills in the values. The control, the table and the display choices
 * stay in the bench between calls, so a second fill meets the rows the first one left.
 * Expectations compare cell texts, which makes units and rounding part of the check.
 */
#include "display/views/ViewListProfile.h"

#include "core/Constants.h"
#include "core/FixedLeader.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

namespace {

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;

// A list of the first set in metres and m/s: transducer at 50 dm, bin 1 at
// 200 cm, cells of 100 cm.
EnsembleOptions ListOptions(int bins = 3)
{
    EnsembleOptions options;
    options.bins = bins;
    options.bin1Distance = 200;
    options.binLength = 100;
    return options;
}

// The word at 16 of the variable leader carries the transducer depth in decimetres, so 50 puts it
// at 5 m. The second set has a leader of its own and gets the same depth when the options ask for
// that set.
EnsembleFactory ListFactory(const EnsembleOptions& options = ListOptions())
{
    EnsembleFactory factory(options);
    factory.SetWord(DT_VARIABLE_LEADER, 16, 50);
    if (options.secondSet)
        factory.SetWord(DT_VARIABLE_LEADER_2, 16, 50);
    return factory;
}

ProfileListShown Shown(int velocityUnit = 1, int depthUnit = 0)
{
    ProfileListShown shown;
    shown.velocityUnit = velocityUnit;
    shown.depthUnit = depthUnit;
    return shown;
}

// Holds one list with its table and display choices. Change shown before Rebuild, since the column
// headings are made from it; Show passes the same choices on when it fills the cells.
struct ListBench {
    CListCtrl list;
    CProfileListTable table;
    ProfileListShown shown = Shown();

    void Show(const EnsembleFactory& factory)
    {
        CEns ens;
        factory.BuildInto(ens);
        table.FillValues(list, ens, shown);
    }
    // A new ensemble geometry, as hints 2 and 7 start one.
    void Rebuild()
    {
        // With the flag cleared, the next fill creates rows for its own number of cells; with it
        // still set, a fill keeps the existing row count.
        table.m_bRowsBuilt = FALSE;
        table.BuildColumns(list, shown);
    }
    // Joins the cells with bars, so a whole row compares as one string: a row of 19 empty cells
    // reads as 18 bars.
    std::string Row(int row) const
    {
        std::string text;
        for (int c = 0; c < list.GetColumnCount(); ++c)
            text += (c ? "|" : "") + list.GetItemText(row, c);
        return text;
    }
};

TEST(ProfileListTest, NineteenColumnsWithTheirHeadingsAndWidths)
{
    ListBench bench;
    bench.Rebuild();
    ASSERT_EQ(bench.list.GetColumnCount(), PROFILE_LIST_COLUMNS);
    const char* headings[] = {"BB Bin",      "Depth (m)",   "Bm1 (m/s)",   "Bm2 (m/s)",   "Bm3 (m/s)",
                              "Bm4 (m/s)",   "RSSI1 (cts)", "RSSI2 (cts)", "RSSI3 (cts)", "RSSI4 (cts)",
                              "Cor1 (cts)",  "Cor2 (cts)",  "Cor3 (cts)",  "Cor4 (cts)",  "Pct Gd1 (%)",
                              "Pct Gd2 (%)", "Pct Gd3 (%)", "Pct Gd4 (%)", "BB Bin"};
    const int widths[] = {45, 64, 75, 75, 75, 75, 62, 62, 62, 62, 58, 58, 58, 58, 79, 79, 79, 79, 45};
    for (int c = 0; c < PROFILE_LIST_COLUMNS; ++c) {
        EXPECT_EQ(bench.list.GetColumnHeading(c), headings[c]) << c;
        EXPECT_EQ(bench.list.GetColumnWidth(c), widths[c]) << c;
        EXPECT_EQ(bench.list.GetColumnFormat(c), LVCFMT_LEFT) << c;
    }
    EXPECT_EQ(bench.list.GetItemCount(), 0);
}

TEST(ProfileListTest, DownFacingRowsFromTheTransducerDown)
{
    EnsembleFactory factory = ListFactory();
    // The arguments are cell, beam and raw value, with cell and beam counted from zero. Velocity
    // starts at column 2, amplitude at 6, correlation at 10 and percent good at 14, so correlation
    // of beam index 1 lands in column 11 and percent good of beam index 2 in column 16.
    factory.Velocity(0, 0, 123).Velocity(0, 3, -45);
    factory.Amplitude(0, 0, 77).Correlation(0, 1, 99).PercentGood(0, 2, 88);
    ListBench bench;
    bench.Rebuild();
    bench.Show(factory);
    ASSERT_EQ(bench.list.GetItemCount(), 3);
    EXPECT_EQ(bench.list.GetColumnHeading(1), "Depth (m)");
    EXPECT_EQ(bench.list.GetItemText(0, 0), "1");
    // The transducer's 5 m plus 2 m to bin 1 gives 7.00, and one cell of 1 m further gives 8.00.
    EXPECT_EQ(bench.list.GetItemText(0, 1), "7.00");
    EXPECT_EQ(bench.list.GetItemText(1, 1), "8.00");
    EXPECT_EQ(bench.list.GetItemText(0, 2), "0.123");
    EXPECT_EQ(bench.list.GetItemText(0, 5), "-0.045");
    EXPECT_EQ(bench.list.GetItemText(0, 6), "77");
    EXPECT_EQ(bench.list.GetItemText(0, 11), "99");
    EXPECT_EQ(bench.list.GetItemText(0, 16), "88");
    EXPECT_EQ(bench.list.GetItemText(2, 18), "3");
}

TEST(ProfileListTest, UpFacingRowsPutTheFarthestCellOnTop)
{
    EnsembleOptions options = ListOptions();
    // The added 0x80 bit makes the instrument face up.
    options.systemConfig = 0x0202 | 0x80;
    ListBench bench;
    bench.Rebuild();
    bench.Show(ListFactory(options));
    EXPECT_EQ(bench.list.GetColumnHeading(1), "Range (m)");
    // Up-facing distances count from the instrument and leave its 5 m depth out: bin 1 is at 2.00
    // and bin 3 at 2 + 2 x 1 = 4.00.
    EXPECT_EQ(bench.list.GetItemText(2, 0), "1");
    EXPECT_EQ(bench.list.GetItemText(2, 1), "2.00");
    EXPECT_EQ(bench.list.GetItemText(0, 0), "3");
    EXPECT_EQ(bench.list.GetItemText(0, 1), "4.00");
    EXPECT_EQ(bench.list.GetItemText(0, 18), "3");
}

TEST(ProfileListTest, ValuesInEveryDisplayUnit)
{
    // One measurement, 7 m and 123 mm/s, is seen in four pairs of units: 7 / 0.3048 is 22.97 ft,
    // shown as 23.0, and 0.123 m/s is 0.239 knots. The number of decimals changes with the unit
    // too.
    const struct {
        int velocityUnit, depthUnit;
        const char* depthHeading;
        const char* depth;
        const char* velocity;
    } cases[] = {{0, 0, "Depth (m)", "7.00", "123"},
                 {1, 1, "Depth (cm)", "700", "0.123"},
                 {2, 2, "Depth (ft)", "23.0", "0.239"},
                 {3, 3, "Depth (fathom)", "3.83", "0.40"}};
    for (const auto& c : cases) {
        EnsembleFactory factory = ListFactory();
        factory.Velocity(0, 0, 123);
        ListBench bench;
        bench.shown = Shown(c.velocityUnit, c.depthUnit);
        bench.Rebuild();
        bench.Show(factory);
        EXPECT_EQ(bench.list.GetColumnHeading(1), c.depthHeading);
        EXPECT_EQ(bench.list.GetItemText(0, 1), c.depth) << c.depth;
        EXPECT_EQ(bench.list.GetItemText(0, 2), c.velocity) << c.velocity;
    }
}

TEST(ProfileListTest, BadAndMissingValuesShowDashes)
{
    EnsembleOptions options = ListOptions();
    options.percentGood = false;
    EnsembleFactory factory = ListFactory(options);
    // A bad velocity is marked by its own value, while amplitude and correlation count zero as
    // missing. Velocity of beam index 2 is column 4, amplitude of index 0 column 6 and correlation
    // of index 3 column 13.
    factory.Velocity(1, 2, BAD_VELOCITY).Amplitude(1, 0, 0).Correlation(1, 3, 0);
    ListBench bench;
    bench.Rebuild();
    bench.Show(factory);
    EXPECT_EQ(bench.list.GetItemText(1, 4), "---");
    EXPECT_EQ(bench.list.GetItemText(1, 6), "---");
    EXPECT_EQ(bench.list.GetItemText(1, 13), "---");
    for (int c = 14; c < 18; ++c)
        EXPECT_EQ(bench.list.GetItemText(0, c), "---") << c;

    EnsembleFactory noVelocity = ListFactory();
    noVelocity.Remove(DT_VELOCITY);
    ListBench other;
    other.Rebuild();
    other.Show(noVelocity);
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ(other.list.GetItemText(0, c), "---") << c;
}

TEST(ProfileListTest, EarthCoordinatesRenameTheVelocityAndPercentGoodColumns)
{
    EnsembleOptions options = ListOptions();
    options.coordTransform = COORD_EARTH;
    ListBench bench;
    bench.Rebuild();
    // The headings follow the coordinates of the ensemble, so they change on filling, not when the
    // columns are built.
    bench.Show(ListFactory(options));
    const char* headings[] = {"East (m/s)", "North (m/s)", "Up (m/s)", "Err (m/s)"};
    const char* percent[] = {"3 bm good (%)", "Hi Verr (%)", "2+ bm bad (%)", "4 bm good (%)"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bench.list.GetColumnHeading(2 + k), headings[k]);
        EXPECT_EQ(bench.list.GetColumnHeading(14 + k), percent[k]);
    }
    // A new set of columns takes them back.
    bench.Rebuild();
    EXPECT_EQ(bench.list.GetColumnHeading(2), "Bm1 (m/s)");
}

TEST(ProfileListTest, NarrowBandListAndTheCombinedBandsTwoLists)
{
    EnsembleOptions options = ListOptions();
    options.secondSet = true;
    options.secondSetBins = 2;
    EnsembleFactory factory = ListFactory(options);
    // The last argument picks the set. Different values in the same cell show which set each list
    // reads.
    factory.Velocity(0, 0, 111, 0).Velocity(0, 0, 222, 1);

    ListBench broad;
    broad.Rebuild();
    broad.Show(factory);
    ListBench narrow;
    narrow.shown.firstSet = FALSE;
    narrow.shown.broadBand = FALSE;
    narrow.Rebuild();
    narrow.Show(factory);

    EXPECT_EQ(narrow.list.GetColumnHeading(0), "NB Bin");
    EXPECT_EQ(narrow.list.GetColumnHeading(18), "NB Bin");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(narrow.list.GetColumnHeading(10 + k), "Energy" + std::to_string(k + 1) + " (cts)");
    EXPECT_EQ(broad.list.GetItemCount(), 3);
    EXPECT_EQ(narrow.list.GetItemCount(), 2);
    EXPECT_EQ(broad.list.GetItemText(0, 2), "0.111");
    EXPECT_EQ(narrow.list.GetItemText(0, 2), "0.222");
}

TEST(ProfileListTest, RowsKeepTheirCountAndRowsPastTheCellsAreBlanked)
{
    ListBench bench;
    bench.Rebuild();
    bench.Show(ListFactory(ListOptions(4)));
    ASSERT_EQ(bench.list.GetItemCount(), 4);
    // Guards the check further down: the fourth row must hold text before its blanking can be
    // shown.
    ASSERT_NE(bench.list.GetItemText(3, 2), "");

    // Fewer cells: nothing of the longer profile stays beside the new one.
    EnsembleFactory shorter = ListFactory(ListOptions(2));
    shorter.Velocity(0, 0, 500);
    bench.Show(shorter);
    EXPECT_EQ(bench.list.GetItemCount(), 4);
    EXPECT_EQ(bench.list.GetItemText(0, 2), "0.500");
    EXPECT_EQ(bench.Row(2), std::string(PROFILE_LIST_COLUMNS - 1, '|'));
    EXPECT_EQ(bench.Row(3), std::string(PROFILE_LIST_COLUMNS - 1, '|'));

    // More cells: only the rows that exist are filled.
    bench.Show(ListFactory(ListOptions(6)));
    EXPECT_EQ(bench.list.GetItemCount(), 4);
    EXPECT_EQ(bench.list.GetItemText(3, 0), "4");

    // Up-facing with more cells than rows: the rows hold the shallowest cells.
    EnsembleOptions up = ListOptions(6);
    up.systemConfig = 0x0202 | 0x80;
    bench.Show(ListFactory(up));
    // Row r holds bin 6 - r here, so the four rows show bins 6 to 3, and bins 2 and 1 have no row.
    EXPECT_EQ(bench.list.GetItemText(0, 0), "6");
    EXPECT_EQ(bench.list.GetItemText(3, 0), "3");

    // A new geometry rebuilds the rows from the next ensemble.
    bench.Rebuild();
    bench.Show(ListFactory(ListOptions(6)));
    EXPECT_EQ(bench.list.GetItemCount(), 6);
}

TEST(ProfileListTest, AnEnsembleWithoutTheShownSetsLeadersLeavesTheList)
{
    ListBench bench;
    bench.Rebuild();
    bench.Show(ListFactory());
    const std::string before = bench.Row(0);
    EnsembleFactory noLeader = ListFactory();
    // The changed velocity would show as 0.999 if the list were filled in spite of the missing
    // leader.
    noLeader.Remove(DT_VARIABLE_LEADER).Velocity(0, 0, 999);
    bench.Show(noLeader);
    EXPECT_EQ(bench.Row(0), before);
    CEns invalid;
    bench.table.FillValues(bench.list, invalid, bench.shown);
    EXPECT_EQ(bench.Row(0), before);
}

} // namespace
