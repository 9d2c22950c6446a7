/*
 * Checks a store of keys and values kept as bracketed sections in a text file. Each test points
 * OSTREL_REGISTRY_FILE into a fresh TempDir, so that its reads and writes stay off the user's own
 * store. The profile calls and the calls that take a key path work on the same file; the profile
 * ones put their section under the key set by SetRegistryKey. That key outlives a test, so a test
 * that changes it must set it back.
 */
#include "platform/Registry.h"

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(RegistryTest, StoreFileFollowsTheEnvironmentElseThePerUserFolder)
{
    TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
    {
        ScopedEnv file("OSTREL_REGISTRY_FILE", nullptr);
        EXPECT_EQ(GetRegistryFilePath(), dir.Path() + "/Halvorn Kv Instruments/Ostrel/Registry.ini");
    }
    // The path is worked out anew on each call, so the variable takes effect at once and wins over
    // the data folder.
    ScopedEnv file("OSTREL_REGISTRY_FILE", dir.File("reg.ini").c_str());
    EXPECT_EQ(GetRegistryFilePath(), dir.File("reg.ini"));
}

TEST(RegistryTest, ProfileValuesLiveUnderTheProfileKey)
{
    TempDir dir;
    ScopedEnv file("OSTREL_REGISTRY_FILE", dir.File("reg.ini").c_str());
    EXPECT_EQ(GetProfileKey(), "Software\\Kv Instruments\\Ostrel");
    EXPECT_EQ(GetProfileString("Settings", "OptionFileLoadDir", "C:\\"), "C:\\");
    EXPECT_EQ(GetProfileInt("Settings", "Count", 4), 4u);

    EXPECT_TRUE(WriteProfileString("Settings", "OptionFileLoadDir", "/data/options/"));
    EXPECT_TRUE(WriteProfileInt("Settings", "Count", -2));
    EXPECT_EQ(GetProfileString("settings", "optionfileloaddir"), "/data/options/");
    // The number comes back unsigned, so a stored -2 reads as 4294967294 with a 32-bit int until
    // the cast restores the sign.
    EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "Count", 0)), -2);
    EXPECT_EQ(RegGetString("Software\\Kv Instruments\\Ostrel\\Settings", "OptionFileLoadDir"), "/data/options/");
    // The section is named by its full key path, and the lookup in lower case did not change the
    // stored spelling.
    EXPECT_EQ(dir.Read("reg.ini"),
              "[Software\\Kv Instruments\\Ostrel\\Settings]\nOptionFileLoadDir=/data/options/\nCount=-2\n");

    SetRegistryKey("Other Maker", "Tool");
    // The same section name now lies under another key, so the stored value is out of reach but
    // not deleted.
    EXPECT_EQ(GetProfileString("Settings", "OptionFileLoadDir", "none"), "none");
    SetRegistryKey("Kv Instruments", "Ostrel");
    EXPECT_EQ(GetProfileString("Settings", "OptionFileLoadDir", "none"), "/data/options/");
}

TEST(RegistryTest, KeysByPathAndSectionEntriesReadAHandWrittenStore)
{
    TempDir dir;
    // Carriage returns and the blanks around an equals sign must not end up in names or values.
    ScopedEnv file("OSTREL_REGISTRY_FILE", dir.Write("reg.ini",
                                                     "[Serial Ports]\r\n"
                                                     "COM7=/dev/ttyUSB0\r\n"
                                                     "COM8 = /dev/pts/3\r\n"
                                                     "[Software\\Halvorn Kv Instruments\\Ostrel]\r\n"
                                                     "EthernetTerminalHost=192.168.0.20\r\n")
                                               .c_str());
    EXPECT_EQ(RegGetSectionEntries("Serial Ports"), (Entries{{"COM7", "/dev/ttyUSB0"}, {"COM8", "/dev/pts/3"}}));
    EXPECT_TRUE(RegGetSectionEntries("No Such Key").empty());

    const std::string terminal = "Software\\Halvorn Kv Instruments\\Ostrel";
    EXPECT_EQ(RegGetString(terminal, "EthernetTerminalHost"), "192.168.0.20");
    EXPECT_EQ(RegGetInt(terminal, "EthernetTerminalPort", 4000), 4000u);
    EXPECT_TRUE(RegSetString(terminal, "EthernetTerminalPort", "4001"));
    EXPECT_EQ(RegGetInt(terminal, "EthernetTerminalPort", 4000), 4001u);
    EXPECT_TRUE(RegSetInt(terminal, "EthernetTerminalPort", 4002));
    EXPECT_EQ(RegGetString(terminal, "EthernetTerminalPort"), "4002");
    EXPECT_EQ(RegGetSectionEntries("Serial Ports").size(), 2u);
}

TEST(RegistryTest, MissingStoreReadsDefaultsAndLongValuesComeBackWhole)
{
    TempDir dir;
    ScopedEnv file("OSTREL_REGISTRY_FILE", dir.File("sub/reg.ini").c_str());
    EXPECT_EQ(RegGetString("K", "V", "dflt"), "dflt");
    EXPECT_FALSE(RegSetString("K", "V", "x")) << "the store's folder does not exist";

    ScopedEnv file2("OSTREL_REGISTRY_FILE", dir.File("reg.ini").c_str());
    // 406 characters in all, enough to show a reader with a 256-byte buffer cutting the value.
    const std::string longPath = "/data/" + std::string(400, 'p');
    EXPECT_TRUE(WriteProfileString("Recent File List", "File1", longPath));
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), longPath);
}

} // namespace
