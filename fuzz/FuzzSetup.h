#pragma once
// What a fuzz target sets up once for its whole run: message boxes answered
// with OK at once, and a clock that stands still, so that every wait passes
// at once.

#include "platform/MessageBox.h"
#include "tests/support/FakeClock.h"

#include <string>

namespace fuzzsetup {

inline void AnswerMessageBoxes()
{
    static const bool hooked = [] {
        SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDOK; });
        return true;
    }();
    (void)hooked;
}

inline void StopTheClock()
{
    static const testsupport::FakeClock* clock = new testsupport::FakeClock(1'709'640'000'000, 0.0);
    (void)clock;
}

} // namespace fuzzsetup
