/*
 * Checks a sequence of NMEA files from both ends: a writer starting a new file as the size limit
 * comes near, with a reader following it, and the count of lines lost when the disk is full. The
 * first test alternates a flushed write with reading until nothing more comes. The second drives
 * AppendReceived under a file size limit that is set or lifted before each piece, and adds up the
 * losses reported after each append. Both build their names with RawName, so whoever opens or
 * measures a file means the same one.
 */
#include "input/NmeaFileIO.h"

#include "tests/support/FullDisk.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::NmeaSentence;
using testsupport::TempDir;

namespace {

CDeployFileName RawName(const TempDir& dir)
{
    DeployFileNameParts parts;
    parts.directory = dir.Dir();
    parts.name = "Survey";
    parts.extension = "N1R";
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 1;
    return CDeployFileName(parts);
}

} // namespace

TEST(NmeaFileIOTest, TheWriterMovesOnALineBeforeTheLimitAndTheReaderFollowsItLineByLine)
{
    TempDir dir;
    // 60-byte lines: the sixth would start at 300, past 400 less one line.
    constexpr UINT MAX_SIZE = 400;
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i) {
        // One $, the 13 characters up to the T, 41 spaces, then * with two digits and CR LF: 1 +
        // 13 + 41 + 5 = 60.
        lines.push_back(NmeaSentence("HEHDT," + std::to_string(100 + i) + ".0,T" + std::string(41, ' ')));
        ASSERT_EQ(lines.back().size(), 60u);
    }

    CNmeaFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(RawName(dir), FileOpenMode{FOM_WRITE | FOM_BINARY, 0, MAX_SIZE}, true));
    CNmeaFileIO reader;
    ASSERT_TRUE(reader.OpenSequence(RawName(dir), FileOpenMode{FOM_READ | FOM_BINARY, 0, MAX_SIZE}, true));
    reader.SetDataType(NMEA_DATA_TEXT);

    std::vector<std::string> read;
    for (const std::string& line : lines) {
        ASSERT_FALSE(writer.IsFull());
        ASSERT_TRUE(writer.Write(line.data(), static_cast<int>(line.size())));
        // The reader has its own open file, so the line has to leave the writer's buffer before it
        // can be read.
        ASSERT_TRUE(writer.Flush());
        // A read may bring bytes without finishing a line, so the loop stops only when a read
        // gives neither.
        for (bool more = true; more;) {
            bool newBytes = false;
            const bool got = reader.ReadSentence(newBytes);
            if (got)
                read.push_back(reader.GetNmea().GetText());
            more = got || newBytes;
        }
    }
    ASSERT_EQ(read.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(read[i] + "\r\n", lines[i]);

    CDeployFileName second = RawName(dir);
    second.SetSequenceNumber(1);
    // Eight lines of 60 bytes divide into five and three: 300 and 180 bytes.
    EXPECT_EQ(CKvFile::FileSizeOf(RawName(dir).BuildFullPath()), 300);
    EXPECT_EQ(CKvFile::FileSizeOf(second.BuildFullPath()), 180);
}

// The lines lost on a full disk are counted as lines of the received bytes,
// wherever the writes cut them: each is counted once, in the first write that
// loses any of it.
TEST(NmeaFileIOTest, AFullDiskLossCountsEveryLineOnceWhereverTheWritesCutIt)
{
    struct Piece {
        std::string bytes;
        bool lost;
    };
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        int lostLines;
    };
    // A piece is one write and whether the disk refuses it. For the CR LF split, the first write
    // loses $A and counts 1; the second begins with the LF that belongs to that CR, counts only
    // $B, and the total is 2.
    const Case cases[] = {
        {"one line", {{"$A*00\r\n", true}}, 1},
        {"two lines", {{"$A*00\r\n$B*00\r\n", true}}, 2},
        {"a CR or an LF alone ends a line too", {{"$A*00\r$B*00\n", true}}, 2},
        {"the start of a line still coming", {{"$A*00\r\n$B*", true}}, 2},
        {"bytes without a line end", {{"\x01junk\xA0", true}}, 1},
        {"empty lines", {{"\r\n\r\n", true}}, 2},
        {"a CR LF split between two writes", {{"$A*00\r", true}, {"\n$B*00\r\n", true}}, 2},
        {"the LF of a written CR", {{"$A*00\r", false}, {"\n", true}}, 0},
        {"a line cut by a full buffer", {{"$GPHDT,1", true}, {"23.0,T*00\r\n", true}}, 1},
        {"a line cut three times", {{"$GPHDT,1", true}, {"23.0", true}, {",T*00\r\n$B*00\r\n", true}}, 2},
        {"the rest of a written piece", {{"$GPHDT,1", false}, {"23.0,T*00\r\n$B*00\r\n", true}}, 2},
        {"the rest of a lost piece", {{"$GPHDT,1", true}, {"23.0,T*00\r\n", false}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        CNmeaFileIO writer;
        ASSERT_TRUE(writer.OpenSequence(RawName(dir), FileOpenMode{FOM_WRITE | FOM_BINARY, 0, 1u << 20}, true));
        testsupport::ScopedFileSizeLimit disk(1u << 20);
        int lost = 0;
        const auto append = [&](const std::string& bytes) {
            const bool written = writer.AppendReceived(bytes.data(), static_cast<int>(bytes.size()));
            lost += testsupport::TakeResumedRecords(writer);
            return written;
        };
        for (const Piece& piece : c.pieces) {
            // A full disk takes nothing more.
            if (piece.lost)
                disk.Set(static_cast<std::uint64_t>(writer.GetFileSize()));
            else
                disk.Lift();
            EXPECT_EQ(append(piece.bytes), !piece.lost) << piece.bytes;
        }
        // A last write that succeeds brings in any loss reported once writing resumes, before the
        // total is compared.
        disk.Lift();
        ASSERT_TRUE(append("$Z*00\r\n"));
        EXPECT_EQ(lost, c.lostLines);
    }
}
