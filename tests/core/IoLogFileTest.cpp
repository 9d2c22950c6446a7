/*
 * Checks a log that writes each message as a line with the local time, into numbered files of
 * limited size. The tests set the clock by hand, write through CIoLogFile into a temporary
 * directory and read the files back to compare text, order and file names. They also cover a name
 * that cannot be opened as a normal file, several threads writing at once, and the choice between
 * a primary and a backup log.
 */
#include "core/IoLogFile.h"

#include "tests/support/FakeClock.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

using testsupport::FakeClock;
using testsupport::ScopedTimeZone;
using testsupport::TempDir;

namespace {

// Name and number 3 give file names such as Survey003_000000.LOG, where the last six digits count
// the files of the log.
CDeployFileName LogName(const TempDir& dir, const std::string& name = "Survey")
{
    DeployFileNameParts parts;
    parts.directory = dir.Dir();
    parts.name = name;
    parts.extension = "LOG";
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 3;
    return CDeployFileName(parts);
}

// 2024-03-05 14:02:03.045 in a zone one hour east.
constexpr std::int64_t LOG_TIME_MS = 1709643723045;

// Splits at LF only, so a line ending in CR LF keeps its CR. That is why the header is compared as
// "HEADER\r" below.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(IoLogFileTest, LinesCarryTheLocalTimeAndTheHeaderLeadsTheFirstFile)
{
    ScopedTimeZone zone("XST-1");
    FakeClock clock(LOG_TIME_MS);
    TempDir dir;
    CIoLogFile log(LogName(dir), 100'000, "Ostrel I/O log");
    // The log adds only an LF: "CS\r" ends in CR LF, while the next message, without a CR, ends in
    // a bare LF.
    ASSERT_TRUE(log.Write("CS\r"));
    // 1001 ms carries into the seconds, from 03.045 to 04.046.
    clock.Advance(1001);
    ASSERT_TRUE(log.Write("ADCPCOMMTMO no data"));
    // The file is not held open between writes.
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(dir.Read("Survey003_000000.LOG"), "Ostrel I/O log\r\n"
                                                    "[2024/03/05, 14:02:03.045]: CS\r\n"
                                                    "[2024/03/05, 14:02:04.046]: ADCPCOMMTMO no data\n");
}

TEST(IoLogFileTest, RollsOverWithoutRepeatingTheHeader)
{
    FakeClock clock(LOG_TIME_MS);
    TempDir dir;
    CIoLogFile log(LogName(dir), 200, "HEADER");
    std::vector<std::string> written;
    // A line takes 38 or 39 bytes: 28 for the time, the text and an LF. Twelve of them and the
    // header make 466, which needs at least three files of 200.
    for (int i = 0; i < 12; ++i) {
        written.push_back("message " + std::to_string(i));
        ASSERT_TRUE(log.Write(written.back()));
    }
    const auto files = dir.FileNames();
    ASSERT_GE(files.size(), 3u);
    std::vector<std::string> read;
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string text = dir.Read(files[f]);
        EXPECT_EQ(text.rfind("HEADER\r\n", 0) == 0, f == 0) << files[f];
        // The 50 bytes leave room for one line that crosses the limit.
        EXPECT_LE(text.size(), 200u + 50u) << files[f];
        for (const auto& line : Lines(text))
            if (line != "HEADER\r")
                read.push_back(line.substr(line.find("]: ") + 3));
    }
    // Read in the order of their names, the files must give each message once and in the order
    // written, so none is lost at a change of file.
    EXPECT_EQ(read, written);
}

// A pipe at a name of the log holds no thread in its open: at the next file
// the log stays on the one it has, at its own name the line is refused.
TEST(IoLogFileTest, APipeAtANameOfTheLogIsPassedOverAtOnce)
{
    FakeClock clock(LOG_TIME_MS);
    TempDir dir;
    const std::string next = dir.Fifo("Survey003_000001.LOG");
    testsupport::FifoOpenGuard nextGuard(next);
    CIoLogFile log(LogName(dir), 200, "HEADER");
    std::vector<std::string> written;
    // Eight lines and the header are 312 bytes, well over the limit, so a change of file falls due
    // within the loop.
    for (int i = 0; i < 8; ++i) {
        written.push_back("message " + std::to_string(i));
        ASSERT_TRUE(log.Write(written.back()));
    }
    std::vector<std::string> read;
    for (const auto& line : Lines(dir.Read("Survey003_000000.LOG")))
        if (line != "HEADER\r")
            read.push_back(line.substr(line.find("]: ") + 3));
    EXPECT_EQ(read, written);

    std::filesystem::remove(next);
    // The log tries the next name again on a later write, so it moves on once the pipe is gone.
    ASSERT_TRUE(log.Write("moved on"));
    EXPECT_NE(dir.Read("Survey003_000001.LOG").find("]: moved on\n"), std::string::npos);

    const std::string own = dir.Fifo("Other003_000000.LOG");
    testsupport::FifoOpenGuard ownGuard(own);
    CIoLogFile other(LogName(dir, "Other"), 200, "HEADER");
    EXPECT_FALSE(other.Write("refused"));
    // The refused log must not have evaded to a higher number: its only entry is the pipe itself.
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Other003_000000.LOG", "Survey003_000000.LOG", "Survey003_000001.LOG"}));
}

TEST(IoLogFileTest, LinesFromManyThreadsStayWhole)
{
    TempDir dir;
    // The limit is far above what 400 lines need, so everything stays in one file.
    CIoLogFile log(LogName(dir), 10'000'000, "H");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 100; ++i)
                log.Write("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& th : threads)
        th.join();
    const auto lines = Lines(dir.Read("Survey003_000000.LOG"));
    // Four threads with 100 lines each, and the header.
    ASSERT_EQ(lines.size(), 401u);
    const std::regex pattern(R"(\[\d{4}/\d\d/\d\d, \d\d:\d\d:\d\d\.\d{3}\]: thread \d line \d+)");
    std::set<std::string> distinct;
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], pattern)) << lines[i];
        // The time is cut off so that only the message counts; 400 different ones mean that none
        // was lost or written twice.
        distinct.insert(lines[i].substr(lines[i].find("]: ")));
    }
    EXPECT_EQ(distinct.size(), 400u);
}

TEST(IoLogFileTest, DocumentLogsFollowTheRecordingOptions)
{
    struct Case {
        bool disabled;
        bool dual;
        bool inPrimary;
        bool inBackup;
    };
    // Disabled outweighs dual: nothing is written at all. Otherwise the primary log gets the line,
    // and the backup only with dual recording.
    const Case cases[] = {
        {true, true, false, false},
        {false, false, true, false},
        {false, true, true, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        CIoLogFile primary(LogName(dir, "Primary"), 100'000, "P");
        CIoLogFile backup(LogName(dir, "Backup"), 100'000, "B");
        WriteIoLog(&primary, &backup, c.disabled, c.dual, "line");
        // The files appear only with the first line written, so their existence tells which log
        // was used.
        EXPECT_EQ(CKvFile::FileExists(dir.File("Primary003_000000.LOG")), c.inPrimary);
        EXPECT_EQ(CKvFile::FileExists(dir.File("Backup003_000000.LOG")), c.inBackup);
        // A missing backup log has to be accepted even when dual recording is on.
        WriteIoLog(&primary, nullptr, c.disabled, c.dual, "no backup log");
    }
}
