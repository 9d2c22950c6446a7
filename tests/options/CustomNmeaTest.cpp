/*
 * Checks how COptions turns CustomNmea.txt, in the folder named by CustomNMEAFileLocation, into
 * m_CustomNmeaList, and when it needs that file at all. A test puts a file or something else at
 * the path, calls LoadCustomNmea and then looks at the result, the list and the message boxes
 * caught by the recorder. The boxes must be cleared between loads, since their texts add up.
 */
#include "options/Options.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using optiontest::TestOptionHost;
using testsupport::MessageBoxRecorder;

namespace {

class CustomNmeaFile : public ::testing::Test {
protected:
    CustomNmeaFile()
    {
        m_opts.CustomNMEAFileLocation = m_host.m_dir.Path() + "/custom";
        // 11 is the custom value for a heading source. Without a custom source the load would
        // return true even with no file, and the failure tests would prove nothing.
        m_opts.HeadingSource = 11;
    }

    bool LoadWith(const std::string& bytes)
    {
        m_host.Write("custom/CustomNmea.txt", bytes);
        return m_opts.LoadCustomNmea();
    }

    TestOptionHost m_host;
    COptions m_opts;
    MessageBoxRecorder m_boxes;
};

TEST_F(CustomNmeaFile, ReadsOneDefinitionPerLine)
{
    // Fields are counted from 1 after the name, and 0 means the letter was not found: in
    // "$PXYZ,x,H,x,P,R" they are 2, 4 and 5. When a letter comes twice the last one counts, so
    // PLAST has its roll in field 3. The last line needs no line end.
    ASSERT_TRUE(LoadWith("$PABC,H,P,R\r\n$PXYZ,x,H,x,P,R\n,H\n$NOCOMMA\n\n$PLAST,R,x,R,H"));
    const auto& list = m_opts.m_CustomNmeaList;
    struct Expect {
        const char* name;
        int heading;
        int pitch;
        int roll;
    };
    // Lines without a usable name still give an entry, so six lines make six entries and the
    // indexes follow the lines.
    const Expect expected[] = {{"PABC", 1, 2, 3}, {"PXYZ", 2, 4, 5}, {"", 1, 0, 0},
                               {"", 0, 0, 0},     {"", 0, 0, 0},     {"PLAST", 4, 0, 3}};
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].m_strName, expected[i].name) << i;
        EXPECT_EQ(list[i].m_nHeadingField, expected[i].heading) << i;
        EXPECT_EQ(list[i].m_nPitchField, expected[i].pitch) << i;
        EXPECT_EQ(list[i].m_nRollField, expected[i].roll) << i;
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(CustomNmeaFile, ReportsAMissingOrEmptyFile)
{
    EXPECT_FALSE(m_opts.LoadCustomNmea());
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Heading or tilt source: Custom NMEA file path is invalid."});
    m_boxes.Clear();

    EXPECT_FALSE(LoadWith(""));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Heading or tilt source: Custom NMEA file is empty."});
    m_boxes.Clear();

    EXPECT_TRUE(LoadWith("\n")) << "an empty line is a definition";
    EXPECT_EQ(m_opts.m_CustomNmeaList.size(), 1u);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(CustomNmeaFile, RefusesAPipeAFolderOrADeviceAtThePathAtOnce)
{
    // Each in a folder of its own, as the location option names the folder.
    const testsupport::TempDir& dir = m_host.m_dir;
    std::filesystem::create_directories(dir.File("pipe"));
    // Opening a pipe for reading normally blocks until a writer comes, so the load has to turn it
    // down without such an open.
    const std::string pipe = dir.Fifo("pipe/CustomNmea.txt");
    std::filesystem::create_directories(dir.File("folder/CustomNmea.txt"));
    std::filesystem::create_directories(dir.File("device"));
    // /dev/null reads as empty, yet the message expected is the one for an invalid path, so the
    // kind of file behind the link has to be checked before its content.
    ASSERT_EQ(::symlink("/dev/null", dir.File("device/CustomNmea.txt").c_str()), 0);

    for (const char* location : {"pipe", "folder", "device"}) {
        m_boxes.Clear();
        m_opts.CustomNMEAFileLocation = dir.File(location);
        testsupport::FifoReaderGuard guard(pipe);
        EXPECT_FALSE(m_opts.LoadCustomNmea()) << location;
        EXPECT_FALSE(guard.Stop()) << location << ": the open waited for a writer";
        EXPECT_EQ(m_boxes.Texts(),
                  std::vector<std::string>{"Heading or tilt source: Custom NMEA file path is invalid."})
            << location;
    }
}

TEST_F(CustomNmeaFile, IsReadOnlyForACustomSource)
{
    struct Case {
        int heading;
        int backupHeading;
        int tilt;
        int backupTilt;
        bool reads;
    };
    // Custom is 11 for both heading sources but 10 for both tilt sources, and one of the four is
    // enough. The last row swaps the numbers, so nothing is read.
    for (const Case& c : {Case{0, 0, 0, 0, false}, Case{11, 0, 0, 0, true}, Case{0, 11, 0, 0, true},
                          Case{0, 0, 10, 0, true}, Case{0, 0, 0, 10, true}, Case{10, 10, 11, 11, false}}) {
        m_opts.HeadingSource = c.heading;
        m_opts.BackupHeadingSource = c.backupHeading;
        m_opts.TiltSource = c.tilt;
        m_opts.BackupTiltSource = c.backupTilt;
        m_boxes.Clear();
        EXPECT_EQ(m_opts.LoadCustomNmea(), !c.reads) << "no file: only a custom source fails";
        EXPECT_EQ(m_boxes.Texts().size(), c.reads ? 1u : 0u);
    }
}

TEST_F(CustomNmeaFile, CutsLongLinesWithoutLosingTheNext)
{
    // The line has 7 + 300 + 2 = 309 characters with the H at the very end. What lies past the cut
    // must be skipped up to the line end, or it would become an entry of its own and PNEXT would
    // not be at index 1.
    const std::string longLine = "$PLONG," + std::string(300, 'x') + ",H";
    ASSERT_TRUE(LoadWith(longLine + "\n$PNEXT,R\n"));
    ASSERT_EQ(m_opts.m_CustomNmeaList.size(), 2u);
    EXPECT_EQ(m_opts.m_CustomNmeaList[0].m_strName, "PLONG");
    EXPECT_EQ(m_opts.m_CustomNmeaList[0].m_nHeadingField, 0) << "the H lay past the cut";
    EXPECT_EQ(m_opts.m_CustomNmeaList[1].m_strName, "PNEXT");
    EXPECT_EQ(m_opts.m_CustomNmeaList[1].m_nRollField, 1);

    ASSERT_TRUE(LoadWith("$PONE,H\n"));
    EXPECT_EQ(m_opts.m_CustomNmeaList.size(), 1u) << "each read starts a new list";
}

} // namespace
