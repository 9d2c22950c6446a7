/*
 * Drives a serial port through an ISerialPort back end, keeping the line settings and an open flag
 * beside it. Open stores the settings, opens the port and passes them on through Configure;
 * setters called later change only the stored values, which reach the port at the next Configure.
 * Read, Write and SendBreak refuse a closed port before they touch the back end, and leave the
 * reason in the thread's last error.
 */
#include "core/Serial.h"

#include "core/IODevice.h"
#include "platform/Clock.h"
#include "platform/LastError.h"

#include <algorithm>

namespace {

constexpr DWORD kSupportedBaudRates[] = {50,    110,   300,   600,   1200,  2400,   4800,   9600,
                                         14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

} // namespace

CSerial::CSerial(std::unique_ptr<ISerialPort> backend)
    : m_port(backend ? std::move(backend) : CreateSerialPort())
{
}

CSerial::~CSerial()
{
    Close();
}

DWORD CSerial::SupportedBaudRate(DWORD requested)
{
    const auto* end = std::end(kSupportedBaudRates);
    return std::find(std::begin(kSupportedBaudRates), end, requested) != end ? requested : 9600;
}

BOOL CSerial::Open(const std::string& portName, DWORD baudRate, int parity, int stopBits, int dataBits,
                   DWORD inQueue, DWORD outQueue)
{
    m_strPortName = SerialDevicePath(portName);
    m_dwBaudRate = SupportedBaudRate(baudRate);
    m_nParity = parity;
    m_nStopBits = stopBits;
    m_nDataBits = dataBits;
    m_dwInQueue = inQueue;
    m_dwOutQueue = outQueue;

    if (!m_port->Open(m_strPortName))
        return FALSE;
    // Set before Configure, which refuses a port that is not marked open.
    m_bOpen = true;
    if (!Configure()) {
        // Closing the port may change the last error, so the reason Configure failed is kept and
        // put back for the caller.
        const DWORD cause = GetLastError();
        m_port->Close();
        m_bOpen = false;
        SetLastError(cause);
        return FALSE;
    }
    return TRUE;
}

BOOL CSerial::Configure()
{
    if (!m_bOpen) {
        SetLastError(SERIAL_ERR_INVALID_HANDLE);
        return FALSE;
    }
    // termios has no one-and-a-half stop bits; the port would run with one.
    if (m_nStopBits == ONE5STOPBITS) {
        SetLastError(SERIAL_ERR_STOP_BITS);
        return FALSE;
    }
    SerialLineSettings line;
    line.baudRate = m_dwBaudRate;
    line.parity = m_nParity;
    line.stopBits = m_nStopBits;
    line.dataBits = m_nDataBits;
    // The queue sizes are the program's own bounds (see Write); the system's
    // queues cannot be sized.
    return m_port->Configure(line) ? TRUE : FALSE;
}

DWORD CSerial::Read(void* buffer, DWORD length)
{
    if (!m_bOpen) {
        SetLastError(SERIAL_ERR_INVALID_HANDLE);
        return 0;
    }
    if (length == 0) {
        SetLastError(SERIAL_ERR_READ_ZERO);
        return 0;
    }
    DWORD waiting = 0;
    if (!m_port->InputWaiting(waiting))
        return 0;
    const DWORD wanted = std::min(length, waiting);
    // Nothing has arrived: this 0 sets no error, unlike the 0 for a closed port or a zero length.
    if (wanted == 0)
        return 0;
    const int n = m_port->Read(static_cast<BYTE*>(buffer), static_cast<int>(std::min<DWORD>(wanted, 0x7FFFFFFF)));
    return n > 0 ? static_cast<DWORD>(n) : 0;
}

DWORD CSerial::Write(const void* data, DWORD length)
{
    if (length == 0) {
        SetLastError(SERIAL_ERR_WRITE_ZERO);
        return 0;
    }
    if (!m_bOpen) {
        SetLastError(SERIAL_ERR_INVALID_HANDLE);
        return 0;
    }
    DWORD queued = 0;
    if (!m_port->OutputQueued(queued))
        return 0;
    // The block must be strictly smaller than the free room; a queue fuller
    // than its size has no room at all.
    const DWORD room = queued >= m_dwOutQueue ? 0 : m_dwOutQueue - queued;
    // With an output queue of 100 bytes and 60 still queued, room is 40: a block of 39 is written
    // and one of 40 refused. A queue size of 0 refuses every block.
    if (length >= room) {
        SetLastError(SERIAL_ERR_QUEUE_FULL);
        return 0;
    }
    const int n = m_port->Write(static_cast<const BYTE*>(data), static_cast<int>(length));
    if (n < 0)
        return 0;
    if (static_cast<DWORD>(n) == length)
        return length;
    if (GetLastError() == 0)
        SetLastError(SERIAL_ERR_SHORT_WRITE);
    return 0;
}

BOOL CSerial::SendBreak(BOOL soft, CEvent* event, DWORD ms)
{
    if (!m_bOpen) {
        SetLastError(SERIAL_ERR_INVALID_HANDLE);
        return FALSE;
    }
    if (!m_port->PurgeInput())
        return FALSE;
    if (soft || m_bSoftBreak) {
        static const BYTE kSoftBreak[] = {'=', '=', '='};
        // The three bytes pass Write's queue check too, so at least four bytes of the output queue
        // must be free.
        if (Write(kSoftBreak, sizeof kSoftBreak) == 0)
            return FALSE;
    } else if (!m_port->SetBreak(true)) {
        return FALSE;
    }

    // A wait that times out still counts as success; only WAIT_FAILED gives FALSE.
    BOOL result = TRUE;
    if (event)
        result = WaitForSingleObject(event, ms) != WAIT_FAILED ? TRUE : FALSE;
    else
        ::Sleep(ms);

    if (!m_bSoftBreak)
        m_port->SetBreak(false);
    return result;
}

void CSerial::SetParamsFromCbCode(WORD code)
{
    // The mask keeps the index within the 16 entries. Code 0x822 gives 115200 baud, even parity
    // and two stop bits; 0x411 gives 9600, no parity and one.
    static constexpr DWORD kCbRates[16] = {300,  1200,  2400,   4800, 9600, 19200, 38400, 57600,
                                           115200, 9600, 9600, 9600, 9600, 9600,  9600,  9600};
    m_dwBaudRate = SupportedBaudRate(kCbRates[(code >> 8) & 0xF]);
    switch ((code >> 4) & 0xF) {
    case 2: m_nParity = EVENPARITY; break;
    case 3: m_nParity = ODDPARITY; break;
    default: m_nParity = NOPARITY; break;
    }
    m_nStopBits = (code & 0xF) == 2 ? TWOSTOPBITS : ONESTOPBIT;
    m_nDataBits = 8;
}

BOOL CSerial::Close()
{
    if (!m_bOpen)
        return FALSE;
    // Cleared before the back end closes, so that a later Close, such as the destructor's, does
    // nothing even if this one fails.
    m_bOpen = false;
    return m_port->Close() ? TRUE : FALSE;
}

BOOL CSerial::IsOpen() const
{
    return m_bOpen ? TRUE : FALSE;
}
