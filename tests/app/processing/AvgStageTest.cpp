// The averaging stages as a run drives them: ENX in, STA and LTA out, the
// end of a reprocessing run, the stop, the user exit and the start.

#include "tests/app/processing/AvgStageTestSupport.h"

#include "core/WindowMessages.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

using namespace stagetest;

namespace {

// With 30 ensembles both kinds of average end incomplete: the last ensemble, at 1450 s, is alone
// in the short interval from 1440 s, and ensembles 24 to 29 fill half of the long one from 1200 s.
constexpr int ENSEMBLES = 30; // 0 to 1450 s, 50 s apart

// The first ensemble of each average of ENSEMBLES ensembles: 120 s
// intervals from 0 s (the last one closed by the stop), and 600 s ones.
const std::vector<int> SHORT_FIRSTS = {0, 3, 5, 8, 10, 12, 15, 17, 20, 22, 24, 27, 29};
// An average starts with the first ensemble at or after a multiple of its interval, not one
// interval after the previous average's first ensemble. The second short one starts at 150 s
// (index 3), yet the third starts at 250 s (index 5), just past 240 s. A full long one holds 600 /
// 50 = 12 ensembles.
const std::vector<int> LONG_FIRSTS = {0, 12, 24};

// Each ensemble counts as one ping, so the distance to the next first index is the ping count, and
// `ensembles` closes the last average. For {0, 3, 5, ...} the second average has 2 pings and an
// east velocity of 100 + 30 + 5 = 135, the mean of 130 and 140.
void ExpectAverages(std::vector<CEns>& records, const std::vector<int>& firsts, int ensembles)
{
    // A failure here leaves only this helper, not the calling test; it keeps firsts[k] below
    // within range.
    ASSERT_EQ(records.size(), firsts.size());
    for (size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE("average " + std::to_string(k + 1));
        const int first = firsts[k];
        const int pings = (k + 1 < firsts.size() ? firsts[k + 1] : ensembles) - first;
        CEns& r = records[k];
        EXPECT_TRUE(r.is_valid());
        EXPECT_EQ(EnsembleNumberOf(r), k + 1);
        EXPECT_EQ(PingsOf(r), pings);
        EXPECT_DOUBLE_EQ(TimeAfterTen(r), first * 50.0);
        // The mean of EastOf over the average's ensembles.
        const std::array<SHORT, 4> v = VelocitiesOf(r, 0);
        EXPECT_EQ(v[0], 100 + 10 * first + 5 * (pings - 1));
        EXPECT_EQ(v[1], -40);
    }
}

} // namespace

TEST_F(AvgStageTest, TurnsAnEnxSequenceIntoShortAndLongAverages)
{
    // Started before the first ENX file exists, as at the start of a run.
    StartStages();
    EnxWriter writer(m_doc, m_dir);
    writer.Write(EnxSequence(ENSEMBLES));
    // Has to come before Stop, which sets the stage pointers that WaitRead uses to null.
    ASSERT_TRUE(WaitRead(ENSEMBLES));
    Stop();

    std::vector<CEns> sta = ReadRecords(m_dir, "STA");
    std::vector<CEns> lta = ReadRecords(m_dir, "LTA");
    {
        SCOPED_TRACE("STA");
        ExpectAverages(sta, SHORT_FIRSTS, ENSEMBLES);
    }
    {
        SCOPED_TRACE("LTA");
        ExpectAverages(lta, LONG_FIRSTS, ENSEMBLES);
    }
    // A collection never reports the end of the data.
    EXPECT_TRUE(m_doc.Notify().MessagesOf(WM_END_OF_DATA).empty());
    EXPECT_TRUE(m_doc.IoLogLines().empty());
}

TEST_F(AvgStageTest, ReprocessingEndsOnlyOnceEveryEnsembleIsRecorded)
{
    m_doc.m_bReprocess = true;
    StartStages();
    EnxWriter writer(m_doc, m_dir);
    // Paced as the screening stage paces a reprocessing run; the stages
    // find their input empty between ensembles.
    writer.Write(EnxSequence(ENSEMBLES), true, 50);
    ASSERT_TRUE(m_doc.Notify().WaitFor(WM_END_OF_DATA, std::chrono::seconds(20)));
    // Done turns true only after the last ensemble and its pause, so a message sent while the
    // input was merely empty for a moment would fail here.
    EXPECT_TRUE(writer.Done());
    EXPECT_EQ(m_long->GetEnsemblesRead(), static_cast<std::uint64_t>(ENSEMBLES));
    const auto ends = m_doc.Notify().MessagesOf(WM_END_OF_DATA);
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.front().wParam, END_OF_DATA_REACHED);
    EXPECT_EQ(ends.front().lParam, 0);

    // What the notify window then does.
    Stop();
    std::vector<CEns> sta = ReadRecords(m_dir, "STA");
    std::vector<CEns> lta = ReadRecords(m_dir, "LTA");
    EXPECT_EQ(sta.size(), SHORT_FIRSTS.size());
    // The pings add up to 30 only if the incomplete last average was recorded as well.
    EXPECT_EQ(TotalPings(sta), ENSEMBLES);
    EXPECT_EQ(lta.size(), LONG_FIRSTS.size());
    EXPECT_EQ(TotalPings(lta), ENSEMBLES);
}

TEST_F(AvgStageTest, StopTakesTheEnsemblesNotYetReadBeforeTheFinalFlush)
{
    StartStages();
    EnxWriter writer(m_doc, m_dir);
    writer.Write(EnxSequence(1));
    ASSERT_TRUE(WaitRead(1));
    // Written while the stages wait, without waking them, and the stop
    // follows at once.
    writer.Write(EnxSequence(11, 50.0, 1), false);
    // The stop must not overtake the writer: all 11 ensembles have to be in the file before the
    // stop event is set.
    writer.Join();
    Stop();

    std::vector<CEns> sta = ReadRecords(m_dir, "STA");
    std::vector<CEns> lta = ReadRecords(m_dir, "LTA");
    {
        SCOPED_TRACE("STA");
        ExpectAverages(sta, {0, 3, 5, 8, 10}, 12);
    }
    {
        SCOPED_TRACE("LTA");
        // The 12 ensembles end at 550 s, short of the 600 s interval, so this single record
        // depends on the final flush.
        ExpectAverages(lta, {0}, 12);
    }
}

namespace {

struct UserExitCase {
    std::string name;
    // Lets googletest print the case by its name in place of a dump of its bytes.
    friend void PrintTo(const UserExitCase& c, std::ostream* os) { *os << c.name; }
    bool reprocess;
    int fileType;
    int launches;
};

class AvgStageUserExitTest : public AvgStageTest, public ::testing::WithParamInterface<UserExitCase> {};

} // namespace

TEST_P(AvgStageUserExitTest, StartsTheViewerOnceWithTheFirstTransformedEnsembleOfACollection)
{
    const UserExitCase& c = GetParam();
    m_doc.m_bReprocess = c.reprocess;
    Opt().UserDurlinEnable = TRUE;
    Opt().UserDurlinFileType = c.fileType;
    m_doc.PrepareUserExit("viewer", m_dir.File("Survey001.ENX"), 10);
    // Atomic because the launcher may run on a stage's thread while the test reads the count.
    std::atomic<int> launches{0};
    m_doc.SetProcessLauncher([&launches](const std::vector<std::string>&) {
        ++launches;
        return 0;
    });

    StartStages();
    EXPECT_EQ(launches.load(), 0);
    EnxWriter writer(m_doc, m_dir);
    writer.Write(EnxSequence(3));
    ASSERT_TRUE(WaitRead(3));
    // Waiting for the stages here also keeps them from calling the launcher after `launches`,
    // which it holds by reference, has gone out of scope.
    Stop();
    EXPECT_EQ(launches.load(), c.launches);
}

// The second case differs from the first only in the reprocessing flag and the third only in the
// file type, so each 0 comes down to one condition.
INSTANTIATE_TEST_SUITE_P(UserExit, AvgStageUserExitTest,
                         ::testing::Values(UserExitCase{"CollectionOfEnx", false, 2, 1},
                                           UserExitCase{"ReprocessingOfEnx", true, 2, 0},
                                           UserExitCase{"CollectionOfSta", false, 3, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AvgStageTest, StartWithoutANotifyWindowShowsWhyAndStartsNothing)
{
    testsupport::MessageBoxRecorder boxes;
    // Owned here because the start fails; a stage that does run deletes itself after the stop.
    auto stage = std::make_unique<CLTAvgThread>();
    EXPECT_EQ(stage->Start("LTAVG", nullptr, m_doc.m_pStopEvent.get(), &m_doc.m_evLongAvgDone,
                           m_doc.m_deployFileName, &m_doc),
              0u);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Can't create thread (LTAVG)!"});
    EXPECT_FALSE(IsSignalled(m_doc.m_evLongAvgDone, 100));
}

namespace {

struct SpeedLogSourceCase {
    std::string name;
    friend void PrintTo(const SpeedLogSourceCase& c, std::ostream* os) { *os << c.name; }
    std::string source;
    BOOL netEnabled;
    std::string serialPort; // enabled when not empty
    bool shortStage;
    bool longStage;
};

class SpeedLogSourceTest : public ::testing::TestWithParam<SpeedLogSourceCase> {};

} // namespace

TEST_P(SpeedLogSourceTest, TheSourceNamesTheStageThatFeedsTheSpeedLog)
{
    const SpeedLogSourceCase& c = GetParam();
    COptions o;
    o.SpeedLogDataSource = c.source;
    o.BinarySpeedLogNetEnable = c.netEnabled;
    o.SpeedLogComEnable = c.serialPort.empty() ? FALSE : TRUE;
    o.SpeedLogComPortName = c.serialPort.empty() ? "None" : c.serialPort;
    EXPECT_EQ(CSTAvgThread(o).UsesSpeedLog(), c.shortStage);
    EXPECT_EQ(CLTAvgThread(o).UsesSpeedLog(), c.longStage);
}

// The source is matched without regard to case or surrounding blanks, and a matching source is not
// enough: a stage feeds the speed log only if the network output is enabled or the enabled serial
// port exists, which COM250 does not.
INSTANTIATE_TEST_SUITE_P(
    Sources, SpeedLogSourceTest,
    ::testing::Values(SpeedLogSourceCase{"LowerCaseWithBlanks", " lta\t", TRUE, "", false, true},
                      SpeedLogSourceCase{"Default", "STA", TRUE, "", true, false},
                      SpeedLogSourceCase{"OtherText", "ENX", TRUE, "", false, false},
                      SpeedLogSourceCase{"Empty", "", TRUE, "", false, false},
                      SpeedLogSourceCase{"NothingEnabled", "STA", FALSE, "", false, false},
                      SpeedLogSourceCase{"SerialPortNotPresent", "STA", FALSE, "COM250", false, false}),
    [](const auto& info) { return info.param.name; });
