// The navigation recording writers when their file or folder is taken away
// while they write: the raw NMEA file and the navigation record file tell
// the records that went into the file taken away and go on at their name
// once the folder is there. The clock moves mostly a second a record, so
// that each write looks at its name.

#include "input/NavFileIO.h"
#include "input/NmeaFileIO.h"

#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/FullDisk.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NavRecords.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RecordingFolder;
using testsupport::TakeAway;

namespace {

// One line of the sensor's per record.
struct RawNmeaWriter {
    static constexpr const char* EXTENSION = "N1R";
    CNmeaFileIO file;

    static std::string Record(int n) { return testsupport::NmeaSentence("HEHDT," + std::to_string(n) + ".0,T"); }
    bool Write(int n)
    {
        const std::string line = Record(n);
        return file.WriteRecords(line.data(), static_cast<int>(line.size()), 1);
    }
};

struct NavRecordWriter {
    static constexpr const char* EXTENSION = "NMS";
    CNavFileIO file;

    static std::string Record(int n)
    {
        const testsupport::Bytes bytes = testsupport::NavRecordBytes(testsupport::SampleNavBlock(n));
        return std::string(bytes.begin(), bytes.end());
    }
    bool Write(int n)
    {
        file.GetKvNav().GetNavBlock() = testsupport::SampleNavBlock(n);
        return file.WriteRecord();
    }
};

template <class Writer>
class TakenAwayFileTest : public ::testing::Test {};

using Writers = ::testing::Types<RawNmeaWriter, NavRecordWriter>;
TYPED_TEST_SUITE(TakenAwayFileTest, Writers);

} // namespace

TYPED_TEST(TakenAwayFileTest, TellsTheRecordsLostAndGoesOnAtItsNameOnceTheFolderIsThere)
{
    for (const TakeAway how :
         {TakeAway::REMOVE_FILE, TakeAway::MOVE_FILE, TakeAway::REMOVE_FOLDER, TakeAway::MOVE_FOLDER}) {
        SCOPED_TRACE(RecordingFolder::Name(how));
        testsupport::FakeClock clock;
        RecordingFolder folder;
        const CDeployFileName name = testsupport::SequenceName(folder.Dir(), TypeParam::EXTENSION);
        TypeParam writer;
        ASSERT_TRUE(writer.file.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, 1u << 20}, true));
        const auto write = [&](int n, std::int64_t afterMs = 1000) {
            clock.Advance(afterMs);
            return writer.Write(n);
        };

        ASSERT_TRUE(write(1));
        folder.TakeAway(how, name.BuildFullPath());
        // Into the file taken away, before the raw writer looks again (the
        // record writer looks at once, as it flushes every record): lost.
        write(2, 5);
        int next = 3;
        if (RecordingFolder::TakesFolder(how)) {
            EXPECT_FALSE(write(next++));
            EXPECT_FALSE(folder.Exists());
            ASSERT_TRUE(folder.MakeAgain());
        }
        ASSERT_TRUE(write(next));
        EXPECT_EQ(testsupport::TakeResumedRecords(writer.file), next - 2);
        ASSERT_TRUE(write(next + 1));
        writer.file.Close();
        EXPECT_EQ(testsupport::ReadFileText(name.BuildFullPath()),
                  TypeParam::Record(next) + TypeParam::Record(next + 1));
    }
}

TYPED_TEST(TakenAwayFileTest, AWriterIdleWhileItsFolderWasGoneWritesItsNextRecordIntoTheFolderMadeAgain)
{
    testsupport::FakeClock clock;
    RecordingFolder folder;
    const CDeployFileName name = testsupport::SequenceName(folder.Dir(), TypeParam::EXTENSION);
    TypeParam writer;
    ASSERT_TRUE(writer.file.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, 1u << 20}, true));
    clock.Advance(1000);
    ASSERT_TRUE(writer.Write(1));
    folder.TakeAway(TakeAway::REMOVE_FOLDER, name.BuildFullPath());
    clock.Advance(1000);
    ASSERT_TRUE(folder.MakeAgain());
    clock.Advance(1000);
    EXPECT_TRUE(writer.Write(2));
    EXPECT_EQ(writer.file.GetUnwrittenRecords(), 0);
    EXPECT_EQ(testsupport::TakeResumedRecords(writer.file), 0);
    writer.file.Close();
    EXPECT_EQ(testsupport::ReadFileText(name.BuildFullPath()), TypeParam::Record(2));
}

// Two navigation records lost on a full disk, then room again, and the file
// removed just before the third, which comes within a look: its write ends
// the first run of losses, and its flush finds it lost with the file, which
// begins a second. Both runs are counted.
TEST(TakenAwayNavRecordFileTest, TwoRunsOfLossesThatMeetInOneWriteAreBothCounted)
{
    testsupport::FakeClock clock;
    testsupport::FakeRunDocument doc;
    testsupport::MessageBoxRecorder boxes;
    RecordingFolder folder;
    const CDeployFileName name = testsupport::SequenceName(folder.Dir(), NavRecordWriter::EXTENSION);
    NavRecordWriter writer;
    ASSERT_TRUE(writer.file.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, 1u << 20}, true));
    const auto write = [&](int n, std::int64_t afterMs) {
        clock.Advance(afterMs);
        const bool written = writer.Write(n);
        doc.ReportRecordWrite(writer.file);
        return written;
    };
    ASSERT_TRUE(write(0, 1000));
    {
        testsupport::ScopedFileSizeLimit disk(NavFileRecord::SIZE);
        EXPECT_FALSE(write(1, 1000));
        EXPECT_FALSE(write(2, 1000));
    }
    folder.TakeAway(TakeAway::REMOVE_FILE, name.BuildFullPath());
    EXPECT_FALSE(write(3, 5));
    ASSERT_TRUE(write(4, 1000));
    doc.CloseRecordWriter(writer.file);

    const std::string path = name.BuildFullPath();
    const std::string failed = "Error while writing file \"" + path + "\"!";
    EXPECT_EQ(doc.IoLogLines(),
              (std::vector<std::string>{failed, "Writing file \"" + path + "\" again: 2 records were not written.",
                                        failed, "Writing file \"" + path + "\" again: 1 record was not written."}));
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(testsupport::ReadFileText(path), NavRecordWriter::Record(4));
}
