#pragma once
// What the auto-connect dialog does, without its widgets: it finds the
// serial settings at which an ADCP answers on a port by trying baud rates,
// parities and stop bits in a fixed order, two periods each, one step per
// tick of the dialog's 100 ms timer, and then sets the instrument to 9600
// baud, no parity, one stop bit and stores that in it. The search never ends
// by itself: only success or Cancel end it.

#include "core/Timeout.h"
#include "input/OstrelSerialCommand.h"

#include <string>

class CAutoConnectController {
public:
    static constexpr int SETTING_COUNT = 90;
    static constexpr int PERIOD_COUNT = 2 * SETTING_COUNT;

    // The period of a setting by its baud rate.
    static int PeriodMs(int baudRate);
    // "None", "Odd", "Even", "Mark" or "Space".
    static const char* ParityName(int parity);

    explicit CAutoConnectController(SerialBackendFactory factory = {});
    virtual ~CAutoConnectController();

    // On opening: true when the instrument already answers at 9600 baud, no
    // parity, one stop bit (the settings are then those); otherwise the
    // search is prepared, the port open at its first setting.
    bool QuickCheck();
    // One timer step; true once the instrument was found and set.
    bool Step();
    // Closes the port (Cancel, and a search that ended).
    void ClosePort();

    // "port, baud, data bits, parity, stop bits" of the setting being tried.
    std::string TryingText() const;
    int GetTries() const { return m_nTries; }
    const std::string& GetPortName() const { return m_strPortName; }
    COstrelSerialCommand& GetCommand() { return m_cmd; }

    // Set by the owner; the result after OK.
    std::string m_strPortName;
    int m_nBaudRate = 9600;
    int m_nParity = NOPARITY;
    int m_nDataBits = 8;
    int m_nStopBits = ONESTOPBIT;

protected:
    // The progress or the setting shown changed.
    virtual void OnProgressChanged() {}

    BOOL m_bSecondTry = FALSE;
    COstrelSerialCommand m_cmd;
    CTimeout m_period;
    int m_nTries = 0;

private:
    void ResetSearch();
    void Advance();
    void OpenCurrent();
    // Sets the instrument found to 9600/N/1 and stores it; false when it
    // did not take it.
    bool SetFoundInstrument();

    bool m_bPeriodStarted = false;
};
