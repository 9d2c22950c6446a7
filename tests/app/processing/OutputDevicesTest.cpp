// The ASCII and speed-log outputs on real lines: a pseudo-terminal for the
// serial port and a TCP peer on loopback.

#include "app/processing/AsciiOutput.h"
#include "app/processing/SpeedLog.h"

#include "core/IOTcp.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

using testsupport::EnsembleFactory;
using testsupport::PtyPair;
using testsupport::RefusingPort;
using testsupport::ScopedSerialPortMap;
using testsupport::TcpPeer;
using testsupport::WaitUntil;

namespace {

// Gives 0 when there is no device or it is not a TCP one, so a test can poll this without checking
// first.
std::size_t Connections(CIOEthernet& net)
{
    auto* tcp = dynamic_cast<CIOTcp*>(net.GetDevice());
    return tcp ? tcp->GetConnectionCount() : 0;
}

// The line and the options that name it as COM9.
struct SerialLine {
    // Has to stay ahead of `map`: members are initialized in the order of declaration, and the
    // map's text needs the path of the open pseudo-terminal.
    PtyPair pty;
    ScopedSerialPortMap map{"COM9=" + pty.SlavePath()};
};

// Beam 1 has a range of 0 and must be left out of the depth: (1000 + 1100 + 1200) / 3 = 1100, the
// 11.0 M of the DBT sentence. Counting the zero would give 825.
EnsembleFactory RangedEnsemble()
{
    EnsembleFactory f;
    f.BottomRange(0, 1000).BottomRange(1, 0).BottomRange(2, 1100).BottomRange(3, 1200);
    return f;
}

// The four sentences of RangedEnsemble with the water layer of bins 3 to 5.
const std::string RANGED_SENTENCES = "$VDVBW,-0.2,0.4,A,-0.2,0.4,A*51\r\n"
                                     "$VDDBT,36.1,f,11.0,M,6.0,F*01\r\n"
                                     "$VDHDT,90.00,T*39\r\n"
                                     "$VDZDA,120000.00,05,03,2024,0,*52\r\n";

} // namespace

TEST(AsciiOutputSettingsTest, StagesTakeTheirSettingsFromTheOptions)
{
    COptions o;
    // The four bin numbers all differ, so a setting copied into the wrong field shows up.
    o.AsciiEnsembleOutputStartBin = 3;
    o.AsciiEnsembleOutputEndBin = 9;
    o.AsciiEnsembleOutMeanStartBin = 4;
    o.AsciiEnsembleOutputMeanEndBin = 6;
    o.AsciiEnsembleOutputRefVelType = ASCII_REF_LAYER_MEAN;
    o.AsciiEnsembleOutputLeader = false;
    o.AsciiEnsembleOutputPercentGood = false;
    AsciiOutputRequest r;
    LoadAsciiOutputSettings(r, o);
    EXPECT_EQ(r.m_nFirstBin, 3);
    EXPECT_EQ(r.m_nLastBin, 9);
    EXPECT_EQ(r.m_nFirstMeanBin, 4);
    EXPECT_EQ(r.m_nLastMeanBin, 6);
    EXPECT_EQ(r.m_nRefType, ASCII_REF_LAYER_MEAN);
    EXPECT_EQ(r.m_bLeader, 0);
    EXPECT_EQ(r.m_bPercentGood, 0);
    // These were not touched above and are on by default; only the two switched off explicitly
    // come out as 0.
    for (BYTE on : {r.m_bBottomTrack, r.m_bNavigation, r.m_bVelocity, r.m_bIntensity, r.m_bCorrelation, r.m_bStatus})
        EXPECT_EQ(on, 1);

    o.AsciiEnsembleOutputComPortName = "COM5";
    o.AsciiEnsembleOutputComBaudRate = 38400;
    o.AsciiEnsembleOutputComParity = EVENPARITY;
    o.AsciiEnsembleOutputComStopBits = TWOSTOPBITS;
    o.AsciiEnsembleOutputComDataBits = 7;
    const SerialPortSettings s = AsciiSerialSettings(o);
    EXPECT_EQ(s.m_strPortName, "COM5");
    EXPECT_EQ(s.m_dwBaudRate, 38400u);
    EXPECT_EQ(s.m_nParity, EVENPARITY);
    EXPECT_EQ(s.m_nStopBits, TWOSTOPBITS);
    EXPECT_EQ(s.m_nDataBits, 7);
    // The queue sizes are not among the options set here; they belong to the ASCII output itself.
    EXPECT_EQ(s.m_dwInQueue, 128u);
    EXPECT_EQ(s.m_dwOutQueue, 32768u);

    o.BinaryEnsembleOutputAsciiConType = CONNECTION_UDP;
    o.BinaryEnsembleOutputAsciiSvcType = SERVICE_CLIENT;
    o.BinaryEnsembleOutputAsciiIPPortNumber = 6001;
    o.BinaryEnsOutAsciiIp = "10.1.2.3";
    // Only the addresses of the two events matter here: the settings carry pointers to the
    // caller's events, so the events must outlive whatever uses the settings.
    CEvent stop(FALSE, TRUE);
    CEvent done(FALSE, TRUE);
    const CIOSocketSettings n = AsciiNetSettings(o, &stop, &done);
    EXPECT_EQ(n.m_nConnectionType, CONNECTION_UDP);
    EXPECT_EQ(n.m_nServiceType, SERVICE_CLIENT);
    EXPECT_EQ(n.m_nPort, 6001);
    EXPECT_EQ(n.m_strHost, "10.1.2.3");
    EXPECT_EQ(n.m_nTimeout, 1000);
    EXPECT_EQ(n.m_pStopEvent, &stop);
    EXPECT_EQ(n.m_pThreadsEndedEvent, &done);
}

TEST(AsciiOutputSettingsTest, OnlyTheChosenStageWithAnEnabledOutputCarriesIt)
{
    SerialLine line;
    COptions o;
    // Has to follow the creation of `line`, whose port map makes COM9 known; the checks below
    // compare port names with the ports found here.
    o.m_CommPP.EnumerateSerialPorts();
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_STAVG;
    EXPECT_FALSE(IsAsciiOutputStage(o, ASCII_STAGE_STAVG)); // nothing enabled

    o.AsciiEnsembleOutputComEnable = TRUE;
    // Enabling the serial output is not enough: a port missing from the enumerated ones counts as
    // no output.
    o.AsciiEnsembleOutputComPortName = "COM250"; // not on this computer
    EXPECT_FALSE(IsAsciiSerialOutputWanted(o));
    EXPECT_FALSE(IsAsciiOutputStage(o, ASCII_STAGE_STAVG));
    o.AsciiEnsembleOutputComPortName = "COM9";
    EXPECT_TRUE(IsAsciiSerialOutputWanted(o));
    EXPECT_TRUE(IsAsciiOutputStage(o, ASCII_STAGE_STAVG));
    EXPECT_FALSE(IsAsciiOutputStage(o, ASCII_STAGE_LTAVG));

    // Either output is enough on its own: with the serial one off, the network one still makes the
    // stage carry the ASCII data.
    o.AsciiEnsembleOutputComEnable = FALSE;
    o.BinaryEnsembleOutputAsciiNetEnable = TRUE;
    EXPECT_TRUE(IsAsciiOutputStage(o, ASCII_STAGE_STAVG));
    // 7 matches none of the four stages, so none of them carries the output although the network
    // side is still enabled.
    o.AsciiEnsembleOutputDataType = 7;
    for (int stage : {ASCII_STAGE_ADCP, ASCII_STAGE_XFORM, ASCII_STAGE_STAVG, ASCII_STAGE_LTAVG})
        EXPECT_FALSE(IsAsciiOutputStage(o, stage));
}

TEST(AsciiOutputDevicesTest, BlockArrivesByteForByteOnTheSerialLineAndTheTcpPeer)
{
    SerialLine line;
    COptions o;
    o.m_CommPP.EnumerateSerialPorts();
    o.AsciiEnsembleOutputComEnable = TRUE;
    o.AsciiEnsembleOutputComPortName = "COM9";
    o.AsciiEnsembleOutputComBaudRate = 115200;
    o.BinaryEnsembleOutputAsciiNetEnable = TRUE;
    o.BinaryEnsembleOutputAsciiConType = CONNECTION_TCP;
    o.BinaryEnsembleOutputAsciiSvcType = SERVICE_SERVER;
    // Port 0 lets the system choose a free one; the peer then asks the open device which port it
    // got.
    o.BinaryEnsembleOutputAsciiIPPortNumber = 0;
    o.BinaryEnsOutAsciiIp = "127.0.0.1";
    o.AsciiEnsembleOutputEndBin = 30; // a block of several kilobytes

    CIOSerial serial;
    const SerialPortSettings serialSettings = AsciiSerialSettings(o);
    ASSERT_TRUE(serial.Open(&serialSettings)) << serial.GetErrorText();
    CEvent done(FALSE, TRUE);
    CIOEthernet net;
    const CIOSocketSettings netSettings = AsciiNetSettings(o, nullptr, &done);
    ASSERT_TRUE(net.Open(&netSettings)) << net.GetErrorText();
    TcpPeer peer = TcpPeer::Connect(net.GetDevice()->GetLocalPort());
    ASSERT_TRUE(peer.IsConnected());
    // The peer's connect can succeed before the server has taken the connection into its list. A
    // block sent in between would not reach the peer.
    ASSERT_TRUE(WaitUntil([&] { return Connections(net) == 1; }));

    CEns ens;
    EnsembleFactory().BuildInto(ens);
    // The device list ends with a null pointer in place of a count.
    CIODevice* list[] = {&serial, net.GetDevice(), nullptr};
    AsciiOutputRequest request;
    LoadAsciiOutputSettings(request, o);
    request.m_ppDevices = list;
    request.m_pEns = &ens;
    // The expected text is built from a copy, so that the request passed to FormatAsciiEnsemble is
    // still as it was loaded.
    AsciiOutputRequest copy = request;
    std::string expected;
    ASSERT_TRUE(BuildAsciiEnsembleBlock(copy, expected));
    ASSERT_GT(expected.size(), 4096u);
    // The literal is split after \x02 because a hex escape takes in every hex digit that follows,
    // and the "0" would become part of it. Searching backwards from position 0 makes this a test
    // of how the block starts.
    EXPECT_EQ(expected.rfind("\x02" "0         1  2024   3   5  12  00  00\r\n1  30 4   1  30", 0), 0u);

    // The line is read on another thread while the block is written: a pseudo-terminal holds only
    // a limited amount of unread data, and a block of more than 4096 bytes might not fit.
    auto serialBytes = std::async(std::launch::async, [&] { return line.pty.Receive(expected.size(), 10000); });
    FormatAsciiEnsemble(request);
    EXPECT_EQ(serialBytes.get(), expected);
    EXPECT_EQ(peer.Receive(expected.size()), expected);
    EXPECT_EQ(serial.GetError(), 0u);
    EXPECT_EQ(net.GetError(), 0u);

    net.Close();
    // The event is set once the network threads have ended. `done` is declared before `net` and so
    // outlives it.
    EXPECT_TRUE(done.Lock(3000));
    serial.Close(0);
}

TEST(SpeedLogDevicesTest, SentencesArriveByteForByteOnTheSerialLineAndTheTcpPeer)
{
    // The ZDA sentence carries the time and the zone, so the expected text and its checksum hold
    // only with a fixed time zone.
    testsupport::ScopedTimeZone zone("UTC0");
    SerialLine line;
    COptions o;
    o.m_CommPP.EnumerateSerialPorts();
    o.SpeedLogComEnable = TRUE;
    o.SpeedLogComPortName = "COM9";
    o.SpeedLogComBaudRate = 4800;
    o.BinarySpeedLogNetEnable = TRUE;
    o.BinarySpeedLogConType = CONNECTION_TCP;
    o.BinarySpeedLogSvcType = SERVICE_SERVER;
    o.BinarySpeedLogIPPortNumber = 0;
    o.BinarySpeedLogIpAddy = "127.0.0.1";

    CEvent done(FALSE, TRUE);
    BOOL running = FALSE;
    CSpeedLog log;
    // Open works from these pointers, so they have to be set before it, and `o`, `done` and
    // `running` are declared before `log` to outlive it.
    log.m_setup.m_pOptions = &o;
    log.m_setup.m_pThreadsEndedEvent = &done;
    log.m_setup.m_pbNetRunning = &running;
    EXPECT_FALSE(log.IsOpen());
    ASSERT_TRUE(log.Open());
    EXPECT_TRUE(log.IsOpen());
    EXPECT_TRUE(running);
    EXPECT_EQ(log.GetSerialDevice().GetSerial()->GetBaudRate(), 4800u);
    EXPECT_EQ(log.GetSerialDevice().GetSerial()->GetOutQueue(), 512u);
    EXPECT_EQ(log.GetNetworkDevice().GetSettings().m_nTimeout, 2000);
    // Open again leaves the open devices as they are.
    CIOSocket* inner = log.GetNetworkDevice().GetDevice();
    ASSERT_TRUE(log.Open());
    // The same inner device shows that the second Open did not replace it; a replacement would
    // have dropped connected peers.
    EXPECT_EQ(log.GetNetworkDevice().GetDevice(), inner);

    TcpPeer peer = TcpPeer::Connect(inner->GetLocalPort());
    ASSERT_TRUE(peer.IsConnected());
    ASSERT_TRUE(WaitUntil([&] { return Connections(log.GetNetworkDevice()) == 1; }));

    CEns ens;
    RangedEnsemble().BuildInto(ens);
    EXPECT_TRUE(log.OutputEnsemble(ens));
    EXPECT_EQ(line.pty.Receive(RANGED_SENTENCES.size()), RANGED_SENTENCES);
    EXPECT_EQ(peer.Receive(RANGED_SENTENCES.size()), RANGED_SENTENCES);

    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // Close gives up the inner device, so `inner` must not be used from here on.
    EXPECT_EQ(log.GetNetworkDevice().GetDevice(), nullptr);
    EXPECT_TRUE(done.Lock(3000));
    EXPECT_TRUE(peer.WaitClosedByOtherSide());
}

TEST(SpeedLogDevicesTest, OpenFailsForAnEnabledOutputThatCannotBeOpened)
{
    COptions o;
    CSpeedLog log;
    EXPECT_FALSE(log.Open()); // no options
    EXPECT_FALSE(log.IsOpen());

    log.m_setup.m_pOptions = &o;
    // A true result means only that no wanted output failed. Whether there is a device to write to
    // is told by IsOpen, which stays false here.
    EXPECT_TRUE(log.Open()); // nothing enabled
    EXPECT_FALSE(log.IsOpen());

    // A port that is not on this computer is not wanted at all.
    o.SpeedLogComEnable = TRUE;
    o.SpeedLogComPortName = "COM250";
    EXPECT_TRUE(log.Open());
    EXPECT_FALSE(log.IsOpen());

    // A port that is there but is no serial line.
    testsupport::TempDir dir;
    const std::string notALine = dir.Write("not-a-line", "");
    {
        // The map lives only in this block, and the ports are enumerated while it is in force, so
        // COM9 counts as present. That is what separates this failure from the COM250 case, where
        // the port is not even tried.
        ScopedSerialPortMap map("COM9=" + notALine);
        o.m_CommPP.EnumerateSerialPorts();
        o.SpeedLogComPortName = "COM9";
        EXPECT_FALSE(log.Open());
        EXPECT_FALSE(log.IsOpen());
    }

    // A client has no address to go to.
    o.SpeedLogComEnable = FALSE;
    o.BinarySpeedLogNetEnable = TRUE;
    o.BinarySpeedLogConType = CONNECTION_TCP;
    o.BinarySpeedLogSvcType = SERVICE_CLIENT;
    o.BinarySpeedLogIpAddy = "0.0.0.0";
    BOOL running = FALSE;
    log.m_setup.m_pbNetRunning = &running;
    EXPECT_FALSE(log.Open());
    // A failed Open must not report a running network to the owner of the flag.
    EXPECT_FALSE(running);
    EXPECT_FALSE(log.IsOpen());
}

TEST(SpeedLogDevicesTest, AFailedWriteMakesTheOutputFalseAndTheOtherDeviceStillGetsEverything)
{
    testsupport::ScopedTimeZone zone("UTC0");
    SerialLine line;
    RefusingPort refusing;
    COptions o;
    o.m_CommPP.EnumerateSerialPorts();
    o.SpeedLogComEnable = TRUE;
    o.SpeedLogComPortName = "COM9";
    o.BinarySpeedLogNetEnable = TRUE;
    o.BinarySpeedLogConType = CONNECTION_TCP;
    o.BinarySpeedLogSvcType = SERVICE_CLIENT;
    o.BinarySpeedLogIPPortNumber = refusing.Port();
    o.BinarySpeedLogIpAddy = "127.0.0.1";
    CSpeedLog log;
    log.m_setup.m_pOptions = &o;
    // Open succeeds without a connection, so a refused client shows up only later, when something
    // is written.
    ASSERT_TRUE(log.Open()); // the client keeps trying on its own

    CEns ens;
    RangedEnsemble().BuildInto(ens);
    // The result covers both devices: one failed write makes it false, but it does not end the
    // output early, as the complete sentences on the serial line show.
    EXPECT_FALSE(log.OutputEnsemble(ens));
    EXPECT_EQ(line.pty.Receive(RANGED_SENTENCES.size()), RANGED_SENTENCES);
}

TEST(SpeedLogDevicesTest, ResetDevicesClearsBothErrorStates)
{
    COptions o;
    o.BinarySpeedLogNetEnable = TRUE;
    o.BinarySpeedLogConType = CONNECTION_TCP;
    o.BinarySpeedLogSvcType = SERVICE_SERVER;
    o.BinarySpeedLogIPPortNumber = 0;
    o.BinarySpeedLogIpAddy = "127.0.0.1";
    CSpeedLog log;
    log.m_setup.m_pOptions = &o;
    ASSERT_TRUE(log.Open());
    // The serial device was never opened here, yet it can hold an error and has to be cleared too.
    log.GetSerialDevice().SetError(SERIAL_ERR_QUEUE_FULL);
    log.GetNetworkDevice().GetDevice()->SetError(NETERR_CONNECTION_REMOVED);
    // The error set on the inner device is visible through the outer one. Without this check the
    // zeros after the reset would prove nothing.
    ASSERT_EQ(log.GetNetworkDevice().GetError(), NETERR_CONNECTION_REMOVED);
    log.ResetDevices();
    EXPECT_EQ(log.GetSerialDevice().GetError(), 0u);
    EXPECT_EQ(log.GetNetworkDevice().GetError(), 0u);
}
