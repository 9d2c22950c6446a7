#pragma once
// One option file as programs and editors on Windows leave it: UTF-8 with
// and without a byte-order mark, UTF-16 little-endian with its mark
// ("Unicode"), the Windows-1252 code page, and CR LF, LF or lone CR line
// ends. Every form holds the same values.

#include <string>
#include <vector>

namespace testsupport {

struct WindowsIniFile {
    std::string name;  // what the form is
    std::string bytes; // the file as stored
};

// The values every form holds, in UTF-8.
inline constexpr const char* WINDOWS_INI_DEPLOYMENT_NAME = "\xC3\x98resund Nord";
inline constexpr const char* WINDOWS_INI_RECORD_PATH = "/data/\xC3\x98resund";
inline constexpr const char* WINDOWS_INI_TIME_BETWEEN_ENSEMBLES = "1.5";
inline constexpr const char* WINDOWS_INI_ADCP_PORT = "COM3";

std::vector<WindowsIniFile> WindowsIniFiles();

// UTF-16 little-endian bytes of a text, as a Windows editor saves it.
std::string Utf16LeBytes(const std::u16string& text, bool byteOrderMark = true);

} // namespace testsupport
