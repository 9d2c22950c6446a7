/*
 * Follows sequences of numbered files in a temporary folder, both as a reader that waits for more
 * data and as a writer that moves on when told to. SequenceName builds the names for the class
 * under test, and FileOf spells the same names as plain text, so a test can create, block or check
 * a file by itself. Append plays the writer through its own CKvFile while the reader stays open.
 * IsReady may itself move the reader to the next file, so the tests call it before a read that
 * should cross a file's end.
 */
#include "core/SequencingFile.h"

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testsupport::TempDir;

namespace {

CDeployFileName SequenceName(const TempDir& dir, int deployment, int sequence)
{
    DeployFileNameParts parts;
    parts.directory = dir.Dir();
    parts.name = "Survey";
    parts.extension = "ENR";
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = deployment;
    parts.sequenceNumber = sequence;
    return CDeployFileName(parts);
}

std::string FileOf(int deployment, int sequence)
{
    char name[64];
    // Three digits of deployment and six of sequence, so (7, 0) gives "Survey007_000000.ENR". This
    // must agree with what CDeployFileName builds, or the tests would prepare files that the
    // reader never looks for.
    std::snprintf(name, sizeof name, "Survey%03d_%06d.ENR", deployment, sequence);
    return name;
}

bool WriteText(CKvFile& file, const std::string& text)
{
    return file.Write(text.data(), static_cast<int>(text.size()));
}

std::string ReadText(CKvFile& file, int count)
{
    std::string text(count, '\0');
    // Cutting the text to the count that Read returns lets a test ask for 100 bytes and compare
    // with just the 40 that were there.
    text.resize(file.Read(text.data(), count));
    return text;
}

void Append(const TempDir& dir, const std::string& name, const std::string& text)
{
    CKvFile f;
    // A failed ASSERT returns from Append only; the calling test is marked as failed but runs on.
    ASSERT_TRUE(f.Open(dir.File(name), {FOM_WRITE | FOM_APPEND, 0, 0}));
    ASSERT_TRUE(WriteText(f, text));
}

// The last value is the maximum file size: 100 bytes, which a test below fills exactly.
constexpr FileOpenMode READ_MODE{FOM_READ | FOM_BINARY, 0, 100};
constexpr FileOpenMode WRITE_MODE{FOM_WRITE | FOM_BINARY, 0, 100};

} // namespace

TEST(SequencingFileTest, ReaderWaitsAtTheEndUntilTheWriterGoesOn)
{
    TempDir dir;
    Append(dir, FileOf(7, 0), std::string(40, 'a'));
    CSequencingFile reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir, 7, 0), READ_MODE, true));
    ASSERT_TRUE(reader.IsReady());
    EXPECT_EQ(ReadText(reader, 100), std::string(40, 'a'));

    // With no more data and no file 1, the reader must stay open at offset 40, because the "bb"
    // appended next is read from there.
    EXPECT_FALSE(reader.IsReady());
    EXPECT_EQ(reader.Tell(), 40);
    Append(dir, FileOf(7, 0), "bb");
    ASSERT_TRUE(reader.IsReady());
    EXPECT_EQ(ReadText(reader, 100), "bb");

    Append(dir, FileOf(7, 1), "next");
    // File 0 is read to its end and file 1 now exists, so this call moves the reader on before any
    // read.
    ASSERT_TRUE(reader.IsReady());
    EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 1);
    EXPECT_EQ(ReadText(reader, 100), "next");
}

TEST(SequencingFileTest, ReaderAtTheMaximumSizeNeverSkipsWhatComesLater)
{
    TempDir dir;
    Append(dir, FileOf(7, 0), std::string(100, 'a'));
    CSequencingFile reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir, 7, 0), READ_MODE, true));
    EXPECT_EQ(ReadText(reader, 100).size(), 100u);
    // The file has reached its maximum of 100 bytes, but size alone must not make the reader
    // leave: there is no file 1 yet, and file 0 may still grow.
    EXPECT_FALSE(reader.IsReady());
    EXPECT_EQ(reader.Tell(), 100);
    // The writer's last record may take the file past the maximum.
    Append(dir, FileOf(7, 0), "tail");
    // The tail and the next file are both there before the reader looks again. It has to give the
    // rest of file 0 first and move only at the following IsReady.
    Append(dir, FileOf(7, 1), "next");
    ASSERT_TRUE(reader.IsReady());
    EXPECT_EQ(ReadText(reader, 100), "tail");
    ASSERT_TRUE(reader.IsReady());
    EXPECT_EQ(ReadText(reader, 100), "next");

    // A failed move leaves a reader exactly where it was, not at the end.
    ASSERT_TRUE(reader.SeekTo(1));
    // There is no file 2, so the move fails; reading on from offset 1 of "next" then gives "ext".
    EXPECT_FALSE(reader.OpenNextFile(false));
    EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 1);
    EXPECT_EQ(reader.Tell(), 1);
    EXPECT_EQ(ReadText(reader, 100), "ext");
}

TEST(SequencingFileTest, ReaderGivesUpWhenItsFileIsGone)
{
    TempDir dir;
    Append(dir, FileOf(7, 0), "abc");
    CSequencingFile reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir, 7, 0), READ_MODE, true));
    std::filesystem::remove(dir.File(FileOf(7, 0)));
    // None of "abc" has been read, yet the reader reports nothing ready once the name is gone from
    // the folder.
    EXPECT_FALSE(reader.IsReady());

    CSequencingFile unopened;
    EXPECT_FALSE(unopened.OpenSequence(SequenceName(dir, 8, 0), READ_MODE, true));
    EXPECT_FALSE(unopened.IsReady());
    // The failed open has kept the name, so IsReady finds the file when it appears, without a
    // second OpenSequence.
    Append(dir, FileOf(8, 0), "late");
    EXPECT_TRUE(unopened.IsReady());
    EXPECT_EQ(ReadText(unopened, 10), "late");
}

TEST(SequencingFileTest, WriterMovesToTheNextDeploymentAfterTheLastSequenceNumber)
{
    TempDir dir;
    CSequencingFile writer;
    ASSERT_TRUE(writer.OpenSequence(SequenceName(dir, 7, 999999), WRITE_MODE, true));
    // 999999 is the last number that fits six digits, so the sequence goes on at deployment 8,
    // number 0.
    ASSERT_TRUE(writer.OpenNextFile(false));
    EXPECT_EQ(writer.GetDeployFileName().GetDeploymentNumber(), 8);
    EXPECT_EQ(writer.GetDeployFileName().GetSequenceNumber(), 0);
    ASSERT_TRUE(WriteText(writer, "x"));
    EXPECT_EQ(dir.Read(FileOf(8, 0)), "x");

    CSequencingFile last;
    ASSERT_TRUE(last.OpenSequence(SequenceName(dir, 999, 999999), WRITE_MODE, true));
    // Deployment 999 with sequence 999999 has no successor. The move is refused before the current
    // file is given up, so writing can go on in it.
    EXPECT_FALSE(last.OpenNextFile(false));
    EXPECT_TRUE(last.IsOpen());
    EXPECT_EQ(last.GetName(), dir.File(FileOf(999, 999999)));
    ASSERT_TRUE(WriteText(last, "y"));
    EXPECT_EQ(dir.Read(FileOf(999, 999999)), "y");
}

TEST(SequencingFileTest, WriterThatCannotCreateTheNextFileStaysAndRetries)
{
    TempDir dir;
    // A folder of the next file's name makes creating it fail.
    std::filesystem::create_directory(dir.File(FileOf(7, 1)));
    CSequencingFile writer;
    ASSERT_TRUE(writer.OpenSequence(SequenceName(dir, 7, 0), WRITE_MODE, true));
    ASSERT_TRUE(WriteText(writer, "abc"));
    // Within one deployment number a failed move leaves the writer in its old file, and "def"
    // lands right behind "abc".
    EXPECT_FALSE(writer.OpenNextFile(false));
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_EQ(writer.GetDeployFileName().GetSequenceNumber(), 0);
    ASSERT_TRUE(WriteText(writer, "def"));
    EXPECT_EQ(dir.Read(FileOf(7, 0)), "abcdef");
    std::filesystem::remove(dir.File(FileOf(7, 1)));
    ASSERT_TRUE(writer.OpenNextFile(false));
    EXPECT_EQ(writer.GetName(), dir.File(FileOf(7, 1)));

    // After a failed move to a new deployment number no file stays open, but
    // the name is kept so that the move is tried again.
    std::filesystem::create_directory(dir.File(FileOf(8, 0)));
    CSequencingFile last;
    ASSERT_TRUE(last.OpenSequence(SequenceName(dir, 7, 999999), WRITE_MODE, true));
    EXPECT_FALSE(last.OpenNextFile(false));
    EXPECT_FALSE(last.IsOpen());
    EXPECT_EQ(last.GetDeployFileName().GetDeploymentNumber(), 7);
    EXPECT_EQ(last.GetDeployFileName().GetSequenceNumber(), 999999);
    std::filesystem::remove(dir.File(FileOf(8, 0)));
    EXPECT_TRUE(last.OpenNextFile(false));
    EXPECT_EQ(last.GetName(), dir.File(FileOf(8, 0)));
}

TEST(SequencingFileTest, SteppingBackStopsAtTheFirstSequenceNumber)
{
    TempDir dir;
    Append(dir, FileOf(7, 1), "one");
    Append(dir, FileOf(7, 3), "three");
    CSequencingFile reader;
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir, 7, 3), READ_MODE, true));
    // Offset 2 makes the outcome visible: a failed step back ends at offset 0, while a failed step
    // forward keeps the reader's place.
    ASSERT_TRUE(reader.SeekTo(2));
    // Sequence 2 is missing: back on 3, at its start.
    EXPECT_FALSE(reader.OpenNextFile(true));
    EXPECT_EQ(reader.GetDeployFileName().GetSequenceNumber(), 3);
    EXPECT_EQ(reader.Tell(), 0);

    EXPECT_FALSE(reader.OpenSequence(SequenceName(dir, 7, 2), READ_MODE, true));
    ASSERT_TRUE(reader.OpenSequence(SequenceName(dir, 7, 1), READ_MODE, true));
    // With 1 as the first number there is nothing to step back to. The refusal leaves file 1 open
    // at its start, so "one" can still be read whole.
    reader.SetFirstSequenceNumber(1);
    EXPECT_FALSE(reader.OpenNextFile(true));
    EXPECT_EQ(ReadText(reader, 10), "one");
}

TEST(SequencingFileTest, PlainOpenSwitchesRollOverOff)
{
    TempDir dir;
    Append(dir, "plain.bin", "abc");
    // A decoy: this is the name that follows deployment 0, sequence 0. With roll over off, neither
    // IsReady at the end of plain.bin nor OpenNextFile may go there.
    Append(dir, FileOf(0, 1), "other");
    CSequencingFile file;
    ASSERT_TRUE(file.Open(dir.File("plain.bin"), READ_MODE));
    EXPECT_FALSE(file.IsRollOver());
    EXPECT_EQ(file.GetName(), dir.File("plain.bin"));
    EXPECT_EQ(ReadText(file, 10), "abc");
    EXPECT_FALSE(file.IsReady());
    EXPECT_FALSE(file.OpenNextFile(false));
    EXPECT_EQ(file.GetName(), dir.File("plain.bin"));
}
