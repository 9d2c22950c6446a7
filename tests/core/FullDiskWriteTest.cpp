// Recording writers on a disk that fills up: a write cut short leaves the
// file with its whole records only, and writing resumes with the next record
// once there is room again. The disk is played by a limit on the size of
// every file of the process.

#include "core/EnsFileIO.h"
#include "core/IoLogFile.h"
#include "core/KvFile.h"

#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/FullDisk.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using testsupport::Bytes;
using testsupport::ScopedFileSizeLimit;
using testsupport::TempDir;

namespace {

// Ten-byte records, told apart by their letter.
std::string Record(char letter)
{
    return std::string(9, letter) + "\n";
}

bool WriteRecord(CKvFile& file, char letter)
{
    const std::string r = Record(letter);
    return file.Write(r.data(), static_cast<int>(r.size()));
}

} // namespace

// GetUnwrittenRecords counts up while writes fail. The first success sets it to 0 and moves the
// total to TakeResumedRecords, which gives it out once and then returns 0.
TEST(FullDiskWriteTest, ARecordCutShortIsTakenBackAndTheNextOneIsWrittenOnceThereIsRoom)
{
    struct Case {
        const char* name;
        UINT flags;
    };
    // The two modes place data differently: appended data goes to the end of the file by itself,
    // while without append the write position has to go back along with the length, or the next
    // record would land behind a gap.
    const Case cases[] = {
        {"appending", FOM_WRITE | FOM_APPEND | FOM_BINARY},
        {"writing a new file", FOM_WRITE | FOM_BINARY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CKvFile file;
        ASSERT_TRUE(file.Open(dir.File("f"), {c.flags, 0, 0}));
        ASSERT_TRUE(WriteRecord(file, 'a'));
        {
            // Room for two and a half records: the third is cut short.
            ScopedFileSizeLimit disk(25);
            // 'a' and 'b' take 20 of the 25 bytes, which leaves 5 for 'c'. Whatever part of it
            // reached the file must be gone when the file is read.
            ASSERT_TRUE(WriteRecord(file, 'b'));
            EXPECT_FALSE(WriteRecord(file, 'c'));
            EXPECT_EQ(dir.Read("f"), Record('a') + Record('b'));
            // This failure starts from a file already cut back and must leave it at 20 bytes.
            // Nothing has resumed yet, so the loss still shows as unwritten records only.
            EXPECT_FALSE(WriteRecord(file, 'd'));
            EXPECT_EQ(file.GetUnwrittenRecords(), 2);
            EXPECT_EQ(testsupport::TakeResumedRecords(file), 0);
            EXPECT_EQ(dir.Read("f"), Record('a') + Record('b'));
        }
        // Room again: the very next record goes in, right behind the last
        // whole one, and the loss is told once.
        ASSERT_TRUE(WriteRecord(file, 'e'));
        EXPECT_EQ(dir.Read("f"), Record('a') + Record('b') + Record('e'));
        EXPECT_EQ(file.GetUnwrittenRecords(), 0);
        EXPECT_EQ(testsupport::TakeResumedRecords(file), 2);
        EXPECT_EQ(testsupport::TakeResumedRecords(file), 0);
        ASSERT_TRUE(WriteRecord(file, 'f'));
        EXPECT_EQ(testsupport::TakeResumedRecords(file), 0);
    }
}

// Reading at the end of the file brings on the failed state without any lack of room. The write
// that meets this state is refused and counted as lost, yet the next one succeeds with no call in
// between to clear it.
TEST(FullDiskWriteTest, ARecordRefusedInTheFailedStateCountsAsNotWritten)
{
    TempDir dir;
    CKvFile file;
    ASSERT_TRUE(file.Open(dir.File("f"), {FOM_READ | FOM_WRITE | FOM_APPEND, 0, 0}));
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0); // at the end: failed
    EXPECT_FALSE(WriteRecord(file, 'a'));
    EXPECT_EQ(file.GetUnwrittenRecords(), 1);
    ASSERT_TRUE(WriteRecord(file, 'b'));
    EXPECT_EQ(testsupport::TakeResumedRecords(file), 1);
    EXPECT_EQ(dir.Read("f"), Record('b'));
}

// A write of several records stands or falls as a whole, but its loss is counted by record: 3 from
// the joint write and 1 from the single one make 4. Reporting after each write condenses this into
// one error line and one recovery line.
TEST(FullDiskWriteTest, AFailedWriteOfSeveralRecordsLosesThemAllAndTheLogCountsEach)
{
    TempDir dir;
    CKvFile file;
    testsupport::FakeRunDocument doc;
    testsupport::MessageBoxRecorder boxes;
    ASSERT_TRUE(file.Open(dir.File("f"), {FOM_WRITE | FOM_APPEND | FOM_BINARY, 0, 0}));
    // The write runs first, as the argument, so the report sees its outcome; the result is then
    // passed through for the assertion.
    const auto report = [&](bool written) {
        doc.ReportRecordWrite(file);
        return written;
    };
    ASSERT_TRUE(report(WriteRecord(file, 'a')));
    {
        // Room for half a record more: the three in one write are cut
        // back together, then a single one fails.
        ScopedFileSizeLimit disk(15);
        const std::string three = Record('b') + Record('c') + Record('d');
        EXPECT_FALSE(report(file.WriteRecords(three.data(), static_cast<int>(three.size()), 3)));
        EXPECT_EQ(dir.Read("f"), Record('a'));
        EXPECT_FALSE(report(WriteRecord(file, 'e')));
        EXPECT_EQ(file.GetUnwrittenRecords(), 4);
    }
    ASSERT_TRUE(report(WriteRecord(file, 'f')));
    EXPECT_EQ(dir.Read("f"), Record('a') + Record('f'));
    // The first failure is told once, the loss once with every record.
    const std::string path = dir.File("f");
    EXPECT_EQ(doc.IoLogLines(), (std::vector<std::string>{"Error while writing file \"" + path + "\"!",
                                                           "Writing file \"" + path +
                                                               "\" again: 4 records were not written."}));
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST(FullDiskWriteTest, AnEnsembleWriterLeavesNoTornFrameAndTheReaderFindsEveryWholeEnsemble)
{
    TempDir dir;
    const CDeployFileName name = testsupport::SequenceName(dir, "ENR");
    CEnsFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, 1u << 20}, true));
    std::vector<Bytes> ensembles;
    // The value given with the fixed leader runs from 59 to 64, so ensembles padded to the same
    // byte count can still be told apart.
    for (int i = 0; i < 6; ++i)
        ensembles.push_back(testsupport::EnsembleBuilder().Add(testsupport::PatternDataType(DT_FIXED_LEADER, 59 + i))
                                .PadToByteCount(500)
                                .Build());
    std::vector<CEns> ens(ensembles.size());
    for (std::size_t i = 0; i < ensembles.size(); ++i)
        testsupport::LoadEnsemble(ens[i], ensembles[i]);

    ASSERT_TRUE(writer.WriteEnsemble(ens[0]));
    {
        // The first two ensembles fit whole and the third finds only 100 bytes of room, so it is
        // cut short. The fourth meets the same limit.
        ScopedFileSizeLimit disk(ensembles[0].size() + ensembles[1].size() + 100);
        ASSERT_TRUE(writer.WriteEnsemble(ens[1]));
        EXPECT_FALSE(writer.WriteEnsemble(ens[2]));
        EXPECT_FALSE(writer.WriteEnsemble(ens[3]));
    }
    ASSERT_TRUE(writer.WriteEnsemble(ens[4]));
    ASSERT_TRUE(writer.WriteEnsemble(ens[5]));
    EXPECT_EQ(testsupport::TakeResumedRecords(writer), 2);
    writer.Close();

    // The raw bytes show that no fragment is left between the second and the fifth ensemble, and
    // that all four are in file 0 of the sequence. Reading them back shows that the reader finds
    // each one.
    const Bytes expected = testsupport::Join({ensembles[0], ensembles[1], ensembles[4], ensembles[5]});
    EXPECT_EQ(testsupport::FileBytes(dir, testsupport::SequenceFileName("ENR", 0)), expected);
    EXPECT_EQ(testsupport::ReadEnsembles(name),
              (std::vector<Bytes>{ensembles[0], ensembles[1], ensembles[4], ensembles[5]}));
}

TEST(FullDiskWriteTest, TheIoLogKeepsWholeLinesAndCountsThoseItLost)
{
    testsupport::FakeClock clock(1709643723045);
    TempDir dir;
    CIoLogFile log(testsupport::SequenceName(dir, "LOG"), 100'000, "I/O log");
    ASSERT_TRUE(log.Write("first"));
    const std::string before = dir.Read("Survey001_000000.LOG");
    {
        // Only 20 bytes are left after the first line. Each message, with its prefix and line end,
        // needs more.
        ScopedFileSizeLimit disk(before.size() + 20);
        EXPECT_FALSE(log.Write("a line that does not fit"));
        EXPECT_FALSE(log.Write("nor does this one"));
        EXPECT_EQ(dir.Read("Survey001_000000.LOG"), before);
    }
    ASSERT_TRUE(log.Write("back"));
    const std::string text = dir.Read("Survey001_000000.LOG");
    // A starts-with check that has to stop the test on failure, since the substr below throws if
    // the text is shorter than before.
    ASSERT_EQ(text.rfind(before, 0), 0u);
    std::vector<std::string> added;
    std::istringstream in(text.substr(before.size()));
    for (std::string line; std::getline(in, line);)
        added.push_back(line.substr(line.find("]: ") + 3));
    // The line that got through comes first, and the count of lost lines follows it.
    EXPECT_EQ(added, (std::vector<std::string>{"back", "2 lines of this log were not written."}));
}
