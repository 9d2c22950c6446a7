#pragma once
// Programs a test puts in place of the desktop's (xdg-open, a terminal
// emulator, editors). While the object lives, PATH holds only its folder;
// each program added there records the arguments of every start and exits
// with the status it was given (a terminal added as one runs its command).

#include "tests/support/TempFiles.h"

#include <string>
#include <vector>

namespace testsupport {

class FakePrograms {
public:
    FakePrograms();
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // Adds (or replaces) the program `name`; returns its path.
    std::string Add(const std::string& name, int exitStatus = 0);
    // A terminal emulator that, after recording its start, runs the program
    // after its "-e" with the arguments that follow, as a real one does.
    std::string AddTerminal(const std::string& name = "x-terminal-emulator");
    // The arguments of each start of `name` so far, in order, without argv[0].
    std::vector<std::vector<std::string>> Calls(const std::string& name) const;
    // Waits up to 5 s until `name` recorded `count` starts; whether it did.
    bool WaitForCalls(const std::string& name, std::size_t count) const;
    // Forgets the starts recorded so far.
    void ClearCalls();
    // The folder PATH names.
    const std::string& Folder() const { return m_dir.Path(); }

private:
    std::string Install(const std::string& name, const std::string& then);

    TempDir m_dir;
    ScopedEnv m_path;
    std::vector<std::string> m_names;
};

} // namespace testsupport
