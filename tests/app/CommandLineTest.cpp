/*
 * Runs command lines through the application's parser, then follows the result into the options
 * and into the autostart dialog. The first tests compare everything the parser left in the
 * application with an expected record, and check which stored options a command start replaces.
 * The dialog tests take over the countdown timer and tick it by hand from inside the modal loop,
 * so they don't wait in real time for each second. In each test the action is handed over before
 * DoModal, which blocks until the countdown or a button ends the dialog.
 */
#include "app/CmdLineInfoOstrel.h"
#include "app/DlgAutostart.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "core/IOSocket.h"
#include "options/Options.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Click;
using testsupport::RunInModalLoop;

namespace {

// What the command line left in the application.
struct Parsed {
    // The defaults are what an application holds after an empty command line, as the first case of
    // the table checks. If a default of the application changes, it must change here too.
    bool autoStart = false;
    std::string cmdsPath;
    // Zero means no serial port: both "COM:0" and "COM:abc" end up here.
    WORD comPort = 0;
    int baudRate = 9600;
    WORD udpPort = 10003;
    std::string host;
    // Stays empty unless the shell command is to open a file.
    std::string fileName;
    std::vector<std::string> refused;
};

// The folder and the variable come before the application, so that it starts with its data home in
// the temporary folder. Locals go in reverse order, so the application is also gone before either
// of them.
Parsed Parse(const std::vector<std::string>& arguments)
{
    testsupport::TempDir home;
    testsupport::ScopedEnv xdg("XDG_DATA_HOME", home.Path().c_str());
    COstrelApp app;
    // The first entry stands for the program name; the arguments under test follow it.
    std::vector<std::string> line{"ostrel"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    app.SetCommandLine(line);
    CCmdLineInfoOstrel info(app);
    app.ParseCommandLine(info);
    Parsed p;
    p.autoStart = app.m_bAutoStart != 0;
    p.cmdsPath = app.m_strCmdsPath;
    p.comPort = app.m_nCmdComPort;
    p.baudRate = app.m_nCmdBaudRate;
    p.udpPort = app.m_nCmdUdpPort;
    p.host = app.m_strCmdHost;
    // The name counts only together with the open command, so a name left under another command
    // would not pass for a file to play.
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen)
        p.fileName = info.m_strFileName;
    p.refused = app.m_refusedArguments;
    return p;
}

// A field added to Parsed must be added here and to the output operator, or a difference in it
// goes unnoticed.
bool operator==(const Parsed& a, const Parsed& b)
{
    return a.autoStart == b.autoStart && a.cmdsPath == b.cmdsPath && a.comPort == b.comPort &&
           a.baudRate == b.baudRate && a.udpPort == b.udpPort && a.host == b.host && a.fileName == b.fileName &&
           a.refused == b.refused;
}

// Used by the test framework to print both sides of a failed comparison. Each refusal stands in
// its own brackets, so that one long message can be told from two.
std::ostream& operator<<(std::ostream& out, const Parsed& p)
{
    out << "auto " << p.autoStart << " cmds '" << p.cmdsPath << "' com " << p.comPort << " baud " << p.baudRate
        << " udp " << p.udpPort << " host '" << p.host << "' file '" << p.fileName << "' refused";
    for (const std::string& r : p.refused)
        out << " [" << r << "]";
    return out;
}

// Starts from the defaults, so a case names only the fields its arguments change, and the
// comparison still checks that all the others stayed as they were.
Parsed With(std::function<void(Parsed&)> change)
{
    Parsed p;
    change(p);
    return p;
}

// A baud rate refused: named with the rates offered, the default kept.
Parsed Refused(const std::string& argument)
{
    return With([&](Parsed& p) {
        p.refused = {"\"" + argument +
                     "\": the baud rate must be one of 115200 57600 38400 19200 9600 4800 2400 1200 600 300 110"};
    });
}

} // namespace

TEST(CommandLineTest, EachArgumentCountsForTheFirstKeyOfTheRuleOrder)
{
    struct Case {
        std::vector<std::string> arguments;
        Parsed expected;
    };
    // A key counts anywhere in the argument: "xCOM:3" gives port 3. In "HOST:UDP:7" UDP is looked
    // for before HOST, so the port becomes 7 and the host stays empty. Port text is read up to the
    // first non-digit, so "COM:12abc" gives 12, whereas a baud rate that is no number is refused.
    // Of two baud rates the last wins, of two files the first. 4294957696 is 2^32 - 9600, which
    // cut to 32 bits would turn into -9600.
    const Case cases[] = {
        {{}, Parsed{}},
        {{"AUTOSTART"}, With([](Parsed& p) { p.autoStart = true; })},
        {{"/autostart"}, With([](Parsed& p) { p.autoStart = true; })},
        {{"-autostart"}, With([](Parsed& p) { p.autoStart = true; })},
        {{"AutoStart"}, With([](Parsed& p) { p.autoStart = true; })},
        // Only the whole word starts the countdown; anything else may be a file.
        {{"AUTOSTARTS"}, With([](Parsed& p) { p.fileName = "AUTOSTARTS"; })},
        {{"xCOM:3"}, With([](Parsed& p) { p.comPort = 3; })},
        {{"COM:0"}, Parsed{}},
        {{"COM:12abc"}, With([](Parsed& p) { p.comPort = 12; })},
        {{"COM:abc"}, Parsed{}},
        {{"BAUD:19200"}, With([](Parsed& p) { p.baudRate = 19200; })},
        {{"UDP:2001"}, With([](Parsed& p) { p.udpPort = 2001; })},
        {{"UDP:65535"}, With([](Parsed& p) { p.udpPort = 65535; })},
        {{"HOST:10.1.2.3"}, With([](Parsed& p) { p.host = "10.1.2.3"; })},
        {{"HOST:"}, Parsed{}},
        {{"CMDS:AUTO"}, With([](Parsed& p) { p.cmdsPath = "AUTO"; })},
        {{"CMDS:D:\\run\\Leg1.txt"}, With([](Parsed& p) { p.cmdsPath = "D:\\run\\Leg1.txt"; })},
        {{"CMDS:/tmp/run/Leg1.txt"}, With([](Parsed& p) { p.cmdsPath = "/tmp/run/Leg1.txt"; })},
        {{"/CMDS:/tmp/run/Leg1.txt"}, With([](Parsed& p) { p.cmdsPath = "/tmp/run/Leg1.txt"; })},
        // Two keys in one argument: the first of the rule order wins.
        {{"CMDS:COM:4"}, With([](Parsed& p) { p.cmdsPath = "COM:4"; })},
        {{"COM:3BAUD:19200"}, With([](Parsed& p) { p.comPort = 3; })},
        {{"HOST:UDP:7"}, With([](Parsed& p) { p.udpPort = 7; })},
        {{"AUTOSTART", "CMDS:AUTO", "COM:2", "BAUD:4800", "UDP:5000", "HOST:survey"}, With([](Parsed& p) {
             // Six arguments fill six different fields, so none may hide or overwrite another.
             p.autoStart = true;
             p.cmdsPath = "AUTO";
             p.comPort = 2;
             p.baudRate = 4800;
             p.udpPort = 5000;
             p.host = "survey";
         })},
        // Keys are case-sensitive; an argument with none is the file to play.
        {{"cmds:x"}, With([](Parsed& p) { p.fileName = "cmds:x"; })},
        {{"/data/run/Leg1.ENR", "Leg2.ENR"}, With([](Parsed& p) { p.fileName = "/data/run/Leg1.ENR"; })},
        {{"AUTOSTART", "Leg1.ENR"}, With([](Parsed& p) {
             // The start word and a file name work side by side: neither cancels the other.
             p.autoStart = true;
             p.fileName = "Leg1.ENR";
         })},
        // A port that does not fit 16 bits is refused, not cut.
        {{"COM:65536"},
         With([](Parsed& p) { p.refused = {"\"COM:65536\": the port number must lie from 0 to 65535"}; })},
        {{"UDP:-1"}, With([](Parsed& p) { p.refused = {"\"UDP:-1\": the port number must lie from 0 to 65535"}; })},
        {{"UDP:99999999999999999999999"}, With([](Parsed& p) {
             // The number is beyond even 64 bits, so the range check must also cope with a value
             // that overflows the conversion.
             p.refused = {"\"UDP:99999999999999999999999\": the port number must lie from 0 to 65535"};
         })},
        // So is a baud rate the serial settings do not offer.
        {{"BAUD:115200", "BAUD:110"}, With([](Parsed& p) { p.baudRate = 110; })},
        {{"BAUD:99999999999"}, Refused("BAUD:99999999999")},
        {{"BAUD:-9600"}, Refused("BAUD:-9600")},
        {{"BAUD:4294957696"}, Refused("BAUD:4294957696")},
        {{"BAUD:9601"}, Refused("BAUD:9601")},
        {{"BAUD:0"}, Refused("BAUD:0")},
        {{"BAUD:fast"}, Refused("BAUD:fast")},
    };
    for (const Case& c : cases) {
        // The loop shares one expectation, so the joined arguments tell which case failed.
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += a + " ";
        EXPECT_EQ(Parse(c.arguments), c.expected) << shown;
    }
}

// Every case starts from the same stored options. A COM port other than 0 selects serial input and
// leaves the stored Ethernet port and host alone; otherwise the port becomes "None", Ethernet is
// switched on and the stored baud rate stays.
TEST(CommandLineTest, TheCommandStartSplitsItsPathAndListensToTheGivenInput)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string folder;
        std::string name;
        std::string port;
        BOOL comEnable;
        BOOL ethernetEnable;
        int baud;
        int udpPort;
        std::string host;
    };
    // "AUTO" keeps the stored folder and name. Other paths are cut after the last separator, and
    // only the last extension goes: "/tmp/a\b/Leg.2.txt" gives "/tmp/a\b/" and "Leg.2". "COM:7"
    // without BAUD replaces the stored 1200 with the command line's default of 9600.
    const Case cases[] = {
        // Without HOST: the server listens to any sender.
        {{"CMDS:AUTO"}, "/stored/", "Stored", "None", 0, 1, 1200, 10003, LOCAL_ADDRESS_HOST},
        {{"CMDS:D:\\run\\Leg1.txt", "COM:0"}, "D:\\run\\", "Leg1", "None", 0, 1, 1200, 10003, LOCAL_ADDRESS_HOST},
        {{"CMDS:/tmp/run/Leg1.txt", "UDP:2001", "HOST:10.0.0.9"}, "/tmp/run/", "Leg1", "None", 0, 1, 1200, 2001,
         "10.0.0.9"},
        {{"CMDS:/tmp/a\\b/Leg.2.txt", "HOST:"}, "/tmp/a\\b/", "Leg.2", "None", 0, 1, 1200, 10003, LOCAL_ADDRESS_HOST},
        {{"CMDS:Leg1", "COM:3", "BAUD:19200"}, "", "Leg1", "COM3", 1, 0, 19200, 4000, "stored.host"},
        {{"CMDS:/tmp/run/", "COM:7"}, "/tmp/run/", "", "COM7", 1, 0, 9600, 4000, "stored.host"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir home;
        testsupport::ScopedEnv xdg("XDG_DATA_HOME", home.Path().c_str());
        // Not done through Parse, because the application itself must live on to apply its command
        // line to the options.
        COstrelApp app;
        std::vector<std::string> line{"ostrel"};
        line.insert(line.end(), c.arguments.begin(), c.arguments.end());
        app.SetCommandLine(line);
        CCmdLineInfoOstrel info(app);
        app.ParseCommandLine(info);

        // The stored values differ from those a command start writes, so an option left untouched
        // can be told from one that was set.
        COptions o;
        o.FileRecordPath = "/stored/";
        o.DeploymentName = "Stored";
        o.ADCPSetupMethod = 0;
        o.AdcpComPortName = "COM1";
        o.AdcpComBaudRate = 1200;
        o.AdcpEthernetPort = 4000;
        o.AdcpIpAddy = "stored.host";
        o.AdcpEthernetConnectionTypeTcpUdp = 1;
        o.AdcpEthernetServiceTypeServerClient = 2;
        app.ApplyCommandStart(o);
        const std::string shown = c.arguments.front();
        EXPECT_EQ(o.FileRecordPath, c.folder) << shown;
        EXPECT_EQ(o.DeploymentName, c.name) << shown;
        EXPECT_EQ(o.ADCPSetupMethod, 2) << shown;
        EXPECT_EQ(o.AdcpComPortName, c.port) << shown;
        EXPECT_EQ(o.AdcpComEnable, c.comEnable) << shown;
        EXPECT_EQ(o.AdcpEthernetEnable, c.ethernetEnable) << shown;
        EXPECT_EQ(o.AdcpComBaudRate, c.baud) << shown;
        EXPECT_EQ(o.AdcpEthernetPort, c.udpPort) << shown;
        EXPECT_EQ(o.AdcpIpAddy, c.host) << shown;
        // The connection and service types are checked only for Ethernet input; the serial cases
        // make no demand on them.
        if (c.ethernetEnable) {
            EXPECT_EQ(o.AdcpEthernetConnectionTypeTcpUdp, 2) << shown;
            EXPECT_EQ(o.AdcpEthernetServiceTypeServerClient, 1) << shown;
        }
    }
}

namespace {

// The countdown with its timer in the test's hand: ticks come when the test
// calls OnTimer.
class TestAutostart : public CDlgAutostart {
public:
    std::string Seconds() const { return GetDlgItemText(IDC_AUTOSTART_SECONDS); }
    std::vector<UINT> m_starts;
    int m_stops = 0;

protected:
    // Records the period instead of calling the base class, so no real tick can slip in between
    // those of the test.
    void StartCountdown(UINT periodMs) override { m_starts.push_back(periodMs); }
    void StopCountdown() override { ++m_stops; }
};

} // namespace

TEST(AutostartDialogTest, LeftAloneItCountsFrom29DownTo1ThenAnswersYes)
{
    TestAutostart dialog;
    std::vector<std::string> shown;
    std::string before;
    std::string caption;
    // The action runs once DoModal below is in its loop, so it captures variables that outlive it
    // and are checked afterwards.
    RunInModalLoop([&] {
        before = dialog.Seconds();
        caption = dialog.GetWindowText();
        // Stops early if the dialog closes too soon; the list of shown texts is then too short and
        // the comparison fails.
        for (int tick = 0; tick < 30 && dialog.IsWindowVisible(); ++tick) {
            dialog.OnTimer(CDlgAutostart::COUNTDOWN_TIMER);
            shown.push_back(dialog.Seconds());
        }
    });
    EXPECT_EQ(dialog.DoModal(), AUTOSTART_COLLECT);
    EXPECT_EQ(caption, "Ostrel /autostart");
    // No number shows until the first tick, which brings 29.
    EXPECT_EQ(before, "");
    std::vector<std::string> expected;
    for (int s = 29; s >= 1; --s)
        expected.push_back(std::to_string(s));
    // The thirtieth tick ends the dialog with "1" still shown.
    expected.push_back("1");
    EXPECT_EQ(shown, expected);
    // Opened, then set again on each of the 29 counting ticks.
    EXPECT_EQ(dialog.m_starts, std::vector<UINT>(30, CDlgAutostart::COUNTDOWN_PERIOD_MS));
}

TEST(AutostartDialogTest, StopTimerHaltsTheCountAndTheButtonsGiveTheirResults)
{
    {
        TestAutostart dialog;
        bool stopEnabled = true;
        std::string frozen;
        RunInModalLoop([&] {
            dialog.OnTimer(CDlgAutostart::COUNTDOWN_TIMER);
            Click(dialog, IDC_AUTOSTART_STOP_TIMER);
            // Read while the dialog is still open, before the No button ends it.
            stopEnabled = dialog.IsDlgItemEnabled(IDC_AUTOSTART_STOP_TIMER) != FALSE;
            frozen = dialog.Seconds();
            Click(dialog, IDC_AUTOSTART_NO);
        });
        EXPECT_EQ(dialog.DoModal(), AUTOSTART_RUN_NORMALLY);
        EXPECT_FALSE(stopEnabled);
        EXPECT_EQ(frozen, "29");
        // One start on opening and one after the single tick; stopping must not add a third.
        EXPECT_EQ(dialog.m_starts.size(), 2u);
        EXPECT_GE(dialog.m_stops, 1);
    }
    struct Case {
        int button;
        int result;
    };
    for (const Case c : {Case{IDC_AUTOSTART_YES, AUTOSTART_COLLECT}, Case{IDCANCEL, AUTOSTART_CANCEL}}) {
        TestAutostart dialog;
        RunInModalLoop([&] { Click(dialog, c.button); });
        EXPECT_EQ(dialog.DoModal(), c.result) << c.button;
        EXPECT_EQ(dialog.m_nResult, c.result);
    }
}

// Nobody answers the box: the count goes on beside it, and its end closes
// the box instead of waiting for a click.
TEST(AutostartDialogTest, ANoticeShowsAboveTheCountdownWhoseEndClosesIt)
{
    TestAutostart dialog;
    dialog.m_strNotice = "Refused on the command line:\n\"BAUD:9601\": not offered";
    std::string shown;
    // The starting values are the failing ones, so the test can't pass if the box never appears
    // and the poll never gets this far.
    bool over = false;
    bool hidesCountdown = true;
    bool leftOpen = false;
    int polls = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null while the active modal widget is the dialog itself or nothing, and
        // the poll tries again 5 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The box is placed once it shows.
        hidesCountdown = box->frameGeometry().intersects(dialog.GetWidget()->frameGeometry());
        // Gives the box up to 200 polls, about a second, to move clear of the countdown. After
        // that the test goes on and the expectation below reports the overlap.
        if (hidesCountdown && ++polls < 200)
            return;
        // Stopped before the ticks, so that this handler can't run a second time.
        poll.stop();
        shown = box->text().toStdString();
        over = box->parentWidget() == dialog.GetWidget() && dialog.IsWindowVisible();
        for (int tick = 0; tick < CDlgAutostart::COUNTDOWN_SECONDS; ++tick)
            dialog.OnTimer(CDlgAutostart::COUNTDOWN_TIMER);
        // Still open here means the countdown would wait for it.
        QTimer::singleShot(2000, box, [&leftOpen, box] {
            leftOpen = true;
            box->done(0);
        });
    });
    poll.start();
    EXPECT_EQ(dialog.DoModal(), AUTOSTART_COLLECT);
    EXPECT_EQ(shown, dialog.m_strNotice);
    EXPECT_TRUE(over);
    EXPECT_FALSE(hidesCountdown);
    EXPECT_FALSE(leftOpen);
}
