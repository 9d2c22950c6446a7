/*
 * Checks where the per-user data folder and the executable's folder are found, using environment
 * variables set for the length of a test.
 */
#include "platform/Paths.h"

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

using testsupport::ScopedEnv;

TEST(PathsTest, PerUserFolderFollowsXdgDataHomeAndIsCreated)
{
    // The process id keeps parallel runs apart; removing leftovers first makes the later check
    // prove that the call created the folder.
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
    // With both variables unset there is no base folder, and the result is empty.
    EXPECT_EQ(GetPerUserDataFolder(), "");
}

TEST(PathsTest, ExecutableFolderEndsInSlash)
{
    const std::string folder = GetExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Finding the folder at position 0 means that the path starts with it.
    EXPECT_EQ(GetExecutablePath().rfind(folder, 0), 0u);
}
