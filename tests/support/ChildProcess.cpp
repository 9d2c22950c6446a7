/*
 * Runs a function in a forked child and carries its text back through a pipe, under one deadline
 * for the whole transfer. The parent reads until the child closes its end, then kills it if it is
 * late, and reaps it in either case. A second helper lets a root process give up its override of
 * file permissions.
 */
#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <linux/capability.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

void WriteAll(int fd, const std::string& text)
{
    // A pipe may take only part of the text at a time, so writing resumes at `done`.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

std::optional<std::string> RunInChild(const std::function<std::string()>& body, std::chrono::seconds limit)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        int code = 0;
        try {
            WriteAll(fds[1], body());
        } catch (...) {
            // A nonzero exit code makes the parent discard text already received.
            code = 2;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string text;
    const auto until = std::chrono::steady_clock::now() + limit;
    bool inTime = true;
    for (;;) {
        // Recomputed each round, so a child that keeps sending small pieces cannot extend the
        // limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            inTime = false;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            inTime = false;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the pipe, reached once the child's end is closed.
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (!inTime)
        ::kill(pid, SIGKILL);
    int status = 0;
    // Waiting comes after reading: a child with more text than the pipe holds could not exit
    // before it is drained.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!inTime || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

bool MeetFilePermissions()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 passes the capabilities as two 32-bit words; both bits cleared below are in the
    // first.
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const std::uint32_t passOver = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~passOver;
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace testsupport
