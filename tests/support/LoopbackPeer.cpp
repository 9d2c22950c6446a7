/*
 * Stands in for the other end of a network device on 127.x.y.z, and looks into this process's own
 * descriptors and waits on conditions. BoundSocket makes the sockets for clients, listeners and
 * UDP ends alike, binding to port 0 so that the system picks a port, which BoundPort then reads
 * back. Each peer object owns one descriptor and closes it in its destructor. Timed calls go
 * through WaitFor or WaitUntil, so a silent other side ends in an empty or false result.
 */
#include "tests/support/LoopbackPeer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// inet_pton takes dotted IPv4 text alone, so a host name such as "localhost" throws here. Port 0
// asks bind to choose.
sockaddr_in Address(const char* host, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, host, &a.sin_addr) != 1)
        throw std::runtime_error("bad test address");
    return a;
}

// Gives the real port only once bind has run.
std::uint16_t BoundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// True also when poll reports a hang-up or an error, which the caller's next read then returns at
// once.
bool WaitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, ms) > 0;
}

int BoundSocket(int type, const char* host, bool shareable = false)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // Address reuse counts only when it is set before bind.
    if (shareable) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    const sockaddr_in a = Address(host, 0);
    // The descriptor is closed before the throw because no owner exists yet: the peers call this
    // from their initialisers, and a constructor that throws runs no destructor.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    return fd;
}

} // namespace

// With only 0, 1 and 2 open, the loop counts four entries, since opendir adds one, and the result
// is 3. Returns 0 when /proc cannot be opened.
int CountOpenDescriptors()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                ++count;
        ::closedir(dir);
        --count; // the directory's own descriptor
    }
    return count;
}

// Compares device and inode rather than names, so a file opened under another name or renamed
// since still matches, while a new file put at the same path does not. A missing path gives false.
bool HoldsFileOpen(const std::string& path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return false;
    bool held = false;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(dir)) {
            struct stat open {};
            const std::string entry = std::string("/proc/self/fd/") + e->d_name;
            if (e->d_name[0] != '.' && ::stat(entry.c_str(), &open) == 0 && open.st_dev == file.st_dev &&
                open.st_ino == file.st_ino)
                held = true;
        }
        ::closedir(dir);
    }
    return held;
}

bool WaitUntil(const std::function<bool()>& condition, int ms, std::chrono::microseconds poll)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the clock, so it runs at least once and once more after the
    // last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

CIOSocketSettings LoopbackSettings(int connectionType, int serviceType, const std::string& host, std::uint16_t port,
                                   bool raw, CEvent* stopEvent, CEvent* threadsEndedEvent)
{
    CIOSocketSettings s;
    s.m_nConnectionType = connectionType;
    s.m_nServiceType = serviceType;
    s.m_strHost = host;
    s.m_nPort = port;
    s.m_nTimeout = 1000;
    s.m_bRaw = raw;
    s.m_pStopEvent = stopEvent;
    s.m_pThreadsEndedEvent = threadsEndedEvent;
    return s;
}

// Can return more than `count`, as each read asks for `readSize`: with count 10 and readSize 8,
// two full reads give 16 bytes. Reads that return 0 or less are tried again until the time is up.
std::string ReadFromDevice(CIODevice& device, std::size_t count, int ms, int readSize)
{
    std::string got;
    std::string buffer(static_cast<std::size_t>(readSize), '\0');
    WaitUntil(
        [&] {
            const int n = device.Read(buffer.data(), readSize);
            if (n > 0)
                got.append(buffer.data(), static_cast<std::size_t>(n));
            return got.size() >= count;
        },
        ms);
    return got;
}

TcpPeer TcpPeer::Connect(std::uint16_t port, const char* fromAddress, int receiveBuffer)
{
    const int fd = BoundSocket(SOCK_STREAM, fromAddress);
    // Set before connect because the TCP handshake settles the window scale from the buffer size.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in to = Address("127.0.0.1", port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return TcpPeer();
    }
    return TcpPeer(fd);
}

TcpPeer& TcpPeer::operator=(TcpPeer&& other) noexcept
{
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

// send may take only part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a write to a closed connection into a false result instead of a SIGPIPE that would end the
// test program.
bool TcpPeer::Send(std::string_view bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Linux does not keep this option set for good, so a long exchange has to ask again.
void TcpPeer::AcknowledgeAtOnce()
{
    const int on = 1;
    if (m_fd >= 0)
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

std::string TcpPeer::Receive(std::size_t count, int ms)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buffer[65536];
    // One deadline covers all the reads. Each asks for no more than is missing (count 10 with 6
    // received asks for 4), so later bytes stay in the socket for the next call.
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitFor(m_fd, POLLIN, static_cast<int>(left.count())))
            break;
        const ssize_t n = ::recv(m_fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// Reads and drops whatever data is still queued until recv reports the end or an error such as a
// reset, so call Receive first for bytes that matter.
bool TcpPeer::WaitClosedByOtherSide(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitFor(m_fd, POLLIN, static_cast<int>(left.count())))
            return false;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
    }
}

void TcpPeer::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second Close, or the destructor after one, harmless: the system may already have
    // given the old number to another file.
    m_fd = -1;
}

void TcpPeer::Abort()
{
    if (m_fd >= 0) {
        // Lingering switched on with zero time makes close send a reset and drop unsent data.
        const linger reset{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    Close();
}

// After listen the system completes connections by itself, so one thread can call TcpPeer::Connect
// first and Accept afterwards.
TcpListener::TcpListener(int backlog) : m_fd(BoundSocket(SOCK_STREAM, "127.0.0.1"))
{
    ::listen(m_fd, backlog);
    m_port = BoundPort(m_fd);
}

TcpListener::~TcpListener()
{
    ::close(m_fd);
}

TcpPeer TcpListener::Accept(int ms)
{
    if (!WaitFor(m_fd, POLLIN, ms))
        return TcpPeer();
    // The accepted socket does not inherit close-on-exec from the listener, so it is asked for
    // here.
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    return fd >= 0 ? TcpPeer(fd) : TcpPeer();
}

// Bound but never passed to listen, which is what makes the system refuse connections.
RefusingPort::RefusingPort() : m_fd(BoundSocket(SOCK_STREAM, "127.0.0.1"))
{
    m_port = BoundPort(m_fd);
}

RefusingPort::~RefusingPort()
{
    ::close(m_fd);
}

UdpPeer::UdpPeer(const char* address, bool shareable) : m_fd(BoundSocket(SOCK_DGRAM, address, shareable))
{
    m_port = BoundPort(m_fd);
}

UdpPeer::~UdpPeer()
{
    ::close(m_fd);
}

bool UdpPeer::SendTo(std::uint16_t port, std::string_view bytes, const char* to)
{
    return SendTo(Address(to, port), bytes);
}

std::optional<std::string> UdpPeer::Receive(int ms)
{
    sockaddr_in from{};
    return ReceiveFrom(ms, from);
}

// The buffer exceeds the largest UDP payload over IPv4 (65507 bytes), so no datagram is cut. An
// empty datagram gives an empty string, while nullopt means a timeout or an error.
std::optional<std::string> UdpPeer::ReceiveFrom(int ms, sockaddr_in& from)
{
    if (!WaitFor(m_fd, POLLIN, ms))
        return std::nullopt;
    std::string datagram(65536, '\0');
    socklen_t length = sizeof from;
    const ssize_t n =
        ::recvfrom(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0)
        return std::nullopt;
    datagram.resize(static_cast<std::size_t>(n));
    return datagram;
}

bool UdpPeer::SendTo(const sockaddr_in& to, std::string_view bytes)
{
    return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(bytes.size());
}

// The port is free again on return, so open the device on it soon.
std::uint16_t FreeUdpPort()
{
    const int fd = BoundSocket(SOCK_DGRAM, "127.0.0.1");
    const std::uint16_t port = BoundPort(fd);
    ::close(fd);
    return port;
}

} // namespace testsupport
