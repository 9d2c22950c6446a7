/*
 * Finds the serial settings at which an instrument answers. QuickCheck tries a break at 9600 baud
 * and, if that fails, resets the search; Step is then called repeatedly, each call polling once
 * and moving to the next setting when the period runs out. The baud rate, parity and stop bits
 * held in the members are both the search position and what OpenCurrent opens.
 */
#include "input/AutoConnectController.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The baud rates in the order tried, most likely first.
constexpr int kBaudOrder[] = {9600, 115200, 57600, 38400, 19200, 4800, 2400, 1200, 300};

} // namespace

// A rate without a case gets the longest wait: 300 baud falls to the default, 5000 ms.
int CAutoConnectController::PeriodMs(int baudRate)
{
    switch (baudRate) {
    case 1200:
    case 2400:
    case 4800: return 1000;
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200: return 500;
    default: return 5000;
    }
}

const char* CAutoConnectController::ParityName(int parity)
{
    switch (parity) {
    case ODDPARITY: return "Odd";
    case EVENPARITY: return "Even";
    case MARKPARITY: return "Mark";
    case SPACEPARITY: return "Space";
    default: return "None";
    }
}

CAutoConnectController::CAutoConnectController(SerialBackendFactory factory) : m_cmd(factory) {}

CAutoConnectController::~CAutoConnectController() = default;

void CAutoConnectController::OpenCurrent()
{
    m_cmd.Open(m_strPortName, static_cast<DWORD>(m_nBaudRate), m_nParity, m_nStopBits);
}

bool CAutoConnectController::QuickCheck()
{
    m_cmd.Close();
    m_cmd.Open(m_strPortName, 9600, NOPARITY, ONESTOPBIT);
    m_cmd.SendBreak();
    m_cmd.WaitForResponse(RESPONSE_KIND_WAKEUP);
    const int code = m_cmd.CheckResponse(RESPONSE_KIND_WAKEUP);
    // An error reply or one without a maker still counts, since it was readable at these settings.
    if (code == RESPONSE_GOOD || code == RESPONSE_ERROR || code == RESPONSE_NO_MAKER) {
        m_nBaudRate = 9600;
        m_nParity = NOPARITY;
        m_nStopBits = ONESTOPBIT;
        m_cmd.Close();
        return true;
    }
    ResetSearch();
    OpenCurrent();
    return false;
}

void CAutoConnectController::ResetSearch()
{
    m_nTries = 0;
    m_bSecondTry = FALSE;
    // With no period started, the next Step sends at the first setting instead of advancing past
    // it.
    m_bPeriodStarted = false;
    m_nBaudRate = 9600;
    m_nParity = NOPARITY;
    m_nStopBits = ONESTOPBIT;
    m_period.SetLimit(PeriodMs(m_nBaudRate));
    OnProgressChanged();
}

// Steps like an odometer: each setting twice, then the next baud rate, then parity, then stop
// bits. A full round is 2 x 9 rates x 5 parities x 2 stop bits = 180 tries, after which the count
// returns to 0.
void CAutoConnectController::Advance()
{
    ++m_nTries;
    OnProgressChanged();
    if (!m_bSecondTry) {
        m_bSecondTry = TRUE;
        return;
    }
    m_bSecondTry = FALSE;
    const auto* at = std::find(std::begin(kBaudOrder), std::end(kBaudOrder), m_nBaudRate);
    if (at != std::end(kBaudOrder) && at + 1 != std::end(kBaudOrder)) {
        m_nBaudRate = *(at + 1);
        return;
    }
    m_nBaudRate = kBaudOrder[0];
    if (m_nParity >= NOPARITY && m_nParity < SPACEPARITY) {
        ++m_nParity;
        return;
    }
    m_nParity = NOPARITY;
    if (m_nStopBits != TWOSTOPBITS) {
        m_nStopBits = TWOSTOPBITS;
        return;
    }
    m_nStopBits = ONESTOPBIT;
    m_nTries = 0;
}

bool CAutoConnectController::Step()
{
    if (!m_bPeriodStarted || m_period.GetRemaining() <= 0) {
        if (m_bPeriodStarted)
            Advance();
        // Bytes received at the previous setting must not be taken for an answer at this one.
        m_cmd.ClearResponse();
        m_cmd.Close();
        OpenCurrent();
        m_cmd.SendCommand("CB?\n");
        m_period.SetLimit(PeriodMs(m_nBaudRate));
        m_period.Start();
        m_bPeriodStarted = true;
        OnProgressChanged();
    }

    const int poll = m_cmd.PollForPrompt();
    if (poll == RESPONSE_GOOD) {
        const int code = m_cmd.CheckResponse(RESPONSE_KIND_COMMAND);
        // Even a refusal of the query shows that both ends share the same settings.
        if (code == RESPONSE_GOOD || code == RESPONSE_ERROR)
            return SetFoundInstrument();
        if (code == RESPONSE_TOO_LONG)
            m_cmd.ClearResponse();
    } else if (poll == RESPONSE_TOO_LONG) {
        m_cmd.ClearResponse();
    }
    return false;
}

// CB411 goes out at the settings just found; the port is reopened at 9600 only after a good reply,
// and CK must then succeed there. A refused CB411 leaves the search position unchanged.
bool CAutoConnectController::SetFoundInstrument()
{
    m_cmd.SendCommand("CB411\n");
    m_cmd.WaitForResponse(RESPONSE_KIND_COMMAND);
    if (m_cmd.CheckResponse(RESPONSE_KIND_COMMAND) != RESPONSE_GOOD)
        return false;
    m_cmd.Close();
    m_nBaudRate = 9600;
    m_nParity = NOPARITY;
    m_nDataBits = 8;
    m_nStopBits = ONESTOPBIT;
    OpenCurrent();
    m_cmd.SendCommand("CK\n");
    m_cmd.WaitForResponse(RESPONSE_KIND_SLOW_COMMAND);
    if (m_cmd.CheckResponse(RESPONSE_KIND_SLOW_COMMAND) != RESPONSE_GOOD)
        return false;
    m_cmd.Close();
    return true;
}

void CAutoConnectController::ClosePort()
{
    m_cmd.Close();
}

std::string CAutoConnectController::TryingText() const
{
    char text[128];
    // A long port name is cut to fit the buffer, terminator included.
    std::snprintf(text, sizeof text, "%s, %d, %d, %s, %s", m_strPortName.c_str(), m_nBaudRate, m_nDataBits,
                  ParityName(m_nParity), m_nStopBits == TWOSTOPBITS ? "2" : "1");
    return text;
}
