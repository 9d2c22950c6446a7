/*
 * Drives the recording page through its controls and compares what it shows with what lands in
 * `opts`. Options are set while the page is closed, Open shows them, and Leave checks the typed
 * values and stores them. A folder picked with a browse button is stored at once, without a Leave.
 * The last test makes the page read-only and expects the options to stay as they were.
 */
#include "options/pages/RecordingPage.h"

#include "options/pages/PageIds.h"
#include "tests/options/pages/PageTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingPageTest : public optiontest::PageTest {
protected:
    // Runs after the base members are built, so `opts` and the sheet exist when the page is added.
    // The tests change `opts` later and expect Open to show the change, so the page must work on
    // the live settings.
    CRecordingPage& page = MakePage<CRecordingPage>(opts.m_RecSetup);
};

TEST_F(RecordingPageTest, AnEmptyNameAndFolderAreReplacedOnlyOnAnEditablePage)
{
    for (BOOL readOnly : {FALSE, TRUE}) {
        // Emptied in each pass, because the editable pass writes the replacements into the options
        // and the read-only pass would otherwise start with them filled.
        opts.DeploymentName.clear();
        opts.FileRecordPath.clear();
        opts.m_RecSetup.m_bReadOnly = readOnly;
        Open();
        EXPECT_EQ(Text(IDC_REC_NAME), "DeployName") << readOnly;
        EXPECT_EQ(Text(IDC_REC_PATH), "/tmp/") << readOnly;
        EXPECT_EQ(opts.DeploymentName, readOnly ? "" : "DeployName");
        EXPECT_EQ(opts.FileRecordPath, readOnly ? "" : "/tmp/");
        // Shown again after another page: still replaced.
        page.OnSetActive();
        EXPECT_EQ(Text(IDC_REC_NAME), "DeployName") << readOnly;
        Close();
    }
}

TEST_F(RecordingPageTest, LimitsAreCheckedWhenThePageIsLeft)
{
    struct Case {
        int id;
        std::string text;
        const char* message; // none when accepted
    };
    // Both bounds belong to the range: 0.01 and 1024 pass, 0 and 2000 do not. MessagesOnLeaving
    // puts the old text back after a row, so a refused value cannot hold up the next one.
    const Case cases[] = {
        {IDC_REC_FILE_SIZE, "0", "Please enter a number between 0.01 and 1024."},
        {IDC_REC_FILE_SIZE, "2000", "Please enter a number between 0.01 and 1024."},
        {IDC_REC_FILE_SIZE, "0.01", nullptr},
        {IDC_REC_FILE_SIZE, "1024", nullptr},
        {IDC_REC_NUMBER, "1000", "Please enter an integer between 0 and 999."},
        {IDC_REC_NUMBER, "999", nullptr},
    };
    Open();
    for (const Case& c : cases)
        EXPECT_EQ(MessagesOnLeaving(c.id, c.text),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.id << " " << c.text;
    // The name and the folders cannot be typed longer than they may be.
    Type(IDC_REC_NAME, std::string(65, 'n'));
    EXPECT_LE(Text(IDC_REC_NAME).size(), 64u);
    Type(IDC_REC_BACKUP_PATH, std::string(256, 'p'));
    EXPECT_LE(Text(IDC_REC_BACKUP_PATH).size(), 255u);
    Type(IDC_REC_NAME, std::string(64, 'n'));
    Type(IDC_REC_FILE_SIZE, "0.01");
    Type(IDC_REC_NUMBER, "7");
    ASSERT_TRUE(Leave());
    EXPECT_DOUBLE_EQ(opts.MaximumFileSize, 0.01);
    EXPECT_EQ(opts.DeploymentNumber, 7);
    EXPECT_EQ(opts.DeploymentName, std::string(64, 'n'));
}

TEST_F(RecordingPageTest, TheBackupFolderIsEditableOnlyWhenRecordingIntoBoth)
{
    Open();
    EXPECT_FALSE(Checked(IDC_REC_DUAL_DIRS));
    EXPECT_FALSE(Enabled(IDC_REC_BACKUP_PATH));
    EXPECT_FALSE(Enabled(IDC_REC_BACKUP_BROWSE));
    Click(IDC_REC_DUAL_DIRS);
    EXPECT_TRUE(Enabled(IDC_REC_BACKUP_PATH));
    EXPECT_TRUE(Enabled(IDC_REC_BACKUP_BROWSE));
    Click(IDC_REC_DUAL_DIRS);
    EXPECT_FALSE(Enabled(IDC_REC_BACKUP_PATH));
    EXPECT_FALSE(Enabled(IDC_REC_DISABLED)) << "recording is never switched off here";
    Close();

    // Set while the window is closed, so the enabling must come from the stored value at opening
    // and not from a click.
    opts.EnableDualRecordDir = TRUE;
    Open();
    EXPECT_TRUE(Enabled(IDC_REC_BACKUP_PATH));
}

TEST_F(RecordingPageTest, BrowseOpensWhereTheEditPointsAndTakesTheChosenFolder)
{
    opts.FileRecordPath = "/stored/primary/";
    opts.EnableDualRecordDir = TRUE;
    Open();
    // Differs from the stored folder, so the request recorded below tells which of the two the
    // picker starts in.
    Type(IDC_REC_PATH, "/typed/primary");
    dialogs.Cancel();
    Click(IDC_REC_PATH_BROWSE);
    EXPECT_EQ(Text(IDC_REC_PATH), "/typed/primary") << "a cancelled picker keeps what was typed";
    EXPECT_EQ(opts.FileRecordPath, "/stored/primary/");

    dialogs.Answer("/chosen/primary");
    Click(IDC_REC_PATH_BROWSE);
    const std::string backupShown = Text(IDC_REC_BACKUP_PATH);
    dialogs.Answer("/chosen/backup/");
    Click(IDC_REC_BACKUP_BROWSE);
    // The cancelled picker is recorded too: entry 0 is the cancelled one, 1 the primary folder, 2
    // the backup.
    ASSERT_EQ(dialogs.Shown().size(), 3u);
    for (const auto& shown : dialogs.Shown())
        EXPECT_EQ(shown.request.kind, FileDialogRequest::Kind::Folder);
    EXPECT_EQ(dialogs.Shown()[1].request.initialFolder, "/typed/primary");
    EXPECT_EQ(dialogs.Shown()[2].request.initialFolder, backupShown);
    EXPECT_EQ(opts.FileRecordPath, "/chosen/primary");
    EXPECT_EQ(Text(IDC_REC_PATH), "/chosen/primary");
    EXPECT_EQ(opts.FileRecordBackupPath, "/chosen/backup") << "as the picker gives it, without the separator";
    EXPECT_EQ(Text(IDC_REC_BACKUP_PATH), "/chosen/backup");
}

TEST_F(RecordingPageTest, ReadOnlyPageDisablesItsControlsAndStoresNothing)
{
    opts.m_RecSetup.m_bReadOnly = TRUE;
    // Taken before Open, so a write made while opening shows up in the comparison too.
    const std::vector<std::string> before = OptionTexts();
    Open();
    for (int id : {IDC_REC_NAME, IDC_REC_NUMBER, IDC_REC_FILE_SIZE, IDC_REC_DUAL_DIRS, IDC_REC_PATH,
                   IDC_REC_BACKUP_PATH, IDC_REC_DATE_IN_NAMES, IDC_REC_PATH_BROWSE, IDC_REC_BACKUP_BROWSE,
                   IDC_REC_DISABLED})
        EXPECT_FALSE(Enabled(id)) << id;
    // Outside the 0 to 999 range: a read-only page must let the user go without checking it.
    Type(IDC_REC_NUMBER, "5000");
    testsupport::ForceClick(page, IDC_REC_DUAL_DIRS);
    testsupport::ForceClick(page, IDC_REC_PATH_BROWSE);
    EXPECT_FALSE(Enabled(IDC_REC_BACKUP_PATH));
    EXPECT_TRUE(Leave());
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_TRUE(dialogs.Shown().empty());
}

} // namespace
