/*
 * Exercises the option file functions from outside: each test puts bytes into a temporary folder,
 * calls the profile reads or writes, and compares the value, the return code or the bytes left in
 * the file. Two tables of cases drive one parameterised test for reading and one for writing, and
 * the single tests cover encodings, cutting, integers, refusals, replacement of the file and
 * threads. Most reads go through one helper that also checks the returned length. The tests share
 * nothing here but constant texts, so their order does not matter.
 */
#include "platform/Ini.h"

#include "tests/support/TempFiles.h"
#include "tests/support/WindowsIniFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempDir;
using testsupport::Utf16LeBytes;
using testsupport::WindowsIniFiles;

namespace {

// An option file as a Windows program leaves it: CR LF, hand edits with
// blanks and quotes, comments, a repeated key and a repeated section.
const char* const kWindowsFile =
    "; Ostrel options\r\n"
    "[Communication]\r\n"
    "AdcpComPort=COM1\r\n"
    "  BaudRate  =  9600  \r\n"
    "Parity = \"NOPARITY\"\r\n"
    "Quoted='single'\r\n"
    "HalfQuoted=\"open\r\n"
    "Inner=a \"b\" c\r\n"
    "Trailing=value ; not a comment\r\n"
    ";Commented=yes\r\n"
    "  ;Indented=yes\r\n"
    "=value of the empty key\r\n"
    "Empty=\r\n"
    "Dup=first\r\n"
    "DUP=second\r\n"
    "No equals sign\r\n"
    "\r\n"
    "[ Display ]\r\n"
    "AdcpComPort=COM9\r\n"
    "Mixed.Case=Yes\r\n"
    "[communication]\r\n"
    "Later=hidden\r\n";

// The last line has no line end, so reading Seconds as 300 shows that a line cut off by the end of
// the file still counts. The blank after /data/survey has to be trimmed.
const char* const kLfFile =
    "[Recording]\n"
    "Path = /data/survey \n"
    "\n"
    "[Averaging]\n"
    "Seconds=300";

// The returned count must equal the length of the text before the terminator, so every read
// through this helper checks the return value as well. The default size of 256 leaves room for 255
// bytes of text.
std::string Read(const char* section, const char* key, const char* def, const std::string& file, DWORD size = 256)
{
    // Filled with a nonzero byte, so a terminator inside the buffer can only have been written by
    // the call.
    std::vector<char> buffer(size + 1, '#');
    const DWORD n = GetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
    EXPECT_EQ(n, std::string(buffer.data()).size());
    return buffer.data();
}

// An expected "<default>" stands for a key that is not found, an expected "" for a key that is
// found with nothing after its equals sign.
struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesTheValueAWindowsReaderGives)
{
    TempDir dir;
    dir.Write("win.ini", kWindowsFile);
    dir.Write("lf.ini", kLfFile);
    const ReadCase& c = GetParam();
    EXPECT_EQ(Read(c.section, c.key, "<default>", dir.File(c.file)), c.expected)
        << "[" << c.section << "] " << c.key;
}

// Names match in any case and with outer blanks trimmed. Quotes go only as a pair around the whole
// value: "NOPARITY" loses them, while "open and a "b" c keep theirs. The first of repeated names
// wins, for keys (Dup gives first) and for sections, so Later under the second [communication] is
// not found. A semicolon makes a comment only at the start of a line, after blanks if there are
// some; later in a line it belongs to the value.
INSTANTIATE_TEST_SUITE_P(
    Conformance, IniRead,
    ::testing::Values(ReadCase{"win.ini", "Communication", "AdcpComPort", "COM1"},
                      ReadCase{"win.ini", "COMMUNICATION", "adcpcomport", "COM1"},
                      ReadCase{"win.ini", "Communication", "BaudRate", "9600"},
                      ReadCase{"win.ini", "Communication", "Parity", "NOPARITY"},
                      ReadCase{"win.ini", "Communication", "Quoted", "single"},
                      ReadCase{"win.ini", "Communication", "HalfQuoted", "\"open"},
                      ReadCase{"win.ini", "Communication", "Inner", "a \"b\" c"},
                      ReadCase{"win.ini", "Communication", "Trailing", "value ; not a comment"},
                      ReadCase{"win.ini", "Communication", ";Commented", "<default>"},
                      ReadCase{"win.ini", "Communication", "Commented", "<default>"},
                      ReadCase{"win.ini", "Communication", ";Indented", "<default>"},
                      ReadCase{"win.ini", "Communication", "", "value of the empty key"},
                      ReadCase{"win.ini", "Communication", "Empty", ""},
                      ReadCase{"win.ini", "Communication", "Dup", "first"},
                      ReadCase{"win.ini", "Communication", "No equals sign", "<default>"},
                      ReadCase{"win.ini", "Communication", "Later", "<default>"},
                      ReadCase{"win.ini", "Display", "AdcpComPort", "COM9"},
                      ReadCase{"win.ini", "display", "MIXED.CASE", "Yes"},
                      ReadCase{"win.ini", " Display ", " AdcpComPort ", "COM9"},
                      ReadCase{"win.ini", "Navigation", "AdcpComPort", "<default>"},
                      ReadCase{"lf.ini", "Recording", "Path", "/data/survey"},
                      ReadCase{"lf.ini", "Averaging", "Seconds", "300"},
                      ReadCase{"missing.ini", "Recording", "Path", "<default>"}));

TEST(IniTest, ReadsAnOptionFileInEveryFormWindowsLeavesItIn)
{
    TempDir dir;
    // One set of expected values serves all forms, and the trace names the form that failed.
    for (const auto& form : WindowsIniFiles()) {
        SCOPED_TRACE(form.name);
        const std::string file = dir.Write("windows.ini", form.bytes);
        EXPECT_EQ(Read("File Name Components", "DeploymentName", "", file), testsupport::WINDOWS_INI_DEPLOYMENT_NAME);
        EXPECT_EQ(Read("File Name Components", "FileRecordPath", "", file), testsupport::WINDOWS_INI_RECORD_PATH);
        EXPECT_EQ(Read("ADCP Setup Options", "ADCPTimeBetweenEnsembles", "", file),
                  testsupport::WINDOWS_INI_TIME_BETWEEN_ENSEMBLES);
        EXPECT_EQ(Read("ADCP Port Setup", "AdcpComPortName", "", file), testsupport::WINDOWS_INI_ADCP_PORT);
        // Exactly one entry: neither the encoding nor the line ends of a form may split this
        // section's line or add keys to it.
        EXPECT_EQ(GetPrivateProfileEntries(file, "ADCP Port Setup").size(), 1u);
    }
}

TEST(IniTest, WritesKeepUtf16AndLoneCrAndTurnCodePageFilesIntoUtf8)
{
    TempDir dir;
    // UTF-16 stays UTF-16, with its mark; the value written reads back.
    std::string file = dir.Write("unicode.ini", Utf16LeBytes(u"[S]\r\nName=\u00D8resund\r\n"));
    // Callers pass and get UTF-8 whatever the file holds: C3 86 is U+00C6, which the file must
    // store as one UTF-16 unit.
    EXPECT_TRUE(WritePrivateProfileString("S", "Name", "\xC3\x86gir", file.c_str()));
    // One call writes both settings. Number goes to the end of the existing [S], while [T] is
    // missing and is added at the end of the file.
    EXPECT_TRUE(WritePrivateProfileStrings({{"S", "Number", "3"}, {"T", "Cost", "\xE2\x82\xAC 5"}}, file.c_str()));
    EXPECT_EQ(dir.Read("unicode.ini"),
              Utf16LeBytes(u"[S]\r\nName=\u00C6gir\r\nNumber=3\r\n[T]\r\nCost=\u20AC 5\r\n"));
    EXPECT_EQ(Read("S", "Name", "", file), "\xC3\x86gir");

    // The code page is read as such and the whole file written as UTF-8.
    file = dir.Write("codepage.ini", "; \x80 price\r\n[S]\r\nName=\xD8resund\r\n");
    // D8 followed by a plain letter is not valid UTF-8, so the file is taken to be in the Windows
    // code page, where D8 is U+00D8, in UTF-8 C3 98.
    EXPECT_EQ(Read("S", "Name", "", file), "\xC3\x98resund");
    EXPECT_TRUE(WritePrivateProfileString("S", "Number", "3", file.c_str()));
    // Lines the write does not name change their bytes too, since one file cannot mix two
    // encodings. The 80 in the comment becomes the euro sign, its meaning in Windows-1252; in
    // Latin-1 it would be a control character.
    EXPECT_EQ(dir.Read("codepage.ini"), "; \xE2\x82\xAC price\r\n[S]\r\nName=\xC3\x98resund\r\nNumber=3\r\n");

    // Lone CR ends the new lines too.
    file = dir.Write("mac.ini", "[S]\rName=x\r");
    EXPECT_TRUE(WritePrivateProfileString("S", "Number", "3", file.c_str()));
    EXPECT_EQ(dir.Read("mac.ini"), "[S]\rName=x\rNumber=3\r");
}

TEST(IniTest, CutsLongValuesToTheBufferAtAWholeCharacter)
{
    TempDir dir;
    const std::string longValue(300, 'x');
    // 128 two-byte letters: the 255th byte is the first half of the last one.
    std::string letters;
    for (int i = 0; i < 128; ++i)
        letters += "\xC3\xB8";
    const std::string file = dir.Write("long.ini", "[S]\r\nLong=" + longValue + "\r\nLetters=" + letters + "\r\n");

    // A buffer of 256 holds 255 bytes and the terminator, so 45 of the 300 are dropped.
    EXPECT_EQ(Read("S", "Long", "", file), std::string(255, 'x'));
    // The letters take 256 bytes. 255 would fit but end in half a letter, so the cut falls back to
    // 254 bytes, which is 127 whole letters.
    EXPECT_EQ(Read("S", "Letters", "", file), letters.substr(0, 254));
    // A buffer of one byte has room for the terminator alone.
    EXPECT_EQ(Read("S", "Long", "", file, 1), "");
    // This read returns a string and has no buffer to fit, so the value comes back whole.
    EXPECT_EQ(GetPrivateProfileValue(file, "S", "Long"), longValue);
    char untouched = '#';
    // With size 0 not even a terminator may be written, because the caller owns no byte there.
    EXPECT_EQ(GetPrivateProfileString("S", "Long", "", &untouched, 0, file.c_str()), 0u);
    EXPECT_EQ(untouched, '#');
}

TEST(IniTest, DefaultLosesTrailingBlanksAndNullMeansEmpty)
{
    TempDir dir;
    // A default keeps its leading blanks and loses only the trailing ones, unlike a value from a
    // file, which is trimmed at both ends.
    EXPECT_EQ(Read("S", "K", "  C:\\  ", dir.File("none.ini")), "  C:\\");
    EXPECT_EQ(Read("S", "K", nullptr, dir.File("none.ini")), "");
    EXPECT_EQ(Read(nullptr, "K", "d", dir.File("none.ini")), "d");
}

TEST(IniTest, ReadsIntegersAsTheProfileIntegerReadDoes)
{
    TempDir dir;
    const std::string file = dir.Write("int.ini",
                                       "[S]\n"
                                       "Plain=42\n"
                                       "Negative=-10\n"
                                       "Unsigned=4294967286\n"
                                       "Plus=+7\n"
                                       "Suffix=12abc\n"
                                       "Text=abc\n"
                                       "Empty=\n"
                                       "Huge=4294967297\n"
                                       "Quoted=\"15\"\n");
    struct Case {
        const char* key;
        UINT expected;
    };
    // The result is unsigned and wraps at 2^32: -10 gives 4294967296 - 10 = 4294967286, and
    // 4294967297 gives 1. Digits are read up to the first other character, so 12abc gives 12 and
    // abc gives 0, not the default. The default comes back only for a missing key or an empty
    // value. Quotes are taken off first, so "15" gives 15.
    for (const Case& c : {Case{"Plain", 42}, Case{"Negative", 4294967286u}, Case{"Unsigned", 4294967286u},
                          Case{"Plus", 7}, Case{"Suffix", 12}, Case{"Text", 0}, Case{"Empty", 99},
                          Case{"Huge", 1}, Case{"Quoted", 15}, Case{"Missing", 99}})
        EXPECT_EQ(GetPrivateProfileInt("S", c.key, 99, file.c_str()), c.expected) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("S", "Plain", 99, dir.File("none.ini").c_str()), 99u);
}

// A null value deletes the key and a null key deletes the section. The name becomes part of the
// test's name, so it must be unique in the table and made of letters, digits or underscores.
struct WriteCase {
    const char* name;
    const char* before; // null: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

// The whole text is compared, so comments, blank lines and odd spacing that the write does not
// name must survive byte for byte. The call must also report success when it deletes from a file
// that does not exist.
TEST_P(IniWrite, ChangesOnlyWhatTheWriteNames)
{
    TempDir dir;
    const WriteCase& c = GetParam();
    const std::string file = c.before ? dir.Write("opt.ini", c.before) : dir.File("opt.ini");
    EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
    EXPECT_EQ(dir.Read("opt.ini"), c.after);
}

// The blank line and the comment between the two sections show where a new key is put and what
// stays when a section is deleted.
const char* const kSmallCrLf =
    "; options\r\n"
    "[Communication]\r\n"
    "  BaudRate  =  9600  \r\n"
    "Parity=\"NOPARITY\"\r\n"
    "\r\n"
    "; the display\r\n"
    "[Display]\r\n"
    "Units=0\r\n";

// A replaced value keeps the text up to it as it was, so "  BaudRate  =  " stays and only the
// blanks after 9600 go. A new key follows the last key of its section, before the blank line and
// comment there. Deleting a section takes its header and keys but leaves that blank line and
// comment. A write to a repeated key changes the first copy, a deletion removes them all. A last
// line without an end gets one before z=3 is added, and a new file uses LF.
INSTANTIATE_TEST_SUITE_P(
    Conformance, IniWrite,
    ::testing::Values(
        WriteCase{"ReplacesInPlace", kSmallCrLf, "communication", "BAUDRATE", "19200",
                  "; options\r\n[Communication]\r\n  BaudRate  =  19200\r\nParity=\"NOPARITY\"\r\n\r\n"
                  "; the display\r\n[Display]\r\nUnits=0\r\n"},
        WriteCase{"AppendsKeyToItsSection", kSmallCrLf, "Communication", "StopBits", "1",
                  "; options\r\n[Communication]\r\n  BaudRate  =  9600  \r\nParity=\"NOPARITY\"\r\nStopBits=1\r\n\r\n"
                  "; the display\r\n[Display]\r\nUnits=0\r\n"},
        WriteCase{"AppendsSectionAtTheEnd", kSmallCrLf, "Wnd State MainFrame", "Top", "10",
                  "; options\r\n[Communication]\r\n  BaudRate  =  9600  \r\nParity=\"NOPARITY\"\r\n\r\n"
                  "; the display\r\n[Display]\r\nUnits=0\r\n[Wnd State MainFrame]\r\nTop=10\r\n"},
        WriteCase{"DeletesKeyForNullValue", kSmallCrLf, "Communication", "Parity", nullptr,
                  "; options\r\n[Communication]\r\n  BaudRate  =  9600  \r\n\r\n"
                  "; the display\r\n[Display]\r\nUnits=0\r\n"},
        WriteCase{"DeletesSectionForNullKey", kSmallCrLf, "Communication", nullptr, nullptr,
                  "; options\r\n\r\n; the display\r\n[Display]\r\nUnits=0\r\n"},
        WriteCase{"WritesTheEmptyKey", kSmallCrLf, "Display", "", "v",
                  "; options\r\n[Communication]\r\n  BaudRate  =  9600  \r\nParity=\"NOPARITY\"\r\n\r\n"
                  "; the display\r\n[Display]\r\nUnits=0\r\n=v\r\n"},
        WriteCase{"KeepsLfAndEndsALastLine", "[A]\nx=1\n[B]\ny=2", "B", "z", "3", "[A]\nx=1\n[B]\ny=2\nz=3\n"},
        WriteCase{"AddsKeyToEmptySection", "[A]\n[B]\ny=2\n", "a", "x", "1", "[A]\nx=1\n[B]\ny=2\n"},
        WriteCase{"CreatesAMissingFile", nullptr, "S", "k", "v", "[S]\nk=v\n"},
        WriteCase{"DeletingFromAMissingFileCreatesNothing", nullptr, "S", "k", nullptr, ""},
        WriteCase{"TrimsNames", "[S]\nk=1\n", " S ", " k ", "2", "[S]\nk=2\n"},
        WriteCase{"ReplacesTheFirstOfRepeatedKeys", "[S]\nk=1\nK=2\n", "S", "k", "3", "[S]\nk=3\nK=2\n"},
        WriteCase{"DeletesEveryCopyOfAKey", "[S]\nk=1\nK=2\nj=0\n", "S", "k", nullptr, "[S]\nj=0\n"},
        WriteCase{"KeepsAByteOrderMark", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "s", "k", "2", "\xEF\xBB\xBF[S]\r\nk=2\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(IniTest, RefusesWritesThatWouldBreakTheFile)
{
    TempDir dir;
    const std::string before = "[S]\nk=1\n";
    const std::string file = dir.Write("opt.ini", before);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each of these would read back as something else: "S]" closes the header early, "a=b" is
    // split at its first equals sign, "[T]" looks like a section and ";c" like a comment. A line
    // break in a value starts a new line, so "1\n[T]\nx=2" would add a section; a lone CR counts
    // as a break as well.
    for (const Case& c : {Case{nullptr, "k", "v"}, Case{"S]", "k", "v"}, Case{"S\n[T", "k", "v"},
                          Case{"S", "a=b", "v"}, Case{"S", "[T]", "v"}, Case{"S", ";c", "v"},
                          Case{"S", "k", "1\n[T]\nx=2"}, Case{"S", "k", "1\r"}})
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()))
            << (c.section ? c.section : "(null)") << " " << c.key;
    EXPECT_EQ(dir.Read("opt.ini"), before);
    // The folders above the file do not exist, which the write must report as a failure, as it
    // must a null file name.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir.File("no/such/folder.ini").c_str()));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", nullptr));
}

// Renaming a new file over an old one needs rights to the folder only, so the write has to respect
// the file's own mode or it would succeed here.
TEST(IniTest, RefusesToReplaceAReadOnlyFile)
{
    // Mode bits do not hold root back, so the result would say nothing about them.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TempDir dir;
    const std::string file = dir.Write("ro.ini", "[S]\nk=1\n");
    chmod(file.c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", file.c_str()));
    EXPECT_EQ(dir.Read("ro.ini"), "[S]\nk=1\n");
}

TEST(IniTest, WriteReplacesTheFileWholeAndKeepsItsMode)
{
    TempDir dir;
    const std::string file = dir.Write("opt.ini", "[S]\nk=1\n");
    chmod(file.c_str(), 0640);
    // A reader that opened the old file keeps reading the old file whole.
    const int reader = open(file.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "2", file.c_str()));
    char old[16] = {};
    // The text is 8 bytes, 4 for each line. The open descriptor still refers to the old file; had
    // the write changed that file in place, k=2 would be read here. Reading at most 15 of the 16
    // zeroed bytes keeps a terminator for the comparison below.
    EXPECT_EQ(read(reader, old, sizeof old - 1), 8);
    close(reader);
    EXPECT_STREQ(old, "[S]\nk=1\n");

    EXPECT_EQ(dir.Read("opt.ini"), "[S]\nk=2\n");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The replacement is a new file, so the mode of the old one has to be carried over to it. The
    // mask leaves out the bits for the file type.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// Renaming onto the link's own name would turn it into a plain file and leave real.ini at k=1, so
// the write has to follow the link to its target first.
TEST(IniTest, WriteThroughASymbolicLinkKeepsTheLink)
{
    TempDir dir;
    const std::string target = dir.Write("real.ini", "[S]\nk=1\n");
    const std::string link = dir.File("link.ini");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "2", link.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(dir.Read("real.ini"), "[S]\nk=2\n");
}

TEST(IniTest, SeesChangesMadeByOtherPrograms)
{
    TempDir dir;
    const std::string file = dir.Write("opt.ini", "[S]\nk=1\n");
    EXPECT_EQ(Read("S", "k", "", file), "1");
    // This write adds j=5 and brings the file to 13 bytes less one, the same 12 as the text put
    // there next, so its size cannot give the change away.
    EXPECT_TRUE(WritePrivateProfileString("S", "j", "5", file.c_str()));
    // Rewritten in place, same size, at once: the cache must not hide it.
    dir.Write("opt.ini", "[S]\nk=2\nj=6\n");
    EXPECT_EQ(Read("S", "k", "", file), "2");
    EXPECT_EQ(Read("S", "j", "", file), "6");
    std::filesystem::remove(file);
    // Once the file is gone its cached text must not answer either, so the default comes back.
    EXPECT_EQ(Read("S", "k", "gone", file), "gone");
}

// A write reads the file, changes the text and replaces the whole. Two writers that start from the
// same text would each drop the other's key, so the writes must take turns. The file does not
// exist at first, so its creation is contested too.
TEST(IniTest, ConcurrentWritersLoseNoKey)
{
    TempDir dir;
    const std::string file = dir.File("opt.ini");
    std::vector<std::thread> writers;
    // The thread number is captured by value because the loop goes on changing it; the rest may be
    // captured by reference, as the threads are joined before it goes away.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const std::string key = "K" + std::to_string(t) + "_" + std::to_string(i);
                WritePrivateProfileString("S", key.c_str(), std::to_string(i).c_str(), file.c_str());
            }
        });
    for (auto& w : writers)
        w.join();
    // 4 threads with 25 distinct keys each make 100; one lost update would show as a lower count.
    EXPECT_EQ(GetPrivateProfileEntries(file, "S").size(), 100u);
    EXPECT_EQ(GetPrivateProfileInt("S", "K3_24", -1, file.c_str()), 24u);
}

TEST(IniTest, ListsEntriesOfASectionInFileOrder)
{
    TempDir dir;
    const std::string file = dir.Write("ports.ini",
                                       "[Serial Ports]\r\n"
                                       "COM7 = /dev/ttyUSB0\r\n"
                                       "; COM9=/dev/null\r\n"
                                       "com8=\"/dev/pts/3\"\r\n"
                                       "COM7=/dev/ttyS9\r\n"
                                       "[Other]\r\n"
                                       "COM1=/dev/ttyS0\r\n");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Names keep the spelling of the file (com8), values lose blanks and quotes, and commented
    // lines are left out. A repeated key is listed once with its first value, so ttyS9 does not
    // appear.
    EXPECT_EQ(GetPrivateProfileEntries(file, "serial ports"), (Entries{{"COM7", "/dev/ttyUSB0"}, {"com8", "/dev/pts/3"}}));
    EXPECT_TRUE(GetPrivateProfileEntries(file, "Missing").empty());
    EXPECT_TRUE(GetPrivateProfileEntries(dir.File("none.ini"), "Serial Ports").empty());
}

} // namespace
