#pragma once
// printf-style formatting into a string, for the library's texts made from
// its string table's formats.

#include <string>

namespace Plotra {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Plotra
