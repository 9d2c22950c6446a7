// The navigation recording writers on a disk that fills up: the raw NMEA
// file keeps whole lines and the navigation record file whole records, and
// both go on with the next one once there is room again.

#include "input/NavFileIO.h"
#include "input/NmeaFileIO.h"

#include "tests/support/FullDisk.h"
#include "tests/support/NavRecords.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::ScopedFileSizeLimit;
using testsupport::TempDir;

TEST(FullDiskWriteTest, TheRawNmeaFileKeepsWholeLinesAndTakesTheNextOneWhenThereIsRoom)
{
    TempDir dir;
    CNmeaFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(testsupport::SequenceName(dir, "N1R"), {FOM_WRITE | FOM_BINARY, 0, 1u << 20}, true));
    const std::string gga = testsupport::NmeaSentence("GPGGA,120000.00,6000.0000,N,00500.0000,E,1,08,1.0,10.0,M,40.0,M,,");
    const std::string vtg = testsupport::NmeaSentence("GPVTG,45.0,T,,M,5.0,N,9.3,K");
    const std::string hdt = testsupport::NmeaSentence("HEHDT,45.0,T");
    const auto write = [&](const std::string& line) { return writer.Write(line.data(), static_cast<int>(line.size())); };
    ASSERT_TRUE(write(gga));
    {
        // The disk fills in the middle of the next line.
        ScopedFileSizeLimit disk(gga.size() + 4);
        EXPECT_FALSE(write(vtg));
        EXPECT_EQ(dir.Read(testsupport::SequenceFileName("N1R", 0)), gga);
    }
    ASSERT_TRUE(write(vtg));
    ASSERT_TRUE(write(hdt));
    // No "$GPV$GPVTG": the line cut short is gone, the next one whole.
    EXPECT_EQ(dir.Read(testsupport::SequenceFileName("N1R", 0)), gga + vtg + hdt);
    EXPECT_EQ(testsupport::TakeResumedRecords(writer), 1);
}

TEST(FullDiskWriteTest, TheNavigationRecordFileKeepsWholeRecordsAndTakesTheNextOneWhenThereIsRoom)
{
    TempDir dir;
    const CDeployFileName name = testsupport::SequenceName(dir, "NMS");
    CNavFileIO writer;
    ASSERT_TRUE(writer.OpenSequence(name, {FOM_WRITE | FOM_BINARY, 0, 1u << 20}, true));
    const auto write = [&](int n) {
        writer.GetKvNav().GetNavBlock() = testsupport::SampleNavBlock(n);
        return writer.WriteRecord();
    };
    ASSERT_TRUE(write(1));
    {
        ScopedFileSizeLimit disk(NavFileRecord::SIZE + 40);
        EXPECT_FALSE(write(2));
        EXPECT_FALSE(write(3));
    }
    ASSERT_TRUE(write(4));
    EXPECT_EQ(testsupport::TakeResumedRecords(writer), 2);
    writer.Close();
    EXPECT_EQ(testsupport::FileBytes(dir, testsupport::SequenceFileName("NMS", 0)),
              testsupport::Join({testsupport::NavRecordBytes(testsupport::SampleNavBlock(1)),
                                 testsupport::NavRecordBytes(testsupport::SampleNavBlock(4))}));
}
