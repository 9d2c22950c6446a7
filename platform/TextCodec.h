#pragma once
// UTF-8 and the Windows code page: texts written on Windows (option files,
// an instrument's 8-bit replies) shown and stored as UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Appends the UTF-8 form of `c`.
void AppendUtf8(std::string& out, char32_t c);
// The next character of well-formed UTF-8 at `at`, which moves past it;
// none for a malformed sequence (overlong forms and surrogates included).
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& at);
bool IsUtf8(std::string_view s);
// Windows-1252 text as UTF-8.
std::string FromWindows1252(std::string_view s);
// 8-bit text as UTF-8: well-formed UTF-8 sequences as they are, every other
// byte read as Windows-1252.
std::string Utf8OrWindows1252(std::string_view s);
