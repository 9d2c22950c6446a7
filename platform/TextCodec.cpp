/*
 * Encodes and decodes single UTF-8 characters and builds the text conversions on those two steps.
 * The decoder is strict and doubles as the validity test. The mixed conversion tries it at each
 * position and falls back to Windows-1252 for one byte when it refuses.
 */
#include "platform/TextCodec.h"

void AppendUtf8(std::string& out, char32_t c)
{
    // The ranges hold 7, 11, 16 and 21 bits. U+20AC falls in the third and becomes 0xE2 0x82 0xAC.
    // Surrogates and values above 0x10FFFF are for the caller to keep out; NextUtf8 and
    // Windows1252 yield none.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// `at` must lie inside `s`, since the lead byte is read before any length check. It moves only on
// success, so a caller can treat the refused byte in another way.
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    // The smallest value that needs this many bytes. 0xC0 0x80 decodes to 0, which is below 0x80,
    // and is refused as overlong.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > s.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    at += length;
    return c;
}

bool IsUtf8(std::string_view s)
{
    for (std::size_t at = 0; at < s.size();)
        if (!NextUtf8(s, at))
            return false;
    return true;
}

namespace {

// Windows-1252: 0x80 to 0x9F hold letters and signs, the rest is Latin-1.
// The five unassigned bytes keep their control characters.
char32_t Windows1252(unsigned char b)
{
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Outside the table a byte is its own code point: 0x80 gives U+20AC, but 0xE9 stays U+00E9.
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
}

} // namespace

std::string FromWindows1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (const char ch : s)
        AppendUtf8(out, Windows1252(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8OrWindows1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (std::size_t at = 0; at < s.size();) {
        // After a refusal only one byte is used up, so a good sequence right behind it is still
        // recognised. 0xE9 0x41 is too short for a three-byte character and becomes U+00E9
        // followed by "A".
        if (const std::optional<char32_t> c = NextUtf8(s, at)) {
            AppendUtf8(out, *c);
        } else {
            AppendUtf8(out, Windows1252(static_cast<unsigned char>(s[at])));
            ++at;
        }
    }
    return out;
}
