// Pinging and the ensemble stream of the fake instrument as the link sees
// them: free-running and manual pings, damaged ensembles, line settings.

#include "input/EnsComIO.h"

#include "core/IOSocket.h"
#include "tests/input/EnsComRig.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using enscomtest::InstrumentRig;
using enscomtest::Wire;
using testsupport::Bytes;
using testsupport::EnsembleFactory;
using testsupport::EnsembleFault;
using testsupport::FakeClock;
using testsupport::FakeInstrument;

namespace {

// Runs the link against a fake instrument, over a pseudo-terminal except in the last test, where
// the instrument connects by TCP to a link that serves. The reference ensembles are built from
// their numbers and compared byte for byte with a copy of what the link framed, so a skipped or
// repeated ping fails as surely as a damaged one. The tests poll for the next ensemble until a
// result comes or the wait runs out.
Bytes Expected(DWORD number)
{
    EnsembleFactory factory;
    factory.EnsembleNumber(number);
    return factory.Build();
}

Bytes Framed(CEnsComIO& link)
{
    return Bytes(link.GetEns()->buffer(), link.GetEns()->buffer() + link.GetEns()->length());
}

// The next result other than "incomplete", or that result after `ms`.
int NextResult(CEnsComIO& link, int ms = 3000)
{
    // A wait that runs out leaves this value in place, so the caller sees a time-out as
    // ENS_COM_INCOMPLETE.
    int code = ENS_COM_INCOMPLETE;
    testsupport::WaitUntil(
        [&] {
            code = link.GetNextEnsemble();
            return code != ENS_COM_INCOMPLETE;
        },
        ms);
    return code;
}

} // namespace

TEST(EnsComIOInstrumentTest, AFreeRunningInstrumentPingsUntilItIsWoken)
{
    FakeClock clock(1'709'640'000'000, 10.0);
    InstrumentRig rig(Wire::Pty, "Caspen");
    ASSERT_TRUE(rig.opened);
    rig.fake->SetFreeRunPeriodMs(500);
    ASSERT_TRUE(rig.Wake());
    ASSERT_TRUE(rig.link->StartPinging());
    for (DWORD n = 1; n <= 3; ++n) {
        ASSERT_EQ(NextResult(*rig.link), ENS_COM_READY);
        EXPECT_EQ(Framed(*rig.link), Expected(n));
    }
    rig.fake->Break();
    EXPECT_FALSE(rig.fake->IsPinging());
    // An ensemble may still be on its way out at the break. The count is taken after it, or it
    // would look like a new ping below.
    ASSERT_TRUE(rig.fake->WaitIdle());
    const int sent = rig.fake->EnsemblesSent();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(rig.fake->EnsemblesSent(), sent);
}

TEST(EnsComIOInstrumentTest, DamagedEnsemblesReachTheFramingAsSent)
{
    FakeClock clock(1'709'640'000'000, 10.0);
    InstrumentRig rig(Wire::Pty, "Caspen");
    ASSERT_TRUE(rig.opened);
    // In manual mode a ping start yields one ensemble, and damaged ones use up their numbers too:
    // corrupt 1, garbage 2, split 3, truncated 4, whole 5.
    rig.fake->SetManualMode(true);

    rig.fake->FailEnsembles(EnsembleFault::Corrupt);
    ASSERT_TRUE(rig.link->StartPinging());
    EXPECT_EQ(NextResult(*rig.link), ENS_COM_CHECKSUM_ERROR);

    EnsembleFault garbage(EnsembleFault::Garbage);
    rig.fake->FailEnsembles(garbage);
    ASSERT_TRUE(rig.link->StartPinging());
    ASSERT_EQ(NextResult(*rig.link), ENS_COM_READY);
    EXPECT_EQ(Framed(*rig.link), Expected(2));

    // Pieces far apart: nothing is framed until the last one came.
    EnsembleFault split(EnsembleFault::Split);
    split.pieces = 3;
    split.gapMs = 1000;
    rig.fake->FailEnsembles(split);
    ASSERT_TRUE(rig.link->StartPinging());
    // Polling is what reads the first piece in, so a write index above zero shows that part of the
    // ensemble is held while the result is still incomplete.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        EXPECT_EQ(rig.link->GetNextEnsemble(), ENS_COM_INCOMPLETE);
        return rig.link->GetWriteIndex() > 0;
    }));
    EXPECT_TRUE(rig.fake->WaitForEnsembles(2));
    // The corrupt and the garbage ensemble make two; the split one is not counted while pieces are
    // outstanding.
    EXPECT_EQ(rig.fake->EnsemblesSent(), 2);
    ASSERT_EQ(NextResult(*rig.link), ENS_COM_READY);
    EXPECT_EQ(Framed(*rig.link), Expected(3));

    // A truncated ensemble stays incomplete until the parser is reset, as
    // after a time-out; the next is framed whole.
    EnsembleFault truncate(EnsembleFault::Truncate);
    truncate.keep = 40;
    rig.fake->FailEnsembles(truncate);
    ASSERT_TRUE(rig.link->StartPinging());
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        rig.link->GetNextEnsemble();
        return rig.link->GetWriteIndex() == 40;
    }));
    EXPECT_EQ(NextResult(*rig.link, 200), ENS_COM_INCOMPLETE);
    // Without the reset the 40 bytes would stay in the buffer and the next ensemble would be taken
    // as their continuation.
    rig.link->ResetParser();
    ASSERT_TRUE(rig.link->StartPinging());
    ASSERT_EQ(NextResult(*rig.link), ENS_COM_READY);
    EXPECT_EQ(Framed(*rig.link), Expected(5));
}

TEST(EnsComIOInstrumentTest, QueriesAnswerInTheirForms)
{
    InstrumentRig rig(Wire::Pty, "Caspen");
    ASSERT_TRUE(rig.opened);
    struct Case {
        const char* command;
        const char* answer;
    };
    // Answers begin with the echoed command. Except for CK, whose reply is complete here, they are
    // prefixes, so the closing prompt is checked apart.
    const Case cases[] = {
        {"WP?", "WP?\r\nWP = 00001 "},
        {"NP?", "NP?\r\nNP = 00000 "},
        {"EZ?", "EZ?\r\nEZ = 1111101 "},
        {"CB?", "CB?\r\nCB = 411 "},
        {"PS3", "PS3\r\nBeam Width"},
        {"CK", "CK\r\n>"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(rig.link->SendCommand(c.command)) << c.command;
        EXPECT_EQ(rig.link->GetResponse().substr(0, std::string_view(c.answer).size()), c.answer);
        EXPECT_EQ(rig.link->GetResponse().back(), '>');
    }
    EXPECT_EQ(rig.fake->Commands(), (std::vector<std::string>{"WP?", "NP?", "EZ?", "CB?", "PS3", "CK"}));
}

TEST(EnsComIOInstrumentTest, ALineAtOtherSettingsCarriesOnlyGarbage)
{
    FakeClock clock(1'709'640'000'000, 10.0);
    InstrumentRig rig(Wire::Pty, "Caspen");
    ASSERT_TRUE(rig.opened);
    // The wake is meant to fail, so the rig's 5000 ms break time-out is cut to 1000 to shorten the
    // wait.
    rig.link->SetBreakTimeouts(1000, 100);
    ASSERT_TRUE(rig.link->SetPcBaudRate(19200));
    EXPECT_FALSE(rig.Wake());
    EXPECT_GT(rig.fake->GarbledBytes(), 0u);
    EXPECT_EQ(rig.fake->Wakeups(), 0);

    // The instrument switched to the PC's rate: they understand each other.
    rig.fake->SetCbCode(0x511);
    EXPECT_TRUE(rig.Wake());
}

TEST(EnsComIOInstrumentTest, AnInstrumentCanConnectToALinkThatServes)
{
    FakeClock clock(1'709'640'000'000, 10.0);
    EnsComTestHost host;
    host.opts.AdcpEthernetEnable = TRUE;
    CEnsComIO link(&host);
    // Port 0 lets the system choose a free port, which is read back once the link is open and
    // handed to the instrument.
    const CIOSocketSettings s =
        testsupport::LoopbackSettings(CONNECTION_TCP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, 0, true);
    ASSERT_TRUE(link.OpenNetwork(&s));
    const WORD port = static_cast<CIOSocket*>(link.GetNetworkDevice())->GetLocalPort();
    auto fake = FakeInstrument::TcpClient(port);
    fake->SetIdentity("Pellin");
    fake->SetManualMode(true);
    // The wait comes before detection because a wake sent without a connection would have nobody
    // to reach.
    ASSERT_TRUE(enscomtest::WaitConnected(link));
    ASSERT_TRUE(link.DetectAdcpType(true));
    EXPECT_EQ(link.GetEns()->model_code(), ADCP_MODEL_PELLIN);
    ASSERT_TRUE(link.StartPinging());
    ASSERT_EQ(NextResult(link), ENS_COM_READY);
    EXPECT_EQ(Framed(link), Expected(1));
}
