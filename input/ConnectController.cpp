/*
 * Connects to an ADCP on a serial port, tells it which line settings to use and keeps the state
 * the connection dialog shows. Connect() wakes the instrument with a break, classifies its banner,
 * then goes through SendConfiguration() and ReopenAndStore(); OnSelChange() takes the same two
 * steps when a setting changes during a connection. m_bConnected, m_bBootFirmware and
 * m_bErrorBanner carry the outcome between these steps, and EnableControls() turns them into
 * enabled controls and an indicator. The port is open only during an exchange and is closed again
 * before the controls are released.
 */
#include "input/ConnectController.h"

#include "input/ToolIds.h"
#include "options/SerialPortList.h"
#include "platform/Process.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Position i of entries is the text for values[i], so both lists must keep the same order. The two
// fallbacks name the same setting: an unknown baud rate selects index 4, which is 9600, and an
// invalid index gives 9600.
struct ComboTable {
    std::vector<std::string> entries;
    std::vector<int> values;
    int otherIndex; // of a value not in the table
    int otherValue; // of an index outside it
};

const ComboTable& TableOf(CConnectController::Combo combo)
{
    using Combo = CConnectController::Combo;
    // The tables are static, so the references handed out stay valid after the call.
    static const ComboTable baud{{"115200", "57600", "38400", "19200", "9600", "4800", "2400", "1200"},
                                 {115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 600, 300},
                                 4,
                                 9600};
    static const ComboTable parity{{"None", "Even", "Odd", "Mark", "Space"},
                                   {NOPARITY, EVENPARITY, ODDPARITY, MARKPARITY, SPACEPARITY},
                                   0,
                                   NOPARITY};
    static const ComboTable dataBits{{"8"}, {8, 7}, 0, 8};
    static const ComboTable stopBits{{"1", "2/1.5"}, {ONESTOPBIT, TWOSTOPBITS}, 0, ONESTOPBIT};
    switch (combo) {
    case Combo::Baud: return baud;
    case Combo::Parity: return parity;
    case Combo::DataBits: return dataBits;
    case Combo::StopBits: break;
    }
    return stopBits;
}

bool SameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal would read past the end of a
    // shorter b. The casts are needed since toupper is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool EndsWith(std::string_view text, std::string_view end)
{
    // The length test comes first: for a shorter text the subtraction would wrap round and substr
    // would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

const std::vector<std::string>& CConnectController::ComboEntries(Combo combo)
{
    return TableOf(combo).entries;
}

int CConnectController::ComboIndex(Combo combo, int value)
{
    const ComboTable& t = TableOf(combo);
    const auto it = std::find(t.values.begin(), t.values.end(), value);
    // A value outside the table gives the fallback index, so 14400 baud selects 9600.
    return it == t.values.end() ? t.otherIndex : static_cast<int>(it - t.values.begin());
}

int CConnectController::ComboValue(Combo combo, int index)
{
    const ComboTable& t = TableOf(combo);
    // A combo box without a selection, index -1, yields the fallback value instead of reading
    // outside the table.
    return index >= 0 && index < static_cast<int>(t.values.size()) ? t.values[static_cast<std::size_t>(index)]
                                                                   : t.otherValue;
}

char CConnectController::BaudCode(int baudRate)
{
    // These digits are the command's own codes and run opposite to the combo box order, so an
    // index cannot stand in for them. An unlisted rate is sent as 9600.
    switch (baudRate) {
    case 1200: return '1';
    case 2400: return '2';
    case 4800: return '3';
    case 9600: return '4';
    case 19200: return '5';
    case 38400: return '6';
    case 57600: return '7';
    case 115200: return '8';
    default: return '4';
    }
}

char CConnectController::ParityCode(int parity)
{
    // Space comes before mark here but after it in the combo box, and even is '2' where its index
    // is 1. Any other value counts as no parity.
    switch (parity) {
    case EVENPARITY: return '2';
    case ODDPARITY: return '3';
    case SPACEPARITY: return '4';
    case MARKPARITY: return '5';
    default: return '1';
    }
}

char CConnectController::StopBitsCode(int stopBits)
{
    return stopBits == TWOSTOPBITS ? '2' : '1';
}

// Members are initialised in the order of their declaration, so m_cmd must be declared before
// m_factory: it needs factory before that is moved from.
CConnectController::CConnectController(SerialBackendFactory factory) : m_cmd(factory), m_factory(std::move(factory)) {}

CConnectController::~CConnectController() = default;

void CConnectController::EnumeratePorts()
{
    m_portNames.clear();
    for (const std::string& name : ListPresentSerialPorts()) {
        // The limit counts the ports kept, so the excluded port does not use up a place.
        if (m_portNames.size() >= MAX_PORTS)
            break;
        if (!SameName(name, m_strExcludedPort))
            m_portNames.push_back(name);
    }
}

bool CConnectController::IsPortSelected() const
{
    // The match is exact in case, unlike the test for the excluded port.
    return std::find(m_portNames.begin(), m_portNames.end(), m_strPortName) != m_portNames.end();
}

void CConnectController::InitConnection()
{
    // The ports must be listed first, because EnableControls() enables the connect button only for
    // a port in that list.
    EnumeratePorts();
    m_bConnected = FALSE;
    m_strMessage.clear();
    m_strStatus.clear();
    SetIndicator(IDB_STATUS_NEUTRAL, LoadStringText(IDS_CONNECT_PROMPT));
    m_controls.okEnabled = false;
    EnableControls(true);
}

void CConnectController::SetIndicator(UINT bitmap, const std::string& text)
{
    m_controls.indicatorBitmap = bitmap;
    m_controls.indicatorText = text;
}

void CConnectController::EnableControls(bool enable)
{
    // Derives every control from the connection state, so it is called again after each change of
    // that state. It also sets the indicator anew, and a caller wanting another one must set it
    // afterwards.
    ConnectControls& c = m_controls;
    c.portEnabled = enable;
    c.cancelEnabled = enable;
    c.serialEnabled = enable && !m_bBootFirmware;
    c.connectEnabled = enable && IsPortSelected();
    c.readMeEnabled = enable;
    c.readMeShown = m_bShowReadMe != FALSE;
    UINT bitmap = IDB_STATUS_NEUTRAL;
    std::string text;
    if (enable) {
        if (!m_bConnected || m_bBootFirmware) {
            bitmap = IDB_STATUS_RED;
            text = LoadStringText(IDS_CONNECT_PROMPT);
        } else {
            // An error banner gives yellow only in the autorotation mode; in other modes the
            // connection shows green.
            bitmap = m_bErrorBanner && m_nMode == CONNECT_MODE_AUTOROTATION ? IDB_STATUS_YELLOW : IDB_STATUS_GREEN;
            text = LoadStringText(IDS_CONNECT_CONNECTED);
        }
    }
    SetIndicator(bitmap, text);
    // OK follows the colour: it is enabled only for a connected instrument that is not running
    // boot firmware.
    c.okEnabled = bitmap == IDB_STATUS_GREEN || bitmap == IDB_STATUS_YELLOW;
    OnControlsChanged();
}

void CConnectController::AppendReplyBeforePrompt()
{
    std::string reply;
    m_cmd.GetResponseBeforePrompt(reply);
    m_strMessage += reply;
}

int CConnectController::SendConfiguration()
{
    // For 9600 baud, no parity and one stop bit this sends CB411. Boot firmware is told the baud
    // rate alone, so 115200 becomes B8.
    const std::string command = m_bBootFirmware ? std::string("B") + BaudCode(m_nBaudRate) + "\r"
                                                : std::string("CB") + BaudCode(m_nBaudRate) + ParityCode(m_nParity) +
                                                      StopBitsCode(m_nStopBits) + "\r";
    m_cmd.SendCommand(command);
    m_cmd.WaitForResponse(RESPONSE_KIND_COMMAND);
    AppendReplyBeforePrompt();
    const int code = m_cmd.CheckResponse(RESPONSE_KIND_COMMAND);
    // A bad reply drops the connection, which makes the following ReopenAndStore() do nothing.
    if (code != RESPONSE_GOOD)
        m_bConnected = FALSE;
    return code;
}

void CConnectController::ReopenAndStore()
{
    if (!m_bConnected)
        return;
    // After accepting the command the instrument talks at the new settings, so the port must be
    // reopened with them before CK can be heard. A good reply to CK thus also proves the new link.
    m_cmd.Close();
    m_cmd.Open(m_strPortName, static_cast<DWORD>(m_nBaudRate), m_nParity, m_nStopBits);
    if (m_bBootFirmware)
        return;
    m_cmd.SendCommand("CK\n");
    m_cmd.WaitForResponse(RESPONSE_KIND_SLOW_COMMAND);
    AppendReplyBeforePrompt();
    if (m_cmd.CheckResponse(RESPONSE_KIND_SLOW_COMMAND) != RESPONSE_GOOD)
        m_bConnected = FALSE;
}

// The data bits are left alone; TakeDetected() sets them as well.
void CConnectController::TakeSettings(const std::string& port, int baudRate, int parity, int stopBits)
{
    m_strPortName = port;
    m_nBaudRate = baudRate;
    m_nParity = parity;
    m_nStopBits = stopBits;
}

bool CConnectController::Connect()
{
    OnExchange(true);
    EnableControls(false);
    m_bConnected = FALSE;

    m_cmd.Open(m_strPortName, static_cast<DWORD>(m_nBaudRate), m_nParity, m_nStopBits);
    m_cmd.SendBreak();
    m_cmd.WaitForResponse(RESPONSE_KIND_WAKEUP);
    m_cmd.GetResponse(m_strMessage);
    OnControlsChanged();

    // Each banner tells afresh what the instrument runs.
    const int bannerCode = m_cmd.CheckResponse(RESPONSE_KIND_WAKEUP);
    // An error banner still counts as connected, since the instrument did answer; the flag only
    // affects the colour shown.
    m_bErrorBanner = bannerCode == RESPONSE_ERROR;
    // A banner without the maker's name is boot firmware only if it also ends in an asterisk line
    // and the prompt. Otherwise it is treated as a normal connection and gets configured.
    m_bBootFirmware = bannerCode == RESPONSE_NO_MAKER && EndsWith(m_cmd.GetResponseView(), "*\r\n>");
    m_bConnected = bannerCode == RESPONSE_GOOD || bannerCode == RESPONSE_ERROR || bannerCode == RESPONSE_NO_MAKER;

    if (m_bConnected && m_bBootFirmware) {
        // Boot firmware runs without parity and with one stop bit.
        m_nParity = NOPARITY;
        m_nStopBits = ONESTOPBIT;
    } else if (m_bConnected) {
        SendConfiguration();
    }
    // Does nothing unless still connected; for boot firmware it only reopens the port and stores
    // nothing.
    ReopenAndStore();

    if ((bannerCode == RESPONSE_GOOD || bannerCode == RESPONSE_NO_MAKER) && m_bBootFirmware)
        m_strStatus = LoadStringText(IDS_CONNECT_BOOT_FIRMWARE);
    else
        m_strStatus = COstrelSerialCommand::GetResponseErrorText(bannerCode);

    m_cmd.Close();
    m_bFocusToOk = m_bBootFirmware != FALSE;
    EnableControls(true);
    OnExchange(false);
    return m_bConnected != FALSE;
}

void CConnectController::OnSelChange(const std::string& port, int baudRate, int parity, int stopBits)
{
    // Normalised before the comparison, so an unreadable rate of 0 while at 9600 counts as no
    // change.
    const int baud = baudRate > 0 ? baudRate : 9600;
    if (port == m_strPortName && baud == m_nBaudRate && parity == m_nParity && stopBits == m_nStopBits)
        return;

    // With no instrument connected the choice is only remembered; Connect() will use it.
    if (!m_bConnected) {
        TakeSettings(port, baud, parity, stopBits);
        EnableControls(true);
        return;
    }

    // Another port means another instrument, so everything learnt from the last banner is
    // forgotten and nothing is sent.
    if (port != m_strPortName) {
        m_bConnected = FALSE;
        m_bBootFirmware = FALSE;
        m_bErrorBanner = FALSE;
        TakeSettings(port, baud, parity, stopBits);
        EnableControls(true);
        m_strMessage.clear();
        m_strStatus.clear();
        // Must follow EnableControls(), which has just set the indicator to red for the lost
        // connection.
        SetIndicator(IDB_STATUS_NEUTRAL, LoadStringText(IDS_CONNECT_PROMPT));
        OnControlsChanged();
        return;
    }

    OnExchange(true);
    EnableControls(false);
    // The instrument hears the new settings at its old ones.
    m_cmd.Open(m_strPortName, static_cast<DWORD>(m_nBaudRate), m_nParity, m_nStopBits);
    // Must come between Open() and SendConfiguration(). Going from 9600 to 115200, the port opens
    // at 9600, CB811 is sent there, and ReopenAndStore() then continues at 115200.
    TakeSettings(port, baud, parity, stopBits);
    const int code = SendConfiguration();
    ReopenAndStore();
    m_cmd.Close();
    m_strStatus = COstrelSerialCommand::GetResponseErrorText(code);
    EnableControls(true);
    OnExchange(false);
}

void CConnectController::TakeDetected(const std::string& port, int baudRate, int parity, int dataBits, int stopBits)
{
    // Only records the settings: it neither opens the port nor announces a change of the controls.
    TakeSettings(port, baudRate, parity, stopBits);
    m_nDataBits = dataBits;
}

void CConnectController::ClosePort()
{
    m_cmd.Close();
}

bool CConnectController::OpenReadMe()
{
    // Only looked at, on the GUI thread: a pipe there would hold the dialog
    // in the open, and a folder or a device is no read-me.
    if (!OpenRegularFileForReading(m_strReadMeFile))
        return false;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(m_strReadMeFile, error);
    // The name is passed as one argument, so spaces in it need no quoting. If no absolute path can
    // be formed, the name is used as given.
    const std::vector<std::string> argv{"xdg-open", error ? m_strReadMeFile : full.string()};
    return (m_launcher ? m_launcher(argv) : SpawnProcess(argv)) == 0;
}
