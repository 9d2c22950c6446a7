/*
 * Turns each fake program into a generated shell script in a temporary folder that PATH points to.
 * A started script appends one line of arguments to a file named after it with ".calls" added, and
 * that file is the only link between the started process and the test. Calls parses the file
 * afresh on each request, WaitForCalls polls through Calls, and ClearCalls deletes the files of
 * the names Install has remembered.
 */
#include "tests/support/FakePrograms.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Separates the recorded arguments; a line ends each start.
constexpr char kArgumentEnd = '\037';

} // namespace

FakePrograms::FakePrograms() : m_path("PATH", m_dir.Path().c_str()) {}

std::string FakePrograms::Add(const std::string& name, int exitStatus)
{
    return Install(name, "exit " + std::to_string(exitStatus) + "\n");
}

std::string FakePrograms::AddTerminal(const std::string& name)
{
    // Started as "-e vi a.txt", the script records all three arguments, drops "-e" and becomes "vi
    // a.txt". Because of exec, the caller sees that program's exit status. A first argument other
    // than "-e" exits with 1, but is recorded too.
    return Install(name, "[ \"$1\" = -e ] || exit 1\nshift\nexec \"$@\"\n");
}

std::string FakePrograms::Install(const std::string& name, const std::string& then)
{
    const std::string calls = m_dir.File(name + ".calls");
    // The shell's own builtins only: PATH finds nothing else.
    const std::string path =
        m_dir.Write(name, "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\037' \"$a\"; done; printf '\\n'; } >> '" +
                              calls + "'\n" + then);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    m_names.push_back(name);
    return path;
}

std::vector<std::vector<std::string>> FakePrograms::Calls(const std::string& name) const
{
    std::vector<std::vector<std::string>> calls;
    std::istringstream lines(m_dir.Read(name + ".calls"));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string>& arguments = calls.emplace_back();
        // Every argument is followed by the separator, so "a", separator, "b c", separator gives
        // "a" and "b c". A start without arguments leaves an empty line and so an empty entry.
        for (std::size_t at = 0, end; (end = line.find(kArgumentEnd, at)) != std::string::npos; at = end + 1)
            arguments.push_back(line.substr(at, end - at));
    }
    return calls;
}

bool FakePrograms::WaitForCalls(const std::string& name, std::size_t count) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Calls(name).size() < count) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void FakePrograms::ClearCalls()
{
    for (const std::string& name : m_names) {
        // A program that was never started has no file, and a name added twice is removed twice;
        // the error code keeps either from throwing.
        std::error_code error;
        fs::remove(m_dir.File(name + ".calls"), error);
    }
}

} // namespace testsupport
