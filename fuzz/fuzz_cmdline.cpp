// Arbitrary bytes as the program's command line, one argument per
// NUL-separated piece, parsed into the application as a start does, and the
// command start's changes to a collection's options. Each argument, without
// a leading '-', or a leading '/' when no other '/' follows, counts for the
// first of these it matches:
// - AUTOSTART in any case asks for the countdown, whatever else is refused;
// - text holding CMDS: is the command start's path, everything after the
//   first CMDS: (the last such argument wins);
// - COM:, BAUD:, UDP:, HOST: the same, read after their first occurrence:
//   a port is the leading decimal number (blanks and a sign before it, 0
//   without digits) from 0 to 65535, a baud rate one of those the serial
//   settings offer; anything else is refused, named in the refusals in
//   order, and leaves the value as it was;
// - any other argument without a switch mark is the file to play back, the
//   first such one that is not empty.
// The command start then records under the path's folder (up to its last
// '/' or '\') and name (the rest, before its last '.'), unless the path
// begins with AUTO; it only listens; COMn with the baud rate when a port
// above 0 was given, else the UDP port and host (none given: any sender).

#include "app/CmdLineInfoOstrel.h"
#include "app/OstrelApp.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzText.h"
#include "options/Options.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzcheck::Require;

// What the command line asks for, by the rules above.
struct Request {
    bool autoStart = false;
    std::string cmdsPath;
    long comPort = 0;
    long baudRate = 9600;
    long udpPort = 10003;
    std::string host;
    std::optional<std::string> fileName;
    std::vector<std::string> refused; // the arguments, in order
};

constexpr long kOfferedBaudRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The leading decimal number of `text` when it lies in [low, high].
std::optional<long> LeadingNumber(std::string_view text, long low, long high)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    bool beyond = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 10'000'000'000L)
            beyond = true, value = 10'000'000'000L;
    }
    if (negative)
        value = -value;
    if (beyond || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<std::string> After(std::string_view argument, std::string_view key)
{
    const std::size_t at = argument.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::string(argument.substr(at + key.size()));
}

Request Expected(const std::vector<std::string>& arguments)
{
    Request r;
    for (const std::string& given : arguments) {
        const bool dash = !given.empty() && given[0] == '-';
        const bool slash = !given.empty() && given[0] == '/' && given.find('/', 1) == std::string::npos;
        const std::string a = dash || slash ? given.substr(1) : given;
        auto port = [&](const std::string& text, long& value) {
            if (const auto n = LeadingNumber(text, 0, 65535))
                value = *n;
            else
                r.refused.push_back(a);
        };
        if (fuzztext::SameText(a, "AUTOSTART")) {
            r.autoStart = true;
        } else if (const auto cmds = After(a, "CMDS:")) {
            r.cmdsPath = *cmds;
        } else if (const auto com = After(a, "COM:")) {
            port(*com, r.comPort);
        } else if (const auto baud = After(a, "BAUD:")) {
            const auto rate = LeadingNumber(*baud, 1, 1'000'000);
            bool offered = false;
            for (const long offer : kOfferedBaudRates)
                offered = offered || (rate && *rate == offer);
            if (offered)
                r.baudRate = *rate;
            else
                r.refused.push_back(a);
        } else if (const auto udp = After(a, "UDP:")) {
            port(*udp, r.udpPort);
        } else if (const auto host = After(a, "HOST:")) {
            r.host = *host;
        } else if (!dash && !slash && !a.empty() && !r.fileName) {
            r.fileName = a;
        }
    }
    return r;
}

void CheckCommandStart(const COstrelApp& app, const Request& r)
{
    // Made once: a set of options looks for the serial ports present.
    static COptions& o = *new COptions;
    o.FileRecordPath = "/stored/";
    o.DeploymentName = "Stored";
    o.ADCPSetupMethod = 0;
    o.AdcpComPortName = "COM1";
    o.AdcpComBaudRate = 1200;
    o.AdcpComEnable = 0;
    o.AdcpEthernetEnable = 0;
    o.AdcpEthernetPort = 4000;
    o.AdcpIpAddy = "stored.host";
    o.AdcpEthernetConnectionTypeTcpUdp = 1;
    o.AdcpEthernetServiceTypeServerClient = 2;
    app.ApplyCommandStart(o);

    std::string folder = "/stored/";
    std::string name = "Stored";
    if (r.cmdsPath.rfind("AUTO", 0) != 0) {
        const std::size_t cut = r.cmdsPath.find_last_of("/\\");
        folder = cut == std::string::npos ? std::string() : r.cmdsPath.substr(0, cut + 1);
        name = cut == std::string::npos ? r.cmdsPath : r.cmdsPath.substr(cut + 1);
        if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
            name.erase(dot);
    }
    Require(o.FileRecordPath == folder && o.DeploymentName == name);
    Require(o.ADCPSetupMethod == 2);
    if (r.comPort > 0) {
        Require(o.AdcpComPortName == "COM" + std::to_string(r.comPort));
        Require(static_cast<long>(o.AdcpComBaudRate) == r.baudRate);
        Require(o.AdcpComEnable && !o.AdcpEthernetEnable);
        Require(o.AdcpEthernetPort == 4000 && o.AdcpIpAddy == "stored.host");
    } else {
        Require(o.AdcpComPortName == "None" && static_cast<long>(o.AdcpComBaudRate) == 1200);
        Require(static_cast<long>(o.AdcpEthernetPort) == r.udpPort);
        Require(o.AdcpEthernetConnectionTypeTcpUdp == 2 && o.AdcpEthernetServiceTypeServerClient == 1);
        // No host: the server listens to any sender, as for this computer's own address.
        Require(o.AdcpIpAddy == (r.host.empty() ? std::string("Local Address") : r.host));
        Require(!o.AdcpComEnable && o.AdcpEthernetEnable);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The application makes its per-user folder; it goes with the fuzz folder.
    static const bool home = setenv("XDG_DATA_HOME", fuzzfiles::Folder().c_str(), 1) == 0;
    if (!home)
        return 0;
    std::vector<std::string> line{"ostrel"};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= text.size() && line.size() <= 64;) {
        std::size_t end = text.find('\0', start);
        if (end == std::string_view::npos)
            end = text.size();
        line.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }

    COstrelApp app;
    app.SetCommandLine(line);
    CCmdLineInfoOstrel info(app);
    app.ParseCommandLine(info);

    const Request r = Expected({line.begin() + 1, line.end()});
    Require((app.m_bAutoStart != 0) == r.autoStart);
    Require(app.m_strCmdsPath == r.cmdsPath);
    Require(app.m_nCmdComPort == r.comPort && app.m_nCmdBaudRate == r.baudRate && app.m_nCmdUdpPort == r.udpPort);
    Require(app.m_strCmdHost == r.host);
    Require((info.m_nShellCommand == CCommandLineInfo::FileOpen) == r.fileName.has_value());
    Require(!r.fileName || info.m_strFileName == *r.fileName);
    // A refused argument is named, with why, in the order given; nothing
    // else is, and a refusal leaves AUTOSTART as it is (checked above).
    Require(app.m_refusedArguments.size() == r.refused.size());
    for (std::size_t i = 0; i < r.refused.size(); ++i) {
        const std::string named = "\"" + r.refused[i] + "\": ";
        Require(app.m_refusedArguments[i].rfind(named, 0) == 0 && app.m_refusedArguments[i].size() > named.size());
    }
    CheckCommandStart(app, r);
    return 0;
}
