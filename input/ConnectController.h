#pragma once
// What the connect dialog does, without its widgets: it finds the serial
// settings of the ADCP on a port, wakes it, sets its serial parameters to the
// chosen ones with the instrument's serial-configuration command ("CB..."),
// stores them in the instrument ("CK") and tells the outcome through the
// state of the dialog's controls and its indicator. Changing the settings
// while connected re-programs the instrument at once. The dialog
// (input/tools/DlgConnect.h) shows that state and hands the user's choices
// in; each exchange blocks the caller for up to the sum of its time-outs.

#include "core/RunDocument.h"
#include "input/OstrelSerialCommand.h"
#include "platform/Types.h"

#include <string>
#include <vector>

// The AutoRotation command's mode of the dialog.
constexpr int CONNECT_MODE_AUTOROTATION = 2;

// What the dialog's controls show.
struct ConnectControls {
    bool portEnabled = true;     // the port combo
    bool serialEnabled = true;   // the baud, parity, data-bits and stop-bit combos
    bool connectEnabled = false; // Connect and Auto Detect
    bool okEnabled = false;
    bool cancelEnabled = true;
    bool readMeEnabled = true;
    bool readMeShown = false;
    UINT indicatorBitmap = 0;
    std::string indicatorText;
};

class CConnectController {
public:
    // The serial combos. Each has its entries in order and a table of the
    // values of its indices, which may run on past the entries (the baud
    // table goes on to 600 and 300).
    enum class Combo { Baud, Parity, DataBits, StopBits };
    static const std::vector<std::string>& ComboEntries(Combo combo);
    // The index of a value: 4 (9600) for a rate not in the baud table, 0
    // for a value the other tables lack.
    static int ComboIndex(Combo combo, int value);
    // The value of an index: 9600 baud, no parity, 8 data bits or one stop
    // bit for an index outside the table.
    static int ComboValue(Combo combo, int index);
    // The instrument's codes of the serial-configuration command.
    static char BaudCode(int baudRate);
    static char ParityCode(int parity);
    static char StopBitsCode(int stopBits);

    explicit CConnectController(SerialBackendFactory factory = {});
    virtual ~CConnectController();

    void SetCmdTimeouts(int noResponseMs, int betweenCharsMs) { m_cmd.SetCmdTimeouts(noResponseMs, betweenCharsMs); }
    void SetSlowCmdTimeouts(int noResponseMs, int betweenCharsMs)
    {
        m_cmd.SetSlowCmdTimeouts(noResponseMs, betweenCharsMs);
    }
    void SetBreakTimeouts(int noResponseMs, int betweenCharsMs)
    {
        m_cmd.SetBreakTimeouts(noResponseMs, betweenCharsMs);
    }
    const std::string& GetPortName() const { return m_strPortName; }

    // The ports present, less the excluded one.
    void EnumeratePorts();
    // The opening state: ports listed, not connected.
    void InitConnection();
    // Wakes the instrument and sets its serial parameters; returns whether
    // it is connected.
    bool Connect();
    // The user chose another port or other settings (a baud rate of 0: no
    // selection).
    void OnSelChange(const std::string& port, int baudRate, int parity, int stopBits);
    // Settings found by the auto-detection.
    void TakeDetected(const std::string& port, int baudRate, int parity, int dataBits, int stopBits);
    // Closes the port (OK and Cancel).
    void ClosePort();
    // Opens the read-me file with the desktop's opener; false when there is
    // no readable file or the opener could not start.
    bool OpenReadMe();
    void SetProcessLauncher(ProcessLauncher launcher) { m_launcher = std::move(launcher); }

    const ConnectControls& GetControls() const { return m_controls; }
    const std::string& GetMessageText() const { return m_strMessage; }
    const std::string& GetStatusText() const { return m_strStatus; }
    const std::vector<std::string>& GetPortNames() const { return m_portNames; }
    bool IsPortSelected() const;
    // After an exchange: whether the focus goes to OK (boot firmware).
    bool FocusToOk() const { return m_bFocusToOk; }
    const SerialBackendFactory& GetBackendFactory() const { return m_factory; }

    // Set by the owner before showing; read after it ends.
    std::string m_strPortName;
    int m_nBaudRate = 9600;
    int m_nParity = NOPARITY;
    int m_nDataBits = 8;
    int m_nStopBits = ONESTOPBIT;
    BOOL m_bConnected = FALSE;
    BOOL m_bBootFirmware = FALSE;
    BOOL m_bErrorBanner = FALSE;
    int m_nMode = 0;
    std::string m_strCaption;
    std::string m_strExcludedPort;
    BOOL m_bShowReadMe = FALSE;
    std::string m_strReadMeFile;

protected:
    // The controls' state; the dialog refreshes its widgets on every change.
    void EnableControls(bool enable);
    virtual void OnControlsChanged() {}
    // An exchange starts or ends: the dialog shows its busy cursor.
    virtual void OnExchange(bool /*running*/) {}

    COstrelSerialCommand m_cmd;

private:
    static constexpr std::size_t MAX_PORTS = 259;

    void SetIndicator(UINT bitmap, const std::string& text);
    void AppendReplyBeforePrompt();
    // Sends the serial-configuration command for the members' settings ("B"
    // and the baud code alone in boot firmware) and returns the reply's code;
    // a reply that is not good ends the connection.
    int SendConfiguration();
    // While connected: reopens the port at the members' settings and, unless
    // in boot firmware, stores them in the instrument ("CK"); a reply that is
    // not good ends the connection.
    void ReopenAndStore();
    void TakeSettings(const std::string& port, int baudRate, int parity, int stopBits);

    SerialBackendFactory m_factory;
    ProcessLauncher m_launcher;
    std::vector<std::string> m_portNames;
    ConnectControls m_controls;
    std::string m_strMessage;
    std::string m_strStatus;
    bool m_bFocusToOk = false;
};
