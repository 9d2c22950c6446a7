/*
 * Gives tests temporary folders, ways to take a recording folder away under its writers, and
 * guards against hanging on a FIFO. RecordingFolder keeps its folder "rec" inside a TempDir, with
 * "moved" and "removed" beside it, so that changes of place are renames within one parent.
 * ReleaseFifoReader and FifoReaderGuard free a blocked reader by opening the write end briefly;
 * FifoOpenGuard holds both ends instead and collects what is written. The guards run threads that
 * their Stop joins, and the destructors call Stop too.
 */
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
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Opens and closes the write end of the FIFO without waiting: a reader held
// in its open goes on to an empty read. Without a reader the open fails at
// once (ENXIO).
bool OpenWriteEnd(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

TempDir::TempDir()
{
    const fs::path temp = fs::temp_directory_path();
    std::string pattern = (temp / "ostrel-test-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the pattern is the folder's path
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder in " + temp.string());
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
    // mkfifo fails when the name exists, so an old entry goes first. A missing one is no error
    // here.
    fs::remove(path, ec);
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot create a FIFO");
    return path;
}

RecordingFolder::RecordingFolder()
{
    fs::create_directory(m_root.File("rec"));
}

void RecordingFolder::TakeAway(testsupport::TakeAway how, const std::string& path) const
{
    const std::string folder = m_root.File("rec");
    switch (how) {
    case TakeAway::REMOVE_FILE:
        fs::remove(path);
        break;
    case TakeAway::MOVE_FILE:
        // The target lies beside "rec", not in it, so the file vanishes from the recording folder.
        // A file moved there earlier is replaced.
        fs::rename(path, MovedPath());
        break;
    case TakeAway::REMOVE_FOLDER:
        // Away in one step, so that no writer makes a file in it while its
        // files are removed.
        fs::rename(folder, m_root.File("removed"));
        fs::remove_all(m_root.File("removed"));
        break;
    case TakeAway::MOVE_FOLDER:
        fs::rename(folder, MovedPath());
        break;
    }
}

bool RecordingFolder::MakeAgain() const
{
    return fs::create_directory(m_root.File("rec"));
}

void RecordingFolder::PutBack(Back how) const
{
    // Moving back uses up the folder at MovedPath, so a second PutBack needs another move away
    // first; a copy leaves it in place. Both calls throw when they fail, as the copy does on a
    // file that already exists.
    if (how == Back::MOVED)
        fs::rename(MovedPath(), m_root.File("rec"));
    else
        fs::copy(MovedPath(), m_root.File("rec"), fs::copy_options::recursive);
}

void RecordingFolder::CopyBackUpTo(std::size_t bytes) const
{
    const fs::path back = m_root.File("rec");
    // Does nothing when the folder is there, as it is on a later call that goes on with the copy.
    fs::create_directories(back);
    for (const fs::directory_entry& entry : fs::directory_iterator(MovedPath())) {
        const std::string whole = ReadFileText(entry.path().string());
        const fs::path copy = back / entry.path().filename();
        // The size of the copy so far is the place to go on from, so no state is kept between
        // calls. For a file of 10 bytes, a call with 4 writes bytes 0 to 3, then one with 8
        // appends 4 more, and one with 20 the last 2.
        const std::size_t done = fs::exists(copy) ? static_cast<std::size_t>(fs::file_size(copy)) : 0;
        if (done >= std::min(bytes, whole.size()))
            continue;
        std::ofstream out(copy, std::ios::binary | std::ios::app);
        out << whole.substr(done, std::min(bytes, whole.size()) - done);
    }
}

bool RecordingFolder::Exists() const
{
    return fs::exists(m_root.File("rec"));
}

const char* RecordingFolder::Name(testsupport::TakeAway how)
{
    switch (how) {
    case TakeAway::REMOVE_FILE:
        return "file removed";
    case TakeAway::MOVE_FILE:
        return "file moved away";
    case TakeAway::REMOVE_FOLDER:
        return "folder removed";
    case TakeAway::MOVE_FOLDER:
        return "folder moved away";
    }
    return "";
}

bool ReleaseFifoReader(const std::string& path, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Tried before the time is checked, so even with 0 ms there is one attempt.
        if (OpenWriteEnd(path))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FifoReaderGuard::FifoReaderGuard(std::string path) : m_path(std::move(path))
{
    // Started in the body, when every member the thread uses is already initialised.
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            if (OpenWriteEnd(m_path))
                m_released = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

FifoReaderGuard::~FifoReaderGuard()
{
    Stop();
}

bool FifoReaderGuard::Stop()
{
    m_stop = true;
    // The join comes before m_released is read: the flag is not atomic and the thread may write it
    // until it ends. A second Stop finds nothing to join and gives the same answer.
    if (m_thread.joinable())
        m_thread.join();
    return m_released;
}

// What the test's thread and the guard's thread share. The lock covers stop and received while the
// thread runs; path is set before it starts.
struct FifoOpenGuard::State {
    std::string path;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::string received;
    std::thread thread;
};

FifoOpenGuard::FifoOpenGuard(std::string path, int ms) : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.path = std::move(path);
    s.thread = std::thread([&s, ms] {
        // The lock is held except during the waits on wake, so Stop can set its flag only while
        // the thread waits, or after it has ended.
        std::unique_lock<std::mutex> held(s.lock);
        // True means that Stop came within the time: the thread ends without touching the FIFO,
        // and received stays empty.
        if (s.wake.wait_for(held, std::chrono::milliseconds(ms), [&s] { return s.stop; }))
            return;
        ::signal(SIGPIPE, SIG_IGN);
        // The read end opens without waiting, and the write end then too,
        // as a reader is there.
        const int fd = ::open(s.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        // Held open until the end, so a reader's open finds a writer at any time, not just for a
        // moment.
        const int writeFd = ::open(s.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        char chunk[4096];
        for (bool last = false; !last;) {
            // One more read after the stop takes what the writer left.
            last = s.wake.wait_for(held, std::chrono::milliseconds(10), [&s] { return s.stop; });
            ssize_t n;
            // The read end does not block, so an empty FIFO ends this loop rather than holding the
            // thread, and with it the lock.
            while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
                s.received.append(chunk, static_cast<std::size_t>(n));
        }
        if (writeFd >= 0)
            ::close(writeFd);
        ::close(fd);
    });
}

FifoOpenGuard::~FifoOpenGuard()
{
    Stop();
}

std::string FifoOpenGuard::Stop()
{
    {
        // Set under the lock, so the change cannot fall between the thread's check of the flag and
        // its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> held(m_state->lock);
        m_state->stop = true;
    }
    m_state->wake.notify_all();
    // Once joined, the thread no longer writes to received, so it is read without the lock.
    if (m_state->thread.joinable())
        m_state->thread.join();
    return m_state->received;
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
    // m_had tells a variable that was set to an empty value from one that was not set; the first
    // is set again, the second removed.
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
