#include "platform/Process.h"

#include "platform/Thread.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

int SpawnErrorCode(int err)
{
    switch (err) {
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
    case E2BIG:
        return SPAWN_OUT_OF_RESOURCES;
    case ENOENT:
        return SPAWN_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return SPAWN_PATH_NOT_FOUND;
    case ENOEXEC:
    case EACCES:
    case EISDIR:
        return SPAWN_BAD_FORMAT;
    default:
        return SPAWN_OTHER_ERROR;
    }
}

namespace {

struct SpawnAttributes {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    bool ok = false;

    SpawnAttributes()
    {
        if (posix_spawnattr_init(&attr) != 0)
            return;
        if (posix_spawn_file_actions_init(&actions) != 0) {
            posix_spawnattr_destroy(&attr);
            return;
        }
        ok = true;
        // A worker may block signals, and a program we ignore SIGPIPE for
        // must not inherit that: the child starts with the defaults.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        posix_spawnattr_setflags(&attr, flags);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Serial ports and sockets of a run must not stay open in the viewer.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    }
    ~SpawnAttributes()
    {
        if (!ok)
            return;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

} // namespace

int SpawnProcess(const std::vector<std::string>& argv)
{
    return SpawnProcess(argv, {});
}

int SpawnProcess(const std::vector<std::string>& argv, std::function<void(int status)> onExit)
{
    if (argv.empty() || argv.front().empty())
        return ENOENT;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    SpawnAttributes spawn;
    if (!spawn.ok)
        return ENOMEM;
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &spawn.actions, &spawn.attr, args.data(), environ);
    if (rc != 0)
        return rc;
    // No zombie is left when the program ends before we do.
    StartDetachedThread("REAPER", [pid, onExit = std::move(onExit)] {
        int status = 0;
        pid_t reaped;
        while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (onExit && reaped == pid)
            onExit(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    });
    return 0;
}

namespace {

// Editors that end their options at "--".
bool TakesEndOfOptions(const std::string& program)
{
    static constexpr std::string_view kEditors[] = {"vi",    "vim",  "nvim",  "gvim", "view",  "nano",
                                                    "emacs", "gedit", "kate", "kwrite", "mousepad"};
    const std::string_view name = std::string_view(program).substr(program.rfind('/') + 1);
    return std::find(std::begin(kEditors), std::end(kEditors), name) != std::end(kEditors);
}

std::vector<std::string> EditorArguments(const std::string& program, const std::string& path)
{
    if (TakesEndOfOptions(program))
        return {program, "--", path};
    return {program, path};
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string EditorFilePath(const std::string& file)
{
    if (file.empty())
        return file;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    if (!error)
        return full.string();
    // Without the current folder the name stays relative, but not an option.
    return file.front() == '/' ? file : "./" + file;
}

std::vector<std::vector<std::string>> TextEditorCommands(const std::string& file)
{
    const std::string path = EditorFilePath(file);
    std::vector<std::vector<std::string>> commands;
    if (const std::string visual = Environment("VISUAL"); !visual.empty())
        commands.push_back(EditorArguments(visual, path));
    commands.push_back({"xdg-open", path});
    // A terminal editor started without a terminal shows nothing.
    if (const std::string editor = Environment("EDITOR"); !editor.empty()) {
        std::vector<std::string> inTerminal{"x-terminal-emulator", "-e"};
        for (std::string& argument : EditorArguments(editor, path))
            inTerminal.push_back(std::move(argument));
        commands.push_back(std::move(inTerminal));
    }
    return commands;
}
