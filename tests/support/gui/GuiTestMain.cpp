#include "platform/ui/WinApp.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

int main(int argc, char** argv)
{
    // Made before Qt starts, which keeps the configuration and cache
    // folders it first finds.
    std::unique_ptr<testsupport::TestHome> home;
    try {
        home = std::make_unique<testsupport::TestHome>();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    testing::InitGoogleMock(&argc, argv);
    CGuiApplication gui(argc, argv);
    return RUN_ALL_TESTS();
}
