// Linked into every fuzz target: the process runs in a home of its own, a
// fresh folder in the caller's temporary folder holding its HOME, XDG
// folders and temporary folder, so that no user's file is read or written
// and parallel workers share none. Made before libFuzzer starts, removed at
// a normal exit.

#include "fuzz/FuzzFiles.h"
#include "tests/support/TestHome.h"

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<testsupport::TestHome>& Home()
{
    static std::unique_ptr<testsupport::TestHome> home = [] {
        auto made = testsupport::TestHome::Make("ostrel-fuzz");
        if (!made)
            std::abort();
        return made;
    }();
    return home;
}

const bool g_homeMade = Home() != nullptr;

} // namespace

namespace fuzzfiles {

void RemoveHome()
{
    Home()->Remove();
}

} // namespace fuzzfiles
