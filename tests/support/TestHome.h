#pragma once
// The home of a test program: a fresh folder for HOME and the XDG data,
// configuration and cache folders inside it, so that no test reads or
// writes a user's files and none depends on the caller's XDG variables.
// Each test program's main makes one before anything asks for a folder.

#include <memory>
#include <string>

#include <sys/types.h>

namespace testsupport {

class TestHome {
public:
    // Notes the caller's HOME, makes the folder and sets the variables; the
    // registry file and serial-port map variables of the caller go too.
    // Throws when the folder cannot be made.
    TestHome();
    // Removes the folder, from the process that made it only.
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // For a test main: the home, or null (with the reason on stderr) when
    // it cannot be made.
    static std::unique_ptr<TestHome> Make();

private:
    std::string m_path;
    pid_t m_owner = 0;
};

// The HOME the test program was started with, noted before its test home
// replaced it; empty when it had none.
const std::string& CallerHome();

} // namespace testsupport
