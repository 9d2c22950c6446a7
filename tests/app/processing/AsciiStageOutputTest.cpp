// The ASCII output that the ADCP thread feeds when the raw stage is the
// output's source, on a TCP peer on loopback.

#include "app/processing/AsciiStageOutput.h"

#include "core/IOTcp.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"

#include <gtest/gtest.h>

using testsupport::EnsembleFactory;
using testsupport::FakeRunDocument;
using testsupport::TcpListener;
using testsupport::TcpPeer;
using testsupport::WaitUntil;

namespace {

// The network output as a TCP server on `port` (0: any) of 127.0.0.1.
void EnableNetworkOutput(COptions& o, WORD port = 0)
{
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_ADCP;
    o.BinaryEnsembleOutputAsciiNetEnable = TRUE;
    o.BinaryEnsembleOutputAsciiConType = CONNECTION_TCP;
    o.BinaryEnsembleOutputAsciiSvcType = SERVICE_SERVER;
    o.BinaryEnsembleOutputAsciiIPPortNumber = port;
    o.BinaryEnsOutAsciiIp = "127.0.0.1";
}

std::size_t Connections(CIOEthernet& net)
{
    auto* tcp = dynamic_cast<CIOTcp*>(net.GetDevice());
    return tcp ? tcp->GetConnectionCount() : 0;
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
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_XFORM;
    EXPECT_EQ(CAsciiStageOutput::MakeIfWanted(doc), nullptr);
}

TEST(AsciiStageOutputTest, SendsEachEnsembleAndLogsALostPeer)
{
    FakeRunDocument doc;
    EnableNetworkOutput(doc.GetOptions());
    doc.GetOptions().AsciiEnsembleOutputEndBin = 5;
    CAsciiStageOutput output(doc);
    std::string error;
    ASSERT_TRUE(output.Open(error)) << error;
    EXPECT_TRUE(doc.m_bAsciiNetRunning);
    TcpPeer peer = TcpPeer::Connect(output.GetNetworkDevice().GetDevice()->GetLocalPort());
    ASSERT_TRUE(WaitUntil([&] { return Connections(output.GetNetworkDevice()) == 1; }));

    CEns ens;
    EnsembleFactory().BuildInto(ens);
    AsciiOutputRequest request;
    LoadAsciiOutputSettings(request, doc.GetOptions());
    CIODevice* none[] = {nullptr};
    request.m_ppDevices = none;
    request.m_pEns = &ens;
    std::string expected;
    ASSERT_TRUE(BuildAsciiEnsembleBlock(request, expected));
    output.Output(ens);
    EXPECT_EQ(peer.Receive(expected.size()), expected);
    EXPECT_TRUE(doc.IoLogLines().empty());

    // A peer gone: the failure is logged, ensemble after ensemble.
    peer.Abort();
    EXPECT_TRUE(WaitUntil([&] {
        output.Output(ens);
        return !doc.IoLogLines().empty();
    }));
    EXPECT_EQ(doc.IoLogLines().front().rfind("Error in ensemble ASCII output: ", 0), 0u);

    output.Close();
    EXPECT_TRUE(doc.m_evAsciiNetDone.Lock(3000));
}

TEST(AsciiStageOutputTest, ANetworkOutputThatCannotOpenFailsTheOpen)
{
    TcpListener taken;
    FakeRunDocument doc;
    EnableNetworkOutput(doc.GetOptions(), taken.Port());
    CAsciiStageOutput output(doc);
    std::string error;
    EXPECT_FALSE(output.Open(error));
    EXPECT_EQ(error, "Can't open Ascii Ethernet device!");
    EXPECT_FALSE(doc.m_bAsciiNetRunning);
}
