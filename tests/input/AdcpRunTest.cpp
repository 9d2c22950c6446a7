// Whole runs of the ADCP thread against the fake instrument: pinging and
// recording, missing data and restarts, the posted messages, monitor mode,
// fake data, disabled recording and the end of a run.

#include "tests/input/AdcpRig.h"

#include "core/BottomTrack.h"
#include "core/Profile.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

using adcptest::AdcpRig;
using adcptest::Numbers;
using adcptest::Wire;
using testsupport::Bytes;
using testsupport::FakeInstrument;
using testsupport::PostedMessage;
using testsupport::ReplyFault;
using testsupport::WaitUntil;

namespace {

// Occurrences are counted without overlap, since each search starts behind the last match: "aa" is
// found once in "aaa". The part must not be empty, because the search position would then stand
// still and the loop would not end.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The parts appear in the text in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts)
{
    // The position moves past each part once it is found, so other text may lie between two parts,
    // but a part listed twice has to appear twice.
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing in order: \"" << part << "\" in\n" << text;
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

// Both the message and its wParam must match; lParam is left out of the comparison.
std::size_t CountPosted(const std::vector<PostedMessage>& messages, UINT msg, WPARAM w)
{
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(), [&](const PostedMessage& m) { return m.msg == msg && m.wParam == w; }));
}

// Gives hundredths of a second since midnight, the unit of timeOfDay in the time records:
// 01:02:03.04 becomes 3723 * 100 + 4 = 372304. The date is not part of it, so the value drops back
// at midnight.
int TimeOfDay(const EnsembleClock& c)
{
    return (c.hour * 3600 + c.minute * 60 + c.second) * 100 + c.hundredths;
}

// The fixture holds nothing; it only carries the wire as the parameter, and each test builds its
// own rig from it, so no state passes from one test to the next.
class AdcpWireTest : public ::testing::TestWithParam<Wire> {};

} // namespace

TEST_P(AdcpWireTest, TwentyPingsGiveTwentyEnsemblesStampedWithTheirPingTimes)
{
    AdcpRig rig(GetParam());
    rig.doc.m_bNmeaRunning = true;
    // The list names pings to leave unanswered, and the number is the last ping that gets an
    // ensemble. With silence after 20, the count stays exact however late the stop comes.
    rig.Silence({}, 20);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(20));
    ASSERT_TRUE(rig.Stop());
    // The end of the run woke the instrument out of its pinging.
    EXPECT_TRUE(WaitUntil([&] { return rig.fake->Commands().back() == FakeInstrument::WAKE; }));
    // One wake-up belongs to the start and one to the end of the run. The wait above comes first
    // because the fake may take in the last command a little after Stop has returned.
    EXPECT_EQ(rig.fake->Wakeups(), 2);

    const std::vector<Bytes> enr = rig.Enr();
    ASSERT_EQ(enr.size(), 20u);
    const std::vector<EnsembleTimeRecord> records = rig.TimeRecords();
    // The ping after the last ensemble may have gone out before the stop.
    ASSERT_GE(records.size(), 20u);
    // A ping leaves a time record even when no ensemble answers it, so there can be slightly more
    // records than ensembles. Only the first twenty are compared below.
    ASSERT_LE(records.size(), 22u);
    for (std::size_t i = 0; i < enr.size(); ++i) {
        SCOPED_TRACE(i);
        CEns ens;
        testsupport::LoadEnsemble(ens, enr[i]);
        ASSERT_TRUE(ens.is_valid());
        CVariableLeader leader(TRUE);
        ens >> leader;
        EXPECT_EQ(leader.GetEnsembleNumber(), i + 1);
        // Record i and ensemble i are matched by position, which works because no ping within the
        // first twenty goes unanswered. Both numberings begin at 1, hence i + 1.
        EXPECT_EQ(records[i].ensembleNumber, static_cast<std::int32_t>(i + 1));
        const EnsembleClock c = leader.GetClock();
        EXPECT_EQ(TimeOfDay(c), records[i].timeOfDay);
        EXPECT_EQ(c.day, records[i].day);
        EXPECT_EQ(c.month, records[i].month);
        // The leader's clock holds a year of two digits and the record a full one, so only the
        // last two digits can be compared.
        EXPECT_EQ(c.year, records[i].year % 100);
        if (i > 0) {
            // Strictly rising times show that no two pings share a stamp. The comparison relies on
            // the run staying within one day, as timeOfDay starts again at midnight.
            EXPECT_GT(records[i].timeOfDay, records[i - 1].timeOfDay);
        }
    }
    // The output hook got every recorded ensemble as it was recorded.
    {
        // The hook's lists and counters are filled from the running program, so they are read only
        // with its lock held.
        std::lock_guard hold(rig.output->lock);
        EXPECT_EQ(rig.output->ensembles, enr);
        EXPECT_EQ(rig.output->opens, 1);
        EXPECT_EQ(rig.output->stage, "ADCP");
        // Asked on every pass of the loop to try what is not open.
        EXPECT_GT(rig.output->retries, static_cast<int>(enr.size()));
        EXPECT_GE(rig.output->closes, 1);
    }
    // Twenty pings leave a single such line in the I/O log: the ping command is not logged afresh
    // for each ping.
    EXPECT_EQ(rig.IoLinesStartingWith("CS\r").size(), 1u);
    EXPECT_LE(rig.doc.GetMinWait(), 0.5);
    // The instrument's matrix reached the document through the link.
    EXPECT_TRUE(rig.doc.HasInstrumentMatrix());
    // The link's network threads signal an event of their own.
    EXPECT_FALSE(rig.doc.m_evAsciiNetDone.Lock(0));
}

TEST_P(AdcpWireTest, SixSilentPingsRestartTheInstrumentWhichThenResumes)
{
    AdcpRig rig(GetParam());
    // Pings 1 and 2 are answered and 3 to 8 are not. The first five silent pings are logged as
    // time-outs, and the sixth brings the restart in place of another time-out, so the log holds
    // five lines of one kind and one of the other.
    rig.Silence({3, 4, 5, 6, 7, 8}, 10);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(4, 60000));
    // Taken before Stop, which wakes the instrument once more and would raise the count from 2 to
    // 3.
    const int wakeups = rig.fake->Wakeups();
    ASSERT_TRUE(rig.Stop());

    EXPECT_EQ(Numbers(rig.Enr()), (std::vector<DWORD>{1, 2, 9, 10}));
    EXPECT_EQ(rig.IoLinesStartingWith("ADCPCOMMTMO:  PrevPingTime=[").size(), 5u);
    EXPECT_EQ(rig.IoLinesStartingWith("ADCPCOMMRST:  PrevPingTime=[").size(), 1u);
    // The lines are copied once and kept, as the two iterators below can only be compared when
    // they point into the same vector.
    const auto lines = rig.doc.IoLogLines();
    const auto lastTimeout = std::find_if(lines.rbegin(), lines.rend(),
                                          [](const std::string& l) { return l.rfind("ADCPCOMMTMO", 0) == 0; });
    const auto restart = std::find_if(lines.rbegin(), lines.rend(),
                                      [](const std::string& l) { return l.rfind("ADCPCOMMRST", 0) == 0; });
    // Both searches run from the back, so the smaller reverse iterator is the one nearer the end
    // of the log.
    EXPECT_LT(restart, lastTimeout); // the restart came last
    EXPECT_EQ(wakeups, 2);
    // The text searched for includes the line ends on both sides, and matches do not overlap. Two
    // messages sharing one line end would therefore count as one, and five are found only if each
    // brings its own.
    EXPECT_EQ(Count(rig.doc.AdcpLogText(), "\r\nADCP timeout; check communication and power cables!\r\n"), 5u)
        << "each on a line of its own";
    const auto posted = rig.doc.Notify().Messages();
    EXPECT_EQ(CountPosted(posted, WM_ADCP_STATE, ADCP_STATUS_IO_ERROR), 5u);
    EXPECT_EQ(CountPosted(posted, WM_SHOW_ADCP_LOG, 1), 7u); // two starts and five time-outs
}

TEST_P(AdcpWireTest, AnEnsembleBetweenTimeoutsStartsTheCountAgain)
{
    AdcpRig rig(GetParam());
    // Six pings are silent, as many as force a restart when they come in a row. Here ensemble 6
    // falls after the third, so the count runs 1, 2, 3, then again 1, 2, 3 and stays below the
    // limit.
    rig.Silence({3, 4, 5, 7, 8, 9}, 10);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(4, 60000));
    // Read before Stop for the same reason as in the restart test: the closing wake-up must not be
    // counted.
    const int wakeups = rig.fake->Wakeups();
    ASSERT_TRUE(rig.Stop());

    EXPECT_EQ(Numbers(rig.Enr()), (std::vector<DWORD>{1, 2, 6, 10}));
    EXPECT_EQ(rig.IoLinesStartingWith("ADCPCOMMTMO").size(), 6u);
    EXPECT_TRUE(rig.IoLinesStartingWith("ADCPCOMMRST").empty());
    EXPECT_EQ(wakeups, 1);
}

TEST_P(AdcpWireTest, StopWakesThePingingInstrumentAndLogsTheModelItFinds)
{
    AdcpRig rig(GetParam());
    rig.doc.GetOptions().ADCPTimeBetweenEnsembles = 600.0; // no second ping before the stop
    rig.Silence({}, 1);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(1));
    // The instrument has to be done with the first ping before its mode is changed and its log
    // cleared; otherwise late traffic of the run could appear among the commands of the stop.
    ASSERT_TRUE(rig.fake->WaitIdle());
    // The instrument pings on its own, as one left running by another program.
    rig.fake->SetManualMode(false);
    rig.fake->SetFreeRunPeriodMs(600000);
    rig.fake->StartPinging();
    // From here the command list holds nothing but what Stop itself sends.
    rig.fake->ClearLog();
    ASSERT_TRUE(rig.Stop());

    EXPECT_FALSE(rig.fake->IsPinging());
    // For this model the wake-up alone ends the pinging; no stop command follows it, unlike for
    // the Cragen model tested further down.
    EXPECT_EQ(rig.fake->Commands(), std::vector<std::string>{FakeInstrument::WAKE});
    const std::string log = rig.doc.AdcpLogText();
    // The model is logged once by the set-up and once by the wake-up at the end. The log text is
    // not cleared along with the fake's command list, so both lines are still there.
    EXPECT_EQ(Count(log, "Detected ADCP type:  Caspen\r\n"), 2u) << log;
    EXPECT_EQ(Count(log, "Unknown"), 0u) << log;
}

// Each TEST_P above runs once for each of these wires, and the name generator puts the wire's name
// into the test name in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Wires, AdcpWireTest, ::testing::Values(Wire::Pty, Wire::Tcp, Wire::Udp, Wire::UdpAnyHost),
                         [](const ::testing::TestParamInfo<Wire>& info) { return adcptest::WireName(info.param); });

TEST(AdcpRunTest, PostsStateDataKindsAndLogWindowMessagesInOrder)
{
    struct Case {
        const char* name;
        bool commandError;
        std::vector<std::pair<UINT, WPARAM>> expected;
    };
    // The lists are complete and ordered, so an extra or repeated message fails the test as well.
    // In the clean run the good state is posted three times; after a command error no good state
    // follows, as it would hide the failure.
    const Case cases[] = {
        {"clean",
         false,
         {{WM_SHOW_ADCP_LOG, 1},
          {WM_ADCP_STATE, ADCP_STATUS_GOOD},
          {WM_DATA_KINDS, 0},
          {WM_ADCP_STATE, ADCP_STATUS_GOOD},
          {WM_SHOW_ADCP_LOG, 0},
          {WM_ADCP_STATE, ADCP_STATUS_GOOD}}},
        // A tolerated command failure shows for the whole run.
        {"command error",
         true,
         {{WM_SHOW_ADCP_LOG, 1}, {WM_ADCP_STATE, ADCP_STATUS_CMD_ERROR}, {WM_DATA_KINDS, 0}, {WM_SHOW_ADCP_LOG, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdcpRig rig(Wire::Pty);
        rig.Silence({}, 3);
        // One refused set-up command does not end the set-up: the run must still record its three
        // ensembles, with only the posted state telling the difference.
        if (c.commandError)
            rig.fake->FailCommand("CR1", ReplyFault::Err);
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.WaitRecorded(3));
        ASSERT_TRUE(rig.Stop());

        std::vector<std::pair<UINT, WPARAM>> posted;
        for (const PostedMessage& m : rig.doc.Notify().Messages()) {
            posted.emplace_back(m.msg, m.wParam);
            EXPECT_EQ(m.lParam, 0);
        }
        EXPECT_EQ(posted, c.expected);
        // Both cases expect the same log milestones, since the set-up is reported as successful
        // even with the refused command.
        EXPECT_TRUE(InOrder(rig.doc.AdcpLogText(),
                            {"ADCP Setup:\r\n", "-->Opening ADCP port...  Successful\r\n",
                             "-->Waking up ADCP (up to 20 second timeout)...  ", "Wakeup Successful\r\n",
                             "-->Initializing ADCP...\r\n  using options\r\n", "Initialization Successful\r\n",
                             "Pinging...\r\n"}));
    }
}

TEST(AdcpRunTest, MonitorModeSendsNothingToThePingingInstrument)
{
    AdcpRig rig(Wire::Pty);
    rig.doc.GetOptions().ADCPSetupMethod = ADCP_SETUP_MONITOR;
    rig.fake->SetFreeRunPeriodMs(500);
    rig.Silence({}, 3);
    ASSERT_TRUE(rig.Start());
    // Pinging already, from when the program listens.
    ASSERT_TRUE(WaitUntil([&] { return rig.doc.AdcpLogText().find("Pinging...") != std::string::npos; }));
    // Started only after the log shows that the program is listening. Ensembles sent earlier could
    // be missed, and the numbers expected below would no longer begin at 1.
    rig.fake->StartPinging();
    ASSERT_TRUE(rig.WaitRecorded(3));
    ASSERT_TRUE(rig.Stop());

    EXPECT_EQ(Numbers(rig.Enr()), (std::vector<DWORD>{1, 2, 3}));
    // Checked after Stop, so it covers the end of the run too: in monitor mode not even the
    // closing wake-up is sent.
    EXPECT_EQ(rig.fake->Received(), "");
    EXPECT_TRUE(InOrder(rig.doc.AdcpLogText(), {"-->Opening ADCP port...  Successful\r\n", "  monitor mode\r\n",
                                                "Initialization Successful\r\n"}));
    EXPECT_EQ(rig.doc.AdcpLogText().find("Waking"), std::string::npos);
}

TEST(AdcpRunTest, FakeDataModeRecordsThePatternAsSimulatedData)
{
    AdcpRig rig(Wire::Pty);
    rig.doc.GetOptions().AdcpSimCollectionType = ADCP_SIM_FAKE_DATA;
    rig.Silence({}, 2);
    // The instrument is still set up and pinged over the wire in this mode; what differs is the
    // content of the ensembles that are recorded.
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(2));
    ASSERT_TRUE(rig.Stop());

    const std::vector<Bytes> enr = rig.Enr();
    ASSERT_EQ(enr.size(), 2u);
    for (const Bytes& bytes : enr) {
        CEns ens;
        testsupport::LoadEnsemble(ens, bytes);
        ASSERT_TRUE(ens.is_valid());
        CProfile profile(TRUE);
        CBottomTrack bt;
        ens >> profile >> bt;
        // The same values are expected in both ensembles. The validity check above comes first, so
        // that the altered data is also known to form an ensemble that loads.
        EXPECT_EQ(profile.m_velocity.GetVelocity(3, 0), 103);
        EXPECT_EQ(profile.m_velocity.GetVelocity(3, 3), -6);
        EXPECT_EQ(bt.GetRange(3), 10300u);
    }
    const auto posted = rig.doc.Notify().MessagesOf(WM_ADCP_STATE);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, ADCP_STATUS_SIMULATED);
}

TEST(AdcpRunTest, WithRecordingDisabledNothingIsWrittenYetTheChainGoesOn)
{
    AdcpRig rig(Wire::Pty);
    rig.doc.GetOptions().m_RecSetup.RecordingDisabled = TRUE;
    rig.Silence({}, 2);
    ASSERT_TRUE(rig.Start());
    // This succeeds although no file is written, so the wait cannot be taken as proof of anything
    // on disk.
    ASSERT_TRUE(rig.WaitRecorded(2));
    // A wait of 0 only polls. It is done before Stop, to show that the event came from the run and
    // not from its ending.
    EXPECT_TRUE(rig.doc.m_evRawEnsReady.Lock(0));
    ASSERT_TRUE(rig.Stop());
    EXPECT_TRUE(rig.dir.FileNames().empty());
}

TEST(AdcpRunTest, AFailedRawWriteIsLoggedAndShownAsAnError)
{
    AdcpRig rig(Wire::Pty);
    rig.doc.GetOptions().ADCPTimeBetweenEnsembles = 5.0; // time to fill the disk between two
    rig.Silence({}, 2);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(1));
    // A full disk: the file may not grow any more.
    const std::string path = rig.doc.m_deployFileName.BuildFullPath();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing beyond the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, which is the case wanted here.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit full = old;
    // The soft limit becomes the file's present size, so the next byte cannot be added. The hard
    // limit is kept, which lets the old soft limit be restored without special rights.
    full.rlim_cur = static_cast<rlim_t>(CKvFile::FileSizeOf(path));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    // The result is kept and asserted only after the limit and the signal handler are restored.
    // Both hold for the whole process, and an ASSERT here would return at once and leave them set
    // for later tests.
    const bool second = rig.WaitRecorded(2);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(second);
    ASSERT_TRUE(rig.Stop());

    // The second ensemble passed through the program, as the wait showed, yet the file still holds
    // only the first.
    EXPECT_EQ(rig.Enr().size(), 1u);
    EXPECT_EQ(rig.IoLinesStartingWith("Error while writing file \"" + path + "\"!").size(), 1u);
    const auto states = rig.doc.Notify().MessagesOf(WM_ADCP_STATE);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].wParam, ADCP_STATUS_GOOD);
    EXPECT_EQ(states[1].wParam, ADCP_STATUS_IO_ERROR);
}

TEST(AdcpRunTest, TheSetupWaitsForTheLogWindowUntilShownOrStopped)
{
    {
        AdcpRig rig(Wire::Pty);
        rig.doc.m_bHasAdcpLogWindow = true;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.doc.Notify().WaitFor(WM_SHOW_ADCP_LOG));
        // Real time for the thread to go ahead wrongly, as the two checks that follow expect
        // something not to happen. Without the pause they could pass merely because the thread had
        // not got that far.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(rig.doc.AdcpLogText(), "");
        EXPECT_TRUE(rig.fake->Commands().empty());
        rig.doc.ShowAdcpLog(TRUE);
        EXPECT_TRUE(WaitUntil([&] { return rig.doc.AdcpLogText().find("Pinging...") != std::string::npos; }));
    }
    {
        AdcpRig rig(Wire::Pty);
        rig.doc.m_bHasAdcpLogWindow = true;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.doc.Notify().WaitFor(WM_SHOW_ADCP_LOG));
        // Measured in real time, since the program's clock in the rig runs faster. The window is
        // never shown in this block, so the stop alone must end the wait.
        const auto before = std::chrono::steady_clock::now();
        ASSERT_TRUE(rig.Stop());
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
        EXPECT_TRUE(rig.fake->Commands().empty());
    }
}

TEST(AdcpRunTest, ModelElevenHasTwentySecondsMoreForItsFirstEnsemble)
{
    // Before any ensemble: 0.5 s between pings and 4096 bytes at 9600 baud
    // make a time-out of 13.5 s.
    struct Case {
        const char* model;
        double atLeast;
        double below;
    };
    // The second lower bound is the first plus twenty seconds, 13.5 + 20 = 33.5. The first upper
    // bound of 20 lies well below it, so neither model could pass with the other's time-out.
    for (const Case c : {Case{"Caspen", 13.5, 20.0}, Case{"Cragen", 33.5, 60.0}}) {
        SCOPED_TRACE(c.model);
        // Slower than the rig's usual clock, so that the few seconds told
        // apart are more than a moment of a busy machine.
        AdcpRig rig(Wire::Pty, c.model, 20.0);
        rig.Silence({1});
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(WaitUntil([&] { return !rig.IoLinesStartingWith("ADCPCOMMTMO").empty(); }));
        // Taken after the log line was seen, so the measured time can be longer than the time-out
        // but not shorter. That is why the lower bounds are exact and the upper ones generous.
        const double now = GetNowSeconds();
        int h = 0, m = 0, sec = 0, ms = 0;
        ASSERT_EQ(std::sscanf(rig.IoLinesStartingWith("ADCPCOMMTMO")[0].c_str(),
                              "ADCPCOMMTMO:  PrevPingTime=[%d:%d:%d.%d]", &h, &m, &sec, &ms),
                  4);
        // The clock runs in UTC and stays within one day.
        const double elapsed = std::fmod(now, 86400.0) - (h * 3600 + m * 60 + sec + ms / 1000.0);
        EXPECT_GE(elapsed, c.atLeast);
        EXPECT_LT(elapsed, c.below);
    }
}

TEST(AdcpRunTest, ModelElevenIsStoppedAfterAPauseAtTheEndAndItsRepliesAreAwaited)
{
    // A banner that says "Not Pinging" needs no stop at the wake-up; one that
    // does not gets it there and again after the pause.
    struct Case {
        bool reportsPingState;
        std::vector<std::string> commands;
    };
    // The lists hold what is sent after the log is cleared, that is, by the stop alone. The first
    // entry is the wake-up, and the rest are stop commands.
    for (const Case& c : {Case{true, {FakeInstrument::WAKE, "CSTOP"}},
                          Case{false, {FakeInstrument::WAKE, "CSTOP", "CSTOP"}}}) {
        SCOPED_TRACE(c.reportsPingState);
        constexpr int kReplyDelayMs = 2000;
        AdcpRig rig(Wire::Pty, "Cragen");
        rig.doc.GetOptions().ADCPTimeBetweenEnsembles = 600.0; // no second ping before the stop
        rig.fake->SetReportsPingState(c.reportsPingState);
        rig.Silence({}, 1);
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.WaitRecorded(1));
        ASSERT_TRUE(rig.fake->WaitIdle());
        rig.fake->ClearLog();
        ReplyFault slow = ReplyFault::Delayed(kReplyDelayMs);
        // The delay must hold for each CSTOP and not just the next one, as the second case sends
        // two.
        slow.times = -1;
        rig.fake->FailCommand("CSTOP", slow);
        // Marks where the log stands before the stop; only the text added behind it is searched,
        // so the model found at the start does not count.
        const std::size_t before = rig.doc.AdcpLogText().size();
        const std::int64_t start = GetClock().MonotonicMs();
        ASSERT_TRUE(rig.Stop());
        const std::int64_t took = GetClock().MonotonicMs() - start;

        EXPECT_EQ(rig.fake->Commands(), c.commands);
        const std::size_t stops = c.commands.size() - 1;
        // Measured on the program's clock. One stop command must take at least the pause plus 2000
        // ms, two the pause plus 4000 ms; a thread that did not wait for the replies would be done
        // sooner.
        EXPECT_GE(took, ADCP_CRAGEN_STOP_PAUSE_MS + stops * kReplyDelayMs);
        const std::string closing = rig.doc.AdcpLogText().substr(before);
        EXPECT_EQ(Count(closing, "Detected ADCP type:  Cragen\r\n"), 1u) << closing;
        // The prompt behind the echoed command is part of the reply, so finding it in the log
        // shows that the reply was read before the thread ended.
        EXPECT_EQ(Count(closing, "CSTOP\r\n>"), stops) << closing;
    }
}

TEST(AdcpRunTest, AnInstrumentThatNoLongerAnswersStillLetsTheThreadEndWithinTheStopWait)
{
    // Its banner would be awaited 20 s and the stop command 60 s. The
    // thread ends some 2 s inside the document's wait: on the rig's usual
    // clock that is 50 ms of real time, which a busy machine takes; this
    // one leaves it a quarter of a second.
    AdcpRig rig(Wire::Pty, "Cragen", 8.0);
    rig.doc.GetOptions().ADCPTimeBetweenEnsembles = 600.0;
    rig.Silence({}, 1);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(1));
    ASSERT_TRUE(rig.fake->WaitIdle());
    ReplyFault silent(ReplyFault::Silence);
    // Both commands stay unanswered however often they are sent, so a repeated attempt cannot
    // rescue the closing.
    silent.times = -1;
    rig.fake->FailCommand(FakeInstrument::WAKE, silent);
    rig.fake->FailCommand("CSTOP", silent);
    const std::int64_t start = GetClock().MonotonicMs();
    ASSERT_TRUE(rig.Stop());
    const std::int64_t took = GetClock().MonotonicMs() - start;
    // The lower bound shows that the thread did try up to its own limit rather than skipping the
    // closing; the upper one that it ended before the document's wait ran out.
    EXPECT_GE(took, ADCP_CLOSE_LIMIT_MS);
    EXPECT_LT(took, 20000) << "the document waits 20 s for the thread";
}

// A pipe named as the command file fails the set-up as a missing file
// does, and the thread goes on trying: nothing pings, and Stop ends it at
// once rather than after the document's whole wait for a thread held in the
// open of the pipe.
TEST(AdcpRunTest, APipeAsTheCommandFileFailsTheSetUpAndStopEndsTheThread)
{
    AdcpRig rig(Wire::Pty);
    COptions& o = rig.doc.GetOptions();
    o.ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
    o.AdcpConfigFilename = rig.dir.Fifo("AdcpCmd.txt");
    const std::string& path = o.AdcpConfigFilename;
    ASSERT_TRUE(rig.Start());
    // A guard against hanging, not a measure.
    const bool failed = WaitUntil(
        [&] { return rig.doc.AdcpLogText().find("Initialization *** FAILED ***") != std::string::npos; }, 10000);
    // Opening a pipe for reading blocks until a writer appears. If the thread hangs there, it has
    // to be let go first, or the stop at the end of the test would wait for it in turn.
    if (!failed)
        testsupport::ReleaseFifoReader(path);
    EXPECT_TRUE(failed) << "the set-up waited in the open of the pipe";
    EXPECT_TRUE(InOrder(rig.doc.AdcpLogText(), {"  command file=" + path + "\r\n",
                                                "***Can't open ADCP command file!\n  --> '" + path + "'!\r\n",
                                                "Initialization *** FAILED ***\r\n"}));
    ASSERT_TRUE(rig.Stop());
    const std::vector<std::string> commands = rig.fake->Commands();
    // The instrument may have received other commands, so the list is searched for the ping
    // command alone instead of being expected empty.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "CS"), 0);
    EXPECT_EQ(rig.output->Count(), 0u);
}

// Each case spoils one thing that Create needs and expects exactly one message box. The text is
// built by a function because it contains paths that exist only once the rig is made and arranged.
TEST(AdcpRunTest, CreateFailuresAreShownAndStartNothing)
{
    struct Case {
        const char* name;
        std::function<void(AdcpRig&)> arrange;
        std::function<std::string(AdcpRig&)> message;
    };
    // Works on a copy of the deploy file name and changes only its folder, so the rig's own name
    // stays as it is while the backup path is built.
    auto withBackup = [](AdcpRig& rig) {
        CDeployFileName name = rig.doc.m_deployFileName;
        name.SetDirectory(rig.dir.Dir() + "nobackup/");
        return name.BuildFullPath();
    };
    const Case cases[] = {
        {"missing recording folder",
         [](AdcpRig& rig) { rig.doc.m_deployFileName.SetDirectory(rig.dir.Dir() + "missing/"); },
         [](AdcpRig& rig) {
             return "CAdcp::Create: Error while opening file \"" + rig.doc.m_deployFileName.BuildFullPath() + "\"!";
         }},
        {"missing backup folder",
         [](AdcpRig& rig) {
             rig.doc.GetOptions().EnableDualRecordDir = TRUE;
             rig.doc.GetOptions().FileRecordBackupPath = rig.dir.Dir() + "nobackup";
         },
         [&](AdcpRig& rig) { return "CAdcp::Create: Error while opening file \"" + withBackup(rig) + "\"!"; }},
        {"serial port",
         [](AdcpRig& rig) { rig.serial->m_strPortName = "/dev/ostrel-no-such-port"; },
         [](AdcpRig&) {
             return std::string("CAdcp::Create: Can't open serial port /dev/ostrel-no-such-port\n"
                                "/dev/ostrel-no-such-port: ") +
                    std::strerror(ENOENT);
         }},
        {"simulation file",
         [](AdcpRig& rig) {
             rig.doc.GetOptions().AdcpSimCollectionType = ADCP_SIM_FILE;
             rig.doc.GetOptions().AdcpFakeDataFilename = rig.dir.File("none.enr");
         },
         [](AdcpRig&) { return std::string("CAdcp::Create: --- Could not open simulation input file! [stat=2] ---"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdcpRig rig(Wire::Pty);
        c.arrange(rig);
        EXPECT_FALSE(rig.Start());
        EXPECT_EQ(rig.boxes.Texts(), std::vector<std::string>{c.message(rig)});
        EXPECT_FALSE(rig.doc.m_evAdcpDone.Lock(0));
        std::lock_guard hold(rig.output->lock);
        // What was opened before the failure has to be closed again. Comparing the two counts also
        // fits the cases that fail before the output is opened at all.
        EXPECT_EQ(rig.output->closes, rig.output->opens);
    }
}

// A port whose device does not open says, after the words of every failed
// open, which device its name maps to and the system's cause, in the box
// and in the I/O log.
TEST(AdcpRunTest, APortThatDoesNotOpenNamesItsDeviceAndTheCause)
{
    for (const testsupport::UnopenableDevice& device : testsupport::kUnopenableDevices) {
        SCOPED_TRACE(device.name);
        AdcpRig rig(Wire::None);
        const std::string path = testsupport::MakeUnopenableDevice(rig.dir, device);
        // The mapping is bound to this object, so it must live until Start has tried the port; it
        // ends with the loop pass, before the next device is mapped.
        testsupport::ScopedSerialPortMap map("COM1=" + path);
        // The rig is made without a wire, so the port settings are put in place here before a
        // member of them is set.
        rig.serial = SerialPortSettings{};
        rig.serial->m_strPortName = "COM1";
        EXPECT_FALSE(rig.Start());
        const std::string expected =
            "CAdcp::Create: Can't open serial port COM1\n" + path + ": " + std::strerror(device.error);
        EXPECT_EQ(rig.boxes.Texts(), std::vector<std::string>{expected});
        EXPECT_EQ(rig.doc.IoLogLines(), std::vector<std::string>{expected});
        EXPECT_FALSE(rig.doc.m_evAdcpDone.Lock(0));
    }
}
