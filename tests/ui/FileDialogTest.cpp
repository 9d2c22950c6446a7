#include "platform/ui/FileDialog.h"

#include "tests/support/gui/FileDialogRecorder.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::FileDialogRecorder;

TEST(FileDialog, OpenDialogAsksWithItsSettingsAndGivesTheChosenPath)
{
    FileDialogRecorder dialogs;
    CFileDialog dialog(TRUE, "ini", "Viewer", OFN_PATHMUSTEXIST, "Options|*.ini||");
    dialog.m_ofn.lpstrTitle = "Pick";
    dialog.m_ofn.lpstrInitialDir = "/start";
    dialogs.Answer("/start/Viewer");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), "/start/Viewer");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const FileDialogRequest& asked = dialogs.Shown()[0].request;
    EXPECT_EQ(asked.kind, FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(asked.title, "Pick");
    EXPECT_EQ(asked.initialFolder, "/start");
    EXPECT_EQ(asked.fileName, "Viewer");
    EXPECT_EQ(asked.defaultExt, "ini");
    EXPECT_EQ(asked.filter, "Options|*.ini||");
    EXPECT_EQ(asked.flags, OFN_PATHMUSTEXIST);

    CFileDialog save(FALSE);
    dialogs.Cancel();
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_EQ(save.GetPathName(), "");
    EXPECT_EQ(dialogs.Shown()[1].request.kind, FileDialogRequest::Kind::SaveFile);
}

TEST(FileDialog, AChosenFolderComesBackWithoutItsTrailingSeparator)
{
    FileDialogRecorder dialogs;
    struct Case {
        const char* picked;
        const char* chosen;
    };
    for (const Case& c : {Case{"/data/run/", "/data/run"}, Case{"/data/run", "/data/run"}, Case{"/", "/"}}) {
        dialogs.Answer(c.picked);
        std::string chosen = "unchanged";
        EXPECT_TRUE(BrowseForFolder(nullptr, "Folder", "/data", chosen));
        EXPECT_EQ(chosen, c.chosen);
    }
    EXPECT_EQ(dialogs.Shown().back().request.kind, FileDialogRequest::Kind::Folder);
    EXPECT_EQ(dialogs.Shown().back().request.initialFolder, "/data");
    std::string chosen = "unchanged";
    dialogs.Cancel();
    EXPECT_FALSE(BrowseForFolder(nullptr, "Folder", "/data", chosen));
    EXPECT_EQ(chosen, "unchanged");
}
