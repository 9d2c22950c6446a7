#pragma once
// The communication settings of the seven channels (ADCP input, NMEA inputs
// 1 to 3, binary, ASCII and speed-log outputs) and the list of the serial
// ports present, which every user of a configured COM port consults.

#include "options/OptionIds.h"
#include "options/OptionPageData.h"
#include "platform/Types.h"

#include <string>
#include <vector>

class COptions;

// The baud rates a serial channel offers, fastest first.
inline constexpr UINT SERIAL_BAUD_RATES[] = {115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 600, 300, 110};

struct COMM_CHANNEL {
    int m_nId = 0; // channel number 0 to 6
    BOOL m_bNetEnable = FALSE;
    UINT m_nIpPort = 0; // a 16-bit port number
    std::string m_strIpAddress = "0.0.0.0"; // "Invalid" after a failed check
    int m_nServiceType = 1;    // 1 server, 2 client
    int m_nConnectionType = 1; // 1 TCP, 2 UDP
    bool m_bBroadcast = false;    // UDP output to 255.255.255.255
    bool m_bScreenByHost = false; // UDP input accepts only the named host
    BOOL m_bSerialEnable = TRUE;
    UINT m_nBaudRate = 9600;
    UINT m_nDataBits = 8;
    int m_nParity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int m_nStopBits = 0; // 0 one, 2 two
    std::string m_strPortName = "None";
    std::string m_strDataSource = "NONE";     // speed log: "STA", "LTA" or "NONE"
    std::string m_strWaterLayerSource;        // speed log: "WP" or "BT"
    int m_nWLStartBin = 1;
    int m_nWLEndBin = 1;
    bool m_bStoreToDisk = false;
    int m_nDataType = -1;  // outputs: which stage's ensembles are sent
    int m_nRefVelType = 0; // 0 none, 1 bottom track, 2 layer, 3 VTG, 4 GGA
    int m_nStartBin = 1;
    int m_nEndBin = 1;
    int m_nMeanStartBin = 1;
    int m_nMeanEndBin = 1;
    // The output's sections.
    bool m_bLeader = false;
    bool m_bBottomTrack = false;
    bool m_bNavigation = false;
    bool m_bVelocity = false;
    bool m_bIntensity = false;
    bool m_bCorrelation = false;
    bool m_bPercentGood = false;
    bool m_bStatus = false;
};

class CCommPP2 : public COptionPageData {
public:
    // Positions 0 to 256 of the port name list: "None", "COM1" to "COM256".
    static constexpr int PORT_NAME_COUNT = 258;
    static constexpr int MAX_AVAILABLE_PORTS = 261;

    CCommPP2();

    // The position of a port name in the available port list (exact,
    // case-sensitive), -1 when absent. Position 0 is "None".
    int PortIndexFromName(const std::string& name) const;
    // True for a position of the available port list other than "None":
    // a port that is present.
    bool IsValidPortIndex(int position) const;
    // The name at a position of the available port list; "None" for -1 or
    // a position outside the list.
    std::string GetPortName(int position) const;
    // Rebuilds the available port list from the serial ports present.
    void EnumerateSerialPorts();
    // The available port list as COM numbers (0 first, for "None").
    const std::vector<int>& GetAvailablePorts() const { return m_AvailablePorts; }

    // The channels are consistent with the ports present and the
    // simulation options; else the first problem is shown and false
    // returned (options/CommChannels.h).
    bool ValidateChannels() const;

    std::string GetBinaryEnsOutAsciiIp() const { return m_Channel[COMM_ASCII_OUT].m_strIpAddress; }

    // The text at a position of the port name list ("" past COM256).
    static std::string PortNameOfNumber(int number);

    int m_nSelectedChannel = 0; // 0 none, 1 ADCP, 2-4 NMEA 1-3, 6 binary, 7 speed log, 8 ASCII
    COMM_CHANNEL m_Channel[COMM_RECORD_COUNT];

    // Links set by COptions.
    const int* m_pAdcpSimCollectionType = nullptr;
    const BOOL* m_pNMEAFakeDataEnable = nullptr;
    COptions* m_pOptions = nullptr;
    BOOL m_bReprocess = FALSE;
    BOOL m_bEditing = FALSE;

private:
    std::vector<int> m_AvailablePorts;
};
