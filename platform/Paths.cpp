/*
 * Works out the program's data and executable folders from the environment and /proc, reporting
 * failure as an empty string.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <system_error>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

bool CreateFolders(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // Asked separately because create_directories also returns false for a folder that already
    // exists.
    return fs::is_directory(path, ec);
}

std::string GetPerUserDataFolder()
{
    std::string base;
    // A relative XDG_DATA_HOME is ignored as if unset, and HOME decides.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        return std::string();
    // The base is never empty here, so back() is valid.
    if (base.back() != '/')
        base += '/';
    std::string folder = base + MAKER_FOLDER_NAME + "/" + PROGRAM_FOLDER_NAME + "/";
    // Creation errors are left to the callers' file operations: the folder may exist.
    CreateFolders(folder);
    return folder;
}

std::string GetExecutablePath()
{
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string GetExecutableFolder()
{
    std::string exe = GetExecutablePath();
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // Keeps the slash: "/opt/bin/app" gives "/opt/bin/".
    return exe.substr(0, slash + 1);
}
