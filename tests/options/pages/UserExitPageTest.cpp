/*
 * Checks the page that holds a program path, a file type and an update interval behind one enable
 * box. The box governs the other controls but not the storing: Leave stores their values in either
 * state. Browse stores the chosen program at once, while a typed path waits in the edit.
 */
#include "options/pages/UserExitPage.h"

#include "options/pages/PageIds.h"
#include "tests/options/pages/PageTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kLaunchControls[] = {IDC_UEXIT_PATH, IDC_UEXIT_FILE_TYPE, IDC_UEXIT_INTERVAL, IDC_UEXIT_BROWSE};

class UserExitPageTest : public optiontest::PageTest {
protected:
    CUserExitPage& page = MakePage<CUserExitPage>(opts.m_UserExitPP, "Durlin");
};

TEST_F(UserExitPageTest, LaunchEnablesItsControlsWhoseValuesAreStoredEitherWay)
{
    opts.UserDurlinEnable = FALSE;
    opts.UserDurlinFileType = 1;
    Open();
    // The option is the index into this list, so the order counts: 1 shows the .ENS entry, and
    // choosing entry 4 stores 4.
    EXPECT_EQ(Entries(IDC_UEXIT_FILE_TYPE),
              (std::vector<std::string>{".ENR - Single ping beam data", ".ENS - Single ping screened beam data",
                                        ".ENX - Single ping Earth data", ".STA - Short-term averaged data",
                                        ".LTA - Long-term averaged data"}));
    EXPECT_EQ(Text(IDC_UEXIT_FILE_TYPE), ".ENS - Single ping screened beam data");
    for (int id : kLaunchControls)
        EXPECT_FALSE(Enabled(id)) << id;
    // The edit is disabled here, yet Leave must store the 25 along with the untouched file type.
    page.SetDlgItemText(IDC_UEXIT_INTERVAL, "25");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.UserDurlinUpdateInterval, 25);
    EXPECT_EQ(opts.UserDurlinFileType, 1);

    Click(IDC_UEXIT_ENABLE);
    for (int id : kLaunchControls)
        EXPECT_TRUE(Enabled(id)) << id;
    Choose(IDC_UEXIT_FILE_TYPE, 4);
    ASSERT_TRUE(Leave());
    EXPECT_TRUE(opts.UserDurlinEnable);
    EXPECT_EQ(opts.UserDurlinFileType, 4);
    Click(IDC_UEXIT_ENABLE);
    EXPECT_FALSE(Enabled(IDC_UEXIT_BROWSE));
}

TEST_F(UserExitPageTest, IntervalAbove9999IsRefusedAndAnUnsetFileTypeShowsNone)
{
    opts.UserDurlinEnable = TRUE;
    // -1 selects no entry, and leaving must keep it rather than turn it into entry 0.
    opts.UserDurlinFileType = -1;
    Open();
    EXPECT_EQ(page.GetComboSel(IDC_UEXIT_FILE_TYPE), -1);
    Type(IDC_UEXIT_INTERVAL, "10000");
    EXPECT_FALSE(Leave());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please enter an integer between 0 and 9999."});
    Type(IDC_UEXIT_INTERVAL, "9999");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.UserDurlinUpdateInterval, 9999);
    EXPECT_EQ(opts.UserDurlinFileType, -1);
}

TEST_F(UserExitPageTest, BrowseProposesTheViewerAndTakesTheChosenProgram)
{
    opts.UserDurlinEnable = TRUE;
    const std::string folder = host.m_dir.Path() + "/viewer";
    // Split at the last slash: the dialog gets the part before it as folder and `Durlin` as file
    // name.
    opts.UserDurlinPath = folder + "/Durlin";
    Open();
    dialogs.Answer("/opt/viewer/bin/Durlin");
    Click(IDC_UEXIT_BROWSE);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const FileDialogRequest& asked = dialogs.Shown()[0].request;
    EXPECT_EQ(asked.kind, FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(asked.title, "Get File Path");
    EXPECT_EQ(asked.fileName, "Durlin");
    EXPECT_EQ(asked.initialFolder, folder);
    // Equality fixes the whole set: adding OFN_FILEMUSTEXIST, say, would fail here.
    EXPECT_EQ(asked.flags, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST);
    EXPECT_EQ(opts.UserDurlinPath, "/opt/viewer/bin/Durlin");
    EXPECT_EQ(Text(IDC_UEXIT_PATH), "/opt/viewer/bin/Durlin");

    // A bare program name gives the dialog no folder; cancelling changes nothing.
    Type(IDC_UEXIT_PATH, "Durlin");
    dialogs.Cancel();
    Click(IDC_UEXIT_BROWSE);
    EXPECT_EQ(dialogs.Shown()[1].request.initialFolder, "");
    EXPECT_EQ(Text(IDC_UEXIT_PATH), "Durlin");
    // The typed name is in the edit alone; without a Leave the option keeps the program chosen
    // earlier.
    EXPECT_EQ(opts.UserDurlinPath, "/opt/viewer/bin/Durlin");
}

TEST_F(UserExitPageTest, ReadOnlyPageDisablesItsControlsAndStoresNothing)
{
    opts.m_UserExitPP.m_bReadOnly = TRUE;
    // Launching is on, so the controls are disabled by the read-only flag and not by an unticked
    // box.
    opts.UserDurlinEnable = TRUE;
    const std::vector<std::string> before = OptionTexts();
    Open();
    EXPECT_FALSE(Enabled(IDC_UEXIT_ENABLE));
    for (int id : kLaunchControls)
        EXPECT_FALSE(Enabled(id)) << id;
    testsupport::ForceClick(page, IDC_UEXIT_BROWSE);
    testsupport::ForceClick(page, IDC_UEXIT_ENABLE);
    EXPECT_FALSE(Enabled(IDC_UEXIT_PATH));
    // 77 is within 0 to 9999, so an editable page would store it; the comparison below shows that
    // this one does not.
    Type(IDC_UEXIT_INTERVAL, "77");
    EXPECT_TRUE(Leave());
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_TRUE(dialogs.Shown().empty());
}

} // namespace
