/*
 * Checks how text of unknown encoding becomes UTF-8: valid sequences pass unchanged, and the bytes
 * between them are read as Windows-1252.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextCodecTest, BytesThatAreNoUtf8AreWindows1252Characters)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    };
    // The choice is made per sequence, not for the whole text. In the cut sequence, E2 and 82 have
    // no third byte, so they become two characters, C3 A2 and E2 80 9A, while the complete E2 82
    // AC after the blank stays.
    const Case cases[] = {
        {"plain text", "BP1\r\n>", "BP1\r\n>"},
        {"UTF-8 stays", "Heading 12\xC2\xB0", "Heading 12\xC2\xB0"},
        {"a lone degree sign", "Heading 12\xB0", "Heading 12\xC2\xB0"},
        {"letters and signs of 0x80 to 0x9F", "\x80\x85\x8A\x91\x92\x96\x99\x9F",
         "\xE2\x82\xAC\xE2\x80\xA6\xC5\xA0\xE2\x80\x98\xE2\x80\x99\xE2\x80\x93\xE2\x84\xA2\xC5\xB8"},
        {"the unassigned keep their control characters", "\x81\x8D\x8F\x90\x9D",
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"Latin-1 above 0xA0", "\xA0\xE6\xFF", "\xC2\xA0\xC3\xA6\xC3\xBF"},
        {"a cut sequence, then UTF-8", "\xE2\x82 \xE2\x82\xAC", "\xC3\xA2\xE2\x80\x9A \xE2\x82\xAC"},
        {"an overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8OrWindows1252(c.bytes), c.shown) << c.what;
        EXPECT_TRUE(IsUtf8(Utf8OrWindows1252(c.bytes))) << c.what;
    }
    // Every byte from 0x80 up is a character of its own, none the
    // replacement character.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string shown = Utf8OrWindows1252(std::string(1, static_cast<char>(b)));
        EXPECT_EQ(shown, FromWindows1252(std::string(1, static_cast<char>(b)))) << b;
        EXPECT_EQ(shown.find("\xEF\xBF\xBD"), std::string::npos) << b;
        // UTF-8 needs at least two bytes for a character above 0x7F, so a single byte would mean
        // the input was passed through raw.
        EXPECT_GE(shown.size(), 2u) << b;
    }
}
