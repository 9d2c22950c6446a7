/*
 * Drives the serial device over a pseudo-terminal and over a fake backend. The tests keep a shared
 * pointer to the fake line, so they can prepare failures and input and look at its state
 * afterwards. The device records a failure as a code, its own or the system's, and a code left
 * uncleared changes what a later Close returns.
 */
#include "core/IOSerial.h"

#include "platform/LastError.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using testsupport::FakeSerialBackend;
using testsupport::FakeSerialLine;
using testsupport::PtyPair;
using testsupport::ScopedSerialPortMap;

namespace {

SerialPortSettings Settings(const std::string& name)
{
    SerialPortSettings s;
    s.m_strPortName = name;
    s.m_dwBaudRate = 19200;
    s.m_dwInQueue = 4096;
    // The test of the full queue relies on this size being below 2000 bytes.
    s.m_dwOutQueue = 1024;
    return s;
}

} // namespace

TEST(IOSerialTest, OpensAComNameThroughThePortMap)
{
    PtyPair pty;
    ScopedSerialPortMap map("COM9=" + pty.SlavePath());
    CIOSerial device;
    EXPECT_EQ(device.GetDeviceKind(), 2);
    const SerialPortSettings settings = Settings("COM9");
    ASSERT_TRUE(device.Open(&settings)) << device.GetErrorText();
    EXPECT_TRUE(device.IsOpen());
    // The serial port reports the path the name was mapped to, not COM9.
    EXPECT_EQ(device.GetSerial()->GetPortName(), pty.SlavePath());
    EXPECT_EQ(device.Write("$PADCP\r\n", 8), 8);
    EXPECT_EQ(pty.Receive(8), "$PADCP\r\n");

    // Opening again closes first and takes the line again.
    ASSERT_TRUE(device.Open(&settings)) << device.GetErrorText();
    EXPECT_TRUE(device.Close(0));
    EXPECT_FALSE(device.IsOpen());
}

TEST(IOSerialTest, RecordsTheSystemCauseOfAFailedOpen)
{
    auto line = std::make_shared<FakeSerialLine>();
    // Has to be set before Open. The system's error number becomes the device's code unchanged,
    // and its text is the system's own.
    line->failOpenWith = EBUSY;
    CIOSerial device(FakeSerialBackend::Make(line));
    const SerialPortSettings settings = Settings("COM1");
    EXPECT_FALSE(device.Open(&settings));
    EXPECT_EQ(device.GetError(), static_cast<DWORD>(EBUSY));
    EXPECT_EQ(device.GetErrorText(), std::strerror(EBUSY));
}

TEST(IOSerialTest, CloseFailsWhileAnEarlierErrorIsRecorded)
{
    auto line = std::make_shared<FakeSerialLine>();
    CIOSerial device(FakeSerialBackend::Make(line));
    const SerialPortSettings settings = Settings("COM1");
    ASSERT_TRUE(device.Open(&settings));
    // 2000 bytes exceed the output queue of 1024, and the write is refused whole, with 0 returned.
    // The temporary string lives until the end of the full expression, so its data stays valid
    // during the call.
    EXPECT_EQ(device.Write(std::string(2000, 'x').data(), 2000), 0);
    EXPECT_EQ(device.GetError(), SERIAL_ERR_QUEUE_FULL);
    // The result reflects the recorded error, not the closing itself: the line is closed all the
    // same.
    EXPECT_FALSE(device.Close(0));
    EXPECT_FALSE(line->open);
    device.GetAndClearError();
    EXPECT_TRUE(device.Close(0));
}

TEST(IOSerialTest, RecordsOnlyItsOwnFailures)
{
    auto line = std::make_shared<FakeSerialLine>();
    CIOSerial device(FakeSerialBackend::Make(line));
    const SerialPortSettings settings = Settings("COM1");
    ASSERT_TRUE(device.Open(&settings));
    line->input = "abc";
    SetLastError(EIO); // left by some earlier call on this thread
    char buffer[8];
    // Getting fewer bytes than asked for is no failure, and the leftover EIO must not be recorded
    // as one.
    EXPECT_EQ(device.Read(buffer, sizeof buffer), 3);
    EXPECT_EQ(device.GetError(), 0u);

    // A negative count must not read as a huge one.
    line->input = std::string(64, 'y');
    EXPECT_EQ(device.Read(buffer, -1), 0);
    EXPECT_EQ(device.GetError(), IOERR_NEGATIVE_READ);
    EXPECT_EQ(line->input.size(), 64u);
}

TEST(IOSerialTest, SerialErrorTexts)
{
    const struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {SERIAL_ERR_INVALID_HANDLE, "An I/O operation was attempted with an invalid handle."},
        {SERIAL_ERR_QUEUE_FULL, "The write buffer could not hold all the data. No data was written."},
        {SERIAL_ERR_SHORT_WRITE, "The number of bytes written does not match the number requested."},
        {SERIAL_ERR_STOP_BITS, "One and a half stop bits are not supported. Use one or two stop bits."},
        {IOERR_NOT_OPEN, "An attempt was made to use the device when is was not open."},
        {0x20000007, ""},
    };
    // A code outside the serial errors can fall back to the base text, as IOERR_NOT_OPEN does,
    // while 0x20000007 gives an empty text.
    CIOSerial device;
    for (const auto& c : cases) {
        device.SetError(c.code);
        EXPECT_EQ(device.GetErrorText(), c.text) << std::hex << c.code;
    }
}
