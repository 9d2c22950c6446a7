#include "tests/support/TempFiles.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "ostrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string TempDir::File(const std::string& name) const
{
    return m_path + "/" + name;
}

std::string TempDir::Write(const std::string& name, std::string_view bytes) const
{
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempDir::Fifo(const std::string& name) const
{
    const std::string path = File(name);
    std::error_code ec;
    fs::remove(path, ec);
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot create a FIFO");
    return path;
}

bool ReleaseFifoReader(const std::string& path, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Without a reader the open fails at once (ENXIO).
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct FifoOpenGuard::State {
    std::string path;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

FifoOpenGuard::FifoOpenGuard(std::string path, int ms) : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.path = std::move(path);
    s.thread = std::thread([&s, ms] {
        std::unique_lock<std::mutex> held(s.lock);
        if (s.wake.wait_for(held, std::chrono::milliseconds(ms), [&s] { return s.stop; }))
            return;
        ::signal(SIGPIPE, SIG_IGN);
        // The read end opens without waiting, and the write end then too,
        // as a reader is there.
        const int fd = ::open(s.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        const int writeFd = ::open(s.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        char sink[4096];
        while (!s.wake.wait_for(held, std::chrono::milliseconds(10), [&s] { return s.stop; }))
            while (::read(fd, sink, sizeof sink) > 0) {
            }
        if (writeFd >= 0)
            ::close(writeFd);
        ::close(fd);
    });
}

FifoOpenGuard::~FifoOpenGuard()
{
    {
        std::lock_guard<std::mutex> held(m_state->lock);
        m_state->stop = true;
    }
    m_state->wake.notify_all();
    m_state->thread.join();
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempDir::Read(const std::string& name) const
{
    return ReadFileText(File(name));
}

std::vector<std::string> TempDir::FileNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    if (const char* old = std::getenv(name))
        m_old = old, m_had = true;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

} // namespace testsupport
