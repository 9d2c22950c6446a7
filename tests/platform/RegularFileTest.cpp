#include "platform/RegularFile.h"

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using testsupport::TempDir;

TEST(RegularFileTest, WritingAppendsToAPlainFileOrMakesOne)
{
    TempDir dir;
    dir.Write("old", "old");
    for (const char* name : {"old", "new"}) {
        SCOPED_TRACE(name);
        UniqueFile file = OpenRegularFileForWriting(dir.File(name));
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fputs("+", file.get()), 1);
    }
    EXPECT_EQ(dir.Read("old"), "old+");
    EXPECT_EQ(dir.Read("new"), "+");
}

// A pipe with no reader would hold the open; a folder or a device is no file
// to write to. Each is refused at once, and a link is followed to what it names.
TEST(RegularFileTest, WritingRefusesANameThatHoldsNoPlainFileAtOnce)
{
    struct Case {
        const char* what;
        std::function<std::string(const TempDir&)> name;
    };
    const Case cases[] = {
        {"a pipe", [](const TempDir& dir) { return dir.Fifo("pipe"); }},
        {"a folder",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir.File("folder"));
             return dir.File("folder");
         }},
        {"a device", [](const TempDir&) { return std::string("/dev/null"); }},
        {"a link to a pipe",
         [](const TempDir& dir) {
             std::filesystem::create_symlink(dir.Fifo("pipe"), dir.File("link"));
             return dir.File("link");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = c.name(dir);
        testsupport::FifoOpenGuard guard(dir.File("pipe"));
        EXPECT_EQ(OpenRegularFileForWriting(path), nullptr);
    }
}
