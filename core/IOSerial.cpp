#include "core/IOSerial.h"

#include "platform/LastError.h"

#include <mutex>

namespace {

constexpr ErrorTableEntry kSerialErrors[] = {
    {SERIAL_ERR_INVALID_HANDLE, "An I/O operation was attempted with an invalid handle."},
    {SERIAL_ERR_READ_ZERO, "Warning - A request to read 0 bytes was made."},
    {SERIAL_ERR_WRITE_ZERO, "Warning - A request to write 0 bytes was made."},
    {SERIAL_ERR_QUEUE_FULL, "The write buffer could not hold all the data. No data was written."},
    {SERIAL_ERR_SHORT_WRITE, "The number of bytes written does not match the number requested."},
    {SERIAL_ERR_STOP_BITS, "One and a half stop bits are not supported. Use one or two stop bits."},
    {IOERR_TABLE_END, ""},
};

} // namespace

CIOSerial::CIOSerial(std::unique_ptr<ISerialPort> backend)
    : CIODevice(2), m_pSerial(std::make_unique<CSerial>(std::move(backend)))
{
}

CIOSerial::~CIOSerial()
{
    if (m_pSerial)
        m_pSerial->Close();
}

// Each operation starts from a clear thread error, so that what it records
// is its own failure and not one left by an earlier call on this thread.

BOOL CIOSerial::Open(const SerialPortSettings* settings)
{
    if (!m_pSerial || !settings) {
        SetError(IOERR_BAD_DEVICE);
        return FALSE;
    }
    if (m_pSerial->IsOpen())
        Close(0);
    SetLastError(0);
    const BOOL ok = m_pSerial->Open(settings->m_strPortName, settings->m_dwBaudRate, settings->m_nParity,
                                    settings->m_nStopBits, settings->m_nDataBits, settings->m_dwInQueue,
                                    settings->m_dwOutQueue);
    SetErrorFromSystem();
    return ok;
}

BOOL CIOSerial::Close(DWORD)
{
    if (!m_pSerial) {
        SetError(IOERR_BAD_DEVICE);
        return FALSE;
    }
    SetLastError(0);
    m_pSerial->Close();
    SetErrorFromSystem();
    return GetError() == 0 ? TRUE : FALSE;
}

BOOL CIOSerial::IsOpen() const
{
    return m_pSerial && m_pSerial->IsOpen();
}

int CIOSerial::Read(void* buffer, int length)
{
    // A negative count would read as a huge one.
    if (length < 0) {
        SetError(IOERR_NEGATIVE_READ);
        return 0;
    }
    SetLastError(0);
    const DWORD n = m_pSerial->Read(buffer, static_cast<DWORD>(length));
    SetErrorFromSystem();
    return static_cast<int>(n);
}

int CIOSerial::Write(const void* data, int length)
{
    // A negative count reads as a huge block, which no queue has room for.
    SetLastError(0);
    const DWORD n = m_pSerial->Write(data, static_cast<DWORD>(length));
    SetErrorFromSystem();
    return static_cast<int>(n);
}

std::string CIOSerial::GetErrorText() const
{
    std::lock_guard guard(m_lock);
    const DWORD code = GetError();
    if (code >= SERIAL_ERR_INVALID_HANDLE && code <= SERIAL_ERR_STOP_BITS)
        return LookupErrorText(kSerialErrors);
    return CIODevice::GetErrorText();
}
