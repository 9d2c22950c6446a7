#pragma once
// A serial port as a byte device, for the outputs and the command exchange.

#include "core/IODevice.h"
#include "core/Serial.h"

#include <memory>

class CIOSerial : public CIODevice {
public:
    // Without a back end the port is a termios device.
    explicit CIOSerial(std::unique_ptr<ISerialPort> backend = nullptr);
    ~CIOSerial() override;

    using CIODevice::Open;
    BOOL Open(const SerialPortSettings* settings) override;
    BOOL Close(DWORD value) override;
    BOOL IsOpen() const override;
    int Read(void* buffer, int length) override;
    int Write(const void* data, int length) override;
    std::string GetErrorText() const override;

    // The port itself, for breaks and settings changes.
    CSerial* GetSerial() const { return m_pSerial.get(); }

private:
    std::unique_ptr<CSerial> m_pSerial;
};
