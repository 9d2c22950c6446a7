#pragma once
// Switches LC_NUMERIC to an installed locale whose decimal point is a comma,
// for its lifetime, and restores the one in force before. A machine with no
// such locale leaves the locale alone (Active() false): the test then skips.

#include <string>

namespace testsupport {

class ScopedCommaLocale {
public:
    ScopedCommaLocale();
    ~ScopedCommaLocale();
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool Active() const { return m_bActive; }
    // Back to the locale of before, ahead of the destructor.
    void Restore();

private:
    std::string m_previous;
    bool m_bActive = false;
};

} // namespace testsupport
