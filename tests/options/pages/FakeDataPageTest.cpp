/*
 * Drives the simulation input page through its controls and checks which of them are usable, what
 * a browse request asks for and when a value reaches the options. Each test fills opts before
 * calling Open(), because the page takes its starting state from the options. Clicks and typing
 * follow, and Leave() stores what was typed. The choice between real and simulated NMEA is an
 * exception: the click itself stores it. File dialogs are answered by the dialogs recorder, which
 * needs its answer queued before the browse click.
 */
#include "options/pages/FakeDataPage.h"

#include "options/pages/PageIds.h"
#include "platform/Registry.h"
#include "tests/options/pages/PageTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kAdcpFile[] = {IDC_SIM_PING_TIME, IDC_SIM_ADCP_FILENAME, IDC_SIM_ADCP_BROWSE};
constexpr int kNmeaFile[] = {IDC_SIM_NMEA_FILENAME, IDC_SIM_NMEA_BROWSE};

class FakeDataPageTest : public optiontest::PageTest {
protected:
    void ExpectEnabled(std::initializer_list<int> ids, bool enabled, const char* when)
    {
        for (int id : ids)
            EXPECT_EQ(Enabled(id), enabled) << when << " " << id;
    }

    // MakePage is given page data that lives in opts, so a test can still change the options after
    // construction, up to the call of Open().
    CFakeDataPage& page = MakePage<CFakeDataPage>(opts.m_FakeDataPP);
};

TEST_F(FakeDataPageTest, FileControlsFollowTheirButtonsAndTheNmeaChoiceIsStoredAtOnce)
{
    opts.AdcpSimCollectionType = ADCP_SIM_NONE;
    opts.NMEAFakeDataEnable = FALSE;
    Open();
    for (int id : kAdcpFile)
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kNmeaFile)
        EXPECT_FALSE(Enabled(id)) << id;

    Click(IDC_SIM_ADCP_FILE);
    for (int id : kAdcpFile)
        EXPECT_TRUE(Enabled(id)) << id;
    Click(IDC_SIM_ADCP_IN_AIR);
    for (int id : kAdcpFile)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(opts.AdcpSimCollectionType, ADCP_SIM_NONE) << "stored when the page is left";

    Click(IDC_SIM_NMEA_FILE);
    EXPECT_TRUE(opts.NMEAFakeDataEnable);
    for (int id : kNmeaFile)
        EXPECT_TRUE(Enabled(id)) << id;
    Click(IDC_SIM_NMEA_REAL);
    EXPECT_FALSE(opts.NMEAFakeDataEnable);
    for (int id : kNmeaFile)
        EXPECT_FALSE(Enabled(id)) << id;

    // The in-air choice left the file controls disabled, so the file button goes first. 1.5 is the
    // lowest ping time the page accepts.
    Click(IDC_SIM_ADCP_FILE);
    Type(IDC_SIM_ADCP_FILENAME, "/data/sim/Leg1.ENR");
    Type(IDC_SIM_PING_TIME, "1.5");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.AdcpSimCollectionType, ADCP_SIM_FILE);
    EXPECT_EQ(opts.AdcpFakeDataFilename, "/data/sim/Leg1.ENR");
    EXPECT_DOUBLE_EQ(opts.FakeDataTimeBetweenEnsembles, 1.5);
}

TEST_F(FakeDataPageTest, PingTimeBelowOneAndAHalfSecondsIsRefused)
{
    opts.AdcpSimCollectionType = ADCP_SIM_FILE;
    Open();
    // 1.4 lies just under the range and 86401 just over it. 86400 itself passes without a message,
    // so the upper limit is inclusive.
    EXPECT_EQ(MessagesOnLeaving(IDC_SIM_PING_TIME, "1.4"),
              std::vector<std::string>{"Please enter a number between 1.5 and 86400."});
    EXPECT_EQ(MessagesOnLeaving(IDC_SIM_PING_TIME, "86401"),
              std::vector<std::string>{"Please enter a number between 1.5 and 86400."});
    EXPECT_TRUE(MessagesOnLeaving(IDC_SIM_PING_TIME, "86400").empty());
}

TEST_F(FakeDataPageTest, AdcpBrowseStartsAtTheTypedFileAndActsOnlyForSimulationFromAFile)
{
    opts.AdcpSimCollectionType = ADCP_SIM_FAKE_DATA;
    opts.AdcpFakeDataFilename = "/data/stored/Sim.enr";
    Open();
    // The forced click below opens no dialog, so this answer stays queued and serves the later
    // click on the enabled button.
    dialogs.Answer("/never/Chosen.enr");
    testsupport::ForceClick(page, IDC_SIM_ADCP_BROWSE);
    EXPECT_TRUE(dialogs.Shown().empty());

    Click(IDC_SIM_ADCP_FILE);
    Type(IDC_SIM_ADCP_FILENAME, "/data/typed/Leg.enr");
    Click(IDC_SIM_ADCP_BROWSE);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const FileDialogRequest& asked = dialogs.Shown()[0].request;
    EXPECT_EQ(asked.title, "Select ADCP Data File for Simulation:");
    EXPECT_EQ(asked.filter, "ADCP Data Files (*.enr)|*.enr|All Files (*.*)|*.*||");
    EXPECT_EQ(asked.flags, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    // The folder comes from the typed name, not from /data/stored in the options, and the typed
    // file name is not proposed.
    EXPECT_EQ(asked.initialFolder, "/data/typed");
    EXPECT_EQ(asked.fileName, "");
    EXPECT_EQ(Text(IDC_SIM_ADCP_FILENAME), "/never/Chosen.enr");
    EXPECT_EQ(GetProfileString("Settings", "FakeAdcpFileLoadDir"), "/never/");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.AdcpFakeDataFilename, "/never/Chosen.enr");

    // An empty name starts in the folder of the last simulation file.
    Type(IDC_SIM_ADCP_FILENAME, "");
    dialogs.Cancel();
    Click(IDC_SIM_ADCP_BROWSE);
    EXPECT_EQ(dialogs.Shown()[1].request.initialFolder, "/never/");
}

TEST_F(FakeDataPageTest, NmeaBrowseStartsAtTheStoredFileAndActsOnlyForSimulatedNmea)
{
    opts.NMEAFakeDataEnable = FALSE;
    opts.NMEAFakeDataFilename = "/data/nav/Leg.n1r";
    Open();
    testsupport::ForceClick(page, IDC_SIM_NMEA_BROWSE);
    EXPECT_TRUE(dialogs.Shown().empty());

    Click(IDC_SIM_NMEA_FILE);
    // This name is typed but not yet stored, so the dialog starts in /data/nav from the option;
    // the ADCP browse above goes by the typed text instead.
    Type(IDC_SIM_NMEA_FILENAME, "/typed/Other.nmr");
    dialogs.Answer("/data/nav2/Leg2.n2r");
    Click(IDC_SIM_NMEA_BROWSE);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const FileDialogRequest& asked = dialogs.Shown()[0].request;
    EXPECT_EQ(asked.title, "Select NMEA Data File for Simulation:");
    EXPECT_EQ(asked.filter,
              "NMEA Data Files (*.nmr; *.n1r; *.n2r; *.txt)|*.nmr; *.n1r; *.n2r; *.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(asked.initialFolder, "/data/nav");
    EXPECT_EQ(Text(IDC_SIM_NMEA_FILENAME), "/data/nav2/Leg2.n2r");
    EXPECT_EQ(GetProfileString("Settings", "FakeNmeaFileLoadDir"), "/data/nav2/");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.NMEAFakeDataFilename, "/data/nav2/Leg2.n2r");
}

TEST_F(FakeDataPageTest, ReadOnlyPageDisablesItsControlsAndStoresNothing)
{
    opts.m_FakeDataPP.m_bReadOnly = TRUE;
    opts.AdcpSimCollectionType = ADCP_SIM_FILE;
    opts.NMEAFakeDataEnable = TRUE;
    // Taken before Open(), so a value changed merely by showing the page would be noticed too.
    const std::vector<std::string> before = OptionTexts();
    Open();
    // WorkEveryControl returns the ids it found enabled; an empty list means that there were none.
    EXPECT_EQ(testsupport::WorkEveryControl(page), std::vector<int>{});
    EXPECT_TRUE(Leave());
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_TRUE(dialogs.Shown().empty());
}

} // namespace
