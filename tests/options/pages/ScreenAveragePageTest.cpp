/*
 * Checks two pages, one that switches and limits the screening thresholds and one that sets
 * averaging times and the reference layer bins. The tests put values in `opts`, open the page, act
 * on its controls and leave it. Enabling follows a click at once, while the options change when
 * the page is left, so the order of click, check and Leave matters.
 */
#include "options/pages/AveragePage.h"
#include "options/pages/ScreenPage.h"

#include "options/pages/PageIds.h"
#include "tests/options/pages/PageTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ScreenPageTest : public optiontest::PageTest {
protected:
    CScreenPage& page = MakePage<CScreenPage>(opts.m_ScreenPP);
};

class AveragePageTest : public optiontest::PageTest {
protected:
    CAveragePage& page = MakePage<CAveragePage>(opts.m_AveragePP);
};

// The grid's check box and edit ids of a few tests.
constexpr int BT_FISH = 1037, WT_FISH = 1039, PR_FISH = 1041, NB_FISH = 1057;
constexpr int BT_PCT_GOOD = 1043, NB_PCT_GOOD = 1059, BT_AMP = 1014, PR_ERR_VEL = 1033, NB_STD = 1061;

TEST_F(ScreenPageTest, ThresholdsOutsideTheirRangesAreRefusedWhenThePageIsLeft)
{
    struct Case {
        int editId;
        const char* text;
        const char* message; // none when accepted
    };
    // Two limits act on BT_PCT_GOOD: 101 passes 0 to 255 and fails 0 to 100, while 256 must be
    // reported with the wider range, so that one has to be tested first. The fish limits differ as
    // well: 150 is refused for BT_FISH and taken for the other three.
    const Case cases[] = {
        {BT_FISH, "150", "Please enter an integer between 0 and 100."},
        {BT_FISH, "100", nullptr},
        {WT_FISH, "150", nullptr},
        {PR_FISH, "150", nullptr},
        {NB_FISH, "150", nullptr},
        {NB_FISH, "256", "Please enter an integer between 0 and 255."},
        {BT_PCT_GOOD, "101", "Please enter an integer between 0 and 100."},
        {NB_PCT_GOOD, "100", nullptr},
        {BT_PCT_GOOD, "256", "Please enter an integer between 0 and 255."},
        {BT_AMP, "-1", "Please enter an integer between 0 and 255."},
        {PR_ERR_VEL, "-5000", nullptr},
        {PR_ERR_VEL, "5001", "Please enter an integer between -5000 and 5000."},
        {NB_STD, "11", "Please enter an integer between 0 and 10."},
    };
    Open();
    for (const Case& c : cases)
        EXPECT_EQ(MessagesOnLeaving(c.editId, c.text),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.editId << " " << c.text;
    Type(WT_FISH, "150");
    Type(BT_PCT_GOOD, "100");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.WTFishThreshold, 150);
    EXPECT_EQ(opts.BTPctGoodThreshold, 100);
    Type(BT_PCT_GOOD, "101");
    EXPECT_FALSE(Leave());
    EXPECT_EQ(opts.BTPctGoodThreshold, 100) << "the refused value never reached the option";
}

TEST_F(ScreenPageTest, EachCheckBoxEnablesItsThreshold)
{
    // One flag on and one off, so the loop meets both starting states whatever the defaults are.
    opts.BTFishScreenEnable = TRUE;
    opts.SecondBandPRStdScreenEnable = FALSE;
    Open();
    // Guards the loops: an empty or shortened table would let them pass without checking much.
    ASSERT_EQ(CScreenPage::Tests().size(), 25u);
    for (const CScreenPage::Test& t : CScreenPage::Tests()) {
        const bool stored = opts.m_ScreenPP.*t.enable != FALSE;
        EXPECT_EQ(Checked(t.checkId), stored) << t.checkId;
        EXPECT_EQ(Enabled(t.editId), stored) << t.editId;
        // Each box is flipped once, so after Leave the flags are the opposite of what was stored;
        // BTFishScreenEnable goes from TRUE to FALSE.
        Click(t.checkId);
        EXPECT_EQ(Enabled(t.editId), !stored) << t.editId;
        EXPECT_EQ(opts.m_ScreenPP.*t.enable != FALSE, stored) << "stored only when the page is left";
    }
    Click(IDC_SCREEN_MARK_BELOW_BOTTOM);
    // Read after the click and still the old value, since the click stores nothing; storing at
    // once would make the comparison after Leave fail.
    const BOOL markBefore = opts.PRMarkBadBelowBottom;
    ASSERT_TRUE(Leave());
    EXPECT_NE(opts.PRMarkBadBelowBottom, markBefore);
    for (const CScreenPage::Test& t : CScreenPage::Tests())
        EXPECT_EQ(opts.m_ScreenPP.*t.enable != FALSE, Checked(t.checkId)) << t.checkId;
    EXPECT_FALSE(opts.BTFishScreenEnable);
}

TEST_F(ScreenPageTest, ReadOnlyPageDisablesTheGrid)
{
    opts.m_ScreenPP.m_bReadOnly = TRUE;
    // Stored as on so that box 1028 has a tick to show: read-only disables the grid but still
    // displays the stored value.
    opts.PRAmpScreenEnable = TRUE;
    Open();
    for (const CScreenPage::Test& t : CScreenPage::Tests()) {
        EXPECT_FALSE(Enabled(t.checkId)) << t.checkId;
        EXPECT_FALSE(Enabled(t.editId)) << t.editId;
    }
    EXPECT_FALSE(Enabled(IDC_SCREEN_MARK_BELOW_BOTTOM));
    EXPECT_TRUE(Checked(1028));
    testsupport::ForceClick(page, 1028);
    EXPECT_FALSE(Enabled(1030));
}

TEST_F(AveragePageTest, OffersTimeAveragingOnly)
{
    struct Case {
        int method;
        bool temporalChecked;
        bool timesEnabled;
    };
    // A stored spatial method shows no visible button checked and is kept.
    for (const Case& c : {Case{0, true, true}, Case{1, false, false}}) {
        // Method 0 ticks the time button and enables both times; method 1 ticks nothing, disables
        // them and must come back from Leave as 1, not as 0.
        opts.AvgMethod = c.method;
        Open();
        EXPECT_FALSE(Visible(IDC_AVG_SPATIAL));
        EXPECT_FALSE(Visible(IDC_AVG_FIRST_DISTANCE));
        EXPECT_FALSE(Enabled(IDC_AVG_SPATIAL));
        EXPECT_EQ(Checked(IDC_AVG_TEMPORAL), c.temporalChecked) << c.method;
        EXPECT_EQ(Enabled(IDC_AVG_FIRST_TIME), c.timesEnabled) << c.method;
        EXPECT_EQ(Enabled(IDC_AVG_SECOND_TIME), c.timesEnabled) << c.method;
        ASSERT_TRUE(Leave());
        EXPECT_EQ(opts.AvgMethod, c.method);
        Close();
    }
    // AvgMethod is still 1 from the last pass, so the click has to change it to 0.
    Open();
    Click(IDC_AVG_TEMPORAL);
    EXPECT_TRUE(Enabled(IDC_AVG_FIRST_TIME));
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.AvgMethod, 0);
}

TEST_F(AveragePageTest, RangesAreCheckedWhenThePageIsLeft)
{
    struct Case {
        int id;
        const char* text;
        bool accepted;
    };
    // The ends are part of the ranges: 108864000 passes and 108864001 does not; the start bin may
    // be 1 but not 0, the end bin 255 but not 256.
    const Case cases[] = {
        {IDC_AVG_FIRST_TIME, "108864000", true},  {IDC_AVG_FIRST_TIME, "108864001", false},
        {IDC_AVG_SECOND_TIME, "108864001", false}, {IDC_AVG_SECOND_TIME, "0", true},
        {IDC_AVG_FIRST_TIME, "-1", false},         {IDC_AVG_REF_START_BIN, "0", false},
        {IDC_AVG_REF_START_BIN, "1", true},        {IDC_AVG_REF_END_BIN, "256", false},
        {IDC_AVG_REF_END_BIN, "255", true},
    };
    opts.AvgMethod = 0;
    Open();
    // Compares the number of messages, not their wording: one for a refusal, none for a value
    // taken.
    for (const Case& c : cases)
        EXPECT_EQ(MessagesOnLeaving(c.id, c.text).size(), c.accepted ? 0u : 1u) << c.id << " " << c.text;
    Type(IDC_AVG_FIRST_TIME, "108864000");
    Type(IDC_AVG_SECOND_TIME, "0");
    ASSERT_TRUE(Leave());
    EXPECT_DOUBLE_EQ(opts.FirstAvgTime, 108864000.0);
    EXPECT_DOUBLE_EQ(opts.SecondAvgTime, 0.0) << "refused only when a run starts";
}

TEST_F(AveragePageTest, ADistanceThatCannotBeSeenDoesNotKeepTheUserOnThePage)
{
    // The distance edits are not shown, so a message about them would hold the user on something
    // out of reach. Both values must come through Leave unclamped.
    opts.FirstAvgDistance = -5.0;
    opts.SecondAvgDistance = 1e9;
    Open();
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_DOUBLE_EQ(opts.FirstAvgDistance, -5.0);
    EXPECT_DOUBLE_EQ(opts.SecondAvgDistance, 1e9);
}

TEST_F(AveragePageTest, EnableSwitchesTheReferenceLayerBins)
{
    opts.EnableRefLayerAvg = FALSE;
    Open();
    EXPECT_FALSE(Enabled(IDC_AVG_REF_START_BIN));
    Click(IDC_AVG_REF_LAYER);
    EXPECT_TRUE(Enabled(IDC_AVG_REF_START_BIN));
    EXPECT_TRUE(Enabled(IDC_AVG_REF_END_BIN));
    Click(IDC_AVG_REF_LAYER);
    EXPECT_FALSE(Enabled(IDC_AVG_REF_END_BIN));
    Close();

    opts.m_AveragePP.m_bReadOnly = TRUE;
    Open();
    for (int id : {IDC_AVG_TEMPORAL, IDC_AVG_FIRST_TIME, IDC_AVG_SECOND_TIME, IDC_AVG_REF_LAYER,
                   IDC_AVG_REF_START_BIN, IDC_AVG_REF_END_BIN})
        EXPECT_FALSE(Enabled(id)) << id;
    // A tick on this box normally enables the bins; read-only wins over it.
    testsupport::ForceClick(page, IDC_AVG_REF_LAYER);
    EXPECT_FALSE(Enabled(IDC_AVG_REF_START_BIN));
}

} // namespace
