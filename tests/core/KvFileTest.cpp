/*
 * Runs CKvFile against real files in a temporary directory and checks both what its methods return
 * and what ends up on disk. Open's flags decide whether a file is created, emptied, extended or
 * required to exist, and a refused open shows in Fail and IsOpen. Several tests hold two CKvFile
 * objects on one name, so that one appends while the other reads from its read-ahead or has just
 * flushed. What a writer left behind is mostly read through the directory helper, independent of
 * the class under test.
 */
#include "core/KvFile.h"

#include "tests/support/FakeClock.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::TempDir;

namespace {

constexpr FileOpenMode WRITE_MODE{FOM_WRITE | FOM_BINARY, 0, 0};
constexpr FileOpenMode APPEND_MODE{FOM_WRITE | FOM_APPEND | FOM_BINARY, 0, 0};
constexpr FileOpenMode READ_MODE{FOM_READ | FOM_BINARY, 0, 0};

bool WriteText(CKvFile& file, const std::string& text)
{
    return file.Write(text.data(), static_cast<int>(text.size()));
}

// Shrinks the buffer to the count Read returns, so a short read gives a shorter string: asking for
// 20 with 10 bytes left gives 10 characters without padding.
std::string ReadText(CKvFile& file, int count)
{
    std::string text(count, '\0');
    text.resize(file.Read(text.data(), count));
    return text;
}

} // namespace

TEST(KvFileTest, OpenModesCreateTruncateAppendOrNeedTheFile)
{
    TempDir dir;
    struct Case {
        UINT flags;
        bool existing;
        bool opens;
        std::string after; // file content after writing "new"
    };
    // Append alone is enough to write and to create the file, while read with write needs it to
    // exist. An open without flags fails and has to leave "old" untouched.
    const Case cases[] = {
        {FOM_WRITE, true, true, "new"},
        {FOM_WRITE | FOM_BINARY, false, true, "new"},
        {FOM_WRITE | FOM_APPEND, true, true, "oldnew"},
        {FOM_APPEND, false, true, "new"},
        {FOM_READ | FOM_WRITE, true, true, "new"}, // in place over "old"
        {FOM_READ | FOM_WRITE, false, false, ""},
        {FOM_READ, false, false, ""},
        {0, true, false, "old"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "f" + std::to_string(i++);
        if (c.existing)
            dir.Write(name, "old");
        CKvFile file;
        EXPECT_EQ(file.Open(dir.File(name), {c.flags, 0, 0}), c.opens) << c.flags;
        EXPECT_EQ(file.Fail(), !c.opens);
        if (c.opens) {
            EXPECT_TRUE(WriteText(file, "new"));
        }
        // Close also runs after the refused opens, so it has to cope with an object that holds no
        // file.
        file.Close();
        EXPECT_EQ(dir.Read(name), c.after) << c.flags;
    }
}

// A pipe whose reader nobody holds would keep an open for writing waiting; a
// folder or a device takes no recording either.
TEST(KvFileTest, EveryWritingModeRefusesANameThatHoldsNoRegularFileAtOnce)
{
    TempDir dir;
    const std::string pipe = dir.Fifo("pipe");
    testsupport::FifoOpenGuard guard(pipe);
    std::filesystem::create_directory(dir.File("folder"));
    for (const std::string& path : {pipe, dir.File("folder"), std::string("/dev/null")}) {
        for (UINT flags : {FOM_WRITE, FOM_WRITE | FOM_APPEND, FOM_APPEND, FOM_READ | FOM_WRITE}) {
            SCOPED_TRACE(path + " " + std::to_string(flags));
            CKvFile file;
            EXPECT_FALSE(file.Open(path, {flags | FOM_BINARY, 0, 0}));
            EXPECT_FALSE(file.IsOpen());
            EXPECT_TRUE(file.Fail());
        }
    }
}

TEST(KvFileTest, ReadingRefusesAPipeOrADeviceAtOnceAndOpensAFolderWhoseReadsFail)
{
    TempDir dir;
    const std::string pipe = dir.Fifo("pipe");
    testsupport::FifoOpenGuard guard(pipe);
    // /dev/zero has no end, so a reader that accepted it could go on for ever.
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        CKvFile file;
        EXPECT_FALSE(file.Open(path, {FOM_READ | FOM_BINARY, 0, 0}));
        EXPECT_FALSE(file.IsOpen());
    }
    std::filesystem::create_directory(dir.File("folder"));
    CKvFile folder;
    // POSIX lets a folder be opened read-only and fails the read itself, so the failure surfaces
    // as a count of 0 and not at the open.
    ASSERT_TRUE(folder.Open(dir.File("folder"), {FOM_READ | FOM_BINARY, 0, 0}));
    char c;
    EXPECT_EQ(folder.Read(&c, 1), 0);
}

TEST(KvFileTest, WriteAfterAFailedStateReturnsFalseOnceWithoutWriting)
{
    TempDir dir;
    CKvFile file;
    // With append added, read and write create the missing file; without it the same open fails,
    // as the table in the first test shows.
    ASSERT_TRUE(file.Open(dir.File("f"), {FOM_READ | FOM_WRITE | FOM_APPEND, 0, 0}));
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0);
    EXPECT_TRUE(file.IsEof());
    EXPECT_TRUE(file.Fail());
    // The failed state costs exactly one write: this call drops its text and clears the state, so
    // the next one goes through and the file holds "kept" alone.
    EXPECT_FALSE(WriteText(file, "lost"));
    EXPECT_FALSE(file.Fail());
    EXPECT_TRUE(WriteText(file, "kept"));
    EXPECT_EQ(dir.Read("f"), "kept");
    EXPECT_FALSE(file.Write("x", -1));
}

TEST(KvFileTest, ReaderAtTheEndGetsWhatTheWriterAppendsLater)
{
    TempDir dir;
    CKvFile writer, reader;
    ASSERT_TRUE(writer.Open(dir.File("f"), WRITE_MODE));
    ASSERT_TRUE(WriteText(writer, "0123456789"));
    ASSERT_TRUE(reader.Open(dir.File("f"), READ_MODE));
    EXPECT_EQ(ReadText(reader, 20), "0123456789");
    EXPECT_TRUE(reader.IsEof());
    ASSERT_TRUE(WriteText(writer, "abcde"));
    // The reader had already met the end and set IsEof; the next read has to look at the file
    // again and not trust that state.
    EXPECT_EQ(ReadText(reader, 20), "abcde");

    // Large blocks, bigger than any read-ahead, come through whole.
    std::string big(300'000, '\0');
    // i * 7 alone repeats every 256 bytes, so a block taken from a wrong offset could still match.
    // The i / 251 term shifts the pattern: byte 0 is 0, but byte 65,536 is 261 mod 256 = 5.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 251);
    ASSERT_TRUE(WriteText(writer, big));
    // The small reads leave the position at odd places between the large ones. After 1000 +
    // 200,000 + 7 bytes, 98,993 remain, so the last read comes back short.
    std::string back = ReadText(reader, 1000);
    back += ReadText(reader, 200'000);
    back += ReadText(reader, 7);
    back += ReadText(reader, 200'000);
    EXPECT_EQ(back, big);
}

TEST(KvFileTest, SeeksStopAtTheEndsOfTheFile)
{
    TempDir dir;
    dir.Write("f", std::string(100, 'x'));
    CKvFile file;
    ASSERT_TRUE(file.Open(dir.File("f"), READ_MODE));
    struct Step {
        enum { REL, TO, FROM_END } kind;
        std::int64_t n;
        bool ok;
        std::int64_t pos;
    };
    // Each step starts where the one before ended, so the order matters. A relative seek past an
    // end returns false but moves to that end: from 40, -41 stops at 0. SeekTo(-1) and
    // SeekFromEnd(101) fail and leave the position at 100, where it was.
    const Step steps[] = {
        {Step::REL, 50, true, 50},      {Step::REL, 50, true, 100},     {Step::REL, 1, false, 100},
        {Step::REL, -60, true, 40},     {Step::REL, -41, false, 0},     {Step::REL, 101, false, 100},
        {Step::TO, -1, false, 100},     {Step::TO, 30, true, 30},       {Step::FROM_END, 10, true, 90},
        {Step::FROM_END, 0, true, 100}, {Step::FROM_END, -1, false, 100}, {Step::FROM_END, 101, false, 100},
    };
    int i = 0;
    for (const Step& s : steps) {
        bool ok = false;
        switch (s.kind) {
        case Step::REL: ok = file.Seek(s.n); break;
        case Step::TO: ok = file.SeekTo(s.n); break;
        case Step::FROM_END: ok = file.SeekFromEnd(s.n); break;
        }
        EXPECT_EQ(ok, s.ok) << "step " << i;
        EXPECT_EQ(file.Tell(), s.pos) << "step " << i;
        ++i;
    }
    file.SeekTo(90);
    EXPECT_EQ(ReadText(file, 20).size(), 10u);
}

TEST(KvFileTest, SeekToInsideOrOutsideTheReadAheadReadsTheFileAsItIs)
{
    TempDir dir;
    std::string bytes(200'000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    CKvFile writer, reader;
    ASSERT_TRUE(writer.Open(dir.File("f"), WRITE_MODE));
    ASSERT_TRUE(WriteText(writer, bytes));
    ASSERT_TRUE(reader.Open(dir.File("f"), READ_MODE));
    EXPECT_EQ(ReadText(reader, 10), bytes.substr(0, 10));
    // Back and forth inside the first read-ahead, across its end, beyond it
    // and back before it.
    for (const std::int64_t at : {5, 0, 65'534, 65'535, 65'536, 70'000, 3, 131'071, 199'997, 9}) {
        ASSERT_TRUE(reader.SeekTo(at));
        EXPECT_EQ(ReadText(reader, 3), bytes.substr(static_cast<size_t>(at), 3)) << at;
        // Tell has to give the place of the next byte the caller gets, not how far the read-ahead
        // has come in the file.
        EXPECT_EQ(reader.Tell(), at + 3);
    }
    // A read-ahead that ended at the end of the file: what was appended since
    // follows a seek back into it.
    ASSERT_TRUE(reader.SeekTo(199'990));
    EXPECT_EQ(ReadText(reader, 20), bytes.substr(199'990));
    ASSERT_TRUE(WriteText(writer, "tail"));
    ASSERT_TRUE(reader.SeekTo(199'998));
    // Two old bytes and four new ones come back; a read-ahead taken as complete would give just
    // the two.
    EXPECT_EQ(ReadText(reader, 10), bytes.substr(199'998) + "tail");
}

TEST(KvFileTest, FlushMakesLaterWritesAppendAndFollowsTheName)
{
    // Frozen: the writes come too fast for the writer to look at its name.
    testsupport::FakeClock clock;
    TempDir dir;
    CKvFile writer, other;
    ASSERT_TRUE(writer.Open(dir.File("f"), WRITE_MODE));
    ASSERT_TRUE(WriteText(writer, "abc"));
    // Without append mode after the flush, "def" would go to offset 3 and overwrite the "XYZ" the
    // other writer put there.
    ASSERT_TRUE(writer.Flush());
    ASSERT_TRUE(other.Open(dir.File("f"), APPEND_MODE));
    ASSERT_TRUE(WriteText(other, "XYZ"));
    ASSERT_TRUE(WriteText(writer, "def"));
    EXPECT_EQ(dir.Read("f"), "abcXYZdef");

    // A file removed under the writer is created again at the next flush,
    // which fails for the record it was last seen without.
    std::filesystem::remove(dir.File("f"));
    EXPECT_FALSE(writer.Flush());
    ASSERT_TRUE(WriteText(writer, "ghi"));
    EXPECT_EQ(dir.Read("f"), "ghi");
    // The size is that of the file created anew, 3 bytes, not of the removed one with 9.
    EXPECT_EQ(writer.GetFileSize(), 3);
    EXPECT_EQ(testsupport::TakeResumedRecords(writer), 1);

    CKvFile missing;
    missing.Open(dir.File("none"), READ_MODE);
    // An object whose open failed still answers: size 0 and position -1.
    EXPECT_EQ(missing.GetFileSize(), 0);
    EXPECT_EQ(missing.Tell(), -1);
}
