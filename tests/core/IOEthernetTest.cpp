/*
 * Opens the port over loopback with UDP and TCP settings and exchanges data with a peer through
 * the device that GetDevice returns. The port picks this inner device by connection type. Data
 * goes through the inner device, while opening, closing and reading errors go through the port.
 */
#include "core/IOEthernet.h"

#include "core/IOTcp.h"
#include "core/IOUdp.h"
#include "tests/support/LoopbackPeer.h"

#include <gtest/gtest.h>

using testsupport::LoopbackSettings;
using testsupport::ReadFromDevice;
using testsupport::TcpListener;
using testsupport::UdpPeer;

TEST(IOEthernetTest, MakesTheInnerDeviceTheSettingsAskFor)
{
    UdpPeer peer;
    CIOEthernet port;
    const CIOSocketSettings udp = LoopbackSettings(CONNECTION_UDP, SERVICE_CLIENT, "127.0.0.1", peer.Port(), false);
    ASSERT_TRUE(port.Open(&udp));
    EXPECT_TRUE(port.IsOpen());
    ASSERT_NE(dynamic_cast<CIOUdp*>(port.GetDevice()), nullptr);
    EXPECT_EQ(port.GetDevice()->Write("$GPHDT\r\n", 8), 8);
    EXPECT_EQ(peer.Receive(), "$GPHDT\r\n");

    // The interface's own write and close are not the way to the device.
    EXPECT_EQ(port.Write("x", 1), 0);
    // Close(0) returns success but changes nothing; the call without an argument further down is
    // what drops the device.
    EXPECT_TRUE(port.Close(0));
    EXPECT_TRUE(port.IsOpen());

    // Every open makes a new device.
    TcpListener listener;
    const CIOSocketSettings tcp = LoopbackSettings(CONNECTION_TCP, SERVICE_CLIENT, "127.0.0.1", listener.Port(), false);
    // The port is still open on UDP here, and no close is needed first. A pointer taken from
    // GetDevice earlier must not be used after this.
    ASSERT_TRUE(port.Open(&tcp));
    ASSERT_NE(dynamic_cast<CIOTcp*>(port.GetDevice()), nullptr);
    auto far = listener.Accept();
    ASSERT_TRUE(far.Send("$GPGGA\r\n"));
    EXPECT_EQ(ReadFromDevice(*port.GetDevice(), 8), "$GPGGA\r\n");

    port.Close();
    EXPECT_EQ(port.GetDevice(), nullptr);
    EXPECT_FALSE(port.IsOpen());
}

TEST(IOEthernetTest, FailedOpenResetsTheSettingsAndReportsTheDevicesError)
{
    CIOEthernet port;
    const CIOSocketSettings bad = LoopbackSettings(CONNECTION_UDP, SERVICE_NONE, "127.0.0.1", 9, false);
    EXPECT_FALSE(port.Open(&bad));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetSettings().m_nConnectionType, CONNECTION_NONE);
    // The settings fall back at once, but the error stays readable through the port until
    // GetAndClearError resets it.
    EXPECT_EQ(port.GetError(), NETERR_NO_SERVICE_TYPE);
    EXPECT_EQ(port.GetErrorText(), "Bug alert! An attempt was made to open a socket as neither client nor server.");
    EXPECT_EQ(port.GetAndClearError(), NETERR_NO_SERVICE_TYPE);
    EXPECT_EQ(port.GetError(), 0u);

    const CIOSocketSettings none = LoopbackSettings(CONNECTION_NONE, SERVICE_CLIENT, "127.0.0.1", 9, false);
    // A connection type of none fails without leaving a code, so only the return value tells the
    // caller.
    EXPECT_FALSE(port.Open(&none));
    EXPECT_EQ(port.GetDevice(), nullptr);
    EXPECT_EQ(port.GetError(), 0u);
}
