// The connect and auto-connect logic against the fake instrument on a fake
// serial line, under a frozen test clock.

#include "input/AutoConnectController.h"
#include "input/ConnectController.h"
#include "input/ToolIds.h"
#include "options/SerialPortList.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialInstrument.h"
#include "tests/support/TempFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using testsupport::FakeClock;
using testsupport::FakeSerialInstrument;
using testing::ElementsAre;

namespace {

// The ports of the computer while it lives.
class PortList {
public:
    // The lister is a process-wide setting, so the one it replaces is kept for the destructor to
    // put back. The lambda holds its own copy of the names and does not depend on the argument's
    // lifetime.
    explicit PortList(std::vector<std::string> ports)
        : m_previous(SetSerialPortLister([ports] { return ports; }))
    {
    }
    ~PortList() { SetSerialPortLister(m_previous); }
    // A copy would put the previous lister back when it died, while the original still relied on
    // its own list.
    PortList(const PortList&) = delete;
    PortList& operator=(const PortList&) = delete;

private:
    SerialPortLister m_previous;
};

// Records the indicator each time the controls change.
class RecordingConnect : public CConnectController {
public:
    using CConnectController::CConnectController;
    // One entry for each change, repeats included, so a test can tell the first state from the
    // last.
    std::vector<UINT> bitmaps;
    int exchanges = 0;

protected:
    void OnControlsChanged() override { bitmaps.push_back(GetControls().indicatorBitmap); }
    // Counts the starts only; the call that ends an exchange adds nothing.
    void OnExchange(bool running) override { exchanges += running ? 1 : 0; }
};

// The order of the members matters: the dialog is built from the instrument's factory and so must
// come after it. Destruction runs the other way, so the dialog goes first and the real port lister
// returns after it.
struct ConnectRig {
    FakeClock clock;
    PortList ports{{"COM1", "COM2", "COM3"}};
    FakeSerialInstrument instrument{"COM1"};
    RecordingConnect dialog{instrument.Factory()};

    // The instrument's code holds three hex digits for baud rate, parity and stop bits, using the
    // codes checked in the combo test. 0x411 is 9600, none, one; 0x621 is 38400, even, one. The
    // other arguments are the dialog's own settings and may differ from the instrument's on
    // purpose.
    ConnectRig(WORD instrumentCode, int baud, int parity = NOPARITY, int stopBits = ONESTOPBIT)
    {
        instrument.SetCbCode(instrumentCode);
        dialog.m_strPortName = "COM1";
        dialog.m_nBaudRate = baud;
        dialog.m_nParity = parity;
        dialog.m_nStopBits = stopBits;
    }

    // Connects, then forgets what the instrument saw of it.
    bool ConnectFirst()
    {
        dialog.InitConnection();
        const bool connected = dialog.Connect();
        instrument.ClearLog();
        return connected;
    }
};

// The data bits keep the default of SerialLineSettings, and operator== below compares them too.
SerialLineSettings Line(DWORD baud, int parity = NOPARITY, int stopBits = ONESTOPBIT)
{
    SerialLineSettings line;
    line.baudRate = baud;
    line.parity = parity;
    line.stopBits = stopBits;
    return line;
}

bool operator==(const SerialLineSettings& a, const SerialLineSettings& b)
{
    return a.baudRate == b.baudRate && a.parity == b.parity && a.stopBits == b.stopBits && a.dataBits == b.dataBits;
}

} // namespace

TEST(ConnectControllerTest, CombosMapToTheSettingsAndTheInstrumentsCodes)
{
    using C = CConnectController;
    using Combo = C::Combo;
    struct Case {
        Combo combo;
        std::vector<int> values; // by index
        int otherIndex;          // of a value not in the table
        int otherValue;          // of an index outside it
    };
    // The last two numbers are the fallbacks: an unknown baud rate selects index 4, which is 9600,
    // and an index outside the table also gives 9600. The other three tables fall back to their
    // first entry.
    const Case cases[] = {
        {Combo::Baud, {115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 600, 300}, 4, 9600},
        {Combo::Parity, {NOPARITY, EVENPARITY, ODDPARITY, MARKPARITY, SPACEPARITY}, 0, NOPARITY},
        {Combo::DataBits, {8, 7}, 0, 8},
        {Combo::StopBits, {ONESTOPBIT, TWOSTOPBITS}, 0, ONESTOPBIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.combo));
        for (int i = 0; i < static_cast<int>(c.values.size()); ++i) {
            EXPECT_EQ(C::ComboValue(c.combo, i), c.values[static_cast<std::size_t>(i)]);
            EXPECT_EQ(C::ComboIndex(c.combo, c.values[static_cast<std::size_t>(i)]), i);
        }
        // The index just past the end and -1, the usual value for no selection, must both be
        // caught before the table is read.
        EXPECT_EQ(C::ComboValue(c.combo, static_cast<int>(c.values.size())), c.otherValue);
        EXPECT_EQ(C::ComboValue(c.combo, -1), c.otherValue);
        // 14400 stands in none of the four tables, so one value serves as the unknown one for all
        // of them.
        EXPECT_EQ(C::ComboIndex(c.combo, 14400), c.otherIndex);
    }
    // The lists offered to the user are shorter than the tables: 600 and 300 baud and 7 data bits
    // can be mapped but not picked. The entries are the first ones of their tables, so list
    // positions and table indexes agree.
    EXPECT_THAT(C::ComboEntries(Combo::Baud),
                ElementsAre("115200", "57600", "38400", "19200", "9600", "4800", "2400", "1200"));
    EXPECT_THAT(C::ComboEntries(Combo::Parity), ElementsAre("None", "Even", "Odd", "Mark", "Space"));
    EXPECT_THAT(C::ComboEntries(Combo::DataBits), ElementsAre("8"));
    EXPECT_THAT(C::ComboEntries(Combo::StopBits), ElementsAre("1", "2/1.5"));

    struct Code {
        int baud;
        char code;
    };
    // The instrument's codes run upward with the rate while the combo runs downward, so an index
    // can't be used as a code. 300 and 600 have no code of their own and get the '4' of 9600.
    for (const Code c : {Code{1200, '1'}, Code{2400, '2'}, Code{4800, '3'}, Code{9600, '4'}, Code{19200, '5'},
                         Code{38400, '6'}, Code{57600, '7'}, Code{115200, '8'}, Code{300, '4'}, Code{600, '4'}})
        EXPECT_EQ(C::BaudCode(c.baud), c.code) << c.baud;
    // The last two differ from the combo's order: there mark comes before space, but the code of
    // space is 4 and that of mark is 5.
    EXPECT_EQ(std::string({C::ParityCode(NOPARITY), C::ParityCode(EVENPARITY), C::ParityCode(ODDPARITY),
                           C::ParityCode(SPACEPARITY), C::ParityCode(MARKPARITY)}),
              "12345");
    EXPECT_EQ(C::StopBitsCode(ONESTOPBIT), '1');
    EXPECT_EQ(C::StopBitsCode(TWOSTOPBITS), '2');
}

TEST(ConnectControllerTest, ListsThePortsPresentLessTheExcludedOne)
{
    ConnectRig rig(0x411, 9600);
    // Written in lower case on purpose: the excluded port has to be matched without regard to
    // case.
    rig.dialog.m_strExcludedPort = "com2";
    rig.dialog.InitConnection();
    EXPECT_THAT(rig.dialog.GetPortNames(), ElementsAre("COM1", "COM3"));
    const ConnectControls& c = rig.dialog.GetControls();
    EXPECT_EQ(c.indicatorBitmap, IDB_STATUS_RED);
    EXPECT_EQ(c.indicatorText, "Set serial parameters and click Connect");
    EXPECT_FALSE(c.okEnabled);
    EXPECT_TRUE(c.connectEnabled);
    EXPECT_FALSE(c.readMeShown);

    // A port that is not there is not selected, and nothing can be connected.
    rig.dialog.m_strPortName = "COM2";
    // The new port name takes effect when the dialog is initialised again, which also works out
    // afresh whether Connect is enabled.
    rig.dialog.InitConnection();
    EXPECT_FALSE(rig.dialog.GetControls().connectEnabled);
}

TEST(ConnectControllerTest, ConnectSetsAndStoresTheChosenSettingsAndTurnsGreen)
{
    ConnectRig rig(0x511, 19200);
    rig.dialog.InitConnection();
    // Drops the changes made by InitConnection, so that front() below is the first change made by
    // Connect.
    rig.dialog.bitmaps.clear();
    EXPECT_TRUE(rig.dialog.Connect());

    // The settings are sent even though the instrument already runs with them. CB sets them and CK
    // stores them, and the two commands end differently, with a carriage return and with a line
    // feed.
    EXPECT_THAT(rig.instrument.Commands(), ElementsAre("CB511\r", "CK\n"));
    EXPECT_EQ(rig.instrument.Wakeups(), 1);
    // The stored code is separate from the running one: CB alone would change the latter and be
    // lost without the CK that follows.
    EXPECT_EQ(rig.instrument.StoredCbCode(), 0x511);
    EXPECT_TRUE(rig.dialog.m_bConnected);
    const ConnectControls& c = rig.dialog.GetControls();
    EXPECT_EQ(c.indicatorBitmap, IDB_STATUS_GREEN);
    EXPECT_EQ(c.indicatorText, "Connected. Change parameters\n     or click OK to continue ");
    EXPECT_TRUE(c.okEnabled);
    EXPECT_TRUE(c.serialEnabled);
    EXPECT_EQ(rig.dialog.GetStatusText(), "");
    // The banner, then each reply through its prompt.
    EXPECT_THAT(rig.dialog.GetMessageText(), testing::StartsWith("\r\n[BREAK Wakeup A]\r\nKv Instruments"));
    EXPECT_THAT(rig.dialog.GetMessageText(), testing::EndsWith(">CB511\r\n>CK\r\n[Parameters saved as USER defaults]\r\n>"));
    // Neutral while the exchange runs, and the port closed after it.
    EXPECT_EQ(rig.dialog.bitmaps.front(), IDB_STATUS_NEUTRAL);
    EXPECT_EQ(rig.dialog.exchanges, 1);
    // The port is held only for the exchange, so a connected dialog does not keep it open.
    EXPECT_FALSE(rig.instrument.IsDeviceOpen());
}

TEST(ConnectControllerTest, ChangingTheBaudRateWhileConnectedReprogramsTheInstrument)
{
    ConnectRig rig(0x411, 9600);
    ASSERT_TRUE(rig.ConnectFirst());

    rig.dialog.OnSelChange("COM1", 38400, NOPARITY, ONESTOPBIT);
    // Each entry holds the command and the line settings it was sent with, which makes the moment
    // of the switch visible.
    const auto log = rig.instrument.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "CB611\r");
    // The command still goes out at 9600, the rate the instrument is listening at. It changes over
    // after CB611, so CK has to follow at 38400; sent at the old rate it would not be understood.
    EXPECT_TRUE(log[0].line == Line(9600));
    EXPECT_EQ(log[1].text, "CK\n");
    EXPECT_TRUE(log[1].line == Line(38400));
    EXPECT_EQ(rig.instrument.StoredCbCode(), 0x611);
    EXPECT_TRUE(rig.dialog.m_bConnected);
    EXPECT_EQ(rig.dialog.m_nBaudRate, 38400);
    EXPECT_EQ(rig.dialog.GetControls().indicatorBitmap, IDB_STATUS_GREEN);

    // The same selection again changes nothing.
    rig.instrument.ClearLog();
    rig.dialog.OnSelChange("COM1", 38400, NOPARITY, ONESTOPBIT);
    // No opening at all means that the selection was compared with the current settings before any
    // traffic.
    EXPECT_EQ(rig.instrument.Opens(), 0);

    // Parity and stop bits are re-programmed the same way; the data bits
    // play no part.
    rig.dialog.OnSelChange("COM1", 38400, EVENPARITY, TWOSTOPBITS);
    // 38400, even, two stop bits make the digits 6, 2 and 2.
    EXPECT_THAT(rig.instrument.Commands(), ElementsAre("CB622\r", "CK\n"));
    EXPECT_EQ(rig.instrument.CbCode(), 0x622);
    EXPECT_TRUE(rig.dialog.m_bConnected);
}

TEST(ConnectControllerTest, ABootFirmwareBannerConnectsWithoutCommandsAndKeepsOkDisabled)
{
    ConnectRig rig(0x411, 9600);
    rig.instrument.SetBootFirmware(true);
    rig.dialog.InitConnection();
    EXPECT_TRUE(rig.dialog.Connect());

    EXPECT_TRUE(rig.dialog.m_bBootFirmware);
    // The banner alone decides here: CB and CK are not sent once boot firmware is recognised.
    EXPECT_TRUE(rig.instrument.Commands().empty());
    const ConnectControls& c = rig.dialog.GetControls();
    // Connect reported success, yet the line settings are locked, the indicator is red and OK
    // stays disabled. The port can still be changed, so the user can move on to another
    // instrument.
    EXPECT_FALSE(c.serialEnabled);
    EXPECT_TRUE(c.portEnabled);
    EXPECT_EQ(c.indicatorBitmap, IDB_STATUS_RED);
    EXPECT_FALSE(c.okEnabled);
    EXPECT_EQ(rig.dialog.GetStatusText(), "The ADCP is running boot firmware");
    EXPECT_TRUE(rig.dialog.FocusToOk());

    // In boot firmware a new baud rate goes with the baud code alone.
    rig.dialog.OnSelChange("COM1", 19200, NOPARITY, ONESTOPBIT);
    // The 5 is the baud code of 19200. Parity and stop bits keep their digits, so the instrument
    // goes from 0x411 to 0x511.
    EXPECT_THAT(rig.instrument.Commands(), ElementsAre("B5\r"));
    EXPECT_EQ(rig.instrument.CbCode(), 0x511);
}

TEST(ConnectControllerTest, AnotherPortClearsTheConnectionWithoutTraffic)
{
    ConnectRig rig(0x411, 9600);
    ASSERT_TRUE(rig.ConnectFirst());

    rig.dialog.OnSelChange("COM3", 9600, NOPARITY, ONESTOPBIT);
    // The old port isn't opened again to say goodbye, and the new one is left alone until the user
    // clicks Connect.
    EXPECT_EQ(rig.instrument.Opens(), 0);
    EXPECT_EQ(rig.instrument.Received(), "");
    EXPECT_FALSE(rig.dialog.m_bConnected);
    EXPECT_EQ(rig.dialog.GetPortName(), "COM3");
    EXPECT_EQ(rig.dialog.GetMessageText(), "");
    EXPECT_EQ(rig.dialog.GetStatusText(), "");
    // Neutral and not red: nothing has failed, the new port has simply not been tried.
    EXPECT_EQ(rig.dialog.GetControls().indicatorBitmap, IDB_STATUS_NEUTRAL);
    EXPECT_EQ(rig.dialog.GetControls().indicatorText, "Set serial parameters and click Connect");
    EXPECT_FALSE(rig.dialog.GetControls().okEnabled);

    // Not connected, a change is only taken.
    rig.dialog.OnSelChange("COM1", 0, ODDPARITY, ONESTOPBIT);
    EXPECT_EQ(rig.instrument.Opens(), 0);
    // A baud rate of 0 is not taken over, so the earlier 9600 stays, while the parity from the
    // same call is accepted.
    EXPECT_EQ(rig.dialog.m_nBaudRate, 9600);
    EXPECT_EQ(rig.dialog.m_nParity, ODDPARITY);
}

TEST(ConnectControllerTest, FailuresLeaveTheDialogRedWithTheReplysText)
{
    struct Case {
        const char* name;
        WORD instrumentCode;   // where the instrument runs
        bool powered;
        std::string reject;    // a command the instrument refuses
        std::string banner;    // replaces the banner when not empty
        int mode;
        BOOL connected;
        UINT bitmap;
        std::string status;
    };
    // The banner names the maker and ends in a prompt, so the ERR line is the one thing that can
    // cause the message.
    const std::string errorBanner = "\r\nKv Instruments Kelvane\r\nERR 025: SENSOR FAILURE\r\n>";
    // Failures fall into two groups. Without a usable reply, or with a refused command, there is
    // no connection and the dialog is red. An odd banner still connects with OK enabled and only
    // leaves a message, and in the AutoRotation mode it turns the indicator yellow. In the second
    // row the instrument runs at 38400 with even parity while the dialog tries 9600 without, so
    // what arrives holds no prompt.
    const Case cases[] = {
        {"silent port", 0x411, false, "", "", 0, FALSE, IDB_STATUS_RED, "The response is missing or incomplete"},
        {"other settings", 0x621, true, "", "", 0, FALSE, IDB_STATUS_RED, "The response is incomplete - No > prompt"},
        {"settings refused", 0x411, true, "CB", "", 0, FALSE, IDB_STATUS_RED, ""},
        {"store refused", 0x411, true, "CK", "", 0, FALSE, IDB_STATUS_RED, ""},
        {"error banner", 0x411, true, "", errorBanner, 0, TRUE, IDB_STATUS_GREEN,
         "The ADCP returned an error message"},
        {"error banner in AutoRotation", 0x411, true, "", errorBanner, CONNECT_MODE_AUTOROTATION, TRUE,
         IDB_STATUS_YELLOW, "The ADCP returned an error message"},
        {"banner without the maker", 0x411, true, "", "\r\nSome Profiler\r\n>", 0, TRUE, IDB_STATUS_GREEN,
         "This break wakeup message did not contain \"Kv Instruments\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row, because rejected commands and replaced banners stay with the
        // instrument.
        ConnectRig rig(c.instrumentCode, 9600);
        rig.instrument.SetPowered(c.powered);
        if (!c.reject.empty())
            rig.instrument.RejectCommand(c.reject);
        if (!c.banner.empty())
            rig.instrument.SetBanner(c.banner);
        rig.dialog.m_nMode = c.mode;
        // The mode is set before this call, so that the whole connection runs under it.
        rig.dialog.InitConnection();
        EXPECT_EQ(rig.dialog.Connect(), c.connected != FALSE);
        EXPECT_EQ(rig.dialog.m_bConnected, c.connected);
        EXPECT_EQ(rig.dialog.GetControls().indicatorBitmap, c.bitmap);
        EXPECT_EQ(rig.dialog.GetControls().okEnabled, c.connected != FALSE);
        EXPECT_EQ(rig.dialog.GetStatusText(), c.status);
        EXPECT_FALSE(rig.dialog.m_bBootFirmware);
    }
}

TEST(ConnectControllerTest, ReadMeOpensAReadableFileWithTheDesktopsOpener)
{
    ConnectRig rig(0x411, 9600);
    std::vector<std::vector<std::string>> started;
    // Takes the place of starting a real process and keeps the argument list for the checks below;
    // returning 0 reports a successful start.
    rig.dialog.SetProcessLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return 0;
    });
    // Three stages lead to the start: no file name, a name without a file, and at last a file that
    // can be read. The single entry in `started` shows that the first two launched nothing.
    EXPECT_FALSE(rig.dialog.OpenReadMe());
    testsupport::TempDir dir;
    rig.dialog.m_strReadMeFile = dir.File("Read Me; rm -rf.txt");
    EXPECT_FALSE(rig.dialog.OpenReadMe());
    std::ofstream(rig.dialog.m_strReadMeFile) << "notes";
    EXPECT_TRUE(rig.dialog.OpenReadMe());
    ASSERT_EQ(started.size(), 1u);
    // The name contains spaces and a semicolon and must arrive as one argument. Joined into a
    // shell command line it would be split up and its second part run.
    EXPECT_THAT(started[0], ElementsAre("xdg-open", rig.dialog.m_strReadMeFile));
}

TEST(ConnectControllerTest, ReadMeThatIsNoRegularFileStartsNothingAtOnce)
{
    ConnectRig rig(0x411, 9600);
    std::vector<std::vector<std::string>> started;
    rig.dialog.SetProcessLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return 0;
    });
    testsupport::TempDir dir;
    // Opening a named pipe for reading normally blocks until someone opens it for writing, which
    // would freeze the dialog.
    const std::string pipe = dir.Fifo("ReadMe.txt");
    std::filesystem::create_directory(dir.File("folder"));
    for (const std::string& name : {pipe, dir.File("folder"), std::string("/dev/null")}) {
        rig.dialog.m_strReadMeFile = name;
        // Guards against a hang: if the open does wait on the pipe, the guard lets it go on and
        // Stop() reports it, so the test fails instead of standing still.
        testsupport::FifoReaderGuard guard(pipe);
        EXPECT_FALSE(rig.dialog.OpenReadMe()) << name;
        EXPECT_FALSE(guard.Stop()) << name << ": the open waited for a writer";
    }
    // The launcher would have reported success, so an empty list means that the file type was
    // checked before it was called.
    EXPECT_TRUE(started.empty());
}

namespace {

// Records each setting as its period starts.
class RecordingAutoConnect : public CAutoConnectController {
public:
    using CAutoConnectController::CAutoConnectController;
    std::vector<std::string> tried;
    // GetTries() goes back to 0 when the search starts over, so the peak has to be kept here.
    int mostTries = 0;
    // Opens the protected flag to the tests. It tells whether the current setting is in the second
    // of its two periods.
    bool SecondTry() const { return m_bSecondTry != FALSE; }

protected:
    // Progress is reported more often than the setting changes, so a text equal to the last one is
    // left out. The same setting may appear again later, after others.
    void OnProgressChanged() override
    {
        mostTries = std::max(mostTries, GetTries());
        if (tried.empty() || tried.back() != TryingText())
            tried.push_back(TryingText());
    }
};

// As in ConnectRig, the search is built from the instrument's factory and therefore has to follow
// it.
struct AutoRig {
    FakeClock clock;
    FakeSerialInstrument instrument{"COM1"};
    RecordingAutoConnect search{instrument.Factory()};

    explicit AutoRig(WORD instrumentCode)
    {
        instrument.SetCbCode(instrumentCode);
        search.m_strPortName = "COM1";
        // Differs from the 9600 that the search is to end with, so a test can see that the value
        // was really replaced.
        search.m_nBaudRate = 38400;
    }

    // Timer steps, 100 ms apart, until found or `steps` ran.
    int Run(int steps)
    {
        for (int i = 1; i <= steps; ++i) {
            if (search.Step())
                return i;
            clock.Advance(100);
        }
        return 0;
    }
};

} // namespace

TEST(AutoConnectControllerTest, AnInstrumentAt9600EndsAtOnceWithNoCommand)
{
    AutoRig rig(0x411);
    EXPECT_TRUE(rig.search.QuickCheck());
    EXPECT_EQ(rig.instrument.Wakeups(), 1);
    // The instrument already has the settings the search would give it, so the wake-up is enough
    // and nothing is sent or stored.
    EXPECT_TRUE(rig.instrument.Commands().empty());
    EXPECT_EQ(rig.search.m_nBaudRate, 9600);
    EXPECT_EQ(rig.search.m_nParity, NOPARITY);
    EXPECT_EQ(rig.search.m_nStopBits, ONESTOPBIT);
}

TEST(AutoConnectControllerTest, FindsAnInstrumentAt38400EvenInTheThirdParityPassAndSetsIt)
{
    AutoRig rig(0x621);
    EXPECT_FALSE(rig.search.QuickCheck());
    EXPECT_EQ(rig.search.GetTries(), 0);
    // 1000 steps are 100 s of test time. Two full parity passes take 42 s and the first three
    // rates of the third another 3 s, so the limit leaves ample room.
    EXPECT_GT(rig.Run(1000), 0);

    // Two periods for each of the nine rates with no parity and with odd
    // parity, then two each for 9600, 115200 and 57600 with even parity; the
    // fourth rate answers in its first period.
    EXPECT_EQ(rig.search.GetTries(), 2 * 9 + 2 * 9 + 2 * 3);
    // False means that the fourth rate answered in its first period, which is why the count stays
    // at 18 + 18 + 6 = 42.
    EXPECT_FALSE(rig.search.SecondTry());
    EXPECT_EQ(rig.search.tried.back(), "COM1, 38400, 8, Even, 1");
    // Only the end of the log is checked, since the failed periods before it may have left entries
    // of their own.
    const auto log = rig.instrument.Log();
    ASSERT_GE(log.size(), 4u);
    // Three steps finish the search: ask for the settings with the line that worked, order 9600
    // without parity on that same line, then switch the line and store. CB411 has to go out before
    // the switch, CK after it.
    EXPECT_EQ(log[log.size() - 3].text, "CB?\n");
    EXPECT_TRUE(log[log.size() - 3].line == Line(38400, EVENPARITY));
    EXPECT_EQ(log[log.size() - 2].text, "CB411\n");
    EXPECT_TRUE(log[log.size() - 2].line == Line(38400, EVENPARITY));
    EXPECT_EQ(log.back().text, "CK\n");
    EXPECT_TRUE(log.back().line == Line(9600));
    EXPECT_EQ(rig.instrument.StoredCbCode(), 0x411);
    // Shows that the earlier periods did send to the instrument with the wrong settings and that
    // the search recovered from it.
    EXPECT_GT(rig.instrument.GarbledBytes(), 0u);
    EXPECT_EQ(rig.search.m_nBaudRate, 9600);
    EXPECT_EQ(rig.search.m_nParity, NOPARITY);
    EXPECT_EQ(rig.search.m_nDataBits, 8);
    EXPECT_EQ(rig.search.m_nStopBits, ONESTOPBIT);
}

TEST(AutoConnectControllerTest, WithoutAnInstrumentTheSearchFills180PeriodsAndStartsOver)
{
    AutoRig rig(0x411);
    rig.instrument.SetPowered(false);
    EXPECT_FALSE(rig.search.QuickCheck());
    const std::int64_t start = rig.clock.MonotonicMs();
    int steps = 0;
    // The search has started over when the count is 0 again after reaching its peak. One round
    // needs about 2100 steps, so 5000 merely stops a search that never comes round.
    while (steps < 5000 && !(rig.search.mostTries == CAutoConnectController::PERIOD_COUNT && rig.search.GetTries() == 0)) {
        ASSERT_FALSE(rig.search.Step());
        rig.clock.Advance(100);
        ++steps;
    }
    // 9 rates * 5 parities * 2 stop bit settings * 2 periods make 180.
    EXPECT_EQ(rig.search.mostTries, 180);
    // 21 s per parity pass, ten passes.
    EXPECT_NEAR(static_cast<double>(rig.clock.MonotonicMs() - start), 210'000.0, 200.0);

    const std::vector<std::string> bauds = {"9600", "115200", "57600", "38400", "19200", "4800", "2400", "1200", "300"};
    const std::vector<std::string> parities = {"None", "Odd", "Even", "Mark", "Space"};
    std::vector<std::string> expected;
    // The baud rate changes fastest, then the parity, and the stop bits last. The text shows 2
    // stop bits as "2", unlike the "2/1.5" of the connect dialog's list.
    for (const char* stop : {"1", "2"})
        for (const std::string& parity : parities)
            for (const std::string& baud : bauds)
                expected.push_back("COM1, " + baud + ", 8, " + parity + ", " + stop);
    // The first setting of the next round, which proves that the search begins again at the top of
    // the list.
    expected.push_back("COM1, 9600, 8, None, 1");
    ASSERT_GE(rig.search.tried.size(), expected.size());
    // Compares the last 91 entries, 90 settings and the restart, so whatever QuickCheck recorded
    // before them does not matter.
    EXPECT_EQ(std::vector<std::string>(rig.search.tried.end() - static_cast<long>(expected.size()),
                                       rig.search.tried.end()),
              expected);

    // Unlike the connect dialog, the search keeps its port between steps, so its owner has to
    // close it when giving up.
    EXPECT_TRUE(rig.instrument.IsDeviceOpen());
    rig.search.ClosePort();
    EXPECT_FALSE(rig.instrument.IsDeviceOpen());
}

TEST(AutoConnectControllerTest, PeriodsFollowTheBaudRate)
{
    struct Case {
        int baud;
        int ms;
    };
    // The slower the line, the longer the wait for a reply. 600 is not among the rates searched,
    // but still gets a period, the longest one.
    for (const Case c : {Case{300, 5000}, Case{1200, 1000}, Case{2400, 1000}, Case{4800, 1000}, Case{9600, 500},
                         Case{19200, 500}, Case{38400, 500}, Case{57600, 500}, Case{115200, 500}, Case{600, 5000}})
        EXPECT_EQ(CAutoConnectController::PeriodMs(c.baud), c.ms) << c.baud;
}
