/*
 * Checks how CLogLines cuts appended text into lines, how many it keeps and what it reports to its
 * caller. Text goes in through AddText, which works only while the log is shown, and the last line
 * stays open for the next text to continue. That open line is part of the result even when it is
 * empty, which explains the trailing empty strings expected here.
 */
#include "app/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds the texts one after another to a new log and returns its lines. A new log is hidden and
// would refuse text, so it is shown first.
std::vector<std::string> After(const std::vector<std::string>& appends)
{
    CLogLines lines;
    lines.SetShown(true);
    int added = 0;
    for (const std::string& text : appends)
        EXPECT_TRUE(lines.AddText(text, added));
    return lines.Lines();
}

} // namespace

TEST(LogLinesTest, CrLfEndsWholeLinesAndOnlyTheUnfinishedRestIsCutAt80)
{
    const std::string x200(200, 'x');
    struct Case {
        const char* name;
        std::vector<std::string> appends;
        std::vector<std::string> lines;
    };
    // 200 characters without CR LF are cut into 80, 80 and 40, while the same 200 ended by CR LF
    // stay one line, followed by an empty open one.
    const Case cases[] = {
        {"continues the unfinished line", {"ab", "cd\r\nef"}, {"abcd", "ef"}},
        {"200 without CR LF", {x200}, {std::string(80, 'x'), std::string(80, 'x'), std::string(40, 'x')}},
        {"200 ended by CR LF", {x200 + "\r\n"}, {x200, ""}},
        {"CR LF split across appends", {"abc\r", "\ndef"}, {"abc", "def"}},
        {"lone CR and LF stay in the line", {"a\rb\nc"}, {"a\rb\nc"}},
        {"empty lines", {"\r\n\r\n"}, {"", "", ""}},
        {"exactly 80 stays unfinished", {std::string(80, 'y')}, {std::string(80, 'y')}},
        {"the cut rest continues", {std::string(100, 'z'), "ab\r\n"},
         {std::string(80, 'z'), std::string(20, 'z') + "ab", ""}},
        {"nothing added", {""}, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(After(c.appends), c.lines) << c.name;
}

TEST(LogLinesTest, KeepsAtMost99LinesDroppingTheOldest)
{
    CLogLines lines;
    lines.SetShown(true);
    int added = 0;
    for (int i = 0; i < 150; ++i)
        lines.AddText("line " + std::to_string(i) + "\r\n", added);
    const auto kept = lines.Lines();
    ASSERT_EQ(kept.size(), 99u);
    // The empty unfinished line counts among the 99.
    EXPECT_EQ(kept.front(), "line 52");
    EXPECT_EQ(kept[97], "line 149");
    EXPECT_EQ(kept.back(), "");
    // At the limit each text adds one line and drops one, so the reported change is 0.
    EXPECT_EQ(added, 0);
}

TEST(LogLinesTest, ReportsTheLinesAddedByEachText)
{
    CLogLines lines;
    lines.SetShown(true);
    int added = -1;
    lines.AddText("a", added);
    EXPECT_EQ(added, 1);
    // "b" continues "a"; "c" and the empty open line are the two new ones. The "d" below then
    // fills that empty line and adds none.
    lines.AddText("b\r\nc\r\n", added);
    EXPECT_EQ(added, 2);
    lines.AddText("d", added);
    EXPECT_EQ(added, 0);
}

TEST(LogLinesTest, TextWhileHiddenIsDroppedForGood)
{
    CLogLines lines;
    int added = 0;
    EXPECT_FALSE(lines.AddText("lost\r\n", added));
    // SetShown returns whether the state changed, so the second call gives false.
    EXPECT_TRUE(lines.SetShown(true));
    EXPECT_FALSE(lines.SetShown(true));
    EXPECT_EQ(lines.LineCount(), 0u);
    lines.AddText("kept", added);
    EXPECT_TRUE(lines.SetShown(false));
    // "kept" is still open, so this text would have continued it had the log been shown.
    EXPECT_FALSE(lines.AddText(" more", added));
    lines.SetShown(true);
    EXPECT_EQ(lines.Lines(), std::vector<std::string>{"kept"});

    lines.Clear();
    EXPECT_EQ(lines.LineCount(), 0u);
    lines.AddText("x", added);
    EXPECT_EQ(lines.Lines(), std::vector<std::string>{"x"});
}
