/*
 * Builds one small option file in seven stored forms from two hand-kept texts, one in UTF-8 with
 * bare line feeds and one in UTF-16 that already has CR LF. The other UTF-8 and Windows-1252 forms
 * come from the first text by swapping its line ends and, for the code page, narrowing its one
 * letter outside ASCII. The UTF-16 form is the second text split into bytes. A changed value must
 * therefore be changed in both texts and in the header's constants.
 */
#include "tests/support/WindowsIniFiles.h"

namespace testsupport {

namespace {

// The file's lines; "\n" stands for the line end of each form.
const char* const kUtf8Lines =
    "; Ostrel options from the survey PC\n"
    "[File Name Components]\n"
    "DeploymentName=\xC3\x98resund Nord\n"
    "FileRecordPath=/data/\xC3\x98resund\n"
    "[ADCP Setup Options]\n"
    "ADCPTimeBetweenEnsembles=1.5\n"
    "[ADCP Port Setup]\n"
    "AdcpComPortName=COM3\n";

const char16_t* const kUtf16Lines =
    u"; Ostrel options from the survey PC\r\n"
    u"[File Name Components]\r\n"
    u"DeploymentName=\u00D8resund Nord\r\n"
    u"FileRecordPath=/data/\u00D8resund\r\n"
    u"[ADCP Setup Options]\r\n"
    u"ADCPTimeBetweenEnsembles=1.5\r\n"
    u"[ADCP Port Setup]\r\n"
    u"AdcpComPortName=COM3\r\n";

std::string WithLineEnds(std::string text, const std::string& eol)
{
    std::string out;
    for (const char c : text)
        out += c == '\n' ? eol : std::string(1, c);
    return out;
}

// The letter Ø is one byte, 0xD8, in the Windows code page.
std::string InWindows1252(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // At the last byte compare sees a single byte, so it cannot match the pair or read past
        // the end. Bytes of other letters pass through unconverted, so a new letter outside ASCII
        // in the text needs a case here.
        if (utf8.compare(i, 2, "\xC3\x98") == 0) {
            out += '\xD8';
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

} // namespace

std::string Utf16LeBytes(const std::u16string& text, bool byteOrderMark)
{
    std::string out;
    if (byteOrderMark)
        out += "\xFF\xFE";
    // The low byte goes first: Ø, 0x00D8, is stored as D8 00.
    for (const char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::vector<WindowsIniFile> WindowsIniFiles()
{
    return {
        {"UTF-8, LF", kUtf8Lines},
        {"UTF-8, CR LF", WithLineEnds(kUtf8Lines, "\r\n")},
        {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF" + WithLineEnds(kUtf8Lines, "\r\n")},
        {"UTF-16 LE with BOM, CR LF", Utf16LeBytes(kUtf16Lines)},
        {"Windows-1252, CR LF", InWindows1252(WithLineEnds(kUtf8Lines, "\r\n"))},
        {"UTF-8, lone CR", WithLineEnds(kUtf8Lines, "\r")},
        {"Windows-1252, lone CR", InWindows1252(WithLineEnds(kUtf8Lines, "\r"))},
    };
}

} // namespace testsupport
