// The ADCP thread's own rules, without a thread: the no-data time-out, the
// status line, the ping time written into an ensemble and the fake data.

#include "input/Adcp.h"

#include "core/BottomTrack.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/VariableLeader.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::Bytes;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::LoadEnsemble;

namespace {

// Copies exactly length() bytes, so a snapshot taken before a call can be compared with the
// ensemble after it, and bytes beyond the ensemble play no part.
Bytes BytesOf(const CEns& ens)
{
    return Bytes(ens.buffer(), ens.buffer() + ens.length());
}

// Code that alters an ensemble must also rewrite the stored checksum for this to hold, so the
// tests call it after each change they expect to succeed.
bool ChecksumHolds(const CEns& ens)
{
    return ens.byte_sum() == ens.stored_checksum();
}

} // namespace

TEST(AdcpTimeoutTest, FollowsTransferTimeMarginsAndFloors)
{
    struct Case {
        double between;
        double delay;
        DWORD baud;
        int size;
        int noEnsMs;
        double expected;
    };
    // The base is the larger of period and response delay, plus size * 10 / baud for the transfer.
    // The rows fit the smallest of 4 * base, 2 * base + 4 and base + 10, with a floor of 2 s.
    // First row: 1000 * 10 / 9600 = 1.0417, base 3.0417, and 2 * 3.0417 + 4 = 10.0833, which is
    // below both 12.17 and 13.04.
    const Case cases[] = {
        {2.0, 0.0, 9600, 1000, 0, 10.0833},  // transfer 1.04 s, base 3.04 s
        {0.2, 0.0, 9600, 4096, 0, 12.9333},  // network link before its first ensemble
        {0.0, 0.0, 9600, 100, 0, 2.0},       // the minimum
        {0.6, 0.1, 9600, 100, 0, 2.8167},    // base 0.704 s, times four
        {2.0, 3.0, 9600, 0, 0, 10.0},        // a response delay above the period counts
        {12.0, 0.0, 0, 4096, 0, 22.0},       // no baud rate: no transfer time; base plus 10 s
        {2.0, 0.0, 9600, 1000, 30000, 30.0}, // TimeoutNoEns raises it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        // The expected values are rounded to four decimals, hence the tolerance of a millisecond.
        EXPECT_NEAR(CAdcp::ComputeEnsembleTimeout(c.between, c.delay, c.baud, c.size, c.noEnsMs), c.expected, 1e-3);
    }
}

TEST(AdcpStatusLineTest, ShowsPingTimeIndexAndHeader)
{
    // 2024-03-05 12:00:00 UTC (ctest runs in UTC).
    const double t = 1'709'640'000.0;
    const BYTE header[] = {0x7F, 0x7F, 0x10, 0x02};
    EXPECT_EQ(CAdcp::FormatCommStatus("ADCPCOMMTMO", t + 0.1234, 40, header),
              "ADCPCOMMTMO:  PrevPingTime=[12:00:00.123]  EnsBufIndex=40  Hdr=[7f 7f 10 02]\r\n");
    // Milliseconds are rounded, not cut off, and the carry has to reach the minute: 59.9996 s
    // becomes 12:01:00.000, not 12:00:59.1000 or 12:00:60.000. A null header leaves out the Hdr
    // part altogether.
    EXPECT_EQ(CAdcp::FormatCommStatus("ADCPCOMMRST", t + 59.9996, 0, nullptr),
              "ADCPCOMMRST:  PrevPingTime=[12:01:00.000]  EnsBufIndex=0\r\n");
}

TEST(AdcpStampTest, EveryLeaderGetsThePingTimeAndTheNextNumberFollowsTheLast)
{
    EnsembleOptions o;
    o.secondSet = true;
    EnsembleFactory f(o);
    // The two sets carry different numbers so that the result shows which one counts. Following
    // the first would give 0x020000; the expected 0x020006 follows the second.
    f.EnsembleNumber(0x01FFFF, 0).EnsembleNumber(0x020005, 1);
    CEns ens;
    f.BuildInto(ens);
    const double ping = 1'709'640'123.456;
    // The stamp takes its time from the ensemble itself, so this has to be set before
    // StampPingTime runs.
    ens.set_pc_ping_time(ping);

    // The 7 is the number handed in by the caller. It is not used here, because the leaders supply
    // their own; the next test shows when it comes back.
    EXPECT_EQ(CAdcp::StampPingTime(ens, 7), 0x020006u);
    EXPECT_TRUE(ChecksumHolds(ens));
    // TRUE reads the leader of the first set and FALSE that of the second, so a stamp that reached
    // just one of them fails.
    for (const BOOL set : {TRUE, FALSE}) {
        CVariableLeader leader(set);
        ens >> leader;
        const EnsembleClock c = leader.GetClock();
        EXPECT_EQ(c.year, 24);
        EXPECT_EQ(c.hour, 12);
        EXPECT_EQ(c.minute, 2);
        EXPECT_EQ(c.second, 3);
        // 3.456 s is rounded to 46 hundredths; cutting off would give 45.
        EXPECT_EQ(c.hundredths, 46);
    }
}

TEST(AdcpStampTest, ALeaderTooShortForItsFieldsIsLeftAsItCame)
{
    // The last size is one byte below the minimum, the closest a leader can come without being
    // stamped.
    for (const int size : {8, 20, CVariableLeader::MIN_SIZE - 1}) {
        SCOPED_TRACE(size);
        EnsembleFactory f;
        f.Resize(DT_VARIABLE_LEADER, size);
        CEns ens;
        f.BuildInto(ens);
        ens.set_pc_ping_time(1'709'640'123.456);
        // Taken after the ping time is set, so the comparison below covers the work of
        // StampPingTime alone.
        const Bytes before = BytesOf(ens);
        // With no usable leader the caller's number is returned as it is, not increased.
        EXPECT_EQ(CAdcp::StampPingTime(ens, 7), 7u);
        EXPECT_EQ(BytesOf(ens), before);
    }
}

TEST(AdcpFakeDataTest, ProfilesFollowTheBandAndTheBottomTrackIsFixed)
{
    struct Case {
        BYTE profilingMode;
        SHORT bin5[4];
    };
    // Velocities depend on the bin index, with 100 added to one beam pair. In mode 1 beam 0 gets
    // 100 + bin and beam 2 gets 2 * bin, so bin 5 gives 105 and 10. In narrow band the 100 moves
    // to the other pair, giving 5 and 110. Beams 1 and 3 are the negatives of beams 0 and 2.
    const Case cases[] = {{1, {105, -105, 10, -10}}, {PROFILING_MODE_NARROW_BAND, {5, -5, 110, -110}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.profilingMode));
        EnsembleOptions o;
        o.bins = 8;
        o.profilingMode = c.profilingMode;
        CEns ens;
        EnsembleFactory(o).BuildInto(ens);
        CAdcp::ApplyFakeData(ens);
        EXPECT_TRUE(ChecksumHolds(ens));

        CProfile profile(TRUE);
        CBottomTrack bt;
        ens >> profile >> bt;
        for (int beam = 0; beam < 4; ++beam)
            EXPECT_EQ(profile.m_velocity.GetVelocity(5, beam), c.bin5[beam]);
        // A second bin shows that the value grows with the bin: 100 + 7 in mode 1 and plain 7 in
        // narrow band.
        EXPECT_EQ(profile.m_velocity.GetVelocity(7, 0), c.profilingMode == 1 ? 107 : 7);
        const SHORT velocities[] = {0, 0, 1000, -1000};
        for (int beam = 0; beam < 4; ++beam) {
            EXPECT_EQ(bt.GetVelocity(beam), velocities[beam]);
            EXPECT_EQ(bt.GetRefVelocity(beam), velocities[beam]);
            EXPECT_EQ(bt.GetRange(beam), static_cast<DWORD>(10000 + 100 * beam));
            EXPECT_EQ(bt.GetPercentGood(beam), 100);
        }
    }
}

TEST(AdcpFakeDataTest, BothSetsAndTheShortBottomTrackFormAreChanged)
{
    EnsembleOptions o;
    o.bins = 6;
    o.secondSet = true;
    o.secondSetBins = 4;
    o.bottomTrackSize = testsupport::BOTTOM_TRACK_SHORT_SIZE;
    EnsembleFactory f(o);
    // Beam 2 starts at 262143, which needs more than 16 bits, so any leftover of the old range
    // would show in the 10200 read back below.
    f.BottomRange(2, 0x3FFFF);
    CEns ens;
    f.BuildInto(ens);
    CAdcp::ApplyFakeData(ens);
    EXPECT_TRUE(ChecksumHolds(ens));
    CProfile first(TRUE);
    CProfile second(FALSE);
    CBottomTrack bt;
    ens >> first >> second >> bt;
    EXPECT_EQ(first.m_velocity.GetVelocity(5, 2), 10);
    // Bin 3 of beam 2 in narrow band is 100 + 2 * 3 = 106. The first set's bin 5 gives 2 * 5 = 10,
    // so each set follows its own band.
    EXPECT_EQ(second.m_velocity.GetVelocity(3, 2), 106); // the second set is narrow band
    ASSERT_TRUE(bt.IsShortForm());
    EXPECT_EQ(bt.GetRange(2), 10200u);
}

TEST(AdcpFakeDataTest, WritesNothingIntoABadOrShortEnsemble)
{
    // A bad checksum: unchanged.
    Bytes bad = EnsembleFactory().Build();
    testsupport::CorruptByte(bad, 100);
    CEns ens;
    LoadEnsemble(ens, bad);
    CAdcp::ApplyFakeData(ens);
    // The ensemble is not repaired either: the corrupted byte and the checksum that no longer fits
    // it both stay.
    EXPECT_EQ(BytesOf(ens), bad);

    // A velocity data type shorter than the leader's cells and a bottom
    // track shorter than its fields keep their bytes.
    EnsembleFactory f;
    f.Resize(DT_VELOCITY, 40).Resize(DT_BOTTOM_TRACK, 30);
    CEns shortTypes;
    f.BuildInto(shortTypes);
    const Bytes before = BytesOf(shortTypes);
    CAdcp::ApplyFakeData(shortTypes);
    EXPECT_TRUE(ChecksumHolds(shortTypes));
    // The checksum alone would also hold after a partial write that updated it; comparing the
    // bytes rules that out.
    EXPECT_EQ(BytesOf(shortTypes), before);
}
