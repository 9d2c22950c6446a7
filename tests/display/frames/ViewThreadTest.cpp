// The display feed on a temporary recording folder: a writer thread appends
// ensembles as the stages do while the feed follows the files and announces
// each ensemble to message targets that copy it out at once.

#include "display/frames/ViewThread.h"

#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "options/Options.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/RecordingMessageTarget.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using testsupport::Bytes;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::EnsFileWriter;
using testsupport::FakeRunDocument;
using testsupport::RecordingMessageTarget;
using testsupport::TempDir;

namespace {

using namespace std::chrono_literals;

// A view's handle: on each announcement it copies the newest ensemble out
// of the feed, as a view does, and keeps its ensemble number.
class TakingView final : public IMessageSink {
public:
    TakingView() : m_hwnd(RegisterMessageSink(this)) {}
    ~TakingView() override { UnregisterMessageSink(m_hwnd); }
    HWND Handle() const { return m_hwnd; }

    // The copy is taken and decoded before m_lock is held, so the lock covers just the append and
    // the notification.
    void Deliver(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Other messages, and this one with a nonzero lParam, leave the list untouched and so
        // never count towards WaitForCount.
        if (msg != WM_NEW_ENSEMBLE || lParam != 0)
            return;
        CEns ens;
        FeedFromParam(wParam)->TakeEnsemble(ens);
        CVariableLeader leader(TRUE);
        ens >> leader;
        std::lock_guard hold(m_lock);
        // An ensemble without a variable leader goes in as 0: it still counts as an announcement,
        // but a comparison with the expected numbers then fails.
        m_numbers.push_back(leader.IsPresent() ? leader.GetEnsembleNumber() : 0);
        m_cv.notify_all();
    }

    // Returns a copy made under the lock, so the caller can compare it while deliveries go on.
    std::vector<DWORD> Numbers() const
    {
        std::lock_guard hold(m_lock);
        return m_numbers;
    }
    // True as soon as at least `count` announcements are in, at once if they already are; false
    // when the limit passes first. More may follow after it returns, so tests that check for an
    // exact list call Stop first.
    bool WaitForCount(std::size_t count, std::chrono::milliseconds limit = 10s) const
    {
        std::unique_lock hold(m_lock);
        return m_cv.wait_for(hold, limit, [&] { return m_numbers.size() >= count; });
    }

private:
    HWND m_hwnd;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_cv;
    std::vector<DWORD> m_numbers;
};

Bytes Ensemble(DWORD number, int bins = 6)
{
    EnsembleOptions o;
    o.bins = bins;
    EnsembleFactory f(o);
    f.EnsembleNumber(number);
    return f.Build();
}

// Only the second profile set.
Bytes SecondSetOnly(DWORD number, int secondBins)
{
    EnsembleOptions o;
    o.firstSet = false;
    o.secondSetBins = secondBins;
    o.ensembleNumber = number;
    return EnsembleFactory(o).Build();
}

// Unlike Deliver, this does not ask whether the leader is present. The polling loops below start
// with an unfilled ensemble and rely on its number differing from the one they await.
DWORD NumberOf(CEns& ens)
{
    CVariableLeader leader(TRUE);
    ens >> leader;
    return leader.GetEnsembleNumber();
}

class ViewThreadTest : public testing::Test {
protected:
    ViewThreadTest() { m_name.SetExtension("STA"); }
    // A failed ASSERT leaves a test before its Stop, so the feed may still be running here. It has
    // to end before the members go, because it was handed the addresses of both events.
    ~ViewThreadTest() override
    {
        m_stop.SetEvent();
        m_feed.WaitUntilFinished();
    }

    // By default the feed runs as VIEW_THREAD_SHORT without a document, which the viewer tests
    // below override or depend on.
    BOOL Start(std::vector<HWND> views, CRunDocument* doc = nullptr, const char* name = VIEW_THREAD_SHORT)
    {
        return m_feed.Start(name, m_owner.Handle(), &m_stop, &m_done, m_name, FileOpenMode{33, 0, 1u << 20},
                            std::move(views), doc, false);
    }
    // Sets the stop event; true when the document's done event followed.
    bool Stop()
    {
        m_stop.SetEvent();
        // The result is kept rather than asserted, so that the feed is still waited for and the
        // stop event reset when the done event fails to come within 5 seconds.
        const bool done = m_done.Lock(5000) != FALSE;
        m_feed.WaitUntilFinished();
        // The stop event stays set until it is reset; without this the next Start in the same test
        // would find it already signalled.
        m_stop.ResetEvent();
        return done;
    }
    EnsFileWriter Writer() { return EnsFileWriter(m_name, "STA"); }

    // Must stay ahead of m_name, whose initialiser uses the folder; members are initialised in the
    // order they are declared.
    TempDir m_dir;
    CDeployFileName m_name = testsupport::StageDeployName(m_dir);
    RecordingMessageTarget m_owner;
    // Not set at first, and manual-reset: once set it stays so for whoever waits on it.
    CEvent m_stop{FALSE, TRUE};
    // Auto-reset by default, so the successful wait in Stop uses up the signal and the next run
    // starts with it clear.
    CEvent m_done;
    CViewThread m_feed;
};

TEST_F(ViewThreadTest, FollowsAFileCreatedAfterTheStartAndAnnouncesEachEnsembleInTurn)
{
    TakingView view;
    ASSERT_TRUE(Start({view.Handle()}));
    std::thread writer([this] {
        // Later than the first open attempt, so that the feed retries.
        std::this_thread::sleep_for(1200ms);
        EnsFileWriter file = Writer();
        for (DWORD n = 1; n <= 4; ++n) {
            file.Write(Ensemble(n));
            std::this_thread::sleep_for(150ms);
        }
    });
    // Joined before the next assertion: an ASSERT that returned with the thread still joinable
    // would end the whole program.
    writer.join();
    ASSERT_TRUE(view.WaitForCount(4));
    EXPECT_TRUE(Stop());
    EXPECT_EQ(view.Numbers(), (std::vector<DWORD>{1, 2, 3, 4}));
}

TEST_F(ViewThreadTest, ABacklogIsAnnouncedWholeAndInOrderToEveryView)
{
    {
        EnsFileWriter file = Writer();
        for (DWORD n = 1; n <= 12; ++n)
            file.Write(Ensemble(n));
    }
    TakingView first;
    TakingView second;
    ASSERT_TRUE(Start({first.Handle(), second.Handle()}));
    // The wait is on the second view alone; the first is compared after the feed has finished,
    // without a wait of its own.
    ASSERT_TRUE(second.WaitForCount(12));
    EXPECT_TRUE(Stop());
    std::vector<DWORD> all;
    for (DWORD n = 1; n <= 12; ++n)
        all.push_back(n);
    EXPECT_EQ(first.Numbers(), all);
    EXPECT_EQ(second.Numbers(), all);
}

TEST_F(ViewThreadTest, AChangedBinCountIsKeptButAnnouncedToNobodyUntilTheNextRun)
{
    {
        EnsFileWriter file = Writer();
        // The first ensemble sets the run's count to 6 bins, so numbers 3 and 4, with 8, are not
        // announced.
        file.Write(Ensemble(1, 6));
        file.Write(Ensemble(2, 6));
        file.Write(Ensemble(3, 8));
        file.Write(Ensemble(4, 8));
    }
    TakingView view;
    ASSERT_TRUE(Start({view.Handle()}));
    ASSERT_TRUE(view.WaitForCount(2));
    // The last ensemble becomes the newest although nobody hears of it.
    CEns newest;
    // No message tells when number 4 has been read, so the feed is polled, at most 100 times 50
    // ms, or about 5 seconds.
    for (int i = 0; i < 100 && NumberOf(newest) != 4; ++i) {
        std::this_thread::sleep_for(50ms);
        m_feed.TakeEnsemble(newest);
    }
    EXPECT_EQ(NumberOf(newest), 4u);
    EXPECT_TRUE(Stop());
    EXPECT_EQ(view.Numbers(), (std::vector<DWORD>{1, 2}));

    // The next run counts afresh, on the files of its own deployment.
    m_name.SetDeploymentNumber(2);
    {
        EnsFileWriter file = Writer();
        // Eight bins were refused in the run before; the announcement of number 7 shows that the
        // count of 6 was not carried over.
        file.Write(Ensemble(7, 8));
    }
    TakingView next;
    ASSERT_TRUE(Start({next.Handle()}));
    ASSERT_TRUE(next.WaitForCount(1));
    EXPECT_TRUE(Stop());
    EXPECT_EQ(next.Numbers(), std::vector<DWORD>{7});
}

TEST_F(ViewThreadTest, EnsemblesOfTheSecondSetOnlyTakeTheBinCountOfItsLeader)
{
    {
        EnsFileWriter file = Writer();
        file.Write(SecondSetOnly(1, 20));
        // The odd one out: 21 bins against the 20 of the first. It does not replace the run's
        // count, so number 3 is announced again and the view hears of two.
        file.Write(SecondSetOnly(2, 21));
        file.Write(SecondSetOnly(3, 20));
    }
    TakingView view;
    ASSERT_TRUE(Start({view.Handle()}));
    ASSERT_TRUE(view.WaitForCount(2));
    EXPECT_TRUE(Stop());
    EXPECT_EQ(view.Numbers().size(), 2u);
    CEns newest;
    m_feed.TakeEnsemble(newest);
    // The newest is number 3, whose 20 bins can come from the second set alone, as there is no
    // first.
    EXPECT_EQ(EnsembleBinCount(newest), 20);
}

TEST_F(ViewThreadTest, AnEmptyViewListReadsAndKeepsEnsemblesButPostsNothing)
{
    {
        EnsFileWriter file = Writer();
        file.Write(Ensemble(1));
        file.Write(Ensemble(2));
    }
    ASSERT_TRUE(Start({}));
    CEns newest;
    for (int i = 0; i < 100 && NumberOf(newest) != 2; ++i) {
        std::this_thread::sleep_for(50ms);
        m_feed.TakeEnsemble(newest);
    }
    EXPECT_EQ(NumberOf(newest), 2u);
    EXPECT_TRUE(Stop());
    EXPECT_TRUE(m_owner.MessagesOf(WM_NEW_ENSEMBLE).empty());
}

// Opening (no file), waiting (an empty file) and streaming (a backlog):
// the stop ends each wait at once and the done event follows.
TEST_F(ViewThreadTest, StopEndsTheFeedInEveryState)
{
    // One view serves all three runs and its list is never cleared. The first two have no
    // ensembles to announce, so the counts below belong to the backlog.
    TakingView view;
    ASSERT_TRUE(Start({view.Handle()}));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(Stop());
    EXPECT_FALSE(m_feed.IsRunning());

    { EnsFileWriter file = Writer(); }
    ASSERT_TRUE(Start({view.Handle()}));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(Stop());

    {
        EnsFileWriter file = Writer();
        for (DWORD n = 1; n <= 40; ++n)
            file.Write(Ensemble(n));
    }
    ASSERT_TRUE(Start({view.Handle()}));
    ASSERT_TRUE(view.WaitForCount(2));
    EXPECT_TRUE(Stop());
    // Fewer than 40 shows that the stop cuts the backlog short instead of letting the feed finish
    // it first.
    EXPECT_LT(view.Numbers().size(), 40u);
}

TEST_F(ViewThreadTest, AStartWithoutOwnerWindowOrEventsStartsNothing)
{
    // Each of the three calls leaves out one of owner, stop event and done event and passes the
    // other two, so a refusal can be laid to that one argument.
    EXPECT_FALSE(m_feed.Start(VIEW_THREAD_RAW, nullptr, &m_stop, &m_done, m_name, {}, std::vector<HWND>{}, nullptr,
                              false));
    EXPECT_FALSE(m_feed.Start(VIEW_THREAD_RAW, m_owner.Handle(), nullptr, &m_done, m_name, {}, std::vector<HWND>{},
                              nullptr, false));
    EXPECT_FALSE(m_feed.Start(VIEW_THREAD_RAW, m_owner.Handle(), &m_stop, nullptr, m_name, {}, std::vector<HWND>{},
                              nullptr, false));
    EXPECT_FALSE(m_feed.IsRunning());
}

struct UserExitCase {
    const char* thread;
    int fileType;
    bool reprocessing;
    bool launches;
};

// GoogleTest finds this by its name and argument type and uses it to print the case in its
// messages.
void PrintTo(const UserExitCase& c, std::ostream* os)
{
    *os << c.thread << " type " << c.fileType << (c.reprocessing ? " reprocessing" : "");
}

class UserExitRule : public ViewThreadTest, public testing::WithParamInterface<UserExitCase> {};

// The first ensemble found starts the viewer once, from the feed whose file
// it opens, and never while reprocessing.
TEST_P(UserExitRule, StartsTheViewerFromTheMatchingFeedOnce)
{
    const UserExitCase& c = GetParam();
    FakeRunDocument doc;
    doc.m_bReprocess = c.reprocessing;
    doc.GetOptions().UserDurlinEnable = 1;
    doc.GetOptions().UserDurlinFileType = c.fileType;
    doc.PrepareUserExit("Durlin", "Survey.STA", 5);
    // Atomic because the launcher may be called from the feed's thread while the test reads the
    // count from its own.
    std::atomic<int> launches{0};
    doc.SetProcessLauncher([&launches](const std::vector<std::string>&) {
        ++launches;
        return 0;
    });
    {
        EnsFileWriter file = Writer();
        file.Write(Ensemble(1));
        // A second ensemble, so that a launch for each one would show as 2 instead of 1.
        file.Write(Ensemble(2));
    }
    TakingView view;
    ASSERT_TRUE(Start({view.Handle()}, &doc, c.thread));
    ASSERT_TRUE(view.WaitForCount(2));
    EXPECT_TRUE(Stop());
    EXPECT_EQ(launches.load(), c.launches ? 1 : 0);
    EXPECT_EQ(doc.IsUserExitLaunched(), c.launches);
}

// The pairs that launch are raw with 0, short with 3 and long with 4. Each appears again with
// reprocessing on, which must suppress it, and the last row has a thread name that matches none of
// the three, even with type 0.
const UserExitCase kUserExitCases[] = {
    {VIEW_THREAD_RAW, 0, false, true},    {VIEW_THREAD_RAW, 3, false, false},  {VIEW_THREAD_RAW, 1, false, false},
    {VIEW_THREAD_SHORT, 3, false, true},  {VIEW_THREAD_SHORT, 0, false, false}, {VIEW_THREAD_SHORT, 2, false, false},
    {VIEW_THREAD_LONG, 4, false, true},   {VIEW_THREAD_LONG, 3, false, false},  {VIEW_THREAD_RAW, 0, true, false},
    {VIEW_THREAD_SHORT, 3, true, false},  {VIEW_THREAD_LONG, 4, true, false},   {"OtherVwThd", 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(ViewThread, UserExitRule, testing::ValuesIn(kUserExitCases));

TEST_F(ViewThreadTest, WithoutADocumentOrWithTheViewerDisabledNothingIsStarted)
{
    FakeRunDocument doc;
    doc.GetOptions().UserDurlinEnable = 0;
    // Type 3 matches the short feed that Start uses by default, so the disabled option is all that
    // holds the launch back.
    doc.GetOptions().UserDurlinFileType = 3;
    doc.PrepareUserExit("Durlin", "Survey.STA", 5);
    std::atomic<int> launches{0};
    doc.SetProcessLauncher([&launches](const std::vector<std::string>&) {
        ++launches;
        return 0;
    });
    {
        EnsFileWriter file = Writer();
        file.Write(Ensemble(1));
    }
    TakingView view;
    ASSERT_TRUE(Start({view.Handle()}, &doc));
    ASSERT_TRUE(view.WaitForCount(1));
    EXPECT_TRUE(Stop());

    // Now the option would allow a launch, and the missing document is what prevents it. The new
    // run reads the same file from its start, so `again` hears of number 1 too.
    doc.GetOptions().UserDurlinEnable = 1;
    TakingView again;
    ASSERT_TRUE(Start({again.Handle()}, nullptr));
    ASSERT_TRUE(again.WaitForCount(1));
    EXPECT_TRUE(Stop());
    // The counter spans both runs, so this one check covers the disabled option and the missing
    // document.
    EXPECT_EQ(launches.load(), 0);
}

} // namespace
