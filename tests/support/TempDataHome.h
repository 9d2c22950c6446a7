#pragma once
// Environment for tests of code that finds the per-user data folder: a
// variable set (or unset) for a scope, and a fresh $XDG_DATA_HOME that is
// removed again afterwards.

#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
    // A null value unsets the variable.
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    // The folder that $XDG_DATA_HOME names, without a trailing '/'.
    const std::string& Path() const { return m_path; }
    // Where the program's per-user data folder lies below it, with a '/'.
    std::string DataFolder() const;

private:
    std::string m_path;
    std::optional<ScopedEnv> m_env;
};

} // namespace testsupport
