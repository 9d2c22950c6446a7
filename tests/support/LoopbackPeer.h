#pragma once
// Real peers on the loopback interface for the network devices: TCP clients
// and listeners and UDP endpoints, on ports the system chooses. Addresses
// are dotted IPv4 texts; any 127.x.y.z address reaches this computer, which
// lets a test play a second host.

#include "core/IOSocket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// Open descriptors of this process (entries of /proc/self/fd).
int CountOpenDescriptors();
// Whether a descriptor of this process holds the file now at `path`.
bool HoldsFileOpen(const std::string& path);

// Polls `condition` every `poll` until it holds or `ms` pass (real time).
bool WaitUntil(const std::function<bool()>& condition, int ms = 5000,
               std::chrono::microseconds poll = std::chrono::milliseconds(5));

// Settings of a device on loopback, with a 1000 ms connect wait.
CIOSocketSettings LoopbackSettings(int connectionType, int serviceType, const std::string& host, std::uint16_t port,
                                   bool raw, CEvent* stopEvent = nullptr, CEvent* threadsEndedEvent = nullptr);

// Reads from a device until `count` bytes came or `ms` passed, in reads of
// at most `readSize` bytes.
std::string ReadFromDevice(CIODevice& device, std::size_t count, int ms = 3000, int readSize = 4096);

class TcpPeer {
public:
    // Connects to `port` on 127.0.0.1 from `fromAddress`; a receive buffer
    // size > 0 is set before connecting. Not connected on failure.
    static TcpPeer Connect(std::uint16_t port, const char* fromAddress = "127.0.0.1", int receiveBuffer = 0);

    TcpPeer() = default;
    explicit TcpPeer(int fd) : m_fd(fd) {}
    ~TcpPeer() { Close(); }
    TcpPeer(TcpPeer&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    TcpPeer& operator=(TcpPeer&& other) noexcept;
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    bool IsConnected() const { return m_fd >= 0; }
    // Acknowledges what arrives at once for a while, as an instrument's own
    // stack does: a delayed acknowledgement would hold back the program's
    // next small write (its carriage return after a command) by some 40 ms.
    void AcknowledgeAtOnce();
    bool Send(std::string_view bytes);
    // Waits up to `ms` until `count` bytes came, or the peer closed.
    std::string Receive(std::size_t count, int ms = 3000);
    // True once the other side has closed the connection (within `ms`).
    bool WaitClosedByOtherSide(int ms = 3000);
    void Close();
    // Closes with a reset instead of an orderly close.
    void Abort();

private:
    int m_fd = -1;
};

class TcpListener {
public:
    explicit TcpListener(int backlog = 16);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    std::uint16_t Port() const { return m_port; }
    // The next connection within `ms`, or a peer that is not connected.
    TcpPeer Accept(int ms = 3000);

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// A port on 127.0.0.1 where nothing listens: connects to it are refused.
// The port stays bound, so nothing else takes it meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// A UDP port on 127.0.0.1 that was free a moment ago, for a device that
// must be given its port before it opens.
std::uint16_t FreeUdpPort();

class UdpPeer {
public:
    // Bound to a port the system chooses on `address`. A shareable peer lets
    // a socket of the program bind the any-address on the same port (both
    // reuse the address), as a device and its instrument on one computer.
    explicit UdpPeer(const char* address = "127.0.0.1", bool shareable = false);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    std::uint16_t Port() const { return m_port; }
    bool SendTo(std::uint16_t port, std::string_view bytes, const char* to = "127.0.0.1");
    // The next datagram within `ms`.
    std::optional<std::string> Receive(int ms = 3000);
    // The same with its sender.
    std::optional<std::string> ReceiveFrom(int ms, sockaddr_in& from);
    bool SendTo(const sockaddr_in& to, std::string_view bytes);

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

} // namespace testsupport
