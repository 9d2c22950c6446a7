/*
 * Tests the application object over its life: folders and version text, what InitInstance sets up,
 * and what ExitInstance takes down again. Each test that builds an application first makes a
 * DataHome or clears the variables, because the constructor already looks for the user data folder
 * and creates it. InitInstance then creates the main window and installs the global option host
 * and option sheets. These globals outlive the application, so the tests compare or restore them
 * at the end.
 */
#include "app/OstrelApp.h"

#include "app/LogWnd.h"
#include "app/MainFrm.h"
#include "app/OptionSheets.h"
#include "options/OptionSheetWindows.h"
#include "options/Options.h"
#include "tests/options/OptionTestHost.h"
#include "platform/Paths.h"
#include "tests/support/TempFiles.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// A fresh $XDG_DATA_HOME for one test.
struct DataHome {
    // Declared before `xdg`, whose initializer needs the path of the finished folder.
    TempDir dir;
    ScopedEnv xdg{"XDG_DATA_HOME", dir.Path().c_str()};
    // The folder the application should derive from the variable, with the closing slash that its
    // folder strings carry.
    std::string DataFolder() const { return dir.Dir() + "Halvorn Kv Instruments/Ostrel/"; }
};

} // namespace

TEST(OstrelAppTest, UserDataFolderIsCreatedAtConstructionAndCached)
{
    DataHome home;
    COstrelApp app;
    const std::string folder = home.DataFolder();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(app.GetUserDataFolder(), folder);
    // Until start-up finds the program folder, it holds the data folder.
    EXPECT_EQ(app.GetProgramFolder(), folder);

    // Points the variable somewhere else. The answer must stay the cached one, and the call must
    // not create a folder in the new place.
    DataHome other;
    EXPECT_EQ(app.GetUserDataFolder(), folder);
    EXPECT_FALSE(std::filesystem::exists(other.DataFolder()));
}

TEST(OstrelAppTest, AFailedLookUpIsTriedAgainNextTime)
{
    std::string folder;
    {
        // A null value unsets the variable. Both have to go, because HOME is the usual fallback
        // when XDG_DATA_HOME is not set.
        ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
        ScopedEnv noHome("HOME", nullptr);
        COstrelApp app;
        // The failure shows as an empty string and is not cached; otherwise the second call below,
        // with a data home in place, would still return it.
        EXPECT_EQ(app.GetUserDataFolder(), "");
        DataHome home;
        folder = app.GetUserDataFolder();
        EXPECT_EQ(folder, home.DataFolder());
    }
}

TEST(OstrelAppTest, ProgramFolderIsTheExecutablesFolder)
{
    DataHome home;
    COstrelApp app;
    // Before this call the program folder is still the data folder.
    app.FindProgramFolder();
    const std::string folder = app.GetProgramFolder();
    EXPECT_EQ(folder, GetExecutableFolder());
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The extension is appended to the full path of the executable, so the help file has the
    // program's name and lies beside it.
    EXPECT_EQ(app.GetHelpFilePath(), GetExecutablePath() + ".chm");
}

TEST(OstrelAppTest, VersionTextShowsThreeNumbersOrTwo)
{
    struct Case {
        unsigned v[4];
        const char* text;
    };
    // The fourth number is never shown; it only decides whether a third number of 0 is dropped.
    // {2, 3, 0, 0} gives "2.3", while {2, 3, 0, 4} gives "2.3.0". A third number other than 0
    // always shows.
    const Case cases[] = {
        {{1, 50, 19, 0}, "Version 1.50.19"},
        {{1, 50, 19, 7}, "Version 1.50.19"},
        {{2, 3, 0, 0}, "Version 2.3"},
        {{2, 3, 0, 4}, "Version 2.3.0"},
        {{0, 0, 0, 0}, "Version 0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatVersionText(c.v[0], c.v[1], c.v[2], c.v[3]), c.text);
}

TEST(OstrelAppTest, VersionAndProductNameComeFromTheBuild)
{
    DataHome home;
    COstrelApp app;
    // The version is empty until ReadVersionInfo runs; construction does not fill it.
    EXPECT_EQ(app.GetVersion(), "");
    app.ReadVersionInfo();
    EXPECT_EQ(app.GetVersion(), FormatVersionText(TEST_PROJECT_VERSION_MAJOR, TEST_PROJECT_VERSION_MINOR,
                                                  TEST_PROJECT_VERSION_PATCH, TEST_PROJECT_VERSION_TWEAK));
    EXPECT_EQ(app.GetProductName(), TEST_PROJECT_NAME);
    // Option files written without the application carry the same text.
    EXPECT_EQ(IOptionHost().GetVersion(), app.GetVersion());
}

TEST(OstrelAppTest, StartInstallsTheProgramsOptionHostAndTheEndPutsTheOldOneBack)
{
    DataHome home;
    // Kept as an address, because the question is whether the very same host object is in place
    // again at the end.
    IOptionHost* before = &GetOptionHost();
    {
        COstrelApp app;
        ASSERT_TRUE(app.InitInstance());
        IOptionHost& host = GetOptionHost();
        EXPECT_NE(&host, before);
        EXPECT_EQ(host.GetVersion(), app.GetVersion());
        EXPECT_EQ(host.GetUserDataFolder(), home.DataFolder());
        EXPECT_EQ(host.GetProgramFolder(), GetExecutableFolder());
        // Its progress box shows with the title and range asked for.
        {
            auto progress = host.BeginProgress("Saving startup config", 0, 317, 1);
            ASSERT_NE(progress, nullptr);
            QWidget* box = nullptr;
            // The box is not handed out by the host, so it is looked up by its title among the
            // visible top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == "Saving startup config")
                    box = w;
            ASSERT_NE(box, nullptr);
            auto* bar = box->findChild<QProgressBar*>();
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->maximum(), 317);
            // With a step of 1, a hundred steps take the bar from 0 to 100, well short of its
            // maximum of 317.
            for (int i = 0; i < 100; ++i)
                progress->Step();
            EXPECT_EQ(bar->value(), 100);
        }
        // The progress object went out of scope just above, and that must have taken the box off
        // the screen.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->windowTitle() == "Saving startup config");
        // Away from the GUI thread there is none, and no dialog either.
        std::thread([&] {
            // Qt widgets may be used on the GUI thread only. A worker therefore gets a null
            // progress object and must check for it, and choosing a file simply fails.
            EXPECT_EQ(host.BeginProgress("Saving startup config", 0, 317, 1), nullptr);
            std::string path;
            EXPECT_FALSE(host.ChooseFile(OptionFileDialog{}, path));
        }).join();
        app.ExitInstance();
        EXPECT_EQ(&GetOptionHost(), before);
    }
    // Checked once more after the application is destroyed, since its destructor must not change
    // the host again.
    EXPECT_EQ(&GetOptionHost(), before);
}

TEST(OstrelAppTest, StartCreatesTheMainWindowTitledWithTheProductName)
{
    DataHome home;
    COstrelApp app;
    // The constructor already registers the application, before InitInstance runs.
    ASSERT_EQ(AfxGetApp(), &app);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), frame);
    EXPECT_EQ(frame->GetWindowText(), TEST_PROJECT_NAME);
    EXPECT_TRUE(frame->IsWindowVisible());
    // The recorded width is that of the whole window, borders included.
    EXPECT_EQ(app.m_rcMainWnd.width, frame->GetMainWindow()->frameGeometry().width());
    app.ExitInstance();
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(OstrelAppTest, StartInstallsTheOptionSheetsOfTheOptionStore)
{
    DataHome home;
    optiontest::TestOptionHost host;
    // Both globals are emptied first, so whatever is found after InitInstance was put there by
    // this application.
    IOptionSheets* previousSheets = SetOptionSheets(nullptr);
    IOptionSheetWindows* previousWindows = SetOptionSheetWindows(nullptr);
    {
        COstrelApp app;
        ASSERT_TRUE(app.InitInstance());
        IOptionSheets* sheets = GetOptionSheets();
        ASSERT_NE(sheets, nullptr);
        ASSERT_NE(GetOptionSheetWindows(), nullptr);
        COptions opts;
        sheets->ShowOptionsView(opts);
        // The state is asked from both sides, since the options object and the sheets have to
        // agree on whether the view is open.
        EXPECT_TRUE(opts.IsOptionsViewOpen());
        EXPECT_TRUE(sheets->IsOptionsViewOpen(opts));
        // Opened as a view, the pages show the options without letting them be edited.
        EXPECT_TRUE(opts.m_CommPP.m_bReadOnly);
        sheets->CloseOptionsView(opts);
        EXPECT_FALSE(opts.IsOptionsViewOpen());
        app.ExitInstance();
    }
    // Done after the application is gone, so that its own clean-up cannot undo it and later tests
    // find what was installed before.
    SetOptionSheetWindows(previousWindows);
    SetOptionSheets(previousSheets);
}

TEST(OstrelAppTest, ClosingTheMainWindowEndsTheEventLoopThoughALogWindowOnlyHides)
{
    DataHome home;
    COstrelApp app;
    ASSERT_TRUE(app.InitInstance());
    // A second visible window matters here: by default Qt quits when the last visible window
    // closes, and this one is still open when the main window goes.
    CLogWnd log("ADCP Communication", 0, 0);
    ASSERT_TRUE(log.Create());
    log.Show(TRUE);
    // Runs on the first turn of the event loop. Closing before exec() would send the quit to a
    // loop that has not started.
    QTimer::singleShot(0, [&] { app.GetMainFrame()->GetWidget()->close(); });
    // A guard that ends with the test: a quit reaching a later test's event
    // loop would make every loop after it return at once.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    // 0 comes from the regular quit. The guard ends the loop with 1 after five seconds, so a hang
    // becomes a failure.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // The frame object stays until ExitInstance although its window is gone, so it may still be
    // asked for its handle.
    EXPECT_FALSE(IsWindow(app.GetMainFrame()->GetSafeHwnd()));
    app.ExitInstance();
}
