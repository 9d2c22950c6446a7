/*
 * Builds ensembles in memory, binds the two leader classes to them with the >> operator, and
 * checks what the getters read and the setters write. A bound leader works directly on the
 * ensemble's buffer, so setters are checked by reading raw little-endian bytes at the field's
 * offset. A leader that finds no usable data type stays unbound, answers zero and leaves the
 * buffer alone. The clock tests fix the time zone first, because the clock fields hold local time.
 */
#include "core/FixedLeader.h"
#include "core/VariableLeader.h"

#include "core/EnsTime.h"
#include "platform/Endian.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Sets just the two options that the beam angle and the frequency are worked out from; the rest
// keep their defaults.
EnsembleFactory WithConfig(BYTE cpuVersion, WORD systemConfig)
{
    EnsembleOptions o;
    o.cpuVersion = cpuVersion;
    o.systemConfig = systemConfig;
    return EnsembleFactory(o);
}

} // namespace

TEST(FixedLeaderTest, BindsTheLeaderOfItsSetAndReadsItsFields)
{
    EnsembleOptions o;
    o.bins = 42;
    o.coordTransform = 0x1F;
    o.secondSet = true;
    o.secondSetBins = 17;
    CEns ens;
    TypicalEnsemble(ens, o);

    // The constructor argument picks the set: FALSE asks for the second one, so the same ensemble
    // gives 42 bins to one leader and 17 to the other.
    CFixedLeader first, second(FALSE);
    ens >> first >> second;
    // ASSERT stops here because an unbound leader would answer 0 below and hide the real cause.
    ASSERT_TRUE(first.IsPresent());
    ASSERT_TRUE(second.IsPresent());
    EXPECT_EQ(first.GetBinCount(), 42);
    EXPECT_EQ(second.GetBinCount(), 17);
    EXPECT_FALSE(first.IsNarrowBand());
    EXPECT_TRUE(second.IsNarrowBand());
    EXPECT_EQ(first.GetCoordTransform(), 0x1F);
    EXPECT_EQ(first.GetBinLength(), o.binLength);
    EXPECT_EQ(first.GetBin1Distance(), o.bin1Distance);
    EXPECT_EQ(first.GetTransmitLag(), o.transmitLag);
    EXPECT_EQ(first.GetBeamCount(), 4);
}

TEST(FixedLeaderTest, SettersWriteInPlaceForTheNextReader)
{
    CEns ens;
    TypicalEnsemble(ens);
    CFixedLeader leader;
    ens >> leader;
    leader.SetErrorVelocityMax(1234);
    leader.SetHeadingAlignment(-4500);
    leader.SetFalseTargetThreshold(77);
    // The setters changed bytes in the buffer, so the checksum is brought up to date before
    // validity is checked.
    ens.update_checksum();
    EXPECT_TRUE(ens.is_valid());
    const BYTE* p = ens.get_data_type(DT_FIXED_LEADER);
    EXPECT_EQ(get_le16(p + 20), 1234);
    // -4500 is stored in two's complement as 61036 (0xEE6C), hence the signed read.
    EXPECT_EQ(get_le16s(p + 26), -4500);
    EXPECT_EQ(p[38], 77);
}

TEST(FixedLeaderTest, UnboundLeaderAnswersZeroAndWritesNothing)
{
    struct Case {
        const char* what;
        EnsembleFactory factory;
        bool valid;
    };
    // One byte under MIN_SIZE is the longest leader that must be refused. The last case holds a
    // complete leader and stays unbound purely because the ensemble is marked not valid.
    Case cases[] = {
        {"no fixed leader", EnsembleFactory().Remove(DT_FIXED_LEADER), true},
        {"short fixed leader", EnsembleFactory().Resize(DT_FIXED_LEADER, CFixedLeader::MIN_SIZE - 1), true},
        {"invalid ensemble", EnsembleFactory(), false},
    };
    for (Case& c : cases) {
        CEns ens;
        c.factory.BuildInto(ens);
        ens.set_valid(c.valid);
        const Bytes before(ens.buffer(), ens.buffer() + ens.length());
        CFixedLeader leader;
        ens >> leader;
        EXPECT_FALSE(leader.IsPresent()) << c.what;
        EXPECT_EQ(leader.GetBeamAngle(), 0.0) << c.what;
        EXPECT_EQ(leader.GetFrequency(), 0) << c.what;
        EXPECT_EQ(leader.GetBinCount(), 0) << c.what;
        EXPECT_EQ(leader.GetData(), nullptr) << c.what;
        leader.SetCoordTransform(0x18);
        leader.SetPingsPerEnsemble(9);
        EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before) << c.what;
    }
}

TEST(FixedLeaderTest, BeamAngleFromConfigurationBits8To11)
{
    struct Case {
        int code;
        double degrees;
    };
    // Codes 8 and 15 show that all four bits count: with bit 11 ignored they would read as codes 0
    // and 7 and give 15 and 25 degrees instead of 30.
    for (Case c : {Case{0, 15}, Case{1, 20}, Case{2, 30}, Case{3, 40}, Case{4, 30}, Case{5, 30}, Case{6, 30},
                   Case{7, 25}, Case{8, 30}, Case{15, 30}}) {
        CEns ens;
        // Other bits set, to show that only bits 8-11 count.
        WithConfig(50, static_cast<WORD>(0xF0FF | (c.code << 8))).BuildInto(ens);
        CFixedLeader leader;
        ens >> leader;
        EXPECT_EQ(leader.GetBeamAngle(), c.degrees) << "code " << c.code;
    }
}

TEST(FixedLeaderTest, FrequencyFromCodeThroughTheFirmwareTable)
{
    struct Case {
        BYTE cpu;
        int code;
        int hz;
    };
    // The firmware version changes the meaning of a code: code 3 is 491520 Hz for 47 and 66 but
    // 614400 Hz for 50. Combinations without a frequency give 0.
    const Case cases[] = {
        {47, 0, 0},        {47, 2, 307200},  {47, 3, 491520},   {47, 4, 983040},  {47, 5, 0},
        {66, 3, 491520},   {61, 0, 44000},   {61, 5, 44000},    {61, 7, 44000},   {50, 6, 38400},
        {50, 0, 76800},    {50, 1, 153600},  {50, 2, 307200},   {50, 3, 614400},  {50, 4, 1228800},
        {50, 5, 2457600},  {50, 7, 0},
    };
    for (const Case& c : cases) {
        CEns ens;
        // The code sits in the low three bits and the bits above are all set, so code 2 becomes
        // 0xFFFA.
        WithConfig(c.cpu, static_cast<WORD>(0xFFF8 | c.code)).BuildInto(ens);
        CFixedLeader leader;
        ens >> leader;
        EXPECT_EQ(leader.GetFrequency(), c.hz) << "firmware " << int(c.cpu) << " code " << c.code;
    }
}

TEST(VariableLeaderTest, EnsembleNumberCountsByte11InStepsOf65536)
{
    CEns ens;
    EnsembleFactory().SetWord(DT_VARIABLE_LEADER, 2, 5).SetByte(DT_VARIABLE_LEADER, 11, 2).BuildInto(ens);
    CVariableLeader leader;
    ens >> leader;
    EXPECT_EQ(leader.GetEnsembleNumber(), 2u * 65536u + 5u);
    // The number is split into a low word at offset 2 and a high byte at offset 11.
    leader.SetEnsembleNumber(0x123456);
    EXPECT_EQ(get_le16(ens.get_data_type(DT_VARIABLE_LEADER) + 2), 0x3456);
    EXPECT_EQ(ens.get_data_type(DT_VARIABLE_LEADER)[11], 0x12);
}

TEST(VariableLeaderTest, SetTimeSecondsRoundsHundredthsAndCarries)
{
    // POSIX zone strings count west as positive, so this is two hours ahead of UTC with no summer
    // time.
    ScopedTimeZone zone("XET-2");
    // 2024-03-05 12:00:00 local time.
    const double noon = 1709632800.0;
    struct Case {
        double fraction;
        BYTE second, hundredths;
    };
    // 0.996 s rounds to 100 hundredths, which must become second 1 and hundredth 0, since the
    // field cannot hold 100.
    for (Case c : {Case{0.994, 0, 99}, Case{0.996, 1, 0}, Case{0.0, 0, 0}, Case{0.254, 0, 25}, Case{0.256, 0, 26}}) {
        CEns ens;
        TypicalEnsemble(ens);
        CVariableLeader leader;
        ens >> leader;
        ASSERT_TRUE(leader.SetTimeSeconds(noon + c.fraction));
        const EnsembleClock clock = leader.GetClock();
        EXPECT_EQ(clock.year, 24);
        EXPECT_EQ(clock.month, 3);
        EXPECT_EQ(clock.day, 5);
        EXPECT_EQ(clock.hour, 12) << c.fraction;
        EXPECT_EQ(clock.minute, 0) << c.fraction;
        EXPECT_EQ(clock.second, c.second) << c.fraction;
        EXPECT_EQ(clock.hundredths, c.hundredths) << c.fraction;
    }
}

TEST(VariableLeaderTest, TimeSecondsRoundTripThroughTheClockFields)
{
    ScopedTimeZone zone("XET-2XEST,M3.5.0/3,M10.5.0/4");
    CEns ens;
    TypicalEnsemble(ens);
    CVariableLeader leader;
    ens >> leader;
    // A winter time, a summer time one hour further from UTC, and an instant that is already 2000
    // in local time.
    for (double t : {1709632800.25, 1719824400.5, 946684799.99}) {
        ASSERT_TRUE(leader.SetTimeSeconds(t));
        EXPECT_NEAR(leader.GetTimeSeconds(), t, 1e-6);
    }
}

TEST(VariableLeaderTest, YearByteHoldsEveryYearTheExpansionGivesBack)
{
    struct Case {
        int year;
        BYTE stored;
        int readBack;
    };
    // Years 1990 to 2089 keep their last two digits; stored values from 90 up expand from 1900,
    // lower ones from 2000. A year outside that range is stored as 245, which reads back as 2145.
    const Case cases[] = {
        {1990, 90, 1990}, {1999, 99, 1999}, {2000, 0, 2000}, {2024, 24, 2024}, {2037, 37, 2037},
        {2038, 38, 2038}, {2040, 40, 2040}, {2089, 89, 2089}, {2090, 245, 2145}, {1989, 245, 2145},
        {1970, 245, 2145},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnsembleYearByte(c.year), c.stored) << c.year;
        EXPECT_EQ(FixYear(c.stored), c.readBack) << c.year;
    }
}

TEST(VariableLeaderTest, WritingATimeIn2040StoresItsYear)
{
    ScopedTimeZone zone("UTC0");
    CEns ens;
    TypicalEnsemble(ens);
    CVariableLeader leader;
    ens >> leader;
    // This lies beyond 2147483647, the last second a signed 32-bit time can hold.
    const double t = 2209032000.0; // 2040-01-01 12:00:00 UTC
    ASSERT_TRUE(leader.SetTimeSeconds(t));
    EXPECT_EQ(leader.GetClock().year, 40);
    EXPECT_DOUBLE_EQ(leader.GetTimeSeconds(), t);
}

TEST(VariableLeaderTest, AnglesAreStoredAsRoundedHundredths)
{
    CEns ens;
    TypicalEnsemble(ens);
    CVariableLeader leader;
    ens >> leader;
    const BYTE* p = ens.get_data_type(DT_VARIABLE_LEADER);
    struct Case {
        double in;
        WORD stored;
    };
    // Headings wrap into one turn: -90 becomes 270. 359.999 rounds to 36000, which is a full turn
    // and must be stored as 0.
    for (Case c : {Case{12.346, 1235}, Case{-90.0, 27000}, Case{359.999, 0}, Case{720.5, 50}}) {
        leader.SetHeading(c.in);
        EXPECT_EQ(get_le16(p + 18), c.stored) << c.in;
    }
    leader.SetPitch(-1.236);
    // Roll does not wrap: 400 degrees would be 40000 hundredths, so it is limited to the largest
    // signed 16-bit value.
    leader.SetRoll(400.0);
    EXPECT_EQ(get_le16s(p + 20), -124);
    EXPECT_EQ(get_le16s(p + 22), 32767);
    EXPECT_DOUBLE_EQ(leader.GetPitch(), -1.24);
}

TEST(VariableLeaderTest, UnboundLeaderAnswersZero)
{
    CEns ens;
    EnsembleFactory().Resize(DT_VARIABLE_LEADER, CVariableLeader::MIN_SIZE - 1).BuildInto(ens);
    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    CVariableLeader leader;
    ens >> leader;
    EXPECT_FALSE(leader.IsPresent());
    EXPECT_EQ(leader.GetTimeSeconds(), 0.0);
    EXPECT_EQ(leader.GetEnsembleNumber(), 0u);
    // Unlike the other setters here, this one reports that nothing was stored.
    EXPECT_FALSE(leader.SetTimeSeconds(1709632800.0));
    leader.SetHeading(10.0);
    leader.SetClock(EnsembleClock{1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before);
}
