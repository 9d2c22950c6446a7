// The main of the test programs without windows: the tests run in a home of
// their own (TestHome.h).

#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

int main(int argc, char** argv)
{
    std::unique_ptr<testsupport::TestHome> home;
    try {
        home = std::make_unique<testsupport::TestHome>();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
