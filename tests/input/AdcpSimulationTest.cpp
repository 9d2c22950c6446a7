// The ADCP thread replaying a recorded ensemble file in place of an
// instrument. The clock stands still and each wait of the thread moves it by
// exactly its length, so the replay times are exact.

#include "tests/input/AdcpRig.h"

#include "core/WindowMessages.h"
#include "tests/support/FullDisk.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using adcptest::AdcpRig;
using adcptest::Ensemble;
using adcptest::Numbers;
using adcptest::Wire;
using testsupport::Bytes;
using testsupport::WaitUntil;

namespace {

// A recorded file of `count` ensembles numbered from `first`.
std::vector<Bytes> WriteRecording(AdcpRig& rig, DWORD first, int count)
{
    // The ensembles are written back to back with nothing between them, and returned singly so
    // that a test can compare them or build a changed file from them. The options are set too, so
    // this must run before Start.
    std::vector<Bytes> ensembles;
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        ensembles.push_back(Ensemble(first + static_cast<DWORD>(i)));
        bytes.append(ensembles.back().begin(), ensembles.back().end());
    }
    COptions& o = rig.doc.GetOptions();
    o.AdcpSimCollectionType = ADCP_SIM_FILE;
    o.AdcpFakeDataFilename = rig.dir.Write("recorded.bin", bytes);
    return ensembles;
}

// Lets the thread go on replaying (and finding nothing) for a while of
// program time.
void RunOnFor(double seconds)
{
    // The time moves only through the waits of the ADCP thread, so this works only while that
    // thread runs. RunOnFor(60.0) returns once its waits add up to more than 60000 ms.
    const std::int64_t until = GetClock().WallMs() + static_cast<std::int64_t>(seconds * 1000.0);
    EXPECT_TRUE(WaitUntil([&] { return GetClock().WallMs() > until; }));
}

} // namespace

TEST(AdcpSimulationTest, TenRecordedEnsemblesAreReplayedOnceEachAsModelTwo)
{
    AdcpRig rig(Wire::None, "", 0.0);
    // Numbering from 101 tells the recorded numbers apart from a count kept by the program, which
    // would begin at 1.
    const std::vector<Bytes> recorded = WriteRecording(rig, 101, 10);
    rig.doc.GetOptions().FakeDataTimeBetweenEnsembles = 2.0;
    rig.doc.m_bNmeaRunning = true;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(10));
    // Thirty more periods of 2 s pass after the last ensemble. A replay that began the file again
    // would add ensembles in that time and fail the comparisons below.
    RunOnFor(60.0);
    ASSERT_TRUE(rig.Stop());

    EXPECT_EQ(rig.Enr(), recorded);
    {
        std::lock_guard hold(rig.output->lock);
        EXPECT_EQ(rig.output->ensembles, recorded);
        EXPECT_EQ(rig.output->modelCodes, std::vector<int>(10, ADCP_SIM_MODEL_CODE));
        for (std::size_t i = 1; i < rig.output->times.size(); ++i)
            EXPECT_NEAR(rig.output->times[i] - rig.output->times[i - 1], 2.0, 1e-6);
    }
    // Each record carries its own ensemble's number.
    const std::vector<EnsembleTimeRecord> records = rig.TimeRecords();
    ASSERT_EQ(records.size(), 10u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].ensembleNumber, static_cast<std::int32_t>(101 + i));
        if (i > 0) {
            // The records count in hundredths of a second, so the period of 2 s appears as exactly
            // 200.
            EXPECT_EQ(records[i].timeOfDay - records[i - 1].timeOfDay, 200);
        }
    }
    // The document shows the simulated state itself; the thread posts nothing.
    EXPECT_TRUE(rig.doc.Notify().Messages().empty());
    EXPECT_EQ(rig.doc.AdcpLogText(), "");
}

TEST(AdcpSimulationTest, ShortPeriodsReplayEveryTwoHundredMilliseconds)
{
    struct Case {
        double period;
        double expected;
    };
    // A period of 0.25 s is shortened to 0.2 s, while 0.3 s is kept as given; the change from one
    // to the other lies between these two.
    for (const Case c : {Case{0.0, 0.2}, Case{0.25, 0.2}, Case{0.3, 0.3}}) {
        SCOPED_TRACE(c.period);
        AdcpRig rig(Wire::None, "", 0.0);
        WriteRecording(rig, 1, 3);
        rig.doc.GetOptions().FakeDataTimeBetweenEnsembles = c.period;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.WaitRecorded(3));
        ASSERT_TRUE(rig.Stop());
        std::lock_guard hold(rig.output->lock);
        ASSERT_EQ(rig.output->times.size(), 3u);
        // The gap between the second and third ensemble is used, so that whatever happens around
        // the start of the run has no part in it.
        EXPECT_NEAR(rig.output->times[2] - rig.output->times[1], c.expected, 1e-6);
    }
}

TEST(AdcpSimulationTest, ADamagedEnsembleInTheRecordingIsSkipped)
{
    AdcpRig rig(Wire::None, "", 0.0);
    std::vector<Bytes> recorded = WriteRecording(rig, 1, 3);
    std::string bytes;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        Bytes b = recorded[i];
        // Index 1 is ensemble 2. One byte is changed and none removed, so ensemble 3 still begins
        // where it did and can be found behind the damaged one.
        if (i == 1)
            testsupport::CorruptByte(b, 50);
        bytes.append(b.begin(), b.end());
    }
    // Replaces the file under the same name, which the options already point to. It has to happen
    // before Start opens the recording.
    rig.dir.Write("recorded.bin", bytes);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(2));
    // Ten more seconds of replay, so that a damaged ensemble delivered late, or twice, would still
    // be seen.
    RunOnFor(10.0);
    ASSERT_TRUE(rig.Stop());
    EXPECT_EQ(Numbers(rig.Enr()), (std::vector<DWORD>{1, 3}));
}

TEST(AdcpSimulationTest, EnsemblesBehindAFalseHeaderAtTheEndOfTheRecordingAreReplayed)
{
    AdcpRig rig(Wire::None, "", 0.0);
    const std::vector<Bytes> recorded = WriteRecording(rig, 1, 3);
    // A header whose byte count the rest of the file cannot hold, before the
    // last two ensembles.
    std::string bytes(recorded[0].begin(), recorded[0].end());
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end. The replay must not wait for, or skip, the bytes this header claims, or ensembles 2 and
    // 3 would be lost.
    bytes += std::string("\x7F\x7F\x00\x3F", 4);
    for (std::size_t i = 1; i < recorded.size(); ++i)
        bytes.append(recorded[i].begin(), recorded[i].end());
    rig.dir.Write("recorded.bin", bytes);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(3));
    ASSERT_TRUE(rig.Stop());
    EXPECT_EQ(Numbers(rig.Enr()), (std::vector<DWORD>{1, 2, 3}));
}

TEST(AdcpSimulationTest, ARawFileOnAFullDiskKeepsWholeEnsemblesAndTheStateComesBackWithTheSpace)
{
    AdcpRig rig(Wire::None, "", 0.0);
    const std::vector<Bytes> recorded = WriteRecording(rig, 1, 9);
    rig.doc.GetOptions().FakeDataTimeBetweenEnsembles = 2.0;
    // The disk fills after the third ensemble, in the middle of the fourth,
    // and has room again after the sixth.
    std::unique_ptr<testsupport::ScopedFileSizeLimit> disk;
    // Called with the number of ensembles put out so far. The limit is set to the file's size plus
    // 100 bytes, so the fourth write gets partly through and the fragment has to be removed again
    // for the file to hold whole ensembles.
    rig.output->onOutput = [&](std::size_t count) {
        if (count == 3)
            disk = std::make_unique<testsupport::ScopedFileSizeLimit>(
                std::filesystem::file_size(rig.doc.m_deployFileName.BuildFullPath()) + 100);
        else if (count == 6)
            disk.reset();
    };
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRecorded(9));
    ASSERT_TRUE(rig.Stop());

    // Ensembles 4, 5 and 6 are missing and 7 follows directly on 3, with no remains of the fourth
    // between them.
    EXPECT_EQ(rig.Enr(), (std::vector<Bytes>{recorded[0], recorded[1], recorded[2], recorded[6], recorded[7],
                                              recorded[8]}));
    std::vector<WPARAM> states;
    for (const auto& m : rig.doc.Notify().MessagesOf(WM_ADCP_STATE))
        states.push_back(m.wParam);
    // One error state stands for each of the three lost ensembles. The first success afterwards
    // brings back the simulated state, and the further ones post nothing.
    EXPECT_EQ(states, (std::vector<WPARAM>{ADCP_STATUS_IO_ERROR, ADCP_STATUS_IO_ERROR, ADCP_STATUS_IO_ERROR,
                                           ADCP_STATUS_SIMULATED}));
    const std::string path = rig.doc.m_deployFileName.BuildFullPath();
    // Unlike the state, the log gets a single line for the whole failure and one more at the
    // recovery, which gives the number of records lost.
    EXPECT_EQ(rig.doc.IoLogLines(), (std::vector<std::string>{"Error while writing file \"" + path + "\"!",
                                                              "Writing file \"" + path +
                                                                  "\" again: 3 records were not written."}));
    // Three writes failed but the user is shown one box only. Its text is checked just for how it
    // begins, as more may follow the message.
    ASSERT_EQ(rig.boxes.Texts().size(), 1u);
    EXPECT_EQ(rig.boxes.Texts()[0].rfind("Error while writing file \"" + path + "\"!", 0), 0u);
}
