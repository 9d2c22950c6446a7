/*
 * Checks the list of recent files in three parts: its order and storage, the shortening of long
 * paths, and its display in the File menu. Entries are kept newest first, written to the profile
 * as File1, File2 and so on, and read back by a new list or app object. Tests that touch the
 * profile start with a RegistryFile, which sends it to a temporary file.
 */
#include "platform/ui/RecentFileList.h"

#include "platform/Registry.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/WinApp.h"
#include "tests/support/TempFiles.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// dir must come first: file's initialiser uses it, and on destruction the variable is restored
// before the folder goes.
struct RegistryFile {
    TempDir dir;
    ScopedEnv file{"OSTREL_REGISTRY_FILE", dir.File("reg.ini").c_str()};
};

std::vector<std::string> Entries(const CRecentFileList& list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list[i]);
    return entries;
}

// Compares the text with its '&' and gives null if no such menu is on the bar.
QMenu* FileMenu(CFrameWnd& frame)
{
    for (QAction* a : frame.GetMainWindow()->menuBar()->actions())
        if (a->menu() && a->text() == "&File")
            return a->menu();
    return nullptr;
}

// Searches by command id, so the item's position among the others does not matter. Submenus are
// not entered.
QAction* Item(QMenu* menu, UINT id)
{
    for (QAction* a : menu->actions())
        if (CommandIdOf(a) == id)
            return a;
    return nullptr;
}

} // namespace

TEST(RecentFileListTest, NewestFirstWithoutDuplicatesAndTheOldestDropsOff)
{
    RegistryFile registry;
    CRecentFileList list("Recent File List", "File%d", 3);
    list.Add("/d/a.ENR");
    list.Add("/d/b.ENR");
    list.Add("/d/c.ENR");
    // Adding a known path moves it to the front: c, b, a becomes a, c, b. The next new path then
    // pushes out b, the oldest of the three.
    list.Add("/d/a.ENR");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/d/a.ENR", "/d/c.ENR", "/d/b.ENR"}));
    list.Add("/d/e.ENR");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/d/e.ENR", "/d/a.ENR", "/d/c.ENR"}));
    list.Add("");
    EXPECT_EQ(list.GetCount(), 3);
    // An index past the end gives an empty text, even beyond the capacity of 3.
    EXPECT_EQ(list[5], "");

    list.WriteList();
    // Stored names count from 1, so File1 holds entry 0 and File3 holds entry 2.
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/d/e.ENR");
    EXPECT_EQ(GetProfileString("Recent File List", "File3"), "/d/c.ENR");

    // A removed entry stays away after the next read.
    list.Remove(1);
    // Two entries remain after the removal, so the File3 written before must go as well; left
    // behind, it would bring "/d/c.ENR" back a second time.
    list.WriteList();
    CRecentFileList again("Recent File List", "File%d", 3);
    again.ReadList();
    EXPECT_EQ(Entries(again), (std::vector<std::string>{"/d/e.ENR", "/d/c.ENR"}));
}

TEST(RecentFileListTest, LongPathsKeepTheirFirstFolderAndTheFileName)
{
    struct Case {
        const char* path;
        int length;
        const char* shown;
    };
    // The length is a goal, not a hard limit. With 40, "survey" must go too, since keeping it
    // gives 45 characters and dropping it 38. With 20, the first folder and the file name still
    // stay, which makes 27.
    const Case cases[] = {
        {"/home/crew/Leg1.ENR", 40, "/home/crew/Leg1.ENR"},
        {"/home/crew/survey/2024/north/Leg001_000000.ENR", 40, "/home/.../2024/north/Leg001_000000.ENR"},
        {"/home/crew/survey/2024/north/Leg001_000000.ENR", 20, "/home/.../Leg001_000000.ENR"},
        {"/Leg001_000000_and_a_very_long_name.ENR", 10, "/Leg001_000000_and_a_very_long_name.ENR"},
        {"relative/folder/deeper/Leg1.ENR", 20, "relative/.../Leg1.ENR"},
        // "..." would stand for less than it takes.
        {"/a/b/Leg001_000000.ENR", 10, "/a/b/Leg001_000000.ENR"},
        {"a/bc/Leg001_000000.ENR", 10, "a/bc/Leg001_000000.ENR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbbreviatePathName(c.path, c.length), c.shown) << c.path;
}

TEST(RecentFileListTest, TheMenuShowsTheEntriesOrOneGreyedPlaceholder)
{
    RegistryFile registry;
    CWinApp app;
    app.LoadStdProfileSettings(10);
    ASSERT_NE(app.GetRecentFileList(), nullptr);
    CMDIFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    QMenu* file = FileMenu(frame);
    ASSERT_NE(file, nullptr);

    // Qt emits this signal before a menu opens; the test emits it by hand because the entries are
    // refreshed at that point.
    emit file->aboutToShow();
    QAction* first = Item(file, ID_FILE_MRU_FILE1);
    QAction* second = Item(file, ID_FILE_MRU_FILE1 + 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isEnabled());
    EXPECT_EQ(first->text(), "Recent File");
    EXPECT_FALSE(second->isVisible());

    app.AddToRecentFileList("/data/Leg1.ENR");
    app.AddToRecentFileList("/data/Leg2.ENR");
    // first and second are not looked up again, so the refresh has to update the existing actions
    // rather than replace them.
    emit file->aboutToShow();
    EXPECT_TRUE(first->isEnabled());
    // The file added last takes the first slot, and its number serves as the mnemonic.
    EXPECT_EQ(first->text(), "&1 /data/Leg2.ENR");
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->text(), "&2 /data/Leg1.ENR");
    EXPECT_FALSE(Item(file, ID_FILE_MRU_FILE1 + 2)->isVisible());

    // The list was stored with each addition and comes back next time.
    CWinApp later;
    // Reads the same temporary registry file, which lives until the end of the test.
    later.LoadStdProfileSettings(10);
    EXPECT_EQ((*later.GetRecentFileList())[0], "/data/Leg2.ENR");
    EXPECT_EQ((*later.GetRecentFileList())[1], "/data/Leg1.ENR");
    frame.DestroyWindow();
}
