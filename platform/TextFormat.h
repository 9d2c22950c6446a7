#pragma once
// Text built from a printf format or from a string resource with an
// argument. Numbers always come out with a decimal point, whatever locale
// the user or the GUI toolkit set, because files, ports and peers read them.

#include "platform/Types.h"

#include <cstdarg>
#include <string>
#include <string_view>

// printf into a string of whatever length the text needs, in the "C" locale.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The same, appended to `text`.
void AppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// `text` with its first "%1" replaced by `argument` (unchanged when it has
// none).
std::string ReplaceFirstArgument(std::string_view text, std::string_view argument);
// The text of string resource `id` with its "%1" replaced by `argument`.
std::string LoadStringWithArgument(UINT id, std::string_view argument);
