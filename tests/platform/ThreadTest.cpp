/*
 * Checks that joined and detached threads run under the name they are given, within the length
 * limit.
 */
#include "platform/Thread.h"

#include "platform/Event.h"

#include <gtest/gtest.h>

#include <string>

TEST(ThreadTest, NamesAreCutToFifteenBytes)
{
    struct Case {
        std::string given;
        std::string kept;
    };
    // The last name is 14 bytes plus a two-byte character, 16 in all; a cut at 15 would leave half
    // a character.
    const Case cases[] = {
        {"ADCP", "ADCP"},
        {"SCREEN_ADCP", "SCREEN_ADCP"},
        {"EXACTLY15CHARSX", "EXACTLY15CHARSX"},
        {"SIXTEEN_CHARS_XY", "SIXTEEN_CHARS_X"},
        // A two-byte character across the limit is dropped whole.
        {"FOURTEEN_CHARS\xC3\xA9", "FOURTEEN_CHARS"},
    };
    for (const Case& c : cases) {
        std::string seen;
        // The join comes before seen is read, so the string needs no lock.
        StartNamedThread(c.given, [&] { seen = GetCurrentThreadName(); }).join();
        EXPECT_EQ(seen, c.kept) << c.given;
    }
}

TEST(ThreadTest, DetachedThreadRunsUnderItsName)
{
    CEvent done;
    std::string seen;
    ASSERT_TRUE(StartDetachedThread("NMEA_IN", [&] {
        seen = GetCurrentThreadName();
        done.SetEvent();
    }));
    ASSERT_TRUE(done.Lock(60'000));
    EXPECT_EQ(seen, "NMEA_IN");
}
