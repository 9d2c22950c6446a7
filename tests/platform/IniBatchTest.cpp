/*
 * Checks WritePrivateProfileStrings, which applies a list of writes to an ini file in one call.
 * Its result is compared with the same writes made one by one, and then looked at for refused
 * writes and for writes that change nothing. Each test works on its own copy of kFile in a
 * temporary folder.
 */
#include "platform/Ini.h"

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::TempDir;

namespace {

const char* const kFile = "; options\r\n"
                          "[A]\r\n"
                          "One = 1\r\n"
                          "Two=2\r\n"
                          "[Wnd State Main]\r\n"
                          "Left=4\r\n";

TEST(IniBatch, GivesTheSameFileAsOneWriteAtATime)
{
    TempDir dir;
    const std::string single = dir.Write("single.ini", kFile);
    const std::string batch = dir.Write("batch.ini", kFile);
    // The list meets itself: "Three" is written twice and the later value counts, "two" without a
    // value deletes "Two" despite the other case, and " B " means the section "B" added just
    // before.
    const std::vector<PrivateProfileWrite> writes = {
        {"A", "One", "11"},          {"A", "Three", "3"}, {"B", "New", "n"}, {"a", "two", std::nullopt},
        {" B ", "Other", " x y"},    {"A", "Four", "4"},  {"C", "", "empty key"},
        {"A", "Three", "3 again"},
    };
    for (const auto& w : writes)
        ASSERT_TRUE(WritePrivateProfileString(w.section.c_str(), w.key.c_str(),
                                              w.value ? w.value->c_str() : nullptr, single.c_str()));
    EXPECT_TRUE(WritePrivateProfileStrings(writes, batch.c_str()));
    EXPECT_EQ(dir.Read("batch.ini"), dir.Read("single.ini"));
    EXPECT_EQ(GetPrivateProfileValue(batch, "A", "Three"), "3 again");
    EXPECT_EQ(GetPrivateProfileValue(batch, "A", "Two"), std::nullopt);
}

TEST(IniBatch, SkipsRefusedWritesAndKeepsTheRest)
{
    TempDir dir;
    const std::string file = dir.Write("f.ini", kFile);
    // A line break in a value and a '=' in a key are refused. The call reports FALSE, yet the
    // valid write between them is stored.
    EXPECT_FALSE(WritePrivateProfileStrings({{"A", "One", "line\nbreak"}, {"A", "Two", "22"}, {"A", "k=v", "x"}},
                                            file.c_str()));
    EXPECT_EQ(GetPrivateProfileValue(file, "A", "One"), "1");
    EXPECT_EQ(GetPrivateProfileValue(file, "A", "Two"), "22");
    EXPECT_FALSE(WritePrivateProfileStrings({{"A", "One", "1"}}, nullptr));
}

TEST(IniBatch, LeavesAnUnchangedFileAlone)
{
    TempDir dir;
    const std::string file = dir.Write("f.ini", kFile);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    EXPECT_TRUE(WritePrivateProfileStrings({{"A", "One", "1"}, {"Wnd State Main", "Left", "4"}}, file.c_str()));
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // A new file put in place of the old one would show another inode number even with equal
    // contents, which the text comparison alone would miss.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(dir.Read("f.ini"), kFile);
}

} // namespace
