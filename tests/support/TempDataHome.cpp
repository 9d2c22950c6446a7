/*
 * Changes environment variables for a scope and puts them back afterwards. TempDataHome makes a
 * unique folder and holds a ScopedEnv that points XDG_DATA_HOME at it.
 */
#include "tests/support/TempDataHome.h"

#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testsupport {

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    if (const char* old = std::getenv(name))
        m_old = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

TempDataHome::TempDataHome()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostrel-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer with its
    // own terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
    m_env.emplace("XDG_DATA_HOME", m_path.c_str());
}

TempDataHome::~TempDataHome()
{
    // The variable goes back first, so it never names a folder already removed.
    m_env.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDataHome::DataFolder() const
{
    return m_path + "/" + MAKER_FOLDER_NAME + "/" + PROGRAM_FOLDER_NAME + "/";
}

} // namespace testsupport
