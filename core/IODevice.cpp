/*
 * Gives devices their fallback behaviour: Open, Close and Write fail with IOERR_NOT_IMPLEMENTED,
 * Read serves a single pushed-back byte, and the one-byte calls go through the virtual Read and
 * Write. A failing call leaves its reason in one error slot, where a later SetError overwrites an
 * earlier code. Methods that hold the lock call others that take it again, so it must stay
 * recursive.
 */
#include "core/IODevice.h"

#include "platform/LastError.h"

#include <mutex>

namespace {

constexpr ErrorTableEntry kDeviceErrors[] = {
    {0, "No error. Normal operation."},
    {IOERR_NOT_IMPLEMENTED, "Bug alert! An unimplemented base class function was called."},
    {IOERR_BAD_DEVICE, "Bug alert! The device ptr contains a bad address."},
    {IOERR_UNRECOGNIZED, "Bug alert! Unrecognized error code."},
    {IOERR_NEGATIVE_READ, "An attempt was made to read a negative number of bytes."},
    {IOERR_UNREAD_OVERFLOW, "An attempt was made to UnRead too much data."},
    {IOERR_NOT_OPEN, "An attempt was made to use the device when is was not open."},
    {IOERR_TABLE_END, ""},
};

} // namespace

CIODevice::~CIODevice() = default;

BOOL CIODevice::Open(const SerialPortSettings*)
{
    SetError(IOERR_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL CIODevice::Open(const CIOSocketSettings*)
{
    SetError(IOERR_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL CIODevice::Close(DWORD)
{
    SetError(IOERR_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL CIODevice::IsOpen() const
{
    return FALSE;
}

int CIODevice::ReadByte(BYTE* destination)
{
    return Read(destination, 1);
}

int CIODevice::Read(void* buffer, int length)
{
    if (!IsOpen()) {
        SetError(IOERR_NOT_OPEN);
        return 0;
    }
    if (length < 0) {
        SetError(IOERR_NEGATIVE_READ);
        return 0;
    }
    // The pushed-back byte is all there is to give: a request for 5 bytes returns 1, and a request
    // for 0 leaves the byte waiting.
    std::lock_guard guard(m_lock);
    if (length == 0 || m_nUnreadCount == 0)
        return 0;
    *static_cast<BYTE*>(buffer) = m_unreadByte;
    m_nUnreadCount = 0;
    return 1;
}

BOOL CIODevice::UnRead(BYTE byte)
{
    if (!IsOpen()) {
        SetError(IOERR_NOT_OPEN);
        return FALSE;
    }
    std::lock_guard guard(m_lock);
    if (m_nUnreadCount != 0) {
        SetError(IOERR_UNREAD_OVERFLOW);
        return FALSE;
    }
    m_unreadByte = byte;
    m_nUnreadCount = 1;
    return TRUE;
}

int CIODevice::WriteByte(const BYTE* source)
{
    return Write(source, 1);
}

int CIODevice::Write(const void*, int)
{
    SetError(IOERR_NOT_IMPLEMENTED);
    return 0;
}

DWORD CIODevice::GetError() const
{
    std::lock_guard guard(m_lock);
    return m_dwLastError;
}

DWORD CIODevice::GetAndClearError()
{
    std::lock_guard guard(m_lock);
    const DWORD code = m_dwLastError;
    m_dwLastError = 0;
    return code;
}

std::string CIODevice::GetErrorText() const
{
    std::lock_guard guard(m_lock);
    // Code 0 must reach the table for its "No error" row. Serial codes such as 0x20000001 also lie
    // below the limit, so CIOSerial looks them up before it falls back to this method.
    if (m_dwLastError < IOERR_NOT_IMPLEMENTED && m_dwLastError != 0)
        return SystemErrorText(m_dwLastError);
    return LookupErrorText(kDeviceErrors);
}

void CIODevice::SetError(DWORD code)
{
    std::lock_guard guard(m_lock);
    m_dwLastError = code;
}

void CIODevice::SetErrorFromSystem()
{
    const DWORD code = ::GetLastError();
    // Zero is skipped so that a call without a system error does not wipe a code recorded earlier.
    if (code != 0)
        SetError(code);
}

std::string CIODevice::LookupErrorText(const ErrorTableEntry* table) const
{
    std::lock_guard guard(m_lock);
    // Only a match or IOERR_TABLE_END stops the scan; a table without that last row would be read
    // past its end.
    for (const ErrorTableEntry* e = table; e->code != IOERR_TABLE_END; ++e)
        if (e->code == m_dwLastError)
            return e->text;
    return "Unrecognized error code";
}

DWORD CIODevice::PopError()
{
    // One hold over both calls keeps another thread from recording an error in between, which the
    // clear would lose.
    std::lock_guard guard(m_lock);
    const DWORD code = GetError();
    GetAndClearError();
    return code;
}

BOOL CIODevice::SetErrorIfNone(DWORD code)
{
    std::lock_guard guard(m_lock);
    if (m_dwLastError != 0)
        return FALSE;
    m_dwLastError = code;
    return TRUE;
}
