/*
 * Checks the navigation page: which NMEA ports its boxes offer, which controls the enable and
 * backup boxes unlock, and when a choice reaches the options. The boxes are filled from the NMEA
 * inputs enabled in opts, so a test sets those before the page is opened. Filling also reads the
 * ports back, which means that opening an editable page can already change the stored ones. A
 * read-only page shows the same values but leaves the options as they were.
 */
#include "options/pages/NavPage.h"

#include "options/pages/PageIds.h"
#include "tests/options/pages/PageTest.h"
#include "tests/support/gui/GuiTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunInModalLoop;

namespace {

constexpr int kPortBoxes[] = {IDC_NAV_GGA_PORT, IDC_NAV_GGA_BACKUP_PORT, IDC_NAV_VTG_PORT, IDC_NAV_VTG_BACKUP_PORT};

class NavPageTest : public optiontest::PageTest {
protected:
    CNavPage& page = MakePage<CNavPage>(opts.m_NavPP);
};

TEST_F(NavPageTest, WithOnlyNmea2EveryPortBoxOffersNmea2AndAPortNoLongerOfferedReadsBackAsNone)
{
    opts.NmeaRphEthernetEnable = TRUE;
    opts.NmeaPortForGGASource = 1;
    opts.NmeaPortForGGABackupSource = 2;
    opts.NmeaPortForVTGSource = 3;
    opts.NmeaPortForVTGBackupSource = 2;
    // Opening is enough to rewrite the ports: 1 and 3 have no entry and become -1, while 2 stays.
    // No Leave() is needed.
    Open();
    for (int id : kPortBoxes)
        EXPECT_EQ(Entries(id), std::vector<std::string>{"NMEA2"}) << id;
    EXPECT_EQ(opts.NmeaPortForGGASource, -1);
    EXPECT_EQ(opts.NmeaPortForGGABackupSource, 2);
    EXPECT_EQ(opts.NmeaPortForVTGSource, -1);
    EXPECT_EQ(Text(IDC_NAV_GGA_BACKUP_PORT), "NMEA2");

    // An input switched on meanwhile (on the communication page) is offered
    // when the page is shown again.
    opts.NmeaNavComEnable = TRUE;
    page.OnSetActive();
    EXPECT_EQ(Entries(IDC_NAV_GGA_PORT), (std::vector<std::string>{"NMEA1", "NMEA2"}));
}

TEST_F(NavPageTest, EnableRulesAfterEachClick)
{
    opts.NMEAFakeDataEnable = TRUE;
    Open();
    // A control to click, or 0 for the state as opened, and what the GGA controls must look like
    // afterwards.
    struct Step {
        int click;
        bool enable, port, backup, backupPort, backupChecked;
    };
    // The GGA group; the VTG group follows the same rule on its own controls.
    const Step steps[] = {
        {0, true, false, false, false, false},
        {IDC_NAV_GGA, true, true, true, false, false},
        {IDC_NAV_GGA_BACKUP, true, true, true, true, true},
        {IDC_NAV_GGA_BACKUP, true, true, true, false, false},
        {IDC_NAV_GGA_BACKUP, true, true, true, true, true},
        {IDC_NAV_GGA, true, false, false, false, false},
    };
    for (const Step& s : steps) {
        if (s.click)
            Click(s.click);
        EXPECT_EQ(Enabled(IDC_NAV_GGA), s.enable) << s.click;
        EXPECT_EQ(Enabled(IDC_NAV_GGA_PORT), s.port) << s.click;
        EXPECT_EQ(Enabled(IDC_NAV_GGA_BACKUP), s.backup) << s.click;
        EXPECT_EQ(Enabled(IDC_NAV_GGA_BACKUP_PORT), s.backupPort) << s.click;
        EXPECT_EQ(Checked(IDC_NAV_GGA_BACKUP), s.backupChecked) << s.click;
        EXPECT_FALSE(Enabled(IDC_NAV_VTG_PORT)) << "the other group is apart";
    }
    Click(IDC_NAV_VTG);
    EXPECT_TRUE(Enabled(IDC_NAV_VTG_PORT));
    EXPECT_TRUE(Enabled(IDC_NAV_VTG_BACKUP));
    EXPECT_FALSE(Enabled(IDC_NAV_GGA_PORT));
}

TEST_F(NavPageTest, APortChosenIsStoredAtOnce)
{
    opts.NMEAFakeDataEnable = TRUE;
    opts.EnableVTGSource = TRUE;
    Open();
    // Choose takes a list index. Simulation offers all three ports, so index 2 is port 3, index 0
    // is port 1, and -1 clears the selection.
    Choose(IDC_NAV_VTG_PORT, 2);
    EXPECT_EQ(opts.NmeaPortForVTGSource, 3);
    Choose(IDC_NAV_VTG_BACKUP_PORT, 0);
    EXPECT_EQ(opts.NmeaPortForVTGBackupSource, 1);
    Choose(IDC_NAV_VTG_PORT, -1);
    EXPECT_EQ(opts.NmeaPortForVTGSource, -1);
}

TEST_F(NavPageTest, ClearingEnableTurnsTheBackupOffAfterOk)
{
    opts.NMEAFakeDataEnable = TRUE;
    opts.EnableGGASource = TRUE;
    opts.EnableGGABackupSource = TRUE;
    opts.NmeaPortForGGABackupSource = 2;
    RunInModalLoop([&] {
        EXPECT_TRUE(Checked(IDC_NAV_GGA_BACKUP));
        Click(IDC_NAV_GGA);
        // The fixture's own Click works on the page, so the qualified one is needed to press a
        // button of the sheet.
        testsupport::Click(sheet, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(opts.EnableGGASource);
    EXPECT_FALSE(opts.EnableGGABackupSource);
    EXPECT_EQ(opts.NmeaPortForGGABackupSource, 2) << "the port stays for the next time";
}

TEST_F(NavPageTest, ReadOnlyPageShowsTheStoredPortsWithEveryControlDisabled)
{
    opts.m_NavPP.m_bReadOnly = TRUE;
    opts.NmeaRPHComEnable = TRUE;
    opts.EnableGGASource = TRUE;
    opts.NmeaPortForGGASource = 2;
    opts.NmeaPortForGGABackupSource = 1;
    Open();
    EXPECT_EQ(Text(IDC_NAV_GGA_PORT), "NMEA2");
    EXPECT_TRUE(Checked(IDC_NAV_GGA));
    EXPECT_EQ(opts.NmeaPortForGGABackupSource, 1) << "shown as none, kept";
    for (int id : {IDC_NAV_GGA, IDC_NAV_GGA_PORT, IDC_NAV_GGA_BACKUP, IDC_NAV_GGA_BACKUP_PORT, IDC_NAV_VTG,
                   IDC_NAV_VTG_PORT, IDC_NAV_VTG_BACKUP, IDC_NAV_VTG_BACKUP_PORT})
        EXPECT_FALSE(Enabled(id)) << id;
    // Changes the selection in the disabled box; the stored port must stay 2.
    Choose(IDC_NAV_GGA_PORT, -1);
    EXPECT_EQ(opts.NmeaPortForGGASource, 2);
}

} // namespace
