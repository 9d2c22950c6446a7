#include "platform/ui/WinApp.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    // Made before Qt starts, which keeps the configuration, cache and
    // runtime folders it first finds.
    const auto home = testsupport::TestHome::Make();
    if (!home)
        return 1;
    testing::InitGoogleMock(&argc, argv);
    CGuiApplication gui(argc, argv);
    return RUN_ALL_TESTS();
}
