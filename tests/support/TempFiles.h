#pragma once
// Temporary folders and files for tests, and scoped environment variables.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

// The whole file at `path`; empty when it does not exist.
std::string ReadFileText(const std::string& path);

// Lets a reader held in the open of the FIFO at `path`, which waits for a
// writer, go on to an empty read: opens and closes the write end without
// waiting, trying for up to `ms` ms. Whether a reader was there. For tests
// whose code should never wait there, so that they fail instead of hanging.
bool ReleaseFifoReader(const std::string& path, int ms = 1000);

// While it lives, a thread of its own lets go any reader held in the open of
// the FIFO at `path`, as ReleaseFifoReader does, so that a test of code that
// should never wait there fails instead of hanging. Made before the call it
// guards; it must go before the FIFO's folder.
class FifoReaderGuard {
public:
    explicit FifoReaderGuard(std::string path);
    ~FifoReaderGuard();
    FifoReaderGuard(const FifoReaderGuard&) = delete;
    FifoReaderGuard& operator=(const FifoReaderGuard&) = delete;

    // Ends the watch; whether a reader had waited in the open and was let go.
    bool Stop();

private:
    std::string m_path;
    std::atomic<bool> m_stop{false};
    bool m_released = false;
    std::thread m_thread;
};

// Guards a test whose code should never wait in an open of the FIFO at
// `path`, which waits for the other end, so that it fails instead of
// hanging: unless the guard goes first, after `ms` ms a thread holds both
// ends (opened without waiting), which releases an open of either, and
// empties the FIFO until the guard goes. A write to the FIFO after that
// fails (SIGPIPE is then ignored) rather than ending the test program. It
// must go before the FIFO's folder.
class FifoOpenGuard {
public:
    explicit FifoOpenGuard(std::string path, int ms = 3000);
    ~FifoOpenGuard();
    FifoOpenGuard(const FifoOpenGuard&) = delete;
    FifoOpenGuard& operator=(const FifoOpenGuard&) = delete;

    // Ends the watch; the bytes that were written into the FIFO.
    std::string Stop();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A fresh folder in the temporary folder (TMPDIR), removed with its contents
// when the object goes. In a test program that is a folder of its home
// (TestHome.h), so that a program killed midway leaves none beside it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing '/'.
    const std::string& Path() const { return m_path; }
    // The folder with a trailing '/', as the program joins directories.
    std::string Dir() const { return m_path + "/"; }
    // The path of a file in the folder.
    std::string File(const std::string& name) const;
    // Writes the bytes exactly as given; returns the file's path.
    std::string Write(const std::string& name, std::string_view bytes) const;
    // The whole file; empty when it does not exist.
    std::string Read(const std::string& name) const;
    // A FIFO (a named pipe) in place of whatever the name held; its path.
    std::string Fifo(const std::string& name) const;
    // The names of the files and folders in the folder, sorted.
    std::vector<std::string> FileNames() const;

private:
    std::string m_path;
};

// What a user does to a recording under its writers.
enum class TakeAway { REMOVE_FILE, MOVE_FILE, REMOVE_FOLDER, MOVE_FOLDER };

// A recording folder that a test takes away while it is written: one file
// in it, or the folder itself, removed or moved elsewhere; a folder can be
// made again. It lies in a fresh temporary folder of its own.
class RecordingFolder {
public:
    RecordingFolder();

    // With a trailing '/', as the program joins directories.
    std::string Dir() const { return m_root.File("rec") + "/"; }
    // Takes the file at `path` (a file of the folder) or the folder away.
    void TakeAway(TakeAway how, const std::string& path) const;
    // Makes the folder again; false when something had made it already.
    bool MakeAgain() const;
    // Puts a folder moved away back at its place: the same folder moved
    // back, or a copy of it (the moved one stays where it went).
    enum class Back { MOVED, COPIED };
    void PutBack(Back how) const;
    // Copies the folder moved away back to its place as a copy in pieces
    // does: of each file its first `bytes` (all of it when shorter); a later
    // call goes on where the last one stopped.
    void CopyBackUpTo(std::size_t bytes) const;
    bool Exists() const;
    // Where a moved file or folder went.
    std::string MovedPath() const { return m_root.File("moved"); }

    static bool TakesFolder(testsupport::TakeAway how)
    {
        return how == TakeAway::REMOVE_FOLDER || how == TakeAway::MOVE_FOLDER;
    }
    static const char* Name(testsupport::TakeAway how);

private:
    TempDir m_root;
};

// Sets (or, with a null value, removes) an environment variable for the
// object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace testsupport
