#pragma once
// The ADCP link's surroundings for the fuzz targets: a serial line whose
// input is what the harness queues (optionally only once the program has
// written, as an instrument answers), a host that records what the link
// hands it, the link opened on such a line, the helpers of a real peer on
// loopback, and a clock that lets such a peer answer in step with the
// program's polls.

#include "core/DataQueue.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzSetup.h"
#include "input/EnsComHost.h"
#include "input/EnsComIO.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fuzzlink {

struct Line {
    std::vector<BYTE> input;
    bool open = false;
    // Bytes that arrive at the first write or break, as an answer.
    std::vector<BYTE> answer;
    std::string written;
};

class FuzzPort final : public ISerialPort {
public:
    explicit FuzzPort(Line& line) : m_line(line) {}
    bool Open(const std::string&) override { return m_line.open = true; }
    bool Close() override
    {
        m_line.open = false;
        return true;
    }
    bool IsOpen() const override { return m_line.open; }
    bool Configure(const SerialLineSettings&) override { return true; }
    bool InputWaiting(DWORD& count) override
    {
        count = static_cast<DWORD>(m_line.input.size());
        return true;
    }
    bool OutputQueued(DWORD& count) override
    {
        count = 0;
        return true;
    }
    int Read(BYTE* buffer, int length) override
    {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), m_line.input.size());
        std::copy_n(m_line.input.begin(), n, buffer);
        m_line.input.erase(m_line.input.begin(), m_line.input.begin() + static_cast<long>(n));
        return static_cast<int>(n);
    }
    int Write(const BYTE* data, int length) override
    {
        m_line.written.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(std::max(length, 0)));
        Answer();
        return length;
    }
    bool PurgeInput() override
    {
        m_line.input.clear();
        return true;
    }
    bool SetBreak(bool on) override
    {
        if (on)
            Answer();
        return true;
    }

private:
    void Answer()
    {
        m_line.input.insert(m_line.input.end(), m_line.answer.begin(), m_line.answer.end());
        m_line.answer.clear();
    }

    Line& m_line;
};

class Host final : public IEnsComHost {
public:
    COptions& Options() { return m_options; }
    const COptions& GetOptions() const override { return m_options; }
    bool IsStopRequested() const override { return false; }
    void AddAdcpLogText(std::string_view) override {}
    void WriteIoLog(std::string_view) override {}
    void SetReceiveTime(double) override {}
    bool IsNmeaRunning() const override { return false; }
    CDataQueue& GetTimeStampQueue() override { return m_queue; }
    void SetInstrumentMatrix(std::span<const double, 16> matrix) override
    {
        std::copy(matrix.begin(), matrix.end(), m_matrix.begin());
        ++m_matrixCount;
    }
    void SetHaveInstrumentMatrix(bool have) override { m_haveMatrix = have; }

    std::array<double, 16> m_matrix{};
    int m_matrixCount = 0;
    bool m_haveMatrix = false;

private:
    // Before the options, which list the serial ports when made.
    struct PortsListed {
        PortsListed() { fuzzsetup::ListSerialPortsOnce(); }
    } m_portsListed;
    COptions m_options;
    CDataQueue m_queue;
};

// The link opened as a serial port on a fake line, with room for 8192 bytes
// each way; `answer` arrives at the program's first write or break.
struct SerialLink {
    Line line;
    CEnsComIO link;

    explicit SerialLink(IEnsComHost& host, std::string_view answer = {})
        : link(&host, std::make_unique<FuzzPort>(line))
    {
        line.answer.assign(answer.begin(), answer.end());
        SerialPortSettings settings;
        settings.m_strPortName = "/dev/fuzz";
        settings.m_dwInQueue = settings.m_dwOutQueue = 8192;
        if (!link.OpenSerial(&settings))
            std::abort();
    }
};

// --- A peer on loopback ---

// Polls `condition` for up to 5 s of real time: at first by only yielding,
// since what it waits for on loopback takes microseconds.
inline bool WaitFor(const auto& condition)
{
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::seconds(5))
            return false;
        if (waited < std::chrono::milliseconds(1))
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
}

inline sockaddr_in Loopback(WORD port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

inline WORD LocalPort(int fd)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0 || a.sin_family != AF_INET)
        return 0;
    return ntohs(a.sin_port);
}

inline WORD RemotePort(int fd)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0 || a.sin_family != AF_INET)
        return 0;
    return ntohs(a.sin_port);
}

// A connect that the fuzzer's alarm signal cuts short goes on by itself.
inline bool Connect(int fd, const sockaddr_in& to)
{
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return true;
    int error = errno;
    if (error == EINTR || error == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int ready = 0;
        while ((ready = ::poll(&p, 1, 5000)) < 0 && errno == EINTR) {
        }
        socklen_t length = sizeof error;
        if (ready != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = ETIMEDOUT;
    }
    if (error != 0)
        std::fprintf(stderr, "connect to port %u: %s\n", static_cast<unsigned>(ntohs(to.sin_port)),
                     std::strerror(error));
    return error == 0;
}

// A listening TCP socket on a loopback port the system chooses, and the
// connection it accepts.
inline int Listen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in any = Loopback(0);
    fuzzcheck::Require(fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0 &&
                       ::listen(fd, 4) == 0);
    return fd;
}

// The harness's end sends each block at once: Nagle's rule would hold a
// small one back until the program's delayed acknowledgement of the last.
inline void SendAtOnce(int fd)
{
    const int on = 1;
    fuzzcheck::Require(::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0);
}

// The next connection within `ms`, sending at once, or -1.
inline int Accept(int listener, int ms)
{
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1)
        return -1;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        SendAtOnce(fd);
    return fd;
}

// Sends the bytes whole over a stream socket, through the fuzzer's alarm
// signal.
inline void SendAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t sent = ::send(fd, p + done, size - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        fuzzcheck::Require(sent > 0);
        done += static_cast<std::size_t>(sent);
    }
}

// Everything waiting on a stream socket, without waiting.
inline std::string ReceiveWaiting(int fd)
{
    std::string got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return got;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

// What a stream socket of this process has been given to send in all, what
// it has received in all (read or not), and what waits to be read. Over
// loopback bytes arrive at once but are acknowledged late (the delayed
// acknowledgement): what arrived is told by the counts of both ends.
inline std::uint64_t Written(int fd)
{
    // Unacknowledged first: an acknowledgement in between then only makes
    // the sum larger than the truth, never smaller.
    int unacknowledged = 0;
    fuzzcheck::Require(::ioctl(fd, SIOCOUTQ, &unacknowledged) == 0);
    tcp_info info{};
    socklen_t length = sizeof info;
    fuzzcheck::Require(::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0);
    return info.tcpi_bytes_acked + static_cast<std::uint64_t>(unacknowledged);
}

inline std::uint64_t Received(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    fuzzcheck::Require(::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0);
    return info.tcpi_bytes_received;
}

inline int Unread(int fd)
{
    int n = 0;
    fuzzcheck::Require(::ioctl(fd, FIONREAD, &n) == 0);
    return n;
}

// The program's end of a loopback connection whose other end the harness
// holds: this process's stream socket bound to `localPort` and connected to
// `remotePort`.
inline int OwnSocket(WORD localPort, WORD remotePort)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long fd = std::strtol(name.c_str(), &end, 10);
        int type = 0;
        socklen_t length = sizeof type;
        if (*end != 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
            type != SOCK_STREAM)
            continue;
        if (LocalPort(static_cast<int>(fd)) == localPort && RemotePort(static_cast<int>(fd)) == remotePort)
            return static_cast<int>(fd);
    }
    return -1;
}

// One way of a loopback connection between two sockets of this process,
// made before anything was sent that way: the counts of the two ends differ
// by what the connection's set-up left in them.
class Way {
public:
    Way(int from, int to) : m_from(from), m_to(to), m_bias(Written(from) - Received(to)) {}

    // Until everything the sending end was given has arrived at the other.
    bool Arrived() const
    {
        return WaitFor([&] { return Received(m_to) + m_bias == Written(m_from); });
    }
    // The same, and read from the receiving end: by the program's reader,
    // which takes bytes into its device under the lock that the device's
    // reads take, so that the program's next read finds them.
    bool Delivered() const
    {
        return WaitFor([&] { return Received(m_to) + m_bias == Written(m_from) && Unread(m_to) == 0; });
    }

private:
    int m_from;
    int m_to;
    std::uint64_t m_bias;
};

// A clock for a program that polls a peer on loopback from the harness's
// thread. There every sleep first runs `step`, which lets the peer act and
// sees that everything it sent has reached the program; while it reports
// that something came since the last sleep, the sleep passes no time and
// the program reads again. A sleep after which nothing came moves the
// clock on by a minute, so that the program's drains and time-outs end
// only when it has read all there is, and then at once. The waits of the
// program's other threads (its socket readers) block for a thousandth of
// their time and pass none.
class StepClock final : public IClock {
public:
    explicit StepClock(std::function<bool()> step)
        : m_step(std::move(step)), m_thread(std::this_thread::get_id()), m_previous(SetClock(this))
    {
    }
    ~StepClock() override { SetClock(m_previous); }
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;

    std::int64_t WallMs() override { return 1'709'640'000'000 + m_ms.load(); }
    std::int64_t MonotonicMs() override { return 1'000'000 + m_ms.load(); }
    std::chrono::nanoseconds RealWait(DWORD ms) override
    {
        if (std::this_thread::get_id() != m_thread)
            return std::chrono::microseconds(ms);
        // A wait of no time is a poll of the program's own, not a sleep.
        m_bIdle = ms == 0 || !m_step();
        return std::chrono::nanoseconds(0);
    }
    void WaitTimedOut(DWORD ms) override
    {
        if (ms != 0 && ms != INFINITE && std::this_thread::get_id() == m_thread && m_bIdle)
            m_ms += kIdleStepMs;
    }

private:
    static constexpr std::int64_t kIdleStepMs = 60'000;

    std::function<bool()> m_step;
    std::thread::id m_thread;
    IClock* m_previous;
    std::atomic<std::int64_t> m_ms{0};
    bool m_bIdle = false;
};

} // namespace fuzzlink
