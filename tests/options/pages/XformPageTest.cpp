/*
 * Checks the page that picks heading and tilt sources, their backups, ports and fixed angles, and
 * the alignment offsets. Choices in the source and port boxes, the EA override and a browsed
 * folder reach `opts` at once, while typed angles are checked and stored by Leave. The chosen
 * source decides which other controls are enabled. Opening can itself change options, such as a
 * port that is not offered, unless the page is read-only.
 */
#include "options/pages/XformPage.h"

#include "options/HprSourceCodes.h"
#include "options/pages/PageIds.h"
#include "tests/options/pages/PageTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The EV text for a heading from the ADCP Compass or PKVID (ADCP data); kVessel is the text for
// the other sources.
constexpr const char* kBeam3 = "EV = Beam 3 true Heading - Sensor Heading";
constexpr const char* kVessel = "EV = Vessel true Heading - Sensor Heading";

class XformPageTest : public optiontest::PageTest {
protected:
    // The body runs after `page` is made, which works because the page takes its options at Open.
    // Some tests change these two settings again, to limit the ports or to lock the override.
    XformPageTest()
    {
        opts.NMEAFakeDataEnable = TRUE;
        opts.ADCPSetupMethod = 1; // a command file: the EA override is the user's
    }

    // The index of a source's entry in its box.
    static int HeadingIndex(int code) { return IndexOf(CXformPage::HeadingSources(), code); }
    static int TiltIndex(int code) { return IndexOf(CXformPage::TiltSources(), code); }
    // Turns a code into a box index, which relies on the page filling the box in table order.
    // Gives -1 for a code not in the table.
    static int IndexOf(std::span<const CXformPage::SourceEntry> entries, int code)
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].code == code)
                return static_cast<int>(i);
        return -1;
    }

    CXformPage& page = MakePage<CXformPage>(opts.m_XformPP);
};

TEST_F(XformPageTest, SourceCodesSelectTheirEntries)
{
    struct Case {
        int heading;
        int tilt;
        const char* headingShown;
        const char* tiltShown;
        bool headingPort;
        bool tiltPort;
    };
    // Codes without an entry fall back in the display alone: 42 shows ADCP Compass and stays 42 in
    // the option, and -1 shows ADCP Tilt Sensor. The port boxes are disabled for Gyro and the
    // fixed sources, which need no port.
    const Case cases[] = {
        {HEADING_PKVID_ADCP, TILT_PPLAR, "PKVID (ADCP data)", "PPLAR", true, true},
        {HEADING_GYRO, TILT_GYRO, "Gyro", "Gyro", false, false},
        {HEADING_CUSTOM, TILT_CUSTOM, "CUSTOM", "CUSTOM", true, true},
        {HEADING_FIXED, TILT_FIXED, "Fixed Heading", "Fixed Tilts", false, false},
        {42, -1, "ADCP Compass", "ADCP Tilt Sensor", false, false},
    };
    for (const Case& c : cases) {
        opts.HeadingSource = c.heading;
        opts.TiltSource = c.tilt;
        Open();
        EXPECT_EQ(Text(IDC_XF_HEADING_SOURCE), c.headingShown) << c.heading;
        EXPECT_EQ(Text(IDC_XF_TILT_SOURCE), c.tiltShown) << c.tilt;
        EXPECT_EQ(Enabled(IDC_XF_HEADING_PORT), c.headingPort) << c.heading;
        EXPECT_EQ(Enabled(IDC_XF_TILT_PORT), c.tiltPort) << c.tilt;
        EXPECT_EQ(opts.HeadingSource, c.heading) << "showing stores nothing";
        Close();
    }
}

TEST_F(XformPageTest, ChoosingAHeadingSourceStoresItAndAppliesTheRules)
{
    opts.EnableBackupHeadingSource = TRUE;
    // A fixed backup needs no port, so in the loop its heading edit follows onPort while its port
    // box stays disabled.
    opts.BackupHeadingSource = HEADING_FIXED;
    Open();
    for (const CXformPage::SourceEntry& e : CXformPage::HeadingSources()) {
        Choose(IDC_XF_HEADING_SOURCE, HeadingIndex(e.code));
        EXPECT_EQ(opts.HeadingSource, e.code) << e.text;
        // The expected rule: these three sources need no port, and for them no backup is offered
        // either.
        const bool onPort = e.code != HEADING_ADCP_COMPASS && e.code != HEADING_GYRO && e.code != HEADING_FIXED;
        EXPECT_EQ(Enabled(IDC_XF_HEADING_PORT), onPort) << e.text;
        EXPECT_EQ(Enabled(IDC_XF_FIXED_HEADING), e.code == HEADING_FIXED) << e.text;
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_HEADING), onPort) << e.text;
        // Not the same split as onPort: PKVID (ADCP data) comes from a port and still has the beam
        // 3 text.
        const bool beam3 = e.code == HEADING_ADCP_COMPASS || e.code == HEADING_PKVID_ADCP;
        EXPECT_EQ(Text(IDC_XF_EV_TEXT), beam3 ? kBeam3 : kVessel) << e.text;
        EXPECT_TRUE(Enabled(IDC_XF_EV));
        // A source without a port unticks the backup, so the next one on a port may find it off;
        // it is ticked again to test the controls behind it.
        if (onPort && !Checked(IDC_XF_BACKUP_HEADING))
            Click(IDC_XF_BACKUP_HEADING);
        EXPECT_EQ(Checked(IDC_XF_BACKUP_HEADING), onPort) << e.text;
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_HEADING_SOURCE), onPort) << e.text;
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_FIXED_HEADING), onPort) << "the backup is a fixed heading";
        EXPECT_FALSE(Enabled(IDC_XF_BACKUP_HEADING_PORT));
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_EV), onPort) << e.text;
        EXPECT_EQ(Visible(IDC_XF_BACKUP_EV_TEXT), onPort) << e.text;
    }
}

TEST_F(XformPageTest, FixedHeadingClearsAndDisablesTheBackup)
{
    opts.HeadingSource = HEADING_HDT;
    opts.EnableBackupHeadingSource = TRUE;
    // A backup on a port, so its port box starts enabled and the choice below has something to
    // switch off.
    opts.BackupHeadingSource = HEADING_PKVID_ADCP;
    Open();
    EXPECT_TRUE(Checked(IDC_XF_BACKUP_HEADING));
    EXPECT_TRUE(Enabled(IDC_XF_BACKUP_HEADING_PORT));
    EXPECT_EQ(Text(IDC_XF_BACKUP_EV_TEXT), kBeam3);
    Choose(IDC_XF_HEADING_SOURCE, HeadingIndex(HEADING_FIXED));
    EXPECT_FALSE(Checked(IDC_XF_BACKUP_HEADING));
    for (int id : {IDC_XF_BACKUP_HEADING, IDC_XF_BACKUP_HEADING_SOURCE, IDC_XF_BACKUP_HEADING_PORT,
                   IDC_XF_BACKUP_FIXED_HEADING, IDC_XF_BACKUP_EV})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Visible(IDC_XF_BACKUP_EV_TEXT));
    EXPECT_TRUE(Enabled(IDC_XF_FIXED_HEADING));
    ASSERT_TRUE(Leave());
    EXPECT_FALSE(opts.EnableBackupHeadingSource);
}

TEST_F(XformPageTest, TiltRulesAfterEachChange)
{
    Open();
    // One action and the enabled states expected after it: the tilt port, the fixed angles, the
    // backup box, then what lies behind the backup box.
    struct Step {
        int box;   // 0 for a click on the backup check box
        int code;
        bool port, fixed, backupAllowed, backupBox, backupPort, backupFixed;
    };
    // The steps build on each other. TILT_PASHR allows a backup that is still unticked, the click
    // ticks it, TILT_FIXED then enables the fixed backup angles and TILT_SIMRAD the backup port.
    // TILT_GYRO takes it all away again.
    const Step steps[] = {
        {IDC_XF_TILT_SOURCE, TILT_FIXED, false, true, false, false, false, false},
        {IDC_XF_TILT_SOURCE, TILT_PASHR, true, false, true, false, false, false},
        {0, 0, true, false, true, true, false, false},
        {IDC_XF_BACKUP_TILT_SOURCE, TILT_FIXED, true, false, true, true, false, true},
        {IDC_XF_BACKUP_TILT_SOURCE, TILT_SIMRAD, true, false, true, true, true, false},
        {IDC_XF_TILT_SOURCE, TILT_GYRO, false, false, false, false, false, false},
        {IDC_XF_TILT_SOURCE, TILT_ADCP_SENSOR, false, false, false, false, false, false},
    };
    for (const Step& s : steps) {
        if (s.box)
            Choose(s.box, TiltIndex(s.code));
        else
            Click(IDC_XF_BACKUP_TILT);
        const std::string at = std::to_string(s.box) + "/" + std::to_string(s.code);
        EXPECT_EQ(Enabled(IDC_XF_TILT_PORT), s.port) << at;
        EXPECT_EQ(Enabled(IDC_XF_FIXED_PITCH), s.fixed) << at;
        EXPECT_EQ(Enabled(IDC_XF_FIXED_ROLL), s.fixed) << at;
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_TILT), s.backupAllowed) << at;
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_TILT_SOURCE), s.backupBox) << at;
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_TILT_PORT), s.backupPort) << at;
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_FIXED_PITCH), s.backupFixed) << at;
        EXPECT_EQ(Enabled(IDC_XF_BACKUP_FIXED_ROLL), s.backupFixed) << at;
    }
    EXPECT_EQ(opts.TiltSource, TILT_ADCP_SENSOR);
    // Unticking the backup leaves its source as last chosen.
    EXPECT_EQ(opts.BackupTiltSource, TILT_SIMRAD);
    EXPECT_FALSE(Checked(IDC_XF_BACKUP_TILT)) << "cleared with a tilt sensor that cannot fail";
}

TEST_F(XformPageTest, AnglesOutsideTheirRangesAreRefusedWhenThePageIsLeft)
{
    struct Case {
        int id;
        const char* text;
        bool accepted;
    };
    // Pitch takes -45 itself, while a heading stops short of 360. EA lies strictly between -180
    // and 360: -179.99 and 359.99 pass, the ends do not. Text that is no number, as in the EI row,
    // is refused as well.
    const Case cases[] = {
        {IDC_XF_FIXED_PITCH, "45.5", false},    {IDC_XF_FIXED_PITCH, "-45", true},
        {IDC_XF_BACKUP_FIXED_ROLL, "-45.5", false}, {IDC_XF_FIXED_HEADING, "359.99", true},
        {IDC_XF_FIXED_HEADING, "360", false},   {IDC_XF_BACKUP_FIXED_HEADING, "-0.5", false},
        {IDC_XF_EA, "359.99", true},            {IDC_XF_EA, "360", false},
        {IDC_XF_EA, "-179.99", true},           {IDC_XF_EA, "-180", false},
        {IDC_XF_EV, "360", false},              {IDC_XF_BACKUP_EV, "-180", false},
        {IDC_XF_EJ, "1000", true},              {IDC_XF_EI, "abc", false},
    };
    Open();
    for (const Case& c : cases)
        EXPECT_EQ(MessagesOnLeaving(c.id, c.text).size(), c.accepted ? 0u : 1u) << c.id << " " << c.text;
    Type(IDC_XF_EA, "359.99");
    ASSERT_TRUE(Leave());
    EXPECT_DOUBLE_EQ(opts.AlignmentOffsetEA, 359.99);
    boxes.Clear();
    Type(IDC_XF_FIXED_PITCH, "45.5");
    EXPECT_FALSE(Leave());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please enter a number between -45 and 45."});
    // The loop had -45 accepted here and then put the old text back with a second Leave, so 0
    // shows both that this was undone and that 45.5 was not stored.
    EXPECT_DOUBLE_EQ(opts.ManualPitch, 0.0);
}

TEST_F(XformPageTest, OverrideEaIsFixedOnWhenTheAdcpIsSetUpFromTheOptions)
{
    struct Case {
        int setupMethod;
        BOOL reprocessing;
        int converted;
        bool locked;
        const char* text;
    };
    // The box is locked on in one case, setup method 0 without reprocessing. When reprocessing,
    // `converted` picks the text: 0 gives "Change EA", 1 gives "Override EA from ENR fixed
    // leader".
    const Case cases[] = {
        {0, FALSE, 0, true, "Override command file EA"},
        {1, FALSE, 0, false, "Override command file EA"},
        {0, TRUE, 0, false, "Change EA"},
        {0, TRUE, 1, false, "Override EA from ENR fixed leader"},
    };
    for (const Case& c : cases) {
        opts.ADCPSetupMethod = c.setupMethod;
        opts.m_XformPP.m_bReprocess = c.reprocessing;
        opts.ConvertedFromEarlyVersion = c.converted;
        // Reset in each pass, because the previous Leave set both flags to TRUE.
        opts.EAOptionSource = FALSE;
        opts.EnableTiltAlignmentErrorCorrection = FALSE;
        Open();
        const std::string at = std::to_string(c.setupMethod) + "/" + std::to_string(c.reprocessing);
        EXPECT_EQ(Text(IDC_XF_OVERRIDE_EA), c.text) << at;
        EXPECT_EQ(Enabled(IDC_XF_OVERRIDE_EA), !c.locked) << at;
        EXPECT_EQ(Checked(IDC_XF_OVERRIDE_EA), c.locked) << at;
        // A locked box writes TRUE as soon as the page opens, before a click or a Leave.
        EXPECT_EQ(opts.EAOptionSource, c.locked ? TRUE : FALSE) << at;
        EXPECT_EQ(Enabled(IDC_XF_EA), c.locked) << at;
        EXPECT_TRUE(Enabled(IDC_XF_EJ));
        if (!c.locked) {
            Click(IDC_XF_OVERRIDE_EA);
            EXPECT_EQ(opts.EAOptionSource, TRUE) << "taken at once";
            EXPECT_EQ(opts.EnableTiltAlignmentErrorCorrection, FALSE) << "only when the page is left";
            EXPECT_TRUE(Enabled(IDC_XF_EA));
        }
        ASSERT_TRUE(Leave());
        EXPECT_EQ(opts.EnableTiltAlignmentErrorCorrection, TRUE) << at;
        EXPECT_EQ(opts.EAOptionSource, TRUE) << at;
        Close();
    }
    // Unchecked, both go off.
    opts.ADCPSetupMethod = 1;
    opts.m_XformPP.m_bReprocess = FALSE;
    Open();
    // The loop left EAOptionSource TRUE, so the page opens ticked and this click unticks it.
    Click(IDC_XF_OVERRIDE_EA);
    EXPECT_EQ(opts.EAOptionSource, FALSE);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.EnableTiltAlignmentErrorCorrection, FALSE);
}

TEST_F(XformPageTest, PortBoxesOfferTheEnabledInputsAndStoreAChoiceAtOnce)
{
    opts.NMEAFakeDataEnable = FALSE;
    opts.NmeaRPHComEnable = TRUE;
    opts.HeadingSource = HEADING_HDT;
    opts.NMEAPortForHeadingSource = 1;
    opts.NMEAPortForTiltSource = 2;
    opts.NMEAPortForBackupHeadingSource = 3;
    opts.NMEAPortForBackupTiltSource = 1;
    Open();
    for (int id : {IDC_XF_HEADING_PORT, IDC_XF_BACKUP_HEADING_PORT, IDC_XF_TILT_PORT, IDC_XF_BACKUP_TILT_PORT})
        EXPECT_EQ(Entries(id), std::vector<std::string>{"NMEA2"}) << id;
    // Stored ports that are not offered become -1 on opening: 1, 3 and 1 are dropped, while the 2
    // for tilt has an entry and stays.
    EXPECT_EQ(opts.NMEAPortForHeadingSource, -1);
    EXPECT_EQ(opts.NMEAPortForTiltSource, 2);
    EXPECT_EQ(opts.NMEAPortForBackupHeadingSource, -1);
    EXPECT_EQ(opts.NMEAPortForBackupTiltSource, -1);
    Choose(IDC_XF_HEADING_PORT, 0);
    // The port number is stored, not the index: entry 0 is NMEA2 and gives 2.
    EXPECT_EQ(opts.NMEAPortForHeadingSource, 2);
}

TEST_F(XformPageTest, BrowseChoosesTheCustomNmeaFolder)
{
    opts.CustomNMEAFileLocation = "/stored";
    Open();
    Type(IDC_XF_CUSTOM_NMEA, "/typed/here");
    dialogs.Answer("/chosen/nmea/");
    Click(IDC_XF_CUSTOM_BROWSE);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].request.kind, FileDialogRequest::Kind::Folder);
    EXPECT_EQ(dialogs.Shown()[0].request.initialFolder, "/typed/here");
    EXPECT_EQ(opts.CustomNMEAFileLocation, "/chosen/nmea");
    EXPECT_EQ(Text(IDC_XF_CUSTOM_NMEA), "/chosen/nmea");
    dialogs.Cancel();
    Click(IDC_XF_CUSTOM_BROWSE);
    EXPECT_EQ(opts.CustomNMEAFileLocation, "/chosen/nmea");
}

TEST_F(XformPageTest, ReadOnlyPageDisablesEveryControlAndStoresNothing)
{
    opts.m_XformPP.m_bReadOnly = TRUE;
    // An editable page corrects settings like these: method 0 locks the EA override on, a fixed
    // heading clears the backup, and a port that is not offered is dropped. The comparison at the
    // end shows that a read-only page writes none of it.
    opts.ADCPSetupMethod = 0;
    opts.HeadingSource = HEADING_FIXED;
    opts.EnableBackupHeadingSource = TRUE;
    opts.NMEAPortForHeadingSource = 3;
    opts.NMEAFakeDataEnable = FALSE;
    const std::vector<std::string> before = OptionTexts();
    Open();
    for (int id : {IDC_XF_HEADING_SOURCE, IDC_XF_HEADING_PORT, IDC_XF_FIXED_HEADING, IDC_XF_EV, IDC_XF_BACKUP_HEADING,
                   IDC_XF_BACKUP_HEADING_SOURCE, IDC_XF_BACKUP_HEADING_PORT, IDC_XF_BACKUP_FIXED_HEADING,
                   IDC_XF_BACKUP_EV, IDC_XF_TILT_SOURCE, IDC_XF_TILT_PORT, IDC_XF_FIXED_PITCH, IDC_XF_FIXED_ROLL,
                   IDC_XF_BACKUP_TILT, IDC_XF_BACKUP_TILT_SOURCE, IDC_XF_BACKUP_TILT_PORT, IDC_XF_BACKUP_FIXED_PITCH,
                   IDC_XF_BACKUP_FIXED_ROLL, IDC_XF_OVERRIDE_EA, IDC_XF_EA, IDC_XF_EJ, IDC_XF_EI, IDC_XF_CUSTOM_NMEA,
                   IDC_XF_CUSTOM_BROWSE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Checked(IDC_XF_BACKUP_HEADING)) << "the stored value, shown";
    Choose(IDC_XF_HEADING_SOURCE, HeadingIndex(HEADING_HDT));
    Choose(IDC_XF_TILT_PORT, 0);
    testsupport::ForceClick(page, IDC_XF_OVERRIDE_EA);
    testsupport::ForceClick(page, IDC_XF_CUSTOM_BROWSE);
    // A valid angle, so it is the read-only flag and not the range check that keeps it out.
    Type(IDC_XF_EA, "12");
    EXPECT_TRUE(Leave());
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_TRUE(dialogs.Shown().empty());
}

} // namespace
