// Built into every test program: its tests run in the home its main made,
// not in the user's, and everything they make goes into that home.

#include "tests/support/TestHome.h"
#include "options/OptionHost.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <csignal>
#include <set>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().string());
    return names;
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
    EXPECT_TRUE(fs::equivalent(fs::path(home).parent_path(), testsupport::CallerTemp())) << home;
    EXPECT_EQ(fs::path(home).filename().string().rfind("ostrel-home-", 0), 0u) << home;
}

TEST(TestHomeTest, EveryPerUserFolderAndFileIsInsideTheHome)
{
    const std::string home = Variable("HOME");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        EXPECT_TRUE(Inside(Variable(name), home)) << name << "=" << Variable(name);
    EXPECT_TRUE(Inside(fs::temp_directory_path().string(), home)) << fs::temp_directory_path();
    const testsupport::TempDir folder;
    EXPECT_TRUE(Inside(folder.Path(), home)) << folder.Path();
    EXPECT_TRUE(Inside(GetPerUserDataFolder(), home)) << GetPerUserDataFolder();
    EXPECT_TRUE(Inside(GetRegistryFilePath(), home)) << GetRegistryFilePath();
    EXPECT_EQ(GetHomeFolder(), home + "/");
    // The caller's serial-port map is not the tests'.
    EXPECT_EQ(std::getenv("OSTREL_SERIAL_PORTS"), nullptr);
}

// Qt uses a runtime folder only when it is its user's alone, and otherwise
// falls back to one in the temporary folder shared by every program.
TEST(TestHomeTest, TheRuntimeFolderIsTheUsersAlone)
{
    struct stat st {};
    ASSERT_EQ(::stat(Variable("XDG_RUNTIME_DIR").c_str(), &st), 0) << Variable("XDG_RUNTIME_DIR");
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A program killed midway runs no destructor: what its tests made stays,
// and must lie inside the one home it leaves; a file system a test mounted
// (as root) goes with the program and does not hold that home.
TEST(TestHomeTest, AProgramKilledMidwayLeavesOnlyItsHome)
{
    const fs::path temp = fs::temp_directory_path();
    const std::set<std::string> before = Entries(temp);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeEnds[0]);
        const auto home = testsupport::TestHome::Make();
        if (!home)
            ::_exit(1);
        const testsupport::TempDir folder;
        folder.Write("made", "by a test");
        const testsupport::SmallFileSystem disk(1u << 20);
        const std::string made = home->Path() + "\n" + folder.Path();
        if (::write(pipeEnds[1], made.data(), made.size()) != static_cast<ssize_t>(made.size()))
            ::_exit(1);
        ::raise(SIGKILL);
    }
    ::close(pipeEnds[1]);
    std::string made;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        made.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const std::string childHome = made.substr(0, made.find('\n'));
    const std::string childFolder = made.substr(made.find('\n') + 1);
    std::set<std::string> left = Entries(temp);
    for (const std::string& name : before)
        left.erase(name);
    EXPECT_EQ(left, std::set<std::string>{childHome});
    EXPECT_TRUE(Inside(childFolder, childHome)) << childFolder;
    EXPECT_EQ(testsupport::ReadFileText(childFolder + "/made"), "by a test");
    EXPECT_EQ(testsupport::ReadFileText("/proc/self/mounts").find(childHome), std::string::npos);
    for (const std::string& path : left) {
        std::error_code error;
        fs::remove_all(path, error);
        EXPECT_FALSE(error) << path << ": " << error.message();
    }
}
