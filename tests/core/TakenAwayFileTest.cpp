// Recording files taken away while they are written: a file removed or
// moved elsewhere, or its whole folder. The writer tells the records that
// went into the file taken away, makes the file again at its name and goes
// on there, once the folder is there again; a reader that follows the
// writer goes on in the file made again.
//
// The clock stands still but where a test moves it, a second a record as
// an instrument sends them, so that each write looks at its name.

#include "core/EnsFileIO.h"
#include "core/IoLogFile.h"

#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
        const auto write = [&](int i) {
            clock.Advance(1000);
            const bool written = writer.WriteEnsemble(e.ens[i]);
            doc.ReportRecordWrite(writer, written);
            return written;
        };

        ASSERT_TRUE(write(0));
        folder.TakeAway(how, path);
        // The next ensemble goes into the file taken away: lost to the recording.
        EXPECT_FALSE(write(1));
        int next = 2;
        if (RecordingFolder::TakesFolder(how)) {
            // No folder, no file: each ensemble is lost, and the writer does
            // not make the folder again.
            EXPECT_FALSE(write(next++));
            EXPECT_FALSE(write(next++));
            EXPECT_FALSE(folder.Exists());
            ASSERT_TRUE(folder.MakeAgain());
        }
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
    // Three ensembles within one look: the writer cannot tell which of them
    // the file still held when it went, so none of them counts as kept.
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
    clock.Advance(1000);
    EXPECT_FALSE(writer.WriteEnsemble(e.ens[3]));
    EXPECT_EQ(writer.GetUnwrittenRecords(), 3);
    EXPECT_EQ(writer.GetFailedWrites(), 1);
    ASSERT_TRUE(writer.WriteEnsemble(e.ens[4]));
    EXPECT_EQ(writer.TakeRecordsLostBeforeResume(), 3);
    writer.Close();
    EXPECT_EQ(testsupport::ReadEnsembles(name), (std::vector<Bytes>{e.bytes[4]}));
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
        clock.Advance(1000);
        EXPECT_FALSE(writer.WriteEnsemble(e.ens[1]));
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
