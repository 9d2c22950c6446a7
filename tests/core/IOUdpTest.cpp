/*
 * Runs UDP devices against loopback peers and checks what goes out, what is kept for Read and
 * where answers go. Long blocks leave as fragments with a header of time, number, length and
 * checksum. A server learns its correspondent from the datagrams it receives: until then writes
 * have no target or go to the configured host, and those that missed the first sender can be
 * fetched once to be sent again. One device may hand its known sender to a later one. The
 * remaining tests cover refused hosts, oversized datagrams, failed opens, thread end and closing.
 */
#include "core/IOUdp.h"

#include "platform/Endian.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::CountOpenDescriptors;
using testsupport::FakeClock;
using testsupport::LoopbackSettings;
using testsupport::ReadFromDevice;
using testsupport::ScopedTimeZone;
using testsupport::UdpPeer;
using testsupport::WaitUntil;

namespace {

WORD OpenServer(CIOUdp& server, bool raw, const std::string& host = LOCAL_ADDRESS_HOST, CEvent* stop = nullptr,
                CEvent* ended = nullptr)
{
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, host, 0, raw, stop, ended);
    EXPECT_TRUE(server.Open(&s)) << server.GetErrorText();
    return server.GetLocalPort();
}

// The bytes run through all 256 values before they repeat, and fragments 500 bytes apart begin
// differently, with 1, 101 and 201. Swapped or doubled fragments therefore spoil the comparison.
std::string Pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 13 + 1);
    return s;
}

} // namespace

TEST(IOUdpTest, FragmentChecksumXorsLittleEndianWords)
{
    const struct {
        std::string payload;
        // "abc" is the word 0x6261 and the odd byte 0x0063, which counts as a word with a zero
        // high byte; their XOR is 0x6202. In "abab" two equal words cancel to 0.
        WORD sum;
    } cases[] = {{"abc", 0x6202}, {"a", 0x0061}, {"ab", 0x6261}, {"", 0}, {"abab", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CIOUdp::FragmentChecksum(reinterpret_cast<const BYTE*>(c.payload.data()),
                                           static_cast<int>(c.payload.size())),
                  c.sum)
            << c.payload;
}

TEST(IOUdpTest, BlocksUpTo1200BytesGoAsOneDatagramAndLongerOnesAsFragments)
{
    // In a POSIX zone string the sign is reversed: EET-2 lies two hours east of UTC. The clock's
    // 22:13:20 becomes 00:13:20, which is why the header bytes below are 0, 13 and 20.
    ScopedTimeZone zone("EET-2"); // the local time, not UTC
    FakeClock clock(1'700'000'000'000); // 22:13:20 UTC
    UdpPeer peer;
    CIOUdp client;
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_UDP, SERVICE_CLIENT, "127.0.0.1", peer.Port(), true);
    ASSERT_TRUE(client.Open(&s)) << client.GetErrorText();

    // Exactly at the limit the block travels bare, without a header; one byte more and it is
    // split.
    const std::string single = Pattern(1200);
    EXPECT_EQ(client.Write(single.data(), 1200), 1200);
    EXPECT_EQ(peer.Receive(), single);

    const std::string block = Pattern(1201);
    // The result counts the caller's bytes only, not the 12-byte header of each fragment.
    EXPECT_EQ(client.Write(block.data(), 1201), 1201);
    std::string joined;
    // 1201 bytes are cut into 500, 500 and a last fragment with the remaining 201.
    const int payloads[] = {500, 500, 201};
    for (int i = 0; i < 3; ++i) {
        const auto datagram = peer.Receive();
        ASSERT_TRUE(datagram) << "fragment " << i + 1;
        ASSERT_EQ(datagram->size(), static_cast<std::size_t>(UDP_FRAGMENT_HEADER + payloads[i]));
        const auto* p = reinterpret_cast<const BYTE*>(datagram->data());
        EXPECT_EQ(p[0], '[');
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 13);
        EXPECT_EQ(p[3], 20);
        // Fragments are numbered from 1.
        EXPECT_EQ(p[4], i + 1);
        // The length is four bytes, low byte first, at an odd offset, so it is read through
        // get_le32s and not through a pointer cast.
        EXPECT_EQ(get_le32s(p + 5), payloads[i]);
        // The sum covers the payload alone, which starts right behind the closing bracket at byte
        // 12.
        EXPECT_EQ(get_le16(p + 9), CIOUdp::FragmentChecksum(p + 12, payloads[i]));
        EXPECT_EQ(p[11], ']');
        joined += datagram->substr(UDP_FRAGMENT_HEADER);
    }
    EXPECT_EQ(joined, block);
    // No fourth datagram may follow, neither an empty fragment nor an end mark.
    EXPECT_FALSE(peer.Receive(100));
}

TEST(IOUdpTest, ServerKeepsTheNewest25TextDatagrams)
{
    CIOUdp server;
    const WORD port = OpenServer(server, false);
    UdpPeer peer;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(peer.SendTo(port, "line " + std::to_string(10 + i) + "\n"));
    // Reading sooner would empty the store before it is full, and the lines meant to be dropped
    // would be delivered.
    std::this_thread::sleep_for(300ms); // the reader takes them all
    std::string expected;
    for (int i = 5; i < 30; ++i)
        expected += "line " + std::to_string(10 + i) + "\r\n";
    char buffer[4096];
    const int n = server.Read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), expected);
}

TEST(IOUdpTest, ServerAnswersTheLastSenderAndNobodyBeforeThat)
{
    CIOUdp server;
    const WORD port = OpenServer(server, true);
    // With the any-address and no sender heard there is nowhere to send, so the write returns 0
    // and the error asks for a destination.
    EXPECT_EQ(server.Write("early", 5), 0);
    EXPECT_EQ(server.GetError(), static_cast<DWORD>(WSAEDESTADDRREQ));

    UdpPeer first, second;
    ASSERT_TRUE(first.SendTo(port, "abc"));
    ASSERT_TRUE(second.SendTo(port, "def"));
    // Raw datagrams stay apart: a buffer that takes one does not take two.
    EXPECT_EQ(ReadFromDevice(server, 3, 3000, 5), "abc");
    EXPECT_EQ(ReadFromDevice(server, 3, 3000, 5), "def");
    // The answer goes to whoever sent last, not to the sender of the datagram read first.
    EXPECT_EQ(server.Write("reply", 5), 5);
    EXPECT_EQ(second.Receive(), "reply");
    EXPECT_FALSE(first.Receive(100));
}

TEST(IOUdpTest, ServerWithAHostWritesThereAndTakesNoWriteOfItsOwnForASender)
{
    // The host is this computer and the port the server's own: the first
    // write comes straight back.
    const std::uint16_t port = testsupport::FreeUdpPort();
    CIOUdp server;
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, "127.0.0.1", port, true);
    ASSERT_TRUE(server.Open(&s)) << server.GetErrorText();
    // A configured host gives writes a target at once, so this server need not wait for a sender.
    EXPECT_FALSE(server.AwaitsSender());
    EXPECT_EQ(server.Write("=======", 7), 7);
    std::this_thread::sleep_for(100ms);
    char buffer[64];
    // The server has received its own datagram by now. It must neither hand it out, nor take
    // itself for the sender, nor report a refused peer.
    EXPECT_EQ(server.Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(server.GetHeardSender());
    EXPECT_NE(server.GetError(), NETERR_PEER_REFUSED);

    // The instrument, on a port of its own, announces itself.
    UdpPeer instrument("127.0.0.1");
    // One zero byte is a valid raw datagram. It is built with a count because a string made from
    // the literal "\0" would be empty.
    ASSERT_TRUE(instrument.SendTo(port, std::string(1, '\0')));
    EXPECT_EQ(ReadFromDevice(server, 1), std::string(1, '\0'));
    ASSERT_TRUE(server.GetHeardSender());
    // The address is kept in network byte order, so the port has to be converted before it is
    // compared.
    EXPECT_EQ(ntohs(server.GetHeardSender()->sin_port), instrument.Port());
    std::vector<std::string> again;
    // The earlier write went to the server's own port, not to the instrument's, so it is handed
    // back for the caller to send again.
    ASSERT_TRUE(server.TakeWritesForFirstSender(again));
    EXPECT_EQ(again, std::vector<std::string>{"======="});
    EXPECT_FALSE(server.TakeWritesForFirstSender(again)) << "handed back once";
    // From here on writes follow the heard sender and its port instead of the configured endpoint.
    EXPECT_EQ(server.Write("CR1", 3), 3);
    EXPECT_EQ(instrument.Receive(), "CR1");
}

TEST(IOUdpTest, WritesBeforeTheFirstSenderAreHandedBackWhenTheyDidNotReachIt)
{
    struct Case {
        const char* name;
        const char* host;
        bool reachedSender; // the sender stands where they were sent
    };
    const Case cases[] = {{"any-address", LOCAL_ADDRESS_HOST, false}, {"host on the port", "127.0.0.2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer shares the server's port on its own address.
        UdpPeer peer("127.0.0.2", true);
        CIOUdp server;
        const CIOSocketSettings s = LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, c.host, peer.Port(), true);
        ASSERT_TRUE(server.Open(&s)) << server.GetErrorText();
        EXPECT_EQ(server.AwaitsSender(), !c.reachedSender);
        // Without a host the write returns 0 but is remembered all the same, since it is handed
        // back below. With the host it is sent, and the peer standing there gets it.
        const int written = server.Write("early", 5);
        if (c.reachedSender) {
            EXPECT_EQ(written, 5);
            EXPECT_EQ(peer.Receive(), "early");
        } else {
            EXPECT_EQ(written, 0);
            EXPECT_EQ(server.GetError(), static_cast<DWORD>(WSAEDESTADDRREQ));
        }
        std::vector<std::string> again;
        EXPECT_FALSE(server.TakeWritesForFirstSender(again)) << "nobody heard yet";

        // The peer sends to its own port number because the server is bound to the same one.
        ASSERT_TRUE(peer.SendTo(peer.Port(), "hello"));
        EXPECT_EQ(ReadFromDevice(server, 5), "hello");
        EXPECT_FALSE(server.AwaitsSender());
        // A write the sender already has must not be handed back, or the caller would send it
        // twice.
        EXPECT_EQ(server.TakeWritesForFirstSender(again), !c.reachedSender);
        EXPECT_EQ(again.empty(), c.reachedSender);
        EXPECT_FALSE(server.TakeWritesForFirstSender(again));
    }
}

TEST(IOUdpTest, AKeptSenderIsAnsweredBeforeItIsHeardAgain)
{
    UdpPeer instrument;
    sockaddr_in sender{};
    {
        CIOUdp first;
        const WORD port = OpenServer(first, true);
        ASSERT_TRUE(instrument.SendTo(port, "hi"));
        EXPECT_EQ(ReadFromDevice(first, 2), "hi");
        ASSERT_TRUE(first.GetHeardSender());
        // The address is copied out because the device that heard it is gone before the next one
        // opens.
        sender = *first.GetHeardSender();
    }
    CIOUdp second;
    OpenServer(second, true);
    // The second server has heard nobody itself; the address handed over is enough for it to
    // write.
    second.KeepSender(sender);
    EXPECT_FALSE(second.AwaitsSender());
    EXPECT_EQ(second.Write("=======", 7), 7);
    EXPECT_EQ(instrument.Receive(), "=======");
    std::vector<std::string> again;
    // The write reached the kept sender directly, so nothing is left to be sent again.
    EXPECT_FALSE(second.TakeWritesForFirstSender(again));
}

TEST(IOUdpTest, ServerServingOneHostRefusesOthersAndAnswersThatHost)
{
    CIOUdp server;
    const WORD port = OpenServer(server, false, "127.0.0.2");
    UdpPeer foreign("127.0.0.1");
    UdpPeer expected("127.0.0.2");
    ASSERT_TRUE(foreign.SendTo(port, "$INTRUDER\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return server.GetError() == NETERR_PEER_REFUSED; }));
    ASSERT_TRUE(expected.SendTo(port, "$GPHDT\r\n"));
    EXPECT_EQ(ReadFromDevice(server, 8), "$GPHDT\r\n");

    // A later datagram from elsewhere does not take the replies away.
    ASSERT_TRUE(foreign.SendTo(port, "$INTRUDER\r\n"));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.Write("ack", 3), 3);
    EXPECT_EQ(expected.Receive(), "ack");
    EXPECT_FALSE(foreign.Receive(100));
    char buffer[64];
    // The refused datagram must not show up as data either.
    EXPECT_EQ(server.Read(buffer, sizeof buffer), 0);
}

TEST(IOUdpTest, DatagramLargerThanTheReceiveBufferIsDroppedWithAnError)
{
    CIOUdp server;
    const WORD port = OpenServer(server, true);
    UdpPeer peer;
    ASSERT_TRUE(peer.SendTo(port, std::string(3000, 'x')));
    // Waiting for the error first shows that it comes from the large datagram; the small one
    // behind it proves that the reader carries on.
    ASSERT_TRUE(WaitUntil([&] { return server.GetError() == NETERR_DATAGRAM_TOO_LARGE; }));
    ASSERT_TRUE(peer.SendTo(port, "ok"));
    EXPECT_EQ(ReadFromDevice(server, 2), "ok");
}

TEST(IOUdpTest, OpenFailsForUnusableEndpoints)
{
    const int before = CountOpenDescriptors();
    const struct {
        int service;
        const char* host;
        DWORD error;
    } cases[] = {
        {SERVICE_CLIENT, "Local Address", WSAEADDRNOTAVAIL},
        {SERVICE_NONE, "127.0.0.1", NETERR_NO_SERVICE_TYPE},
    };
    for (const auto& c : cases) {
        CIOUdp device;
        const CIOSocketSettings s = LoopbackSettings(CONNECTION_UDP, c.service, c.host, 9, true);
        EXPECT_FALSE(device.Open(&s));
        EXPECT_EQ(device.GetError(), c.error) << c.host;
    }
    // The name has to be resolved for either service, so Open itself fails and not a later write.
    for (const int service : {SERVICE_CLIENT, SERVICE_SERVER}) {
        CIOUdp device;
        const CIOSocketSettings s = LoopbackSettings(CONNECTION_UDP, service, "no-such-host.invalid", 0, true);
        EXPECT_FALSE(device.Open(&s)) << service;
        EXPECT_GE(device.GetError(), static_cast<DWORD>(WSAHOST_NOT_FOUND));
        EXPECT_LE(device.GetError(), static_cast<DWORD>(WSANO_DATA));
    }
    EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST(IOUdpTest, ThreadsEndedEventTellsWhenTheDeviceHasNoThreadsLeft)
{
    UdpPeer peer;
    CEvent stop(FALSE, TRUE);
    CEvent clientEnded(FALSE, TRUE);
    CIOUdp client;
    const CIOSocketSettings s =
        LoopbackSettings(CONNECTION_UDP, SERVICE_CLIENT, "127.0.0.1", peer.Port(), true, &stop, &clientEnded);
    ASSERT_TRUE(client.Open(&s));
    // The client has no thread to wait for, so the event is already set when Open returns.
    EXPECT_TRUE(clientEnded.Lock(0)) << "a sender has no threads";

    CEvent serverEnded(FALSE, TRUE);
    CIOUdp server;
    OpenServer(server, true, LOCAL_ADDRESS_HOST, &stop, &serverEnded);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(serverEnded.Lock(0));
    stop.SetEvent();
    // The server's reader ends on the stop event alone; Close has not been called yet.
    EXPECT_TRUE(serverEnded.Lock(3000));
}

TEST(IOUdpTest, IsOpenedOnceAndClosedOnce)
{
    CIOUdp server;
    OpenServer(server, true);
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, 0, true);
    EXPECT_FALSE(server.Open(&s));
    EXPECT_EQ(server.GetAndClearError(), NETERR_ALREADY_OPEN);
    EXPECT_TRUE(server.Close(0));
    EXPECT_FALSE(server.IsOpen());
    // As with TCP, a second Close returns TRUE and leaves only the error code.
    EXPECT_TRUE(server.Close(0));
    EXPECT_EQ(server.GetError(), NETERR_ALREADY_CLOSED);
}
