#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace

TEST(PathsTest, PerUserFolderFollowsXdgDataHomeAndIsCreated)
{
    const fs::path root = fs::temp_directory_path() / ("ostrel-paths-" + std::to_string(getpid()));
    fs::remove_all(root);
    ScopedEnv xdg("XDG_DATA_HOME", root.c_str());
    const std::string folder = GetPerUserDataFolder();
    EXPECT_EQ(folder, root.string() + "/Halvorn Kv Instruments/Ostrel/");
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove_all(root);
}

TEST(PathsTest, PerUserFolderFallsBackToHome)
{
    const fs::path home = fs::temp_directory_path() / ("ostrel-home-" + std::to_string(getpid()));
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv h("HOME", home.c_str());
    EXPECT_EQ(GetPerUserDataFolder(), home.string() + "/.local/share/Halvorn Kv Instruments/Ostrel/");
    fs::remove_all(home);
    ScopedEnv none("HOME", nullptr);
    EXPECT_EQ(GetPerUserDataFolder(), "");
}

TEST(PathsTest, ExecutableFolderEndsInSlash)
{
    const std::string folder = GetExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(GetExecutablePath().rfind(folder, 0), 0u);
}
