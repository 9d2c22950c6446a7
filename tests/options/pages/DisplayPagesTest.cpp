/*
 * Checks the two display option pages, velocity reference and ship track, and the sheet that joins
 * them. A page stores its values when it is left: it compares them with those at opening, may ask
 * before ship track plots are erased, and then tells the document what changed. A recording
 * document turns these calls into texts, so a test compares both their content and their order.
 * The page tests leave a page directly, while the last test goes through the modal sheet.
 */
#include "options/pages/OptionsSheet.h"
#include "options/pages/PageIds.h"
#include "options/pages/ShipTrackPage.h"
#include "options/pages/VelRefPage.h"
#include "tests/options/pages/PageTest.h"
#include "tests/support/gui/GuiTest.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A document with views: what the display pages did to it, in order.
class RecordingDocument : public IOptionOwner {
public:
    // Keeps a reference, not a copy, so the calls below see the options as they are at the moment
    // the page calls.
    explicit RecordingDocument(const COptions& options) : m_options(options) {}

    bool IsReprocessing() const override { return false; }
    bool IsShipTrackShown() const override { return shipTrackShown; }
    void ConvertDisplayScales(int velocityUnit, int depthUnit) override
    {
        // The scales are converted from the units the page had at opening.
        const CVelRefPP& ref = m_options.m_VelRefPP;
        // Reads the opening units at the time of the call. A page that moved them on before
        // converting would show up here, as "convert 1,2 to 1,2" in place of "convert 1,0 to 1,2".
        calls.push_back("convert " + std::to_string(ref.m_nPrevVelUnit) + "," + std::to_string(ref.m_nPrevDepthUnit) +
                        " to " + std::to_string(velocityUnit) + "," + std::to_string(depthUnit));
    }
    void SetDisplayUnits(int velocityUnit, int depthUnit) override
    {
        calls.push_back("units " + std::to_string(velocityUnit) + "," + std::to_string(depthUnit));
    }
    void UpdateViews(ViewUpdateHint hint) override { calls.push_back("hint " + std::to_string(hint)); }

    // Set by a test to say whether there are plots to lose; a page asks its question only when
    // this is true.
    bool shipTrackShown = false;
    std::vector<std::string> calls;

private:
    // Not owned: the options have to outlive the document, so fixtures declare them first or
    // inherit them.
    const COptions& m_options;
};

using Calls = std::vector<std::string>;

// Leaving a display page after one click (0: none), with a ship track shown
// or not and the user's answer to the question about erasing its plots.
struct LeaveCase {
    const char* name;
    int click;
    bool shipTrack;
    // Used only if a question comes up. Where none is expected, IDNO makes a stray question
    // visible twice, as a recorded text and as a page that refuses to be left.
    int answer;
    bool left;
    Calls calls;
    bool asked;
};

class DisplayPageTest : public optiontest::PageTest {
protected:
    // Opens the page, clicks and leaves it: what it told the document and
    // asked the user. The page stays open.
    void ExpectLeave(const LeaveCase& c)
    {
        // One document and one recorder serve all rows of a table, so both are emptied first. This
        // happens before Open(), which means that a call made while opening would count as a
        // failure too.
        doc.calls.clear();
        doc.shipTrackShown = c.shipTrack;
        boxes.SetAnswer(c.answer);
        boxes.Clear();
        Open();
        if (c.click)
            Click(c.click);
        // False means that the page refused and stays active, either after the answer no or
        // because of a bad value.
        EXPECT_EQ(Leave(), c.left) << c.name;
        EXPECT_EQ(doc.calls, c.calls) << c.name;
        const std::vector<std::string> erase{"Saving changes will erase existing ship track plots. Continue?"};
        EXPECT_EQ(boxes.Texts(), c.asked ? erase : std::vector<std::string>{}) << c.name;
    }

    // The options come from the base class and so exist before this member is built on them.
    RecordingDocument doc{opts};
};

class VelRefPageTest : public DisplayPageTest {
protected:
    VelRefPageTest()
    {
        opts.RefVelSelect = REF_VEL_DELTA_POSITION;
        opts.RefVelUnitVel = 1;
        opts.RefVelUnitDepth = 0;
    }

    // This initializer runs before the constructor body sets the options. That works because the
    // page takes its values at opening, which is also why tests can change options between two
    // openings.
    CVelRefPage& page = MakePage<CVelRefPage>(opts.m_VelRefPP, &doc);
};

TEST_F(VelRefPageTest, LeavingTellsTheViewsWhatChanged)
{
    // Hint 6 means nothing changed, 4 a change of depth unit only, and 5 a new velocity unit or
    // reference. Only the changes behind hint 5 erase plots, so only they ask. Changed units are
    // converted first, then set, and the hint comes last.
    const LeaveCase cases[] = {
        {"nothing", 0, true, IDNO, true, {"hint 6"}, false},
        {"depth unit only", IDC_REF_DEPTH_FT, true, IDNO, true, {"convert 1,0 to 1,2", "units 1,2", "hint 4"}, false},
        {"velocity unit, no track", IDC_REF_VEL_KNOTS, false, IDNO, true,
         {"convert 1,0 to 2,0", "units 2,0", "hint 5"}, false},
        {"velocity unit, yes", IDC_REF_VEL_KNOTS, true, IDYES, true, {"convert 1,0 to 2,0", "units 2,0", "hint 5"},
         true},
        {"velocity unit, no", IDC_REF_VEL_KNOTS, true, IDNO, false, {}, true},
        {"reference, yes", IDC_REF_BOTTOM_TRACK, true, IDYES, true, {"hint 5"}, true},
        {"reference, no track", IDC_REF_WATER_TRACK, false, IDNO, true, {"hint 5"}, false},
    };
    for (const LeaveCase& c : cases) {
        // A row that was left has stored its choice, so each row needs the starting values back.
        opts.RefVelSelect = REF_VEL_DELTA_POSITION;
        opts.RefVelUnitVel = 1;
        opts.RefVelUnitDepth = 0;
        ExpectLeave(c);
        if (c.left) {
            // The units at opening follow the stored ones, the reference's stays.
            EXPECT_EQ(opts.m_VelRefPP.m_nPrevVelUnit, opts.RefVelUnitVel) << c.name;
            EXPECT_EQ(opts.m_VelRefPP.m_nPrevDepthUnit, opts.RefVelUnitDepth) << c.name;
            EXPECT_EQ(opts.m_VelRefPP.m_nPrevRefVelSelect, 1) << c.name;
        } else {
            EXPECT_EQ(opts.RefVelUnitVel, 1) << c.name << ": nothing stored";
        }
        // Closing makes the next row open the page again and take new opening values. Without it
        // the changes of one row would count in the next.
        Close();
    }
}

TEST_F(VelRefPageTest, AReferenceChangedOnceStaysChangedForEveryLaterLeave)
{
    Open();
    Click(IDC_REF_SPEED);
    ASSERT_TRUE(Leave());
    // Activates the page again without opening it anew, so the reference remembered from opening
    // is kept. The depth change that follows would give hint 4 by itself, but gives 5 because the
    // reference still differs.
    ASSERT_TRUE(page.OnSetActive());
    Click(IDC_REF_DEPTH_CM);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(doc.calls, (Calls{"hint 5", "convert 1,0 to 1,1", "units 1,1", "hint 5"}));
    EXPECT_EQ(opts.RefVelSelect, REF_VEL_SPEED_COURSE);
    EXPECT_STREQ(opts.m_VelRefPP.GetRefVelSelectText(), "Speed");
}

TEST_F(VelRefPageTest, UnitsOutsideTheButtonsReachTheDocumentAsTheFirstUnit)
{
    // 9 matches no velocity button, so none is checked when the page opens.
    opts.RefVelUnitVel = 9;
    Open();
    EXPECT_FALSE(Checked(IDC_REF_VEL_MM_S));
    Click(IDC_REF_DEPTH_FT);
    ASSERT_TRUE(Leave());
    // No button shows the unit at opening: the velocity unit counts as changed.
    EXPECT_EQ(doc.calls, (Calls{"convert 9,0 to 0,2", "units 0,2", "hint 5"}));
    // No button was chosen, so -1 is stored, while the document was given 0, a unit it can use.
    EXPECT_EQ(opts.RefVelUnitVel, -1);
}

TEST_F(VelRefPageTest, LayerBinsAreEditableOnlyForTheProfileLayerAndStayWithin1To255)
{
    Open();
    EXPECT_FALSE(Enabled(IDC_REF_LAYER_START));
    EXPECT_FALSE(Enabled(IDC_REF_LAYER_END));
    Click(IDC_REF_WATER_LAYER);
    EXPECT_TRUE(Enabled(IDC_REF_LAYER_START));
    EXPECT_TRUE(Enabled(IDC_REF_LAYER_END));
    // 0 and 256 lie just outside the two ends of the range.
    EXPECT_EQ(MessagesOnLeaving(IDC_REF_LAYER_START, "0"),
              std::vector<std::string>{"Please enter an integer between 1 and 255."});
    EXPECT_EQ(MessagesOnLeaving(IDC_REF_LAYER_END, "256"),
              std::vector<std::string>{"Please enter an integer between 1 and 255."});
    // Both refused texts are replaced before leaving, as either one would hold the page back.
    Type(IDC_REF_LAYER_START, "4");
    Type(IDC_REF_LAYER_END, "9");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.RefVelSelect, REF_VEL_WATER_LAYER);
    EXPECT_EQ(opts.VelRefLayerStartBin, 4);
    EXPECT_EQ(opts.VelRefLayerEndBin, 9);
    Click(IDC_REF_NONE);
    EXPECT_FALSE(Enabled(IDC_REF_LAYER_END));
}

class ShipTrackPageTest : public DisplayPageTest {
protected:
    // The data kind is handed over when the page is made, so each test makes its own page with the
    // code it needs, before Open().
    CShipTrackPage& Make(int dataKindCode)
    {
        return MakePage<CShipTrackPage>(opts.m_ShipTrackPP, &doc, dataKindCode);
    }
};

struct LayoutCase {
    int code;
    int bands;      // 0 broad, 1 narrow, 2 both, 3 unknown
    // -7 here means that the page left the stored selection alone.
    int bandChoice; // both tracks' band selection after opening
    bool broadShown;
    bool narrowShown;
    bool bandButtonsShown;
    bool bandButtonsEnabled; // track 1 on its profile layer
    const char* red;
};

class ShipTrackLayoutTest : public ShipTrackPageTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ShipTrackLayoutTest, LayoutFollowsTheBandsOfTheFramesData)
{
    const LayoutCase& c = GetParam();
    // Source 3 is the profile layer, the one that enables the band buttons of a track when both
    // bands are there. Only track 1 is set to it, so only its buttons are checked for being
    // enabled.
    opts.ShipTrack1Source = 3;
    // A value that no button stands for. Data of a single band must overwrite it with 0 for broad
    // or 1 for narrow; otherwise it has to survive the opening.
    opts.RadioBtnSelForShipPosition1DataType = -7;
    opts.RadioBtnSelForShipPosition2DataType = -7;
    // Sticks of an absent band are switched off; a bin and its spin are
    // editable only for a stick that is on.
    for (const CShipTrackPage::Stick& s : CShipTrackPage::Sticks())
        opts.m_ShipTrackPP.*s.enable = TRUE;
    // One stick of each band is switched off again, so the checks below meet both states in either
    // band.
    opts.ShipTrack1GreenStickEnable = FALSE;
    opts.NbShipTrack2BlueStickEnable = FALSE;
    // A copy from before the opening, because the page changes the options themselves when a band
    // is absent.
    const ShipTrackSettings before = opts.m_ShipTrackPP;
    Make(c.code);
    Open();
    EXPECT_EQ(opts.RadioBtnSelForShipPosition1DataType, c.bandChoice);
    EXPECT_EQ(opts.RadioBtnSelForShipPosition2DataType, c.bandChoice);
    for (const CShipTrackPage::Stick& s : CShipTrackPage::Sticks()) {
        const bool shown = s.narrowBand ? c.narrowShown : c.broadShown;
        EXPECT_EQ(Visible(s.checkId), shown) << s.checkId;
        EXPECT_EQ(Visible(s.editId), shown) << s.editId;
        EXPECT_EQ(Visible(s.spinId), shown) << s.spinId;
        // Compared with the options as they are after opening, when the sticks of an absent band
        // are already off.
        EXPECT_EQ(Enabled(s.editId), opts.m_ShipTrackPP.*s.enable != FALSE) << s.editId;
        EXPECT_EQ(Enabled(s.spinId), opts.m_ShipTrackPP.*s.enable != FALSE) << s.spinId;
    }
    for (int id : {IDC_TRK1_BB, IDC_TRK1_NB, IDC_TRK2_BB, IDC_TRK2_NB, IDC_TRK1_NB_LABEL, IDC_TRK2_NB_LABEL})
        EXPECT_EQ(Visible(id), c.bandButtonsShown) << id;
    // The broad band labels need both bands or an unknown kind, while the narrow band ones also
    // show for narrow band data alone.
    for (int id : {IDC_TRK1_BB_LABEL, IDC_TRK2_BB_LABEL})
        EXPECT_EQ(Visible(id), c.bands >= 2) << id;
    if (c.bandButtonsShown) {
        EXPECT_EQ(Enabled(IDC_TRK1_BB), c.bandButtonsEnabled);
    }
    EXPECT_EQ(Text(IDC_TRK_RED_LABEL), c.red);
    EXPECT_EQ(Text(IDC_TRK_BLUE_LABEL), c.bands < 2 ? "Blue" : "Blu/Mag");
    ASSERT_TRUE(Leave());
    for (const CShipTrackPage::Stick& s : CShipTrackPage::Sticks()) {
        const bool absent = s.narrowBand ? !c.narrowShown : !c.broadShown;
        // Only the enable of an absent stick is cleared. Its bin keeps its number, and the sticks
        // of a band that is present come back as they were.
        EXPECT_EQ(opts.m_ShipTrackPP.*s.enable, absent ? FALSE : before.*s.enable) << s.checkId;
        EXPECT_EQ(opts.m_ShipTrackPP.*s.bin, before.*s.bin) << s.checkId;
    }
}

// Codes 0 and 4 are broad band, 1 and 5 narrow band, 2 and 3 both. No data (-1) and a code outside
// these (7) are laid out like both, so nothing is hidden for lack of knowledge.
INSTANTIATE_TEST_SUITE_P(EveryDataKind, ShipTrackLayoutTest,
                         ::testing::Values(LayoutCase{0, 0, 0, true, false, false, false, "Red"},
                                           LayoutCase{4, 0, 0, true, false, false, false, "Red"},
                                           LayoutCase{1, 1, 1, false, true, true, false, "Red"},
                                           LayoutCase{5, 1, 1, false, true, true, false, "Red"},
                                           LayoutCase{2, 2, -7, true, true, true, true, "Red/Yel"},
                                           LayoutCase{3, 2, -7, true, true, true, true, "Red/Yel"},
                                           LayoutCase{-1, 3, -7, true, true, true, true, "Red/Yel"},
                                           LayoutCase{7, 3, -7, true, true, true, true, "Red/Yel"}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // Test names may hold only letters, digits and underscores, so a
                             // minus sign cannot be part of one.
                             return info.param.code < 0 ? std::string("None")
                                                        : "Code" + std::to_string(info.param.code);
                         });

TEST_F(ShipTrackPageTest, SourceButtonsEnableTheirTracksControls)
{
    // Source 0 is NAV, 1 bottom track, 2 the water-mass layer and 3 the profile layer. Latitude
    // and longitude need NAV, and the layer bins and band buttons need the profile layer.
    opts.ShipTrack1Source = 0;
    opts.ShipTrack2Source = 1;
    opts.ShipTrack1RedStickEnable = FALSE;
    // Code 2 has both bands, so the band buttons are part of the layout.
    Make(2);
    Open();
    EXPECT_TRUE(Enabled(IDC_TRK1_LAT_LON));
    EXPECT_FALSE(Enabled(IDC_TRK1_LAYER_START));
    EXPECT_FALSE(Enabled(IDC_TRK1_BB));
    EXPECT_FALSE(Enabled(IDC_TRK2_DISTANCE));
    EXPECT_FALSE(Enabled(1053)) << "track 1 red stick off";

    Click(IDC_TRK2_LAYER);
    EXPECT_TRUE(Enabled(IDC_TRK2_LAYER_START));
    EXPECT_TRUE(Enabled(IDC_TRK2_LAYER_END));
    EXPECT_TRUE(Enabled(IDC_TRK2_NB));
    EXPECT_FALSE(Enabled(IDC_TRK2_LAT_LON));
    EXPECT_TRUE(Enabled(IDC_TRK1_LAT_LON)) << "the other track is left alone";
    Click(IDC_TRK1_LAYER - 1); // bottom-track water-mass layer
    EXPECT_FALSE(Enabled(IDC_TRK1_LAT_LON));
    EXPECT_FALSE(Enabled(IDC_TRK1_LAYER_END));
    // 1065 is the check box of the red stick whose bin is in 1053; checking it unlocks the bin.
    Click(1065);
    EXPECT_TRUE(Enabled(1053));

    // The layer bins take any integer.
    Type(IDC_TRK2_LAYER_START, "-5");
    Type(IDC_TRK2_LAYER_END, "100000");
    Click(IDC_TRK2_NB);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.ShipTrack1Source, 2);
    EXPECT_EQ(opts.ShipTrack2Source, 3);
    EXPECT_EQ(opts.ShipTrack2WaterLayerStartBin, -5);
    EXPECT_EQ(opts.ShipTrack2WaterLayerEndBin, 100000);
    EXPECT_EQ(opts.RadioBtnSelForShipPosition2DataType, 1);
    EXPECT_TRUE(opts.ShipTrack1RedStickEnable);
}

TEST_F(ShipTrackPageTest, ASpinStepsTheBinBesideItWithin1To255)
{
    opts.ShipTrack1RedStickEnable = TRUE;
    opts.ShipTrack1RedBin = 254;
    opts.ShipTrack1GreenStickEnable = TRUE;
    opts.NbShipTrack2BlueStickEnable = TRUE;
    opts.NbShipTrack2BlueBin = 2;
    opts.ShipTrack2GreenBin = 9;
    opts.ShipTrack2GreenStickEnable = FALSE;
    // Both bands are needed, as the sticks used below come from each of them.
    Make(2);
    Open();
    // 254 plus 3 would be 257, so the bin stops at 255.
    Spin(1267, 3);
    EXPECT_EQ(Text(1053), "255") << "up stops at 255";
    // 2 minus 3 would be -1, so the bin stops at 1.
    Spin(1278, -3);
    EXPECT_EQ(Text(1079), "1") << "down stops at 1";
    Spin(1271, 1);
    EXPECT_EQ(Text(1057), "9") << "the spin of a stick that is off does nothing";
    // With the field empty there is no number to step from, and one step up gives 1, not 2.
    Type(1054, "");
    Spin(1268, 1);
    EXPECT_EQ(Text(1054), "1") << "no number: the low end";
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.ShipTrack1RedBin, 255);
    EXPECT_EQ(opts.NbShipTrack2BlueBin, 1);
    EXPECT_EQ(opts.ShipTrack1GreenBin, 1);
}

TEST_F(ShipTrackPageTest, TheChosenSourceAndUnitGiveTheTracksDisplayUnit)
{
    opts.ShipTrack1Source = 1;
    opts.ShipTrack2Source = 0;
    opts.ShipTrack2DisplaySelect = 1;
    opts.ShipTrackDistanceUnit = 0;
    Make(0);
    Open();
    Click(IDC_TRK2_NAV + 1); // bottom track
    Click(IDC_TRK_MILES);
    // NAV has to be chosen first, since the latitude and longitude button is disabled for the
    // other sources.
    Click(IDC_TRK1_NAV);
    Click(IDC_TRK1_LAT_LON);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.m_ShipTrackPP.GetTrackUnit(2), 3) << "bottom track in miles";
    EXPECT_EQ(opts.m_ShipTrackPP.GetTrackUnit(1), 4) << "NAV shown as latitude and longitude";
    // The applied unit still belongs to the state at opening, NAV with distance unit 0, although
    // the new unit is already stored.
    EXPECT_EQ(opts.m_ShipTrackPP.GetAppliedTrackUnit(2), 0) << "the unit at opening";
}

TEST_F(ShipTrackPageTest, LeavingAsksBeforeErasingPlotsAndTellsTheViews)
{
    // Unlike the reference page, this one sends no hint when nothing changed. Unit, source and
    // stick changes all ask while a track is shown. Without a track, a changed stick is stored
    // silently, but a unit or source still gives hint 3.
    const LeaveCase cases[] = {
        {"nothing, track shown", 0, true, IDYES, true, {}, false},
        {"unit, yes", IDC_TRK_FEET, true, IDYES, true, {"hint 3"}, true},
        {"stick, yes", 1066, true, IDYES, true, {"hint 3"}, true},
        {"stick, no", 1066, true, IDNO, false, {}, true},
        {"unit, no", IDC_TRK_FEET, true, IDNO, false, {}, true},
        {"unit, no track", IDC_TRK_FEET, false, IDNO, true, {"hint 3"}, false},
        {"source, no track", IDC_TRK2_LAYER, false, IDNO, true, {"hint 3"}, false},
        {"stick, no track", 1066, false, IDNO, true, {}, false},
    };
    // The page is made once and opened again for each row, after the row's starting values are
    // set.
    Make(0);
    for (const LeaveCase& c : cases) {
        opts.ShipTrackDistanceUnit = 0;
        opts.ShipTrack2Source = 1;
        opts.ShipTrack1GreenStickEnable = FALSE;
        ExpectLeave(c);
        // The answer no leaves the options as they were at opening, not half changed.
        if (!c.left) {
            EXPECT_EQ(opts.ShipTrackDistanceUnit, 0) << c.name << ": taken back";
            EXPECT_FALSE(opts.ShipTrack1GreenStickEnable) << c.name << ": taken back";
        }
        Close();
    }
}

TEST_F(ShipTrackPageTest, ARefusedBinTakesEveryValueBack)
{
    Make(0);
    opts.ShipTrackDistanceUnit = 0;
    Open();
    Click(IDC_TRK_METERS);
    // 0 is below the range, so the page refuses to be left, and the metres chosen beside it must
    // not stay stored either.
    Type(1055, "0");
    EXPECT_FALSE(Leave());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please enter an integer between 1 and 255."});
    EXPECT_EQ(opts.ShipTrackDistanceUnit, 0);
    EXPECT_TRUE(doc.calls.empty());
    // Only the options were taken back; the buttons still show metres. Correcting the bin is
    // therefore enough for the next leave to store both values.
    Type(1055, "12");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.ShipTrackDistanceUnit, 1);
    EXPECT_EQ(opts.ShipTrack1BlueBin, 12);
    EXPECT_EQ(doc.calls, Calls{"hint 3"});
}

// The sheet the document's Options > Edit Display Options shows.
class DisplayOptionsSheetTest : public ::testing::Test {
protected:
    DisplayOptionsSheetTest() { opts.m_pOwnerDocument = &doc; }
    // The body of a destructor runs before the members go, so the shared pointer is put back while
    // the windows object still exists.
    ~DisplayOptionsSheetTest() override { SetOptionSheetWindows(m_previous); }

    // Finds the sheet through the modal widget on top. The result is null if no such window is up
    // or if it is another kind of window.
    static COptionsPropertySheet* ModalSheet()
    {
        return dynamic_cast<COptionsPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
    }

    optiontest::TestOptionHost host;
    testsupport::MessageBoxRecorder boxes{IDYES};
    COptions opts;
    RecordingDocument doc{opts};
    COptionSheetWindows windows;
    // Has to come after the windows member whose address it passes on. It keeps the earlier
    // setting for the destructor.
    IOptionSheetWindows* m_previous = SetOptionSheetWindows(&windows);
};

TEST_F(DisplayOptionsSheetTest, PagesStoreWhenLeftSoCancelKeepsWhatWasStored)
{
    opts.RefVelUnitDepth = 0;
    opts.ShipTrackDistanceUnit = 0;
    // Handed over before EditDisplayOptions(), which returns only once the modal sheet is closed.
    // The Cancel at the end closes it.
    testsupport::RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetTitle(), "Display Options");
        ASSERT_EQ(sheet->GetPageCount(), 2);
        EXPECT_EQ(sheet->GetPage(0)->GetCaption(), "Reference");
        EXPECT_EQ(sheet->GetPage(1)->GetCaption(), "Ship Track");
        EXPECT_FALSE(sheet->GetDlgItem(ID_APPLY_NOW)->isVisible());
        testsupport::Click(*sheet->GetPage(0), IDC_REF_DEPTH_CM);
        // Changing pages leaves the first one, and that is the moment its depth unit is stored.
        ASSERT_TRUE(sheet->SetActivePage(1));
        // Narrow band data only: the broad band sticks are hidden.
        EXPECT_FALSE(sheet->GetPage(1)->IsDlgItemVisible(1065));
        testsupport::Click(*sheet->GetPage(1), IDC_TRK_MILES);
        // Cancel closes the sheet without leaving the second page in the storing sense, so the
        // miles chosen there are dropped.
        testsupport::Click(*sheet, IDCANCEL);
    });
    // Code 5 is narrow band data, which is why the broad band stick 1065 is hidden on the second
    // page.
    opts.EditDisplayOptions(5);
    EXPECT_EQ(opts.RefVelUnitDepth, 1) << "stored when the page was left";
    EXPECT_EQ(opts.ShipTrackDistanceUnit, 0) << "never stored";
    // The calls come from the first page alone. A stored distance unit would have added a hint 3.
    EXPECT_EQ(doc.calls, (Calls{"convert 1,0 to 1,1", "units 1,1", "hint 4"}));
}

} // namespace
