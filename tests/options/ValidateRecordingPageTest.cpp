/*
 * Tests the recording page by itself, without a COptions around it. ValidatePage checks the
 * deployment name and the recording folders, shows a message box for a refusal and writes accepted
 * folders back with a final slash. FixDeploymentName is called directly, as it only rewrites the
 * name.
 */
#include "options/OptionPages.h"
#include "platform/MessageBox.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::MessageBoxRecorder;
using testsupport::TempDir;

namespace {

const std::string kSamePath = "Recording options: The same path is used for primary and backup recording. ";

std::string InvalidPath(const std::string& path)
{
    return "Recording options: Invalid recording path:\n\"" + path + "\"";
}

// Starts with a page that passes: two different existing folders, both stored without a final
// slash so that a test can see it being added.
class RecordingPage : public ::testing::Test {
protected:
    RecordingPage()
    {
        std::filesystem::create_directories(m_primary);
        std::filesystem::create_directories(m_backup);
        m_page.DeploymentName = "ADCP";
        m_page.FileRecordPath = m_primary;
        m_page.FileRecordBackupPath = m_backup;
    }

    TempDir m_dir;
    std::string m_primary = m_dir.Path() + "/primary";
    std::string m_backup = m_dir.Path() + "/backup";
    CRecSetup m_page;
    MessageBoxRecorder m_boxes;
};

TEST_F(RecordingPage, StoresAnExistingPrimaryFolderWithItsSeparator)
{
    EXPECT_TRUE(m_page.ValidatePage());
    EXPECT_EQ(m_page.FileRecordPath, m_primary + "/");
    EXPECT_EQ(m_page.FileRecordBackupPath, m_backup) << "the backup is not looked at while single";
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(RecordingPage, RefusesAPrimaryFolderThatIsNotThere)
{
    m_dir.Write("file", "x");
    struct Case {
        std::string path;
        std::string shown;
    };
    // The slash is added before the folder is checked, so the message shows /gone/ for /gone. An
    // empty path has to stay empty: with a slash it would become the root folder, which exists and
    // would pass.
    for (const Case& c : {Case{m_dir.Path() + "/gone", m_dir.Path() + "/gone/"},
                          Case{m_dir.File("file"), m_dir.File("file") + "/"}, Case{"", ""}}) {
        m_boxes.Clear();
        m_page.FileRecordPath = c.path;
        EXPECT_FALSE(m_page.ValidatePage()) << c.path;
        // Has to stop the test on failure, because the next lines read element 0.
        ASSERT_EQ(m_boxes.Messages().size(), 1u);
        EXPECT_EQ(m_boxes.Messages()[0].text, InvalidPath(c.shown));
        // Compares the icon bits only, so the type may carry other flags.
        EXPECT_EQ(m_boxes.Messages()[0].type & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(m_page.FileRecordPath, "") << "an empty folder does not become the root folder";
}

TEST_F(RecordingPage, ChecksTheBackupFolderOnlyWhenRecordingIntoBoth)
{
    m_page.FileRecordBackupPath = m_dir.Path() + "/gone";
    EXPECT_TRUE(m_page.ValidatePage());

    m_page.EnableDualRecordDir = TRUE;
    EXPECT_FALSE(m_page.ValidatePage());
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{InvalidPath(m_dir.Path() + "/gone/")});

    m_boxes.Clear();
    m_page.FileRecordBackupPath = m_backup;
    EXPECT_TRUE(m_page.ValidatePage());
    EXPECT_EQ(m_page.FileRecordBackupPath, m_backup + "/");
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(RecordingPage, RefusesTheSameFolderUnderAnyName)
{
    std::filesystem::create_directory_symlink(m_primary, m_dir.Path() + "/link");
    m_page.EnableDualRecordDir = TRUE;
    for (const std::string& backup : {m_primary, m_primary + "/", m_dir.Path() + "/link",
                                      m_dir.Path() + "/backup/../primary", m_primary + "/./"}) {
        m_boxes.Clear();
        // Set again in each round, because ValidatePage can rewrite the path with a final slash.
        m_page.FileRecordPath = m_primary;
        m_page.FileRecordBackupPath = backup;
        EXPECT_FALSE(m_page.ValidatePage()) << backup;
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kSamePath}) << backup;
    }
}

TEST_F(RecordingPage, RefusesDeploymentNamesThatLeaveTheirFolder)
{
    for (const char* name : {"Leg/1", "/Leg", "Leg\\1", "..", "Leg..1", "../up", "Leg\t1", "Leg\n", "Leg\x7f"}) {
        m_boxes.Clear();
        m_page.DeploymentName = name;
        EXPECT_FALSE(m_page.ValidatePage()) << name;
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{
                                       "Recording options: The deployment name must not hold '/', '\\', \"..\" or "
                                       "control characters:\n\"" +
                                       std::string(name) + "\""});
    }
    // Single dots pass, even in front, and so do bytes above 0x7f, which are negative where char
    // is signed and must not count as control characters. The literal is split because the hex
    // escape would otherwise swallow the letters "dfa".
    for (const char* name : {"Leg.1", "S\xc3\xbc" "dfahrt 3", ".hidden", "A-B_C", ""}) {
        m_boxes.Clear();
        m_page.DeploymentName = name;
        EXPECT_TRUE(m_page.ValidatePage()) << name;
        EXPECT_TRUE(m_boxes.Texts().empty()) << name;
    }
}

// Only a final underscore directly after three digits is doubled. 12_ has two digits, Leg01a_ has
// a letter among the last three characters before the underscore, and Leg012 has no underscore, so
// they stay unchanged.
TEST_F(RecordingPage, DoublesTheUnderscoreAfterThreeDigits)
{
    struct Case {
        const char* name;
        const char* fixed;
    };
    for (const Case& c : {Case{"Leg012_", "Leg012__"}, Case{"012_", "012__"}, Case{"12_", "12_"},
                          Case{"AB1_", "AB1_"}, Case{"Leg012", "Leg012"}, Case{"Leg01a_", "Leg01a_"},
                          Case{"", ""}}) {
        m_page.DeploymentName = c.name;
        m_page.FixDeploymentName();
        EXPECT_EQ(m_page.DeploymentName, c.fixed) << c.name;
    }
}

} // namespace
