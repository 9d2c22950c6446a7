/*
 * Sets up the default channel records and keeps the list of serial ports that the channels can
 * choose from. The list holds COM numbers with 0 for "None" in front, and a position in it is not
 * a COM number: with {0, 3, 5}, position 2 is COM5. The constructor fills the list, and the
 * lookups convert between position and name through PortNameOfNumber.
 */
#include "options/CommPP2.h"

#include "options/SerialPortList.h"

#include <algorithm>
#include <cstdlib>

CCommPP2::CCommPP2()
{
    struct Init {
        int record;
        int id;
        UINT baud;
        bool switches;
        const char* dataSource;
    };
    for (const Init& i : {Init{COMM_ADCP, 0, 9600, false, "NONE"}, Init{COMM_NMEA1, 1, 4800, false, "NONE"},
                          Init{COMM_NMEA2, 2, 4800, false, "NONE"}, Init{COMM_NMEA3, 3, 4800, false, "NONE"},
                          Init{COMM_BINARY_OUT, 4, 9600, true, "NONE"}, Init{COMM_ASCII_OUT, 5, 9600, true, "NONE"},
                          Init{COMM_SPEED_LOG, 6, 9600, false, "STA"}}) {
        COMM_CHANNEL& c = m_Channel[i.record];
        c.m_nId = i.id;
        c.m_nBaudRate = i.baud;
        c.m_strDataSource = i.dataSource;
        // These eight switches start on for the binary and ASCII outputs alone.
        c.m_bLeader = c.m_bBottomTrack = c.m_bNavigation = c.m_bVelocity = i.switches;
        c.m_bIntensity = c.m_bCorrelation = c.m_bPercentGood = c.m_bStatus = i.switches;
    }
    EnumerateSerialPorts();
}

std::string CCommPP2::PortNameOfNumber(int number)
{
    if (number == 0)
        return "None";
    if (number >= 1 && number <= 256)
        return "COM" + std::to_string(number);
    return {};
}

int CCommPP2::PortIndexFromName(const std::string& name) const
{
    for (size_t i = 0; i < m_AvailablePorts.size(); ++i)
        if (PortNameOfNumber(m_AvailablePorts[i]) == name)
            return static_cast<int>(i);
    return -1;
}

// Position 0 is refused because it stands for "None", which GetPortName still accepts.
bool CCommPP2::IsValidPortIndex(int position) const
{
    return position >= 1 && position < static_cast<int>(m_AvailablePorts.size());
}

std::string CCommPP2::GetPortName(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_AvailablePorts.size()))
        return "None";
    return PortNameOfNumber(m_AvailablePorts[position]);
}

void CCommPP2::EnumerateSerialPorts()
{
    std::vector<int> numbers;
    for (const std::string& name : ListPresentSerialPorts()) {
        if (name.size() <= 3)
            continue;
        // Skips the three-letter prefix, so "COM12" gives 12; a name without digits there gives 0
        // and is dropped by the range test.
        const int n = std::atoi(name.c_str() + 3);
        if (n >= 1 && n <= 255)
            numbers.push_back(n);
    }
    std::stable_sort(numbers.begin(), numbers.end());
    // One place is reserved for the leading 0. Sorting comes first, so a cut drops the highest
    // numbers.
    if (numbers.size() > MAX_AVAILABLE_PORTS - 1)
        numbers.resize(MAX_AVAILABLE_PORTS - 1);
    m_AvailablePorts.assign(1, 0);
    m_AvailablePorts.insert(m_AvailablePorts.end(), numbers.begin(), numbers.end());
}
