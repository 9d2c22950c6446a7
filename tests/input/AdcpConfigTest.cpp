// Waking, identifying and configuring the instrument through the link,
// against the fake instrument.

#include "input/EnsComIO.h"

#include "tests/input/EnsComRig.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using enscomtest::BytePeerRig;
using enscomtest::InstrumentRig;
using enscomtest::Wire;
using testsupport::FakeClock;
using testsupport::FakeInstrument;
using testsupport::ReplyFault;
using Commands = std::vector<std::string>;

namespace {

// The clock command carries the time of the run; the rest must match.
Commands Normalized(Commands commands)
{
    // regex_match must cover the whole string, so "TS 240305 120001" shrinks to "TS", while a
    // clock command with a missing digit or trailing text stays as it is and then fails the
    // comparison. The expression is static, so it is built once and not for each golden case.
    static const std::regex clock("TS \\d{6} \\d{6}");
    for (std::string& c : commands)
        if (std::regex_match(c, clock))
            c = "TS";
    return commands;
}

// Joins two command lists, so that the expected sequences below can be put together from shared
// blocks. The left list is taken by value and extended, which leaves the constants themselves
// unchanged. It has to be declared before the constants that use it.
Commands operator+(Commands a, const Commands& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// These commands reflect the default options and are compared in this order. Changing a default
// for depth, time between ensembles or salinity changes BX, TP or ES here, and with them the
// golden sequences built on this block.
const Commands kBottomTrack = {"BP1", "BX20000", "TP000100", "ES35"};
// The set-up first asks for the sensor source and then sends the changed code, so the second entry
// depends on what the fake answers to EZ? by default as well as on the options.
const Commands kSensors = {"EZ?", "EZ1122201", "EA0"};

// A plain substring search. An empty part is found in any text, so a check with an empty string
// would pass without proving anything.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A rig whose fake answers quickly on a fast clock: the 300 ms break and
// every wait pass ten times faster.
struct FastRig {
    explicit FastRig(const std::string& model, Wire wire = Wire::Pty) : rig(wire, model) {}
    // Declared before the rig, so that it is constructed first and destroyed last: the link and
    // the fake run on this clock for their whole life. The start value is 2024-03-05 12:00:00 UTC
    // in milliseconds, and the second argument is the speed.
    FakeClock clock{1'709'640'000'000, 10.0};
    InstrumentRig rig;
};

} // namespace

// --- Wake-up and identification ---

TEST(AdcpDetectTest, BannersGiveModelFirmwareAndResult)
{
    // One banner and what the link must make of it. The firmware is an empty string when no
    // version is recognised, logged is the text after "Detected ADCP type:", and ok is the result
    // of the wake-up itself.
    struct Case {
        std::string banner;
        int model;
        const char* firmware;
        const char* logged;
        bool ok;
    };
    // The marker before the version is matched as "Ver" or "ver" but not as "VER": the Delmar
    // banner with "VER 4.4" gives an empty version. An unknown instrument fails the wake-up, yet
    // its version 1.0 is still read. In the last case the backspace discards " Ver 7.7 junk", so
    // the version comes from the next line, 2.1.
    const Case cases[] = {
        {"\r\nFjordvik Kelvane ADCP\r\nFirmware Version 51.40\r\n>", ADCP_MODEL_KELVANE, "51.40",
         "Ocean Kelvane\r\n", true},
        {"\r\nBrisant profiler Ver:23.17\r\n>", ADCP_MODEL_KELVANE, "23.17", "Ocean Brisant\r\n", true},
        {"\r\nQTX-900 Ver 3.1\r\n>", ADCP_MODEL_QTX900, "3.1", "QTX-900\r\n", true},
        {"\r\nPellin Ver 9.02\r\n>", ADCP_MODEL_PELLIN, "9.02", "Pellin\r\n", true},
        {"\r\nTolMar 2 Ver 52.1\r\n>", ADCP_MODEL_TOLMAR2, "52.1", "TolMar 2\r\n", true},
        {"\r\nCorvaneV Ver 1.0\r\n>", ADCP_MODEL_CORVANEV, "1.0", "CorvaneV\r\n", true},
        {"\r\nTolMar Ver 50.36\r\n>", ADCP_MODEL_TOLMAR, "50.36", "Tolmar\r\n", true},
        {"\r\nTolmar Ver 50.36\r\n>", ADCP_MODEL_TOLMAR, "50.36", "Tolmar\r\n", true},
        {"\r\nCaspen ready\r\n>", ADCP_MODEL_CASPEN, "", "Caspen\r\n", true},
        {"\r\nVeltrum Ver 8.8\r\n>", ADCP_MODEL_VELTRUM, "8.8", "Veltrum\r\n", true},
        {"\r\nDelmin firmware ver 2.25\r\n>", ADCP_MODEL_DELMIN, "2.25", "Delmin\r\n", true},
        {"\r\nDelmar VER 4.4\r\n>", ADCP_MODEL_DELMAR, "", "Delmar\r\n", true},
        {"\r\nCragen Not Pinging Ver 1.2\r\n>", ADCP_MODEL_CRAGEN, "1.2", "Cragen\r\n", true},
        // "Firmware Version" comes first wherever it stands.
        {"\r\nCaspen Ver 1.0 Firmware Version 16.30\r\n>", ADCP_MODEL_CASPEN, "16.30", "Caspen\r\n", true},
        {"\r\nSome other instrument Ver 1.0\r\n>", ADCP_MODEL_UNKNOWN, "1.0", "Unknown\r\n", false},
        // After a backspace nothing counts until the next carriage return.
        {"\r\nCaspen\b Ver 7.7 junk\r\nVer 2.1\r\n>", ADCP_MODEL_CASPEN, "2.1", "Caspen\r\n", true},
    };
    FakeClock clock(1'709'640'000'000, 10.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner);
        // A new rig for each banner, so that neither the window text nor the model of the previous
        // case can satisfy the checks of this one. The clock outside the loop is shared.
        InstrumentRig rig(Wire::Pty);
        ASSERT_TRUE(rig.opened);
        rig.fake->SetBanner(c.banner);
        EXPECT_EQ(rig.Wake(), c.ok);
        EXPECT_EQ(rig.link->GetEns()->model_code(), c.model);
        EXPECT_EQ(rig.link->GetEns()->firmware_version(), c.firmware);
        // Checked for the failing case too: an instrument that is not recognised is still
        // reported, as "Unknown".
        EXPECT_TRUE(Has(rig.host.Window(), std::string("Detected ADCP type:  ") + c.logged)) << rig.host.Window();
    }
}

TEST(AdcpDetectTest, ABackspaceInTheBannerIsAnsweredWithAStar)
{
    FastRig f("Caspen");
    ASSERT_TRUE(f.rig.opened);
    // Two backspaces in a row, to show that they bring one star and not two.
    f.rig.fake->SetBanner("\r\nCaspen\b\b\r\nVer 2.1\r\n>");
    ASSERT_TRUE(f.rig.Wake());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return f.rig.fake->Received() == "===*"; })) << f.rig.fake->Received();
    // The backspaces are left out of the stored response, while the rest of the banner, line ends
    // and prompt included, is kept as it came.
    EXPECT_EQ(f.rig.link->GetResponse(), "\r\nCaspen\r\nVer 2.1\r\n>");
}

TEST(AdcpDetectTest, WakeUpFailsWithoutAPromptOrWithAFailedClock)
{
    // A fault for the wake-up or for a command that belongs to it. A null window means that the
    // wake-up has to fail before the model is reported, so no "Detected" line may appear.
    struct Case {
        const char* pattern;
        ReplyFault fault;
        const char* window;
    };
    // The first two faults hit the banner, the third the clock command that follows it. The
    // pattern "TS*" needs its wildcard because the command carries the time of the run. A failed
    // clock fails the whole wake-up, even though the model was identified.
    const Case cases[] = {
        {FakeInstrument::WAKE, ReplyFault::NoPrompt, nullptr},
        {FakeInstrument::WAKE, ReplyFault::Silence, nullptr},
        {"TS*", ReplyFault::Err, "\r\n>\r\n*** FAILED ***\r\n"},
    };
    FakeClock clock(1'709'640'000'000, 10.0);
    for (const Case& c : cases) {
        InstrumentRig rig(Wire::Pty);
        ASSERT_TRUE(rig.opened);
        // A short wait for the banners that are to fail; the one that comes
        // whole keeps the rig's generous wait, however busy the machine.
        if (std::string(c.pattern) == FakeInstrument::WAKE)
            rig.link->SetBreakTimeouts(1000, 100);
        rig.fake->FailCommand(c.pattern, c.fault);
        EXPECT_FALSE(rig.Wake());
        if (c.window) {
            EXPECT_TRUE(Has(rig.host.Window(), c.window)) << rig.host.Window();
        } else {
            EXPECT_FALSE(Has(rig.host.Window(), "Detected"));
        }
    }
}

TEST(AdcpDetectTest, TheClockOfModelOneIsSetToThePcLocalTime)
{
    // 2024-03-05 12:00:00 UTC, running at its own pace; the tests run in UTC.
    FakeClock clock(1'709'640'000'000, 1.0);
    InstrumentRig rig(Wire::Pty);
    ASSERT_TRUE(rig.opened);
    ASSERT_TRUE(rig.Wake());
    const Commands log = rig.fake->Commands();
    // A fatal check, because the lines below index the log. The three entries are the wake-up, the
    // clock command and the empty command.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], FakeInstrument::WAKE);
    EXPECT_TRUE(std::regex_match(log[1], std::regex("TS 240305 12000[0-2]"))) << log[1];
    // The line feed ends the command; the link's own return gets a prompt too.
    EXPECT_EQ(log[2], "");
    // The response follows the message; the result starts a line after its
    // prompt.
    EXPECT_TRUE(Has(rig.host.Window(), "-->Setting ADCP clock...  TS 2403"));
    EXPECT_TRUE(Has(rig.host.Window(), "\r\n>\r\nSuccessful\r\n"));
}

TEST(AdcpDetectTest, MonitorModeLeavesTheInstrumentAlone)
{
    InstrumentRig rig(Wire::Pty);
    ASSERT_TRUE(rig.opened);
    // Set before the wake-up, which has to succeed in this mode without sending a byte. The model
    // therefore stays unknown, and starting to ping reports success as well.
    rig.host.opts.ADCPSetupMethod = ADCP_SETUP_MONITOR;
    EXPECT_TRUE(rig.Wake());
    EXPECT_EQ(rig.link->GetEns()->model_code(), ADCP_MODEL_UNKNOWN);
    ASSERT_TRUE(rig.link->StartPinging());
    // That nothing arrives cannot be waited for as an event. The pause gives stray bytes time to
    // reach the fake before its record is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.fake->Received(), "");
}

TEST(AdcpDetectTest, ModelElevenIsStoppedUnlessIdleAndThenAnswersSlowly)
{
    // Both states have to be tried: a pinging instrument must be sent CSTOP, and an idle one must
    // not. The long timeouts checked at the end apply in either case.
    for (const bool pinging : {true, false}) {
        FastRig f("Cragen");
        ASSERT_TRUE(f.rig.opened);
        // With this on, the banner tells whether the instrument is pinging. The golden sequence of
        // model 11 runs without it and expects CSTOP, so a banner that says nothing about pinging
        // leads to the stop as well.
        f.rig.fake->SetReportsPingState(true);
        // Pinging, but with its first ensemble far off, so that no
        // ensemble races the banner.
        f.rig.fake->SetPingDelayMs(10'000'000);
        if (pinging)
            f.rig.fake->StartPinging();
        ASSERT_TRUE(f.rig.Wake());
        const Commands expected = pinging ? Commands{FakeInstrument::WAKE, "CSTOP"} : Commands{FakeInstrument::WAKE};
        EXPECT_EQ(f.rig.fake->Commands(), expected);
        EXPECT_EQ(f.rig.link->GetCommandTimeouts().noResponseMs, 60000);
        EXPECT_EQ(f.rig.link->GetCommandTimeouts().betweenCharsMs, 60000);
    }
}

TEST(AdcpDetectTest, ANetworkLinkWakesWithEqualSignsAfterDroppingStaleBytes)
{
    FakeClock clock(1'709'640'000'000, 10.0);
    auto fake = FakeInstrument::TcpServer();
    fake->SetIdentity("Kelvane");
    EnsComTestHost host;
    host.opts.AdcpEthernetEnable = TRUE;
    CEnsComIO link(&host);
    link.SetCommandTimeouts(5000, 100);
    const CIOSocketSettings s = fake->LinkSettings();
    ASSERT_TRUE(link.OpenNetwork(&s));
    // The client is still connecting: the wake waits for it.
    ASSERT_TRUE(link.DetectAdcpType(true));
    EXPECT_EQ(link.GetEns()->model_code(), ADCP_MODEL_KELVANE);

    // Bytes of a pinging instrument lie queued when the next wake comes;
    // the banner is not read out of them.
    fake->SendRaw("\x7F\x7F Caspen data > more >");
    // The fake must have sent the stale bytes, and the pause lets them reach the link's queue,
    // before the next wake begins. They contain the name of another model and two prompts: read as
    // a banner, they would end the wait early and give Caspen in place of Kelvane.
    ASSERT_TRUE(fake->WaitIdle());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(link.DetectAdcpType(false));
    EXPECT_EQ(link.GetEns()->model_code(), ADCP_MODEL_KELVANE);
    // A network wake sends seven equal signs, where the serial wake in the backspace test sends
    // three. Only the start of the record is compared, as a second wake has followed.
    EXPECT_EQ(fake->Received().substr(0, 7), "=======");
    EXPECT_EQ(fake->Wakeups(), 2);
}

TEST(AdcpDetectTest, AUdpServerWakesAnInstrumentOnAPortOfItsOwnAndKeepsItsAddress)
{
    // The two wires differ in how the program's endpoint is set up. The expectations are the same
    // for both, so the trace names the wire that failed.
    for (const Wire wire : {Wire::UdpOwnPort, Wire::UdpOwnPortAnyHost}) {
        SCOPED_TRACE(enscomtest::WireName(wire));
        FastRig f("Caspen", wire);
        InstrumentRig& rig = f.rig;
        ASSERT_TRUE(rig.opened);
        // The wake-up reaches the instrument once it has announced itself;
        // what the program read is the instrument's banner.
        ASSERT_TRUE(rig.Wake()) << rig.host.Window();
        EXPECT_EQ(rig.link->GetEns()->model_code(), ADCP_MODEL_CASPEN);
        EXPECT_EQ(rig.fake->Commands(), Commands{FakeInstrument::WAKE});
        EXPECT_EQ(rig.fake->Received(), "=======");
        // The program's own wake-up characters must not turn up in what it read. An equal sign
        // here would mean that it had received its own bytes and not only the instrument's banner.
        EXPECT_EQ(rig.link->GetResponse().find('='), std::string_view::npos) << rig.link->GetResponse();
        EXPECT_TRUE(rig.link->InitializeAdcp(""));

        // A restart opens the endpoint again; the instrument, which has heard
        // the program, announces itself no more.
        const int announced = rig.fake->Announcements();
        // Closing and opening with the same settings imitates a restart. As the fake's count of
        // announcements stays the same afterwards, the second wake-up can reach it only at the
        // address learned before the close.
        rig.link->Close();
        ASSERT_TRUE(rig.link->OpenNetwork(&rig.settings));
        ASSERT_TRUE(rig.link->DetectAdcpType(false));
        EXPECT_EQ(rig.fake->Wakeups(), 2);
        EXPECT_EQ(rig.fake->Announcements(), announced);
    }
}

TEST(AdcpDetectTest, TheBannerWaitEndsOnItsOwnLimitWhileBytesWithoutAPromptKeepComing)
{
    BytePeerRig rig(Wire::Pty);
    ASSERT_TRUE(rig.opened);
    // Both flags are shared between the test and the sending thread, hence atomic. The first tells
    // the thread to stop; the second records whether it ran out of bytes while the wait was still
    // going on.
    std::atomic<bool> reading{true};
    std::atomic<bool> sentWhileReading{false};
    // The thread sends for up to 500 times 20 ms, about 10 s, against a limit of 200 passed to the
    // wait. A wait that starts again with each byte would last until the sending ends.
    std::thread chatter([&] {
        // Far longer than the wait may take.
        for (int i = 0; i < 500 && reading; ++i) {
            rig.pty->Send("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // True only if the loop used up all its rounds while the reader was still waiting. If the
        // reader came back first, the flag was cleared and this stores false.
        sentWhileReading = reading.load();
    });
    std::vector<char> buffer(CEnsComIO::RESPONSE_BUFFER_SIZE);
    // A non-fatal check on purpose: a fatal one would leave the test with the thread still
    // joinable, and destroying such a thread ends the process.
    EXPECT_FALSE(rig.link->ReadWakeup(buffer, 200));
    reading = false;
    // The join comes before the result is read, so that the thread has stored it, and before the
    // rig whose pty the thread uses is destroyed.
    chatter.join();
    EXPECT_FALSE(sentWhileReading) << "the wait lasted until the bytes stopped";
    // Shows that the bytes did arrive and were kept, so the wait failed for want of a prompt and
    // not because the line was silent.
    EXPECT_NE(std::string(buffer.data()).find("xxx"), std::string::npos);
}

// --- Configuration ---

namespace {

// One configuration run with the exact commands the fake must have heard, wake-up included and the
// clock time removed. A null options function keeps the defaults, and a null failing command lets
// every command succeed.
struct Golden {
    const char* name;
    const char* model;
    const char* firmware;
    std::function<void(COptions&)> options;
    const char* failing; // a command answered with ERR, or null
    Commands expected;
    bool ok;
    // Independent of ok: some commands may fail without ending the set-up but still raise this
    // flag, so ok and errorFlag can both be true. A case with ok false must also give a message,
    // since RunGolden builds a string from it.
    bool errorFlag;
    const char* message; // in the log window
};

// Runs one golden case from wake-up to the end of the configuration and compares the whole command
// log, not just parts of it. An extra, lost or reordered command therefore fails the case.
void RunGolden(const Golden& g, Wire wire = Wire::Pty)
{
    SCOPED_TRACE(g.name);
    FastRig f(g.model, wire);
    InstrumentRig& rig = f.rig;
    ASSERT_TRUE(rig.opened);
    // The identity, the options and the fault are all set before the wake-up, because the banner
    // decides the model, and the wake-up already sends commands to some models.
    rig.fake->SetIdentity(g.model, "Fjordvik Acoustics", g.firmware);
    if (g.options)
        g.options(rig.host.opts);
    if (g.failing)
        rig.fake->FailCommand(g.failing, ReplyFault::Err);
    ASSERT_TRUE(rig.Wake());
    EXPECT_EQ(rig.link->InitializeAdcp(rig.host.opts.AdcpConfigFilename), g.ok);
    EXPECT_EQ(Normalized(rig.fake->Commands()), g.expected);
    EXPECT_EQ(rig.link->GetErrorFlag(), g.errorFlag);
    if (g.message) {
        EXPECT_TRUE(Has(rig.host.Window(), g.message)) << rig.host.Window();
        // Logged texts reach the I/O logs too.
        const auto log = rig.host.IoLog();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return Has(l, g.message); }));
    }
    if (!g.ok) {
        // After a fatal error the link's last message is the text, then the instrument's raw
        // reply, then a line end. The messages in the table therefore stop right after "Response="
        // and a line end.
        EXPECT_EQ(rig.link->GetLastMessage(), std::string(g.message) + std::string(rig.link->GetResponse()) + "\r\n");
    }
}

// The clock command and the empty command after it belong to the wake-up of model 1. WP0 with NP1
// selects the N set of profile commands. The two queries that follow are answered by the fake, and
// the answers decide between NN, NS, NF and WN, WS, WF.
const Commands kModel1Low = Commands{FakeInstrument::WAKE, "TS", "", "CR1", "TE00000000"} + kBottomTrack +
                            Commands{"WP0", "NP1", "WP?", "NP?", "NN100", "NS800", "NF800", "ED0", "CF 01110"} +
                            kSensors + Commands{"EB0", "EX00000"};
// The shortest sequence: &A comes first, and the set-up ends with the ping mode, without sensor
// source or the closing EB0 and EX00000.
const Commands kModel2 =
    Commands{FakeInstrument::WAKE, "&A", "CR1", "TE00000000"} + kBottomTrack + Commands{"CF 01110"};
// PS3, which fetches the transformation matrix, comes before the bottom-track block. High
// resolution shows as WB0 with WV650; the low-resolution cases have WB1 with WV330. No WN, WS or
// WF appears, because the profile options are off.
const Commands kModel4High = Commands{FakeInstrument::WAKE, "CR1", "TE00000000", "PS3"} + kBottomTrack +
                             Commands{"WP1", "WM1", "WB0", "WV650", "CF 01110"} + kSensors + Commands{"EB0", "EX00000"};
// This model gets two sets of profile commands, one starting with W and one with Z, and
// WD1111000001 between the mode commands and the sizes. The sizes appear because the case switches
// the profile options on.
const Commands kModel7Low =
    Commands{FakeInstrument::WAKE, "CR1", "TE00000000", "PS3"} + kBottomTrack +
    Commands{"WP1", "WM2", "WB1", "WV330", "ZM2", "ZB1", "ZV330", "WD1111000001", "WN100", "WS800", "WF800", "ED0",
             "ZN100", "ZS800", "ZF800", "CF 01110"} +
    kSensors + Commands{"EB0", "EX00000"};
const Commands kModel11 = Commands{FakeInstrument::WAKE, "CSTOP", "CR1", "TE00000000"} + kBottomTrack +
                          Commands{"CF 011100"} + kSensors + Commands{"EB0", "EX00000"};

// The commands up to and including the first one equal to last: what the fake has heard when that
// command fails for good. The command must occur in the list; otherwise the iterator would be
// moved past the end.
Commands Upto(const Commands& all, const std::string& last)
{
    return Commands(all.begin(), std::find(all.begin(), all.end(), last) + 1);
}

void Profiles(COptions& o)
{
    o.SetProfileParameters = TRUE;
}

// Zero selects high resolution. The low-resolution cases leave the option at its default.
void HighResolution(COptions& o)
{
    o.BandwidthType = 0;
}

} // namespace

TEST(AdcpConfigTest, SendsTheGoldenSequencesWithTheirFailures)
{
    // Three outcomes of a failed command are told apart. Some are tolerated silently, such as BX
    // on model 1 or ZM2 on model 7. CR1 and &A raise the error flag, but the sequence runs to its
    // end. The others stop it at once, so Upto cuts the list. EX00000 is fatal too, but as the
    // last command it leaves the list whole. The same command can differ by model: BX is tolerated
    // on model 1 and fatal on model 2.
    const Golden cases[] = {
        {"model 1, low resolution, profile queries", "Kelvane", "51.40", Profiles, nullptr, kModel1Low, true, false,
         nullptr},
        {"model 1, tolerated BX", "Kelvane", "51.40", Profiles, "BX20000", kModel1Low, true, false, nullptr},
        {"model 1, CR1 fails", "Kelvane", "51.40", Profiles, "CR1", kModel1Low, true, true,
         "***Can't send CR1 command!\r\n"},
        {"model 1, NP? fails", "Kelvane", "51.40", Profiles, "NP?", Upto(kModel1Low, "NP?"), false, true,
         "***Error sending command 'NP?'!  Response=\r\n"},
        {"model 1, EZ? fails", "Kelvane", "51.40", Profiles, "EZ?", Upto(kModel1Low, "EZ?"), false, true,
         "Error sending command 'EZ?'!  Response=\r\n"},
        {"model 1, new firmware, high resolution", "Kelvane", "23.17",
         [](COptions& o) {
             // Combines two option changes, as a case holds a single function. Together with the
             // other firmware version, the expected list has WP1 and NP0 swapped against the
             // low-resolution case, and EV0, EI0 and EJ0 in place of EB0.
             Profiles(o);
             HighResolution(o);
         },
         nullptr,
         Commands{FakeInstrument::WAKE, "TS", "", "CR1", "TE00000000"} + kBottomTrack +
             Commands{"WP1", "NP0", "WP?", "NP?", "WN100", "WS800", "WF800", "ED0", "CF 01110"} + kSensors +
             Commands{"EV0", "EI0", "EJ0", "EX00000"},
         true, false, nullptr},
        {"model 2", "QTX-900", "3.1", nullptr, nullptr, kModel2, true, false, nullptr},
        {"model 2, &A fails", "QTX-900", "3.1", nullptr, "&A", kModel2, true, true, "***Can't send &A command!\r\n"},
        {"model 2, BX fails", "QTX-900", "3.1", nullptr, "BX20000", Upto(kModel2, "BX20000"), false, true,
         "***Error sending command 'BX20000'!  Response=\r\n"},
        {"model 4, high resolution", "Caspen", "16.30", HighResolution, nullptr, kModel4High, true, false, nullptr},
        {"model 4, low resolution", "Caspen", "16.30", nullptr, nullptr,
         Commands{FakeInstrument::WAKE, "CR1", "TE00000000", "PS3"} + kBottomTrack +
             Commands{"WP1", "WM1", "WB1", "WV330", "CF 01110"} + kSensors + Commands{"EB0", "EX00000"},
         true, false, nullptr},
        {"model 4, PS3 fails", "Caspen", "16.30", HighResolution, "PS3", Upto(kModel4High, "PS3"), false, true,
         "***Error sending command 'PS3'!  Response=\r\n"},
        {"model 4, EX fails", "Caspen", "16.30", HighResolution, "EX00000", kModel4High, false, true,
         "Error sending command 'EX00000'!  Response=\r\n"},
        {"model 7, low resolution, profiles", "TolMar 2", "52.1", Profiles, nullptr, kModel7Low, true, false, nullptr},
        {"model 7, tolerated ZM2", "TolMar 2", "52.1", Profiles, "ZM2", kModel7Low, true, false, nullptr},
        {"model 7, long-range WM2 fails", "TolMar 2", "52.1", Profiles, "WM2", Upto(kModel7Low, "WM2"), false, true,
         "***Error sending command 'WM2'!  Response=\r\n"},
        {"model 11", "Cragen", "1.2", nullptr, nullptr, kModel11, true, false, nullptr},
        {"model 11, CF fails", "Cragen", "1.2", nullptr, "CF 011100", Upto(kModel11, "CF 011100"), false, true,
         "Error sending command 'CF 011100'!  Response=\r\n"},
    };
    for (const Golden& g : cases)
        RunGolden(g);
}

TEST(AdcpConfigTest, ModelFourConfiguresAlikeOverEveryWire)
{
    // The pty is already covered by the golden cases. The fake logs a wake-up as the same entry on
    // each wire, although the characters sent differ, so one expected list serves them all.
    for (const Wire wire : {Wire::Tcp, Wire::Udp}) {
        SCOPED_TRACE(enscomtest::WireName(wire));
        RunGolden({"model 4, high resolution", "Caspen", "16.30", HighResolution, nullptr, kModel4High, true, false,
                   nullptr},
                  wire);
    }
}

TEST(AdcpConfigTest, LowResolutionModeOfModelFiveToleratesAllButTheMode)
{
    // Written out once for both runs: a failing WP1 must leave the full list and a clear error
    // flag, while a failing WM1 must cut it right there and raise the flag.
    const Commands sequence = Commands{FakeInstrument::WAKE, "CR1", "TE00000000", "PS3"} + kBottomTrack +
                              Commands{"WP1", "WM1", "WB1", "WV330", "CF 01110"} + kSensors +
                              Commands{"EB0", "EX00000"};
    RunGolden({"model 5, WP1 fails", "Pellin", "9.02", nullptr, "WP1", sequence, true, false, nullptr});
    RunGolden({"model 5, WM1 fails", "Pellin", "9.02", nullptr, "WM1", Upto(sequence, "WM1"), false, true,
               "***Error sending command 'WM1'!  Response=\r\n"});
}

TEST(AdcpConfigTest, SensorSourceDigitsFollowTheOptions)
{
    struct Case {
        const char* answered;
        BOOL setHeading;
        int heading;
        BOOL setTilt;
        int tilt;
        bool blankForm;
        const char* sent; // null: no EZ command at all
    };
    // The third digit is the heading source and the fourth and fifth are the tilt source; each is
    // set to the option plus one, and the other digits are kept. With heading 1 and tilt 1,
    // "1111101" becomes "1122201". With only tilt 0 set, "0022201" becomes "0021101": its third
    // digit stays 2. With neither option set, nothing is asked or sent.
    const Case cases[] = {
        {"1111101", TRUE, 1, TRUE, 1, false, "EZ1122201"},
        {"0011101", TRUE, 0, FALSE, 1, false, "EZ0011101"},
        {"0022201", FALSE, 1, TRUE, 0, false, "EZ0021101"},
        {"1111101", TRUE, 1, TRUE, 0, true, "EZ1121101"},
        {"1111101", FALSE, 1, FALSE, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answered);
        FastRig f("Caspen");
        ASSERT_TRUE(f.rig.opened);
        f.rig.fake->SetSensorSource(c.answered);
        f.rig.fake->SetBlankForm(c.blankForm);
        COptions& o = f.rig.host.opts;
        o.SetHdgSensorType = c.setHeading;
        o.HdgSensorType = c.heading;
        o.SetTiltSensorType = c.setTilt;
        o.TiltSensorType = c.tilt;
        ASSERT_TRUE(f.rig.Wake());
        EXPECT_TRUE(f.rig.link->InitializeAdcp(""));
        const Commands log = f.rig.fake->Commands();
        // Finds the command that sets the source and skips the query, which starts with the same
        // two letters.
        const auto ez = std::find_if(log.begin(), log.end(),
                                     [](const std::string& s) { return s.rfind("EZ", 0) == 0 && s != "EZ?"; });
        if (c.sent) {
            ASSERT_NE(ez, log.end());
            EXPECT_EQ(*ez, c.sent);
        } else {
            EXPECT_EQ(ez, log.end());
            // Without a source to set, even the query must be left out.
            EXPECT_EQ(std::count(log.begin(), log.end(), "EZ?"), 0);
        }
    }
}

TEST(AdcpConfigTest, SensorSourceAnswerThatIsNoSevenDigitCodeFailsTheSetUp)
{
    // Formatted as they stand these would send "EZ12222678" and "EZ-021115".
    for (const char* answered : {"12345678", "-5"}) {
        SCOPED_TRACE(answered);
        FastRig f("Caspen");
        ASSERT_TRUE(f.rig.opened);
        f.rig.fake->SetSensorSource(answered);
        COptions& o = f.rig.host.opts;
        o.SetHdgSensorType = TRUE;
        o.HdgSensorType = 1;
        o.SetTiltSensorType = TRUE;
        o.TiltSensorType = 1;
        ASSERT_TRUE(f.rig.Wake());
        EXPECT_FALSE(f.rig.link->InitializeAdcp(""));
        const Commands log = f.rig.fake->Commands();
        // The query is the last command heard: the set-up stopped there and did not send a code
        // made from the bad answer.
        EXPECT_EQ(log.back(), "EZ?");
        EXPECT_TRUE(Has(f.rig.link->GetLastMessage(), "Error sending command 'EZ?'!  Response=\r\n"))
            << f.rig.link->GetLastMessage();
        EXPECT_TRUE(f.rig.link->GetErrorFlag());
    }
}

TEST(AdcpConfigTest, ModelOneProfileSetFollowsTheQueriedModes)
{
    struct Case {
        const char* wp;
        const char* np;
        Commands profile; // between "NP?" and "CF 01110"; null np: fatal at "WP?"
    };
    // The first entry of each list is not a command but the message expected in the window. The
    // comparison below therefore starts at the second entry.
    const Commands w = {"-->Setting profiling parameters", "WN100", "WS800", "WF800", "ED0"};
    const Commands n = {"-->Setting profiling parameters", "NN100", "NS800", "NF800", "ED0"};
    // A WP value above zero selects the W set, even when NP is above zero too (3 and 2). With WP
    // at zero, NP above zero selects the N set, and two zeros send no profile commands. "abc" or
    // nothing after the equal sign counts as zero, and the equal sign itself may be absent. Only
    // the last reply, which never gives WP again after the echo, stops the set-up.
    const Case cases[] = {
        {"WP?\r\nWP = 00001 -- Pings per Ensemble\r\n>", "NP?\r\nNP = 00000\r\n>", w},
        {"WP?\r\nWP = 00000\r\n>", "NP?\r\nNP = 00001\r\n>", n},
        {"WP?\r\nWP 00000\r\n>", "NP?\r\nNP 00001\r\n>", n},
        {"WP?\r\nWP = 00003\r\n>", "NP?\r\nNP = 00002\r\n>", w},
        {"WP?\r\nWP = abc\r\n>", "NP?\r\nNP = 1\r\n>", n},
        {"WP?\r\nWP =>", "NP?\r\nNP = 00000\r\n>", {}},
        {"WP?\r\nWP = 00000\r\n>", "NP?\r\nNP = 00000\r\n>", {}},
        {"WP?\r\nno value\r\n>", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wp);
        FastRig f("Kelvane");
        ASSERT_TRUE(f.rig.opened);
        f.rig.fake->FailCommand("WP?", ReplyFault::CustomReply(c.wp));
        if (c.np)
            f.rig.fake->FailCommand("NP?", ReplyFault::CustomReply(c.np));
        f.rig.host.opts.SetProfileParameters = TRUE;
        ASSERT_TRUE(f.rig.Wake());
        EXPECT_EQ(f.rig.link->InitializeAdcp(""), c.np != nullptr);
        const Commands log = f.rig.fake->Commands();
        // This case has to leave the loop here. Its log has no "NP?", and the search below would
        // step past the end of the list.
        if (!c.np) {
            EXPECT_EQ(log.back(), "WP?");
            continue;
        }
        const auto from = std::find(log.begin(), log.end(), "NP?") + 1;
        const auto to = std::find(log.begin(), log.end(), "CF 01110");
        Commands profile(from, to);
        // Two empty lists agree and need no further check. If either one holds something, the
        // expected list must not be empty, because its first entry is read next.
        if (!profile.empty() || !c.profile.empty()) {
            ASSERT_FALSE(c.profile.empty());
            EXPECT_TRUE(Has(f.rig.host.Window(), c.profile[0]));
            EXPECT_EQ(profile, Commands(c.profile.begin() + 1, c.profile.end()));
        }
    }
}

TEST(AdcpConfigTest, OptionValuesBecomeCommandTexts)
{
    struct Case {
        const char* name;
        std::function<void(COptions&)> set;
        Commands present;
        Commands absent;
    };
    // TP holds minutes, seconds and hundredths of half the time between ensembles: 1.14 s gives
    // 0.57 s, "000057". That product is slightly below 57 in binary, so plain truncation would
    // give 56. For 5000 s the half is over 41 minutes, and the command stops at its largest value,
    // 29:59.99. The depth of 123.45 m is 1234.5 dm, rounded up to 1235.
    const Case cases[] = {
        {"a ping every 5000 s", [](COptions& o) { o.ADCPTimeBetweenEnsembles = 5000; }, {"TP295999"}, {}},
        {"pinging as fast as possible", [](COptions& o) { o.ADCPTimeBetweenEnsembles = 0; }, {"TP000000"}, {}},
        {"a ping every 1.14 s", [](COptions& o) { o.ADCPTimeBetweenEnsembles = 1.14; }, {"TP000057"}, {}},
        {"maximum depth in decimetres", [](COptions& o) { o.MaxRange = 123.45; }, {"BX1235"}, {}},
        {"bottom tracking off", [](COptions& o) { o.BtmTrkEnable = FALSE; }, {"BP0", "TP000000"}, {"BP1", "BX20000"}},
        {"salinity", [](COptions& o) { o.Salinity = 0; }, {"ES0"}, {"ES35"}},
        {"alignment in hundredths, truncated",
         [](COptions& o) {
             // In hundredths this is -1234.5, and cutting toward zero gives -1234; rounding down
             // would give -1235.
             o.EAOptionSource = TRUE;
             o.AlignmentOffsetEA = -12.345;
         },
         {"EA-1234"},
         {"EA0"}},
        {"alignment of 1.15 degrees",
         [](COptions& o) {
             // In binary, 1.15 times 100 comes out just under 115, so a bare truncation would send
             // EA114. The case keeps the truncation from losing a hundredth in this way.
             o.EAOptionSource = TRUE;
             o.AlignmentOffsetEA = 1.15;
         },
         {"EA115"},
         {}},
        {"profile in centimetres and decimetres",
         [](COptions& o) {
             // Bin size and blanking go out in centimetres, the transducer depth in decimetres,
             // halves rounded up: 0.5 m is 50, 1.255 m is 125.5 and becomes 126, and 3.05 m is
             // 30.5 and becomes 31.
             o.SetProfileParameters = TRUE;
             o.NumberOfBins = 42;
             o.BinSize = 0.5;
             o.BlankDistance = 1.255;
             o.TransducerDepth = 3.05;
         },
         {"WN42", "WS50", "WF126", "ED31"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FastRig f("Caspen");
        ASSERT_TRUE(f.rig.opened);
        c.set(f.rig.host.opts);
        ASSERT_TRUE(f.rig.Wake());
        EXPECT_TRUE(f.rig.link->InitializeAdcp(""));
        const Commands log = f.rig.fake->Commands();
        // Only presence and absence are checked here; the order of the commands is the matter of
        // the golden sequences.
        for (const std::string& p : c.present)
            EXPECT_NE(std::find(log.begin(), log.end(), p), log.end()) << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(std::find(log.begin(), log.end(), a), log.end()) << a;
    }
}

// --- The command file ---

TEST(AdcpConfigTest, TheCommandFileIsSentAndItsBaudRateFollowedLast)
{
    testsupport::TempDir dir;
    // Each line tries one rule. The byte order mark must not stick to CK. A semicolon marks a
    // comment only in the first column, so "  ;comment" is sent as it stands. The empty line is
    // skipped, and WN30 ends in a bare line feed. Neither xczx nor the lines after it reach the
    // instrument.
    const std::string path = dir.Write("AdcpCmd.txt", "\xEF\xBB\xBF"
                                                      "CK\r\n"
                                                      "  ;comment\r\n"
                                                      "CB511\r\n"
                                                      ";skipped\r\n"
                                                      "\r\n"
                                                      "WN30\n"
                                                      "xczx\r\n"
                                                      "ECS\r\n"
                                                      "NEVER\r\n");
    const Commands head = {FakeInstrument::WAKE, "TS", "", "CR1", "TE00000000", "CK", "  ;comment", "WN30"};
    // With a command file, the set-up sends just these two commands after it; the bottom-track and
    // sensor blocks are left to the file.
    const Commands tail = {"CF 01110", "EX00000"};
    struct Case {
        const char* name;
        Wire wire;
        const char* failing;
        Commands expected;
        bool ok;
        bool errorFlag;
        WORD instrumentCode; // the fake's line settings afterwards
        DWORD pcBaud;
    };
    // On a serial line CB511 is held back until the file's other commands are through, although it
    // stands before WN30. If it fails, the set-up ends with both sides at the old settings, 0x411
    // and 9600. On a network link it is not sent at all. A failing WN30 only raises the flag, and
    // the commands after it still go out.
    const Case cases[] = {
        {"serial", Wire::Pty, nullptr, head + Commands{"CB511"} + tail, true, false, 0x511, 19200},
        {"serial, a line fails", Wire::Pty, "WN30", head + Commands{"CB511"} + tail, true, true, 0x511, 19200},
        {"serial, the baud rate fails", Wire::Pty, "CB511", head + Commands{"CB511"}, false, true, 0x411, 9600},
        {"network", Wire::Tcp, nullptr, head + tail, true, false, 0x411, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FastRig f("Kelvane", c.wire);
        ASSERT_TRUE(f.rig.opened);
        f.rig.host.opts.ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
        if (c.failing)
            f.rig.fake->FailCommand(c.failing, ReplyFault::Err);
        ASSERT_TRUE(f.rig.Wake());
        EXPECT_EQ(f.rig.link->InitializeAdcp(path), c.ok);
        EXPECT_EQ(Normalized(f.rig.fake->Commands()), c.expected);
        EXPECT_EQ(f.rig.link->GetErrorFlag(), c.errorFlag);
        EXPECT_EQ(f.rig.fake->CbCode(), c.instrumentCode);
        // The commands after CB511 were heard at the new settings.
        EXPECT_EQ(f.rig.fake->GarbledBytes(), 0u);
        // Zero marks the network case, which has no serial port whose baud rate could be checked.
        if (c.pcBaud) {
            EXPECT_EQ(f.rig.link->GetSerial().GetBaudRate(), c.pcBaud);
        }
        const std::string window = f.rig.host.Window();
        EXPECT_TRUE(Has(window, "-->Sending commands from ADCP command file...\r\n"));
        // The summary must appear exactly when the error flag is set, so its absence is checked in
        // the clean cases as well.
        EXPECT_EQ(Has(window, "***There were errors in the command file!\r\n"), c.errorFlag);
        if (c.failing) {
            EXPECT_TRUE(Has(window, std::string("Error sending command '") + c.failing + "'!\r\n"));
        }
    }
}

TEST(AdcpConfigTest, EmptyMissingAndOverlongCommandFiles)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string path;
        bool ok;
        bool errorFlag;
        Commands fileCommands;
        const char* message;
    };
    const std::string longLine(300, 'W');
    // An empty file is no error. A missing one ends the set-up. A line of 300 characters is
    // reported and dropped as a whole, not sent in pieces, and the line after it is still sent.
    const Case cases[] = {
        {"empty", dir.Write("empty.txt", ""), true, false, {}, nullptr},
        {"missing", dir.File("missing.txt"), false, false, {}, "***Can't open ADCP command file!\n  --> '"},
        {"a line too long", dir.Write("long.txt", "CK\r\n" + longLine + "\r\nWN30\r\n"), true, true, {"CK", "WN30"},
         "Error sending command 'WWWW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FastRig f("Caspen");
        ASSERT_TRUE(f.rig.opened);
        f.rig.host.opts.ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
        ASSERT_TRUE(f.rig.Wake());
        EXPECT_EQ(f.rig.link->InitializeAdcp(c.path), c.ok);
        EXPECT_EQ(f.rig.link->GetErrorFlag(), c.errorFlag);
        // CR1 and TE00000000 go out before the file is opened, so they are heard even when it is
        // missing. PS3 and the closing commands follow only if the file could be read.
        const Commands expected = Commands{FakeInstrument::WAKE, "CR1", "TE00000000"} + c.fileCommands +
                                  (c.ok ? Commands{"PS3", "CF 01110", "EX00000"} : Commands{});
        EXPECT_EQ(f.rig.fake->Commands(), expected);
        if (c.message) {
            EXPECT_TRUE(Has(f.rig.host.Window(), c.message)) << f.rig.host.Window();
        }
    }
}

// The option check passed the file; a pipe or a folder in its place when
// the run starts is refused as a missing file, at once: a pipe with no
// writer would hold the set-up in its open, and the ADCP thread with it.
TEST(AdcpConfigTest, ACommandFileSwappedForAPipeOrAFolderAfterTheCheckFailsTheSetUpAtOnce)
{
    struct Case {
        const char* what;
        std::function<void(const testsupport::TempDir&, const std::string&)> swap;
    };
    const Case cases[] = {
        {"a pipe", [](const testsupport::TempDir& dir, const std::string&) { dir.Fifo("AdcpCmd.txt"); }},
        {"a folder",
         [](const testsupport::TempDir&, const std::string& path) {
             // The file has to go first, since a directory cannot be created over it.
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string path = dir.Write("AdcpCmd.txt", "CK\r\n");
        FastRig f("Caspen");
        ASSERT_TRUE(f.rig.opened);
        COptions& opts = f.rig.host.opts;
        opts.ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
        opts.AdcpConfigFilename = path;
        // Proves that the path was a valid command file at the time of the check, so the refusal
        // below comes from opening it again in the set-up.
        ASSERT_TRUE(opts.CheckCommandFile());
        c.swap(dir, path);
        ASSERT_TRUE(f.rig.Wake());

        // Runs on its own thread so that the test can put a limit on it. The future's destructor
        // waits for that thread, so a set-up stuck in the pipe has to be released before the test
        // can end.
        auto setUp = std::async(std::launch::async, [&] { return f.rig.link->InitializeAdcp(path); });
        // A guard against hanging, not a measure: the refusal takes no wait.
        const bool ended = setUp.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        while (setUp.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            testsupport::ReleaseFifoReader(path);
        // The result was taken before the release loop, so a set-up that ended only because the
        // pipe was released still counts as a failure.
        EXPECT_TRUE(ended) << "the set-up waited in the open of the pipe";
        EXPECT_FALSE(setUp.get());

        const std::string message = "***Can't open ADCP command file!\n  --> '" + path + "'!\r\n";
        EXPECT_TRUE(Has(f.rig.host.Window(), message)) << f.rig.host.Window();
        const auto log = f.rig.host.IoLog();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return Has(l, message); }));
        // The log stops before the file's contents: CK was not sent, and neither were the commands
        // that follow the file.
        EXPECT_EQ(f.rig.fake->Commands(), (Commands{FakeInstrument::WAKE, "CR1", "TE00000000"}));
    }
}

TEST(AdcpConfigTest, RecognisesBaudRateCommands)
{
    struct Case {
        const char* line;
        bool is;
        WORD value;
    };
    // The number is hexadecimal, with or without "0x", after an optional blank, and the letters
    // may be in either case. Only its low 16 bits are kept: 12345 becomes 0x2345. A line without a
    // number, or with CB not at its start, is refused and the value stays zero.
    const Case cases[] = {
        {"CB411", true, 0x411}, {"cb511", true, 0x511}, {"Cb 0x611", true, 0x611}, {"CB12345", true, 0x2345},
        {"CB?", false, 0},      {"CBX", false, 0},      {"CK", false, 0},          {"C", false, 0},
        {"ECB411", false, 0},
    };
    for (const Case& c : cases) {
        WORD value = 0;
        EXPECT_EQ(CEnsComIO::IsBaudRateCommand(c.line, value), c.is) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

// --- The transformation matrix ---

TEST(AdcpConfigTest, ReadsTheMatrixInTheFormOfTheModel)
{
    // The form with one matrix row on each line. The four integers that follow are the same row in
    // units of 1/16384 (1.4619 times 16384 is about 23952) and must not be taken for matrix
    // values.
    const std::string rows = "PS3\r\nInstrument Transformation Matrix (Down):    Q14:\r\n"
                             "  1.4619 -1.4619  0.0000  0.0000   23952 -23952 0 0\r\n"
                             "  0.0000  0.0000 -1.4619  1.4619   0 0 -23952 23952\r\n"
                             "  0.2660  0.2660  0.2660  0.2660   4358 4358 4358 4358\r\n"
                             "  1.0337  1.0337 -1.0337 -1.0337   16936 16936 -16936 -16936\r\n>";
    // The same matrix as sixteen values in one run, without the integer columns, so both forms can
    // be checked against one expected array.
    const std::string list = "PS3\r\nInstrument Transformation Matrix:\r\n"
                             "1.4619 -1.4619 0 0 0 0 -1.4619 1.4619 0.2660 0.2660 0.2660 0.2660 1.0337 1.0337 "
                             "-1.0337 -1.0337\r\n>";
    const std::array<double, 16> expected = {1.4619, -1.4619, 0,      0,      0,      0,       -1.4619, 1.4619,
                                             0.2660, 0.2660,  0.2660, 0.2660, 1.0337, 1.0337, -1.0337, -1.0337};
    struct Case {
        const char* name;
        std::string reply;
        int model;
        bool whole;
    };
    // The model decides the form in which the reply is read. The fourth case cuts the rows after
    // the first four values, too few for a model that expects one list. The short row has three
    // values, and a row must have four. "nan" is refused although number parsers often accept it.
    const Case cases[] = {
        {"rows of model 3", rows, ADCP_MODEL_TOLMAR, true},
        {"rows of model 7", rows, ADCP_MODEL_TOLMAR2, true},
        {"one list of model 4", list, ADCP_MODEL_CASPEN, true},
        {"rows of four read as one list", rows.substr(0, rows.find("   23952")) + "\r\n>", ADCP_MODEL_CORVANEV, false},
        {"no title", "PS3\r\n1 2 3 4\r\n>", ADCP_MODEL_TOLMAR, false},
        {"a short row", "Instrument Transformation Matrix\n1 2 3 4\n5 6 7\n9 10 11 12\n13 14 15 16\n",
         ADCP_MODEL_PELLIN, false},
        {"fifteen values", "Instrument Transformation Matrix\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", ADCP_MODEL_CASPEN,
         false},
        {"not a number", "Instrument Transformation Matrix\n1 2 3 nan 5 6 7 8 9 10 11 12 13 14 15 16",
         ADCP_MODEL_CASPEN, false},
        {"a model without a matrix", list, ADCP_MODEL_KELVANE, false},
        {"the reply ends at the title", "Instrument Transformation Matrix\n", ADCP_MODEL_TOLMAR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnsComTestHost host;
        CEnsComIO link(&host);
        // The reply is a view: nothing beyond it may be read.
        const std::string padded = c.reply + " 99 99 99 99";
        // The view ends where the reply ends, with more numbers right behind it in memory. In the
        // case of fifteen values, reading on would find 99 as the sixteenth and wrongly make the
        // matrix whole.
        link.ReadTransformationMatrix(std::string_view(padded).substr(0, c.reply.size()), c.model);
        // The flag is set once for each reply, also to false, so a failed read cannot leave an
        // earlier true standing. The matrix itself is stored only when it is whole.
        EXPECT_EQ(host.HaveMatrixSets(), 1);
        EXPECT_EQ(host.HaveMatrix(), c.whole);
        EXPECT_EQ(host.MatrixSets(), c.whole ? 1 : 0);
        if (c.whole) {
            EXPECT_EQ(host.Matrix(), expected);
        }
    }
}

TEST(AdcpConfigTest, TheMatrixIsTakenFromTheInstrumentDuringConfiguration)
{
    // One model for each form of the reply: rows for the first, a single list for the second.
    for (const char* model : {"TolMar", "Caspen"}) {
        SCOPED_TRACE(model);
        FastRig f(model);
        ASSERT_TRUE(f.rig.opened);
        // Sixteen different values, so that a swapped row or column shows up; the last has a
        // fraction, which a reading as integers would lose.
        const std::array<double, 16> m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16.5};
        f.rig.fake->SetMatrix(m);
        ASSERT_TRUE(f.rig.Wake());
        ASSERT_TRUE(f.rig.link->InitializeAdcp(""));
        EXPECT_TRUE(f.rig.host.HaveMatrix());
        EXPECT_EQ(f.rig.host.Matrix(), m);
    }
}

TEST(AdcpConfigTest, ManualPingModeCommandDependsOnTheModel)
{
    FastRig f("Caspen");
    ASSERT_TRUE(f.rig.opened);
    // No wake-up comes first: the model is passed in, so one fake can be sent both forms. The log
    // below therefore holds only these two commands.
    EXPECT_TRUE(f.rig.link->SetManualPingMode(ADCP_MODEL_CRAGEN));
    EXPECT_EQ(f.rig.link->GetCurrentCommand(), "CF 011100");
    EXPECT_TRUE(f.rig.link->SetManualPingMode(ADCP_MODEL_CASPEN));
    EXPECT_EQ(f.rig.link->GetCurrentCommand(), "CF 01110");
    EXPECT_EQ(f.rig.fake->Commands(), (Commands{"CF 011100", "CF 01110"}));
    EXPECT_TRUE(f.rig.fake->IsManualMode());
}

// --- A whole run's worth of exchanges ---

TEST(AdcpConfigTest, AManualModeInstrumentPingsOneEnsemblePerPing)
{
    for (const Wire wire : {Wire::Pty, Wire::Tcp, Wire::Udp}) {
        SCOPED_TRACE(enscomtest::WireName(wire));
        FastRig f("Caspen", wire);
        ASSERT_TRUE(f.rig.opened);
        ASSERT_TRUE(f.rig.Wake());
        ASSERT_TRUE(f.rig.link->InitializeAdcp(""));
        // Each ping must bring exactly one ensemble. The fake's ensemble number has to equal the
        // count of pings, so an instrument that kept pinging by itself would run ahead of n.
        for (DWORD n = 1; n <= 3; ++n) {
            ASSERT_TRUE(f.rig.link->StartPinging());
            ASSERT_TRUE(testsupport::WaitUntil([&] { return f.rig.link->GetNextEnsemble() == ENS_COM_READY; }));
            EXPECT_TRUE(f.rig.fake->WaitForEnsembles(static_cast<int>(n)));
            EXPECT_EQ(f.rig.fake->LastEnsembleNumber(), n);
        }
        // The break at the end stops it and finds it again; the port's own
        // soft-break flag makes a pty carry it.
        f.rig.link->GetSerial().SetSoftBreak(TRUE);
        ASSERT_TRUE(f.rig.link->DetectAdcpType(false));
        // The first wake-up and the break at the end, which shows that the instrument can still be
        // reached after the pings.
        EXPECT_EQ(f.rig.fake->Wakeups(), 2);
    }
}
