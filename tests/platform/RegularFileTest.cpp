#include "platform/RegularFile.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The name is switched between a plain file and a pipe, by renaming links
// over it, while it is opened over and over: what opens may not be what the
// name held just before. No open hands back the pipe, and none waits for a
// peer of it (run in a child process, which a wait would keep past its time).
TEST(RegularFileTest, ANameSwitchedBetweenAFileAndAPipeNeverOpensThePipeNorWaits)
{
    TempDir dir;
    const std::string file = dir.Write("file", "x");
    const std::string pipe = dir.Fifo("pipe");
    const std::string name = dir.File("name");
    const std::string link = dir.File("link");
    const std::optional<std::string> result = testsupport::RunInChild([&] {
        std::atomic<bool> done{false};
        std::thread switcher([&] {
            for (int i = 0; !done; ++i) {
                ::unlink(link.c_str());
                if (::symlink((i % 2 ? pipe : file).c_str(), link.c_str()) == 0)
                    ::rename(link.c_str(), name.c_str());
            }
        });
        std::string seen;
        int files = 0;
        for (int i = 0; i < 20000 && seen.empty(); ++i) {
            const int fd = OpenRegularFileDescriptor(name, i % 2 ? O_RDONLY : O_WRONLY | O_APPEND);
            if (fd < 0)
                continue;
            struct stat info {};
            if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
                seen = "something other than a plain file opened";
            ++files;
            ::close(fd);
        }
        done = true;
        switcher.join();
        return files > 0 ? seen : "the file never opened";
    });
    EXPECT_EQ(result, std::optional<std::string>(""));
}
