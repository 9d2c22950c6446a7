#pragma once
// The home of a test program: a fresh folder for HOME, the XDG data,
// configuration, cache and runtime folders and the temporary folder
// (TMPDIR, where TempDir makes its folders), so that no test reads or writes
// a user's files, none depends on the caller's XDG variables, and a program
// that is killed leaves this one folder behind and nothing beside it. Each
// test program's main makes one before anything asks for a folder; a fuzz
// process makes one of its own the same way.

#include <memory>
#include <string>

#include <sys/types.h>

namespace testsupport {

class TestHome {
public:
    // Notes the caller's HOME and temporary folder, makes "<prefix>-XXXXXX"
    // in that temporary folder and sets the variables; the registry file and
    // serial-port map variables of the caller go too. Throws when the folder
    // cannot be made.
    explicit TestHome(const std::string& prefix = "ostrel-home");
    // Removes the folder, from the process that made it only.
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& Path() const { return m_path; }
    // Removes the folder now, for a process about to end without its exit
    // handlers.
    void Remove();

    // For a main: the home, or null (with the reason on stderr) when it
    // cannot be made.
    static std::unique_ptr<TestHome> Make(const std::string& prefix = "ostrel-home");

private:
    std::string m_path;
    pid_t m_owner = 0;
};

// The HOME the program was started with, noted before its test home
// replaced it; empty when it had none.
const std::string& CallerHome();
// The temporary folder the program was started with, which holds its home.
const std::string& CallerTemp();

} // namespace testsupport
