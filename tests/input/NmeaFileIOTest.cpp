#include "input/NmeaFileIO.h"

#include "tests/support/NmeaFeeder.h"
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
        ASSERT_TRUE(writer.Flush());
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
    EXPECT_EQ(CKvFile::FileSizeOf(RawName(dir).BuildFullPath()), 300);
    EXPECT_EQ(CKvFile::FileSizeOf(second.BuildFullPath()), 180);
}

TEST(NmeaFileIOTest, ABlockHoldsALinePerLineEndAndOneForWhatFollowsTheLast)
{
    struct Case {
        std::string bytes;
        int lines;
    };
    const Case cases[] = {
        {"", 0},
        {"$A*00\r\n", 1},
        {"$A*00\r\n$B*00\r\n", 2},
        {"$A*00\r$B*00\n", 2}, // a CR or an LF alone ends a line too
        {"$A*00\r\n$B*", 2},   // the start of a line still coming
        {"\x01junk\xA0", 1},
        {"\r\n\r\n", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNmeaFileIO::LinesIn(c.bytes.data(), static_cast<int>(c.bytes.size())), c.lines) << c.bytes;
}
