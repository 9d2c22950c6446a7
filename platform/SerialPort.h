#pragma once
// Serial ports on termios. Ports keep their Windows names ("COM1"...) in the
// options and on the command line; this layer maps each name to a device and
// drives the device through one small interface, so that the serial class
// can be tested against a fake line.

#include "platform/Types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Parity codes.
constexpr int NOPARITY = 0;
constexpr int ODDPARITY = 1;
constexpr int EVENPARITY = 2;
constexpr int MARKPARITY = 3;
constexpr int SPACEPARITY = 4;

// Stop-bit codes.
constexpr int ONESTOPBIT = 0;
constexpr int ONE5STOPBITS = 1;
constexpr int TWOSTOPBITS = 2;

struct SerialLineSettings {
    DWORD baudRate = 9600;
    int parity = NOPARITY;
    int stopBits = ONESTOPBIT;
    int dataBits = 8;
};

// One serial device. Every failing call leaves the cause in the thread's
// last error (platform/LastError.h).
class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // Opens the device for reading and writing, exclusively and without
    // waiting for a carrier.
    virtual bool Open(const std::string& devicePath) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    // Raw binary line: the given rate, parity and framing, DTR and RTS on,
    // no flow control, modem lines ignored.
    virtual bool Configure(const SerialLineSettings& settings) = 0;
    // Bytes waiting in the input queue and bytes not yet sent.
    virtual bool InputWaiting(DWORD& count) = 0;
    virtual bool OutputQueued(DWORD& count) = 0;
    // Reads what is waiting without blocking; -1 on failure.
    virtual int Read(BYTE* buffer, int length) = 0;
    // Writes the block, waiting a bounded time for room; returns the bytes
    // taken (fewer when the line stalled), -1 on failure.
    virtual int Write(const BYTE* data, int length) = 0;
    // Discards everything received and not yet read.
    virtual bool PurgeInput() = 0;
    // Puts the line into the break state or takes it out.
    virtual bool SetBreak(bool on) = 0;
};

// The termios implementation.
std::unique_ptr<ISerialPort> CreateSerialPort();

// The termios control-flag bits (character size, parity, stop bits) that
// the termios implementation sets for these settings.
unsigned TermiosFramingFlags(const SerialLineSettings& settings);

// The device path of a port name: an explicit map entry (OSTREL_SERIAL_PORTS,
// then the registry store), else COMn -> /dev/ttyS(n-1). A name that is
// already a path (it holds a '/') is used as it stands; a leading "\\.\" is
// ignored.
std::string SerialDevicePath(const std::string& portName);

// What a port that did not open tells the user on a line of its own: the
// device its name maps to and the system's text for the cause of the failed
// open (its last error), "/dev/ttyS0: Permission denied".
std::string SerialOpenFailureText(const std::string& portName, DWORD cause);

// The names of the ports whose device exists, COM ports in number order.
std::vector<std::string> ListSerialPorts();

// The explicit name-to-device entries, in the order they are looked up.
std::vector<std::pair<std::string, std::string>> SerialPortMapEntries();
