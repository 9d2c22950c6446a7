#include "platform/Process.h"

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

using testsupport::TempDir;

namespace {

// The file's text once the started program wrote it; empty after 5 s.
std::string WaitForFile(const TempDir& dir, const std::string& name)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        const std::string text = dir.Read(name);
        if (!text.empty() && text.back() == '\n')
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

} // namespace

TEST(ProcessTest, ArgumentsReachTheProgramUninterpreted)
{
    TempDir dir;
    // Blanks, quotes and a shell separator stay inside their argument.
    const std::string name = "a b; touch hacked 'x'";
    ASSERT_EQ(SpawnProcess({"touch", dir.File(name)}), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(dir.File(name)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{name}));
}

TEST(ProcessTest, StartedProgramHoldsNoDescriptorOfOurs)
{
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0); // without close-on-exec, as a careless open would be
    const std::string script = "if [ -e /proc/self/fd/$1 ]; then echo open > \"$2\"; else echo closed > \"$2\"; fi";
    ASSERT_EQ(SpawnProcess({"/bin/sh", "-c", script, "sh", std::to_string(fds[1]), dir.File("out")}), 0);
    EXPECT_EQ(WaitForFile(dir, "out"), "closed\n");
    close(fds[0]);
    close(fds[1]);
}

TEST(ProcessTest, FailuresGiveTheErrnoOfTheStart)
{
    TempDir dir;
    EXPECT_EQ(SpawnProcess({dir.File("missing")}), ENOENT);
    EXPECT_EQ(SpawnProcess({"no-such-program-anywhere"}), ENOENT);
    EXPECT_EQ(SpawnProcess({}), ENOENT);
    const std::string text = dir.Write("text.txt", "no program\n");
    EXPECT_EQ(SpawnProcess({text}), EACCES);
    EXPECT_EQ(SpawnProcess({text + "/below"}), ENOTDIR);
}

TEST(ProcessTest, ErrnoValuesMapToTheFailureNumbers)
{
    const std::pair<int, int> cases[] = {
        {ENOMEM, SPAWN_OUT_OF_RESOURCES}, {EAGAIN, SPAWN_OUT_OF_RESOURCES}, {ENOENT, SPAWN_FILE_NOT_FOUND},
        {ENOTDIR, SPAWN_PATH_NOT_FOUND},  {ELOOP, SPAWN_PATH_NOT_FOUND},     {ENOEXEC, SPAWN_BAD_FORMAT},
        {EACCES, SPAWN_BAD_FORMAT},       {EPERM, SPAWN_OTHER_ERROR},       {EIO, SPAWN_OTHER_ERROR},
    };
    for (const auto& [err, code] : cases)
        EXPECT_EQ(SpawnErrorCode(err), code) << err;
}

TEST(ProcessTest, TextEditorIsVisualThenEditorThenTheDesktopsChoice)
{
    struct Case {
        const char* visual;
        const char* editor;
        const char* program;
    };
    for (const Case& c : {Case{"gedit", "vi", "gedit"}, Case{"", "vi", "vi"}, Case{nullptr, "nano", "nano"},
                          Case{nullptr, "", "xdg-open"}, Case{nullptr, nullptr, "xdg-open"}}) {
        testsupport::ScopedEnv visual("VISUAL", c.visual);
        testsupport::ScopedEnv editor("EDITOR", c.editor);
        EXPECT_EQ(TextEditorProgram(), c.program) << (c.visual ? c.visual : "unset") << " "
                                                  << (c.editor ? c.editor : "unset");
    }
}
