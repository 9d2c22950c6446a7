#include "platform/ui/FileDialog.h"

#include "tests/support/gui/FileDialogRecorder.h"

#include "tests/support/TempFiles.h"

#include <QFileDialog>

#include <gtest/gtest.h>

#include <functional>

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
    // ASSERT stops the test here if nothing was shown, since the next line reads element 0.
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
    // One trailing slash goes and a path without one stays as it is. The root "/" is kept too, as
    // dropping its only slash would leave an empty path.
    for (const Case& c : {Case{"/data/run/", "/data/run"}, Case{"/data/run", "/data/run"}, Case{"/", "/"}}) {
        dialogs.Answer(c.picked);
        // The marker text proves that an accepted dialog writes the string and, further down, that
        // a cancelled one leaves the caller's value alone.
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

namespace {

// Answers every dialog with `answer` and keeps what it was shown.
struct DialogAnswer {
    explicit DialogAnswer(std::function<int(QFileDialog&)> answer)
    {
        // The hook captures this, so the object must stay in place while the hook is installed.
        // The settings are copied before the answer runs, because the answer may change the
        // dialog, for instance by selecting a file. Its return value must be a QDialog result
        // code.
        m_previous = SetFileDialogHook([this, answer](QFileDialog& dialog) {
            title = dialog.windowTitle().toStdString();
            folder = dialog.directory().absolutePath().toStdString();
            filters = dialog.nameFilters();
            acceptMode = dialog.acceptMode();
            fileMode = dialog.fileMode();
            // Qt's option is the negative one, so it is inverted: true means the user is asked
            // before a file is replaced.
            confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            ++shown;
            return answer(dialog);
        });
    }
    // Putting the earlier hook back keeps later dialogs from calling into a destroyed object.
    ~DialogAnswer() { SetFileDialogHook(m_previous); }

    std::string title;
    std::string folder;
    QStringList filters;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool confirmsOverwrite = false;
    int shown = 0;

private:
    FileDialogHook m_previous;
};

} // namespace

// The input is pairs of description and patterns split by "|" and closed by "||". Patterns already
// named in the description are replaced, not doubled: "Data (*.enr;*.sta)|*.enr;*.sta" gives "Data
// (*.enr *.sta)", and "*.*" becomes "*". A description without patterns gives no filter.
TEST(FileDialogTest, FiltersBecomeQtNameFilters)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"User Option Files (*.ini)|*.ini|All Files|*.*||", {"User Option Files (*.ini)", "All Files (*)"}},
        {"Ostrel Deployment Files (*.kso, *.ksp)|*.kso;*.ksp||", {"Ostrel Deployment Files (*.kso *.ksp)"}},
        {"Data (*.enr;*.sta)|*.enr;*.sta|All Files (*.*)|*.*||", {"Data (*.enr *.sta)", "All Files (*)"}},
        {"", {}},
        {"Unfinished|", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogNameFilters(c.filter), c.expected) << c.filter;
}

TEST(FileDialogTest, SaveAsksBeforeReplacingAndGivesTheNameItsDefaultExtension)
{
    testsupport::TempDir dir;
    // Both dialogs below get the same bare name "survey". Saving turns it into "survey.ini"
    // through the default extension "ini", while opening without a default extension returns it
    // unchanged.
    DialogAnswer answer([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(dir.File("survey")));
        return static_cast<int>(QDialog::Accepted);
    });
    CFileDialog save(FALSE, "ini", nullptr, OFN_OVERWRITEPROMPT, "User Option Files (*.ini)|*.ini|All Files|*.*||");
    save.m_ofn.lpstrTitle = "Save Ostrel Settings To File (Default.ini):";
    save.m_ofn.lpstrInitialDir = dir.Path();
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), dir.File("survey.ini"));
    EXPECT_EQ(answer.title, "Save Ostrel Settings To File (Default.ini):");
    EXPECT_EQ(answer.folder, dir.Path());
    EXPECT_EQ(answer.filters, (QStringList{"User Option Files (*.ini)", "All Files (*)"}));
    EXPECT_EQ(answer.acceptMode, QFileDialog::AcceptSave);
    EXPECT_TRUE(answer.confirmsOverwrite);

    // This dialog overwrites the fields of answer, so the checks on the save dialog have to come
    // before it.
    CFileDialog open(TRUE, nullptr, nullptr, 0, "All Files|*.*||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), dir.File("survey"));
    EXPECT_EQ(answer.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(answer.fileMode, QFileDialog::ExistingFile);
}

TEST(FileDialogTest, ACancelledDialogChoosesNothing)
{
    DialogAnswer answer([](QFileDialog&) { return static_cast<int>(QDialog::Rejected); });
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
    // The count shows that IDCANCEL came from the rejected dialog and not from a dialog that was
    // never put up.
    EXPECT_EQ(answer.shown, 1);
}
