/*
 * Checks a set of communication channels for conflicts and builds the texts that describe them.
 * FindChannelProblem applies its rules in a fixed order and returns at the first breach, so later
 * rules may rely on earlier ones; ValidateChannels wraps it with a message box, and the CCommPP2
 * member feeds it the object's own state. The address functions share Resolve, which reports
 * failure as an empty string that each caller turns into its own fallback text.
 */
#include "options/CommChannels.h"

#include "core/IOSocket.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace {

constexpr int kNmeaInputs[] = {COMM_NMEA1, COMM_NMEA2, COMM_NMEA3};
constexpr int kOutputs[] = {COMM_BINARY_OUT, COMM_ASCII_OUT, COMM_SPEED_LOG};
constexpr UINT kHighestIpPort = 65535;
constexpr UINT kLowestIpPort = 1024;

// Finds a port by the name its number produces. With ports {0, 3, 5}, "None" gives 0, "COM5" gives
// 2 and "COM4" gives -1; the checks below rely on 0 meaning no port and -1 meaning unknown.
int PortPosition(const std::string& name, const std::vector<int>& ports)
{
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (CCommPP2::PortNameOfNumber(ports[i]) == name)
            return static_cast<int>(i);
    return -1;
}

bool IsDottedAddress(const std::string& address)
{
    in_addr a{};
    return inet_pton(AF_INET, address.c_str(), &a) == 1;
}

// The first IPv4 address of a host name; empty when it does not resolve.
std::string Resolve(const std::string& host)
{
    if (host.empty())
        return {};
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
    // The address is already copied into `text`, so the list can be freed before the result is
    // returned.
    freeaddrinfo(found);
    return ok ? std::string(text) : std::string();
}

} // namespace

std::string FindChannelProblem(const COMM_CHANNEL (&ch)[COMM_RECORD_COUNT], const std::vector<int>& ports,
                               int adcpSimCollectionType, BOOL nmeaFakeDataEnable)
{
    const COMM_CHANNEL& adcp = ch[COMM_ADCP];
    // The ADCP input reads a port of its own unless it is simulated or
    // reads from the network alone.
    const bool adcpOnSerial = adcpSimCollectionType == 0 && !(adcp.m_bNetEnable && !adcp.m_bSerialEnable);
    auto position = [&](int record) { return PortPosition(ch[record].m_strPortName, ports); };

    // Ports present.
    std::vector<int> present;
    if (adcpOnSerial)
        present.push_back(COMM_ADCP);
    // Simulated NMEA inputs are included here, unlike in the two checks that follow: their port
    // name must still be in the list, though it may be "None".
    for (int r : kNmeaInputs)
        if (ch[r].m_bSerialEnable)
            present.push_back(r);
    for (int r : kOutputs)
        if (ch[r].m_bSerialEnable)
            present.push_back(r);
    for (int r : present)
        if (position(r) == -1)
            return "Selected port " + ch[r].m_strPortName + " is invalid";

    // Ports chosen.
    std::vector<int> chosen;
    // Narrower than adcpOnSerial: with neither serial nor network enabled, the ADCP's port must be
    // in the list but may be "None".
    if (adcp.m_bSerialEnable && adcpSimCollectionType == 0)
        chosen.push_back(COMM_ADCP);
    for (int r : kNmeaInputs)
        if (ch[r].m_bSerialEnable && !nmeaFakeDataEnable)
            chosen.push_back(r);
    for (int r : kOutputs)
        if (ch[r].m_bSerialEnable)
            chosen.push_back(r);
    for (int r : chosen)
        if (position(r) == 0)
            return LoadStringText(IDS_COMM_NO_PORT_SELECTED);

    // Ports distinct: simulated NMEA inputs open no port.
    std::vector<int> opened;
    if (adcpOnSerial)
        opened.push_back(COMM_ADCP);
    if (!nmeaFakeDataEnable)
        for (int r : kNmeaInputs)
            if (ch[r].m_bSerialEnable)
                opened.push_back(r);
    for (int r : kOutputs)
        if (ch[r].m_bSerialEnable)
            opened.push_back(r);
    for (std::size_t i = 0; i < opened.size(); ++i)
        for (std::size_t j = i + 1; j < opened.size(); ++j)
            if (position(opened[i]) > 0 && position(opened[i]) == position(opened[j]))
                return LoadStringText(IDS_COMM_PORT_USED_TWICE);

    // Network ports. A port number above 65535 names no port at all, the
    // ADCP input's neither.
    if (adcp.m_bNetEnable && adcpSimCollectionType != 2 && adcp.m_nIpPort > kHighestIpPort)
        return LoadStringText(IDS_COMM_IP_PORT_RANGE);
    std::vector<int> networked;
    for (int r : kNmeaInputs)
        if (ch[r].m_bNetEnable)
            networked.push_back(r);
    for (int r : kOutputs)
        if (ch[r].m_bNetEnable)
            networked.push_back(r);
    for (int r : networked)
        if (ch[r].m_nIpPort < kLowestIpPort || ch[r].m_nIpPort > kHighestIpPort)
            return LoadStringText(IDS_COMM_IP_PORT_RANGE);

    // Addresses.
    for (int r : networked)
        if (ch[r].m_strIpAddress == INVALID_ADDRESS)
            return LoadStringText(IDS_COMM_INVALID_ADDRESS);

    // Endpoints distinct: an NMEA input that names an address and port may
    // not share both with another network-enabled input or output.
    for (int r : kNmeaInputs) {
        const COMM_CHANNEL& input = ch[r];
        // An input without an address or port names no endpoint, so there is nothing to compare.
        if (input.m_strIpAddress.empty() || input.m_nIpPort == 0)
            continue;
        for (int other : networked)
            if (other != r && ch[other].m_strIpAddress == input.m_strIpAddress &&
                ch[other].m_nIpPort == input.m_nIpPort)
                return LoadStringText(IDS_COMM_ENDPOINT_USED_TWICE);
    }
    // Nor can two servers listen on one port of one protocol, whatever
    // hosts they name.
    std::vector<int> listening;
    if (adcp.m_bNetEnable && adcpSimCollectionType != 2)
        listening.push_back(COMM_ADCP);
    listening.insert(listening.end(), networked.begin(), networked.end());
    // Keeps the channels whose service type is 1, the servers. A port of 0 can only be the ADCP's
    // at this point, as the others have passed the range check.
    std::erase_if(listening, [&](int r) { return ch[r].m_nServiceType != 1 || ch[r].m_nIpPort == 0; });
    for (std::size_t i = 0; i < listening.size(); ++i)
        for (std::size_t j = i + 1; j < listening.size(); ++j) {
            const COMM_CHANNEL& a = ch[listening[i]];
            const COMM_CHANNEL& b = ch[listening[j]];
            // Two TCP servers on port 5000 clash even with different addresses, while one TCP and
            // one UDP server on 5000 do not.
            if (a.m_nConnectionType == b.m_nConnectionType && a.m_nIpPort == b.m_nIpPort)
                return LoadStringText(IDS_COMM_ENDPOINT_USED_TWICE);
        }
    return {};
}

bool ValidateChannels(const COMM_CHANNEL (&channels)[COMM_RECORD_COUNT], const std::vector<int>& availablePorts,
                      int adcpSimCollectionType, BOOL nmeaFakeDataEnable)
{
    const std::string problem = FindChannelProblem(channels, availablePorts, adcpSimCollectionType, nmeaFakeDataEnable);
    if (problem.empty())
        return true;
    AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool CCommPP2::ValidateChannels() const
{
    // The `::` is needed because the member hides the free function of the same name. A null
    // pointer counts as 0 or FALSE, that is, as no simulation.
    return ::ValidateChannels(m_Channel, m_AvailablePorts, m_pAdcpSimCollectionType ? *m_pAdcpSimCollectionType : 0,
                              m_pNMEAFakeDataEnable ? *m_pNMEAFakeDataEnable : FALSE);
}

// The two special names are handled before any lookup, so they are never resolved as host names.
// An empty address is not dotted and does not resolve, so it ends as "Invalid". A host name may
// block the caller while it is looked up.
std::string CheckChannelAddress(const std::string& address, int connectionType)
{
    const bool udp = connectionType == 2;
    if (address == BROADCAST_HOST || address == LOCAL_ADDRESS_HOST)
        return udp ? address : INVALID_ADDRESS;
    if (IsDottedAddress(address))
        return address;
    const std::string resolved = Resolve(address);
    return resolved.empty() ? INVALID_ADDRESS : resolved;
}

std::string GetThisComputerAddress()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte of the zeroed buffer is withheld, so the name stays terminated even if it is
    // cut short.
    if (gethostname(name, sizeof name - 1) != 0)
        return "0.0.0.0";
    const std::string resolved = Resolve(name);
    return resolved.empty() ? "0.0.0.0" : resolved;
}

std::string SerialSummaryText(const COMM_CHANNEL& c, int record, BOOL reprocess)
{
    // The record indexes the table directly, so the four input records must stay numbered 0 to 3
    // in this order.
    if (reprocess && record >= COMM_ADCP && record <= COMM_NMEA3) {
        static const char* const kReadFrom[] = {"ADCP data read from ENR", "NAV data read from N1R",
                                                "RPH data read from N2R", "NMEA data read from N3R"};
        return c.m_bSerialEnable ? kReadFrom[record] : "No data read";
    }
    const char parity = c.m_nParity == 2 ? 'E' : c.m_nParity == 1 ? 'O' : 'N';
    char numbers[64];
    // COM3 at 9600 baud with no parity, 8 data bits and 1 stop bit gives "COM3,   9600, N, 8, 1";
    // the rate is padded to six places.
    std::snprintf(numbers, sizeof numbers, ", %6ld, %c, %1ld, %s", static_cast<long>(c.m_nBaudRate), parity,
                  static_cast<long>(c.m_nDataBits), c.m_nStopBits == 2 ? "2/1.5" : "1");
    return c.m_strPortName + numbers;
}

std::string NetworkSummaryText(const COMM_CHANNEL& c)
{
    char port[32];
    // The port is padded to four places: 5000 gives ":5000", and 80 gives ":  80".
    std::snprintf(port, sizeof port, ":%4d", static_cast<int>(c.m_nIpPort));
    return c.m_strIpAddress + port;
}
