/*
 * Checks that a living recorder catches message boxes from every thread tried and supplies their
 * answer, that an inner recorder takes over only for its own lifetime, and that without a recorder
 * a box answers by itself and writes its text to stderr.
 */
#include "platform/MessageBox.h"

#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <thread>

using testsupport::MessageBoxRecorder;

TEST(MessageBoxTest, RecorderSeesMessagesFromAnyThread)
{
    MessageBoxRecorder boxes(IDNO);
    int fromWorker = 0;
    std::thread worker([&] { fromWorker = AfxMessageBox("from worker", MB_YESNO); });
    worker.join();
    EXPECT_EQ(fromWorker, IDNO);
    // The recorder's answer is given as it stands, even to a box that has only an OK button.
    EXPECT_EQ(MessageBoxText("main", "Caption", MB_OK | MB_ICONSTOP), IDNO);
    const auto shown = boxes.Messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "from worker");
    EXPECT_EQ(shown[1].caption, "Caption");
    EXPECT_EQ(shown[1].type, MB_OK | MB_ICONSTOP);
}

TEST(MessageBoxTest, RecordersNestAndRestore)
{
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        AfxMessageBox("inner");
        EXPECT_EQ(inner.Texts().size(), 1u);
    }
    AfxMessageBox("outer");
    ASSERT_EQ(outer.Texts().size(), 1u);
    EXPECT_EQ(outer.Texts()[0], "outer");
}

TEST(MessageBoxTest, HeadlessDefaultAnswersFirstButton)
{
    testing::internal::CaptureStderr();
    // No recorder may be alive here, or it would answer instead.
    EXPECT_EQ(AfxMessageBox("no GUI", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("no GUI", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(AfxMessageBox("no GUI"), IDOK);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no GUI"), std::string::npos);
}
