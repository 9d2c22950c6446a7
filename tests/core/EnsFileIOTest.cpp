/*
 * Drives CEnsFileIO against real files in a temporary directory: how ensembles are framed out of a
 * byte stream, how a reader follows a growing sequence of files, and how a writer splits its
 * output into them. Ensemble builds numbered records, Append puts them on disk beside garbage or
 * torn pieces, and ReadAll collects result codes and framed bytes for comparison. Some tests give
 * the codes as numbers: 0 is an ensemble, 1 a checksum error, 4 nothing to read. The order of
 * appends and reads matters, since an incomplete tail is treated differently once a later file
 * exists or the recording is declared finished.
 */
#include "core/EnsFileIO.h"

#include "platform/Endian.h"
#include "platform/Event.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using testsupport::Bytes;
using testsupport::EnsembleBuilder;
using testsupport::TempDir;

namespace {

using testsupport::FileBytes;
using testsupport::Join;
using testsupport::Slice;

CDeployFileName SequenceName(const TempDir& dir, int sequence = 0)
{
    return testsupport::SequenceName(dir, "ENR", sequence);
}

std::string FileOf(int sequence)
{
    return testsupport::SequenceFileName("ENR", sequence);
}

// Calling this again with the same name makes the file longer, which is how the tests imitate a
// recording still in progress.
void Append(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    testsupport::AppendBytes(dir, name, bytes);
}

// The third value is the file size limit, which the writer tests set to values such as 3000.
constexpr FileOpenMode READ_MODE{FOM_READ | FOM_BINARY, 0, 0};

// An ensemble whose variable leader carries its index, padded to the byte count.
Bytes Ensemble(int index, int byteCount = 600)
{
    // The index is followed by its product with a constant, wrapped to 32 bits, so records with
    // different indexes differ in content and comparing whole records shows a mix-up. The last two
    // bytes stay zero.
    Bytes leader(10, 0);
    put_le32(leader.data(), static_cast<DWORD>(index));
    put_le32(leader.data() + 4, static_cast<DWORD>(index * 2654435761u));
    // The byte count leaves out the two checksum bytes, so a count of 600 gives a record of 602
    // bytes.
    return EnsembleBuilder().Add(DT_VARIABLE_LEADER, leader).PadToByteCount(byteCount).Build();
}

// Returns a copy, because the reader's record changes with later reads while the tests still
// compare the bytes.
Bytes Current(CEnsFileIO& reader)
{
    const CEns& ens = *reader.GetEns();
    return Bytes(ens.buffer(), ens.buffer() + ens.length());
}

// The results of reading until nothing is left, with the ensembles framed.
struct Reading {
    std::vector<int> codes;
    std::vector<Bytes> ensembles;
};

// Goes on past checksum errors and stops at the first ENS_IO_NOTHING_TO_READ. That result means
// nothing for now: if the files have grown since, another call carries on where this one ended.
Reading ReadAll(CEnsFileIO& reader)
{
    Reading r;
    // The bound turns a reader that never runs dry into a failed comparison of codes instead of a
    // hanging test.
    for (int guard = 0; guard < 10'000; ++guard) {
        const int code = reader.GetNextEnsemble();
        r.codes.push_back(code);
        if (code == ENS_IO_READY) {
            EXPECT_TRUE(reader.GetEns()->is_valid());
            r.ensembles.push_back(Current(reader));
        }
        if (code == ENS_IO_NOTHING_TO_READ)
            break;
    }
    return r;
}

} // namespace

TEST(EnsFileIOTest, FramesEnsemblesBehindGarbage)
{
    TempDir dir;
    const Bytes e1 = Ensemble(1), e2 = Ensemble(2, 1200);
    // The garbage ends in 7F 7F right before e1's own 7F 7F 58 02. Read two bytes early the count
    // is 0x7F7F, one byte early it is 0x587F, or 22655; both exceed 16384. The scan must then
    // advance by single bytes, as skipping a whole four-byte false header would step over the
    // start of e1.
    Append(dir, FileOf(0), Join({{0x00, 0x7F, 0x12, 0x7F, 0x7F}, e1, {0x7F}, e2}));
    CEnsFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
    CIo& io = reader;
    EXPECT_TRUE(io.IsReady());
    const Reading r = ReadAll(reader);
    EXPECT_EQ(r.codes, (std::vector<int>{0, 0, 4}));
    ASSERT_EQ(r.ensembles.size(), 2u);
    EXPECT_EQ(r.ensembles[0], e1);
    EXPECT_EQ(r.ensembles[1], e2);
    // The test makes no check_mark call, so the flag must have been settled while the ensemble was
    // read.
    EXPECT_TRUE(reader.GetEns()->mark_matched());
}

TEST(EnsFileIOTest, SkipsImplausibleByteCountsAsFalseStarts)
{
    const Bytes good = Ensemble(5);
    // The counts lie below the smallest accepted value, 10, or above the largest, 16384. They are
    // stored low byte first, so 16385 becomes 01 40. Such a false start costs no result of its
    // own: the codes show just the good ensemble and the end.
    for (int count : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16385, 0x7FFF, 0xFFFF}) {
        TempDir dir;
        Append(dir, FileOf(0), Join({{0x7F, 0x7F, static_cast<BYTE>(count), static_cast<BYTE>(count >> 8)}, good}));
        CEnsFileIO reader;
        ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
        const Reading r = ReadAll(reader);
        EXPECT_EQ(r.codes, (std::vector<int>{0, 4})) << count;
        ASSERT_EQ(r.ensembles.size(), 1u) << count;
        EXPECT_EQ(r.ensembles[0], good) << count;
    }
}

TEST(EnsFileIOTest, FindsEveryEnsembleBehindRunsOfHeaderBytes)
{
    // Runs of 0x7F of every small length, one longer than the read-ahead,
    // and byte counts whose low byte makes "7F 7F 7F LL" plausible; the last
    // run ends the first file of a sequence.
    const Bytes run64k(70'000, 0x7F);
    std::vector<Bytes> good;
    // A count of 0x300 is stored as 00 03, so behind a stray 7F the bytes 7F 7F 7F 00 read one
    // byte early give 0x007F, or 127, which is within the limits. That false frame has to be
    // rejected by its checksum and searched again. The count 600, or 0x0258, gives 0x587F instead,
    // which is rejected by size alone.
    for (int i = 0; i < 8; ++i)
        good.push_back(Ensemble(i, i % 2 ? 0x300 : 600 + 7 * i));
    TempDir dir;
    Append(dir, FileOf(0), Join({Bytes(1, 0x7F), good[0], Bytes(2, 0x7F), good[1], Bytes(3, 0x7F), good[2],
                                 Bytes(4, 0x7F), good[3], Bytes(5, 0x7F), good[4], run64k, good[5], Bytes(7, 0x7F)}));
    // To reach good[6] the reader has to give up the seven stray header bytes that end file 0,
    // which it may do because this file exists.
    Append(dir, FileOf(1), Join({good[6], run64k, good[7], run64k}));
    CEnsFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
    const Reading r = ReadAll(reader);
    EXPECT_EQ(r.ensembles, good);
    // The codes in between are left open, since a plausible false frame can cost a checksum error
    // on the way.
    EXPECT_EQ(r.codes.back(), ENS_IO_NOTHING_TO_READ);
    EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 1);
}

TEST(EnsFileIOTest, ReadsEveryByteCountTheInstrumentLinkAccepts)
{
    for (int count : {ENS_MIN_BYTE_COUNT, 16381, 16382, ENS_MAX_BYTE_COUNT}) {
        TempDir dir;
        // Twelve bytes are the smallest record: byte count 10 plus the checksum. The zero high
        // byte fits that count alone, so larger counts replace this record with a built one.
        Bytes e = {0x7F, 0x7F, static_cast<BYTE>(count), 0, 0, 0, 0, 0, 0, 0, 0, 0};
        if (count > ENS_MIN_BYTE_COUNT)
            e = Ensemble(count, count);
        testsupport::FixChecksum(e);
        // A second ensemble directly behind shows that the reader consumed exactly count + 2 bytes
        // for the first.
        const Bytes e2 = Ensemble(2);
        Append(dir, FileOf(0), Join({e, e2}));
        CEnsFileIO reader;
        ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
        const Reading r = ReadAll(reader);
        ASSERT_EQ(r.ensembles.size(), 2u) << count;
        EXPECT_EQ(r.ensembles[0], e) << count;
        EXPECT_EQ(r.ensembles[1], e2) << count;
    }
}

TEST(EnsFileIOTest, ChecksumErrorCostsOneCallAndTheNextEnsembleFollows)
{
    TempDir dir;
    Bytes bad = Ensemble(1);
    testsupport::CorruptChecksum(bad);
    Bytes badBody = Ensemble(2);
    // Damages a byte behind the header, so the frame keeps its length and the mismatch comes from
    // the contents, not from the stored checksum.
    testsupport::CorruptByte(badBody, 40);
    const Bytes good = Ensemble(3);
    Append(dir, FileOf(0), Join({{0x55, 0x55, 0x55}, bad, {0x01}, badBody, good}));
    CEnsFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
    const Reading r = ReadAll(reader);
    // Each damaged ensemble costs one result of 1, the garbage adds none, and the good ensemble is
    // still found directly behind the second failure.
    EXPECT_EQ(r.codes, (std::vector<int>{1, 1, 0, 4}));
    ASSERT_EQ(r.ensembles.size(), 1u);
    EXPECT_EQ(r.ensembles[0], good);
}

TEST(EnsFileIOTest, HalfWrittenEnsembleIsReadOnceComplete)
{
    TempDir dir;
    const Bytes e1 = Ensemble(1, 2500), e2 = Ensemble(2);
    const std::string name = FileOf(0);
    // Four bytes are just enough to learn the byte count of 2500, while 2498 of the record's 2502
    // bytes are still to come.
    Append(dir, name, Slice(e1, 0, 4));
    CEnsFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
    EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
    Append(dir, name, Slice(e1, 4, 1500));
    EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
    // Asked again without new bytes, to show that an unsuccessful call leaves the partial frame in
    // place.
    EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
    // One write finishes e1 and starts e2 with 7F 7F and half of its count, so the reader must
    // keep those three bytes for later when it returns e1.
    Append(dir, name, Join({Slice(e1, 1500, e1.size()), Slice(e2, 0, 3)}));
    ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY);
    EXPECT_EQ(Current(reader), e1);
    EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
    Append(dir, name, Slice(e2, 3, e2.size()));
    ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY);
    EXPECT_EQ(Current(reader), e2);
    EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
}

TEST(EnsFileIOTest, FalseStartWaitingForBytesDoesNotHideTheEnsemblesBehindIt)
{
    TempDir dir;
    const Bytes e1 = Ensemble(1, 2000), e2 = Ensemble(2, 2000);
    const std::string name = FileOf(0);
    // A false header claiming 3000 bytes swallows e1 until e2 arrives.
    Append(dir, name, Join({{0x7F, 0x7F, 0xB8, 0x0B}, e1}));
    CEnsFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
    // The false frame needs 3002 bytes and the file holds 4 + 2002 = 2006, so the reader has to
    // wait.
    EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
    Append(dir, name, e2);
    const Reading r = ReadAll(reader);
    // With e2 the file holds 4008 bytes and the false frame can be checked. Its checksum fails,
    // hence the 1, and the scan resumes inside the frame. Resuming behind its 3002 bytes would
    // lose e1 and the start of e2.
    EXPECT_EQ(r.codes, (std::vector<int>{1, 0, 0, 4}));
    ASSERT_EQ(r.ensembles.size(), 2u);
    EXPECT_EQ(r.ensembles[0], e1);
    EXPECT_EQ(r.ensembles[1], e2);
}

TEST(EnsFileIOTest, UnfinishedTailOfAFinishedFileLosesNothingAfterIt)
{
    const Bytes e1 = Ensemble(1), e2 = Ensemble(2), e3 = Ensemble(3), e4 = Ensemble(4);
    struct Case {
        const char* what;
        Bytes file0;
        std::vector<Bytes> expected;
    };
    // In the first case 100 of 602 bytes are there; in the second the false header claims 0x1388,
    // or 5000, with only the 602 bytes of e2 behind it. Neither frame can be completed, but that
    // is not known until file 1 appears.
    const Case cases[] = {
        {"torn last ensemble", Join({e1, Slice(e2, 0, 100)}), {e1, e3, e4}},
        {"false start over the last ensemble", Join({e1, {0x7F, 0x7F, 0x88, 0x13}, e2}), {e1, e2, e3, e4}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Append(dir, FileOf(0), c.file0);
        CEnsFileIO reader;
        ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
        // File 0 is still the last file and may grow, so this pass stops at the incomplete frame
        // after giving e1.
        Reading r = ReadAll(reader);
        // The next file settles that file 0 is finished. Its tail is then searched behind the
        // false start before the reader moves on, which recovers e2 in the second case.
        Append(dir, FileOf(1), Join({e3, e4}));
        const Reading more = ReadAll(reader);
        r.ensembles.insert(r.ensembles.end(), more.ensembles.begin(), more.ensembles.end());
        EXPECT_EQ(r.ensembles, c.expected) << c.what;
        EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 1) << c.what;
    }
}

TEST(EnsFileIOTest, FinishedRecordingGivesEveryEnsembleBehindAFrameItsLastFileCannotComplete)
{
    const Bytes e0 = Ensemble(0), e1 = Ensemble(1), e2 = Ensemble(2), e3 = Ensemble(3, 900);
    // A header claiming 16128 bytes, more than any tail below holds.
    const Bytes falseHeader = {0x7F, 0x7F, 0x00, 0x3F};
    struct Case {
        const char* what;
        Bytes last;
        // What a reader following a live collection has framed so far, and
        // what the finished recording holds.
        std::vector<Bytes> live;
        std::vector<Bytes> all;
    };
    // In the third case the torn e2 needs 602 bytes and 1206 follow from its start, so it is
    // framed with foreign bytes and fails its checksum. The false header behind it then wants
    // 16130 bytes where 906 are left, and the live reader waits there with e3 unseen.
    const Case cases[] = {
        {"false header over the last ensembles", Join({e1, falseHeader, e2, e3}), {e0, e1}, {e0, e1, e2, e3}},
        {"false header right at the start", Join({falseHeader, e1, e2}), {e0}, {e0, e1, e2}},
        {"torn ensemble, then a false header", Join({e1, Slice(e2, 0, 300), falseHeader, e3}), {e0, e1}, {e0, e1, e3}},
        {"torn last ensemble", Join({e1, Slice(e2, 0, 100)}), {e0, e1}, {e0, e1}},
        {"header cut short", Join({e1, {0x7F, 0x7F, 0x10}}), {e0, e1}, {e0, e1}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Append(dir, FileOf(0), e0);
        Append(dir, FileOf(1), c.last);
        CEnsFileIO reader;
        ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
        Reading r = ReadAll(reader);
        EXPECT_EQ(r.ensembles, c.live) << c.what;
        // Told that the recording is finished, the same reader goes on.
        EXPECT_FALSE(reader.IsRecordingFinished());
        // From here an incomplete frame in the last file no longer waits for bytes: the reader
        // drops its start and searches what lies behind it.
        reader.SetRecordingFinished(true);
        const Reading rest = ReadAll(reader);
        r.ensembles.insert(r.ensembles.end(), rest.ensembles.begin(), rest.ensembles.end());
        EXPECT_EQ(r.ensembles, c.all) << c.what;
        EXPECT_EQ(rest.codes.back(), ENS_IO_NOTHING_TO_READ) << c.what;
        EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 1) << c.what;
        // The whole tail is used up, torn bytes included, so a further call has nothing to scan
        // again.
        EXPECT_EQ(reader.Tell(), static_cast<std::int64_t>(c.last.size())) << c.what;
        EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ) << c.what;

        // From the start, and for a plain recorded file as well.
        CEnsFileIO finished;
        // Set before the open, so the setting has to survive opening a file.
        finished.SetRecordingFinished(true);
        ASSERT_TRUE(finished.OpenSequence(SequenceName(dir), READ_MODE, true));
        EXPECT_EQ(ReadAll(finished).ensembles, c.all) << c.what;
        CEnsFileIO plain;
        plain.SetRecordingFinished(true);
        ASSERT_TRUE(plain.Open(dir.File(FileOf(1)), READ_MODE));
        // The plain name covers just the second file, so e0, the first expected record, is left
        // out.
        EXPECT_EQ(ReadAll(plain).ensembles, std::vector<Bytes>(c.all.begin() + 1, c.all.end())) << c.what;
    }
}

TEST(EnsFileIOTest, RolloverWhileTheReaderIsInTheLastEnsembleOfAFile)
{
    TempDir dir;
    const Bytes e1 = Ensemble(1), e2 = Ensemble(2, 1500), e3 = Ensemble(3);
    Append(dir, FileOf(0), Join({e1, Slice(e2, 0, 700)}));
    CEnsFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), {FOM_READ | FOM_BINARY, 0, 2000}, true));
    ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY);
    EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
    // The rest of e2 and the next file both arrive between two reads. The reader must look at the
    // grown file 0 again before it takes file 1 as proof that the tail is dead, or e2 would be
    // lost.
    Append(dir, FileOf(0), Slice(e2, 700, e2.size()));
    Append(dir, FileOf(1), e3);
    ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY);
    EXPECT_EQ(Current(reader), e2);
    ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY);
    EXPECT_EQ(Current(reader), e3);
}

TEST(EnsFileIOTest, WriterRollsOverAfterTheEnsembleThatReachesTheMaximum)
{
    TempDir dir;
    CEnsFileIO writer;
    // A full file is left at the next write: the third record brings it to 3000 bytes and the
    // fourth starts a new one, so seven records split 3, 3 and 1.
    ASSERT_TRUE(writer.OpenSequence(SequenceName(dir), {FOM_WRITE | FOM_BINARY, 0, 3000}, true));
    std::vector<Bytes> written;
    for (int i = 0; i < 7; ++i) {
        written.push_back(Ensemble(i, 998)); // 1000 bytes each
        CEns ens;
        testsupport::LoadEnsemble(ens, written.back());
        ASSERT_TRUE(writer.WriteEnsemble(ens));
    }
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{FileOf(0), FileOf(1), FileOf(2)}));
    EXPECT_EQ(FileBytes(dir, FileOf(0)), Join({written[0], written[1], written[2]}));
    EXPECT_EQ(FileBytes(dir, FileOf(1)), Join({written[3], written[4], written[5]}));
    EXPECT_EQ(FileBytes(dir, FileOf(2)), written[6]);
    EXPECT_EQ(writer.GetRecordSize(), 0);

    // A next file that cannot be created: the write fails, the writer stays
    // and moves on at a later write once it can.
    CEnsFileIO stuck;
    // FOM_APPEND keeps the 1000 bytes already in file 2, so with a limit of 1000 the file is full
    // as soon as it is open.
    ASSERT_TRUE(stuck.OpenSequence(SequenceName(dir, 2), {FOM_WRITE | FOM_APPEND | FOM_BINARY, 0, 1000}, true));
    std::filesystem::create_directory(dir.File(FileOf(3)));
    CEns ens;
    testsupport::LoadEnsemble(ens, written[0]);
    EXPECT_TRUE(stuck.IsFull());
    EXPECT_FALSE(stuck.WriteEnsemble(ens));
    // The refused record must not end up in the full file either.
    EXPECT_EQ(FileBytes(dir, FileOf(2)), written[6]);
    std::filesystem::remove(dir.File(FileOf(3)));
    ASSERT_TRUE(stuck.WriteEnsemble(ens));
    EXPECT_EQ(FileBytes(dir, FileOf(3)), written[0]);
}

TEST(EnsFileIOTest, AWriterThatLostItsFileAtAFailedMoveNeverEmptiesTheRunsFirstFile)
{
    // The last sequence number moves on to a new deployment number; when
    // that file cannot be made, no file stays open.
    TempDir dir;
    DeployFileNameParts parts;
    parts.directory = dir.Dir();
    parts.name = "Survey";
    parts.extension = "ENS";
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 7;
    // This is the last sequence number, so the name after it is deployment 8 with sequence 0, as
    // the two file names below spell out.
    parts.sequenceNumber = 999999;
    const CDeployFileName first(parts);
    const std::string firstFile = "Survey007_999999.ENS";
    const std::string nextFile = "Survey008_000000.ENS";
    std::filesystem::create_directory(dir.File(nextFile));

    const FileOpenMode mode{FOM_WRITE | FOM_BINARY, 0, 1000};
    CEnsFileIO writer;
    std::vector<Bytes> written;
    // Records join the list even when the write fails, so written[i] stays the record of call i
    // and written[3] is the right one to compare at the end.
    auto write = [&](int index) {
        written.push_back(Ensemble(index, 998)); // 1000 bytes: one fills a file
        CEns ens;
        testsupport::LoadEnsemble(ens, written.back());
        // As a stage writes: the sequence opened at its first record.
        return writer.OpenSequenceOnce(first, mode) && writer.WriteEnsemble(ens);
    };
    ASSERT_TRUE(write(0));
    // The first file is full, so this write tries to move on and loses its file. The write after
    // it meets a closed writer, and starting over from the first name there would endanger record
    // 0.
    EXPECT_FALSE(write(1));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(write(2));
    EXPECT_EQ(FileBytes(dir, firstFile), written[0]);

    std::filesystem::remove(dir.File(nextFile));
    ASSERT_TRUE(write(3));
    EXPECT_EQ(FileBytes(dir, firstFile), written[0]);
    EXPECT_EQ(FileBytes(dir, nextFile), written[3]);
    // Records 1 and 2 were refused in the gap, which matches the count reported once writing has
    // resumed.
    EXPECT_EQ(testsupport::TakeResumedRecords(writer), 2);
}

TEST(EnsFileIOTest, WriterAndReaderThreadsPassEveryEnsembleOnceInOrder)
{
    TempDir dir;
    constexpr int COUNT = 300;
    std::vector<Bytes> sent;
    // Byte counts vary between 500 and 1199, so the file boundaries fall at changing places in the
    // stream.
    for (int i = 0; i < COUNT; ++i)
        sent.push_back(Ensemble(i, 500 + (i * 137) % 700));
    CEvent ready; // set by the writer after each ensemble, as the stages do
    std::atomic<bool> writerOk{true};

    std::thread writerThread([&] {
        CEnsFileIO writer;
        // About two to three ensembles per file.
        if (!writer.OpenSequence(SequenceName(dir), {FOM_WRITE | FOM_BINARY, 0, 2000}, true)) {
            writerOk = false;
            return;
        }
        for (const Bytes& b : sent) {
            CEns ens;
            testsupport::LoadEnsemble(ens, b);
            if (!writer.WriteEnsemble(ens))
                writerOk = false;
            // Signalled after the write, so a reader woken by it looks at a file that already has
            // the new bytes.
            ready.SetEvent();
            if (b[6] % 3 == 0)
                std::this_thread::yield();
        }
    });

    CEnsFileIO reader;
    std::vector<Bytes> received;
    // If an ensemble is lost the count is never reached; the deadline then ends the loop and the
    // size check below fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received.size() < sent.size() && std::chrono::steady_clock::now() < deadline) {
        // An ensemble caught half written has to come back as nothing to read. Any other result
        // means that a frame was judged too early, and the last branch reports it.
        const int code = reader.GetNextEnsemble();
        if (code == ENS_IO_READY) {
            received.push_back(Current(reader));
        } else if (code == ENS_IO_NOTHING_TO_READ) {
            // The reader may run before the writer has made the first file. A closed reader
            // answers nothing to read, so the open is tried again on each such pass.
            if (!reader.IsOpen())
                reader.OpenSequence(SequenceName(dir), {FOM_READ | FOM_BINARY, 0, 2000}, true);
            // The wait is bounded, so the loop also comes round to check the deadline when no
            // further signal arrives.
            ready.Lock(20);
        } else {
            ADD_FAILURE() << "result " << code << " after " << received.size() << " ensembles";
        }
    }
    // Joined before the fatal assertions, because leaving the test with a joinable std::thread
    // would terminate the process.
    writerThread.join();
    EXPECT_TRUE(writerOk);
    ASSERT_EQ(received.size(), sent.size());
    for (int i = 0; i < COUNT; ++i)
        ASSERT_EQ(received[i], sent[i]) << "ensemble " << i;
    // More than 100 files for 300 ensembles means fewer than three per file on average, so the
    // reader really did cross many boundaries.
    EXPECT_GT(dir.FileNames().size(), 100u);
}

TEST(EnsFileIOTest, StepsBackExactlyOneEnsembleWhateverItsLength)
{
    TempDir dir;
    // Ensembles of different lengths over three files, some with garbage
    // between them and one file that begins with garbage.
    std::vector<Bytes> e;
    // Records of 3002 bytes alternate with short ones of 302 to 702, so stepping back by the
    // length of the wrong record misses its target.
    for (int i = 0; i < 9; ++i)
        e.push_back(Ensemble(i, i % 2 ? 3000 : 300 + 50 * i));
    Append(dir, FileOf(0), Join({e[0], e[1], {0x7F, 0x00, 0x33}, e[2]}));
    // Read from the garbage, the count is 0x7F05, or 32517, which is too large, so the scan goes
    // on to e[3].
    Append(dir, FileOf(1), Join({{0x7F, 0x7F, 0x05}, e[3], e[4], e[5]}));
    Append(dir, FileOf(2), Join({e[6], e[7], {0x11}, e[8]}));

    for (size_t k = 0; k < e.size(); ++k) {
        CEnsFileIO reader;
        ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
        for (size_t i = 0; i <= k; ++i)
            ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY);
        ASSERT_EQ(Current(reader), e[k]);
        // The reader stands behind e[k], so it must pass back over e[k] and the one before, then
        // end behind e[k - 1]. For k = 3 and k = 6 this crosses into the previous file.
        const int code = reader.GetPrevEnsemble();
        if (k == 0) {
            // The read below still gives e[0], so a failed step back must leave the reader in
            // front of it.
            EXPECT_EQ(code, ENS_IO_NO_EARLIER_FILE);
        } else {
            ASSERT_EQ(code, ENS_IO_READY) << k;
            EXPECT_EQ(Current(reader), e[k - 1]) << k;
        }
        // The feeds rely on reading the same ensemble again next.
        ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY) << k;
        EXPECT_EQ(Current(reader), e[k]) << k;
    }

    // Playback walks back from the end to the first ensemble.
    CEnsFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir), READ_MODE, true));
    EXPECT_EQ(ReadAll(reader).ensembles.size(), e.size());
    // The last record read is e[8], so the first step gives e[7]. The test comes before the
    // decrement, which lets the unsigned index run down to 0.
    for (size_t k = e.size() - 1; k-- > 0;) {
        ASSERT_EQ(reader.GetPrevEnsemble(), ENS_IO_READY) << k;
        EXPECT_EQ(Current(reader), e[k]) << k;
    }
    EXPECT_EQ(reader.GetPrevEnsemble(), ENS_IO_NO_EARLIER_FILE);
    EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 0);
    EXPECT_EQ(reader.Tell(), 0);
}

TEST(EnsFileIOTest, RewindingFindsTheEarlierFilesOfTheSequence)
{
    TempDir dir;
    const Bytes e0 = Ensemble(0), e1 = Ensemble(1), e2 = Ensemble(2);
    Append(dir, FileOf(0), e0);
    Append(dir, FileOf(1), e1);
    Append(dir, FileOf(2), e2);
    CEnsFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir, 2), READ_MODE, true));
    ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY);
    // From the start of a file, stepping back lands in the previous one.
    int steps = 0;
    for (;;) {
        // Each successful step ends behind the ensemble it found, so the reader is put back to the
        // start of that file before it steps again. From file 2 this gives e1, then e0, then the
        // failure that ends the loop.
        ASSERT_TRUE(reader.SeekTo(0));
        if (reader.GetPrevEnsemble() != ENS_IO_READY)
            break;
        ++steps;
    }
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 0);
    ASSERT_EQ(reader.GetNextEnsemble(), ENS_IO_READY);
    EXPECT_EQ(Current(reader), e0);
}

TEST(EnsFileIOTest, PlainFileReadsWithoutASequence)
{
    TempDir dir;
    const Bytes e0 = Ensemble(0), e1 = Ensemble(1, 900);
    Append(dir, "recorded.bin", Join({e0, e1}));
    // A valid ensemble under a sequence name lies beside the plain file, and reading must not run
    // on into it.
    Append(dir, FileOf(1), Ensemble(9));
    CEnsFileIO reader;
    ASSERT_TRUE(reader.Open(dir.File("recorded.bin"), READ_MODE));
    const Reading r = ReadAll(reader);
    EXPECT_EQ(r.ensembles, (std::vector<Bytes>{e0, e1}));
    // Reading ended behind e1, so one step back gives the record before it.
    ASSERT_EQ(reader.GetPrevEnsemble(), ENS_IO_READY);
    EXPECT_EQ(Current(reader), e0);
    EXPECT_EQ(reader.GetPrevEnsemble(), ENS_IO_NO_EARLIER_FILE);

    CEnsFileIO closed;
    EXPECT_EQ(closed.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
    EXPECT_EQ(closed.GetPrevEnsemble(), ENS_IO_NOTHING_TO_READ);
}

TEST(EnsFileIOTest, ReadTheSystemRefusesEndsTheCall)
{
    // A folder opens for reading but every read of it fails: the reader
    // must give up, in every state the failure can meet it, not try forever.
    struct Case {
        const char* what;
        bool sequence;
        bool finished;
    };
    const Case cases[] = {
        {"plain name", false, false},
        {"plain name, finished recording", false, true},
        {"sequence file", true, false},
        {"sequence file, finished recording", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir.File(c.sequence ? FileOf(0) : "folder.ens"));
        CEnsFileIO reader;
        reader.SetRecordingFinished(c.finished);
        const bool opened = c.sequence ? reader.OpenSequence(SequenceName(dir), READ_MODE, true)
                                       : reader.Open(dir.File("folder.ens"), READ_MODE);
        ASSERT_TRUE(opened);
        // A reader that retried the failing read would hang here. The second call starts from the
        // state the first one left and has to end as well.
        EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
        EXPECT_EQ(reader.GetNextEnsemble(), ENS_IO_NOTHING_TO_READ);
        EXPECT_FALSE(reader.GetEns()->is_valid());
    }
}
