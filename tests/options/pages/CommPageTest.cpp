/*
 * Drives the communications page as a user would, by control id inside a property sheet, and
 * checks what reaches the channel records in the options. The page shows one channel at a time
 * next to summary rows for the channels. Options meant to be visible at opening are set before
 * Open(). Serial and network settings reach the record through their Set buttons, while the output
 * configuration is stored on each change. The later tests cover simulated, read-only and
 * reprocessing modes, where some or all controls are locked.
 */
#include "options/pages/CommPage.h"

#include "options/Options.h"
#include "options/SerialPortList.h"
#include "options/CommChannels.h"
#include "options/pages/PageIds.h"
#include "platform/ui/PropertySheet.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using optiontest::TestOptionHost;
using testsupport::MessageBoxRecorder;
using testsupport::RunInModalLoop;

namespace {

class CommPageTest : public ::testing::Test {
protected:
    // Tests start with the editing flag on and the read-only one as the options hold it; the
    // read-only test swaps both before it opens the sheet.
    CommPageTest()
    {
        opts.m_CommPP.m_bEditing = TRUE;
        sheet.AddPage(&page);
    }

    // A failed ASSERT in a helper returns from the helper only, so a test carries on after a
    // failed Open() with the failure recorded.
    void Open() { ASSERT_TRUE(sheet.Create()); }

    // What the user does.
    void Click(int id) { testsupport::Click(page, id); }
    // The index counts from 0 in list order. For the ports, 0 is "None" and 1 is the first port of
    // the host, COM1.
    void Choose(int comboId, int index) { testsupport::Choose(page, comboId, index); }
    void Type(int editId, const char* text) { testsupport::Type(page, editId, text); }

    std::string Text(int id) const { return page.GetDlgItemText(id); }
    bool Enabled(int id) const { return page.IsDlgItemEnabled(id) != FALSE; }
    bool Visible(int id) const { return page.IsDlgItemVisible(id) != FALSE; }
    bool Checked(int id) const { return page.IsDlgButtonChecked(id) == BST_CHECKED; }
    std::vector<std::string> Entries(int comboId) const { return testsupport::Entries(page, comboId); }
    // Returns a reference into the options, so a record bound to a variable before a click shows
    // what the click stored.
    COMM_CHANNEL& Record(int record) { return opts.m_CommPP.m_Channel[record]; }
    // Takes the options as texts. Comparing one taken before with one taken after proves that
    // nothing was stored, without naming each field.
    std::vector<std::string> OptionTexts() const { return optiontest::OptionTexts(opts); }

    // The order of these members matters. The host with its two ports exists before the options,
    // the page is built on the channel data inside the options, and the sheet holds the page.
    // Destruction runs backwards, so the sheet goes first and the options outlive the page.
    TestOptionHost host{{"COM1", "COM3"}};
    COptions opts;
    CCommPage page{opts.m_CommPP};
    CPropertySheet sheet{"Program Options"};
};

} // namespace

TEST_F(CommPageTest, OpensOnTheAdcpInputWithItsRecordAndEverySummary)
{
    Record(COMM_ADCP).m_strPortName = "COM3";
    Record(COMM_ADCP).m_nBaudRate = 19200;
    // Parity 2 is even and 1 is odd. Stop bits 2 stands for "2/1.5". The lists on the page use
    // other positions than these stored codes.
    Record(COMM_ADCP).m_nParity = 2;
    Record(COMM_ADCP).m_nStopBits = 2;
    // These named options and the NMEA 1 record give the same data: the port name set here turns
    // up in the second summary row.
    opts.NmeaNavComEnable = TRUE;
    opts.NmeaNavComPortName = "COM1";
    Open();
    // Selections count from 1: the ADCP input is 1, NMEA 1 is 2 and NMEA 2 is 3.
    EXPECT_EQ(opts.m_CommPP.m_nSelectedChannel, 1);
    EXPECT_TRUE(Checked(IDC_COMM_ADCP));
    EXPECT_EQ(Entries(IDC_COMM_PORT), (std::vector<std::string>{"None", "COM1", "COM3"}));
    EXPECT_EQ(Text(IDC_COMM_PORT), "COM3");
    EXPECT_EQ(Text(IDC_COMM_BAUD), "19200");
    EXPECT_EQ(Text(IDC_COMM_PARITY), "Even");
    EXPECT_EQ(Text(IDC_COMM_DATA_BITS), "8");
    EXPECT_EQ(Text(IDC_COMM_STOP_BITS), "2/1.5");
    EXPECT_TRUE(Checked(IDC_COMM_SERIAL_ENABLE));
    EXPECT_FALSE(Visible(IDC_COMM_CONFIG)) << "inputs have no output configuration";

    // The baud rate is aligned to the right, so 19200 has two spaces before it and 4800 has three.
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_SERIAL), "COM3,  19200, E, 8, 2/1.5");
    EXPECT_TRUE(Checked(IDC_COMM_SUMMARY_SERIAL));
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_NETWORK), "0.0.0.0:5670");
    EXPECT_FALSE(Checked(IDC_COMM_SUMMARY_NETWORK));
    // Summary ids go up by 2 for each channel in both columns: +2 is NMEA 1, +4 is NMEA 2, and +12
    // is the seventh row.
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_SERIAL + 2), "COM1,   4800, N, 8, 1");
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_NETWORK + 12), "0.0.0.0:5434") << "speed log, the last row";
}

TEST_F(CommPageTest, SerialSetStoresTheChannelShownAndReselectingShowsIt)
{
    Open();
    Click(IDC_COMM_NMEA2);
    EXPECT_EQ(opts.m_CommPP.m_nSelectedChannel, 3);
    EXPECT_EQ(Text(IDC_COMM_PORT), "None");
    Choose(IDC_COMM_PORT, 1);
    // List positions are not stored as they are. Here baud position 4 becomes 9600, parity
    // position 2 becomes code 1, data bits position 1 becomes 7 and stop bits position 1 becomes
    // code 2.
    Choose(IDC_COMM_BAUD, 4);
    Choose(IDC_COMM_PARITY, 2);
    Choose(IDC_COMM_DATA_BITS, 1);
    Choose(IDC_COMM_STOP_BITS, 1);
    Click(IDC_COMM_SERIAL_ENABLE);
    // Set in the record directly, because the page locks the network box of an input while its
    // serial box is on. The serial Set below has to clear it.
    Record(COMM_NMEA2).m_bNetEnable = TRUE;
    Click(IDC_COMM_SERIAL_SET);
    const COMM_CHANNEL& nmea2 = Record(COMM_NMEA2);
    EXPECT_EQ(nmea2.m_strPortName, "COM1");
    EXPECT_EQ(nmea2.m_nBaudRate, 9600u);
    EXPECT_EQ(nmea2.m_nParity, 1);
    EXPECT_EQ(nmea2.m_nDataBits, 7u);
    EXPECT_EQ(nmea2.m_nStopBits, 2);
    EXPECT_TRUE(nmea2.m_bSerialEnable);
    EXPECT_FALSE(nmea2.m_bNetEnable) << "an input uses one or the other";
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_SERIAL + 4), "COM1,   9600, O, 7, 2/1.5");
    EXPECT_TRUE(Checked(IDC_COMM_SUMMARY_SERIAL + 4));

    // Going to another channel and back makes the page load its controls from the record again, so
    // the values seen afterwards are the stored ones and not leftovers.
    Click(IDC_COMM_BINARY_OUT);
    EXPECT_EQ(Text(IDC_COMM_PORT), "None");
    Click(IDC_COMM_NMEA2);
    EXPECT_EQ(Text(IDC_COMM_PORT), "COM1");
    EXPECT_EQ(Text(IDC_COMM_BAUD), "9600");
    EXPECT_EQ(Text(IDC_COMM_PARITY), "Odd");

    // Five or six data bits are stored as eight; no port chosen is "None".
    Choose(IDC_COMM_DATA_BITS, 2);
    page.SetComboSel(IDC_COMM_PORT, -1);
    Click(IDC_COMM_SERIAL_SET);
    EXPECT_EQ(nmea2.m_nDataBits, 8u);
    EXPECT_EQ(nmea2.m_strPortName, "None");
}

// The box can be cleared by hand, but Set turns it on again in the record and on the page. The
// ADCP input therefore cannot be left without its serial port this way.
TEST_F(CommPageTest, AdcpSerialSetKeepsItsSerialEnableOn)
{
    Open();
    Click(IDC_COMM_SERIAL_ENABLE);
    EXPECT_FALSE(Checked(IDC_COMM_SERIAL_ENABLE));
    Click(IDC_COMM_SERIAL_SET);
    EXPECT_TRUE(Record(COMM_ADCP).m_bSerialEnable);
    EXPECT_TRUE(Checked(IDC_COMM_SERIAL_ENABLE));
}

TEST_F(CommPageTest, NetworkSetChecksTheAddressAndRefusesPortsAbove65535)
{
    // Answers message boxes in place of a user and keeps their texts, so the refusal further down
    // does not hold up the test.
    MessageBoxRecorder boxes(IDOK);
    Open();
    Click(IDC_COMM_NMEA1);
    Click(IDC_COMM_NET_ENABLE);
    Click(IDC_COMM_UDP);
    // What a UDP channel offers depends on its direction: an input can screen by host, an output
    // can broadcast. The choice of server or client is hidden, as the direction settles it.
    EXPECT_TRUE(Visible(IDC_COMM_SCREEN_BY_HOST));
    EXPECT_FALSE(Visible(IDC_COMM_BROADCAST));
    EXPECT_FALSE(Visible(IDC_COMM_SERVER));
    EXPECT_FALSE(Enabled(IDC_COMM_IP_ADDRESS)) << "a UDP input without a host to screen uses no address";
    Click(IDC_COMM_SCREEN_BY_HOST);
    EXPECT_TRUE(Enabled(IDC_COMM_IP_ADDRESS));
    // A host name is accepted and resolved by Set, which stores the numeric address.
    Type(IDC_COMM_IP_ADDRESS, "localhost");
    Type(IDC_COMM_IP_PORT, "5678");
    Click(IDC_COMM_NET_SET);
    const COMM_CHANNEL& nmea1 = Record(COMM_NMEA1);
    EXPECT_TRUE(nmea1.m_bNetEnable);
    EXPECT_EQ(nmea1.m_nConnectionType, 2);
    EXPECT_EQ(nmea1.m_nServiceType, 1) << "a UDP input is a server";
    EXPECT_TRUE(nmea1.m_bScreenByHost);
    EXPECT_EQ(nmea1.m_strIpAddress, "127.0.0.1");
    EXPECT_EQ(nmea1.m_nIpPort, 5678u);
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_NETWORK + 2), "127.0.0.1:5678");

    Click(IDC_COMM_SCREEN_BY_HOST);
    Click(IDC_COMM_NET_SET);
    EXPECT_FALSE(nmea1.m_bScreenByHost);

    // 70000 cut to 16 bits would be 4464, which lies within the permitted range. The range must
    // therefore be checked on the full number, before it is narrowed.
    Type(IDC_COMM_IP_PORT, "70000");
    Click(IDC_COMM_NET_SET);
    EXPECT_EQ(nmea1.m_nIpPort, 5678u) << "not cut to 16 bits";
    // The list holds this one text, so the two earlier network Sets raised no message.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Communications options: IP ports must be from 1024 to 65535."}));

    Click(IDC_COMM_TCP);
    Click(IDC_COMM_CLIENT);
    EXPECT_TRUE(Enabled(IDC_COMM_IP_ADDRESS));
    Type(IDC_COMM_IP_ADDRESS, "no-such-host.invalid");
    Type(IDC_COMM_IP_PORT, "5678");
    Click(IDC_COMM_NET_SET);
    EXPECT_EQ(nmea1.m_strIpAddress, "Invalid");
    EXPECT_EQ(nmea1.m_nServiceType, 2);
    EXPECT_EQ(Text(IDC_COMM_IP_ADDRESS), "Invalid");

    // A TCP server shows this computer's address, which cannot be edited.
    Click(IDC_COMM_SERVER);
    EXPECT_FALSE(Enabled(IDC_COMM_IP_ADDRESS));
    EXPECT_EQ(Text(IDC_COMM_IP_ADDRESS), GetThisComputerAddress());
}

TEST_F(CommPageTest, BroadcastOutputShowsTheBroadcastAddress)
{
    Open();
    Click(IDC_COMM_ASCII_OUT);
    Click(IDC_COMM_NET_ENABLE);
    Click(IDC_COMM_UDP);
    EXPECT_TRUE(Visible(IDC_COMM_BROADCAST));
    EXPECT_FALSE(Visible(IDC_COMM_SCREEN_BY_HOST));
    EXPECT_TRUE(Enabled(IDC_COMM_IP_ADDRESS));
    // The box fills in the address and locks the field at once, before Set. Only the port is left
    // to type.
    Click(IDC_COMM_BROADCAST);
    EXPECT_EQ(Text(IDC_COMM_IP_ADDRESS), "255.255.255.255");
    EXPECT_FALSE(Enabled(IDC_COMM_IP_ADDRESS));
    Type(IDC_COMM_IP_PORT, "5433");
    Click(IDC_COMM_NET_SET);
    const COMM_CHANNEL& ascii = Record(COMM_ASCII_OUT);
    EXPECT_TRUE(ascii.m_bBroadcast);
    EXPECT_EQ(ascii.m_nServiceType, 2) << "a UDP output is a client";
    EXPECT_EQ(ascii.m_strIpAddress, "255.255.255.255");
    // The accessor on the options gives the address just stored through the page, so both views of
    // the channel agree.
    EXPECT_EQ(opts.GetBinaryEnsOutAsciiIp(), "255.255.255.255");
}

TEST_F(CommPageTest, AnInputReadsEitherItsSerialPortOrTheNetwork)
{
    Open();
    Click(IDC_COMM_NMEA1);
    EXPECT_TRUE(Enabled(IDC_COMM_PORT));
    EXPECT_TRUE(Enabled(IDC_COMM_NET_ENABLE));
    Click(IDC_COMM_SERIAL_ENABLE);
    EXPECT_TRUE(Enabled(IDC_COMM_PORT));
    EXPECT_FALSE(Enabled(IDC_COMM_NET_ENABLE));
    EXPECT_FALSE(Enabled(IDC_COMM_IP_PORT));
    EXPECT_FALSE(Enabled(IDC_COMM_NET_SET));
    // The serial box has to be cleared first, since it keeps the network box disabled and a click
    // there would have no effect.
    Click(IDC_COMM_SERIAL_ENABLE);
    Click(IDC_COMM_NET_ENABLE);
    EXPECT_FALSE(Enabled(IDC_COMM_SERIAL_ENABLE));
    EXPECT_FALSE(Enabled(IDC_COMM_PORT));
    EXPECT_TRUE(Enabled(IDC_COMM_IP_PORT));

    // Outputs may use both.
    Click(IDC_COMM_SPEED_LOG);
    Click(IDC_COMM_SERIAL_ENABLE);
    Click(IDC_COMM_NET_ENABLE);
    EXPECT_TRUE(Enabled(IDC_COMM_PORT));
    EXPECT_TRUE(Enabled(IDC_COMM_IP_PORT));
    // Each Set stores its own half of the record. The network half comes second and must leave the
    // serial enable on, unlike on an input.
    Click(IDC_COMM_SERIAL_SET);
    Type(IDC_COMM_IP_PORT, "5434");
    Click(IDC_COMM_NET_SET);
    EXPECT_TRUE(Record(COMM_SPEED_LOG).m_bSerialEnable);
    EXPECT_TRUE(Record(COMM_SPEED_LOG).m_bNetEnable);
}

TEST_F(CommPageTest, SimulatedInputsOnActivation)
{
    struct Case {
        int simType;
        BOOL nmeaSimulated;
        int selected;
        bool adcpButton;
        const char* adcpSummary;
        const char* nmeaSummary;
    };
    // The page opens on the ADCP input unless simulation type 2 replaces it; type 1 does not. It
    // then goes to NMEA 1, or on to selection 6 when the NMEA inputs are simulated as well.
    // Simulated NMEA data alone leaves the ADCP input selected.
    const Case cases[] = {
        {0, FALSE, 1, true, "COM1,   9600, N, 8, 1", "None,   4800, N, 8, 1"},
        {1, FALSE, 1, true, "COM1,   9600, N, 8, 1", "None,   4800, N, 8, 1"},
        {2, FALSE, 2, false, "Simulated", "None,   4800, N, 8, 1"},
        {2, TRUE, 6, false, "Simulated", "Simulated"},
        {0, TRUE, 1, true, "COM1,   9600, N, 8, 1", "Simulated"},
    };
    for (const Case& c : cases) {
        opts.AdcpSimCollectionType = c.simType;
        opts.NMEAFakeDataEnable = c.nmeaSimulated;
        Open();
        EXPECT_EQ(opts.m_CommPP.m_nSelectedChannel, c.selected) << c.simType << c.nmeaSimulated;
        EXPECT_EQ(Checked(CCommPage::ButtonOfSelection(c.selected)), true);
        EXPECT_EQ(Enabled(IDC_COMM_ADCP), c.adcpButton);
        EXPECT_EQ(Checked(IDC_COMM_ADCP), c.selected == 1);
        EXPECT_EQ(Text(IDC_COMM_SUMMARY_SERIAL), c.adcpSummary);
        EXPECT_EQ(Text(IDC_COMM_SUMMARY_SERIAL + 6), c.nmeaSummary) << "NMEA 3";
        // Destroying the window makes the next Open() choose a channel again. The selection stays
        // in the options between rows, so the last row also shows that an old 6 gives way to 1.
        sheet.DestroyWindow();
    }
}

TEST_F(CommPageTest, AsciiOutputConfigurationIsStoredAsItChanges)
{
    Record(COMM_ASCII_OUT).m_nStartBin = 3;
    Record(COMM_ASCII_OUT).m_nDataType = 7;
    Open();
    // Taken after opening, so that the comparison covers just the change of channel.
    const std::vector<std::string> before = OptionTexts();
    Click(IDC_COMM_ASCII_OUT);
    EXPECT_EQ(OptionTexts(), before) << "showing a channel stores nothing";
    EXPECT_TRUE(Visible(IDC_COMM_CONFIG));
    EXPECT_EQ(Text(IDC_COMM_CONFIG), "Set Ensemble Output Configuration Here:");
    EXPECT_EQ(Text(IDC_COMM_DATA), "") << "a data type outside the list shows none";
    EXPECT_EQ(Text(IDC_COMM_START_BIN), "3");
    EXPECT_TRUE(Checked(IDC_COMM_LEADER));
    EXPECT_FALSE(Visible(IDC_COMM_LAYER));

    const COMM_CHANNEL& ascii = Record(COMM_ASCII_OUT);
    // There is no Set button for these controls: each change goes straight into the record. This
    // choice also replaces the 7 that the list could not show.
    Choose(IDC_COMM_DATA, 2);
    EXPECT_EQ(ascii.m_nDataType, 2);
    Choose(IDC_COMM_REF_VEL, 4);
    EXPECT_EQ(ascii.m_nRefVelType, 4);
    Click(IDC_COMM_LEADER);
    EXPECT_FALSE(ascii.m_bLeader);
    Click(IDC_COMM_STATUS);
    EXPECT_FALSE(ascii.m_bStatus);
    Type(IDC_COMM_END_BIN, "12");
    EXPECT_EQ(ascii.m_nEndBin, 12);
    // The field passes through empty whenever a number is retyped. Storing on each change must
    // skip that moment, or the bin would briefly lose its value of 1.
    Type(IDC_COMM_MEAN_START_BIN, "");
    EXPECT_EQ(ascii.m_nMeanStartBin, 1) << "an empty field leaves the value";
    Type(IDC_COMM_MEAN_START_BIN, "2");
    EXPECT_EQ(ascii.m_nMeanStartBin, 2);

    Click(IDC_COMM_BINARY_OUT);
    EXPECT_FALSE(Visible(IDC_COMM_CONFIG));
    EXPECT_FALSE(Visible(IDC_COMM_DATA));
    EXPECT_FALSE(Visible(IDC_COMM_LEADER));
}

TEST_F(CommPageTest, SpeedLogConfiguration)
{
    Open();
    Click(IDC_COMM_SPEED_LOG);
    EXPECT_EQ(Text(IDC_COMM_CONFIG), "Set Speelog Output Configuration Here:");
    EXPECT_EQ(Text(IDC_COMM_DATA), "STA - Short-term avg Earth");
    EXPECT_FALSE(Visible(IDC_COMM_REF_VEL));
    EXPECT_TRUE(Visible(IDC_COMM_LAYER));
    EXPECT_TRUE(Visible(IDC_COMM_LAYER_START_BIN));
    EXPECT_EQ(Text(IDC_COMM_LAYER_START_BIN), "3");
    COMM_CHANNEL& log = Record(COMM_SPEED_LOG);
    struct Case {
        int index;
        const char* source;
    };
    // The page opens on position 2, so starting with 3 makes the first choice a real change.
    // Positions 0 and 1 both store "NONE", so the stored text does not tell them apart.
    for (const Case& c : {Case{3, "LTA"}, Case{0, "NONE"}, Case{1, "NONE"}, Case{2, "STA"}}) {
        Choose(IDC_COMM_DATA, c.index);
        EXPECT_EQ(log.m_strDataSource, c.source) << c.index;
    }
    // Position 1 stores "BT" and hides the bins; position 0 stores "WP" and brings them back.
    Choose(IDC_COMM_LAYER, 1);
    EXPECT_EQ(log.m_strWaterLayerSource, "BT");
    EXPECT_FALSE(Visible(IDC_COMM_LAYER_START_BIN));
    Choose(IDC_COMM_LAYER, 0);
    EXPECT_EQ(log.m_strWaterLayerSource, "WP");
    EXPECT_TRUE(Visible(IDC_COMM_LAYER_END_BIN));
    Type(IDC_COMM_LAYER_END_BIN, "9");
    EXPECT_EQ(log.m_nWLEndBin, 9);
    EXPECT_EQ(Record(COMM_ASCII_OUT).m_nEndBin, 4) << "the ASCII output's bins are apart";
}

TEST_F(CommPageTest, ReadOnlyViewShowsTheRecordsAndChangesNothing)
{
    opts.m_CommPP.m_bReadOnly = TRUE;
    opts.m_CommPP.m_bEditing = FALSE;
    opts.NmeaNavComEnable = TRUE;
    opts.NmeaNavComPortName = "COM7";
    // A port plugged in meanwhile: the view does not list the ports anew.
    SetSerialPortLister([] { return std::vector<std::string>{"COM1", "COM3", "COM4"}; });
    const std::vector<std::string> before = OptionTexts();
    // Handed over before DoModal(), which blocks until the sheet closes. The steps run while the
    // sheet is up, and the click on OK at their end lets DoModal() return.
    RunInModalLoop([&] {
        for (int id : {IDC_COMM_PORT, IDC_COMM_SERIAL_ENABLE, IDC_COMM_SERIAL_SET, IDC_COMM_NET_ENABLE,
                       IDC_COMM_IP_PORT, IDC_COMM_IP_ADDRESS, IDC_COMM_NET_SET})
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Enabled(IDC_COMM_NMEA1)) << "every channel can be looked at";
        Click(IDC_COMM_NMEA1);
        EXPECT_EQ(Text(IDC_COMM_PORT), "COM7") << "the recorded port, present here or not";
        EXPECT_FALSE(Enabled(IDC_COMM_PORT));
        // Even a Set that reached the page stores nothing.
        page.SendMessage(WM_COMMAND, MAKELONG(IDC_COMM_SERIAL_SET, BN_CLICKED), 0);
        page.SendMessage(WM_COMMAND, MAKELONG(IDC_COMM_NET_SET, BN_CLICKED), 0);
        Click(IDC_COMM_ASCII_OUT);
        EXPECT_FALSE(Enabled(IDC_COMM_DATA));
        // Writes past the disabled state of the field. Bins are stored as their text changes, so
        // without a check for read-only in that path the 40 would reach the record.
        page.SetDlgItemText(IDC_COMM_END_BIN, "40");
        qobject_cast<QAbstractButton*>(sheet.GetDlgItem(IDOK))->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(OptionTexts(), before);
    // Ports are kept by number, with 0 for "None". COM4 is missing although the lister already
    // offers it.
    EXPECT_EQ(opts.m_CommPP.GetAvailablePorts(), (std::vector<int>{0, 1, 3}));

    opts.m_CommPP.m_bReadOnly = FALSE;
    Open();
    EXPECT_EQ(opts.m_CommPP.GetAvailablePorts(), (std::vector<int>{0, 1, 3, 4})) << "an editable page lists them";
}

TEST_F(CommPageTest, ReprocessingLeavesOnlyTheNmeaSerialEnablesOpen)
{
    // Reprocessing is layered on read-only: the page stays locked except for the serial enable and
    // serial Set of an NMEA input.
    opts.m_CommPP.m_bReadOnly = TRUE;
    opts.m_CommPP.m_bReprocess = TRUE;
    opts.NmeaNavComPortName = "COM7";
    Open();
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_SERIAL), "ADCP data read from ENR");
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_SERIAL + 2), "No data read");
    EXPECT_FALSE(Enabled(IDC_COMM_SERIAL_ENABLE)) << "the ADCP input";
    Click(IDC_COMM_NMEA1);
    EXPECT_TRUE(Enabled(IDC_COMM_SERIAL_ENABLE));
    EXPECT_TRUE(Enabled(IDC_COMM_SERIAL_SET));
    EXPECT_FALSE(Enabled(IDC_COMM_PORT));
    EXPECT_FALSE(Enabled(IDC_COMM_NET_SET));
    Click(IDC_COMM_SERIAL_ENABLE);
    // The port list is locked and COM7 is not a port of this host. Set must store the enable alone
    // and not replace the recorded name by what the list can offer.
    Click(IDC_COMM_SERIAL_SET);
    EXPECT_TRUE(Record(COMM_NMEA1).m_bSerialEnable);
    EXPECT_EQ(Record(COMM_NMEA1).m_strPortName, "COM7") << "the recorded port stays";
    EXPECT_EQ(Text(IDC_COMM_SUMMARY_SERIAL + 2), "NAV data read from N1R");
    Click(IDC_COMM_BINARY_OUT);
    EXPECT_FALSE(Enabled(IDC_COMM_SERIAL_ENABLE));
}
