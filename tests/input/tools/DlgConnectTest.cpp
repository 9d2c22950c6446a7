// The connect and auto-connect dialogs, offscreen, against the fake
// instrument on fake serial ports.

#include "input/ToolIds.h"
#include "input/tools/DlgAutoConnect.h"
#include "input/tools/DlgConnect.h"
#include "options/SerialPortList.h"
#include "platform/ui/Bitmap.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialInstrument.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <algorithm>
#include <string>
#include <vector>

using testing::ElementsAre;
using testsupport::FakeClock;
using testsupport::FakeSerialInstrument;

namespace {

// Puts a fixed list of serial ports in place of the installed lister for as long as the object
// lives, so that a test does not depend on the ports of the machine it runs on. It can't be
// copied: a second object would put the earlier lister back as well, perhaps while the first is
// still in use.
class PortList {
public:
    // The lambda holds its own copy of the names, as the lister is called long after the
    // constructor's argument is gone.
    explicit PortList(std::vector<std::string> ports) : m_previous(SetSerialPortLister([ports] { return ports; }))
    {
    }
    ~PortList() { SetSerialPortLister(m_previous); }
    PortList(const PortList&) = delete;
    PortList& operator=(const PortList&) = delete;

private:
    SerialPortLister m_previous;
};

// Compares the images themselves, not handles, so a bitmap loaded afresh matches the one on the
// label. A control that is missing or is no label gives false.
bool ShowsBitmap(CDialog& dialog, UINT bitmap)
{
    auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_CONNECT_INDICATOR));
    return label && label->pixmap().toImage() == LoadBitmapResource(bitmap).toImage();
}

// A missing box gives an empty text instead of a crash, so a test that looks for words in it
// simply fails.
std::string MessageText(CDialog& dialog)
{
    auto* box = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(IDC_CONNECT_MESSAGE));
    return box ? box->toPlainText().toStdString() : std::string();
}

// The search steps on a timer of real time: a period of the program clock
// then passes in a tick or two.
constexpr double kSearchSpeedUp = 50.0;

} // namespace

TEST(DlgConnectTest, ShowsThePortsConnectsAndEnablesOk)
{
    FakeClock clock;
    PortList ports{{"COM1", "COM2", "COM4"}};
    FakeSerialInstrument instrument("COM4");
    // The first hex digit is the baud rate: across these tests 4 goes with 9600, 5 with 19200, 6
    // with 38400 and 8 with 115200. 0x511 thus agrees with the 19200 set in the dialog below.
    instrument.SetCbCode(0x511);
    // Declared after the port list and the instrument, so it is destroyed before them.
    CDlgConnect dialog(nullptr, instrument.Factory());
    dialog.m_strPortName = "COM4";
    dialog.m_nBaudRate = 19200;
    dialog.m_strExcludedPort = "COM2";
    dialog.m_strCaption = "Ostrel AutoRotation Serial Setup";

    // The checks are only handed over here; they run once DoModal below has its loop going, and
    // the click on OK at their end is what lets DoModal return.
    testsupport::RunInModalLoop([&] {
        EXPECT_EQ(dialog.GetWindowText(), "Ostrel AutoRotation Serial Setup");
        // Three ports are listed, and the excluded COM2 is left out of the combo.
        EXPECT_THAT(testsupport::Entries(dialog, IDC_CONNECT_PORT), ElementsAre("COM1", "COM4"));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_PORT), "COM4");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_BAUD), "19200");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_PARITY), "None");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_STOP_BITS), "1");
        EXPECT_FALSE(dialog.IsDlgItemEnabled(IDOK));
        EXPECT_FALSE(dialog.IsDlgItemVisible(IDC_CONNECT_READ_ME));
        EXPECT_TRUE(ShowsBitmap(dialog, IDB_STATUS_RED));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_INDICATOR_TEXT), "Set serial parameters and click Connect");

        testsupport::Click(dialog, IDC_CONNECT_CONNECT);
        EXPECT_TRUE(dialog.IsDlgItemEnabled(IDOK));
        EXPECT_TRUE(ShowsBitmap(dialog, IDB_STATUS_GREEN));
        EXPECT_THAT(MessageText(dialog), testing::HasSubstr("Kv Instruments"));
        EXPECT_THAT(MessageText(dialog), testing::HasSubstr("[Parameters saved as USER defaults]"));
        testsupport::Click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.m_bConnected);
    EXPECT_EQ(dialog.GetPortName(), "COM4");
    EXPECT_THAT(instrument.Commands(), ElementsAre("CB511\r", "CK\n"));
}

TEST(DlgConnectTest, CombosReprogramTheInstrumentAndAnotherPortClearsTheConnection)
{
    FakeClock clock;
    PortList ports{{"COM1", "COM2"}};
    FakeSerialInstrument instrument("COM1");
    CDlgConnect dialog(nullptr, instrument.Factory());
    dialog.m_strPortName = "COM1";

    testsupport::RunInModalLoop([&] {
        testsupport::Click(dialog, IDC_CONNECT_CONNECT);
        // A failed ASSERT leaves only this lambda, not the whole test: DoModal still returns and
        // the checks after it still run.
        ASSERT_TRUE(dialog.m_bConnected);
        // Drops the commands of the Connect click, so that the next check sees only what the combo
        // sent.
        instrument.ClearLog();
        testsupport::Choose(dialog, IDC_CONNECT_BAUD, 2); // 38400
        EXPECT_THAT(instrument.Commands(), ElementsAre("CB611\r", "CK\n"));
        EXPECT_TRUE(ShowsBitmap(dialog, IDB_STATUS_GREEN));

        instrument.ClearLog();
        testsupport::Choose(dialog, IDC_CONNECT_PORT, 1);
        // The cleared log counts opens from zero again: choosing COM2 drops the connection but
        // does not try the new port by itself.
        EXPECT_EQ(instrument.Opens(), 0);
        EXPECT_FALSE(dialog.m_bConnected);
        EXPECT_TRUE(ShowsBitmap(dialog, IDB_STATUS_NEUTRAL));
        EXPECT_EQ(MessageText(dialog), "");
        EXPECT_FALSE(dialog.IsDlgItemEnabled(IDOK));
        testsupport::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Cancel does not take back the rate chosen before it; the instrument stays at 38400.
    EXPECT_EQ(instrument.CbCode(), 0x611);
}

TEST(DlgConnectTest, BootFirmwareDisablesTheSerialCombos)
{
    FakeClock clock;
    PortList ports{{"COM1"}};
    FakeSerialInstrument instrument("COM1");
    instrument.SetBootFirmware(true);
    CDlgConnect dialog(nullptr, instrument.Factory());
    dialog.m_strPortName = "COM1";

    testsupport::RunInModalLoop([&] {
        testsupport::Click(dialog, IDC_CONNECT_CONNECT);
        for (const int id : {IDC_CONNECT_BAUD, IDC_CONNECT_PARITY, IDC_CONNECT_DATA_BITS, IDC_CONNECT_STOP_BITS})
            EXPECT_FALSE(dialog.IsDlgItemEnabled(id)) << id;
        // The port stays open to choice, so that another instrument can still be tried.
        EXPECT_TRUE(dialog.IsDlgItemEnabled(IDC_CONNECT_PORT));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_STATUS), "The ADCP is running boot firmware");
        EXPECT_TRUE(ShowsBitmap(dialog, IDB_STATUS_RED));
        EXPECT_FALSE(dialog.IsDlgItemEnabled(IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The Connect click found the boot firmware without sending a single command.
    EXPECT_TRUE(instrument.Commands().empty());
}

TEST(DlgConnectTest, AutoDetectFindsTheInstrumentAndConnects)
{
    FakeClock clock(1'700'000'000'000, kSearchSpeedUp);
    PortList ports{{"COM1"}};
    FakeSerialInstrument instrument("COM1");
    instrument.SetCbCode(0x811); // 115200 baud: the second rate tried
    CDlgConnect dialog(nullptr, instrument.Factory());
    dialog.m_strPortName = "COM1";
    // Neither the instrument's rate nor the 9600 expected at the end, so a value left unchanged
    // would show.
    dialog.m_nBaudRate = 4800;

    testsupport::RunInModalLoop([&] {
        testsupport::Click(dialog, IDC_CONNECT_AUTO_DETECT);
        EXPECT_TRUE(dialog.m_bConnected);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_BAUD), "9600");
        EXPECT_TRUE(dialog.IsDlgItemEnabled(IDOK));
        testsupport::Click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nBaudRate, 9600);
    // A loaded machine can let a probe's period run out before its reply is read, so the
    // search may probe again: the probes come first, then the found instrument is set up.
    std::vector<std::string> commands = instrument.Commands();
    // Points at the first command that is no probe, or at the end if there is none.
    const auto probes =
        std::find_if(commands.begin(), commands.end(), [](const std::string& c) { return c != "CB?\n"; });
    EXPECT_NE(probes, commands.begin());
    commands.erase(commands.begin(), probes);
    // Two set-ups in a row: the second has the "\r" ending that the Connect click gives in the
    // tests above.
    EXPECT_THAT(commands, ElementsAre("CB411\n", "CK\n", "CB411\r", "CK\n"));
}

TEST(DlgAutoConnectTest, ShowsTheSettingTriedAndCancelStopsTheSearch)
{
    FakeClock clock(1'700'000'000'000, kSearchSpeedUp);
    FakeSerialInstrument instrument("COM1");
    // Without power nothing answers, so the search can't succeed before Cancel is clicked.
    instrument.SetPowered(false);
    CDlgAutoConnect search(nullptr, instrument.Factory());
    search.m_strPortName = "COM1";

    testsupport::RunInModalLoop([&] {
        EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return search.GetTries() >= 1; }));
        EXPECT_EQ(search.GetDlgItemText(IDC_AUTO_CONNECT_TRYING), "COM1, 9600, 8, None, 1");
        auto* bar = qobject_cast<QProgressBar*>(search.GetDlgItem(IDC_AUTO_CONNECT_PROGRESS));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 180);
        // Compared with the count itself and not with 1, as more than one try may have passed by
        // the time the wait ends.
        EXPECT_EQ(bar->value(), search.GetTries());
        testsupport::Click(search, IDCANCEL);
    });
    EXPECT_EQ(search.DoModal(), IDCANCEL);
    EXPECT_FALSE(instrument.IsDeviceOpen());
}
