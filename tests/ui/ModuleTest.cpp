/*
 * Checks that dialogs, menus, bitmaps, strings, the app object and the profile key all depend on
 * which module is current. The fixture registers a library's resources under ids the program uses
 * too, and AFX_MANAGE_STATE makes that library current until the enclosing scope ends. The same
 * calls are then made inside and outside such a scope and must give the library's answers or the
 * program's. The last test registers faulty templates and expects the start check to report them.
 */
#include "platform/ui/WinApp.h"

#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogLayout.h"
#include "platform/ui/MenuLayout.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// Ids the program has too: its progress dialog, main menu and green light.
constexpr UINT IDD_SAVING = 234;
constexpr int IDC_PROGRESS = 1417;
constexpr UINT IDR_MAIN = 128;
constexpr UINT IDB_GREEN = 136;

const DialogItem kLibraryLayouts[] = {
    // clang-format off
    DIALOG(IDD_SAVING, "Library Dialog", 100, 40)
    DIALOG_EDIT(IDD_SAVING, IDC_PROGRESS, 4, 4, 60, 12, 0)
    // clang-format on
};

const MenuEntry kLibraryMenus[] = {
    // clang-format off
    MENU_POPUP(IDR_MAIN, "&Chart")
    MENU_ITEM(IDR_MAIN, 2001, "&Copy")
    MENU_END_POPUP(IDR_MAIN)
    // clang-format on
};

// XPM data: 2 by 2 pixels, 1 colour, 1 character per pixel. "b" is pure blue, so all four pixels
// are blue.
const char* const kBlue[] = {"2 2 1 1", "b c #0000FF", "bb", "bb"};
const BitmapEntry kLibraryBitmaps[] = {{IDB_GREEN, kBlue}};

// Each test gets a fresh fixture and so registers everything anew for its own m_module. A failed
// ASSERT in SetUp skips the test body, which would otherwise look up resources that are not there.
class LibraryModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterDialogTemplates(&m_module, kLibraryLayouts));
        ASSERT_TRUE(RegisterMenuResources(&m_module, kLibraryMenus));
        ASSERT_TRUE(RegisterBitmapResources(&m_module, kLibraryBitmaps));
    }

    // Its address identifies the library in registrations and in AFX_MANAGE_STATE; its name
    // becomes part of the library's profile key.
    AFX_MODULE_STATE m_module{"libtest"};
};

// Gives the bar's top-level texts with their '&', or an empty list if the current module has no
// such menu. The texts are copied out because the bar and its actions die on return.
std::vector<std::string> MenuTitles(UINT id)
{
    QMenuBar bar;
    std::vector<std::string> titles;
    if (!LoadMenuResource(id, &bar, {}, {}))
        return titles;
    for (QAction* action : bar.actions())
        titles.push_back(action->text().toStdString());
    return titles;
}

TEST_F(LibraryModule, EachModuleBuildsItsOwnDialogMenuAndBitmapOfTheSameId)
{
    // One lambda serves both modules, so a difference in its results can come only from the module
    // current at the call.
    const auto readAll = [] {
        CDialog dialog;
        EXPECT_TRUE(dialog.Create(IDD_SAVING));
        const bool edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_PROGRESS)) != nullptr;
        const QColor pixel = LoadBitmapResource(IDB_GREEN).toImage().pixelColor(0, 0);
        // Tests against the middle of the range, not exact values: blue 255 with green 0 gives
        // true, while a green pixel fails both halves.
        return std::tuple(dialog.GetWindowText(), edit, MenuTitles(IDR_MAIN), pixel.blue() > 128 && pixel.green() < 128);
    };
    const auto [programCaption, programEdit, programMenu, programBlue] = readAll();
    EXPECT_EQ(programCaption, "Saving Configuration");
    EXPECT_FALSE(programEdit);
    EXPECT_EQ(programMenu, (std::vector<std::string>{"&File", "&View", "&Help"}));
    EXPECT_FALSE(programBlue);
    {
        AFX_MANAGE_STATE(&m_module);
        const auto [caption, edit, menu, blue] = readAll();
        EXPECT_EQ(caption, "Library Dialog");
        EXPECT_TRUE(edit);
        EXPECT_EQ(menu, std::vector<std::string>{"&Chart"});
        EXPECT_TRUE(blue);
        EXPECT_TRUE(MenuTitles(129).empty()) << "the program's other menus are not the library's";
    }
    // The library's scope has closed, so the same id must lead to the program's dialog again.
    EXPECT_EQ(std::get<0>(readAll()), "Saving Configuration");
}

// A window whose handler reads string 1000, which the program lacks.
class StringReader : public CWnd {
public:
    StringReader()
    {
        // The text is looked up when the message is handled, so each entry in read shows which
        // module was current at that moment.
        MapMessage(WM_USER + 1, [this](WPARAM, LPARAM) {
            read.push_back(LoadStringText(1000));
            return 0;
        });
    }
    std::vector<std::string> read;
};

TEST_F(LibraryModule, ALibrarysWindowHandlesItsMessagesUnderTheLibrary)
{
    static const StringEntry kLibraryStrings[] = {{1000, "Library text"}};
    ASSERT_TRUE(RegisterStringTable(&m_module, kLibraryStrings));
    StringReader library, program;
    {
        // Both windows are constructed outside this scope and share one class; only the creation
        // of the library's window happens inside. That alone must tie it to the library.
        AFX_MANAGE_STATE(&m_module);
        ASSERT_TRUE(library.CreateHidden());
    }
    ASSERT_TRUE(program.CreateHidden());
    library.SendMessage(WM_USER + 1);
    // A posted message waits for the event loop, which runs further down while the program is
    // current. The window itself must therefore bring its module back for the handler.
    library.PostMessage(WM_USER + 1);
    program.SendMessage(WM_USER + 1);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return library.read.size() == 2; }));
    EXPECT_EQ(library.read, (std::vector<std::string>{"Library text", "Library text"})) << "sent and posted";
    // The program has no string 1000, and the lookup gives an empty text without trying the
    // library's table.
    EXPECT_EQ(program.read, std::vector<std::string>{""});
    EXPECT_EQ(LoadStringText(1000), "") << "the caller's module is current again";
}

class ProgramApp : public CWinApp {};

class LibraryApp : public CWinApp {
public:
    // The module passed here is the one whose app this becomes; ProgramApp passes none and belongs
    // to the program.
    explicit LibraryApp(AFX_MODULE_STATE* module) : CWinApp(module) {}
};

TEST_F(LibraryModule, ALibraryAppMadeFirstNeverBecomesTheProgramsApp)
{
    // Holds only if no earlier test left a program app alive.
    ASSERT_EQ(AfxGetApp(), nullptr);
    auto library = std::make_unique<LibraryApp>(&m_module);
    EXPECT_EQ(AfxGetApp(), nullptr);
    ProgramApp program;
    EXPECT_EQ(AfxGetApp(), &program);
    {
        AFX_MANAGE_STATE(&m_module);
        EXPECT_EQ(AfxGetApp(), library.get());
    }
    library.reset();
    EXPECT_EQ(AfxGetApp(), &program);
    // Lasts to the end of the test. It is declared after program and so undone before it, and
    // program is destroyed with its own module current.
    AFX_MANAGE_STATE(&m_module);
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(LibraryModule, EachAppKeepsItsProfileUnderItsModulesKey)
{
    testsupport::TempDir dir;
    // Set before the first profile access, so that reads and writes go to the temporary file.
    // Declared after dir, it is undone before the folder goes.
    testsupport::ScopedEnv file("OSTREL_REGISTRY_FILE", dir.File("reg.ini").c_str());
    LibraryApp library(&m_module);
    ProgramApp program;
    // Changes the library's key only. Its values land under Software, then this key, the module's
    // name and the section: Software\Chart Maker\libtest\ostrel.
    library.SetRegistryKey("Chart Maker");
    EXPECT_TRUE(library.WriteProfileInt("ostrel", "Last Page 1", 2));
    EXPECT_TRUE(program.WriteProfileString("Settings", "Folder", "/data/"));
    EXPECT_EQ(library.GetProfileInt("ostrel", "Last Page 1", 0), 2u);
    // Same section and name as the library's value 2, yet the program finds nothing under its own
    // key and gets the default 0.
    EXPECT_EQ(program.GetProfileInt("ostrel", "Last Page 1", 0), 0u);
    EXPECT_EQ(GetProfileKey(), "Software\\Kv Instruments\\Ostrel");
    EXPECT_EQ(dir.Read("reg.ini"), "[Software\\Chart Maker\\libtest\\ostrel]\nLast Page 1=2\n"
                                   "[Software\\Kv Instruments\\Ostrel\\Settings]\nFolder=/data/\n");
}

TEST(ModuleStartTest, AClashInsideOneModuleFailsTheStartNamingIdAndModule)
{
    testsupport::MessageBoxRecorder boxes(IDOK);
    // The resources registered so far must pass without a box; otherwise the failure below could
    // not be put down to the clashing module.
    EXPECT_TRUE(AfxCheckModuleResources());
    EXPECT_TRUE(boxes.Texts().empty());

    // Two faults: 7300 is opened twice, and the edit control names 7301, which no DIALOG line
    // opens.
    const DialogItem twice[] = {
        // clang-format off
        DIALOG(7300, "One", 100, 40)
        DIALOG(7300, "Two", 100, 40)
        DIALOG_EDIT(7301, 1, 4, 4, 60, 12, 0)
        // clang-format on
    };
    AFX_MODULE_STATE clashing("libclash");
    EXPECT_FALSE(RegisterDialogTemplates(&clashing, twice));
    {
        AFX_MANAGE_STATE(&clashing);
        // Registration reported failure, but the first definition of 7300 stays in use.
        EXPECT_EQ(GetDialogTemplateCaption(7300), "One");
    }
    // Runs with the program current and still reports the other module. Both faults share a single
    // message box, hence one message searched twice.
    EXPECT_FALSE(AfxCheckModuleResources());
    ASSERT_EQ(boxes.Messages().size(), 1u);
    const std::string text = boxes.Messages()[0].text;
    EXPECT_NE(text.find("The dialog 7300 is defined more than once in the resources of \"libclash\"."), std::string::npos)
        << text;
    EXPECT_NE(text.find("Control 1 of dialog 7301 lies outside its layout"), std::string::npos) << text;
    EXPECT_EQ(boxes.Messages()[0].type, MB_OK | MB_ICONERROR);
}

} // namespace
