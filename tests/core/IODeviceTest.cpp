/*
 * Exercises the base device both directly and through a subclass that reports itself open, because
 * the base refuses reads and UnRead while closed. The device holds its error as a code: failing
 * calls set it, GetError leaves it in place, and GetAndClearError and PopError reset it to 0.
 */
#include "core/IODevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

namespace {

// The base behaviour on a device that is open.
class OpenDevice : public CIODevice {
public:
    BOOL IsOpen() const override { return TRUE; }
    // Exposes the inherited lock so that a test can hold it around a call.
    CRecursiveLock& Lock() { return m_lock; }
};

} // namespace

TEST(IODeviceTest, UnReadHoldsOneByteForTheNextRead)
{
    OpenDevice device;
    EXPECT_TRUE(device.UnRead('A'));
    // The refused byte is dropped, not queued: the next read returns only 'A', though 4 bytes were
    // asked for, and that read frees the slot again.
    EXPECT_FALSE(device.UnRead('B'));
    EXPECT_EQ(device.GetError(), IOERR_UNREAD_OVERFLOW);
    BYTE buffer[4] = {};
    EXPECT_EQ(device.Read(buffer, 4), 1);
    EXPECT_EQ(buffer[0], 'A');
    EXPECT_EQ(device.Read(buffer, 4), 0);
    EXPECT_TRUE(device.UnRead('C'));
}

TEST(IODeviceTest, RefusesNegativeReadsAndUseWhileClosed)
{
    OpenDevice open;
    BYTE buffer[4];
    EXPECT_EQ(open.Read(buffer, -1), 0);
    EXPECT_EQ(open.GetError(), IOERR_NEGATIVE_READ);

    // Clearing the error between calls ties each check to its own call. Write on the base reports
    // that it is not implemented, even while the device is closed.
    CIODevice closed;
    EXPECT_EQ(closed.Read(buffer, 4), 0);
    EXPECT_EQ(closed.GetAndClearError(), IOERR_NOT_OPEN);
    EXPECT_FALSE(closed.UnRead('x'));
    EXPECT_EQ(closed.GetAndClearError(), IOERR_NOT_OPEN);
    EXPECT_EQ(closed.Write("x", 1), 0);
    EXPECT_EQ(closed.GetError(), IOERR_NOT_IMPLEMENTED);
}

TEST(IODeviceTest, SetErrorIfNoneKeepsAnEarlierCode)
{
    CIODevice device;
    EXPECT_TRUE(device.SetErrorIfNone(5));
    EXPECT_FALSE(device.SetErrorIfNone(7));
    EXPECT_EQ(device.GetAndClearError(), 5u);
    EXPECT_EQ(device.GetError(), 0u);
}

TEST(IODeviceTest, ErrorTexts)
{
    const struct {
        DWORD code;
        std::string text;
    } cases[] = {
        {0, "No error. Normal operation."},
        {IOERR_BAD_DEVICE, "Bug alert! The device ptr contains a bad address."},
        {IOERR_NOT_OPEN, "An attempt was made to use the device when is was not open."},
        {0x7F000006, "Unrecognized error code"},
        {IOERR_TABLE_END, "Unrecognized error code"},
        {NETERR_CONNECT_FAILED, "Unrecognized error code"}, // not a base code
        {2, std::strerror(2)},                               // the system's own text
        {3999, ""},                                          // a code the system has no text for
    };
    CIODevice device;
    // SetError replaces the earlier code, so one device can serve all cases.
    for (const auto& c : cases) {
        device.SetError(c.code);
        EXPECT_EQ(device.GetErrorText(), c.text) << std::hex << c.code;
    }
}

TEST(IODeviceTest, PopErrorInsideTheDeviceLockReturnsTheCodeAndClearsIt)
{
    OpenDevice device;
    device.SetError(IOERR_NEGATIVE_READ);
    std::lock_guard guard(device.Lock());
    EXPECT_EQ(device.PopError(), IOERR_NEGATIVE_READ);
    EXPECT_EQ(device.GetError(), 0u);
}
