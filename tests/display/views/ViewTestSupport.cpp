#include "tests/display/views/ViewTestSupport.h"

namespace viewtest {

TestViewFrame::TestViewFrame()
{
    // The program's main menu: any menu makes a frame.
    LoadFrame(128);
}

TestViewFrame::~TestViewFrame()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

} // namespace viewtest
