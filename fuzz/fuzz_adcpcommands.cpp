// Arbitrary bytes as the ADCP command file sent during set-up (set-up from a
// command file) and as what the instrument answers (the first byte tells
// where the file ends). After the two opening commands the link sends, each
// with CR, exactly the lines a plain reading of the file gives, in order:
// - leading bytes with the high bit set are skipped; lines end at LF, lose
//   their trailing CRs and end at a NUL;
// - a line longer than 254 characters, an empty one, one beginning ';' and
//   one holding "CZ" (any case) are not sent; one holding "CS" ends the file;
// - a baud-rate command ("CB" in any case and a hexadecimal number) is held back, and the last one is
//   sent after the others.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzSetup.h"
#include "input/EnsComIO.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

using fuzzcheck::Require;

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// "CB", blanks, and a hexadecimal number.
bool IsBaudCommand(std::string_view upper)
{
    if (upper.substr(0, 2) != "CB")
        return false;
    const std::size_t number = upper.find_first_not_of(" \t\n\v\f\r", 2);
    return number != std::string_view::npos && std::string_view("0123456789ABCDEF").find(upper[number]) != std::string_view::npos;
}

// What the file makes the link write after the opening commands.
std::string ExpectedWrites(std::string_view file)
{
    std::size_t at = 0;
    while (at < file.size() && (static_cast<unsigned char>(file[at]) & 0x80))
        ++at;
    std::string sent;
    std::optional<std::string> baud;
    while (at < file.size()) {
        std::size_t end = file.find('\n', at);
        if (end == std::string_view::npos)
            end = file.size();
        std::string_view raw = file.substr(at, end - at);
        at = end + 1;
        std::string_view line = raw;
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (raw.size() > 255 || line.size() > 254)
            continue;
        line = line.substr(0, line.find('\0'));
        if (line.empty() || line[0] == ';')
            continue;
        const std::string upper = Upper(line);
        if (upper.find("CZ") != std::string::npos)
            continue;
        if (upper.find("CS") != std::string::npos)
            break;
        if (IsBaudCommand(upper)) {
            baud = std::string(line);
            continue;
        }
        sent += std::string(line) + "\r";
    }
    if (baud)
        sent += *baud + "\r";
    return sent;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::AnswerMessageBoxes();
    fuzzsetup::StopTheClock();
    if (size < 1)
        return 0;
    const std::size_t split = data[0] * (size - 1) / 255;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), split);
    const std::string_view answers(reinterpret_cast<const char*>(data + 1 + split), size - 1 - split);
    const std::string path = fuzzfiles::Folder() + "commands.txt";
    if (!fuzzfiles::WriteBytes(path, file.data(), file.size()))
        return 0;

    fuzzlink::Host host;
    host.Options().ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
    host.Options().AdcpEthernetEnable = FALSE;
    fuzzlink::SerialLink serial(host, answers);
    CEnsComIO& link = serial.link;
    const fuzzlink::Line& line = serial.line;
    link.InitializeAdcp(path);

    const std::string expected = "CR1\rTE00000000\r" + ExpectedWrites(file);
    if (line.written.compare(0, expected.size(), expected) != 0)
        std::fprintf(stderr, "expected [%s]\nwritten [%s]\n", expected.c_str(), line.written.c_str());
    Require(line.written.compare(0, expected.size(), expected) == 0);
    return 0;
}
