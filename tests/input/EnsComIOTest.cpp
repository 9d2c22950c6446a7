// The link's connection, command exchange and ping stamp.

#include "input/EnsComIO.h"

#include "core/EnsembleTimeRecord.h"
#include "core/IOUdp.h"
#include "tests/input/EnsComRig.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using enscomtest::BytePeerRig;
using enscomtest::InstrumentRig;
using enscomtest::Wire;
using testsupport::FakeClock;
using testsupport::ReplyFault;

namespace {

// Checks how the link sends commands, collects replies up to the prompt, reports failures and
// stamps pings. Tests of reply behaviour use a fake instrument with queued faults; tests of exact
// bytes use a plain peer whose traffic is set and compared directly. The host records the window
// text and the I/O log, where failures show up. Where a time-out must run out at a given moment, a
// fake clock is moved, from the host's stop question or while the link works on another thread.
class EnsComResponseTest : public ::testing::TestWithParam<Wire> {};

std::vector<char> ResponseBuffer()
{
    return std::vector<char>(CEnsComIO::RESPONSE_BUFFER_SIZE);
}

} // namespace

TEST_P(EnsComResponseTest, ResponsesPassOrFailAsTheTableSays)
{
    struct Case {
        const char* name;
        ReplyFault fault;
        int timeoutMs;
        bool ok;
        std::size_t length;    // of the response kept
        const char* ioLogLine; // the failure's line, if any
    };
    // Lengths include the echo: Q1, CR, LF and the prompt make 5, and 4 without the prompt. The
    // error reply has 4 + 24 + 2 + 1 = 31 characters. The overlong pair marks the limit from both
    // sides: 8098 plus the prompt still passes, one more fails.
    const Case cases[] = {
        {"a prompt ends it", {}, 0, true, 5, nullptr},
        {"8099 characters with the prompt", ReplyFault::OverlongReply(8098), 0, true, 8099, nullptr},
        {"8100 characters with the prompt", ReplyFault::OverlongReply(8099), 0, false, 8100, "ADCP response too long"},
        {"err in lower case", ReplyFault::CustomReply("Q1\r\nerr 012: no such command\r\n>"), 0, false, 31, nullptr},
        {"no prompt within the time-out", {ReplyFault::NoPrompt}, 5000, false, 4,
         "Timeout waiting for response from ADCP!"},
        {"silence", {ReplyFault::Silence}, 300, false, 0, "Timeout waiting for response from ADCP!"},
    };
    FakeClock clock(1'700'000'000'000, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRig rig(GetParam());
        ASSERT_TRUE(rig.opened);
        rig.fake->FailCommand("Q1", c.fault);
        if (c.fault.kind == ReplyFault::NoPrompt) {
            // However long the reply takes to come, the time-out runs out
            // once the reply is in: asked on the link's own thread.
            rig.host.stopWhen = [&, ranOut = false]() mutable {
                // The stop question serves as a hook that runs while the link waits. ranOut lets
                // the clock jump once, so later polls do not push the time further.
                if (!ranOut && rig.link->GetResponse().size() == c.length) {
                    clock.Advance(c.timeoutMs);
                    ranOut = true;
                }
                // Answering true would end the wait as a stop request, and the partial reply would
                // then count as a response instead of timing out.
                return false;
            };
        }
        EXPECT_EQ(rig.link->SendCommand("Q1", c.timeoutMs), c.ok);
        EXPECT_EQ(rig.link->GetResponse().size(), c.length);
        const auto log = rig.host.IoLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "Q1");
        if (c.ioLogLine) {
            EXPECT_EQ(log.back(), c.ioLogLine);
            // A failed read shows nothing in the window.
            EXPECT_EQ(rig.host.Window(), "");
        } else {
            // The error reply comes here too: the command fails, yet its text is logged and shown
            // like a good response.
            EXPECT_EQ(log.back(), std::string(rig.link->GetResponse()));
            EXPECT_EQ(rig.host.Window(), std::string(rig.link->GetResponse()));
        }
    }
}

TEST_P(EnsComResponseTest, WithoutATimeLimitALateResponseIsStillRead)
{
    InstrumentRig rig(GetParam());
    ASSERT_TRUE(rig.opened);
    rig.fake->FailCommand("SLOW", ReplyFault::Delayed(600));
    // The reply is held back for 600 ms, so the 100 ms command gives up first. The late reply is
    // left for the next read, where 0 means no limit.
    EXPECT_FALSE(rig.link->SendCommand("SLOW", 100));
    auto buffer = ResponseBuffer();
    EXPECT_TRUE(rig.link->ReadResponse(buffer, 0));
    EXPECT_STREQ(buffer.data(), "SLOW\r\n>");

}

INSTANTIATE_TEST_SUITE_P(Wires, EnsComResponseTest, ::testing::Values(Wire::Pty, Wire::Tcp, Wire::Udp),
                         [](const auto& info) { return std::string(enscomtest::WireName(info.param)); });

TEST(EnsComIOTest, AStopRequestTakesWhatArrivedAsTheResponse)
{
    InstrumentRig rig(Wire::Pty);
    ASSERT_TRUE(rig.opened);
    rig.fake->FailCommand("HALF", {ReplyFault::NoPrompt});
    // The command pair allows 5 s; the stop comes as soon as the reply
    // without its prompt is in, however long that takes.
    rig.host.stopWhen = [&] { return rig.link->GetResponse() == "HALF\r\n"; };
    // The same kind of partial reply fails when a time-out ends it; ended by a stop it succeeds
    // and appears in the window.
    EXPECT_TRUE(rig.link->SendCommand("HALF"));
    EXPECT_EQ(rig.link->GetResponse(), "HALF\r\n");
    EXPECT_EQ(rig.host.Window(), "HALF\r\n");
}

TEST(EnsComIOTest, FailedWritesAreReportedWithTheCountsAsked)
{
    struct Case {
        const char* command;
        int writeLimit;
        const char* line;
    };
    // Command and carriage return are written separately. With a limit of 0 the command write
    // fails first and reports 3 bytes; a null command has the return alone to write and reports 1.
    const Case cases[] = {
        {"CR1", 0, "Can't write cmd to port; tried to write 3 bytes; 0 bytes written!\r\n"},
        {nullptr, 0, "Can't write <CR> to port; tried to write 1 bytes; 0 bytes written!\r\n"},
    };
    for (const Case& c : cases) {
        BytePeerRig rig(Wire::FakeLine);
        ASSERT_TRUE(rig.opened);
        rig.line->writeLimit = c.writeLimit;
        EXPECT_FALSE(rig.link->SendCommand(c.command));
        EXPECT_EQ(rig.host.Window(), c.line);
        EXPECT_EQ(rig.host.IoLog(), (std::vector<std::string>{c.command ? c.command : "", c.line}));
    }
}

TEST(EnsComIOTest, ACommandGoesOutWithOneCarriageReturnAndNoneOnlyTheReturn)
{
    BytePeerRig rig(Wire::FakeLine);
    ASSERT_TRUE(rig.opened);
    // Both replies wait in the line from the start, so the first read has to stop at the first
    // prompt and leave the rest for the second command.
    rig.line->input = "CR1\r\n>\r\n>";
    EXPECT_TRUE(rig.link->SendCommand("CR1"));
    EXPECT_TRUE(rig.link->SendCommand(nullptr));
    EXPECT_EQ(rig.line->written, "CR1\r\r");
    EXPECT_EQ(rig.host.IoLog(), (std::vector<std::string>{"CR1", "CR1\r\n>", "", "\r\n>"}));
}

TEST(EnsComIOTest, AMessageAfterAPromptStartsALineOfItsOwn)
{
    BytePeerRig rig(Wire::FakeLine);
    ASSERT_TRUE(rig.opened);
    rig.line->input = "\r\n>";
    EXPECT_TRUE(rig.link->SendCommand(nullptr));
    // The window ends with the prompt at this point, so the expected text has a line break added
    // before this message.
    rig.link->ShowProgramText("ADCP timeout; check communication and power cables!\r\n");
    // Replies run on as they came; a message with its own line start gets
    // no second one.
    rig.link->ShowInstrumentText("CR1\r\n>");
    rig.link->ShowInstrumentText("\r\n>");
    rig.link->ShowProgramText("\r\n-->Done  ");
    rig.link->ShowProgramText("Successful\r\n");
    EXPECT_EQ(rig.host.Window(), "\r\n>\r\nADCP timeout; check communication and power cables!\r\nCR1\r\n>\r\n>"
                                 "\r\n-->Done  Successful\r\n");
}

TEST(EnsComIOTest, RewakeNeedsACleanPromptToTheSecondReturn)
{
    struct Case {
        ReplyFault::Kind first;
        ReplyFault::Kind second;
        bool woken;
    };
    const Case cases[] = {
        {ReplyFault::None, ReplyFault::None, true},
        {ReplyFault::Silence, ReplyFault::None, true},
        {ReplyFault::None, ReplyFault::Err, false},
        {ReplyFault::None, ReplyFault::Silence, false},
    };
    // A reply that comes has the whole of a generous time-out, however slow
    // the machine; a silence runs out when the instrument has heard the
    // return and the clock is moved past the time-out.
    constexpr int kTimeoutMs = 5000;
    FakeClock clock(1'700'000'000'000, 1.0);
    for (const Case& c : cases) {
        InstrumentRig rig(Wire::Pty);
        ASSERT_TRUE(rig.opened);
        rig.link->SetCommandTimeouts(kTimeoutMs, 100);
        // Faults queued for the same command are used up in order: the first meets the first
        // return, the second the next.
        rig.fake->FailCommand("", {c.first});
        rig.fake->FailCommand("", {c.second});
        // Rewake blocks until its replies or time-outs are through, so it runs on its own thread
        // while this one moves the clock.
        auto woken = std::async(std::launch::async, [&] { return rig.link->Rewake(); });
        const ReplyFault::Kind faults[] = {c.first, c.second};
        for (std::size_t heard = 1; heard <= 2; ++heard) {
            if (faults[heard - 1] != ReplyFault::Silence)
                continue;
            // The clock may move only after the return was heard; earlier, the jump could fall
            // before the wait it has to end. For silence then a reply, heard is 1: one jump of
            // 5000 ms ends the first wait and the second return is answered.
            EXPECT_TRUE(rig.fake->WaitForCommands(heard));
            clock.Advance(kTimeoutMs);
        }
        ASSERT_EQ(woken.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(woken.get(), c.woken);
        EXPECT_EQ(rig.fake->Commands(), (std::vector<std::string>{"", ""}));
    }
}

TEST(EnsComIOTest, StartPingingStampsThePingForTheNmeaInput)
{
    // 2024-03-05 12:34:56.789 UTC; the tests run in UTC.
    FakeClock clock(1'709'642'096'789);
    struct Case {
        int setupMethod;
        bool nmeaRunning;
        const char* written;
    };
    // In the monitor case nothing is written to the instrument, yet the ping is stamped all the
    // same.
    const Case cases[] = {
        {ADCP_SETUP_OPTIONS, true, "CS\r"},
        {ADCP_SETUP_OPTIONS, false, "CS\r"},
        {ADCP_SETUP_MONITOR, true, ""},
    };
    for (const Case& c : cases) {
        BytePeerRig rig(Wire::FakeLine);
        ASSERT_TRUE(rig.opened);
        rig.host.opts.ADCPSetupMethod = c.setupMethod;
        rig.host.nmeaRunning = c.nmeaRunning;
        rig.link->SetNextEnsembleNumber(42);
        ASSERT_TRUE(rig.link->StartPinging());
        EXPECT_EQ(rig.line->written, c.written);
        EXPECT_DOUBLE_EQ(rig.link->GetEns()->pc_ping_time(), 1'709'642'096.789);
        BYTE bytes[EnsembleTimeRecord::SIZE] = {};
        // The record is queued when NMEA input runs; otherwise the queue is empty and Pop returns
        // 0. The ping time of the ensemble is set in both cases.
        ASSERT_EQ(rig.host.timeStamps.Pop(bytes, sizeof bytes), c.nmeaRunning ? EnsembleTimeRecord::SIZE : 0);
        if (!c.nmeaRunning)
            continue;
        const EnsembleTimeRecord r = EnsembleTimeRecord::Read(bytes);
        EXPECT_EQ(r.ensembleNumber, 42);
        // Time of day in hundredths of a second, rounded: 45296 s give 4529600, and 789 ms become
        // 79, not 78.
        EXPECT_EQ(r.timeOfDay, (12 * 3600 + 34 * 60 + 56) * 100 + 79);
        EXPECT_EQ(r.year, 2024);
        EXPECT_EQ(r.month, 3);
        EXPECT_EQ(r.day, 5);
    }
}

TEST(EnsComIOTest, APingThatCannotBeWrittenIsNotStamped)
{
    BytePeerRig rig(Wire::FakeLine);
    ASSERT_TRUE(rig.opened);
    // With NMEA input running, the empty queue below must come from the failed write and not from
    // an input that is off.
    rig.host.nmeaRunning = true;
    rig.line->writeLimit = 1;
    EXPECT_FALSE(rig.link->StartPinging());
    EXPECT_EQ(rig.host.timeStamps.GetCount(), 0);
    EXPECT_EQ(rig.link->GetEns()->pc_ping_time(), 0.0);
}

TEST(EnsComIOTest, OpenNetworkMakesTheDeviceOfTheConnectionType)
{
    EnsComTestHost host;
    host.opts.AdcpEthernetEnable = TRUE;
    CEnsComIO link(&host);
    EXPECT_FALSE(link.OpenNetwork(nullptr));
    EXPECT_FALSE(link.OpenSerial(nullptr));

    CIOSocketSettings s = testsupport::LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, 0, true);
    ASSERT_TRUE(link.OpenNetwork(&s));
    EXPECT_NE(dynamic_cast<CIOUdp*>(link.GetNetworkDevice()), nullptr);
    EXPECT_TRUE(link.IsOpen());

    testsupport::TcpListener listener;
    s = testsupport::LoopbackSettings(CONNECTION_TCP, SERVICE_CLIENT, "127.0.0.1", listener.Port(), true);
    ASSERT_TRUE(link.OpenNetwork(&s));
    EXPECT_NE(dynamic_cast<CIOTcp*>(link.GetNetworkDevice()), nullptr);
    EXPECT_EQ(link.GetNetworkSettings().m_nPort, listener.Port());

    s.m_nConnectionType = CONNECTION_NONE;
    // A refused type does not leave the previous connection standing: the TCP device is gone and
    // the link is closed.
    EXPECT_FALSE(link.OpenNetwork(&s));
    EXPECT_EQ(link.GetNetworkDevice(), nullptr);
    EXPECT_FALSE(link.IsOpen());
}

TEST(EnsComIOTest, ABrandNewLinkStartsWithItsDefaults)
{
    EnsComTestHost host;
    CEnsComIO link(&host);
    EXPECT_TRUE(link.IsEnabled());
    EXPECT_EQ(link.GetNextEnsembleNumber(), 1u);
    EXPECT_EQ(link.GetCommandTimeouts().Max(), 1000);
    EXPECT_EQ(link.GetSlowCommandTimeouts().Max(), 1500);
    EXPECT_EQ(link.GetBreakTimeouts().Max(), 5000);
    EXPECT_EQ(link.GetNetworkSettings().m_nConnectionType, CONNECTION_NONE);
    EXPECT_FALSE(link.IsOpen());
}

TEST(EnsComIOTest, SetPcBaudRateReconfiguresAnOpenPortOnly)
{
    BytePeerRig rig(Wire::FakeLine);
    EXPECT_TRUE(rig.opened);
    EXPECT_TRUE(rig.link->SetPcBaudRate(19200));
    // Opening configured the line once, the new rate a second time; the count of 2 at the end
    // shows that the refused call on the closed port added none.
    EXPECT_EQ(rig.line->configurations.back().baudRate, 19200u);
    rig.link->Close();
    EXPECT_FALSE(rig.link->IsOpen());
    EXPECT_FALSE(rig.link->SetPcBaudRate(9600));
    EXPECT_EQ(rig.line->configurations.size(), 2u);
}

TEST(EnsComIOTest, OverUdpACommandBeforeTheInstrumentWasHeardReachesItOrFailsCleanly)
{
    // With the host given the command went out (to this computer's own
    // port) and is sent again to the instrument once it announces itself;
    // with the any-address it has nowhere to go.
    for (const Wire wire : {Wire::UdpOwnPort, Wire::UdpOwnPortAnyHost}) {
        SCOPED_TRACE(enscomtest::WireName(wire));
        InstrumentRig rig(wire);
        ASSERT_TRUE(rig.opened);
        // The rig waited for the first announcement before the link listened, so the sender must
        // still be unknown; had it been heard, the two wires would not differ as tested.
        ASSERT_FALSE(dynamic_cast<CIOUdp*>(rig.link->GetNetworkDevice())->GetHeardSender());
        const bool hostGiven = wire == Wire::UdpOwnPort;
        EXPECT_EQ(rig.link->SendCommand("CR1"), hostGiven);
        if (hostGiven) {
            EXPECT_EQ(rig.link->GetResponse(), "CR1\r\n>");
            EXPECT_EQ(rig.fake->Commands(), std::vector<std::string>{"CR1"});
        } else {
            EXPECT_NE(rig.host.Window().find("Can't write cmd to port"), std::string::npos) << rig.host.Window();
            EXPECT_EQ(rig.link->GetNetworkDevice()->GetError(), static_cast<DWORD>(WSAEDESTADDRREQ));
            EXPECT_TRUE(rig.fake->Commands().empty());
        }
    }
}

TEST(EnsComIOTest, UdpRepliesAndWhatFollowsThemInADatagramAreAllKept)
{
    BytePeerRig rig(Wire::Udp);
    ASSERT_TRUE(rig.opened);
    const testsupport::Bytes ensemble =
        testsupport::EnsembleBuilder().Add(testsupport::PatternDataType(0x0000, 30)).Build();
    // Built from iterators because the ensemble holds zero bytes, at which a C string would end.
    rig.Send("A1\r\n>B1\r\n>" + std::string(ensemble.begin(), ensemble.end()));
    rig.Join();
    auto buffer = ResponseBuffer();
    EXPECT_TRUE(rig.link->ReadResponse(buffer, 2000));
    EXPECT_STREQ(buffer.data(), "A1\r\n>");
    EXPECT_TRUE(rig.link->ReadResponse(buffer, 2000));
    EXPECT_STREQ(buffer.data(), "B1\r\n>");
    // Called once, without polling: the ensemble bytes were read along with the responses and must
    // pass from there to the framing whole.
    EXPECT_EQ(rig.link->GetNextEnsemble(), ENS_COM_READY);
    EXPECT_EQ(rig.link->GetEns()->length(), ensemble.size());
}

TEST(EnsComIOTest, AWakeOverTheNetworkDropsWhatWasReadAheadBeforeIt)
{
    for (const Wire wire : {Wire::Tcp, Wire::Udp}) {
        BytePeerRig rig(wire);
        ASSERT_TRUE(rig.opened) << enscomtest::WireName(wire);
        rig.Send("PS0\r\n>stale bytes");
        rig.Join();
        ASSERT_TRUE(rig.link->SendCommand("PS0")) << enscomtest::WireName(wire);
        BYTE byte = 0;
        // Reading one byte proves that the text behind the prompt had arrived; "tale bytes" is
        // left for the wake to drop.
        ASSERT_EQ(rig.link->ReadByte(&byte), 1);
        EXPECT_EQ(byte, 's');
        // The instrument answers the wake with its banner.
        std::thread instrument([&] {
            // Detection waits for the banner, so the answer comes from another thread. That thread
            // waits for 11 bytes, PS0 with its return and seven equals signs, so the banner cannot
            // go out before the wake and be dropped with the stale bytes.
            if (rig.Written(std::string_view("PS0\r=======").size()).ends_with("======="))
                rig.Send("\r\nWoken\r\n>");
        });
        rig.link->DetectAdcpType(false);
        instrument.join();
        EXPECT_EQ(rig.link->GetResponse(), "\r\nWoken\r\n>");
        rig.Send("fresh");
        rig.Join();
        std::string after;
        testsupport::WaitUntil([&] {
            while (rig.link->ReadByte(&byte))
                after += static_cast<char>(byte);
            return after.size() >= 5;
        });
        EXPECT_EQ(after, "fresh") << enscomtest::WireName(wire);
    }
}
