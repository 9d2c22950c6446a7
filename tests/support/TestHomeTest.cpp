// Built into every test program: its tests run in the home its main made,
// not in the user's.

#include "tests/support/TestHome.h"
#include "options/OptionHost.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Inside(const std::string& path, const std::string& folder)
{
    return path.rfind(folder + "/", 0) == 0;
}

} // namespace

TEST(TestHomeTest, TheHomeIsAFreshTemporaryFolderAndNotTheUsers)
{
    const std::string home = Variable("HOME");
    ASSERT_FALSE(home.empty());
    EXPECT_NE(home, testsupport::CallerHome());
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir) {
        EXPECT_NE(fs::weakly_canonical(home), fs::weakly_canonical(account->pw_dir));
    }
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_TRUE(fs::equivalent(fs::path(home).parent_path(), fs::temp_directory_path())) << home;
    EXPECT_EQ(fs::path(home).filename().string().rfind("ostrel-home-", 0), 0u) << home;
}

TEST(TestHomeTest, EveryPerUserFolderAndFileIsInsideTheHome)
{
    const std::string home = Variable("HOME");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        EXPECT_TRUE(Inside(Variable(name), home)) << name << "=" << Variable(name);
    EXPECT_TRUE(Inside(GetPerUserDataFolder(), home)) << GetPerUserDataFolder();
    EXPECT_TRUE(Inside(GetRegistryFilePath(), home)) << GetRegistryFilePath();
    EXPECT_EQ(GetHomeFolder(), home + "/");
    // The caller's serial-port map is not the tests'.
    EXPECT_EQ(std::getenv("OSTREL_SERIAL_PORTS"), nullptr);
}
