/*
 * Runs TCP devices over real loopback sockets, with a listener or peer from the test support at
 * the other end. A device connects, accepts and receives on its own threads, so the tests wait for
 * a connection count or an error code before they rely on it, and sleep briefly where nothing
 * visible marks the moment. Bytes go from the peer through the device's receive store to Read,
 * either as a raw stream or as text chunks ending in CR LF. Other tests follow reconnecting,
 * descriptor counts, refused peers and the order of Open and Close.
 */
#include "core/IOTcp.h"

#include "tests/support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::CountOpenDescriptors;
using testsupport::LoopbackSettings;
using testsupport::ReadFromDevice;
using testsupport::RefusingPort;
using testsupport::TcpListener;
using testsupport::TcpPeer;
using testsupport::WaitUntil;

namespace {

// A server on a port the system chooses.
WORD OpenServer(CIOTcp& server, bool raw, const std::string& host = LOCAL_ADDRESS_HOST, CEvent* stop = nullptr,
                CEvent* ended = nullptr)
{
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_TCP, SERVICE_SERVER, host, 0, raw, stop, ended);
    EXPECT_TRUE(server.Open(&s)) << server.GetErrorText();
    // Port 0 leaves the choice to the system, so the real number exists only once Open has
    // succeeded.
    const WORD port = server.GetLocalPort();
    EXPECT_NE(port, 0);
    return port;
}

// A true result does not mean connected: Open also succeeds towards a port that refuses, and the
// connecting goes on in the background. Tests that write therefore wait until GetConnectionCount()
// is 1.
bool OpenClient(CIOTcp& client, WORD port, bool raw, CEvent* stop = nullptr, CEvent* ended = nullptr)
{
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_TCP, SERVICE_CLIENT, "127.0.0.1", port, raw, stop, ended);
    return client.Open(&s) != FALSE;
}

} // namespace

TEST(IOTcpTest, ServerDeliversToTheClientsThatRemainWhenOneHasGone)
{
    CIOTcp server;
    const WORD port = OpenServer(server, true);
    TcpPeer first = TcpPeer::Connect(port);
    TcpPeer second = TcpPeer::Connect(port);
    TcpPeer third = TcpPeer::Connect(port);
    // A peer's connect can complete before the server has taken the connection in, so the count is
    // awaited; a write made too early would miss a client.
    ASSERT_TRUE(WaitUntil([&] { return server.GetConnectionCount() == 3; }));

    second.Close();
    ASSERT_TRUE(WaitUntil([&] { return server.GetConnectionCount() == 2; }));
    EXPECT_EQ(server.Write("hello", 5), 5);
    EXPECT_EQ(first.Receive(5), "hello");
    EXPECT_EQ(third.Receive(5), "hello");

    first.Close();
    third.Close();
    ASSERT_TRUE(WaitUntil([&] { return server.GetConnectionCount() == 0; }));
    // A server without clients still reports the full length as written. A client without its
    // server returns 0 instead.
    EXPECT_EQ(server.Write("nobody", 6), 6);
}

TEST(IOTcpTest, ServerReadsEveryClientsBytesInOrder)
{
    CIOTcp server;
    const WORD port = OpenServer(server, true);
    TcpPeer peer = TcpPeer::Connect(port);
    // The values repeat every 251 bytes, a prime, so a piece lost or repeated at a power-of-two
    // size shifts the pattern and shows in the comparison.
    std::string block(100'000, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i % 251);
    ASSERT_TRUE(peer.Send(block));
    EXPECT_EQ(ReadFromDevice(server, block.size(), 5000, 3000), block);
}

TEST(IOTcpTest, TextModeKeepsASentenceSplitAcrossReceivesWhole)
{
    TcpListener listener;
    CIOTcp client;
    ASSERT_TRUE(OpenClient(client, listener.Port(), false));
    TcpPeer peer = listener.Accept();
    ASSERT_TRUE(peer.IsConnected());
    ASSERT_TRUE(WaitUntil([&] { return client.GetConnectionCount() == 1; }));

    ASSERT_TRUE(peer.Send("$GPGGA,12"));
    std::this_thread::sleep_for(100ms); // several reader rounds see the part
    char buffer[256];
    // Nine bytes have arrived but no line end, so text mode has nothing to hand out yet.
    EXPECT_EQ(client.Read(buffer, sizeof buffer), 0);
    ASSERT_TRUE(peer.Send("3456*7A\r\n$GPHDT,1"));
    // The 9 bytes held and the 9 up to the LF make one sentence of 18. The "$GPHDT,1" received
    // behind it stays back for its own line end.
    EXPECT_EQ(ReadFromDevice(client, 18), "$GPGGA,123456*7A\r\n");
    ASSERT_TRUE(peer.Send("80.0,T*00\n"));
    // The held 8 bytes and the 10 new ones are 18, but the read gives 19 because the bare LF
    // becomes CR LF.
    EXPECT_EQ(ReadFromDevice(client, 19), "$GPHDT,180.0,T*00\r\n");

    EXPECT_EQ(client.Write("ping", 4), 4);
    EXPECT_EQ(peer.Receive(4), "ping");

    // What the peer left unfinished when it went still arrives.
    ASSERT_TRUE(peer.Send("$GPVTG"));
    peer.Close();
    // Six bytes were sent; the device adds the CR LF itself when the connection ends, which makes
    // eight.
    EXPECT_EQ(ReadFromDevice(client, 8), "$GPVTG\r\n");
}

// Tries chunks one byte below, at and above the read size. With a 100-byte buffer, 99 and 100
// bytes come in one read, and 101 come as 100 and then 1, so the remainder of a long chunk is kept
// for the next read.
TEST(IOTcpTest, AChunkThatFitsTheReadBufferComesWholeALongerOneInParts)
{
    constexpr int kBuffer = 100;
    struct Case {
        int chunk;                       // bytes, CR LF included
        std::vector<std::size_t> reads;  // what each read returns
    };
    const Case cases[] = {
        {kBuffer - 1, {kBuffer - 1}},
        {kBuffer, {kBuffer}},
        {kBuffer + 1, {kBuffer, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        CIOTcp server;
        const WORD port = OpenServer(server, false);
        TcpPeer peer = TcpPeer::Connect(port);
        const std::string sentence = std::string(static_cast<std::size_t>(c.chunk - 2), 'C') + "\r\n";
        ASSERT_TRUE(peer.Send(sentence));
        char buffer[kBuffer + 8];
        std::string got;
        int n = 0;
        // Only the first read has to be awaited, because the chunk becomes readable as a whole.
        // The loop below can then take the first 0 as the end of it.
        ASSERT_TRUE(WaitUntil([&] { return (n = server.Read(buffer, kBuffer)) > 0; }));
        std::vector<std::size_t> reads{static_cast<std::size_t>(n)};
        got.append(buffer, static_cast<std::size_t>(n));
        while ((n = server.Read(buffer, kBuffer)) > 0) {
            reads.push_back(static_cast<std::size_t>(n));
            got.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(got, sentence);
    }

    // Chunks behind one another come in one read while they fit together.
    CIOTcp server;
    const WORD port = OpenServer(server, false);
    TcpPeer peer = TcpPeer::Connect(port);
    ASSERT_TRUE(peer.Send("$A*00\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return server.GetConnectionCount() == 1; }));
    // Without the pause both sentences could arrive in a single receive, and the test would no
    // longer show two separate chunks being joined.
    std::this_thread::sleep_for(100ms); // the first chunk is held
    ASSERT_TRUE(peer.Send("$B*00\r\n"));
    std::this_thread::sleep_for(100ms);
    char buffer[16];
    // Each sentence is 7 bytes, so a read of 14 is the smallest that takes both.
    EXPECT_EQ(server.Read(buffer, 14), 14);
    EXPECT_EQ(std::string(buffer, 14), "$A*00\r\n$B*00\r\n");
}

TEST(IOTcpTest, RawStreamKeepsTheNewestBytesWhenItOverflows)
{
    CIOTcp server;
    const WORD port = OpenServer(server, true);
    TcpPeer peer = TcpPeer::Connect(port);
    const std::size_t extra = 5000;
    std::string block(SOCKET_MAX_STREAM + extra, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i % 251);
    ASSERT_TRUE(peer.Send(block));
    ASSERT_TRUE(WaitUntil([&] { return server.GetError() == NETERR_RECEIVE_OVERFLOW; }));
    // The error appears with the first byte dropped, while more of the block may still be on its
    // way. Reading now would make room in the store, and fewer than 5000 bytes would be dropped.
    std::this_thread::sleep_for(200ms); // the last receives of the block
    const std::string kept = ReadFromDevice(server, SOCKET_MAX_STREAM, 2000, 1 << 16);
    EXPECT_EQ(kept.size(), SOCKET_MAX_STREAM);
    // The first byte kept is number 5000 of the block, with the value 5000 % 251 = 231, so keeping
    // the oldest bytes instead would show at once. Comparing inside EXPECT_TRUE keeps a failure
    // from printing both blocks.
    EXPECT_TRUE(kept == block.substr(extra)) << "the oldest bytes are the ones dropped";
}

TEST(IOTcpTest, ClientReconnectsAfterTheServerDropsItWithoutLeakingDescriptors)
{
    TcpListener listener;
    // Counted after the listener exists, so that its own descriptor belongs to the base.
    const int before = CountOpenDescriptors();
    {
        CIOTcp client;
        ASSERT_TRUE(OpenClient(client, listener.Port(), true));
        for (int round = 0; round < 5; ++round) {
            // The peer of the round before was closed at the end of the loop body. This accept
            // therefore gets a connection the client made anew, without another Open.
            TcpPeer peer = listener.Accept();
            ASSERT_TRUE(peer.IsConnected()) << "round " << round;
            ASSERT_TRUE(peer.Send("x"));
            EXPECT_EQ(ReadFromDevice(client, 1), "x");
            // The sum must be the same in all five rounds; a socket left over from a dropped
            // connection would raise it by one each time.
            EXPECT_EQ(CountOpenDescriptors(), before + 2); // the client's socket and the accepted end
        }
        client.Close(0);
        EXPECT_EQ(CountOpenDescriptors(), before);
    }
    EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST(IOTcpTest, ClientWriteThatCannotReachTheServerReturnsZero)
{
    TcpListener listener;
    CIOTcp client;
    ASSERT_TRUE(OpenClient(client, listener.Port(), true));
    TcpPeer peer = listener.Accept();
    ASSERT_TRUE(WaitUntil([&] { return client.GetConnectionCount() == 1; }));
    EXPECT_EQ(client.Write("one", 3), 3);
    EXPECT_EQ(peer.Receive(3), "one");
    peer.Abort();
    // Gives the abort time to reach the client, yet has to stay shorter than its reconnect: on a
    // new connection "two" would be sent and 3 returned.
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(client.Write("two", 3), 0);
    // The client connects again by itself.
    TcpPeer again = listener.Accept();
    ASSERT_TRUE(again.IsConnected());
    ASSERT_TRUE(WaitUntil([&] { return client.GetConnectionCount() == 1; }));
    EXPECT_EQ(client.Write("three", 5), 5);
    EXPECT_EQ(again.Receive(5), "three");
}

TEST(IOTcpTest, RefusedConnectIsRetriedWithoutLeakingAndWritesSendNothing)
{
    RefusingPort refusing;
    const int before = CountOpenDescriptors();
    CIOTcp client;
    ASSERT_TRUE(OpenClient(client, refusing.Port(), true));
    ASSERT_TRUE(WaitUntil([&] { return client.GetError() == static_cast<DWORD>(WSAECONNREFUSED); }));
    EXPECT_EQ(client.GetErrorText(), "Winsock error 10061");
    EXPECT_EQ(client.Write("lost", 4), 0);
    std::this_thread::sleep_for(300ms); // a dozen attempts
    // One descriptor more is allowed because an attempt may be under way at this moment. If failed
    // attempts kept theirs, a dozen would have piled up.
    EXPECT_LE(CountOpenDescriptors(), before + 1);
    EXPECT_TRUE(client.Close(0));
    // Exact again, since Close has to end the attempt under way and give its socket back.
    EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST(IOTcpTest, ConnectThatGetsNoAnswerTimesOut)
{
    // A listener whose queue is full leaves further handshakes unanswered.
    TcpListener listener(0);
    // Takes the one place in the queue and is never accepted, so the client's handshake stays open
    // until its own timeout ends it.
    TcpPeer filler = TcpPeer::Connect(listener.Port());
    CIOTcp client;
    CIOSocketSettings s = LoopbackSettings(CONNECTION_TCP, SERVICE_CLIENT, "127.0.0.1", listener.Port(), true);
    s.m_nTimeout = 200;
    // Open succeeds although the connect will fail; the failure is reported later through
    // GetError.
    ASSERT_TRUE(client.Open(&s));
    // A timeout gives the device's own code, unlike a refusal, which gives the Winsock code
    // WSAECONNREFUSED.
    EXPECT_TRUE(WaitUntil([&] { return client.GetError() == NETERR_CONNECT_FAILED; }, 3000)) << client.GetError();
    EXPECT_EQ(client.GetErrorText(), "Unable to connect to the server");
}

TEST(IOTcpTest, ThreadsEndedEventWaitsForEveryThread)
{
    for (const int service : {SERVICE_SERVER, SERVICE_CLIENT}) {
        RefusingPort refusing;
        // Both events start unset and are manual-reset, so once set they stay set: every thread
        // can see the stop, and a Lock does not use up the signal.
        CEvent stop(FALSE, TRUE);
        CEvent ended(FALSE, TRUE);
        CIOTcp device;
        if (service == SERVICE_SERVER)
            OpenServer(device, true, LOCAL_ADDRESS_HOST, &stop, &ended);
        else
            ASSERT_TRUE(OpenClient(device, refusing.Port(), true, &stop, &ended));
        // A client's failed attempts end one connect thread after another.
        std::this_thread::sleep_for(300ms);
        // Lock(0) only polls. The event must still be unset although connect threads of the client
        // have ended by now, because the device goes on starting others.
        EXPECT_FALSE(ended.Lock(0)) << "service " << service;
        stop.SetEvent();
        EXPECT_TRUE(ended.Lock(3000)) << "service " << service;
        EXPECT_TRUE(device.Close(0));
    }
}

TEST(IOTcpTest, NonReadingClientIsDroppedAndTheOthersGoOn)
{
    CIOTcp server;
    const WORD port = OpenServer(server, true);
    TcpPeer reader = TcpPeer::Connect(port);
    // This peer never receives, so what the server sends it piles up until the server gives it up.
    TcpPeer idle = TcpPeer::Connect(port, "127.0.0.1", 4096);
    ASSERT_TRUE(WaitUntil([&] { return server.GetConnectionCount() == 2; }));

    std::atomic<bool> stop{false};
    std::atomic<std::size_t> received{0};
    // Keeps the other client reading all the while. The short timeout of each receive lets the
    // loop look at the stop flag again.
    std::thread drain([&] {
        while (!stop)
            received += reader.Receive(1 << 20, 20).size();
    });
    const std::string block(64 * 1024, 'z');
    std::size_t written = 0;
    // Ends as soon as the idle client is dropped; the bound of 2000 blocks, 125 MiB, keeps the
    // test finite if that never happens.
    for (int i = 0; i < 2000 && server.GetConnectionCount() == 2; ++i) {
        // The full length is returned even while one client is not taking its data; the slow
        // client shows only in the count and the error.
        ASSERT_EQ(server.Write(block.data(), static_cast<int>(block.size())), static_cast<int>(block.size()));
        written += block.size();
    }
    EXPECT_EQ(server.GetConnectionCount(), 1u);
    EXPECT_EQ(server.GetError(), NETERR_CONNECTION_REMOVED);
    EXPECT_EQ(server.Write(block.data(), static_cast<int>(block.size())), static_cast<int>(block.size()));
    written += block.size();
    // Equality means the reading client got each byte exactly once, including the blocks sent
    // around the drop and the one after it.
    EXPECT_TRUE(WaitUntil([&] { return received == written; }));
    stop = true;
    drain.join();
}

TEST(IOTcpTest, ServerServingOneHostRefusesOtherPeers)
{
    CIOTcp server;
    const WORD port = OpenServer(server, false, "127.0.0.2");
    TcpPeer foreign = TcpPeer::Connect(port, "127.0.0.1");
    // The connect itself succeeds; the server compares the address afterwards and closes the
    // connection, without ever counting it.
    EXPECT_TRUE(foreign.WaitClosedByOtherSide());
    EXPECT_EQ(server.GetError(), NETERR_PEER_REFUSED);
    EXPECT_EQ(server.GetConnectionCount(), 0u);

    TcpPeer expected = TcpPeer::Connect(port, "127.0.0.2");
    ASSERT_TRUE(WaitUntil([&] { return server.GetConnectionCount() == 1; }));
    ASSERT_TRUE(expected.Send("$GPZDA\r\n"));
    EXPECT_EQ(ReadFromDevice(server, 8), "$GPZDA\r\n");
}

TEST(IOTcpTest, OpenFailsForUnusableEndpoints)
{
    const int before = CountOpenDescriptors();
    const struct {
        int service;
        const char* host;
        DWORD error;
    } cases[] = {
        {SERVICE_CLIENT, "Local Address", WSAEADDRNOTAVAIL}, // the any-address is no destination
        {SERVICE_NONE, "127.0.0.1", NETERR_NO_SERVICE_TYPE},
    };
    for (const auto& c : cases) {
        CIOTcp device;
        const CIOSocketSettings s = LoopbackSettings(CONNECTION_TCP, c.service, c.host, 9, true);
        EXPECT_FALSE(device.Open(&s));
        EXPECT_EQ(device.GetError(), c.error) << c.host;
        EXPECT_FALSE(device.IsOpen());
    }
    // Both services have to resolve the host, the client to connect and the server to know whom to
    // serve. The top-level name "invalid" is reserved and never resolves.
    for (const int service : {SERVICE_CLIENT, SERVICE_SERVER}) {
        CIOTcp device;
        const CIOSocketSettings s = LoopbackSettings(CONNECTION_TCP, service, "no-such-host.invalid", 9, true);
        EXPECT_FALSE(device.Open(&s)) << service;
        // Which resolver error comes back depends on the system's name service, so the whole range
        // of them is accepted.
        EXPECT_GE(device.GetError(), static_cast<DWORD>(WSAHOST_NOT_FOUND));
        EXPECT_LE(device.GetError(), static_cast<DWORD>(WSANO_DATA));
    }
    // An Open that fails must not keep a socket it had already created.
    EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST(IOTcpTest, IsOpenedOnceAndClosedOnce)
{
    CIOTcp server;
    OpenServer(server, true);
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_TCP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, 0, true);
    EXPECT_FALSE(server.Open(&s));
    EXPECT_EQ(server.GetAndClearError(), NETERR_ALREADY_OPEN);
    EXPECT_TRUE(server.Close(0));
    EXPECT_EQ(server.GetError(), 0u);
    // A second Close still returns TRUE; only the error code tells that there was nothing left to
    // close.
    EXPECT_TRUE(server.Close(0));
    EXPECT_EQ(server.GetAndClearError(), NETERR_ALREADY_CLOSED);
    // A closed device cannot be opened again and reports the same error as an open one, so a new
    // connection needs a new object.
    EXPECT_FALSE(server.Open(&s));
    EXPECT_EQ(server.GetError(), NETERR_ALREADY_OPEN);
}
