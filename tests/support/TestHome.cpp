#include "tests/support/TestHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

std::string g_callerHome;

} // namespace

TestHome::TestHome()
{
    if (const char* home = std::getenv("HOME"))
        g_callerHome = home;
    std::string pattern = (fs::temp_directory_path() / "ostrel-home-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make the test program's home in " + fs::temp_directory_path().string());
    m_path = fs::absolute(pattern).string();
    m_owner = getpid();
    setenv("HOME", m_path.c_str(), 1);
    setenv("XDG_DATA_HOME", (m_path + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_path + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_path + "/.cache").c_str(), 1);
    // Either would lead the program to the caller's own settings or ports.
    unsetenv("OSTREL_REGISTRY_FILE");
    unsetenv("OSTREL_SERIAL_PORTS");
}

TestHome::~TestHome()
{
    // A forked child that returns through here leaves the folder to its parent.
    if (getpid() != m_owner)
        return;
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::unique_ptr<TestHome> TestHome::Make()
{
    try {
        return std::make_unique<TestHome>();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return nullptr;
    }
}

const std::string& CallerHome()
{
    return g_callerHome;
}

} // namespace testsupport
