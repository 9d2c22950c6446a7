/*
 * Runs the table views and the profile list inside a test frame and reads back what their boxes
 * and rows show. A feed builds an ensemble and sends it to the view as a message, and the view
 * takes its copy from the feed during that call; document hints then blank or refill the view. The
 * frame's fields decide which band is missing, which band belongs to the second set and which
 * units the tables use, so a test sets them before the announcement or hint that should see them.
 * Each document is declared before its frame, so the frame and its views go first.
 */
#include "display/views/ViewTab.h"

#include "app/SerialDoc.h"
#include "core/Constants.h"
#include "core/WindowMessages.h"
#include "display/views/ViewIds.h"
#include "display/views/ViewListProfile.h"
#include "tests/display/views/ViewTestSupport.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/EnsembleFactory.h"

#include "tests/support/gui/GuiTest.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using viewtest::TestFeed;
using viewtest::TestPlaybackDoc;
using viewtest::TestViewFrame;

class ViewTabTest : public ::testing::Test {
protected:
    // Built before each test body and destroyed after it, so it outlives the documents and frames
    // the test declares.
    optiontest::TestOptionHost m_host;
};

// Documents of these tests live on the stack, not with their last view.
template <class Doc>
struct StackDoc : Doc {
    // With auto delete left on, closing the last view would call delete on an object that lives on
    // the stack. The member is reached through this-> because the base class depends on the
    // template parameter.
    StackDoc() { this->m_bAutoDelete = FALSE; }
};

TEST_F(ViewTabTest, ANewEnsembleFillsTheFormAndMarksTheView)
{
    StackDoc<COstrelDoc> doc;
    TestViewFrame frame;
    auto* view = frame.AddView<CViewTabFldr>(&doc);
    // AddView returns null when the window cannot be created, so the test stops here rather than
    // use the pointer.
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HasEnsemble());
    // Blank as built.
    EXPECT_EQ(view->GetDlgItemText(IDC_FLDR_FREQUENCY), "");

    TestFeed feed;
    // Announce uses SendMessage, which returns after the view has handled the ensemble; the checks
    // can follow without running the event loop.
    feed.Announce(*view, EnsembleFactory());
    EXPECT_EQ(feed.m_nTaken, 1);
    EXPECT_TRUE(view->HasEnsemble());
    EXPECT_EQ(view->GetDlgItemText(IDC_FLDR_FREQUENCY), "307200 Hz");
    // The document's option: 2 s between ensembles.
    EXPECT_EQ(view->GetDlgItemText(IDC_FLDR_TIME_PER_ENS), "00:02.00");

    // After the feed stopped, the frame marks the table empty.
    view->ClearHasEnsemble();
    // Clearing the mark changes the flag and leaves the text, so the last values stay readable.
    EXPECT_FALSE(view->HasEnsemble());
    EXPECT_EQ(view->GetDlgItemText(IDC_FLDR_FREQUENCY), "307200 Hz");
}

TEST_F(ViewTabTest, AMissingBandKeepsTheTableButStillCountsTheEnsemble)
{
    StackDoc<COstrelDoc> doc;
    TestViewFrame frame;
    auto* view = frame.AddView<CViewTabVldr>(&doc);
    ASSERT_NE(view, nullptr);
    view->SetBand(1);
    // Matches the band set on the view, so the frame reports it missing before the ensemble is
    // announced.
    frame.m_nMissingBand = 1;
    TestFeed feed;
    feed.Announce(*view, EnsembleFactory());
    EXPECT_TRUE(view->HasEnsemble());
    // The view marks itself as having an ensemble without calling TakeEnsemble, so the feed's
    // count stays 0 and the box stays blank.
    EXPECT_EQ(feed.m_nTaken, 0);
    EXPECT_EQ(view->GetDlgItemText(IDC_VLDR_ENS_NUM), "");
}

TEST_F(ViewTabTest, ABandOfTheSecondSetReadsTheSecondLeaders)
{
    StackDoc<COstrelDoc> doc;
    TestViewFrame frame;
    auto* view = frame.AddView<CViewTabVldr>(&doc);
    ASSERT_NE(view, nullptr);
    view->SetBand(1);
    frame.m_nSecondSetBand = 1;
    EnsembleOptions options;
    options.secondSet = true;
    EnsembleFactory factory(options);
    // The second argument picks the leader set. Different numbers show which set was read: 11
    // would mean the first, 22 the second.
    factory.EnsembleNumber(11, 0).EnsembleNumber(22, 1);
    TestFeed feed;
    feed.Announce(*view, factory);
    EXPECT_EQ(view->GetDlgItemText(IDC_VLDR_ENS_NUM), "22");
}

TEST_F(ViewTabTest, HintsBlankRefillOrTakeThePlaybackEnsemble)
{
    StackDoc<CSerialDoc> collect;
    TestViewFrame frame;
    // Unit 2 is feet: the first bin's 600 cm / 30.48 gives 19.7 ft. The later switch to unit 1
    // shows the same distance as 600 cm.
    frame.m_nDepthUnit = 2;
    auto* view = frame.AddView<CViewTabFldr>(&collect);
    ASSERT_NE(view, nullptr);
    TestFeed feed;
    feed.Announce(*view, EnsembleFactory());
    ASSERT_EQ(view->GetDlgItemText(IDC_FLDR_BIN1_DISTANCE), "19.7 ft");

    collect.UpdateAllViews(nullptr, HINT_UNITS_CHANGED);
    EXPECT_EQ(view->GetDlgItemText(IDC_FLDR_BIN1_DISTANCE), "");
    // A redraw in a collection does not refill...
    collect.UpdateAllViews(nullptr, HINT_REDRAW);
    EXPECT_EQ(view->GetDlgItemText(IDC_FLDR_BIN1_DISTANCE), "");
    // ...the reference page refills from the view's last copy.
    frame.m_nDepthUnit = 1;
    collect.UpdateAllViews(nullptr, HINT_REF_DEPTH_UNIT);
    EXPECT_EQ(view->GetDlgItemText(IDC_FLDR_BIN1_DISTANCE), "600 cm");
    // Still 1 after the refill, which proves that the view used its own copy and did not ask the
    // feed again.
    EXPECT_EQ(feed.m_nTaken, 1);
    collect.UpdateAllViews(nullptr, HINT_DISPLAYS_STARTED);
    EXPECT_EQ(view->GetDlgItemText(IDC_FLDR_BIN1_DISTANCE), "");
    frame.DestroyWindow();

    StackDoc<TestPlaybackDoc> playback;
    TestViewFrame playbackFrame;
    auto* played = playbackFrame.AddView<CViewTabFldr>(&playback);
    ASSERT_NE(played, nullptr);
    EnsembleFactory factory;
    // Word 32 of the fixed leader holds the distance to the first bin in cm, so 1234 shows as
    // 12.34 m in the frame's default depth unit.
    factory.SetWord(DT_FIXED_LEADER, 32, 1234);
    // Writes straight into the reader's record. No feed is involved here; the hint alone makes the
    // view fetch the ensemble.
    factory.BuildInto(playback.Current());
    playback.UpdateAllViews(nullptr, HINT_PLAYBACK_REPOSITIONED);
    EXPECT_EQ(played->GetDlgItemText(IDC_FLDR_BIN1_DISTANCE), "12.34 m");
    EXPECT_TRUE(played->HasEnsemble());
    factory.SetWord(DT_FIXED_LEADER, 32, 4321);
    factory.BuildInto(playback.Current());
    // In playback a plain redraw does refill, unlike in the collection above, so the changed
    // record shows as 43.21 m.
    playback.UpdateAllViews(nullptr, HINT_REDRAW);
    EXPECT_EQ(played->GetDlgItemText(IDC_FLDR_BIN1_DISTANCE), "43.21 m");
}

// A table nobody can see does not fill itself for every ensemble: hidden,
// or with its frame minimised, it keeps the newest and shows that one when
// it comes into sight; a blanking meanwhile leaves it blank.
TEST_F(ViewTabTest, ATableOutOfSightIsFilledWithTheNewestEnsembleWhenShown)
{
    StackDoc<COstrelDoc> doc;
    const struct {
        const char* how;
        // Takes the table out of sight, by hiding the view or minimising its frame; the function
        // beside it undoes that.
        std::function<void(TestViewFrame&, CViewTab&)> away;
        std::function<void(TestViewFrame&, CViewTab&)> back;
    } cases[] = {
        {"hidden", [](TestViewFrame&, CViewTab& v) { v.ShowWindow(SW_HIDE); },
         [](TestViewFrame&, CViewTab& v) { v.ShowWindow(SW_SHOW); }},
        {"minimised", [](TestViewFrame& f, CViewTab&) { f.ShowWindow(SW_MINIMIZE); },
         [](TestViewFrame& f, CViewTab&) { f.ShowWindow(SW_RESTORE); }},
    };
    for (const auto& c : cases) {
        TestViewFrame frame;
        auto* view = frame.AddView<CViewTabVldr>(&doc);
        ASSERT_NE(view, nullptr);
        frame.ShowWindow(SW_SHOWNORMAL);
        // Gives the window system time to deliver the change of visibility before the next step
        // depends on it.
        testsupport::ProcessEventsFor(std::chrono::milliseconds(10));
        EnsembleFactory factory;
        TestFeed feed;
        // Reuses one factory and feed, so successive ensembles differ in their number alone.
        const auto announce = [&](DWORD number) {
            factory.EnsembleNumber(number);
            feed.Announce(*view, factory);
        };
        announce(11);
        ASSERT_EQ(view->GetDlgItemText(IDC_VLDR_ENS_NUM), "11") << c.how;

        c.away(frame, *view);
        testsupport::ProcessEventsFor(std::chrono::milliseconds(10));
        // Two ensembles arrive while the table is away, to tell the newest from the first one
        // missed: the box must go from 11 to 33 and never settle on 22.
        announce(22);
        announce(33);
        EXPECT_TRUE(view->HasEnsemble());
        EXPECT_TRUE(view->IsFillPending()) << c.how;
        EXPECT_EQ(view->GetDlgItemText(IDC_VLDR_ENS_NUM), "11") << c.how;
        c.back(frame, *view);
        testsupport::ProcessEventsFor(std::chrono::milliseconds(10));
        EXPECT_FALSE(view->IsFillPending()) << c.how;
        EXPECT_EQ(view->GetDlgItemText(IDC_VLDR_ENS_NUM), "33") << c.how;

        c.away(frame, *view);
        testsupport::ProcessEventsFor(std::chrono::milliseconds(10));
        // Leaves a fill waiting, then blanks the views. Showing the table again must not bring
        // back 44, so the hint has to drop the waiting fill too.
        announce(44);
        doc.UpdateAllViews(nullptr, HINT_DISPLAYS_STARTED);
        c.back(frame, *view);
        testsupport::ProcessEventsFor(std::chrono::milliseconds(10));
        EXPECT_EQ(view->GetDlgItemText(IDC_VLDR_ENS_NUM), "") << c.how;
        frame.DestroyWindow();
    }
}

TEST_F(ViewTabTest, TheBuiltInTestBoxTurnsRedOnAnError)
{
    StackDoc<COstrelDoc> doc;
    TestViewFrame frame;
    auto* view = frame.AddView<CViewTabVldr>(&doc);
    ASSERT_NE(view, nullptr);
    EnsembleFactory factory;
    // 768 is 256 + 512, two bits of the word, which gives the text for several errors rather than
    // the name of one.
    factory.SetWord(DT_VARIABLE_LEADER, 12, 768);
    TestFeed feed;
    feed.Announce(*view, factory);
    EXPECT_EQ(view->GetDlgItemText(IDC_VLDR_BIT), "MULTIPLE ERRS");
    EXPECT_EQ(view->GetDlgItemTextColor(IDC_VLDR_BIT), TABLE_TEXT_ALERT);
    // Checks the colour on the widget itself, since the stored colour could be right while the box
    // is still drawn in another.
    EXPECT_EQ(view->GetDlgItem(IDC_VLDR_BIT)->palette().color(QPalette::Text), QColor(255, 0, 0));
    factory.SetWord(DT_VARIABLE_LEADER, 12, 0);
    feed.Announce(*view, factory);
    // A good ensemble must put the colour back, or the box would stay red after the error has
    // gone.
    EXPECT_EQ(view->GetDlgItemTextColor(IDC_VLDR_BIT), TABLE_TEXT_DEFAULT);
    // The heading's sign shows whole.
    EXPECT_NE(view->GetDlgItemText(IDC_VLDR_HEADING).find("\xC2\xB1"), std::string::npos);
}

TEST_F(ViewTabTest, TheTroubleshootingTableFillsInACollectionOnly)
{
    StackDoc<CSerialDoc> collect;
    // The 0.5 comes back with six decimals, as 0.500000.
    collect.SetMinWait(0.5);
    TestViewFrame frame;
    auto* view = frame.AddView<CViewTabTrbl>(&collect);
    ASSERT_NE(view, nullptr);
    TestFeed feed;
    feed.Announce(*view, EnsembleFactory());
    EXPECT_EQ(view->GetDlgItemText(IDC_TRBL_MIN_WAIT), "0.500000");

    // Blanks the table first. Otherwise the old 0.500000 would still stand there and the check
    // below could not tell a skipped fill from a kept value.
    collect.UpdateAllViews(nullptr, HINT_DISPLAYS_STARTED);
    collect.m_bReprocess = TRUE;
    // Sends the feed's ensemble again without rebuilding it; the reprocess flag is the one thing
    // that differs from the first announcement.
    view->SendMessage(WM_NEW_ENSEMBLE, feed.AsWParam());
    EXPECT_EQ(view->GetDlgItemText(IDC_TRBL_MIN_WAIT), "");
}

TEST_F(ViewTabTest, EveryTableIsBuiltFromItsLayout)
{
    StackDoc<COstrelDoc> doc;
    const struct {
        // A plain function pointer, so the lambdas capture nothing and name CViewTab* as their
        // return type; a lambda returning the derived pointer would not convert.
        CViewTab* (*make)(TestViewFrame&, CDocument*);
        UINT templateId;
        int firstBox;
    } tables[] = {
        {[](TestViewFrame& f, CDocument* d) -> CViewTab* { return f.AddView<CViewTabFldr>(d); }, IDD_TAB_FLDR,
         IDC_FLDR_FREQUENCY},
        {[](TestViewFrame& f, CDocument* d) -> CViewTab* { return f.AddView<CViewTabVldr>(d); }, IDD_TAB_VLDR,
         IDC_VLDR_ENS_NUM},
        {[](TestViewFrame& f, CDocument* d) -> CViewTab* { return f.AddView<CViewTabTrbl>(d); }, IDD_TAB_TRBL,
         IDC_TRBL_MIN_WAIT},
        {[](TestViewFrame& f, CDocument* d) -> CViewTab* { return f.AddView<CViewTabBTrk>(d); }, IDD_TAB_BTRK,
         IDC_BT_SPEED},
        {[](TestViewFrame& f, CDocument* d) -> CViewTab* { return f.AddView<CViewTabWTrk>(d); }, IDD_TAB_WTRK,
         IDC_WT_SPEED},
        {[](TestViewFrame& f, CDocument* d) -> CViewTab* { return f.AddView<CViewTabNav>(d); }, IDD_TAB_NAV,
         IDC_NAV_ENS_NUM},
    };
    for (const auto& t : tables) {
        TestViewFrame frame;
        CViewTab* view = t.make(frame, &doc);
        ASSERT_NE(view, nullptr) << t.templateId;
        EXPECT_EQ(view->GetTemplateId(), t.templateId);
        // The cast gives null when the control is missing or is not a line edit, so the next check
        // covers both.
        auto* box = qobject_cast<QLineEdit*>(view->GetDlgItem(t.firstBox));
        ASSERT_NE(box, nullptr) << t.templateId;
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_FALSE(box->toolTip().isEmpty()) << t.templateId;
        int width = 0, height = 0;
        EXPECT_TRUE(view->GetTemplateSize(width, height));
        EXPECT_GT(width, 0);
        // Clearing a table blanks it without a fault on any of its boxes.
        view->ClearTable();
    }
}

// --- The profile list ---

TEST_F(ViewTabTest, TheProfileListFollowsItsFeedAndTheHints)
{
    StackDoc<COstrelDoc> doc;
    // The list takes its units from the document's options, not from the frame as the tables do;
    // here they are m/s and metres.
    doc.m_pOptions->RefVelUnitVel = 1;
    doc.m_pOptions->RefVelUnitDepth = 0;
    TestViewFrame frame;
    auto* view = frame.AddView<CViewListProfile>(&doc);
    ASSERT_NE(view, nullptr);
    // AddView creates and sizes the view but does not call this, so the test does before it looks
    // at the columns.
    view->OnInitialUpdate();
    CListCtrl& list = view->GetListCtrl();
    EXPECT_EQ(list.GetColumnCount(), PROFILE_LIST_COLUMNS);
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_GRIDLINES);

    EnsembleOptions options;
    options.bins = 5;
    EnsembleFactory factory(options);
    factory.Velocity(0, 0, 250);
    TestFeed feed;
    feed.Announce(*view, factory);
    // One row for each of the 5 bins. The test stops if they are missing, because the next line
    // reads row 0.
    ASSERT_EQ(list.GetItemCount(), 5);
    // Column 2 is beam 1, and 250 mm/s shows as 0.250 in m/s.
    EXPECT_EQ(list.GetItemText(0, 2), "0.250");

    // The units change: the next ensemble builds rows anew.
    doc.UpdateAllViews(nullptr, HINT_UNITS_CHANGED);
    EXPECT_EQ(list.GetItemCount(), 0);
    doc.m_pOptions->RefVelUnitVel = 0;
    // The hint renews the column headings at once, while the rows wait for the next ensemble.
    doc.UpdateAllViews(nullptr, HINT_UNITS_CHANGED);
    EXPECT_EQ(list.GetColumnHeading(2), "Bm1 (mm/s)");
    view->SendMessage(WM_NEW_ENSEMBLE, feed.AsWParam());
    EXPECT_EQ(list.GetItemText(0, 2), "250");

    // A band the data lack leaves the list.
    view->m_nBand = 1;
    frame.m_nMissingBand = 1;
    // A value the list has not shown yet: if the missing band were read after all, 250 would turn
    // into 999.
    factory.Velocity(0, 0, 999);
    feed.Announce(*view, factory);
    EXPECT_EQ(list.GetItemText(0, 2), "250");
}

TEST_F(ViewTabTest, AProfileListOutOfSightShowsTheNewestEnsembleWhenShown)
{
    StackDoc<COstrelDoc> doc;
    doc.m_pOptions->RefVelUnitVel = 0;
    TestViewFrame frame;
    auto* view = frame.AddView<CViewListProfile>(&doc);
    ASSERT_NE(view, nullptr);
    view->OnInitialUpdate();
    frame.ShowWindow(SW_SHOWNORMAL);
    view->ShowWindow(SW_HIDE);
    EnsembleOptions options;
    options.bins = 5;
    EnsembleFactory factory(options);
    TestFeed feed;
    // Two ensembles while hidden; the list must end with 300 from the second, not 250 from the
    // first.
    for (SHORT v : {250, 300}) {
        factory.Velocity(0, 0, v);
        feed.Announce(*view, factory);
    }
    CListCtrl& list = view->GetListCtrl();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(view->IsFillPending());
    // Showing the view fills the list within this call, so the rows are checked without running
    // the event loop.
    view->ShowWindow(SW_SHOW);
    ASSERT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemText(0, 2), "300");
    frame.DestroyWindow();
}

TEST_F(ViewTabTest, TheCombinedBandsSecondListShowsTheOtherSet)
{
    StackDoc<COstrelDoc> doc;
    TestViewFrame frame;
    auto* first = frame.AddView<CViewListProfile>(&doc);
    ASSERT_NE(first, nullptr);
    // Band 2 is the combined one: m_bBBSet chooses between the first, broad band set and the
    // other. It starts out choosing the first.
    first->m_nBand = 2;
    EXPECT_TRUE(first->GetShown().firstSet);
    EXPECT_TRUE(first->GetShown().broadBand);
    first->m_bBBSet = FALSE;
    EXPECT_FALSE(first->GetShown().firstSet);
    EXPECT_FALSE(first->GetShown().broadBand);
    // m_bBBSet is still FALSE here, yet the view reports the first set: for band 1 the flag has no
    // say. The frame names no second-set band by default, so it places band 1 in the first set.
    first->m_nBand = 1;
    EXPECT_TRUE(first->GetShown().firstSet);
    EXPECT_FALSE(first->GetShown().broadBand);
}

} // namespace
