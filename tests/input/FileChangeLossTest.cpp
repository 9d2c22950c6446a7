// Recording writers whose next file of the sequence cannot be made (a
// folder, or a pipe, has its name): the record of that moment is lost, told
// as a failed write of the file the writer stays on, and writing goes on into
// the next file once it can be made.

#include "core/EnsFileIO.h"
#include "input/NavFileIO.h"
#include "input/NmeaFileIO.h"

#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NavRecords.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testsupport::Bytes;
using testsupport::TempDir;

namespace {

// One kind of sequenced writer, with room for two of its records per file.
struct WriterKind {
    const char* extension;
    UINT maxFileSize;
    std::function<std::unique_ptr<CSequencingFile>()> make;
    // Writes record n, as its stage does; whether it was written.
    std::function<bool(CSequencingFile&, int)> write;
    std::function<Bytes(int)> bytes;
};

Bytes Ensemble(int n)
{
    return testsupport::EnsembleBuilder()
        .Add(testsupport::PatternDataType(DT_FIXED_LEADER, 59 + n))
        .PadToByteCount(498)
        .Build();
}

std::string Line(int n)
{
    return testsupport::NmeaSentence("HEHDT," + std::to_string(100 + n) + ".0,T");
}

const WriterKind kEnsembleFile{"ENS", 1000, [] { return std::make_unique<CEnsFileIO>(); },
                               [](CSequencingFile& file, int n) {
                                   CEns ens;
                                   testsupport::LoadEnsemble(ens, Ensemble(n));
                                   return static_cast<CEnsFileIO&>(file).WriteEnsemble(ens);
                               },
                               Ensemble};

const WriterKind kNavigationFile{"NMS", 3 * NavFileRecord::SIZE, [] { return std::make_unique<CNavFileIO>(); },
                                 [](CSequencingFile& file, int n) {
                                     auto& nav = static_cast<CNavFileIO&>(file);
                                     nav.GetKvNav().GetNavBlock() = testsupport::SampleNavBlock(n);
                                     return nav.WriteRecord();
                                 },
                                 [](int n) { return testsupport::NavRecordBytes(testsupport::SampleNavBlock(n)); }};

const WriterKind kRawNmeaFile{"N1R", static_cast<UINT>(2 * Line(0).size() + CNmeaFileIO::RECORD_SIZE),
                              [] { return std::make_unique<CNmeaFileIO>(); },
                              [](CSequencingFile& file, int n) {
                                  const std::string line = Line(n);
                                  return static_cast<CNmeaFileIO&>(file).AppendReceived(line.data(),
                                                                                        static_cast<int>(line.size()));
                              },
                              [](int n) {
                                  const std::string line = Line(n);
                                  return Bytes(line.begin(), line.end());
                              }};

struct Obstacle {
    const char* what;
    std::function<void(const TempDir&, const std::string&)> place;
};

const Obstacle kObstacles[] = {
    {"a folder",
     [](const TempDir& dir, const std::string& name) { std::filesystem::create_directory(dir.File(name)); }},
    {"a pipe", [](const TempDir& dir, const std::string& name) { dir.Fifo(name); }},
};

std::string FileNameOf(const CDeployFileName& name)
{
    return std::filesystem::path(name.BuildFullPath()).filename().string();
}

} // namespace

TEST(FileChangeLossTest, ARecordLostAtAFileChangeIsLoggedOnceAndCountedWhenWritingResumes)
{
    for (const WriterKind* kind : {&kEnsembleFile, &kNavigationFile, &kRawNmeaFile}) {
        for (const Obstacle& obstacle : kObstacles) {
            SCOPED_TRACE(std::string(kind->extension) + " with " + obstacle.what);
            TempDir dir;
            testsupport::FakeRunDocument doc;
            testsupport::MessageBoxRecorder boxes;
            const std::string first = testsupport::SequenceFileName(kind->extension, 0);
            const std::string second = testsupport::SequenceFileName(kind->extension, 1);
            obstacle.place(dir, second);
            // Declared before the writer, so that it outlives the writer's
            // file should an open wait for a reader of the pipe.
            testsupport::FifoOpenGuard guard(dir.File(second));
            std::unique_ptr<CSequencingFile> writer = kind->make();
            ASSERT_TRUE(writer->OpenSequence(testsupport::SequenceName(dir, kind->extension),
                                             {FOM_WRITE | FOM_BINARY, 0, kind->maxFileSize}, true));
            std::vector<bool> written;
            for (int n = 0; n < 5; ++n) {
                // The obstacle goes after the lost record.
                if (n == 3)
                    std::filesystem::remove(dir.File(second));
                written.push_back(kind->write(*writer, n));
                doc.ReportRecordWrite(*writer);
            }
            writer->Close();

            EXPECT_EQ(written, (std::vector<bool>{true, true, false, true, true}));
            EXPECT_EQ(testsupport::FileBytes(dir, first), testsupport::Join({kind->bytes(0), kind->bytes(1)}));
            EXPECT_EQ(testsupport::FileBytes(dir, second), testsupport::Join({kind->bytes(3), kind->bytes(4)}));
            EXPECT_EQ(doc.IoLogLines(),
                      (std::vector<std::string>{"Error while writing file \"" + dir.File(first) + "\"!",
                                                "Writing file \"" + dir.File(first) +
                                                    "\" again: 1 record was not written."}));
            EXPECT_EQ(boxes.Texts().size(), 1u);
        }
    }
}

// A stage opens its file at its first record. While a pipe or a folder
// stands at that name, every record is lost, told as a failed write of that
// file; once the name is free the stage records there.
TEST(FileChangeLossTest, RecordsLostWhileAStagesFirstFileCannotBeMadeAreTold)
{
    for (const WriterKind* kind : {&kEnsembleFile, &kNavigationFile}) {
        for (const Obstacle& obstacle : kObstacles) {
            SCOPED_TRACE(std::string(kind->extension) + " with " + obstacle.what);
            TempDir dir;
            testsupport::FakeRunDocument doc;
            testsupport::MessageBoxRecorder boxes;
            const std::string first = testsupport::SequenceFileName(kind->extension, 0);
            obstacle.place(dir, first);
            testsupport::FifoOpenGuard guard(dir.File(first));
            std::unique_ptr<CSequencingFile> writer = kind->make();
            std::vector<bool> written;
            for (int n = 0; n < 5; ++n) {
                if (n == 2)
                    std::filesystem::remove(dir.File(first));
                written.push_back(writer->OpenSequenceOnce(testsupport::SequenceName(dir, kind->extension),
                                                           {FOM_WRITE | FOM_BINARY, 0, 1u << 20}) &&
                                  kind->write(*writer, n));
                doc.ReportRecordWrite(*writer);
            }
            doc.CloseRecordWriter(*writer);

            EXPECT_EQ(written, (std::vector<bool>{false, false, true, true, true}));
            EXPECT_EQ(testsupport::FileBytes(dir, first),
                      testsupport::Join({kind->bytes(2), kind->bytes(3), kind->bytes(4)}));
            EXPECT_EQ(doc.IoLogLines(),
                      (std::vector<std::string>{"Error while writing file \"" + dir.File(first) + "\"!",
                                                "Writing file \"" + dir.File(first) +
                                                    "\" again: 2 records were not written."}));
            EXPECT_EQ(boxes.Texts().size(), 1u);
        }
    }
}

// While the next file stays blocked, every record is lost, and the failure is
// logged only once.
TEST(FileChangeLossTest, EveryRecordLostWhileTheNextFileIsBlockedIsCountedOnce)
{
    TempDir dir;
    testsupport::FakeRunDocument doc;
    testsupport::MessageBoxRecorder boxes;
    const std::string second = testsupport::SequenceFileName("ENS", 1);
    std::filesystem::create_directory(dir.File(second));
    CEnsFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(testsupport::SequenceName(dir, "ENS"), {FOM_WRITE | FOM_BINARY, 0, 1000}, true));
    for (int n = 0; n < 6; ++n) {
        if (n == 5)
            std::filesystem::remove(dir.File(second));
        kEnsembleFile.write(writer, n);
        doc.ReportRecordWrite(writer);
    }
    EXPECT_EQ(doc.IoLogLines(),
              (std::vector<std::string>{"Error while writing file \"" +
                                            dir.File(testsupport::SequenceFileName("ENS", 0)) + "\"!",
                                        "Writing file \"" + dir.File(testsupport::SequenceFileName("ENS", 0)) +
                                            "\" again: 3 records were not written."}));
    EXPECT_EQ(testsupport::ReadEnsembles(testsupport::SequenceName(dir, "ENS")),
              (std::vector<Bytes>{Ensemble(0), Ensemble(1), Ensemble(5)}));
}

// At the last sequence number the next file is the first of a new
// deployment; when it cannot be made, no file stays open. The flush that
// follows the time stamps opens the writer's file again for appending, and
// it keeps its lines.
TEST(FileChangeLossTest, ARawNmeaWriterWhoseMoveToANewDeploymentFailedKeepsItsFileWhenFlushed)
{
    TempDir dir;
    const CDeployFileName name = testsupport::SequenceName(dir, "N1R", DEPLOY_MAX_LONG_SEQUENCE);
    CDeployFileName next = name;
    next.SetSequenceNumber(0);
    ASSERT_TRUE(next.NextDeploymentNumber());
    std::filesystem::create_directory(next.BuildFullPath());
    CNmeaFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, kRawNmeaFile.maxFileSize}, true));
    EXPECT_TRUE(kRawNmeaFile.write(writer, 0));
    EXPECT_TRUE(kRawNmeaFile.write(writer, 1));
    EXPECT_FALSE(kRawNmeaFile.write(writer, 2));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(writer.Flush());
    const Bytes kept = testsupport::Join({kRawNmeaFile.bytes(0), kRawNmeaFile.bytes(1)});
    EXPECT_EQ(testsupport::FileBytes(dir, FileNameOf(name)), kept);

    std::filesystem::remove(next.BuildFullPath());
    EXPECT_TRUE(kRawNmeaFile.write(writer, 3));
    writer.Close();
    EXPECT_EQ(testsupport::FileBytes(dir, FileNameOf(name)), kept);
    EXPECT_EQ(testsupport::FileBytes(dir, FileNameOf(next)), kRawNmeaFile.bytes(3));
}
