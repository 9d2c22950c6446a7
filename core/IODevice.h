#pragma once
// The byte device behind every port of the program (serial ports, TCP and
// UDP endpoints), so that outputs and input threads use any kind alike. The
// last error is kept in the device under a recursive lock: the device's own
// threads record errors while its user reads them.

#include "core/RecursiveLock.h"
#include "platform/Types.h"

#include <string>

struct SerialPortSettings;
class CIOSocketSettings;

// Device error codes. Codes below 0x7F000000 are system codes (errno values
// and, in the network devices, Windows Sockets numbers).
constexpr DWORD IOERR_NOT_IMPLEMENTED = 0x7F000000;
constexpr DWORD IOERR_BAD_DEVICE = 0x7F000001;
constexpr DWORD IOERR_UNRECOGNIZED = 0x7F000002;
constexpr DWORD IOERR_NEGATIVE_READ = 0x7F000003;
constexpr DWORD IOERR_UNREAD_OVERFLOW = 0x7F000004;
constexpr DWORD IOERR_NOT_OPEN = 0x7F000005;
// Ends every error table; never matched.
constexpr DWORD IOERR_TABLE_END = 0x7F00FFFF;

// Serial port codes.
constexpr DWORD SERIAL_ERR_INVALID_HANDLE = 0x20000001;
constexpr DWORD SERIAL_ERR_READ_ZERO = 0x20000002;
constexpr DWORD SERIAL_ERR_WRITE_ZERO = 0x20000003;
constexpr DWORD SERIAL_ERR_QUEUE_FULL = 0x20000004;
constexpr DWORD SERIAL_ERR_SHORT_WRITE = 0x20000005;
constexpr DWORD SERIAL_ERR_STOP_BITS = 0x20000006;

// Network codes.
constexpr DWORD NETERR_NOT_READY = 0x7F010000;
constexpr DWORD NETERR_VERSION_NOT_PROVIDED = 0x7F010001;
constexpr DWORD NETERR_BLOCKING_IN_PROGRESS = 0x7F010002;
constexpr DWORD NETERR_TASK_LIMIT = 0x7F010003;
constexpr DWORD NETERR_BAD_STARTUP_POINTER = 0x7F010004;
constexpr DWORD NETERR_STARTUP_UNRECOGNIZED = 0x7F010005;
constexpr DWORD NETERR_VERSION_TOO_OLD = 0x7F010006;
constexpr DWORD NETERR_NOT_STARTED = 0x7F010007;
constexpr DWORD NETERR_STARTED_TWICE = 0x7F010008;
constexpr DWORD NETERR_NO_SERVICE_TYPE = 0x7F010009;
constexpr DWORD NETERR_BAD_ADDRESS = 0x7F01000A;
constexpr DWORD NETERR_DATA_LOST = 0x7F01000B;
constexpr DWORD NETERR_CONNECTION_REMOVED = 0x7F01000C;
constexpr DWORD NETERR_WAIT_FAILED = 0x7F01000D;
constexpr DWORD NETERR_CONNECT_FAILED = 0x7F01000E;
constexpr DWORD NETERR_ALREADY_OPEN = 0x7F01000F;
constexpr DWORD NETERR_ALREADY_CLOSED = 0x7F010010;
constexpr DWORD NETERR_THREAD_FAILED = 0x7F010011;
constexpr DWORD NETERR_PEER_REFUSED = 0x7F010012;
constexpr DWORD NETERR_RECEIVE_OVERFLOW = 0x7F010013;
constexpr DWORD NETERR_DATAGRAM_TOO_LARGE = 0x7F010014;

// One row of an error table; a table ends with IOERR_TABLE_END.
struct ErrorTableEntry {
    DWORD code;
    const char* text;
};

class CIODevice {
public:
    CIODevice() = default;
    virtual ~CIODevice();
    CIODevice(const CIODevice&) = delete;
    CIODevice& operator=(const CIODevice&) = delete;

    // The settings record a device takes; a device given the other kind
    // fails with IOERR_NOT_IMPLEMENTED.
    virtual BOOL Open(const SerialPortSettings* settings);
    virtual BOOL Open(const CIOSocketSettings* settings);
    // The value is ignored; callers pass 0.
    virtual BOOL Close(DWORD value);
    virtual BOOL IsOpen() const;

    virtual int ReadByte(BYTE* destination);
    // Bytes copied, never more than `length`; 0 when nothing waits or on
    // failure.
    virtual int Read(void* buffer, int length);
    // Pushes one byte back for the next Read of the base.
    virtual BOOL UnRead(BYTE byte);
    virtual int WriteByte(const BYTE* source);
    // The length when the whole block was handed over, 0 on failure.
    virtual int Write(const void* data, int length);

    virtual DWORD GetError() const;
    virtual DWORD GetAndClearError();
    virtual std::string GetErrorText() const;
    virtual void SetError(DWORD code);
    // Records the thread's last system error when it is not 0.
    virtual void SetErrorFromSystem();
    virtual std::string LookupErrorText(const ErrorTableEntry* table) const;
    virtual DWORD PopError();
    // Stores the code only when no error is pending; 1 when stored.
    virtual BOOL SetErrorIfNone(DWORD code);

    // 1 for the base and the network devices, 2 for the serial device.
    int GetDeviceKind() const { return m_nDeviceKind; }

protected:
    explicit CIODevice(int deviceKind) : m_nDeviceKind(deviceKind) {}

    mutable CRecursiveLock m_lock;

private:
    int m_nDeviceKind = 1;
    DWORD m_dwLastError = 0;
    BYTE m_unreadByte = 0;
    int m_nUnreadCount = 0;
};
