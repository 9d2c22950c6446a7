/*
 * Delivers NMEA bytes from a serial line or from a recorded file replayed at a sensor's pace. Open
 * stores the settings and must come before Read; a closed source reads as 0 bytes, just like a
 * line with nothing to deliver. The simulated port overrides opening, closing, reading and writing
 * so that the file takes the place of the line.
 */
#include "input/NmeaPort.h"

#include "platform/Clock.h"

#include <algorithm>

CSerialDeviceIO::CSerialDeviceIO(std::unique_ptr<ISerialPort> backend) : m_serial(std::move(backend)) {}

CSerialDeviceIO::~CSerialDeviceIO() = default;

bool CSerialDeviceIO::IsOpen() const
{
    return m_serial.IsOpen() != FALSE;
}

bool CSerialDeviceIO::Open(const SerialPortSettings& settings)
{
    m_settings = settings;
    if (m_serial.IsOpen())
        m_serial.Close();
    return m_serial.Open(settings.m_strPortName, settings.m_dwBaudRate, settings.m_nParity, settings.m_nStopBits,
                         settings.m_nDataBits, settings.m_dwInQueue, settings.m_dwOutQueue)
           != FALSE;
}

void CSerialDeviceIO::Close()
{
    if (m_serial.IsOpen())
        m_serial.Close();
}

CNmeaComIO::CNmeaComIO(std::unique_ptr<ISerialPort> backend) : CSerialDeviceIO(std::move(backend)) {}

CNmeaComIO::~CNmeaComIO() = default;

bool CNmeaComIO::IsReady()
{
    return IsOpen();
}

int CNmeaComIO::Read(void* buffer, int count)
{
    // The qualified call bypasses a derived class's override and asks m_serial itself, the object
    // read below.
    if (!buffer || count <= 0 || !CSerialDeviceIO::IsOpen())
        return 0;
    return static_cast<int>(m_serial.Read(buffer, static_cast<DWORD>(count)));
}

CNmeaFileSim::CNmeaFileSim() = default;

CNmeaFileSim::~CNmeaFileSim() = default;

bool CNmeaFileSim::IsOpen() const
{
    return m_file.IsOpen();
}

bool CNmeaFileSim::Open(const SerialPortSettings& settings)
{
    m_settings = settings;
    m_file.Close();
    // Lets the first read after an open through without waiting for a period to pass.
    m_bRead = false;
    return m_file.Open(settings.m_strPortName, FileOpenMode{FOM_READ | FOM_BINARY, 0, 0});
}

void CNmeaFileSim::Close()
{
    m_file.Close();
}

int CNmeaFileSim::Read(void* buffer, int count)
{
    if (!buffer || count <= 0 || !m_file.IsOpen())
        return 0;
    const std::int64_t now = GetTickCount64();
    // After a read at 1000 ms, a call at 1010 gets 0 and one at 1015 reads again.
    if (m_bRead && now - m_nLastReadMs < READ_PERIOD_MS)
        return 0;
    const int n = m_file.Read(buffer, std::min(count, MAX_READ));
    if (n > 0) {
        m_nLastReadMs = now;
        m_bRead = true;
        return n;
    }
    // Reopening from the stored settings puts the position back at the start. The read time stays
    // as it was, so the next call is not held back.
    m_file.Close();
    m_file.Open(m_settings.m_strPortName, FileOpenMode{FOM_READ | FOM_BINARY, 0, 0});
    return 0;
}

bool CNmeaFileSim::Write(const void*, int)
{
    return true;
}
