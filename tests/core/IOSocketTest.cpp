/*
 * Checks the parts of a socket device that need no open connection: the defaults of its settings,
 * the line end put on text chunks, the texts for error codes, and how an error is taken from the
 * system, read and cleared. The devices are not opened here, and each test makes its own, so no
 * recorded error passes from one test to the next.
 */
#include "core/IOSocket.h"

#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(IOSocketTest, SettingsStartEmptyWithTheLocalOrBroadcastHost)
{
    const CIOSocketSettings s;
    std::string local;
    // The expected host depends on the computer the test runs on, so the test asks GetLocalAddress
    // itself instead of fixing one value.
    EXPECT_EQ(s.m_strHost, CIOSocketSettings::GetLocalAddress(local) ? "Local Address" : "255.255.255.255");
    EXPECT_EQ(s.m_nConnectionType, CONNECTION_NONE);
    EXPECT_EQ(s.m_nServiceType, SERVICE_NONE);
    EXPECT_EQ(s.m_nPort, 0);
    EXPECT_EQ(s.m_nTimeout, 0);
    EXPECT_EQ(s.m_pStopEvent, nullptr);
    EXPECT_EQ(s.m_pThreadsEndedEvent, nullptr);
    EXPECT_FALSE(s.m_bRaw);
}

TEST(IOSocketTest, TextChunksEndInOneCrLf)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"$GPHDT,1.0,T*00\r\n", "$GPHDT,1.0,T*00\r\n"},
        {"ABC\n", "ABC\r\n"},
        {"ABC\r\r\n", "ABC\r\n"},
        {"ABC", "ABC\r\n"},
        {"", "\r\n"},
        {"\r\n\n\r", "\r\n"},
        {"A\r\nB", "A\r\nB\r\n"},
    };
    for (const auto& c : cases) {
        BYTE buffer[SOCKET_CHUNK_SIZE] = {};
        std::memcpy(buffer, c.in.data(), c.in.size());
        const int n = CIOSocket::EndTextChunk(buffer, static_cast<int>(c.in.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n)), c.out);
        // A zero must follow the returned length. For "ABC\r\r\n" six bytes shrink to five, so
        // buffer[5], which held the LF, has to be overwritten.
        EXPECT_EQ(buffer[n], 0);
    }
}

TEST(IOSocketTest, ErrorTexts)
{
    const struct {
        DWORD code;
        std::string text;
    } cases[] = {
        {WSAECONNREFUSED, "Winsock error 10061"},
        {11999, "Winsock error 11999"},
        {NETERR_CONNECT_FAILED, "Unable to connect to the server"},
        {NETERR_THREAD_FAILED, "Error: Failed to create a thread."},
        {NETERR_PEER_REFUSED, "A connection or datagram from an address other than the configured host was refused."},
        {IOERR_NOT_OPEN, "An attempt was made to use the device when is was not open."},
        {0x7F010015, "Unrecognized error code"},
        {2, std::strerror(2)},
    };
    CIOSocket device;
    for (const auto& c : cases) {
        device.SetError(c.code);
        EXPECT_EQ(device.GetErrorText(), c.text) << std::hex << c.code;
    }
}

TEST(IOSocketTest, SocketErrorComesBeforeTheSystemError)
{
    CIOSocket device;
    WSASetLastError(WSAECONNRESET);
    device.SetErrorFromSystem();
    EXPECT_EQ(device.GetAndClearError(), static_cast<DWORD>(WSAECONNRESET));
    WSASetLastError(0);
    SetLastError(0);
    device.SetErrorFromSystem();
    EXPECT_EQ(device.GetError(), 0u);

    // Stopping before any start is recorded as an error. It is cleared here so that the last check
    // sees only what the two starts and the one stop leave behind.
    device.StopWinsock();
    EXPECT_EQ(device.GetAndClearError(), NETERR_NOT_STARTED);
    EXPECT_TRUE(device.StartWinsock());
    EXPECT_TRUE(device.StartWinsock());
    device.StopWinsock();
    EXPECT_EQ(device.GetError(), 0u);
}
