#include "tests/support/TestHome.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Function statics: a fuzz process makes its home while its static objects
// are made.
std::string& CallerHomeText()
{
    static std::string home;
    return home;
}

std::string& CallerTempText()
{
    static std::string temp;
    return temp;
}

// The mode is set apart from mkdir, which the umask would narrow.
bool MakeFolder(const std::string& path, mode_t mode)
{
    return (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) && ::chmod(path.c_str(), mode) == 0;
}

// A file system a test mounts as root (FullDisk.h) lies in the home: in a
// mount namespace of the program's own it goes with the program however it
// ends, instead of holding the home. Done while the program has one thread.
void KeepMountsToTheProgram()
{
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

} // namespace

TestHome::TestHome(const std::string& prefix)
{
    const fs::path temp = fs::temp_directory_path();
    std::string pattern = (temp / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make the test program's home in " + temp.string());
    m_path = fs::absolute(pattern).string();
    m_owner = getpid();
    // Others may pass through to a folder a test opens to them (a user the
    // test switches to runs a program from one), but not list the home.
    const mode_t passThrough = S_IRWXU | S_IXGRP | S_IXOTH;
    // Qt takes a runtime folder only when it is its user's alone.
    if (::chmod(m_path.c_str(), passThrough) != 0 || !MakeFolder(m_path + "/runtime", S_IRWXU) ||
        !MakeFolder(m_path + "/tmp", passThrough)) {
        Remove();
        throw std::runtime_error("cannot make the folders of the test program's home " + m_path);
    }
    KeepMountsToTheProgram();
    CallerHomeText() = std::getenv("HOME") ? std::getenv("HOME") : "";
    CallerTempText() = temp.string();
    setenv("HOME", m_path.c_str(), 1);
    setenv("XDG_DATA_HOME", (m_path + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_path + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_path + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_path + "/runtime").c_str(), 1);
    setenv("TMPDIR", (m_path + "/tmp").c_str(), 1);
    // Either would lead the program to the caller's own settings or ports.
    unsetenv("OSTREL_REGISTRY_FILE");
    unsetenv("OSTREL_SERIAL_PORTS");
}

TestHome::~TestHome()
{
    // A forked child that returns through here leaves the folder to its parent.
    if (getpid() == m_owner)
        Remove();
}

void TestHome::Remove()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::unique_ptr<TestHome> TestHome::Make(const std::string& prefix)
{
    try {
        return std::make_unique<TestHome>(prefix);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return nullptr;
    }
}

const std::string& CallerHome()
{
    return CallerHomeText();
}

const std::string& CallerTemp()
{
    return CallerTempText();
}

} // namespace testsupport
