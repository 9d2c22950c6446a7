/*
 * Checks printf-style formatting into strings of any length, with a decimal point whatever the
 * locale, and the filling of the %1 mark in message texts.
 */
#include "platform/TextFormat.h"

#include "tests/support/ScopedCommaLocale.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextFormatTest, FormatsWithoutLengthLimit)
{
    EXPECT_EQ(FormatText("%03d|%-4s|%6.2f|%ld", 7, "ab", 2.345, 123456789L), "007|ab  |  2.35|123456789");
    EXPECT_EQ(FormatText("%s", ""), "");
    const std::string path(5000, 'p');
    const std::string text = FormatText("open '%s'!", path.c_str());
    EXPECT_EQ(text, "open '" + path + "'!");
}

TEST(TextFormatTest, AppendsToWhatIsThere)
{
    std::string line = "1 2";
    // The width of 5 pads 42 with three blanks, which with the blank in the format makes four.
    AppendFormat(line, " %5d", 42);
    AppendFormat(line, "%s", std::string(300, 'x').c_str());
    EXPECT_EQ(line, "1 2    42" + std::string(300, 'x'));
}

TEST(TextFormatTest, DecimalPointIsAPointInACommaLocale)
{
    testsupport::ScopedCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Both texts are made while the comma locale is on and compared after it is restored. 1.25 is
    // exact in binary, so the tie rounds to the even digit, 1.2.
    const std::string shortText = FormatText("%.1f,%g", 1.25, 0.5);
    const std::string longText = FormatText("%300.3f", 2.5);
    comma.Restore();
    EXPECT_EQ(shortText, "1.2,0.5");
    EXPECT_EQ(longText, std::string(295, ' ') + "2.500");
}

TEST(TextFormatTest, ReplacesOnlyTheFirstArgumentMark)
{
    struct Case {
        const char* text;
        const char* argument;
        const char* expected;
    };
    // The argument is put in as it is and not searched again, so a %1 inside it stays, as does a
    // second mark in the text.
    const Case cases[] = {
        {"Error while opening file \"%1\"!", "/data/a.ENR", "Error while opening file \"/data/a.ENR\"!"},
        {"%1", "x", "x"},
        {"%1 and %1", "a", "a and %1"},
        {"no mark", "a", "no mark"},
        {"%1 holds a mark", "%1", "%1 holds a mark"},
        {"empty: '%1'", "", "empty: ''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceFirstArgument(c.text, c.argument), c.expected) << c.text;
}

TEST(TextFormatTest, FillsAStringResource)
{
    EXPECT_EQ(LoadStringWithArgument(3902, "/rec/DEP_001.ENR"), "Error while opening file \"/rec/DEP_001.ENR\"!");
    // An unknown id has no text to fill, so the result is empty.
    EXPECT_EQ(LoadStringWithArgument(0xFFFFFFF0u, "x"), "");
}
