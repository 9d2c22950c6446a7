#pragma once
// Two ways for a test to run out of disk space while a writer writes.
//
// ScopedFileSizeLimit needs nothing: for its lifetime no file of the process
// grows past a size (the write that crosses it is cut short, the next one
// fails), as a full disk treats a writer. SmallFileSystem is a real small
// file system (tmpfs, which needs root) that the test fills and empties; a
// test skips when it cannot be mounted.

#include "tests/support/TempFiles.h"

#include <cstdint>
#include <string>

namespace testsupport {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // Moves the limit; Lift removes it again before the object goes.
    void Set(std::uint64_t bytes);
    void Lift();

private:
    std::uint64_t m_oldSoft;
    void (*m_oldHandler)(int);
};

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool IsMounted() const { return m_bMounted; }
    // Why it is not mounted.
    const std::string& Failure() const { return m_strFailure; }
    // The folder on the small file system, with a trailing '/'.
    std::string Dir() const { return m_dir.Dir(); }
    // Takes all the space still free, but `leave` bytes, with a file of its own.
    bool Fill(std::uint64_t leave = 0);
    // Gives back the space Fill took.
    void MakeRoom();
    std::uint64_t FreeBytes() const;

private:
    TempDir m_dir;
    bool m_bMounted = false;
    std::string m_strFailure;
    std::string m_strFiller;
};

} // namespace testsupport
