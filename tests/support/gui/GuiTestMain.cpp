#include "platform/ui/WinApp.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    CGuiApplication gui(argc, argv);
    return RUN_ALL_TESTS();
}
