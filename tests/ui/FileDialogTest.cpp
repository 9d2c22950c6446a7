#include "platform/ui/FileDialog.h"

#include "platform/MessageBox.h"
#include "tests/support/TempFiles.h"

#include <QFileDialog>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Answers every dialog with `answer` and keeps what it was shown.
struct DialogAnswer {
    explicit DialogAnswer(std::function<int(QFileDialog&)> answer)
    {
        m_previous = SetFileDialogHook([this, answer](QFileDialog& dialog) {
            title = dialog.windowTitle().toStdString();
            folder = dialog.directory().absolutePath().toStdString();
            filters = dialog.nameFilters();
            acceptMode = dialog.acceptMode();
            fileMode = dialog.fileMode();
            confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            ++shown;
            return answer(dialog);
        });
    }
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
    DialogAnswer answer([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(dir.File("survey")));
        return static_cast<int>(QDialog::Accepted);
    });
    CFileDialog save(FALSE, "ini", {}, OFN_OVERWRITEPROMPT, "User Option Files (*.ini)|*.ini|All Files|*.*||");
    save.m_strTitle = "Save Ostrel Settings To File (Default.ini):";
    save.m_strInitialDir = dir.Path();
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), dir.File("survey.ini"));
    EXPECT_EQ(answer.title, "Save Ostrel Settings To File (Default.ini):");
    EXPECT_EQ(answer.folder, dir.Path());
    EXPECT_EQ(answer.filters, (QStringList{"User Option Files (*.ini)", "All Files (*)"}));
    EXPECT_EQ(answer.acceptMode, QFileDialog::AcceptSave);
    EXPECT_TRUE(answer.confirmsOverwrite);

    CFileDialog open(TRUE, {}, {}, 0, "All Files|*.*||");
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
    EXPECT_EQ(answer.shown, 1);
}
