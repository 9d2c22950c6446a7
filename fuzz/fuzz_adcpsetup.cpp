// Arbitrary bytes as what the instrument answers while it is woken,
// identified and configured (the wake-up banner, then the replies to the
// commands in turn), under set-up options that follow from the first byte;
// the same bytes also as a "PS3" reply of the model the second byte names.
// The exchange always ends; the model and the firmware version are those
// the banner names, read from its text as the link takes it (up to the
// first '>' after five characters, without what follows a backspace up to
// the next carriage return, and failing at 8100 characters); every command
// sent is printable text of its own shape (the sensor-source command seven
// digits); and the matrix handed on is the one the reply writes after its
// title, by the model four rows of four numbers on lines of their own or
// one list of sixteen, and only when it is whole and finite.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzSetup.h"
#include "input/EnsComIO.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

using fuzzcheck::Require;

void SetOptions(COptions& o, std::uint8_t flags)
{
    o.ADCPSetupMethod = (flags & 3) == 2 ? ADCP_SETUP_MONITOR : ADCP_SETUP_OPTIONS;
    o.BtmTrkEnable = (flags & 4) != 0;
    o.SetProfileParameters = (flags & 8) != 0;
    o.SetHdgSensorType = (flags & 16) != 0;
    o.SetTiltSensorType = (flags & 32) != 0;
    o.HdgSensorType = o.TiltSensorType = (flags >> 4) & 1;
    o.BandwidthType = (flags >> 6) & 1;
    o.AdcpEthernetEnable = FALSE;
}

bool IsDigits(std::string_view text)
{
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

void CheckCommands(const std::string& written)
{
    std::size_t start = 0;
    while (start < written.size()) {
        std::size_t end = written.find('\r', start);
        if (end == std::string::npos)
            end = written.size();
        const std::string_view command(written.data() + start, end - start);
        for (const char c : command)
            Require(c == '\n' || (c >= 0x20 && c < 0x7F));
        if (command.substr(0, 2) == "EZ" && command != "EZ?")
            Require(command.size() == 9 && IsDigits(command.substr(2)));
        start = end + 1;
    }
}

// The banner as the link stores it, or none when no '>' ends it before the
// answers do or before it reaches 8100 characters.
std::optional<std::string> Banner(std::string_view answers)
{
    std::string stored;
    bool accepting = true;
    for (const char c : answers) {
        if (c == '\b') {
            accepting = false;
            continue;
        }
        if (c == '\r')
            accepting = true;
        if (accepting && c != '\0')
            stored += c;
        if (stored.size() >= 8100)
            return std::nullopt;
        if (c == '>' && stored.size() > 4)
            return stored;
    }
    return std::nullopt;
}

// The model the banner names: the first of the names found, in this order.
int ModelOf(std::string_view banner)
{
    const struct {
        const char* name;
        int code;
    } names[] = {{"Kelvane", 1}, {"Brisant", 1}, {"QTX-900", 2}, {"Pellin", 5}, {"TolMar 2", 7},
                 {"CorvaneV", 10}, {"Tolmar", 3}, {"TolMar", 3}, {"Caspen", 4}, {"Veltrum", 6},
                 {"Delmin", 8}, {"Delmar", 9}, {"Cragen", 11}};
    for (const auto& n : names)
        if (banner.find(n.name) != std::string_view::npos)
            return n.code;
    return 0;
}

// After "Firmware Version", else "Ver", else "ver": from the first digit
// after the word's first letter, the run of digits and points.
std::string FirmwareOf(std::string_view banner)
{
    std::size_t at = banner.find("Firmware Version");
    for (const char* word : {"Ver", "ver"})
        if (at == std::string_view::npos)
            at = banner.find(word);
    if (at == std::string_view::npos)
        return {};
    std::size_t first = at + 1;
    while (first < banner.size() && (banner[first] < '0' || banner[first] > '9'))
        ++first;
    std::size_t end = first;
    while (end < banner.size() && ((banner[end] >= '0' && banner[end] <= '9') || banner[end] == '.'))
        ++end;
    return std::string(banner.substr(first, end - first));
}

// `count` numbers as scanf's "%lf" reads them, one after another, from a
// text that ends at its first zero byte; none unless all read and are finite.
bool Numbers(const std::string& text, double* out, int count)
{
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        out[i] = std::strtod(p, &end);
        if (end == p || !std::isfinite(out[i]))
            return false;
        p = end;
    }
    return true;
}

// The matrix a "PS3" reply gives for the model: after the line of its title,
// four lines of four numbers (models 3, 5, 7) or sixteen numbers in a row
// (models 4, 10); none for other models.
std::optional<std::array<double, 16>> MatrixOf(std::string_view reply, int model)
{
    const std::size_t title = reply.find("Instrument Transformation Matrix");
    if (title == std::string_view::npos)
        return std::nullopt;
    const std::size_t titleEnd = reply.find('\n', title);
    if (titleEnd == std::string_view::npos)
        return std::nullopt;
    std::array<double, 16> m{};
    std::string_view rest = reply.substr(titleEnd + 1);
    if (model == 3 || model == 5 || model == 7) {
        for (int row = 0; row < 4; ++row) {
            const std::size_t lineEnd = rest.find('\n');
            if (lineEnd == std::string_view::npos && row < 3)
                return std::nullopt;
            if (!Numbers(std::string(rest.substr(0, lineEnd)), m.data() + 4 * row, 4))
                return std::nullopt;
            rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        }
        return m;
    }
    if ((model == 4 || model == 10) && Numbers(std::string(rest), m.data(), 16))
        return m;
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::AnswerMessageBoxes();
    fuzzsetup::StopTheClock();
    if (size < 2)
        return 0;
    const std::uint8_t flags = data[0];
    const int matrixModel = data[1] % 12;
    const std::string_view answers(reinterpret_cast<const char*>(data + 2), size - 2);

    fuzzlink::Host host;
    SetOptions(host.Options(), flags);
    fuzzlink::SerialLink serial(host, answers);
    CEnsComIO& link = serial.link;
    const fuzzlink::Line& line = serial.line;

    const bool monitor = host.GetOptions().ADCPSetupMethod == ADCP_SETUP_MONITOR;
    const bool detected = link.DetectAdcpType((flags & 0x80) != 0);
    const CEns& ens = *link.GetEns();
    // Monitor mode wakes nothing and leaves the model unknown.
    const std::optional<std::string> banner = monitor ? std::nullopt : Banner(answers);
    const int model = banner ? ModelOf(*banner) : 0;
    Require(ens.model_code() == model);
    Require(ens.firmware_version() == (banner ? FirmwareOf(*banner) : ""));
    // The first model also needs its clock set; the others are found once named.
    if (monitor)
        Require(detected);
    else if (model != 1)
        Require(detected == (model != 0));
    if (detected && !monitor) {
        link.InitializeAdcp("");
        if (host.m_haveMatrix) {
            Require(host.m_matrixCount > 0);
            for (const double v : host.m_matrix)
                Require(std::isfinite(v));
        }
    }
    CheckCommands(line.written);

    const int handed = host.m_matrixCount;
    host.m_haveMatrix = true;
    link.ReadTransformationMatrix(answers, matrixModel);
    const auto matrix = MatrixOf(answers, matrixModel);
    Require(host.m_haveMatrix == matrix.has_value());
    Require(host.m_matrixCount == handed + (matrix ? 1 : 0));
    if (matrix)
        for (std::size_t i = 0; i < 16; ++i)
            Require(host.m_matrix[i] == (*matrix)[i]);
    return 0;
}
