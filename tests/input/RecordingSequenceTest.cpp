// The recording writers (ensemble file, raw NMEA lines, navigation records,
// I/O log) and their following readers driven through sequences of records
// and obstacles, each checked against the model of
// tests/support/recording/RecordingModel.h: the files at their names, the
// losses told for each file, what the reader gives, the descriptors held.
// Each sequence runs in a child process with a time limit, so that a reader
// that never returns fails it. OSTREL_RECORDING_SEED=N runs seed N alone,
// OSTREL_RECORDING_SEED=N-M the seeds N to M.

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFiles.h"
#include "tests/support/recording/RecordingSequence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string>

using namespace testsupport::recording;

namespace {

constexpr auto TIME_LIMIT = std::chrono::seconds(5);

// What differed from the model, empty when nothing did.
std::string Outcome(const Sequence& sequence)
{
    const testsupport::RecordingFolder folder;
    const auto report = testsupport::RunInChild(
        [&] {
            if (!testsupport::MeetFilePermissions())
                return std::string("  the child cannot be made to meet file permissions\n");
            return RunSequence(sequence, folder);
        },
        TIME_LIMIT);
    if (!report)
        return "  the sequence did not end within 5 s (a reader or writer that never returns), or its process "
               "died\n";
    return *report;
}

Sequence Make(Kind kind, int recordsPerFile, std::initializer_list<Event> events)
{
    return Sequence{kind, recordsPerFile, events};
}

// Arguments of the events (see RecordingSequence.h).
constexpr std::uint8_t AT_ONCE = 0, PLUS_5_MS = 1, PLUS_25_MS = 3, PLUS_1_S = 4;
constexpr std::uint8_t CURRENT_NAME = 0;

void ExpectAgrees(const Sequence& sequence)
{
    const std::string outcome = Outcome(sequence);
    EXPECT_TRUE(outcome.empty()) << Describe(sequence) << outcome;
}

} // namespace

TEST(RecordingSequenceTest, SeededSequencesAgreeWithTheModel)
{
    constexpr std::uint64_t SEEDS = 3000;
    // Enough to show the faults apart; a run of hangs must not hold ctest.
    constexpr int REPORTED = 6;
    std::uint64_t first = 0, last = SEEDS;
    if (const char* only = std::getenv("OSTREL_RECORDING_SEED")) {
        char* end = nullptr;
        first = std::strtoull(only, &end, 10);
        last = (*end == '-' ? std::strtoull(end + 1, nullptr, 10) : first) + 1;
    }
    int failed = 0;
    for (std::uint64_t seed = first; seed < last && failed < REPORTED; ++seed) {
        const Sequence sequence = GenerateSequence(seed);
        const std::string outcome = Outcome(sequence);
        if (outcome.empty())
            continue;
        ++failed;
        ADD_FAILURE() << "seed " << seed << " (OSTREL_RECORDING_SEED=" << seed << " runs it alone): "
                      << Describe(sequence) << outcome;
    }
    if (failed == REPORTED)
        ADD_FAILURE() << "stopped after " << REPORTED << " failing sequences";
}

// A reader opened on its file, which is then removed and made again larger
// by its writer before the reader's first read: it reads the file it holds,
// then the file made again, and returns.
TEST(RecordingSequenceTest, AReaderWhoseFileIsMadeAgainLargerBeforeItsFirstReadReadsItAndReturns)
{
    ExpectAgrees(Make(Kind::ENS, 5,
                      {{Op::RECORD, AT_ONCE},
                       {Op::READER_OPEN},
                       {Op::REMOVE_FILE},
                       {Op::RECORD, PLUS_25_MS},
                       {Op::RECORD, AT_ONCE},
                       {Op::READER_STEP}}));
}

// A record written within the look interval into a file then removed is
// found lost by the close of the roll-over: its loss is told for that file,
// not for the next one, which lost nothing.
TEST(RecordingSequenceTest, ALossFoundAtARollOverIsToldForTheFileItHappenedIn)
{
    ExpectAgrees(Make(Kind::ENS, 2,
                      {{Op::RECORD, AT_ONCE},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::REMOVE_FILE},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::RECORD, PLUS_1_S}}));
}

// Two navigation records lost on a full disk, then a third written into a
// removed file and found lost by its flush: the write that ended the first
// run began the second, and both are counted (2 and 1).
TEST(RecordingSequenceTest, TwoRunsOfLossesThatMeetInOneWriteAreBothCounted)
{
    constexpr std::uint8_t ONE_RECORD_FITS = 1;
    ExpectAgrees(Make(Kind::NMS, 5,
                      {{Op::RECORD, AT_ONCE},
                       {Op::FULL_DISK, ONE_RECORD_FITS},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::DISK_ROOM},
                       {Op::REMOVE_FILE},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::RECORD, PLUS_1_S}}));
}

// A FIFO at a stage's first file: every record meant for it is lost and
// told for it, with the box, until the FIFO goes.
TEST(RecordingSequenceTest, AStageWhoseFirstFileCannotBeOpenedTellsItsLosses)
{
    for (const Kind kind : {Kind::ENS, Kind::NMS}) {
        SCOPED_TRACE(KindName(kind));
        ExpectAgrees(Make(kind, 3,
                          {{Op::FIFO_AT, CURRENT_NAME},
                           {Op::RECORD, AT_ONCE},
                           {Op::RECORD, PLUS_1_S},
                           {Op::CLEAR_NAMES},
                           {Op::RECORD, PLUS_1_S}}));
    }
}

// A folder moved away and copied back as cp writes, in pieces, while the
// reader looks at its name: the piece is the start of the file it read, so
// it waits for the rest and gives each record once.
TEST(RecordingSequenceTest, ACopyPutBackInPiecesGivesEachRecordOnce)
{
    constexpr std::uint8_t THREE_FIFTHS_FIRST = 2;
    ExpectAgrees(Make(Kind::ENS, 5,
                      {{Op::RECORD, AT_ONCE},
                       {Op::RECORD, PLUS_25_MS},
                       {Op::READER_STEP},
                       {Op::MOVE_FOLDER},
                       {Op::TICK, 3},
                       {Op::COPY_BACK_IN_PIECES, THREE_FIFTHS_FIRST},
                       {Op::RECORD, PLUS_1_S},
                       {Op::TICK, 3},
                       {Op::READER_STEP}}));
}

// A folder moved away and copied back within one look interval while a
// record comes: the record went into the moved file and is lost, the next
// goes on in the copy, and the reader gives each record once and in order.
TEST(RecordingSequenceTest, AFolderCopiedBackBeforeABurstGivesEachRecordOnceAndInOrder)
{
    for (const Kind kind : {Kind::ENS, Kind::N1R, Kind::NMS}) {
        SCOPED_TRACE(KindName(kind));
        ExpectAgrees(Make(kind, 5,
                          {{Op::RECORD, AT_ONCE},
                           {Op::READER_STEP},
                           {Op::MOVE_FOLDER},
                           {Op::RECORD, PLUS_5_MS},
                           {Op::COPY_BACK},
                           {Op::BURST, 1},
                           {Op::TICK, 3},
                           {Op::READER_STEP}}));
    }
}

// A reader whose name led to a folder for a while reads the file its writer
// makes there once the folder is gone.
TEST(RecordingSequenceTest, AReaderThatMetAFolderAtItsNameReadsTheFileMadeAgain)
{
    ExpectAgrees(Make(Kind::ENS, 5,
                      {{Op::RECORD, AT_ONCE},
                       {Op::READER_STEP},
                       {Op::FOLDER_AT, CURRENT_NAME},
                       {Op::TICK, 3},
                       {Op::READER_STEP},
                       {Op::CLEAR_NAMES},
                       {Op::RECORD, PLUS_25_MS},
                       {Op::RECORD, AT_ONCE},
                       {Op::TICK, 3},
                       {Op::READER_STEP}}));
}

// Records written within the look interval, then a roll-over whose close
// cannot see the name (a folder without search permission): they stay in
// doubt, and once the folder opens again and the file is gone, the writer's
// next open tells them lost rather than forgetting them.
TEST(RecordingSequenceTest, RecordsInDoubtAtARollOverThatCannotSeeTheNameAreSettledByTheNextOpen)
{
    constexpr std::uint8_t NO_SEARCH = 1;
    ExpectAgrees(Make(Kind::ENS, 2,
                      {{Op::RECORD, PLUS_25_MS},
                       {Op::LOCK_FOLDER, NO_SEARCH},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::UNLOCK_FOLDER},
                       {Op::REMOVE_FILE},
                       {Op::RECORD, AT_ONCE}}));
}

// The same records in doubt, held aside, when the folder is then removed:
// the next open fails for want of the folder but can see that their file is
// gone, and tells them lost, even though the folder made again later cannot
// be searched at the close.
TEST(RecordingSequenceTest, RecordsInDoubtHeldAsideAreLostWhenTheNextOpenFindsTheirFolderGone)
{
    constexpr std::uint8_t NO_SEARCH = 1;
    ExpectAgrees(Make(Kind::ENS, 2,
                      {{Op::RECORD, PLUS_25_MS},
                       {Op::LOCK_FOLDER, NO_SEARCH},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::UNLOCK_FOLDER},
                       {Op::REMOVE_FOLDER},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::MAKE_FOLDER},
                       {Op::LOCK_FOLDER, NO_SEARCH}}));
}

// A record written into the held file and then found lost with it (the
// folder moved away under it) still fills that file: once the copy put back
// holds as many records, the next record moves on to the next file (a FIFO
// there: it is lost) instead of going into a file already full.
TEST(RecordingSequenceTest, ARecordLostWithItsFileStillCountsInTheSizeTheWriterRollsOverAt)
{
    constexpr std::uint8_t NEXT_NAME = 1, TWO_RECORDS = 0;
    ExpectAgrees(Make(Kind::ENS, 4,
                      {{Op::FIFO_AT, NEXT_NAME},
                       {Op::BURST, TWO_RECORDS},
                       {Op::MOVE_FOLDER},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::COPY_BACK},
                       {Op::BURST, TWO_RECORDS},
                       {Op::MOVE_FOLDER},
                       {Op::RECORD, PLUS_5_MS},
                       {Op::COPY_BACK},
                       {Op::RECORD, PLUS_5_MS}}));
}

// A reader that opened a folder standing at its first name, whose file is
// then made and moved away while the writer goes on into the next files:
// it goes on to those as from a file gone before its first read, and the
// first file copied back later is behind it.
TEST(RecordingSequenceTest, AReaderOnAFolderAtItsFirstNameGoesOnOnceTheNextFileIsThere)
{
    constexpr std::uint8_t FIVE_RECORDS = 3;
    ExpectAgrees(Make(Kind::ENS, 2,
                      {{Op::FOLDER_AT, CURRENT_NAME},
                       {Op::READER_STEP},
                       {Op::MOVE_FOLDER},
                       {Op::MAKE_FOLDER},
                       {Op::RECORD, AT_ONCE},
                       {Op::MOVE_FILE},
                       {Op::BURST, FIVE_RECORDS},
                       {Op::READER_STEP},
                       {Op::COPY_BACK}}));
}

// Records lost on a full disk in a file just rolled over to; the first
// record written there after a look ends their run, and the flush after it
// finds the file removed: both runs are told by the close, with no record
// written after them.
TEST(RecordingSequenceTest, ARunEndedByAWriteWhoseFlushLosesItIsToldAtTheClose)
{
    constexpr std::uint8_t NOTHING_FITS = 0;
    ExpectAgrees(Make(Kind::ENS, 2,
                      {{Op::RECORD, AT_ONCE},
                       {Op::RECORD, AT_ONCE},
                       {Op::FULL_DISK, NOTHING_FITS},
                       {Op::RECORD, AT_ONCE},
                       {Op::RECORD, PLUS_25_MS},
                       {Op::DISK_ROOM},
                       {Op::REMOVE_FILE},
                       {Op::RECORD, PLUS_5_MS}}));
}

// A reader opened on its first file, which is removed before the reader's
// first read while the writer goes on into the next file: the reader reads
// the file it holds and follows the writer there.
TEST(RecordingSequenceTest, AReaderWhoseFileIsRemovedBeforeItsFirstReadFollowsTheWriterToTheNextFile)
{
    ExpectAgrees(Make(Kind::ENS, 2,
                      {{Op::RECORD, AT_ONCE},
                       {Op::READER_OPEN},
                       {Op::RECORD, AT_ONCE},
                       {Op::REMOVE_FILE},
                       {Op::RECORD, PLUS_25_MS}}));
}
