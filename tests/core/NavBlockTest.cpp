/*
 * Checks the byte layout of the navigation block, the unit conversions around it, the velocities
 * CKvNav derives from it, and the separate time stamp class. Values are held as scaled integers,
 * such as millimetres per second and fractions of a turn, so many cases sit on a rounding,
 * wrapping or limiting edge. Each derived velocity depends on validity bits, which must be set
 * before the getter will answer. CKvNav holds its own copy of the block, so a change reaches the
 * ensemble when WriteToEnsemble is called.
 */
#include "core/AdcpTimeStamp.h"
#include "core/KvNav.h"
#include "core/NavBlock.h"

#include "platform/Endian.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

using namespace testsupport;

namespace {

// A block with a different value in every field.
NavBlock DistinctBlock()
{
    NavBlock b;
    b.id = DT_NAV_BLOCK;
    b.day = 5;
    b.month = 3;
    b.year = 2024;
    b.firstFixTime = 431999000;
    // Negative values in some signed fields make a lost sign or a wrong width show up in the
    // bytes.
    b.clockOffsetMs = -1500;
    b.firstLatitude = 0x11223344;
    b.firstLongitude = -2;
    b.lastFixTime = 432000000 - 1;
    b.lastLatitude = 0x01020304;
    b.lastLongitude = 0x7FFFFFFF;
    b.shipSpeed = -3;
    b.firstCourse = 0xABCD;
    b.secondCourse = 0x1234;
    b.speedMadeGood = 0x0FED;
    b.directionMadeGood = 0xC000;
    b.spare44 = 0x4444;
    b.validity = 0x2BCD;
    b.reserved48 = 0x4848;
    b.ensembleNumber = 0x00ABCDEF;
    // Packs the year in the low 16 bits, the day in bits 16 to 23 and the month in bits 24 to 31.
    b.date = 2024u | (5u << 16) | (3u << 24);
    b.timeOfDay = 4320000;
    b.pitch = -100;
    b.roll = 200;
    b.heading = 0x8000;
    // From here to eastMadeGood the magnitude of each value is the field's own byte offset, so a
    // misplaced field tells where it came from.
    b.speedSamples = 68;
    b.firstCourseSamples = 70;
    b.secondCourseSamples = 72;
    b.reserved74 = 74;
    b.pitchSamples = 76;
    b.firstCourseNorth = -78;
    b.firstCourseEast = 80;
    b.secondCourseNorth = -82;
    b.secondCourseEast = 84;
    b.northMadeGood = -86;
    b.eastMadeGood = 88;
    b.sourceMask = 0x199C;
    return b;
}

// Puts the block in through the reference from GetNavBlock, past the setters, so validity bits and
// raw counts arrive exactly as the case gives them.
CKvNav WithBlock(const NavBlock& block)
{
    CKvNav nav;
    nav.GetNavBlock() = block;
    return nav;
}

} // namespace

TEST(NavBlockTest, FieldsSitAtTheirOffsets)
{
    BYTE bytes[NAV_BLOCK_SIZE];
    DistinctBlock().Write(bytes);
    // Written out by hand rather than computed, so an error shared by Read and Write cannot hide.
    // Multi-byte values have their low byte first: -1500 is 0xFFFFFA24 and appears as 24 FA FF FF.
    const BYTE golden[NAV_BLOCK_SIZE] = {
        0x00, 0x20, 0x05, 0x03, 0xE8, 0x07,                         // 0 id, day, month, year
        0x18, 0xC8, 0xBF, 0x19, 0x24, 0xFA, 0xFF, 0xFF,             // 6 first time, clock offset
        0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF,             // 14 first lat, lon
        0xFF, 0xCB, 0xBF, 0x19, 0x04, 0x03, 0x02, 0x01,             // 22 last time, lat
        0xFF, 0xFF, 0xFF, 0x7F, 0xFD, 0xFF, 0xCD, 0xAB,             // 30 last lon, speed, course 1
        0x34, 0x12, 0xED, 0x0F, 0x00, 0xC0, 0x44, 0x44,             // 38 course 2, smg, dmg, 44
        0xCD, 0x2B, 0x48, 0x48, 0xEF, 0xCD, 0xAB, 0x00,             // 46 validity, 48, ensemble
        0xE8, 0x07, 0x05, 0x03, 0x00, 0xEB, 0x41, 0x00,             // 54 date, time of day
        0x9C, 0xFF, 0xC8, 0x00, 0x00, 0x80, 0x44, 0x00,             // 62 pitch, roll, heading, 68
        0x46, 0x00, 0x48, 0x00, 0x4A, 0x00, 0x4C, 0x00,             // 70 .. 76
        0xB2, 0xFF, 0x50, 0x00, 0xAE, 0xFF, 0x54, 0x00,             // 78 .. 84
        0xAA, 0xFF, 0x58, 0x00, 0x9C, 0x19,                         // 86, 88, 90 mask
    };
    for (int i = 0; i < NAV_BLOCK_SIZE; ++i)
        EXPECT_EQ(bytes[i], golden[i]) << "offset " << i;
    // Reading and writing again must reproduce the spare and reserved fields as well, so a block
    // passes through unchanged.
    BYTE again[NAV_BLOCK_SIZE];
    NavBlock::Read(bytes).Write(again);
    EXPECT_EQ(0, std::memcmp(bytes, again, NAV_BLOCK_SIZE));
}

// Bit 0 is derived from the other bits and the caller's own bit 0 is dropped, so 0x0001 alone
// becomes 0. Bits 0x0020, 0x0200 and 0x0400 do not raise it by themselves: 0x0220 stays as it is,
// while adding 0x0004 gives 0x0225.
TEST(NavBlockTest, SummaryBitFollowsTheOtherValidityBits)
{
    struct Case {
        WORD in, out;
    };
    for (Case c : {Case{0x0020 | 0x0200, 0x0220}, Case{0x0020 | 0x0200 | 0x0004, 0x0225}, Case{0x0400, 0x0400},
                   Case{0x0001, 0x0000}, Case{0x0002, 0x0003}, Case{0x2000, 0x2001}, Case{0xFFFF, 0xFFFF}}) {
        CKvNav nav;
        nav.SetNavFlags(c.in, 0x1234);
        EXPECT_EQ(nav.GetNavBlock().validity, c.out) << std::hex << c.in;
        EXPECT_EQ(nav.GetNavBlock().sourceMask, 0x1234);
    }
}

TEST(NavBlockTest, AngleAndPositionConversionsRoundAndWrap)
{
    struct AngleCase {
        double degrees;
        WORD counts;
    };
    // A full turn is 65536 counts, so one count is about 0.0055 degrees. 0.00274 degrees is 0.499
    // counts and rounds to 0, 0.00275 is 0.501 and rounds to 1, and the negative of that wraps to
    // 65535.
    for (AngleCase c : {AngleCase{-90.0, 49152}, AngleCase{90.0, 16384}, AngleCase{359.99, 65534},
                        AngleCase{360.0, 0}, AngleCase{180.0, 32768}, AngleCase{0.00274, 0}, AngleCase{0.00275, 1},
                        AngleCase{-0.00275, 65535}})
        EXPECT_EQ(DegreesToBinaryAngle(c.degrees), c.counts) << c.degrees;
    EXPECT_DOUBLE_EQ(BinaryAngleToDegrees(49152), 270.0);
    // The same 16 bits read as signed are -16384, which gives -90 instead of 270.
    EXPECT_DOUBLE_EQ(SignedBinaryAngleToDegrees(static_cast<SHORT>(49152)), -90.0);

    struct PositionCase {
        double degrees;
        LONG counts;
    };
    // 180 degrees is 2^31 counts, one more than a LONG can hold, so it wraps to the minimum. That
    // is harmless as a position because 180 and -180 are the same meridian.
    for (PositionCase c : {PositionCase{45.0, 1 << 29}, PositionCase{-45.0, -(1 << 29)},
                           PositionCase{180.0, INT32_MIN}, PositionCase{-180.0, INT32_MIN},
                           PositionCase{179.9999, 2147482455}})
        EXPECT_EQ(DegreesToPositionCounts(c.degrees), c.counts) << c.degrees;
    EXPECT_DOUBLE_EQ(PositionCountsToDegrees(1 << 29), 45.0);
}

TEST(NavBlockTest, DirectionMadeGoodWrapsNegativeAngles)
{
    CKvNav nav;
    nav.SetDirectionMadeGood(-90.0);
    EXPECT_EQ(nav.GetNavBlock().directionMadeGood, 49152);
    nav.SetSpeedMadeGood(1.0);
    // Without this bit GetSpeedDirMadeGood would refuse, whatever speed and direction are stored.
    nav.SetNavFlags(NAV_VALID_MADE_GOOD, NAV_MASK_PRIMARY);
    double east, north;
    ASSERT_TRUE(nav.GetSpeedDirMadeGood(east, north));
    // A direction of 270 degrees is due west, so 1 m/s gives east -1. The tolerance allows for a
    // cosine that is not exactly zero.
    EXPECT_NEAR(east, -1.0, 1e-12);
    EXPECT_NEAR(north, 0.0, 1e-12);
}

TEST(NavBlockTest, MadeGoodSettersRoundToMillimetres)
{
    CKvNav nav;
    // Halves round away from zero: 1234.5 becomes 1235, and -1.5 below becomes -2.
    nav.SetSpeedMadeGood(1.2345);
    nav.SetNorthMadeGood(-0.0015);
    nav.SetEastMadeGood(40.0); // beyond 16 bits: limited
    EXPECT_EQ(nav.GetNavBlock().speedMadeGood, 1235);
    EXPECT_EQ(nav.GetNavBlock().northMadeGood, -2);
    EXPECT_EQ(nav.GetNavBlock().eastMadeGood, 32767);
    // A large negative velocity is limited without becoming the bad value.
    nav.SetNorthMadeGood(-40.0);
    // The lower limit stops one short of -32768, the 16-bit minimum.
    EXPECT_EQ(nav.GetNavBlock().northMadeGood, -32767);
}

TEST(NavBlockTest, SpeedMadeGoodMustBeBelowTwentyMetresPerSecond)
{
    struct Case {
        SHORT mmPerSecond;
        WORD validity;
        bool ok;
    };
    // The range is 0 up to but not including 20000 mm/s. The last case has a good speed but the
    // wrong validity bit.
    for (Case c : {Case{20000, NAV_VALID_MADE_GOOD, false}, Case{19999, NAV_VALID_MADE_GOOD, true},
                   Case{0, NAV_VALID_MADE_GOOD, true}, Case{-1, NAV_VALID_MADE_GOOD, false},
                   Case{1000, NAV_VALID_SPEED, false}}) {
        NavBlock b = DefaultNavBlock();
        b.speedMadeGood = c.mmPerSecond;
        b.directionMadeGood = 0; // north
        b.validity = c.validity;
        double east, north;
        EXPECT_EQ(WithBlock(b).GetSpeedDirMadeGood(east, north), c.ok) << c.mmPerSecond;
        if (c.ok) {
            EXPECT_NEAR(north, c.mmPerSecond / 1000.0, 1e-12);
            EXPECT_NEAR(east, 0.0, 1e-12);
        } else {
            // A refusal still writes both outputs, so a caller that ignores the result gets an
            // impossible speed rather than an uninitialised value.
            EXPECT_EQ(east, 10000.0);
            EXPECT_EQ(north, 10000.0);
        }
    }
}

TEST(NavBlockTest, SpeedVelocityTakesTheFirstValidCourse)
{
    struct Case {
        WORD validity;
        bool ok;
        double east, north;
    };
    // First course east (90 degrees), second course south (180 degrees), speed 2 m/s.
    const Case cases[] = {
        {NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE | NAV_VALID_SECOND_COURSE, true, 2.0, 0.0},
        {NAV_VALID_SPEED | NAV_VALID_SECOND_COURSE, true, 0.0, -2.0},
        {NAV_VALID_SPEED, false, 10000.0, 10000.0},
        {NAV_VALID_FIRST_COURSE, false, 10000.0, 10000.0},
    };
    for (const Case& c : cases) {
        NavBlock b = DefaultNavBlock();
        b.shipSpeed = 2000;
        b.firstCourse = DegreesToBinaryAngle(90.0);
        b.secondCourse = DegreesToBinaryAngle(180.0);
        b.validity = c.validity;
        double east, north;
        EXPECT_EQ(WithBlock(b).GetSpeedVelocity(east, north), c.ok) << c.validity;
        EXPECT_NEAR(east, c.east, 1e-9) << c.validity;
        EXPECT_NEAR(north, c.north, 1e-9) << c.validity;
    }
}

TEST(NavBlockTest, DegreesToMetresUsesTheWgs84Radii)
{
    struct Case {
        double latitude, north, east;
    };
    // One degree of longitude shrinks towards the poles, while one degree of latitude grows
    // slightly because the ellipsoid is flattened there.
    for (Case c : {Case{0.0, 110574.27582159436, 111319.49079327358}, Case{45.0, 111131.77741417562, 78846.83509397812},
                   Case{60.0, 111412.28745777943, 55800.00157243614}}) {
        double north, east;
        EXPECT_TRUE(CKvNav::DegreesToMetres(1.0, 1.0, c.latitude, north, east));
        EXPECT_NEAR(north, c.north, 1e-6) << c.latitude;
        EXPECT_NEAR(east, c.east, 1e-6) << c.latitude;
    }
    // A longitude difference across the date line is the short way round.
    double north, east;
    // 359 degrees east is taken as 1 degree west, hence the negative result.
    CKvNav::DegreesToMetres(0.0, 359.0, 0.0, north, east);
    EXPECT_NEAR(east, -111319.49079327358, 1e-6);
}

TEST(NavBlockTest, DeltaPositionVelocityBetweenTheFixes)
{
    // 10 m/s north and 20 m/s east at the equator over the case's seconds.
    const double latPerSecond = 10.0 / 110574.27582159436;
    // Dividing by the metres in one degree at the equator turns the wanted speeds into degrees per
    // second.
    const double lonPerSecond = 20.0 / 111319.49079327358;
    struct Case {
        const char* what;
        LONG firstTime, lastTime; // 1/10000 s of the day
        double seconds;           // the true time between them
        double firstLon;
        WORD validity;
        bool ok;
    };
    const WORD both = NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX;
    // The midnight case goes from 86399.5 s to 0.5 s. The plain difference is -863990000 units;
    // adding a day of 864000000 leaves 10000, which is one second. Equal times must be refused, as
    // there is nothing to divide by.
    const Case cases[] = {
        {"ten seconds", 100000, 200000, 10.0, 10.0, both, true},
        {"half a second either side of midnight", 863995000, 5000, 1.0, 10.0, both, true},
        {"across the date line", 100000, 200000, 10.0, 179.999, both, true},
        {"no time passed", 100000, 100000, 0.0, 10.0, both, false},
        {"last fix not valid", 100000, 200000, 10.0, 10.0, NAV_VALID_FIRST_FIX, false},
    };
    for (const Case& c : cases) {
        NavBlock b = DefaultNavBlock();
        b.firstFixTime = c.firstTime;
        b.lastFixTime = c.lastTime;
        // The two latitudes lie evenly either side of the equator, so their mean is 0 and the
        // equatorial scale above applies.
        b.firstLatitude = DegreesToPositionCounts(-latPerSecond * c.seconds / 2);
        b.lastLatitude = DegreesToPositionCounts(latPerSecond * c.seconds / 2);
        b.firstLongitude = DegreesToPositionCounts(c.firstLon);
        // From 179.999 degrees this passes 180 and wraps to a negative count, so the difference
        // has to be taken the short way round.
        b.lastLongitude = DegreesToPositionCounts(c.firstLon + lonPerSecond * c.seconds);
        b.validity = c.validity;
        // Starting at -1 shows that a refusal writes zeros. The other two velocity getters write
        // 10000 instead.
        double east = -1, north = -1;
        EXPECT_EQ(WithBlock(b).GetDeltaPosVelocity(east, north), c.ok) << c.what;
        // One position count is about 9 mm at the equator, so rounding both fixes can shift the
        // one-second case by nearly 0.01 m/s.
        EXPECT_NEAR(east, c.ok ? 20.0 : 0.0, 0.02) << c.what;
        EXPECT_NEAR(north, c.ok ? 10.0 : 0.0, 0.02) << c.what;
    }
}

TEST(NavBlockTest, BindingCopiesTheBlockAndWritingPutsItBack)
{
    EnsembleFactory f;
    f.Nav(DistinctBlock());
    CEns ens;
    f.BuildInto(ens);
    CKvNav nav;
    ens >> nav;
    ASSERT_TRUE(nav.IsPresent());
    EXPECT_EQ(nav.GetNavBlock().ensembleNumber, 0x00ABCDEF);
    int year, month, day;
    nav.GetFirstFixDate(year, month, day);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 5);

    nav.SetFirstFixDate(2025, 12, 31);
    nav.SetNavFlags(NAV_VALID_HEADING, NAV_MASK_PRIMARY);
    // The ensemble is valid straight after this call, with no separate checksum update by the
    // caller.
    EXPECT_TRUE(nav.WriteToEnsemble(ens));
    EXPECT_TRUE(ens.is_valid());
    const BYTE* p = ens.get_data_type(DT_NAV_BLOCK);
    EXPECT_EQ(get_le16(p + 4), 2025);
    EXPECT_EQ(p[3], 12);
    EXPECT_EQ(p[2], 31);
    // The heading bit raises the summary bit as well.
    EXPECT_EQ(get_le16(p + 46), NAV_VALID_HEADING | NAV_VALID_ANY);
}

TEST(NavBlockTest, EnsembleWithoutAWholeBlockClearsThePresentFlag)
{
    // An object that has not been bound counts as present and starts with the primary source mask;
    // binding to an ensemble without a whole block is what clears the flag.
    CKvNav fresh;
    EXPECT_TRUE(fresh.IsPresent());
    EXPECT_EQ(fresh.GetNavBlock().sourceMask, NAV_MASK_PRIMARY);

    for (bool shortBlock : {false, true}) {
        EnsembleFactory f;
        if (shortBlock)
            f.Nav(DistinctBlock()).Resize(DT_NAV_BLOCK, NAV_BLOCK_SIZE - 1);
        CEns ens;
        f.BuildInto(ens);
        const Bytes before(ens.buffer(), ens.buffer() + ens.length());
        CKvNav nav;
        // Filled with data first, so the refused write below had something it could have stored.
        nav.GetNavBlock() = DistinctBlock();
        ens >> nav;
        EXPECT_FALSE(nav.IsPresent()) << shortBlock;
        EXPECT_FALSE(nav.WriteToEnsemble(ens)) << shortBlock;
        EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before);
    }
}

TEST(AdcpTimeStampTest, DateTimeAndClockOffset)
{
    CAdcpTimeStamp stamp;
    EXPECT_EQ(stamp.m_dwDate, 0u);
    stamp.SetDate(2024, 3, 5);
    EXPECT_EQ(stamp.m_dwDate, 2024u | (5u << 16) | (3u << 24));
    // A date out of range is ignored and the previous one stays, so each pass still finds 5 March
    // 2024.
    for (auto [y, m, d] : {std::tuple{2024, 13, 1}, std::tuple{2024, 0, 1}, std::tuple{2024, 1, 32},
                           std::tuple{1899, 1, 1}, std::tuple{2024, 1, 0}}) {
        stamp.SetDate(y, m, d);
        EXPECT_EQ(stamp.m_dwDate, 2024u | (5u << 16) | (3u << 24)) << y << "-" << m << "-" << d;
    }
    int year, month, day;
    stamp.GetDate(year, month, day);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 5);

    stamp.SetTime(23, 59, 59, 99);
    // The time counts hundredths of a second, and this is one short of the 8640000 in a day.
    EXPECT_EQ(stamp.m_dwTimeOfDay, 8639999u);

    struct Case {
        double in;
        bool stored;
        double out;
    };
    // An offset beyond half a day is moved by one whole day: -50000 + 86400 = 36400. Exactly half
    // a day either way is refused, and so is 200000, which would still be 113600 after taking off
    // a day.
    for (Case c : {Case{-43200.0, false, 0}, Case{-43199.0, true, -43199.0}, Case{-50000.0, true, 36400.0}, Case{43200.5, true, -43199.5}, Case{1.5, true, 1.5},
                   Case{43200.0, false, 0}, Case{200000.0, false, 0}}) {
        // A fresh stamp for each case, so a valid flag left by an earlier one cannot mask a
        // refusal.
        CAdcpTimeStamp s;
        EXPECT_EQ(s.SetClockOffset(c.in), c.stored) << c.in;
        EXPECT_EQ(s.m_bOffsetValid != 0, c.stored) << c.in;
        if (c.stored) {
            EXPECT_EQ(s.m_dClockOffset, c.out) << c.in;
        }
    }

    CAdcpTimeStamp copy;
    copy.Copy(stamp);
    EXPECT_EQ(copy.m_dwTimeOfDay, stamp.m_dwTimeOfDay);
    EXPECT_EQ(copy.m_dwDate, stamp.m_dwDate);
}
