/*
 * Checks that the current module decides which strings and which profile key the platform
 * functions use. A guard makes another module current for its scope and its thread, and when it
 * ends the module before it is current again. Outside a guard the program's own module is current.
 * The tests build modules of their own on the stack, register strings with them, and compare what
 * is seen inside and outside the guards.
 */
#include "platform/ModuleState.h"

#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <thread>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

constexpr UINT IDS_STARTUP_CONFIG_NAME = 3833; // the program's "OstrelAutoConfig"
constexpr UINT IDS_ENTER_INTEGER = 0xF110;     // the class library's data-exchange text

// The first id also exists in the program with another text and the second exists only here, so a
// lookup in the wrong module shows either way.
const StringEntry kLibraryStrings[] = {
    {IDS_STARTUP_CONFIG_NAME, "LibraryConfig"},
    {7001, "Only in the library"},
};

TEST(ModuleStateTest, EachModuleReadsItsOwnStringsAndBothReadTheClassLibrarys)
{
    AFX_MODULE_STATE library("TestLibrary");
    ASSERT_TRUE(RegisterStringTable(&library, kLibraryStrings));

    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
    EXPECT_EQ(LoadStringText(IDS_STARTUP_CONFIG_NAME), "OstrelAutoConfig");
    // A failed lookup must leave its output alone; this text is checked again after both failures.
    std::string text = "untouched";
    EXPECT_FALSE(LoadString(7001, text)) << "the program does not see the library's strings";
    {
        AFX_MANAGE_STATE(&library);
        EXPECT_EQ(AfxGetModuleState(), &library);
        EXPECT_EQ(LoadStringText(IDS_STARTUP_CONFIG_NAME), "LibraryConfig");
        EXPECT_EQ(LoadStringText(7001), "Only in the library");
        EXPECT_FALSE(LoadString(1495, text)) << "nor the library the program's";
        // The class library's strings are found from either module, unlike those of the program
        // and the library, which stay apart.
        EXPECT_EQ(LoadStringText(IDS_ENTER_INTEGER), "Please enter an integer.");
    }
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(LoadStringText(IDS_STARTUP_CONFIG_NAME), "OstrelAutoConfig");
    EXPECT_EQ(LoadStringText(IDS_ENTER_INTEGER), "Please enter an integer.");
}

TEST(ModuleStateTest, GuardsNestAndHoldOnlyForTheirOwnThread)
{
    AFX_MODULE_STATE outer("Outer");
    AFX_MODULE_STATE inner("Inner");
    {
        AFX_MANAGE_STATE(&outer);
        {
            AFX_MANAGE_STATE(&inner);
            EXPECT_EQ(AfxGetModuleState(), &inner);
            AFX_MODULE_STATE* seenByWorker = nullptr;
            // The worker starts while both guards are in force and still sees the program's
            // module, because the current module is kept for each thread. The join makes the
            // result ready to read.
            std::thread([&] { seenByWorker = AfxGetModuleState(); }).join();
            EXPECT_EQ(seenByWorker, AfxGetAppModuleState());
        }
        EXPECT_EQ(AfxGetModuleState(), &outer);
    }
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
}

TEST(ModuleStateTest, ADuplicateIdKeepsTheFirstAndIsAStartErrorNamingIdAndModule)
{
    const StringEntry twice[] = {{7100, "first"}, {7101, "other"}, {7100, "second"}};
    AFX_MODULE_STATE library("Clashing");
    // The return value reports the clash, but the table stays usable: 7100 keeps "first", and one
    // error is recorded for the one repeated id.
    EXPECT_FALSE(RegisterStringTable(&library, twice));
    EXPECT_TRUE(library.AddResource(ResourceKind::Dialog, 7100, {}))
        << "the same id of another kind is no clash";
    {
        AFX_MANAGE_STATE(&library);
        EXPECT_EQ(LoadStringText(7100), "first");
    }
    ASSERT_EQ(library.GetResourceErrors().size(), 1u);
    EXPECT_EQ(library.GetResourceErrors()[0], "The string 7100 is defined more than once in the resources of \"Clashing\".");

    // A module alone with its clash: another module with the same id is fine.
    AFX_MODULE_STATE other("Other");
    EXPECT_TRUE(RegisterStringTable(&other, kLibraryStrings));
    EXPECT_TRUE(other.GetResourceErrors().empty());
}

TEST(ModuleStateTest, TheProgramsOwnTablesHaveNoClash)
{
    LoadStringText(1);
    // Comparing with an empty vector makes a failure print the errors themselves.
    for (AFX_MODULE_STATE* module : {AfxGetAppModuleState(), AfxGetLibraryModuleState()})
        EXPECT_EQ(module->GetResourceErrors(), std::vector<std::string>{}) << module->GetName();
    const auto modules = AfxGetModuleStates();
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules.front(), AfxGetAppModuleState());
}

TEST(ModuleStateTest, ProfileValuesLiveUnderEachModulesOwnKey)
{
    TempDir dir;
    ScopedEnv file("OSTREL_REGISTRY_FILE", dir.File("reg.ini").c_str());
    AFX_MODULE_STATE library("libchart");
    {
        AFX_MANAGE_STATE(&library);
        EXPECT_EQ(GetProfileKey(), "Software\\Kv Instruments\\libchart");
        // Called under the guard, so it sets the library's key and leaves the program's as it was.
        SetRegistryKey("Kv Instruments", "libchart");
        EXPECT_TRUE(WriteProfileInt("ostrel", "Last Page 1", 3));
        EXPECT_EQ(GetProfileInt("ostrel", "Last Page 1", 0), 3u);
    }
    EXPECT_EQ(GetProfileKey(), "Software\\Kv Instruments\\Ostrel");
    // The library's 3 is stored under its own key, so the same section and name give the program
    // the default.
    EXPECT_EQ(GetProfileInt("ostrel", "Last Page 1", 0), 0u);
    EXPECT_TRUE(WriteProfileInt("ostrel", "Last Page 1", 5));
    EXPECT_EQ(dir.Read("reg.ini"), "[Software\\Kv Instruments\\libchart\\ostrel]\nLast Page 1=3\n"
                                   "[Software\\Kv Instruments\\Ostrel\\ostrel]\nLast Page 1=5\n");
}

} // namespace
