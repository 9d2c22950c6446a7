// Recording files taken away while they are written: a file removed or
// moved elsewhere, or its whole folder. The writer tells the records that
// went into the file taken away, makes the file again at its name and goes
// on there, once the folder is there again; a reader that follows the
// writer goes on in the file made again.
//
// The clock stands still but where a test moves it, mostly a second a
// record as an instrument sends them, so that each write looks at its name.

#include "core/EnsFileIO.h"
#include "core/IoLogFile.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

using testsupport::Bytes;
using testsupport::RecordingFolder;
using testsupport::TakeAway;

namespace {

constexpr FileOpenMode ENS_WRITE_MODE{FOM_WRITE | FOM_BINARY, 0, 1u << 20};
constexpr FileOpenMode ENS_READ_MODE{FOM_READ | FOM_BINARY, 0, 1u << 20};
constexpr TakeAway ALL_WAYS[] = {TakeAway::REMOVE_FILE, TakeAway::MOVE_FILE, TakeAway::REMOVE_FOLDER,
                                 TakeAway::MOVE_FOLDER};

// Ensembles told apart by their size.
struct Ensembles {
    explicit Ensembles(int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back(testsupport::EnsembleBuilder()
                                .Add(testsupport::PatternDataType(DT_FIXED_LEADER, 59 + i))
                                .PadToByteCount(300 + i)
                                .Build());
        ens.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            testsupport::LoadEnsemble(ens[i], bytes[i]);
    }
    std::vector<Bytes> bytes;
    std::vector<CEns> ens;
};

std::vector<Bytes> ReadAll(CEnsFileIO& reader)
{
    std::vector<Bytes> got;
    while (reader.GetNextEnsemble() == ENS_IO_READY)
        got.emplace_back(reader.GetEns()->buffer(), reader.GetEns()->buffer() + reader.GetEns()->length());
    return got;
}

// The ensembles a reader gives, by their number in `e`, read in a child
// process: nothing when the reader does not come back.
std::optional<std::string> ReadNumbersInChild(CEnsFileIO& reader, const Ensembles& e)
{
    return testsupport::RunInChild([&] {
        std::string numbers;
        for (const Bytes& got : ReadAll(reader))
            for (std::size_t i = 0; i < e.bytes.size(); ++i)
                if (got == e.bytes[i])
                    numbers += std::to_string(i) + " ";
        return numbers;
    });
}

std::string LostLine(const std::string& path, int lost)
{
    return "Closing file \"" + path + "\": " + std::to_string(lost) + (lost == 1 ? " record was" : " records were") +
           " not written.";
}

} // namespace

TEST(TakenAwayFileTest, AnEnsembleWriterTellsTheRecordsLostAndGoesOnAtItsNameOnceTheFolderIsThere)
{
    for (const TakeAway how : ALL_WAYS) {
        SCOPED_TRACE(RecordingFolder::Name(how));
        testsupport::FakeClock clock;
        testsupport::FakeRunDocument doc;
        testsupport::MessageBoxRecorder boxes;
        RecordingFolder folder;
        const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENR");
        const std::string path = name.BuildFullPath();
        const Ensembles e(6);
        CEnsFileIO writer;
        ASSERT_TRUE(writer.OpenSequence(name, ENS_WRITE_MODE, true));
        const auto write = [&](int i, std::int64_t afterMs = 1000) {
            clock.Advance(afterMs);
            const bool written = writer.WriteEnsemble(e.ens[i]);
            doc.ReportRecordWrite(writer);
            return written;
        };

        ASSERT_TRUE(write(0));
        folder.TakeAway(how, path);
        // The next ensemble comes before the writer looks again: it goes into
        // the file taken away, lost to the recording.
        EXPECT_TRUE(write(1, 5));
        int next = 2;
        if (RecordingFolder::TakesFolder(how)) {
            // No folder, no file: each ensemble is lost, and the writer does
            // not make the folder again.
            EXPECT_FALSE(write(next++));
            EXPECT_FALSE(write(next++));
            EXPECT_FALSE(folder.Exists());
            ASSERT_TRUE(folder.MakeAgain());
        }
        // The look before the write finds the file gone: the ensemble in hand
        // goes into the file made again at the name.
        ASSERT_TRUE(write(next));
        ASSERT_TRUE(write(next + 1));
        EXPECT_TRUE(writer.IsOpen());
        writer.Close();

        EXPECT_EQ(testsupport::ReadEnsembles(name), (std::vector<Bytes>{e.bytes[next], e.bytes[next + 1]}));
        const int lost = next - 1;
        EXPECT_EQ(doc.IoLogLines(),
                  (std::vector<std::string>{"Error while writing file \"" + path + "\"!",
                                            "Writing file \"" + path + "\" again: " + std::to_string(lost) +
                                                (lost == 1 ? " record was" : " records were") + " not written."}));
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find("its folder was removed, moved"), std::string::npos) << boxes.Texts()[0];
        // What went into a moved file stays there; nothing written later does.
        if (how == TakeAway::MOVE_FILE || how == TakeAway::MOVE_FOLDER) {
            const std::string moved =
                folder.MovedPath() +
                (how == TakeAway::MOVE_FOLDER ? "/" + testsupport::SequenceFileName("ENR", 0) : "");
            const Bytes held = testsupport::Join({e.bytes[0], e.bytes[1]});
            EXPECT_EQ(testsupport::ReadFileText(moved), std::string(held.begin(), held.end()));
        }
    }
}

TEST(TakenAwayFileTest, RecordsWrittenFasterThanTheWriterLooksAreLostTogether)
{
    // Ensembles within one look after the first: the writer cannot tell
    // which of them the file still held when it went, so none of them
    // counts as kept. The next write, a while later, looks first and goes
    // to the file made again.
    testsupport::FakeClock clock;
    RecordingFolder folder;
    const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENS");
    const Ensembles e(5);
    CEnsFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(name, ENS_WRITE_MODE, true));
    ASSERT_TRUE(writer.WriteEnsemble(e.ens[0]));
    ASSERT_TRUE(writer.WriteEnsemble(e.ens[1]));
    ASSERT_TRUE(writer.WriteEnsemble(e.ens[2]));
    folder.TakeAway(TakeAway::REMOVE_FILE, name.BuildFullPath());
    ASSERT_TRUE(writer.WriteEnsemble(e.ens[3]));
    clock.Advance(1000);
    ASSERT_TRUE(writer.WriteEnsemble(e.ens[4]));
    const std::string path = name.BuildFullPath();
    EXPECT_EQ(writer.TakeLossNews(),
              (CRecordLoss::News{{CRecordLoss::Event::FAILED, path, 0}, {CRecordLoss::Event::RESUMED, path, 3}}));
    EXPECT_TRUE(writer.TakeLossNews().empty());
    writer.Close();
    EXPECT_EQ(testsupport::ReadEnsembles(name), (std::vector<Bytes>{e.bytes[4]}));
}

TEST(TakenAwayFileTest, RecordsLostWithAFileFoundAtItsRollOverAreToldForThatFile)
{
    // The second ensemble comes within a look of the first and fills the
    // file; the file is removed before the third, which moves to the next
    // file. The close of the move finds the second lost with the file.
    testsupport::FakeClock clock;
    testsupport::FakeRunDocument doc;
    testsupport::MessageBoxRecorder boxes;
    RecordingFolder folder;
    const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENS");
    const Ensembles e(4);
    CEnsFileIO writer;
    const UINT twoEnsembles = static_cast<UINT>(e.bytes[0].size() + e.bytes[1].size());
    ASSERT_TRUE(writer.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, twoEnsembles}, true));
    const auto write = [&](int i, std::int64_t afterMs) {
        clock.Advance(afterMs);
        const bool written = writer.WriteEnsemble(e.ens[i]);
        doc.ReportRecordWrite(writer);
        return written;
    };
    ASSERT_TRUE(write(0, 1000));
    ASSERT_TRUE(write(1, 5));
    folder.TakeAway(TakeAway::REMOVE_FILE, name.BuildFullPath());
    ASSERT_TRUE(write(2, 5));
    ASSERT_TRUE(write(3, 1000));
    doc.CloseRecordWriter(writer);

    const std::string path = name.BuildFullPath();
    EXPECT_EQ(doc.IoLogLines(),
              (std::vector<std::string>{"Error while writing file \"" + path + "\"!",
                                        "Writing file \"" + path + "\" again: 1 record was not written."}));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(path), std::string::npos);
    CDeployFileName second = name;
    ASSERT_TRUE(second.NextSequenceNumber());
    EXPECT_EQ(testsupport::ReadEnsembles(second), (std::vector<Bytes>{e.bytes[2], e.bytes[3]}));
}

TEST(TakenAwayFileTest, AWriterWhoseFolderGoesWhenItsFileIsFullGoesOnOnceTheFolderIsMadeAgain)
{
    // The move to the next file fails and leaves no file open.
    testsupport::FakeClock clock;
    RecordingFolder folder;
    const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENR");
    const Ensembles e(6);
    CEnsFileIO writer;
    const UINT twoEnsembles = static_cast<UINT>(e.bytes[0].size() + e.bytes[1].size());
    ASSERT_TRUE(writer.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, twoEnsembles}, true));
    const auto write = [&](int i) {
        clock.Advance(1000);
        return writer.WriteEnsemble(e.ens[i]);
    };
    ASSERT_TRUE(write(0));
    ASSERT_TRUE(write(1));
    folder.TakeAway(TakeAway::REMOVE_FOLDER, name.BuildFullPath());
    EXPECT_FALSE(write(2));
    EXPECT_FALSE(write(3));
    ASSERT_TRUE(folder.MakeAgain());
    ASSERT_TRUE(write(4));
    ASSERT_TRUE(write(5));
    writer.Close();
    EXPECT_EQ(testsupport::ReadEnsembles(name), (std::vector<Bytes>{e.bytes[4], e.bytes[5]}));
}

TEST(TakenAwayFileTest, AReaderFollowingTheWriterGoesOnInTheFileMadeAgainAtItsName)
{
    for (const TakeAway how : ALL_WAYS) {
        SCOPED_TRACE(RecordingFolder::Name(how));
        testsupport::FakeClock clock;
        RecordingFolder folder;
        const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENR");
        const Ensembles e(4);
        CEnsFileIO writer, reader;
        ASSERT_TRUE(writer.OpenSequence(name, ENS_WRITE_MODE, true));
        ASSERT_TRUE(reader.OpenSequence(name, ENS_READ_MODE, true));
        ASSERT_TRUE(writer.WriteEnsemble(e.ens[0]));
        EXPECT_EQ(ReadAll(reader), std::vector<Bytes>{e.bytes[0]});

        folder.TakeAway(how, name.BuildFullPath());
        // Before the writer looks again: into the file taken away.
        clock.Advance(5);
        EXPECT_TRUE(writer.WriteEnsemble(e.ens[1]));
        if (RecordingFolder::TakesFolder(how)) {
            clock.Advance(1000);
            EXPECT_FALSE(writer.WriteEnsemble(e.ens[2]));
            // The reader has what the file taken away held, and waits.
            clock.Advance(1000);
            EXPECT_EQ(ReadAll(reader), std::vector<Bytes>{e.bytes[1]});
            ASSERT_TRUE(folder.MakeAgain());
        }
        clock.Advance(1000);
        ASSERT_TRUE(writer.WriteEnsemble(e.ens[3]));
        clock.Advance(1000);
        std::vector<Bytes> expected{e.bytes[3]};
        if (!RecordingFolder::TakesFolder(how))
            expected.insert(expected.begin(), e.bytes[1]);
        EXPECT_EQ(ReadAll(reader), expected);
    }
}

TEST(TakenAwayFileTest, TheIoLogCountsTheLinesLostWhileItsFolderIsGone)
{
    testsupport::FakeClock clock(1709643723045);
    RecordingFolder folder;
    const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "LOG");
    CIoLogFile log(name, 100'000, "I/O log");
    ASSERT_TRUE(log.Write("first"));
    folder.TakeAway(TakeAway::REMOVE_FOLDER, name.BuildFullPath());
    EXPECT_FALSE(log.Write("lost"));
    EXPECT_FALSE(log.Write("lost too"));
    ASSERT_TRUE(folder.MakeAgain());
    ASSERT_TRUE(log.Write("back"));

    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadFileText(name.BuildFullPath()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find("]: ") + 3));
    EXPECT_EQ(lines, (std::vector<std::string>{"back", "2 lines of this log were not written."}));
}

// A reader still in a file taken away, when its writer has made the file
// again at its name and gone on into the next file of the sequence: the
// file made again is larger than the reader's place in the old one (a stage
// that waited while the folder was gone) or smaller (a writer that found no
// file to move to). Either way the reader gives every ensemble of the file
// made again, then those of the next file, and comes back.
TEST(TakenAwayFileTest, AReaderOneFileBehindAFileMadeAgainReadsItBeforeTheNextOne)
{
    struct Case {
        const char* what;
        std::vector<int> madeAgain;
        std::vector<int> next;
        const char* expected;
    };
    // Ensembles 0 and 1 (601 bytes) are read before the file goes.
    const Case cases[] = {
        {"larger", {2, 3, 4, 5}, {6}, "2 3 4 5 6 "},
        {"smaller", {3}, {4}, "3 4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFolder folder;
        const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENR");
        CDeployFileName second = name;
        ASSERT_TRUE(second.NextSequenceNumber());
        const Ensembles e(7);
        const auto write = [&](const CDeployFileName& file, const std::vector<int>& which) {
            std::ofstream out(file.BuildFullPath(), std::ios::binary | std::ios::app);
            for (const int i : which)
                out.write(reinterpret_cast<const char*>(e.bytes[i].data()),
                          static_cast<std::streamsize>(e.bytes[i].size()));
        };
        CEnsFileIO reader;
        write(name, {0, 1});
        ASSERT_TRUE(reader.OpenSequence(name, ENS_READ_MODE, true));
        ASSERT_EQ(ReadAll(reader), (std::vector<Bytes>{e.bytes[0], e.bytes[1]}));

        folder.TakeAway(TakeAway::REMOVE_FILE, name.BuildFullPath());
        write(name, c.madeAgain);
        write(second, c.next);
        EXPECT_EQ(ReadNumbersInChild(reader, e), std::optional<std::string>(c.expected));
    }
}

TEST(TakenAwayFileTest, AReaderWhoseFileIsMadeAgainBeforeItsFirstReadReadsTheFileItHoldsThenTheNewOne)
{
    // The reader is open (a stage waiting for its other input) when its file
    // goes and is made again, larger or smaller than the one it holds.
    struct Case {
        const char* what;
        std::vector<int> madeAgain;
        const char* expected;
    };
    const Case cases[] = {
        {"larger", {2, 3, 4, 5}, "0 1 2 3 4 5 "},
        {"smaller", {2}, "0 1 2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFolder folder;
        const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENR");
        const Ensembles e(6);
        const auto write = [&](const std::vector<int>& which) {
            std::ofstream out(name.BuildFullPath(), std::ios::binary | std::ios::app);
            for (const int i : which)
                out.write(reinterpret_cast<const char*>(e.bytes[i].data()),
                          static_cast<std::streamsize>(e.bytes[i].size()));
        };
        write({0, 1});
        CEnsFileIO reader;
        ASSERT_TRUE(reader.OpenSequence(name, ENS_READ_MODE, true));
        folder.TakeAway(TakeAway::REMOVE_FILE, name.BuildFullPath());
        write(c.madeAgain);
        EXPECT_EQ(ReadNumbersInChild(reader, e), std::optional<std::string>(c.expected));
    }
}

// The crew moves the recording folder away and puts it back, moved or as a
// copy. The writer goes on at the end of the file it finds, keeping what it
// wrote before; its reader gives each ensemble once.
TEST(TakenAwayFileTest, AFolderPutBackKeepsItsEnsemblesAndItsReaderGivesEachOnce)
{
    for (const auto how : {RecordingFolder::Back::MOVED, RecordingFolder::Back::COPIED}) {
        SCOPED_TRACE(how == RecordingFolder::Back::MOVED ? "moved back" : "copied back");
        testsupport::FakeClock clock;
        RecordingFolder folder;
        const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENS");
        const Ensembles e(4);
        CEnsFileIO writer, reader;
        ASSERT_TRUE(writer.OpenSequence(name, ENS_WRITE_MODE, true));
        ASSERT_TRUE(reader.OpenSequence(name, ENS_READ_MODE, true));
        const auto write = [&](int i) {
            clock.Advance(1000);
            return writer.WriteEnsemble(e.ens[i]);
        };
        ASSERT_TRUE(write(0));
        ASSERT_TRUE(write(1));
        ASSERT_EQ(ReadAll(reader), (std::vector<Bytes>{e.bytes[0], e.bytes[1]}));

        folder.TakeAway(TakeAway::MOVE_FOLDER, name.BuildFullPath());
        // While the folder is away, an ensemble is lost.
        EXPECT_FALSE(write(2));
        folder.PutBack(how);
        ASSERT_TRUE(write(3));
        EXPECT_EQ(testsupport::TakeResumedRecords(writer), 1);
        writer.Close();

        EXPECT_EQ(testsupport::ReadEnsembles(name), (std::vector<Bytes>{e.bytes[0], e.bytes[1], e.bytes[3]}));
        clock.Advance(1000);
        EXPECT_EQ(ReadNumbersInChild(reader, e), std::optional<std::string>("3 "));
    }
}

// A writer with nothing to write while its file or folder was gone (its
// stage had no input) writes its next ensemble into the file at its name:
// nothing of it is lost.
namespace {

// A writer and its reader of one ensemble file in a recording folder, on a
// test clock, for sequences whose reader steps are run in one child
// process: what each step gave, by ensemble number, "|" between steps.
struct WriterAndReader {
    explicit WriterAndReader(int ensembles) : e(ensembles) {}

    testsupport::FakeClock clock;
    RecordingFolder folder;
    const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENS");
    const Ensembles e;
    CEnsFileIO writer, reader;
    std::string steps;

    bool Open()
    {
        return writer.OpenSequence(name, ENS_WRITE_MODE, true) && reader.OpenSequence(name, ENS_READ_MODE, true);
    }
    bool Write(int i, std::int64_t afterMs = 1000)
    {
        clock.Advance(afterMs);
        return writer.WriteEnsemble(e.ens[i]);
    }
    void Read()
    {
        clock.Advance(1000);
        if (!steps.empty())
            steps += "|";
        for (const Bytes& got : ReadAll(reader))
            for (std::size_t i = 0; i < e.bytes.size(); ++i)
                if (got == e.bytes[i])
                    steps += std::to_string(i);
    }
};

} // namespace

// A folder moved away and copied back by a program that writes each file in
// pieces: the reader that finds the copy not yet as long as what it has read
// waits for it, then reads on from its place.
TEST(TakenAwayFileTest, AReaderFindingACopyStillBeingMadeWaitsForItAndGivesEachEnsembleOnce)
{
    const std::optional<std::string> steps = testsupport::RunInChild([] {
        WriterAndReader run(4);
        if (!run.Open() || !run.Write(0) || !run.Write(1) || !run.Write(2))
            return std::string("not written");
        run.Read();
        run.folder.TakeAway(TakeAway::MOVE_FOLDER, run.name.BuildFullPath());
        run.folder.CopyBackUpTo(run.e.bytes[0].size() / 2);
        run.Read();
        run.folder.CopyBackUpTo(run.e.bytes[0].size() + run.e.bytes[1].size() / 2);
        run.Read();
        run.folder.CopyBackUpTo(1u << 20);
        if (!run.Write(3))
            return std::string("3 not written");
        run.Read();
        return run.steps;
    });
    EXPECT_EQ(steps, std::optional<std::string>("012|||3"));
}

// A folder moved away and copied back within one look of the writer, while
// an ensemble comes: that ensemble goes into the moved file (and the reader
// reads it there), the next one into the copy. The copy then holds what the
// reader read up to that ensemble, and a new one after it: the reader gives
// the new one, and none twice.
TEST(TakenAwayFileTest, AReaderOfACopyPutBackBeforeAnEnsembleCameGivesEachEnsembleOnce)
{
    const std::optional<std::string> steps = testsupport::RunInChild([] {
        WriterAndReader run(3);
        if (!run.Open() || !run.Write(0))
            return std::string("not written");
        run.folder.TakeAway(TakeAway::MOVE_FOLDER, run.name.BuildFullPath());
        run.folder.PutBack(RecordingFolder::Back::COPIED);
        if (!run.Write(1, 5))
            return std::string("1 not written");
        run.Read();
        run.Write(2);
        run.Read();
        return run.steps;
    });
    EXPECT_EQ(steps, std::optional<std::string>("01|2"));
}

// A folder stands at the name for a while in place of the file removed: the
// reader does not take it for its file, and once the writer makes the file
// again it reads it.
TEST(TakenAwayFileTest, AReaderOfAFileRemovedWhileAFolderStoodAtItsNameReadsTheFileMadeAgain)
{
    const std::optional<std::string> steps = testsupport::RunInChild([] {
        WriterAndReader run(3);
        if (!run.Open() || !run.Write(0))
            return std::string("not written");
        run.Read();
        const std::string path = run.name.BuildFullPath();
        run.folder.TakeAway(TakeAway::REMOVE_FILE, path);
        std::filesystem::create_directory(path);
        run.Read();
        std::filesystem::remove(path);
        if (!run.Write(1) || !run.Write(2))
            return std::string("not written again");
        run.Read();
        return run.steps;
    });
    EXPECT_EQ(steps, std::optional<std::string>("0||12"));
}

TEST(TakenAwayFileTest, AWriterIdleWhileItsFileWasGoneWritesItsNextEnsembleAtItsName)
{
    for (const TakeAway how : ALL_WAYS) {
        SCOPED_TRACE(RecordingFolder::Name(how));
        testsupport::FakeClock clock;
        testsupport::FakeRunDocument doc;
        testsupport::MessageBoxRecorder boxes;
        RecordingFolder folder;
        const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENS");
        const Ensembles e(2);
        CEnsFileIO writer;
        ASSERT_TRUE(writer.OpenSequence(name, ENS_WRITE_MODE, true));
        clock.Advance(1000);
        ASSERT_TRUE(writer.WriteEnsemble(e.ens[0]));
        folder.TakeAway(how, name.BuildFullPath());
        clock.Advance(1000);
        if (RecordingFolder::TakesFolder(how)) {
            ASSERT_TRUE(folder.MakeAgain());
        }
        clock.Advance(1000);
        const bool written = writer.WriteEnsemble(e.ens[1]);
        doc.ReportRecordWrite(writer);
        EXPECT_TRUE(written);
        doc.CloseRecordWriter(writer);

        EXPECT_EQ(testsupport::ReadEnsembles(name), std::vector<Bytes>{e.bytes[1]});
        EXPECT_EQ(doc.IoLogLines(), std::vector<std::string>{});
        EXPECT_EQ(boxes.Texts().size(), 0u);
    }
}

// A writer closed for good while records it could not write are still
// untold (the obstacle stays until Stop), or with records written since its
// last look in a file taken away before the close: the log names the file
// and tells how many.
TEST(TakenAwayFileTest, AWriterClosedWithRecordsNotWrittenLogsTheirCount)
{
    testsupport::MessageBoxRecorder boxes;
    {
        SCOPED_TRACE("file removed after the last look");
        testsupport::FakeClock clock;
        testsupport::FakeRunDocument doc;
        RecordingFolder folder;
        const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENS");
        const std::string path = name.BuildFullPath();
        const Ensembles e(3);
        CEnsFileIO writer;
        ASSERT_TRUE(writer.OpenSequence(name, ENS_WRITE_MODE, true));
        for (const CEns& ens : e.ens) {
            writer.WriteEnsemble(ens);
            doc.ReportRecordWrite(writer);
        }
        folder.TakeAway(TakeAway::REMOVE_FILE, path);
        doc.CloseRecordWriter(writer);
        // The first ensemble was seen in the file; the two after it went with it.
        EXPECT_EQ(doc.IoLogLines(),
                  (std::vector<std::string>{"Error while writing file \"" + path + "\"!", LostLine(path, 2)}));
    }
    {
        SCOPED_TRACE("next file blocked until the close");
        testsupport::FakeRunDocument doc;
        testsupport::TempDir dir;
        const CDeployFileName name = testsupport::SequenceName(dir, "ENS");
        CDeployFileName second = name;
        ASSERT_TRUE(second.NextSequenceNumber());
        std::filesystem::create_directory(second.BuildFullPath());
        const Ensembles e(5);
        CEnsFileIO writer;
        ASSERT_TRUE(writer.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, 600}, true));
        for (const CEns& ens : e.ens) {
            writer.WriteEnsemble(ens);
            doc.ReportRecordWrite(writer);
        }
        doc.CloseRecordWriter(writer);
        const std::string path = name.BuildFullPath();
        EXPECT_EQ(doc.IoLogLines(),
                  (std::vector<std::string>{"Error while writing file \"" + path + "\"!", LostLine(path, 3)}));
        // Closed again (a stage's object going away): nothing more to tell.
        doc.CloseRecordWriter(writer);
        EXPECT_EQ(doc.IoLogLines().size(), 2u);
    }
}

// A folder that cannot be searched for a while (or a name the system cannot
// look up) tells nothing of the open file: the writer writes on into it and
// loses nothing. Run in a child process, which meets the permissions as a
// user does even when the tests run as root.
TEST(TakenAwayFileTest, AFolderThatCannotBeSearchedForAWhileLosesNoEnsemble)
{
    testsupport::FakeClock clock;
    RecordingFolder folder;
    const CDeployFileName name = testsupport::SequenceName(folder.Dir(), "ENS");
    const Ensembles e(4);
    const std::string rec = folder.Dir();
    const std::optional<std::string> result = testsupport::RunInChild([&] {
        if (!testsupport::MeetFilePermissions())
            return std::string("permissions not met");
        CEnsFileIO writer;
        if (!writer.OpenSequence(name, ENS_WRITE_MODE, true))
            return std::string("not opened");
        std::string written;
        for (int i = 0; i < 4; ++i) {
            if (i == 1)
                ::chmod(rec.c_str(), 0);
            if (i == 3)
                ::chmod(rec.c_str(), 0755);
            clock.Advance(1000);
            written += writer.WriteEnsemble(e.ens[i]) ? "1" : "0";
        }
        writer.Close();
        return written + " unwritten " + std::to_string(writer.GetUnwrittenRecords()) + " news " +
               std::to_string(writer.TakeLossNews(true).size());
    });
    ::chmod(rec.c_str(), 0755);
    EXPECT_EQ(result, std::optional<std::string>("1111 unwritten 0 news 0"));
    EXPECT_EQ(testsupport::ReadEnsembles(name), e.bytes);
}
