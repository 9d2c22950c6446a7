#include "app/CmdLineInfoOstrel.h"

#include "app/OstrelApp.h"
#include "options/CommPP2.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <strings.h>

namespace {

// The number atoi reads at the start of `text` (blanks, a sign, digits; 0
// without digits), or none when it lies outside [low, high].
std::optional<long long> LeadingNumber(const std::string& text, long long low, long long high)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || value < low || value > high)
        return std::nullopt;
    return value;
}

// The text after the first `key`; none when the argument has no such key.
std::optional<std::string> After(const std::string& argument, const char* key)
{
    const auto at = argument.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    return argument.substr(at + std::char_traits<char>::length(key));
}

// Why a baud rate was refused, with the rates the serial settings offer.
std::string OfferedBaudRates()
{
    std::string text = "the baud rate must be one of";
    for (const UINT rate : SERIAL_BAUD_RATES)
        text += " " + std::to_string(rate);
    return text;
}

} // namespace

void CCmdLineInfoOstrel::Refuse(const std::string& argument, const char* reason)
{
    m_app.m_refusedArguments.push_back("\"" + argument + "\": " + reason);
}

void CCmdLineInfoOstrel::ParseParam(const char* param, BOOL flag, BOOL last)
{
    const std::string argument = param ? param : "";
    auto takePort = [&](const std::string& text, WORD& port) {
        if (const auto value = LeadingNumber(text, 0, std::numeric_limits<WORD>::max()))
            port = static_cast<WORD>(*value);
        else
            Refuse(argument, "the port number must lie from 0 to 65535");
    };
    if (strcasecmp(argument.c_str(), "AUTOSTART") == 0) {
        m_app.m_bAutoStart = 1;
    } else if (const auto cmds = After(argument, "CMDS:")) {
        m_app.m_strCmdsPath = *cmds;
    } else if (const auto com = After(argument, "COM:")) {
        takePort(*com, m_app.m_nCmdComPort);
    } else if (const auto baud = After(argument, "BAUD:")) {
        const auto rate = LeadingNumber(*baud, 0, std::numeric_limits<int>::max());
        if (rate && std::ranges::find(SERIAL_BAUD_RATES, static_cast<UINT>(*rate)) != std::end(SERIAL_BAUD_RATES))
            m_app.m_nCmdBaudRate = static_cast<int>(*rate);
        else
            Refuse(argument, OfferedBaudRates().c_str());
    } else if (const auto udp = After(argument, "UDP:")) {
        takePort(*udp, m_app.m_nCmdUdpPort);
    } else if (const auto host = After(argument, "HOST:")) {
        m_app.SetCmdHost(*host);
    } else {
        CCommandLineInfo::ParseParam(param, flag, last);
    }
}
