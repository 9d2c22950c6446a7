#include "platform/Process.h"

#include "tests/support/FakePrograms.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <memory>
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

TEST(ProcessTest, TheExitStatusReachesTheCallerOnceTheProgramEnds)
{
    const std::pair<const char*, int> cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", -1}};
    for (const auto& [script, status] : cases) {
        // Shared with the reaper, which may outlive a failed wait.
        auto ended = std::make_shared<std::promise<int>>();
        std::future<int> result = ended->get_future();
        ASSERT_EQ(SpawnProcess({"/bin/sh", "-c", script}, [ended](int s) { ended->set_value(s); }), 0) << script;
        ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << script;
        EXPECT_EQ(result.get(), status) << script;
    }
}

TEST(ProcessTest, FailuresGiveTheErrnoOfTheStart)
{
    TempDir dir;
    // A bare name is looked for in an empty folder alone: a folder of the
    // caller's PATH that cannot be searched would make the start's error
    // EACCES.
    const TempDir programs;
    const testsupport::ScopedEnv path("PATH", programs.Path().c_str());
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

TEST(ProcessTest, EditorsAreTheDesktopsChoiceThenVisualThenEditorInATerminal)
{
    using Commands = std::vector<std::vector<std::string>>;
    testsupport::FakePrograms programs;
    for (const char* name : {"gedit", "vi", "nano", "code"})
        programs.Add(name);
    const std::string own = programs.Add("my-editor");
    const std::string blank = programs.Add("my editor");
    const std::string ownWithArguments = own + " --line 1";
    const std::string file = "/data/cmds/run.txt";
    const std::vector<std::string> desktop{"xdg-open", file};
    struct Case {
        const char* visual;
        const char* editor;
        Commands commands;
    };
    const Case cases[] = {
        {"gedit", "vi",
         {desktop, {"x-terminal-emulator", "-e", "gedit", "--", file}, {"x-terminal-emulator", "-e", "vi", "--", file}}},
        // A program not known to take "--" gets the path alone.
        {own.c_str(), nullptr, {desktop, {"x-terminal-emulator", "-e", own, file}}},
        {"", "nano", {desktop, {"x-terminal-emulator", "-e", "nano", "--", file}}},
        // An editor that is not installed is passed over.
        {"emacs", "vi", {desktop, {"x-terminal-emulator", "-e", "vi", "--", file}}},
        {"/opt/bin/my-editor", "", {desktop}},
        {nullptr, nullptr, {desktop}},
        // A variable is a program and its arguments, split at blanks; the
        // file comes last.
        {"code --wait", "vi -R",
         {desktop, {"x-terminal-emulator", "-e", "code", "--wait", file},
          {"x-terminal-emulator", "-e", "vi", "-R", "--", file}}},
        {"  nano\t -v  ", nullptr, {desktop, {"x-terminal-emulator", "-e", "nano", "-v", "--", file}}},
        {ownWithArguments.c_str(), nullptr, {desktop, {"x-terminal-emulator", "-e", own, "--line", "1", file}}},
        {"emacs -nw", "vi", {desktop, {"x-terminal-emulator", "-e", "vi", "--", file}}},
        {"   ", nullptr, {desktop}},
        // Unless the whole of it names a program.
        {blank.c_str(), nullptr, {desktop, {"x-terminal-emulator", "-e", blank, file}}},
    };
    for (const Case& c : cases) {
        testsupport::ScopedEnv visual("VISUAL", c.visual);
        testsupport::ScopedEnv editor("EDITOR", c.editor);
        EXPECT_EQ(TextEditorCommands(file), c.commands) << (c.visual ? c.visual : "unset") << " "
                                                       << (c.editor ? c.editor : "unset");
    }
}

// The terminal runs the editor with the arguments its variable names and
// the file last, each word one argument: nothing of it reaches a shell.
TEST(ProcessTest, AnEditorNamedWithArgumentsStartsWithThemInTheTerminal)
{
    using Calls = std::vector<std::vector<std::string>>;
    testsupport::FakePrograms programs;
    programs.Add("xdg-open", 3);
    programs.AddTerminal();
    programs.Add("fake-editor");
    testsupport::ScopedEnv visual("VISUAL", nullptr);
    testsupport::ScopedEnv editor("EDITOR", "fake-editor -x");
    const std::string file = "/data/cmds/Survey cmds; $HOME.txt";
    auto answered = std::make_shared<std::promise<bool>>();
    std::future<bool> opened = answered->get_future();
    OpenTextFile(file, [answered](bool o) { answered->set_value(o); });
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(opened.get());
    ASSERT_TRUE(programs.WaitForCalls("fake-editor", 1));
    EXPECT_EQ(programs.Calls("x-terminal-emulator"), (Calls{{"-e", "fake-editor", "-x", file}}));
    EXPECT_EQ(programs.Calls("fake-editor"), (Calls{{"-x", file}}));
}

// A name from an option file is handed as an absolute path after "--": vi
// would run "+!touch X" as a command and read "-c" as an option.
TEST(ProcessTest, AnEditorGetsEveryFileNameAsAnAbsolutePath)
{
    const std::string here = std::filesystem::current_path().string();
    testsupport::FakePrograms programs;
    programs.Add("vi");
    testsupport::ScopedEnv visual("VISUAL", "vi");
    testsupport::ScopedEnv editor("EDITOR", nullptr);
    for (const std::string name : {"+!touch X", "-c", "--help", "cmds/+10 run.txt", "/abs/-c"}) {
        const std::string path = name.front() == '/' ? name : here + "/" + name;
        EXPECT_EQ(EditorFilePath(name), path);
        const auto commands = TextEditorCommands(name);
        ASSERT_EQ(commands.size(), 2u) << name;
        EXPECT_EQ(commands[0], (std::vector<std::string>{"xdg-open", path}));
        EXPECT_EQ(commands[1], (std::vector<std::string>{"x-terminal-emulator", "-e", "vi", "--", path}));
    }
    EXPECT_EQ(EditorFilePath(""), "");
}

// xdg-open exits 3 when it finds no program for the file, 4 when the one it
// found fails; a terminal editor is started only inside a terminal.
TEST(ProcessTest, ATextFileOpensWithTheDesktopsChoiceElseAnEditorInATerminal)
{
    using Calls = std::vector<std::vector<std::string>>;
    const std::string file = "/data/cmds/Survey cmds; rm -rf.txt";
    const std::vector<std::string> terminalVim{"-e", "vim", "--", file};
    const std::vector<std::string> terminalNano{"-e", "nano", "--", file};
    struct Case {
        const char* what;
        int opener;   // xdg-open's exit status; -1: not installed
        bool terminal; // x-terminal-emulator installed
        const char* visual;
        const char* editor;
        Calls terminalCalls;
        bool opened;
    };
    const Case cases[] = {
        {"the desktop opens it", 0, true, "vim", "nano", {}, true},
        {"no program on the desktop", 3, true, "vim", "nano", {terminalVim}, true},
        {"the desktop's program failed", 4, true, "vim", "nano", {terminalVim}, true},
        {"no opener, VISUAL not installed", -1, true, "emacs", "nano", {terminalNano}, true},
        {"no terminal", 3, false, "vim", "nano", {}, false},
        {"no editor named", 3, true, nullptr, nullptr, {}, false},
        {"nothing installed", -1, false, nullptr, "nano", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FakePrograms programs;
        for (const char* editor : {"vim", "nano"})
            programs.Add(editor);
        if (c.opener >= 0)
            programs.Add("xdg-open", c.opener);
        if (c.terminal)
            programs.Add("x-terminal-emulator");
        testsupport::ScopedEnv visual("VISUAL", c.visual);
        testsupport::ScopedEnv editor("EDITOR", c.editor);
        // Shared with the reaper, which may outlive a failed wait.
        auto answered = std::make_shared<std::promise<bool>>();
        std::future<bool> opened = answered->get_future();
        OpenTextFile(file, [answered](bool o) { answered->set_value(o); });
        ASSERT_EQ(opened.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(opened.get(), c.opened);
        // A terminal counts as opened once started, before it ran.
        EXPECT_TRUE(programs.WaitForCalls("x-terminal-emulator", c.terminalCalls.size()));
        EXPECT_EQ(programs.Calls("xdg-open"), c.opener >= 0 ? Calls{{file}} : Calls{});
        EXPECT_EQ(programs.Calls("x-terminal-emulator"), c.terminalCalls);
        EXPECT_EQ(programs.Calls("vim"), Calls{}) << "never without a terminal";
        EXPECT_EQ(programs.Calls("nano"), Calls{});
    }
}
