/*
 * Checks the socket layer against the kernel's own sockets and the resolver: error numbers,
 * ownership of descriptors, a send with a bounded wait, address lookup and the options of a new
 * stream socket. Callers see Windows Sockets error numbers, while the sockets stay plain kernel
 * descriptors that the tests can also pass to system calls.
 */
#include "platform/Socket.h"

#include "tests/support/FakeClock.h"
#include "tests/support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using testsupport::CountOpenDescriptors;
using testsupport::FakeClock;

TEST(SocketTest, ErrnoValuesMapToWindowsSocketsNumbers)
{
    const struct {
        int err;
        int wsa;
    } cases[] = {
        {ECONNRESET, WSAECONNRESET}, {EPIPE, WSAECONNRESET},       {ECONNREFUSED, WSAECONNREFUSED},
        {EAGAIN, WSAEWOULDBLOCK},    {EADDRINUSE, WSAEADDRINUSE}, {ETIMEDOUT, WSAETIMEDOUT},
        {ENOTCONN, WSAENOTCONN},     {ENOENT, ENOENT}, // no socket number: kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(WsaErrorFromErrno(c.err), c.wsa) << c.err;
}

TEST(SocketTest, AClosedHandleNeverClosesTheDescriptorAgain)
{
    const int before = CountOpenDescriptors();
    SocketHandle handle = OpenStreamSocket();
    ASSERT_TRUE(handle.IsValid());
    // Kept now, since the move below leaves handle without its number.
    const SOCKET number = handle.Get();
    SocketHandle owner = std::move(handle);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(owner.Close());
    EXPECT_FALSE(owner.IsValid());
    EXPECT_EQ(CountOpenDescriptors(), before);

    // The system hands the number out again; neither handle may touch it.
    const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // dup3 puts the file on the old number when open chose another; it fails when both numbers are
    // equal, hence the comparison first.
    const int file = opened == number ? opened : ::dup3(opened, number, O_CLOEXEC);
    if (opened != number)
        ::close(opened);
    ASSERT_EQ(file, number);
    EXPECT_TRUE(owner.Close());
    { SocketHandle gone = std::move(owner); }
    // Had either handle closed the number again, fcntl would give -1 here.
    EXPECT_EQ(::fcntl(file, F_GETFD), FD_CLOEXEC);
    ::close(file);
}

TEST(SocketTest, SendToAPeerThatTakesNothingGivesUpAfterTheWait)
{
    FakeClock clock; // frozen: the bounded wait passes without real waiting
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    const int small = 4096;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // Nobody reads pair[1], so these 4194304 bytes fill the buffers part way through, and the send
    // returns the count taken so far, not an error.
    const std::string block(4 << 20, 'x');
    const std::int64_t start = clock.MonotonicMs();
    const int sent = SendOnSocket(pair[0], block.data(), static_cast<int>(block.size()), 1000);
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int>(block.size()));
    EXPECT_GE(clock.MonotonicMs() - start, 1000);
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(SocketTest, ResolvesDottedAddressesAndRefusesUnknownNames)
{
    sockaddr_in a{};
    ASSERT_TRUE(ResolveIPv4("127.0.0.2", 2000, a));
    EXPECT_EQ(FormatAddress(a), "127.0.0.2:2000");
    ASSERT_TRUE(ResolveIPv4("255.255.255.255", 9, a));
    EXPECT_TRUE(IsBroadcastAddress(a));
    WSASetLastError(0);
    EXPECT_FALSE(ResolveIPv4("no-such-host.invalid", 9, a));
    // The resolver's cause depends on the machine, for instance no such name or no answer for now,
    // so the whole range of lookup errors counts.
    EXPECT_GE(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_LE(WSAGetLastError(), WSANO_DATA);
}

// Short command lines go out at once instead of waiting for the peer's
// acknowledgement of the previous segment.
TEST(SocketTest, StreamSocketsSendWithoutDelay)
{
    SocketHandle s = OpenStreamSocket();
    ASSERT_TRUE(s.IsValid());
    int on = 0;
    socklen_t len = sizeof on;
    ASSERT_EQ(::getsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
    EXPECT_NE(on, 0);
}
