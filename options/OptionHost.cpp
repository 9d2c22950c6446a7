/*
 * Gives the option code its host services: folders, version text, progress and file choice.
 * GetOptionHost returns the host set by SetOptionHost or, with none set, g_headless, whose base
 * methods show no progress and decline every file choice.
 */
#include "options/OptionHost.h"

#include "platform/Paths.h"

#include <atomic>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

#ifndef OSTREL_VERSION_MAJOR
#error "the build passes the project version"
#endif

namespace {

IOptionHost g_headless;
std::atomic<IOptionHost*> g_host{nullptr};

std::string WithSeparator(std::string folder)
{
    // An empty folder stays empty rather than turning into the root "/".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string IOptionHost::GetUserDataFolder()
{
    return WithSeparator(GetPerUserDataFolder());
}

std::string IOptionHost::GetProgramFolder()
{
    return WithSeparator(GetExecutableFolder());
}

std::string IOptionHost::GetVersion()
{
    return ProgramVersionText();
}

std::unique_ptr<IOptionProgress> IOptionHost::BeginProgress(const std::string&, int, int, int)
{
    return nullptr;
}

bool IOptionHost::ChooseFile(const OptionFileDialog&, std::string&)
{
    return false;
}

IOptionHost& GetOptionHost()
{
    IOptionHost* host = g_host.load();
    return host ? *host : g_headless;
}

IOptionHost* SetOptionHost(IOptionHost* host)
{
    IOptionHost* old = g_host.exchange(host);
    // The previous host is returned so that a caller can put it back; it is not deleted here, and
    // null selects g_headless again.
    return old ? old : &g_headless;
}

std::string GetHomeFolder()
{
    // An empty HOME counts as unset, and the user database is asked next.
    const char* home = std::getenv("HOME");
    if (home && *home)
        return WithSeparator(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return WithSeparator(pw->pw_dir);
    return "/";
}

std::string FormatVersionText(unsigned major, unsigned minor, unsigned patch, unsigned tweak)
{
    char text[64];
    // A nonzero tweak only brings out the patch number and is not printed itself: 2, 1, 0, 5 gives
    // "Version 2.1.0", while 2, 1, 0, 0 gives "Version 2.1".
    if (patch != 0 || tweak != 0)
        std::snprintf(text, sizeof text, "Version %u.%u.%u", major, minor, patch);
    else
        std::snprintf(text, sizeof text, "Version %u.%u", major, minor);
    return text;
}

std::string ProgramVersionText()
{
    return FormatVersionText(OSTREL_VERSION_MAJOR, OSTREL_VERSION_MINOR, OSTREL_VERSION_PATCH, OSTREL_VERSION_TWEAK);
}
