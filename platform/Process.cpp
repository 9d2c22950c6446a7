#include "platform/Process.h"

#include "platform/Thread.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The words of an editor variable, split at blanks as a user writes
// "emacs -nw": nothing is quoted or expanded, no shell sees them.
std::vector<std::string> Words(const std::string& text)
{
    constexpr std::string_view kBlanks = " \t\n";
    std::vector<std::string> words;
    for (std::size_t at = text.find_first_not_of(kBlanks); at != std::string::npos;
         at = text.find_first_not_of(kBlanks, at)) {
        const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

constexpr const char* kDesktopOpener = "xdg-open";

bool IsRunnableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Whether a start of `program` would find it: a path as it stands, a bare
// name in the folders of PATH (the system's default ones when it is unset).
bool ProgramFound(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return IsRunnableFile(program);
    const char* searched = std::getenv("PATH");
    const std::string_view folders = searched ? searched : "/bin:/usr/bin";
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string_view::npos)
            end = folders.size();
        // An empty entry is the current folder.
        const std::string_view folder = folders.substr(at, end - at);
        if (IsRunnableFile((folder.empty() ? std::string(".") : std::string(folder)) + "/" + program))
            return true;
        at = end + 1;
    }
    return false;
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
    std::vector<std::vector<std::string>> commands{{kDesktopOpener, path}};
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const std::string editor = Environment(variable);
        // A program whose own path holds a blank is named whole.
        std::vector<std::string> words = ProgramFound(editor) ? std::vector<std::string>{editor} : Words(editor);
        if (words.empty() || !ProgramFound(words.front()))
            continue;
        std::vector<std::string> inTerminal{"x-terminal-emulator", "-e"};
        inTerminal.insert(inTerminal.end(), words.begin(), words.end());
        if (TakesEndOfOptions(words.front()))
            inTerminal.push_back("--");
        inTerminal.push_back(path);
        commands.push_back(std::move(inTerminal));
    }
    return commands;
}

namespace {

using Commands = std::vector<std::vector<std::string>>;

// Starts the commands from `next` on until one opens the file; continued on
// the reaper's thread while the desktop's opener runs.
void OpenWithFirstOf(const std::shared_ptr<const Commands>& commands, std::size_t next,
                     const std::function<void(bool)>& done)
{
    for (; next < commands->size(); ++next) {
        const std::vector<std::string>& argv = (*commands)[next];
        if (argv.front() != kDesktopOpener) {
            if (SpawnProcess(argv) == 0) {
                done(true);
                return;
            }
            continue;
        }
        auto onExit = [commands, next, done](int status) {
            if (status == 0)
                done(true);
            else
                OpenWithFirstOf(commands, next + 1, done);
        };
        if (SpawnProcess(argv, onExit) == 0)
            return;
    }
    done(false);
}

} // namespace

void OpenTextFile(const std::string& file, std::function<void(bool opened)> done)
{
    // Read here, before another thread carries on with them.
    auto commands = std::make_shared<const Commands>(TextEditorCommands(file));
    OpenWithFirstOf(commands, 0, done ? std::move(done) : [](bool) {});
}
