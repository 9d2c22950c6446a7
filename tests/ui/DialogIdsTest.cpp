#include "platform/ui/DialogLayout.h"

#include <gtest/gtest.h>

namespace {

constexpr DialogItem kTwoDialogs[] = {
    DIALOG(300, "First", 100, 50)
    DIALOG_EDIT(300, 1001, 4, 4, 40, 12, 0)
    DIALOG(301, "Second", 100, 50)
    DIALOG_EDIT(301, 1001, 4, 4, 40, 12, 0)
};

constexpr DialogItem kSameDialogTwice[] = {
    DIALOG(300, "First", 100, 50)
    DIALOG_EDIT(300, 1001, 4, 4, 40, 12, 0)
    DIALOG(300, "Again", 100, 50)
};

} // namespace

// A control id may come back in another dialog; a dialog id may not.
TEST(DialogIdsTest, ADialogIdDefinedTwiceIsRefusedAtBuildTime)
{
    static_assert(DialogIdsUnique(kTwoDialogs));
    static_assert(!DialogIdsUnique(kSameDialogTwice));
    SUCCEED();
}
