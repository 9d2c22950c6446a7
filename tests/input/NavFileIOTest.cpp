/*
 * Drives a CNavFileIO writer and reader over numbered files in a temporary directory and checks
 * what reaches the disk and what comes back. SampleNavBlock(n) makes a block from a number, so a
 * record read back is checked whole against the block its ensemble number stands for. Some tests
 * write the files through the writer, others put raw bytes there to imitate damage, cut records
 * and late arrival. The last test runs writer and reader in two threads that share the directory,
 * an event and a flag.
 */
#include "input/NavFileIO.h"

#include "platform/Event.h"
#include "tests/support/NavRecords.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using testsupport::Bytes;
using testsupport::NavBlockBytes;
using testsupport::NavRecordBytes;
using testsupport::SampleNavBlock;
using testsupport::TempDir;

namespace {

using testsupport::FileBytes;
using testsupport::Join;
using testsupport::Slice;

// Uses the same "NMS" prefix as FileOf, so the names the tests look up on disk are those the
// sequence opens.
CDeployFileName SequenceName(const TempDir& dir, int sequence = 0)
{
    return testsupport::SequenceName(dir, "NMS", sequence);
}

std::string FileOf(int sequence)
{
    return testsupport::SequenceFileName("NMS", sequence);
}

// Bypasses CNavFileIO, so a test can place damaged or partial records. The file need not exist
// yet: several tests start a sequence this way.
void Append(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    testsupport::AppendBytes(dir, name, bytes);
}

// The modes of the navigation screening stage's writer and the ADCP
// screening stage's reader.
constexpr UINT WRITE_FLAGS = FOM_WRITE | FOM_BINARY;
constexpr UINT READ_FLAGS = FOM_READ | FOM_BINARY;
// Four records per file: the fifth would pass 400 - 98.
constexpr UINT MAX_SIZE = 400;

Bytes Record(int n)
{
    return NavRecordBytes(SampleNavBlock(n));
}

bool WriteBlock(CNavFileIO& writer, int n)
{
    // WriteRecord takes no argument: it sends the block held in the writer's own KvNav, which must
    // therefore be filled first.
    writer.GetKvNav().GetNavBlock() = SampleNavBlock(n);
    return writer.WriteRecord();
}

// The ensemble numbers of the records read until none is left, each checked
// against the whole block it stands for.
std::vector<int> ReadAll(CNavIO& io)
{
    std::vector<int> numbers;
    // The guard ends the loop if ReadRecord keeps returning true, so such a failure shows as wrong
    // numbers and not as a hang.
    for (int guard = 0; guard < 10'000 && io.ReadRecord(); ++guard) {
        const NavBlock& got = io.GetKvNav().GetNavBlock();
        numbers.push_back(got.ensembleNumber);
        EXPECT_EQ(NavBlockBytes(got), NavBlockBytes(SampleNavBlock(got.ensembleNumber)));
    }
    return numbers;
}

} // namespace

TEST(NavFileIOTest, RoundTripSkipsDamageCompletesACutRecordAndFollowsTheRollOver)
{
    TempDir dir;
    CNavFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(SequenceName(dir), {WRITE_FLAGS, 0, MAX_SIZE}, true));
    CNavFileIO reader;
    // The writer has to be opened first, because its open creates file 0 in the empty directory.
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), {READ_FLAGS, 0, MAX_SIZE}, true));
    CIo& io = reader;

    ASSERT_TRUE(WriteBlock(writer, 1));
    EXPECT_TRUE(io.IsReady());
    EXPECT_EQ(ReadAll(reader), (std::vector<int>{1}));
    EXPECT_FALSE(io.IsReady());

    // A record with a bad sum, then a stray 0x02 before a good record.
    Bytes bad = Record(2);
    // Byte 97 is the high byte of the sum, so the frame looks right up to its last byte.
    bad[97] ^= 0x01;
    Append(dir, FileOf(0), Join({bad, {0x02}}));
    ASSERT_TRUE(WriteBlock(writer, 3));
    // After dropping record 2 the reader meets 0x02 0x02 0xA5 and must take the second 0x02 as the
    // start of record 3.
    EXPECT_EQ(ReadAll(reader), (std::vector<int>{3}));

    // The writer's next record arrives in two parts.
    const Bytes cut = Record(4);
    Append(dir, FileOf(0), Slice(cut, 0, 50));
    // Half a record gives false, yet its 50 bytes must be kept: the other 48 complete it below.
    EXPECT_FALSE(reader.ReadRecord());
    Append(dir, FileOf(0), Slice(cut, 50, 98));
    EXPECT_EQ(ReadAll(reader), (std::vector<int>{4}));

    // File 0 holds 1 + 98 + 98 + 99 + 98 bytes: the next record rolls over.
    for (int n = 5; n <= 9; ++n)
        ASSERT_TRUE(WriteBlock(writer, n));
    // Record 1 (98), the damaged record with its stray byte (99), record 3 (98) and record 4 (50 +
    // 48) make 393, and another 98 would pass 400. The writer itself put just 196 bytes here, so
    // the roll over has to count the appended bytes too.
    EXPECT_EQ(FileBytes(dir, FileOf(0)).size(), 393u);
    EXPECT_EQ(FileBytes(dir, FileOf(1)), Join({Record(5), Record(6), Record(7), Record(8)}));
    EXPECT_EQ(FileBytes(dir, FileOf(2)), Record(9));
    EXPECT_EQ(ReadAll(reader), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 2);
    EXPECT_EQ(reader.GetRecordSize(), 98);

    // A read at the end of the data leaves the stream not good until cleared.
    BYTE byte;
    EXPECT_EQ(io.Read(&byte, 1), 0);
    EXPECT_NE(io.NotGood(), 0);
    EXPECT_TRUE(io.Fail());
    io.ClearError();
    EXPECT_EQ(io.NotGood(), 0);
    EXPECT_FALSE(io.Fail());
}

TEST(NavFileIOTest, UnfinishedTailOfAFinishedFileLosesNothingAfterIt)
{
    const Bytes r1 = Record(1), r2 = Record(2), next = Join({Record(3), Record(4)});
    struct Case {
        const char* what;
        Bytes file0, file1;
        std::vector<int> expected;
    };
    // In the false start, 0x62 0x00 claims 98 bytes: its own 4 and the first 94 of record 2. When
    // the sum fails, the search must resume inside those bytes, or record 2 is lost. In the split
    // case the halves would join into a valid record 2, so the unfinished bytes must be dropped on
    // the move to file 1.
    const Case cases[] = {
        {"torn last record", Join({r1, Slice(r2, 0, 50)}), next, {1, 3, 4}},
        {"false start over the last record", Join({r1, {0x02, 0xA5, 0x62, 0x00}, r2}), next, {1, 2, 3, 4}},
        {"lone sync bytes", Join({r1, {0x02, 0xA5}}), next, {1, 3, 4}},
        // The writer never splits a record: its two halves are not one.
        {"record split over two files", Join({r1, Slice(r2, 0, 50)}), Join({Slice(r2, 50, 98), next}), {1, 3, 4}},
    };
    for (const Case& c : cases) {
        // With the next file absent, the first ReadAll stops at the tail of file 0 and the second
        // has to move on. With it present, the first call can cross over by itself, and a record
        // repeated by the second would show up in got.
        for (bool nextFileFirst : {false, true}) {
            TempDir dir;
            Append(dir, FileOf(0), c.file0);
            if (nextFileFirst)
                Append(dir, FileOf(1), c.file1);
            CNavFileIO reader;
            ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), {READ_FLAGS, 0, MAX_SIZE}, true));
            std::vector<int> got = ReadAll(reader);
            if (!nextFileFirst)
                Append(dir, FileOf(1), c.file1);
            const std::vector<int> more = ReadAll(reader);
            got.insert(got.end(), more.begin(), more.end());
            EXPECT_EQ(got, c.expected) << c.what << (nextFileFirst ? ", next file there" : "");
            EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 1) << c.what;
        }
    }
}

TEST(NavFileIOTest, FailedMoveToTheNextFileKeepsTheRecordBeingRead)
{
    TempDir dir;
    const Bytes r1 = Record(1);
    Append(dir, FileOf(0), Slice(r1, 0, 50));
    CNavFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), {READ_FLAGS, 0, MAX_SIZE}, true));
    EXPECT_FALSE(reader.ReadRecord());
    // No next file: the reader reopens its own file where it was.
    ASSERT_FALSE(reader.OpenNextFile(false));
    // Both halves of the state must survive the failed move: the position 50 and the bytes already
    // taken. Restarting at 0 would read the first half twice, and dropping the bytes would leave
    // 48 that frame nothing.
    EXPECT_EQ(reader.Tell(), 50);
    Append(dir, FileOf(0), Slice(r1, 50, 98));
    EXPECT_EQ(ReadAll(reader), (std::vector<int>{1}));
}

TEST(NavFileIOTest, WriterRollsOverBeforeTheRecordThatWouldPassTheMaximum)
{
    TempDir dir;
    CNavFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(SequenceName(dir), {WRITE_FLAGS, 0, MAX_SIZE}, true));
    // Before the fourth record a file holds 294 bytes, and 294 + 98 = 392 still fits. A fifth
    // would make 490, so the nine records fall as 4, 4 and 1.
    for (int n = 0; n < 9; ++n)
        ASSERT_TRUE(WriteBlock(writer, n));
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{FileOf(0), FileOf(1), FileOf(2)}));
    EXPECT_EQ(FileBytes(dir, FileOf(0)), Join({Record(0), Record(1), Record(2), Record(3)}));
    EXPECT_EQ(FileBytes(dir, FileOf(1)), Join({Record(4), Record(5), Record(6), Record(7)}));
    EXPECT_EQ(FileBytes(dir, FileOf(2)), Record(8));

    // A next file that cannot be created: the record is refused, the writer
    // stays and moves on at a later record once it can.
    CNavFileIO stuck;
    // Opens file 1, already full with four records, in append mode so that they stay and the first
    // write has to roll over.
    ASSERT_TRUE(stuck.OpenSequence(SequenceName(dir, 1), {WRITE_FLAGS | FOM_APPEND, 0, MAX_SIZE}, true));
    std::filesystem::remove(dir.File(FileOf(2)));
    // A directory with the name of file 2 keeps a file of that name from being created.
    std::filesystem::create_directory(dir.File(FileOf(2)));
    EXPECT_FALSE(WriteBlock(stuck, 20));
    EXPECT_EQ(FileBytes(dir, FileOf(1)), Join({Record(4), Record(5), Record(6), Record(7)}));
    std::filesystem::remove(dir.File(FileOf(2)));
    ASSERT_TRUE(WriteBlock(stuck, 21));
    // Block 20 is absent: a refused record is not stored for later, so the caller must write it
    // again if it matters.
    EXPECT_EQ(FileBytes(dir, FileOf(2)), Record(21));

    // A plain file outside any sequence is never full.
    CNavFileIO plain;
    // The same maximum is passed, but through Open and not OpenSequence, so 6 * 98 = 588 bytes may
    // go past 400.
    ASSERT_TRUE(plain.Open(dir.File("plain.nms"), {WRITE_FLAGS, 0, MAX_SIZE}));
    for (int n = 0; n < 6; ++n)
        ASSERT_TRUE(WriteBlock(plain, n));
    EXPECT_EQ(FileBytes(dir, "plain.nms").size(), 6u * 98u);
}

TEST(NavFileIOTest, WriterAndReaderThreadsPassEveryRecordOnceInOrder)
{
    TempDir dir;
    constexpr int COUNT = 400;
    CEvent ready; // set by the writer after each record, as the stage does
    // The writer thread reports failure through this flag. The test uses no ASSERT between
    // starting the thread and the join, since an early return would destroy a joinable std::thread
    // and end the program.
    std::atomic<bool> writerOk{true};

    std::thread writerThread([&] {
        CNavFileIO writer;
        if (!writer.OpenSequence(SequenceName(dir), {WRITE_FLAGS, 0, MAX_SIZE}, true)) {
            writerOk = false;
            return;
        }
        for (int n = 0; n < COUNT; ++n) {
            if (!WriteBlock(writer, n))
                writerOk = false;
            ready.SetEvent();
            if (n % 3 == 0)
                std::this_thread::yield();
        }
    });

    CNavFileIO reader;
    std::vector<int> received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline ends the loop if records go missing or the writer stops early; the comparison
    // below then shows what was received.
    while (received.size() < COUNT && std::chrono::steady_clock::now() < deadline) {
        if (reader.ReadRecord()) {
            received.push_back(reader.GetKvNav().GetNavBlock().ensembleNumber);
            continue;
        }
        // The writer may not have created file 0 yet, so a failed open is simply tried again on
        // the next pass.
        if (!reader.IsOpen())
            reader.OpenSequence(SequenceName(dir), {READ_FLAGS, 0, MAX_SIZE}, true);
        ready.Lock(20);
    }
    writerThread.join();
    EXPECT_TRUE(writerOk);
    std::vector<int> expected;
    for (int n = 0; n < COUNT; ++n)
        expected.push_back(n);
    // Comparing the whole list catches a lost, repeated or misplaced record at any of the roll
    // overs.
    EXPECT_EQ(received, expected);
    EXPECT_EQ(dir.FileNames().size(), size_t{COUNT / 4});
}
