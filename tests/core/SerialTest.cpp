/*
 * Checks CSerial on a fake line, whose state the tests set and inspect directly, and on a pseudo
 * terminal, where bytes pass through the system. FakePort shares its line with the backend inside
 * CSerial, so a test can plant input, queued output or failures before a call and look at
 * settings, breaks and written bytes after it. Failed calls return FALSE or 0 and leave their
 * cause in GetLastError; some tests clear that first, so that an older code cannot pass for the
 * expected one. The break tests run on a fake clock, which makes their times exact.
 */
#include "core/Serial.h"

#include "core/IODevice.h"
#include "platform/LastError.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using testsupport::FakeClock;
using testsupport::FakeSerialBackend;
using testsupport::FakeSerialLine;
using testsupport::PtyPair;

namespace {

struct FakePort {
    // Must stay declared before serial: members are initialised in the order of declaration, and
    // serial's initialiser takes this pointer.
    std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>();
    CSerial serial{FakeSerialBackend::Make(line)};

    // The default output queue of 1024 bytes is the bound that the Write tests count against.
    void Open(DWORD outQueue = 1024, DWORD baud = 9600)
    {
        ASSERT_TRUE(serial.Open("COM3", baud, NOPARITY, ONESTOPBIT, 8, 4096, outQueue));
    }
};

} // namespace

TEST(SerialTest, OpenAppliesSettingsWithUnsupportedRatesAs9600)
{
    struct Case {
        DWORD requested;
        DWORD applied;
        int parity;
    };
    // 31250 and 230400 fall back to 9600 instead of failing the open, while 256000, 14400 and 50
    // go through unchanged. The five cases also cover the five parities once each.
    const Case cases[] = {
        {31250, 9600, NOPARITY}, {256000, 256000, MARKPARITY}, {14400, 14400, SPACEPARITY},
        {50, 50, ODDPARITY},     {230400, 9600, EVENPARITY},
    };
    for (const Case& c : cases) {
        FakePort port;
        ASSERT_TRUE(port.serial.Open("COM3", c.requested, c.parity, TWOSTOPBITS, 7, 4096, 1024));
        // COM ports count from 1 and ttyS devices from 0, so COM3 becomes ttyS2.
        EXPECT_EQ(port.line->openedPath, "/dev/ttyS2");
        ASSERT_EQ(port.line->configurations.size(), 1u);
        const SerialLineSettings& s = port.line->configurations[0];
        EXPECT_EQ(s.baudRate, c.applied) << c.requested;
        EXPECT_EQ(s.parity, c.parity);
        EXPECT_EQ(s.stopBits, TWOSTOPBITS);
        EXPECT_EQ(s.dataBits, 7);
    }
}

TEST(SerialTest, RefusesOneAndAHalfStopBitsAndStaysClosed)
{
    FakePort port;
    EXPECT_FALSE(port.serial.Open("COM1", 9600, NOPARITY, ONE5STOPBITS, 8, 4096, 1024));
    EXPECT_EQ(GetLastError(), SERIAL_ERR_STOP_BITS);
    EXPECT_FALSE(port.serial.IsOpen());
    // Holds whether the line was never opened or was closed again after the refusal; either way no
    // device may stay held.
    EXPECT_FALSE(port.line->open);
}

TEST(SerialTest, FailedOpenKeepsTheSystemCause)
{
    FakePort port;
    port.line->failOpenWith = EBUSY;
    EXPECT_FALSE(port.serial.Open("COM1", 9600, NOPARITY, ONESTOPBIT, 8, 4096, 1024));
    // The system's errno value comes through as it is, not replaced by one of the SERIAL_ERR
    // codes, so a caller can tell a busy port from other causes.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBUSY));
    EXPECT_FALSE(port.serial.IsOpen());
}

TEST(SerialTest, CbCodesSetRateParityAndStopBits)
{
    struct Case {
        WORD code;
        DWORD baud;
        int parity;
        int stopBits;
    };
    // The three hex digits stand for rate, parity and stop bits in that order: in 0x822 the 8
    // gives 115200, the first 2 even parity and the last 2 two stop bits. The rate digits 9 and F
    // both end at 9600, which is also the rate the port was opened with.
    const Case cases[] = {
        {0x411, 9600, NOPARITY, ONESTOPBIT},  {0x822, 115200, EVENPARITY, TWOSTOPBITS},
        {0x930, 9600, ODDPARITY, ONESTOPBIT}, {0x011, 300, NOPARITY, ONESTOPBIT},
        {0x511, 19200, NOPARITY, ONESTOPBIT}, {0x711, 57600, NOPARITY, ONESTOPBIT},
        {0xF41, 9600, NOPARITY, ONESTOPBIT},
    };
    for (const Case& c : cases) {
        FakePort port;
        port.Open();
        port.serial.SetParamsFromCbCode(c.code);
        EXPECT_EQ(port.serial.GetBaudRate(), c.baud) << std::hex << c.code;
        EXPECT_EQ(port.serial.GetParity(), c.parity) << std::hex << c.code;
        EXPECT_EQ(port.serial.GetStopBits(), c.stopBits) << std::hex << c.code;
        EXPECT_EQ(port.serial.GetDataBits(), 8);
        // Only the stored settings change until they are applied.
        EXPECT_EQ(port.line->configurations.size(), 1u);
        // Configure hands the stored settings to the line as a second configuration, which is why
        // the last entry is looked at.
        EXPECT_TRUE(port.serial.Configure());
        EXPECT_EQ(port.line->configurations.back().baudRate, c.baud);
    }
}

TEST(SerialTest, ReadTakesOnlyWhatIsWaiting)
{
    FakePort port;
    port.Open();
    char buffer[16];
    // Sixteen bytes are asked for and none are waiting: the answer is 0, not a wait for input.
    EXPECT_EQ(port.serial.Read(buffer, sizeof buffer), 0u);
    port.line->input = "0123456789";
    EXPECT_EQ(port.serial.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(port.line->input, "456789");
    // A read of zero bytes returns 0 just as an idle line does; only the error code tells the two
    // apart.
    SetLastError(0);
    EXPECT_EQ(port.serial.Read(buffer, 0), 0u);
    EXPECT_EQ(GetLastError(), SERIAL_ERR_READ_ZERO);
}

TEST(SerialTest, WriteNeedsMoreFreeQueueThanTheBlock)
{
    FakePort port;
    port.Open(1024);
    // 1024 - 24 leaves 1000 bytes free. The block must be smaller than that, not equal, so 1000
    // bytes are refused as a whole and 999 are sent.
    port.line->outputQueued = 24;
    const std::string block(1000, 'x');
    EXPECT_EQ(port.serial.Write(block.data(), 1000), 0u);
    EXPECT_EQ(GetLastError(), SERIAL_ERR_QUEUE_FULL);
    EXPECT_TRUE(port.line->written.empty());
    EXPECT_EQ(port.serial.Write(block.data(), 999), 999u);
    EXPECT_EQ(port.line->written.size(), 999u);

    // More queued than the queue's size leaves no room at all.
    port.line->outputQueued = 5000;
    // 1024 - 5000 would wrap round to a huge number in unsigned arithmetic and look like plenty of
    // room, so this case needs its own check.
    EXPECT_EQ(port.serial.Write("a", 1), 0u);
    EXPECT_EQ(GetLastError(), SERIAL_ERR_QUEUE_FULL);
}

TEST(SerialTest, WriteFailuresCarryTheirCodes)
{
    FakePort port;
    SetLastError(0);
    EXPECT_EQ(port.serial.Write("abc", 3), 0u);
    EXPECT_EQ(GetLastError(), SERIAL_ERR_INVALID_HANDLE);
    port.Open();
    EXPECT_EQ(port.serial.Write("abc", 0), 0u);
    EXPECT_EQ(GetLastError(), SERIAL_ERR_WRITE_ZERO);
    // The line takes two of the three bytes. Write still returns 0, so the caller learns of the
    // part sent from the error code, not from the count.
    port.line->writeLimit = 2;
    SetLastError(0);
    EXPECT_EQ(port.serial.Write("abc", 3), 0u);
    EXPECT_EQ(GetLastError(), SERIAL_ERR_SHORT_WRITE);
}

TEST(SerialTest, HardBreakPurgesAndHoldsTheLineForTheTime)
{
    FakeClock clock;
    FakePort port;
    port.Open();
    port.line->input = "stale";
    // The arguments are soft or hard, an event that can end the break early, and the length in
    // milliseconds. Input that came before the break is thrown away.
    EXPECT_TRUE(port.serial.SendBreak(FALSE, nullptr, 300));
    EXPECT_EQ(port.line->purges, 1);
    EXPECT_TRUE(port.line->input.empty());
    ASSERT_EQ(port.line->breaks.size(), 2u);
    EXPECT_TRUE(port.line->breaks[0].on);
    EXPECT_FALSE(port.line->breaks[1].on);
    EXPECT_EQ(port.line->breaks[1].atMs - port.line->breaks[0].atMs, 300);
    EXPECT_TRUE(port.line->written.empty());
}

TEST(SerialTest, SoftBreakSendsEqualsSigns)
{
    FakeClock clock;
    {
        FakePort port;
        port.Open();
        EXPECT_TRUE(port.serial.SendBreak(TRUE, nullptr, 300));
        EXPECT_EQ(port.line->written, "===");
        // Soft by argument only: the line is still taken out of break.
        ASSERT_EQ(port.line->breaks.size(), 1u);
        EXPECT_FALSE(port.line->breaks[0].on);
    }
    {
        FakePort port;
        port.Open();
        // Once the port itself is set to soft, FALSE in the call does not bring back a hard break,
        // and the line's break state is not touched at all.
        port.serial.SetSoftBreak(TRUE);
        EXPECT_TRUE(port.serial.SendBreak(FALSE, nullptr, 300));
        EXPECT_EQ(port.line->written, "===");
        EXPECT_TRUE(port.line->breaks.empty());
    }
}

TEST(SerialTest, BreakWithAnEventEndsWhenItIsSet)
{
    FakeClock clock;
    FakePort port;
    port.Open();
    // The event is already set, so the break ends at once: on and off carry the same time instead
    // of lying 300 ms apart, but the line is still taken out of break.
    CEvent stop(TRUE, TRUE);
    EXPECT_TRUE(port.serial.SendBreak(FALSE, &stop, 300));
    ASSERT_EQ(port.line->breaks.size(), 2u);
    EXPECT_EQ(port.line->breaks[1].atMs, port.line->breaks[0].atMs);
}

TEST(SerialTest, CloseReportsWhetherAPortWasClosed)
{
    FakePort port;
    EXPECT_FALSE(port.serial.Close());
    port.Open();
    EXPECT_TRUE(port.serial.Close());
    EXPECT_FALSE(port.line->open);
    EXPECT_FALSE(port.serial.Close());
    char c;
    // A closed port also reads 0 bytes, as an idle one does, but sets the invalid handle code.
    EXPECT_EQ(port.serial.Read(&c, 1), 0u);
    EXPECT_EQ(GetLastError(), SERIAL_ERR_INVALID_HANDLE);
}

// The same operations on a real line (a pseudo terminal).

TEST(SerialTest, LineDeliversWhatIsWaitingAndTakesWholeBlocks)
{
    PtyPair pty;
    CSerial serial;
    ASSERT_TRUE(serial.Open(pty.SlavePath(), 115200, NOPARITY, ONESTOPBIT, 8, 4096, 1024)) << GetLastError();
    char buffer[64];
    EXPECT_EQ(serial.Read(buffer, sizeof buffer), 0u);

    ASSERT_TRUE(pty.Send("0123456789"));
    // Read takes only what has arrived, so without this wait it could come too early and find
    // fewer than ten bytes.
    ASSERT_TRUE(pty.WaitQueuedForProgram(10));
    EXPECT_EQ(serial.Read(buffer, 4), 4u);
    EXPECT_EQ(serial.Read(buffer + 4, sizeof buffer - 4), 6u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");

    std::string block(1000, '\0');
    // Steps of 7 run through all 256 byte values within 1000 bytes, control characters included. A
    // terminal that still translated line ends or acted on such characters would deliver a
    // different block.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7);
    EXPECT_EQ(serial.Write(block.data(), 1000), 1000u);
    EXPECT_EQ(pty.Receive(1000), block);

    // The queue bound holds on a real line too.
    EXPECT_EQ(serial.Write(std::string(1024, 'x').data(), 1024), 0u);
    // The free room of a 1024 byte queue can never be larger than 1024, so a block of that size is
    // refused even when nothing is queued.
    EXPECT_EQ(GetLastError(), SERIAL_ERR_QUEUE_FULL);
}

TEST(SerialTest, LineIsExclusiveWhileOpenAndOpensAgainAfterClose)
{
    PtyPair pty;
    CSerial first;
    ASSERT_TRUE(first.Open(pty.SlavePath(), 9600, NOPARITY, ONESTOPBIT, 8, 4096, 1024));
    CSerial second;
    EXPECT_FALSE(second.Open(pty.SlavePath(), 9600, NOPARITY, ONESTOPBIT, 8, 4096, 1024));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBUSY));
    // The second open can succeed only if Close gives up the exclusive hold. It also shows that an
    // object whose open failed can be used again.
    EXPECT_TRUE(first.Close());
    ASSERT_TRUE(second.Open(pty.SlavePath(), 9600, NOPARITY, ONESTOPBIT, 8, 4096, 1024)) << GetLastError();
    ASSERT_TRUE(pty.Send("again"));
    ASSERT_TRUE(pty.WaitQueuedForProgram(5));
    char buffer[8];
    EXPECT_EQ(second.Read(buffer, sizeof buffer), 5u);
}
