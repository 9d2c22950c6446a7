/*
 * Opens a raw pseudo-terminal and publishes its slave end under a symbolic link, playing the far
 * end through the master. Send and Receive work on the non-blocking master in short polls up to a
 * deadline, while the two waits ask the slave's input queue how far the program has read. Unplug
 * and Plug swap the descriptors behind an unchanged link path; m_master below zero marks the
 * unplugged state.
 */
#include "tests/support/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace testsupport {

PtyPair::PtyPair()
{
    m_linkPath = m_dir.File("line");
    OpenLine();
}

void PtyPair::OpenLine()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    std::error_code error;
    std::filesystem::create_symlink(name, m_linkPath, error);
    if (error) {
        ::close(m_slave);
        ::close(m_master);
        // A failed Plug leaves an object whose destructor still runs: the reset keeps it from
        // closing these descriptors a second time.
        m_slave = m_master = -1;
        throw std::runtime_error("cannot link the pseudo-terminal: " + error.message());
    }
    // Raw from the start, so nothing sent before the program configures the
    // line is echoed or altered.
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    Unplug();
}

void PtyPair::Unplug()
{
    if (m_master < 0)
        return;
    // The name goes first, so that nothing opens the number once it is free.
    std::error_code error;
    // The error-code form reports a failure instead of throwing, which matters because the
    // destructor comes through here.
    std::filesystem::remove(m_linkPath, error);
    ::close(m_slave);
    ::close(m_master);
    m_slave = m_master = -1;
}

void PtyPair::Plug()
{
    if (m_master < 0)
        OpenLine();
}

bool PtyPair::Send(std::string_view bytes)
{
    std::size_t sent = 0;
    // One deadline covers the whole call, but it is looked at only after a write that moved
    // nothing, so steady progress may run past it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd p{m_master, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return true;
}

std::string PtyPair::Receive(std::size_t count, int ms)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buffer[4096];
    // The result can be longer than `count`, since a read takes whatever is there up to the
    // buffer's size, and shorter when time runs out.
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    return got;
}

bool PtyPair::WaitQueuedForProgram(std::size_t count, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int queued = 0;
        // The queue belongs to the terminal, not to a descriptor, so the helper's own slave shows
        // what the program has yet to read.
        if (::ioctl(m_slave, TIOCINQ, &queued) == 0 && static_cast<std::size_t>(queued) >= count)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool PtyPair::WaitReadByProgram(int ms)
{
    // Bytes on their way between the two ends are not yet counted as
    // queued: the queue must stay empty a while.
    constexpr auto kSettled = std::chrono::milliseconds(50);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    auto emptySince = std::chrono::steady_clock::now();
    bool empty = false;
    for (;;) {
        int queued = 0;
        const auto now = std::chrono::steady_clock::now();
        // Each non-empty sight restarts the settling time, so `ms` has to leave room for those 50
        // ms after the last read.
        if (::ioctl(m_slave, TIOCINQ, &queued) == 0 && queued == 0) {
            if (!empty)
                emptySince = now;
            empty = true;
            if (now - emptySince >= kSettled)
                return true;
        } else {
            empty = false;
        }
        if (now > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// m_dir is declared first, so it exists when m_registry takes a path inside it and outlives both
// variables.
ScopedSerialPortMap::ScopedSerialPortMap(const std::string& map)
    : m_registry("OSTREL_REGISTRY_FILE", m_dir.File("Registry.ini").c_str()), m_map("OSTREL_SERIAL_PORTS", map.c_str())
{
}

// MISSING matches neither branch: the path is returned with nothing made there.
std::string MakeUnopenableDevice(const TempDir& dir, const UnopenableDevice& device, const std::string& name)
{
    const std::string path = dir.File(name);
    if (device.kind == UnopenableDevice::FOLDER)
        std::filesystem::create_directory(path);
    else if (device.kind == UnopenableDevice::PLAIN_FILE)
        dir.Write(name, "not a line");
    return path;
}

} // namespace testsupport
