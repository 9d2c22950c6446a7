// The main of the test programs without windows: the tests run in a home of
// their own (TestHome.h).

#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    const auto home = testsupport::TestHome::Make();
    if (!home)
        return 1;
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
