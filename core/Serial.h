#pragma once
// The program's one way to a serial port: reads only what has arrived,
// writes a block only when it fits the free output queue, wakes instruments
// with a break, and takes its settings from the instrument's "CB" code.
// Failures are reported through the thread's last error (GetLastError).

#include "platform/Event.h"
#include "platform/SerialPort.h"
#include "platform/Types.h"

#include <memory>
#include <string>

struct SerialPortSettings {
    std::string m_strPortName; // "COM1" or a device path
    DWORD m_dwBaudRate = 9600;
    int m_nParity = NOPARITY;
    int m_nStopBits = ONESTOPBIT;
    int m_nDataBits = 8;
    DWORD m_dwInQueue = 0;
    DWORD m_dwOutQueue = 0;
};

class CSerial {
public:
    // Without a back end the port is a termios device.
    explicit CSerial(std::unique_ptr<ISerialPort> backend = nullptr);
    ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    BOOL Open(const std::string& portName, DWORD baudRate, int parity, int stopBits, int dataBits, DWORD inQueue,
              DWORD outQueue);
    // Applies the stored settings to the open port.
    BOOL Configure();
    // What is waiting, at most `length` bytes; never waits for more.
    DWORD Read(void* buffer, DWORD length);
    // The length when the whole block was written, else 0.
    DWORD Write(const void* data, DWORD length);
    // A line break (or "===" when soft) held for `ms`, or until `event`.
    BOOL SendBreak(BOOL soft, CEvent* event, DWORD ms);
    // Stores the rate, parity and framing of an instrument "CB" code (the
    // three digits as hexadecimal: "CB411" is 0x411); Configure applies them.
    void SetParamsFromCbCode(WORD code);
    BOOL Close();
    BOOL IsOpen() const;

    // A supported rate, or 9600 for any other.
    static DWORD SupportedBaudRate(DWORD requested);

    // Stores a rate (a supported one, else 9600); Configure applies it.
    void SetBaudRate(DWORD baudRate) { m_dwBaudRate = SupportedBaudRate(baudRate); }
    void SetSoftBreak(BOOL soft) { m_bSoftBreak = soft; }
    BOOL GetSoftBreak() const { return m_bSoftBreak; }
    DWORD GetBaudRate() const { return m_dwBaudRate; }
    int GetParity() const { return m_nParity; }
    int GetStopBits() const { return m_nStopBits; }
    int GetDataBits() const { return m_nDataBits; }
    DWORD GetInQueue() const { return m_dwInQueue; }
    DWORD GetOutQueue() const { return m_dwOutQueue; }
    // The device path opened.
    const std::string& GetPortName() const { return m_strPortName; }

private:
    std::unique_ptr<ISerialPort> m_port;
    bool m_bOpen = false;
    DWORD m_dwBaudRate = 9600;
    int m_nParity = NOPARITY;
    int m_nStopBits = ONESTOPBIT;
    int m_nDataBits = 8;
    DWORD m_dwInQueue = 0;
    DWORD m_dwOutQueue = 0;
    std::string m_strPortName;
    BOOL m_bSoftBreak = FALSE;
};
