#include "platform/SerialPort.h"

#include "platform/LastError.h"
#include "platform/Registry.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

// The kernel's own termios2 view of the line, to check what was applied.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>

using testsupport::PtyPair;
using testsupport::ScopedSerialPortMap;

TEST(SerialPortTest, MapsPortNamesToDevices)
{
    ScopedSerialPortMap map("COM7=/dev/ttyUSB0: com8 = /dev/pts/3 :junk:=x:COM2=");
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com12", "/dev/ttyS11"},
        {"\\\\.\\COM3", "/dev/ttyS2"},
        {"COM7", "/dev/ttyUSB0"},
        {"COM8", "/dev/pts/3"},
        {"COM2", "/dev/ttyS1"}, // an empty entry does not count
        {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"COM", "COM"},
        // No port has the number 0 or a number written with a leading zero.
        {"COM0", "COM0"},
        {"COM01", "COM01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialDevicePath(c.name), c.path) << c.name;
}

// The variable maps a name for one start even when the registry maps it for
// good; the registry still gives the names the variable leaves out.
TEST(SerialPortTest, EnvironmentEntriesWinOverTheRegistryForTheNamesTheyGive)
{
    PtyPair pty;
    ScopedSerialPortMap map("com7=" + pty.SlavePath() + ":COM8=/dev/ttyUSB2");
    ASSERT_TRUE(RegSetString("Serial Ports", "COM7", "/dev/no-such-tty"));
    ASSERT_TRUE(RegSetString("Serial Ports", "COM20", " /dev/ttyACM0 "));
    EXPECT_EQ(SerialDevicePath("COM7"), pty.SlavePath());
    EXPECT_EQ(SerialDevicePath("COM8"), "/dev/ttyUSB2");
    EXPECT_EQ(SerialDevicePath("com20"), "/dev/ttyACM0");

    // The port is offered by the device the variable gives.
    const auto ports = ListSerialPorts();
    EXPECT_EQ(std::count(ports.begin(), ports.end(), "COM7"), 1);
}

TEST(SerialPortTest, ListsMappedPortsWhoseDeviceExistsInNumberOrder)
{
    PtyPair a, b;
    ScopedSerialPortMap map("COM210=" + a.SlavePath() + ":COM201=" + b.SlavePath() + ":COM202=/dev/no-such-tty");
    const auto ports = ListSerialPorts();
    const auto at = [&](const char* name) { return std::find(ports.begin(), ports.end(), name) - ports.begin(); };
    ASSERT_LT(at("COM201"), static_cast<long>(ports.size()));
    ASSERT_LT(at("COM210"), static_cast<long>(ports.size()));
    EXPECT_LT(at("COM201"), at("COM210"));
    EXPECT_EQ(at("COM202"), static_cast<long>(ports.size()));
}

TEST(SerialPortTest, AppliesRatesParityAndFramingToTheLine)
{
    struct Case {
        SerialLineSettings settings;
        tcflag_t parityBits;
        tcflag_t size;
        bool twoStop;
    };
    const Case cases[] = {
        {{256000, MARKPARITY, ONESTOPBIT, 8}, PARENB | CMSPAR | PARODD, CS8, false},
        {{14400, SPACEPARITY, TWOSTOPBITS, 7}, PARENB | CMSPAR, CS7, true},
        {{115200, EVENPARITY, ONESTOPBIT, 8}, PARENB, CS8, false},
        {{9600, ODDPARITY, TWOSTOPBITS, 5}, PARENB | PARODD, CS5, true},
        {{4800, NOPARITY, ONESTOPBIT, 6}, 0, CS6, false},
    };
    for (const Case& c : cases) {
        PtyPair pty;
        auto port = CreateSerialPort();
        ASSERT_TRUE(port->Open(pty.SlavePath())) << GetLastError();
        ASSERT_TRUE(port->Configure(c.settings)) << GetLastError();
        struct termios2 t {};
        ASSERT_EQ(::ioctl(pty.SlaveFd(), TCGETS2, &t), 0);
        EXPECT_EQ(t.c_ospeed, c.settings.baudRate);
        const tcflag_t framing = TermiosFramingFlags(c.settings);
        EXPECT_EQ(framing & (PARENB | PARODD | CMSPAR), c.parityBits) << c.settings.baudRate;
        EXPECT_EQ(framing & CSIZE, c.size);
        EXPECT_EQ((framing & CSTOPB) != 0, c.twoStop);
        // A pseudo terminal keeps what it can of the framing (it forces
        // eight bits without parity generation).
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR | CSTOPB), framing & (PARODD | CMSPAR | CSTOPB));
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_TRUE(port->Close());
    }
}

TEST(SerialPortTest, RefusesSettingsTheLineCannotCarry)
{
    PtyPair pty;
    auto port = CreateSerialPort();
    ASSERT_TRUE(port->Open(pty.SlavePath()));
    for (const SerialLineSettings& s : {SerialLineSettings{9600, NOPARITY, ONE5STOPBITS, 8},
                                        SerialLineSettings{9600, 5, ONESTOPBIT, 8},
                                        SerialLineSettings{9600, NOPARITY, ONESTOPBIT, 9}}) {
        SetLastError(0);
        EXPECT_FALSE(port->Configure(s));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
    }
}

TEST(SerialPortTest, OpenOfAMissingDeviceGivesItsCause)
{
    auto port = CreateSerialPort();
    EXPECT_FALSE(port->Open("/dev/no-such-tty"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
    EXPECT_FALSE(port->IsOpen());
}

// The line a failed open shows names the device the port's name maps to, by
// the variable or by the registry store, and the system's text for the
// errno the open saw.
TEST(SerialPortTest, AFailedOpenTellsTheMappedDeviceAndTheSystemsCause)
{
    for (const bool stored : {false, true}) {
        for (const testsupport::UnopenableDevice& device : testsupport::kUnopenableDevices) {
            SCOPED_TRACE(std::string(device.name) + (stored ? " in the registry store" : " in the variable"));
            testsupport::TempDir dir;
            const std::string path = testsupport::MakeUnopenableDevice(dir, device);
            ScopedSerialPortMap map(stored ? "" : "COM9=" + path);
            if (stored) {
                ASSERT_TRUE(RegSetString("Serial Ports", "COM9", path));
            }

            auto port = CreateSerialPort();
            SetLastError(0);
            EXPECT_FALSE(port->Open(SerialDevicePath("COM9")));
            EXPECT_FALSE(port->IsOpen());
            ASSERT_EQ(GetLastError(), static_cast<DWORD>(device.error));
            EXPECT_EQ(SerialOpenFailureText("com9", GetLastError()), path + ": " + std::strerror(device.error));
        }
    }
}
