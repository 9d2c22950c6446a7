/*
 * Checks that a local clock reading becomes a date and a count of hundredths of a second since
 * midnight, and that the record survives being written to bytes and read back. The first test
 * passes readings in directly, while the last takes one from a fake clock in a fixed zone.
 */
#include "core/EnsembleTimeRecord.h"

#include "tests/support/FakeClock.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <array>

TEST(EnsembleTimeRecordTest, TimeOfDayRoundsMillisecondsToHundredths)
{
    struct Case {
        int hour, minute, second, ms;
        std::int32_t hundredths;
    };
    // 10:20:30 is 37230 seconds, or 3723000 hundredths; 995 ms adds 99.5, rounded up to 100. The
    // last reading here rounds to 8640000, one past the largest count within a day.
    const Case cases[] = {
        {10, 20, 30, 996, 3723100}, // 99.6 rounds up to a full second
        {10, 20, 30, 994, 3723099},
        {10, 20, 30, 995, 3723100},
        {10, 20, 30, 4, 3723000},
        {10, 20, 30, 5, 3723001},
        {0, 0, 0, 0, 0},
        {23, 59, 59, 999, 8640000},
    };
    for (const Case& c : cases) {
        LocalClockReading t;
        t.year = 2024;
        t.month = 3;
        t.day = 5;
        t.hour = c.hour;
        t.minute = c.minute;
        t.second = c.second;
        t.millisecond = c.ms;
        EXPECT_EQ(EnsembleTimeRecord::FromLocalTime(1, t).timeOfDay, c.hundredths)
            << c.hour << ":" << c.minute << ":" << c.second << "." << c.ms;
    }
}

TEST(EnsembleTimeRecordTest, SixteenLittleEndianBytesWithSpareUntouched)
{
    EnsembleTimeRecord r;
    r.ensembleNumber = 0x01020304;
    r.timeOfDay = 3723100;
    r.year = 2024;
    r.month = 12;
    r.day = 31;
    std::array<BYTE, EnsembleTimeRecord::SIZE> bytes;
    // The filler makes stray writes visible: the fields take 14 bytes, and the last two must still
    // be 0xEE.
    bytes.fill(0xEE);
    r.Write(bytes.data());
    // 3723100 is 0x38CF5C and 2024 is 0x07E8, both stored low byte first.
    const std::array<BYTE, 16> expected = {0x04, 0x03, 0x02, 0x01, 0x5C, 0xCF, 0x38, 0x00,
                                           0xE8, 0x07, 0x0C, 0x00, 0x1F, 0x00, 0xEE, 0xEE};
    EXPECT_EQ(bytes, expected);
    const EnsembleTimeRecord back = EnsembleTimeRecord::Read(bytes.data());
    EXPECT_EQ(back.ensembleNumber, r.ensembleNumber);
    EXPECT_EQ(back.timeOfDay, r.timeOfDay);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 31);
}

TEST(EnsembleTimeRecordTest, NowTakesTheLocalTimeOfThePcClock)
{
    testsupport::ScopedTimeZone zone("XST-2");
    // 2024-03-05 22:59:59.996 UTC is 00:59:59.996 on the 6th two hours east.
    testsupport::FakeClock clock(1709679599996);
    const EnsembleTimeRecord r = EnsembleTimeRecord::Now(77);
    EXPECT_EQ(r.ensembleNumber, 77);
    // 59.996 seconds round up to a full minute, so the count is exactly one hour.
    EXPECT_EQ(r.timeOfDay, 360000);
    EXPECT_EQ(r.year, 2024);
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.day, 6);
}
