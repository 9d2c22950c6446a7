/*
 * Makes writes fail for lack of space in two independent ways. ScopedFileSizeLimit lowers this
 * process's file size limit and restores it at the end; SmallFileSystem mounts a small tmpfs over
 * a temporary folder, where Fill uses up the space with a filler file and MakeRoom deletes it
 * again.
 */
#include "tests/support/FullDisk.h"

#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testsupport {

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Saved before Set lowers it. Only the soft limit is changed, so it can be raised again
    // without privileges.
    m_oldSoft = limit.rlim_cur;
    // Crossing the limit otherwise ends the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    Set(bytes);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_oldSoft;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Put back after the limit is restored, so the signal stays ignored while the low limit still
    // holds.
    std::signal(SIGXFSZ, m_oldHandler);
}

void ScopedFileSizeLimit::Set(std::uint64_t bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void ScopedFileSizeLimit::Lift()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Goes up to the hard limit, not to the saved soft limit, which the destructor restores.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

SmallFileSystem::SmallFileSystem(std::uint64_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", m_dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        // Mounting needs privileges the process may lack, so a failure is kept as text for the
        // test and does not throw.
        m_strFailure = std::string("cannot mount a small file system: ") + std::strerror(errno);
        return;
    }
    m_bMounted = true;
    m_strFiller = m_dir.File(".filler");
}

SmallFileSystem::~SmallFileSystem()
{
    // Unmounted before the folder goes: its files go with the file system.
    if (m_bMounted)
        ::umount2(m_dir.Path().c_str(), MNT_DETACH);
}

std::uint64_t SmallFileSystem::FreeBytes() const
{
    struct statvfs st{};
    if (::statvfs(m_dir.Path().c_str(), &st) != 0)
        return 0;
    // Available blocks are counted in fragments: 16 blocks of 4096 bytes are 65536 bytes free.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

bool SmallFileSystem::Fill(std::uint64_t leave)
{
    if (!m_bMounted)
        return false;
    // Appending lets a later Fill extend the same filler, so one MakeRoom frees everything.
    const int fd = ::open(m_strFiller.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const char block[4096] = {};
    while (FreeBytes() > leave) {
        // The free space is read again for each block, since a file takes space in whole pages.
        // With 12288 bytes free and 4096 to leave, two blocks of 4096 are written.
        const std::uint64_t room = FreeBytes() - leave;
        const std::size_t n = room < sizeof block ? static_cast<std::size_t>(room) : sizeof block;
        // Running out of space ends the filling normally and still returns true.
        if (::write(fd, block, n) <= 0)
            break;
    }
    ::close(fd);
    return true;
}

void SmallFileSystem::MakeRoom()
{
    std::error_code error;
    // The error code keeps a filler that does not exist from throwing.
    std::filesystem::remove(m_strFiller, error);
}

} // namespace testsupport
