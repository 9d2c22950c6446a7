/*
 * Checks that messages posted to a window's handle from another thread arrive complete and in
 * order, and that a handle stops working once its window is gone.
 */
#include "platform/MessageTarget.h"

#include "tests/support/RecordingMessageTarget.h"

#include <gtest/gtest.h>

#include <thread>

using testsupport::RecordingMessageTarget;

TEST(MessageTargetTest, PostsArriveInOrderFromAnotherThread)
{
    RecordingMessageTarget target;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            PostMessage(target.Handle(), WM_USER + 1, static_cast<WPARAM>(i), -i);
    });
    worker.join();
    // Read only after the join, when all 100 posts have been made.
    const auto got = target.Messages();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(got[i].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(got[i].lParam, -i);
    }
}

TEST(MessageTargetTest, PostToGoneWindowIsNoOp)
{
    HWND stale;
    {
        RecordingMessageTarget target;
        stale = target.Handle();
        EXPECT_TRUE(IsWindow(stale));
    }
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_FALSE(PostMessage(stale, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
    RecordingMessageTarget next;
    // A reused handle would let a late post for the old window reach the new one.
    EXPECT_NE(next.Handle(), stale);
}
