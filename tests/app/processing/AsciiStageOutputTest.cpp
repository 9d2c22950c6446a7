// The ASCII output that the ADCP thread feeds when the raw stage is the
// output's source, on a TCP peer on loopback.

#include "app/processing/AsciiStageOutput.h"

#include "core/IOTcp.h"
#include "options/Options.h"
#include "tests/support/AsciiBlocks.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::EnsembleFactory;
using testsupport::FakeClock;
using testsupport::FakeRunDocument;
using testsupport::MessageBoxRecorder;
using testsupport::PtyPair;
using testsupport::ScopedSerialPortMap;
using testsupport::TcpListener;
using testsupport::TcpPeer;
using testsupport::WaitUntil;

namespace {

// The network output as a TCP server on `port` (0: any) of 127.0.0.1.
void EnableNetworkOutput(COptions& o, WORD port = 0)
{
    // Only the raw stage's type lets this output be made, so the helper sets the type along with
    // the network fields. With port 0 the system picks a free port, and a test must ask the open
    // device which one it got.
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_ADCP;
    o.BinaryEnsembleOutputAsciiNetEnable = TRUE;
    o.BinaryEnsembleOutputAsciiConType = CONNECTION_TCP;
    o.BinaryEnsembleOutputAsciiSvcType = SERVICE_SERVER;
    o.BinaryEnsembleOutputAsciiIPPortNumber = port;
    o.BinaryEnsOutAsciiIp = "127.0.0.1";
}

std::size_t Connections(CIOEthernet& net)
{
    // dynamic_cast gives null both for a missing device and for one that is not a CIOTcp. Either
    // case counts as 0 connections, so a wait for 0 also ends once the device is gone.
    auto* tcp = dynamic_cast<CIOTcp*>(net.GetDevice());
    return tcp ? tcp->GetConnectionCount() : 0;
}

// The serial output of the raw stage on COM9.
void EnableSerialOutput(COptions& o)
{
    // Both callers set up the ScopedSerialPortMap before they call this, so that COM9 is known
    // when the ports are listed.
    o.m_CommPP.EnumerateSerialPorts();
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_ADCP;
    o.AsciiEnsembleOutputComEnable = TRUE;
    o.AsciiEnsembleOutputComPortName = "COM9";
    o.AsciiEnsembleOutputComBaudRate = 115200;
}

} // namespace

TEST(AsciiStageOutputTest, IsMadeOnlyWhenTheRawStageFeedsAnEnabledOutput)
{
    FakeRunDocument doc;
    COptions& o = doc.GetOptions();
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_ADCP;
    EXPECT_EQ(CAsciiStageOutput::MakeIfWanted(doc), nullptr); // nothing enabled
    EnableNetworkOutput(o);
    EXPECT_NE(CAsciiStageOutput::MakeIfWanted(doc), nullptr);
    // The network output stays enabled here, so the null result can come only from the changed
    // stage.
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_XFORM;
    EXPECT_EQ(CAsciiStageOutput::MakeIfWanted(doc), nullptr);
}

TEST(AsciiStageOutputTest, SendsEachEnsembleAndLogsALostPeer)
{
    FakeRunDocument doc;
    EnableNetworkOutput(doc.GetOptions());
    // Set before the output is made. The expected block below is loaded from the same options, so
    // both sides cover the same bins.
    doc.GetOptions().AsciiEnsembleOutputEndBin = 5;
    CAsciiStageOutput output(doc);
    std::string error;
    ASSERT_TRUE(output.Open(error)) << error;
    EXPECT_TRUE(doc.m_bAsciiNetRunning);
    TcpPeer peer = TcpPeer::Connect(output.GetNetworkDevice().GetDevice()->GetLocalPort());
    // A client's connect can return before the server has taken the connection. Without this wait
    // the first block could be written while there is no peer to receive it.
    ASSERT_TRUE(WaitUntil([&] { return Connections(output.GetNetworkDevice()) == 1; }));

    CEns ens;
    EnsembleFactory().BuildInto(ens);
    AsciiOutputRequest request;
    LoadAsciiOutputSettings(request, doc.GetOptions());
    // The expected text goes only into a string, so the request gets a device list whose single
    // entry is null.
    CIODevice* none[] = {nullptr};
    request.m_ppDevices = none;
    request.m_pEns = &ens;
    std::string expected;
    ASSERT_TRUE(BuildAsciiEnsembleBlock(request, expected));
    output.Output(ens);
    EXPECT_EQ(peer.Receive(expected.size()), expected);
    EXPECT_TRUE(doc.IoLogLines().empty());

    // A peer gone under a write: the failure is logged. The server's reader
    // may see the peer go first and drop it without a word (peers of a
    // server come and go); then a new peer is taken and lost again.
    for (int round = 0; round < 20 && doc.IoLogLines().empty(); ++round) {
        // Round 0 uses the peer that has just received the block. Later rounds run only if the
        // last peer was dropped without a log line.
        if (round > 0) {
            peer = TcpPeer::Connect(output.GetNetworkDevice().GetDevice()->GetLocalPort());
            ASSERT_TRUE(WaitUntil([&] { return Connections(output.GetNetworkDevice()) == 1; }));
        }
        peer.Abort();
        // One write may still succeed after the abort, so each poll writes again. The wait ends
        // with a logged failure or with the peer dropped; in the second case the loop takes
        // another peer, up to 20 rounds in all.
        ASSERT_TRUE(WaitUntil([&] {
            output.Output(ens);
            return !doc.IoLogLines().empty() || Connections(output.GetNetworkDevice()) == 0;
        }));
    }
    ASSERT_FALSE(doc.IoLogLines().empty());
    // rfind with start position 0 can match only at the beginning, so this checks the prefix and
    // leaves the system's error text open.
    EXPECT_EQ(doc.IoLogLines().front().rfind("Error in ensemble ASCII output: ", 0), 0u);

    output.Close();
    // Closing must also signal the end of the network output; the wait for it is bounded so that a
    // hang fails the test.
    EXPECT_TRUE(doc.m_evAsciiNetDone.Lock(3000));
}

TEST(AsciiStageOutputTest, ANetworkOutputThatCannotOpenFailsTheOpen)
{
    // The listener holds its port until the test ends, so the server output, told to use the same
    // port, cannot bind it.
    TcpListener taken;
    FakeRunDocument doc;
    EnableNetworkOutput(doc.GetOptions(), taken.Port());
    CAsciiStageOutput output(doc);
    std::string error;
    EXPECT_FALSE(output.Open(error));
    EXPECT_EQ(error, "Can't open Ascii Ethernet device!");
    // The running flag, TRUE after the successful open in the test above, must stay FALSE when the
    // open fails.
    EXPECT_FALSE(doc.m_bAsciiNetRunning);
}

TEST(AsciiStageOutputTest, ASerialLineThatGoesAwayIsReopenedOnceItComesBack)
{
    FakeClock clock; // frozen: the retries come only as the test moves it
    PtyPair line;
    ScopedSerialPortMap map("COM9=" + line.SlavePath());
    MessageBoxRecorder boxes;
    FakeRunDocument doc;
    EnableSerialOutput(doc.GetOptions());
    CAsciiStageOutput output(doc);
    output.Start("ADCP");
    // Start hands back no error text here; a port that did not open shows as a pending output.
    ASSERT_FALSE(output.IsPending());
    CEns ens;
    EnsembleFactory().BuildInto(ens);
    const std::string block = testsupport::AsciiBlockOf(ens, doc.GetOptions());
    // With an empty block the Receive checks below would compare nothing with nothing and pass.
    ASSERT_FALSE(block.empty());
    output.Output(ens);
    EXPECT_EQ(line.Receive(block.size()), block);

    // The cable is pulled: the first failed write is logged and the port
    // closed; later ensembles are neither sent nor logged.
    line.Unplug();
    output.Output(ens);
    EXPECT_TRUE(output.IsPending());
    // The error is the only line, so the successful open at Start logged nothing. The "port open"
    // line appears only after a reopening.
    ASSERT_EQ(doc.IoLogLines(), std::vector<std::string>{"Error in ensemble ASCII output: Input/output error"});
    for (int second = 0; second < 3; ++second) {
        clock.Advance(ASCII_OUTPUT_RETRY_MS);
        output.Retry();
        output.Output(ens);
    }
    EXPECT_TRUE(output.IsPending());
    EXPECT_EQ(doc.IoLogLines().size(), 1u);

    // Plugged back: not before the next second's retry, then open again.
    line.Plug();
    // The last try was in the third round of the loop and the clock has stood still since. One
    // millisecond short of the interval must not try the port; the next millisecond completes it.
    clock.Advance(ASCII_OUTPUT_RETRY_MS - 1);
    output.Retry();
    EXPECT_TRUE(output.IsPending());
    clock.Advance(1);
    output.Retry();
    ASSERT_FALSE(output.IsPending());
    output.Output(ens);
    EXPECT_EQ(line.Receive(block.size()), block);
    EXPECT_EQ(doc.IoLogLines(), (std::vector<std::string>{"Error in ensemble ASCII output: Input/output error",
                                                          "ADCP: Ascii serial port open.\n"}));
    EXPECT_TRUE(boxes.Texts().empty());

    // A second pull is logged again.
    line.Unplug();
    output.Output(ens);
    // Error, reopening, error: the reopening makes the next failure count as a first one again.
    EXPECT_EQ(doc.IoLogLines().size(), 3u);
}

TEST(AsciiStageOutputTest, AMissingPortAtTheStartIsShownAndLoggedOnceAndTriedEverySecond)
{
    FakeClock clock;
    testsupport::TempDir dir;
    const std::string device = dir.File("com9");
    PtyPair line;
    // The link can be removed and made again while the pty behind it stays open, which imitates a
    // port that disappears and returns.
    std::filesystem::create_symlink(line.SlavePath(), device);
    ScopedSerialPortMap map("COM9=" + device);
    MessageBoxRecorder boxes;
    FakeRunDocument doc;
    EnableSerialOutput(doc.GetOptions());
    // Listed with the options, gone at Go.
    std::filesystem::remove(device);
    CAsciiStageOutput output(doc);
    output.Start("ADCP");
    EXPECT_TRUE(output.IsPending());
    const std::vector<std::string> shown = boxes.Texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("ADCP: Can't open ascii serial port! ", 0), 0u) << shown[0];
    ASSERT_EQ(doc.IoLogLines().size(), 1u);
    EXPECT_EQ(doc.IoLogLines()[0].rfind("ADCP: Can't open ascii serial port! ", 0), 0u);

    CEns ens;
    EnsembleFactory().BuildInto(ens);
    // Three failed retries, each with an ensemble offered while the port is closed. None of them
    // may add a log line or a message box, as the counts at the end show.
    for (int second = 0; second < 3; ++second) {
        clock.Advance(ASCII_OUTPUT_RETRY_MS);
        output.Retry();
        output.Output(ens);
    }
    std::filesystem::create_symlink(line.SlavePath(), device);
    clock.Advance(ASCII_OUTPUT_RETRY_MS);
    output.Retry();
    ASSERT_FALSE(output.IsPending());
    output.Output(ens);
    const std::string block = testsupport::AsciiBlockOf(ens, doc.GetOptions());
    EXPECT_EQ(line.Receive(block.size()), block);
    // One line for the failure at Start and one for the opening; the box count stays at the one
    // shown by Start.
    ASSERT_EQ(doc.IoLogLines().size(), 2u);
    EXPECT_EQ(doc.IoLogLines()[1], "ADCP: Ascii serial port open.\n");
    EXPECT_EQ(boxes.Texts().size(), 1u);
}
