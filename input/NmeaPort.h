#pragma once
// The serial NMEA ports of the NMEA input thread: a real serial line, and a
// simulated one that replays a recorded file endlessly.

#include "core/KvFile.h"
#include "core/Serial.h"
#include "input/NmeaIO.h"

#include <cstdint>
#include <memory>

// One serial port as a byte source.
class CSerialDeviceIO {
public:
    // Without a back end the port is a termios device.
    explicit CSerialDeviceIO(std::unique_ptr<ISerialPort> backend = nullptr);
    virtual ~CSerialDeviceIO();
    CSerialDeviceIO(const CSerialDeviceIO&) = delete;
    CSerialDeviceIO& operator=(const CSerialDeviceIO&) = delete;

    virtual bool IsOpen() const;
    // Closes first when open; keeps the settings for the next open.
    virtual bool Open(const SerialPortSettings& settings);
    virtual void Close();

    const SerialPortSettings& GetSettings() const { return m_settings; }

protected:
    SerialPortSettings m_settings;
    CSerial m_serial;
};

// A serial NMEA port: the stream framing over what the line delivers.
class CNmeaComIO : public CNmeaIO, public CSerialDeviceIO {
public:
    explicit CNmeaComIO(std::unique_ptr<ISerialPort> backend = nullptr);
    ~CNmeaComIO() override;

    bool IsReady() override;
    // What has arrived, at most `count` bytes; never waits.
    int Read(void* buffer, int count) override;
};

// A simulated serial NMEA port: the settings' port name is a recorded NMEA
// file, replayed from its start each time it runs out, a little at a time
// as a sensor would send it.
class CNmeaFileSim : public CNmeaComIO {
public:
    static constexpr int MAX_READ = 200;
    // A sensor sends about a read's worth per period, not as fast as the
    // file can be read.
    static constexpr int READ_PERIOD_MS = 15;

    CNmeaFileSim();
    ~CNmeaFileSim() override;

    bool IsOpen() const override;
    bool Open(const SerialPortSettings& settings) override;
    void Close() override;
    // At most MAX_READ bytes per period; at the file's end nothing, and the
    // next read starts again from its beginning.
    int Read(void* buffer, int count) override;
    // Nothing is sent to a recorded file.
    bool Write(const void* buffer, int count) override;

private:
    CKvFile m_file;
    std::int64_t m_nLastReadMs = 0;
    bool m_bRead = false;
};
