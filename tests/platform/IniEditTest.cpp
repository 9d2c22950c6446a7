// Writes that meet earlier writes of the same call or of the same section:
// the file must come out as a plain writer, which finds the sections and
// keys again before every write, leaves it.

#include "platform/Ini.h"

#include "tests/support/ReferenceIni.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

using testsupport::ApplyReferenceIniWrites;
using testsupport::ReferenceIniWrite;
using testsupport::TempDir;

namespace {

using Writes = std::vector<ReferenceIniWrite>;

// Text for failure messages, with line ends made visible and a missing value shown as (none),
// apart from an empty "".
std::string Describe(const std::optional<std::string>& before, const Writes& writes)
{
    std::ostringstream out;
    const auto quoted = [](const std::optional<std::string>& s) {
        std::string q = s ? "\"" + *s + "\"" : "(none)";
        // Each line end becomes two characters. The search goes on from the backslash just
        // written, which is no line end itself, so the loop moves forward.
        for (size_t at = 0; (at = q.find_first_of("\r\n", at)) != std::string::npos;)
            q.replace(at, 1, q[at] == '\r' ? "\\r" : "\\n");
        return q;
    };
    out << "before " << quoted(before) << "; writes";
    for (const ReferenceIniWrite& w : writes)
        out << " [" << w.section << "] " << quoted(w.key) << "=" << quoted(w.value) << ";";
    return out.str();
}

// A write without a key deletes its whole section.
bool DeletesASection(const Writes& writes)
{
    return std::any_of(writes.begin(), writes.end(), [](const ReferenceIniWrite& w) { return !w.key; });
}

// The writes in one call of WritePrivateProfileStrings, which has no way to
// name a section without a key.
void ExpectBatchGivesTheReferenceBytes(const std::optional<std::string>& before, const Writes& writes)
{
    // Guards the `*w.key` below, which needs a key in every write. The assertion leaves only this
    // function, not the calling test.
    ASSERT_FALSE(DeletesASection(writes));
    SCOPED_TRACE(Describe(before, writes));
    TempDir dir;
    // Without a text before, only the path is made, and the call has to start from a missing file.
    const std::string file = before ? dir.Write("batch.ini", *before) : dir.File("batch.ini");
    std::vector<PrivateProfileWrite> batch;
    for (const ReferenceIniWrite& w : writes)
        batch.push_back({w.section, *w.key, w.value});
    // The reference writer works on text alone, so a missing file counts as an empty one.
    const auto expected = ApplyReferenceIniWrites(before.value_or(""), writes);
    EXPECT_EQ(WritePrivateProfileStrings(batch, file.c_str()) != FALSE, expected.accepted);
    EXPECT_EQ(dir.Read("batch.ini"), expected.text);
}

// The writes one WritePrivateProfileString call each.
void ExpectSingleWritesGiveTheReferenceBytes(const std::optional<std::string>& before, const Writes& writes)
{
    SCOPED_TRACE(Describe(before, writes));
    TempDir dir;
    const std::string file = before ? dir.Write("single.ini", *before) : dir.File("single.ini");
    std::string expected = before.value_or("");
    for (const ReferenceIniWrite& w : writes) {
        // Each step goes on from the reference's own text, not from the file. A wrong write
        // therefore can't shift what is expected of the later ones and still shows in the final
        // comparison.
        const auto step = ApplyReferenceIniWrites(expected, {w});
        const BOOL result = WritePrivateProfileString(w.section.c_str(), w.key ? w.key->c_str() : nullptr,
                                                      w.value ? w.value->c_str() : nullptr, file.c_str());
        EXPECT_EQ(result != FALSE, step.accepted) << "[" << w.section << "] " << w.key.value_or("(none)");
        expected = step.text;
    }
    EXPECT_EQ(dir.Read("single.ini"), expected);
}

struct EditCase {
    // Also the name of the generated test, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::optional<std::string> before; // none: no file
    Writes writes;
};

// 81 writes: 60 keys spelled alternately into "A" and "a", 9 into "B" in between, and 12 that
// return to an earlier key in lower case. At i = 10, for instance, "key5" gets "again 10" over the
// 5 that "Key5" got at i = 5.
Writes ManyKeysIntoOneSection()
{
    Writes writes;
    for (int i = 0; i < 60; ++i) {
        writes.push_back({i % 2 ? "a" : "A", "Key" + std::to_string(i), std::to_string(i)});
        if (i % 7 == 0)
            writes.push_back({"B", "y", std::to_string(i)});
        if (i % 5 == 0)
            writes.push_back({"A", "key" + std::to_string(i / 2), "again " + std::to_string(i)});
    }
    return writes;
}

// The rows hold no expected text, since that comes from the reference writer. Every write here
// needs a key, because the rows also go through the batch call; section deletions have their own
// test below.
const EditCase kCases[] = {
    {"ManyKeysIntoOneSectionBesideAComment", "[A]\r\nx=1\r\n; the rest\r\n[B]\r\ny=2\r\n", ManyKeysIntoOneSection()},
    {"AKeyWrittenThriceInAnyCase", "[A]\nx=1\n", {{"A", "New", "1"}, {"a", "NEW", "2"}, {" A ", "new ", "3"}}},
    {"RepeatedSectionsOnlyTheFirstCounts",
     "[A]\nk=1\n[B]\nb=0\n[a]\nk=2\nj=3\n",
     {{"A", "k", "9"}, {"A", "j", "4"}, {"A", "k", std::nullopt}, {"a", "k", "back"}, {"B", "j", "b"}}},
    {"DeletedLastEntriesMoveWhereNewKeysGo",
     "[A]\nx=1\n; note\ny=2\n\n[B]\nz=0\n",
     {{"A", "z", "3"},
      {"A", "y", std::nullopt},
      {"A", "w", "4"},
      {"A", "z", std::nullopt},
      {"A", "w", std::nullopt},
      {"A", "v", "5"},
      {"A", "x", std::nullopt},
      {"A", "u", "6"}}},
    {"EveryCopyOfAKeyGoesThenItComesBack",
     "[S]\nk=1\nK=2\nj=0\n k = 3\n",
     {{"S", "k", std::nullopt}, {"S", "k", "new"}, {"S", "K", "newer"}, {"S", "j", std::nullopt}}},
    {"NewSectionsInterleaved",
     std::nullopt,
     {{"A", "a1", "1"}, {"B", "b1", "1"}, {"A", "a2", "2"}, {"C", "", "empty key"}, {"b", "B1", "x"}, {"c", "", "e"}}},
    {"NoLineEndAfterTheLastLine", "[A]\r\nx=1", {{"A", "y", "2"}, {"B", "z", "3"}, {"A", "w", "4"}}},
    {"LoneCrLineEnds", "[A]\rx=1\r[B]\r", {{"B", "y", "2"}, {"A", "x", "11"}, {"C", "z", "3"}}},
    {"EntriesBeforeAnySectionAreNoEntries", "k=1\n; c\n", {{"", "k", "2"}, {"S", "k", "3"}, {"", "k", "4"}}},
    {"BlanksAroundTheEqualsSignStay",
     "[S]\n  =  old  \nk\t=\tv\n",
     {{"S", "", "new"}, {"S", "k", " lead"}, {"S", "k", "lead"}, {"S", "n", " x "}, {"S", "n", "y"}}},
    {"HeadersWithoutTheirBracketOrWithBlanks",
     "[ Open\nk=1\n[ Spaced ]\nk=2\n",
     {{"open", "k", "10"}, {"Spaced", "k", "20"}, {"Open", "j", "11"}, {"spaced", "j", "21"}}},
    {"RefusedWritesInBetween",
     "[S]\nk=1\n",
     {{"S", "k", "2"}, {"S", "a=b", "x"}, {"S]", "k", "x"}, {"S", "k", "3\n[T]"}, {"S", "j", "4"}}},
    {"AnUnchangedValueInBetween", "[S]\nk = 1\n", {{"S", "k", "1"}, {"S", "j", "2"}, {"S", "k", "1"}}},
    // Case is ASCII letters' alone: '@' and '`', '[' and '{', and the UTF-8
    // letters below differ in the bit that tells 'A' from 'a'.
    {"NamesThatDifferOutsideAsciiLettersStayApart",
     "[S@]\nk{=1\n[S`]\nk[=2\n[\xC3\x84]\nk=3\n",
     {{"S`", "k{", "4"}, {"s@", "K[", "5"}, {"S@", "k{", "6"}, {"\xC3\xA4", "k", "7"}, {"\xC3\x84", "K", "8"}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << c.name;
}

class IniEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(IniEdit, BatchAndSingleWritesGiveTheReferenceBytes)
{
    const EditCase& c = GetParam();
    ExpectBatchGivesTheReferenceBytes(c.before, c.writes);
    ExpectSingleWritesGiveTheReferenceBytes(c.before, c.writes);
}

// The last argument names each test after its row instead of its index.
INSTANTIATE_TEST_SUITE_P(Cases, IniEdit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Single writes only, as the batch call can't delete sections. Among the steps, "B" is deleted and
// then brought back by a new key, and the last one deletes a section that was never there.
TEST(IniEditTest, SectionsDeletedAmongSingleWritesGiveTheReferenceBytes)
{
    ExpectSingleWritesGiveTheReferenceBytes("; top\n[A]\nk=1\n; after A\n[B]\nj=2\n[a]\nk=3\n",
                                            {{"A", "n", "1"},
                                             {"a", std::nullopt, std::nullopt},
                                             {"A", "k", "new"},
                                             {"B", std::nullopt, std::nullopt},
                                             {"B", "j", "back"},
                                             {"A", std::nullopt, std::nullopt},
                                             {"Missing", std::nullopt, std::nullopt}});
}

// Files and writes made from a few names in several spellings, so that
// writes keep meeting each other, repeated keys and repeated sections.
struct RandomCase {
    // The seed fixes the whole sequence of draws, so a failing case can be repeated from the
    // number in the trace.
    explicit RandomCase(unsigned seed) : random(seed) {}

    template <size_t N>
    const char* Pick(const char* const (&items)[N])
    {
        // The distribution includes both ends, hence N - 1.
        return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
    }
    // Gives 0 to sides - 1, so Roll(8) == 0 comes true once in eight draws on average.
    int Roll(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(random); }

    std::optional<std::string> File()
    {
        if (Roll(8) == 0)
            return std::nullopt;
        static const char* const kLines[] = {"[A]",     "[a]", "[ B ]",      "[C",        "k=1",   "K = 2",
                                             "  j=3 ",  "=e",  "; comment",  "  ;k=no",   "junk",  "",
                                             "x=\"q\"", "[D]", "long key=v", "\tk\t=\t4", "k=dup", "[b]"};
        static const char* const kEnds[] = {"\n", "\r\n", "\r"};
        const char* end = Pick(kEnds);
        std::string text;
        // 0 to 13 lines. With none the file exists but is empty, which is a different start from
        // no file at all.
        const int lines = Roll(14);
        for (int i = 0; i < lines; ++i) {
            text += Pick(kLines);
            // Now and then another line end, and maybe none after the last.
            text += Roll(10) == 0 ? Pick(kEnds) : end;
        }
        // Removes a single character: after "\r\n" a lone "\r" remains, after "\n" or "\r" the
        // last line has no end.
        if (!text.empty() && Roll(4) == 0)
            text.pop_back();
        return text;
    }

    ReferenceIniWrite Write(bool sectionDeletes)
    {
        static const char* const kSections[] = {"A", "a", "B", " b ", "C", "D", "New", "new"};
        static const char* const kKeys[] = {"k", "K", "j", "", "long key", "x", "y", " k "};
        static const char* const kValues[] = {"1", "two", " spaced ", "", "\"q\"", "v=w", "k"};
        static const char* const kRefused[] = {"a=b", "[k", ";k", "k\n"};
        // Braces evaluate their items from left to right, so the three draws have a fixed order;
        // function arguments would not promise that.
        ReferenceIniWrite w{Pick(kSections), std::string(Pick(kKeys)), std::string(Pick(kValues))};
        // Of 20 values, 0 to 3 delete the key, 4 deletes the section, 5 takes a key to be refused,
        // 6 puts a line end into the value, and 7 to 19 leave a plain write. Without section
        // deletes, 4 falls through to the refused key.
        const int kind = Roll(20);
        if (kind < 4)
            w.value.reset();
        else if (kind < 5 && sectionDeletes)
            w = {w.section, std::nullopt, std::nullopt};
        else if (kind < 6)
            w.key = Pick(kRefused);
        else if (kind < 7)
            w.value = "1\r2";
        return w;
    }

    Writes MakeWrites(bool sectionDeletes)
    {
        Writes writes;
        const int count = 1 + Roll(40);
        for (int i = 0; i < count; ++i)
            writes.push_back(Write(sectionDeletes));
        return writes;
    }

    // Every draw moves this one generator on, so adding or reordering calls changes the case that
    // each seed stands for.
    std::mt19937 random;
};

TEST(IniEditTest, RandomWritesGiveTheReferenceBytes)
{
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomCase c(seed);
        const auto before = c.File();
        // Both checks start from the same text but draw their own writes; only the single writes
        // may delete sections.
        ExpectBatchGivesTheReferenceBytes(before, c.MakeWrites(false));
        ExpectSingleWritesGiveTheReferenceBytes(before, c.MakeWrites(true));
        // Stops at the first failing seed, so the output isn't filled with the failures of later
        // ones.
        if (HasFailure())
            break;
    }
}

} // namespace
