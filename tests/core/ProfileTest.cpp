/*
 * Checks how a profile binds its velocity, amplitude, correlation, status and percent-good parts
 * to one set of an ensemble, and how screening changes the data. The fixed leader supplies the bin
 * count, and a part too short for that count stays unbound. Bound parts read and write the
 * ensemble's own buffer, so tests that expect no change compare the whole buffer before and after.
 * A screen reads one part, such as correlation, and marks velocities bad; some screens also record
 * the reason in percent good.
 */
#include "core/Profile.h"

#include "platform/Endian.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace testsupport;

namespace {

constexpr SHORT BAD = BAD_VELOCITY;

// A copy rather than a view, so it keeps the old contents while the ensemble is being changed.
Bytes BufferOf(const CEns& ens)
{
    return Bytes(ens.buffer(), ens.buffer() + ens.length());
}

// Returned as an array so that a test can compare the four beams of a bin in one step.
std::array<SHORT, 4> BinVelocities(const CProfile& p, int bin)
{
    return {p.m_velocity.GetVelocity(bin, 0), p.m_velocity.GetVelocity(bin, 1), p.m_velocity.GetVelocity(bin, 2),
            p.m_velocity.GetVelocity(bin, 3)};
}

std::array<BYTE, 4> BinPercentGood(const CProfile& p, int bin)
{
    return {p.m_percentGood.GetValue(bin, 0), p.m_percentGood.GetValue(bin, 1), p.m_percentGood.GetValue(bin, 2),
            p.m_percentGood.GetValue(bin, 3)};
}

// One profile of `bins` bins loaded into `ens`, with the factory changed by `edit`.
template <typename Edit>
CProfile Bound(CEns& ens, int bins, Edit edit)
{
    EnsembleOptions o;
    o.bins = bins;
    EnsembleFactory f(o);
    edit(f);
    f.BuildInto(ens);
    // The returned profile writes into the buffer of `ens`, which is why the caller owns the
    // ensemble and must keep it alive as long as the profile.
    CProfile p;
    ens >> p;
    return p;
}

} // namespace

TEST(ProfileTest, BindsEveryPartOfTheSetWithTheLeadersBinCount)
{
    EnsembleOptions o;
    o.bins = 12;
    o.status = true;
    o.verticalBeam = true;
    CEns ens;
    TypicalEnsemble(ens, o);
    CProfile p;
    ens >> p;
    EXPECT_EQ(p.GetBinCount(), 12);
    for (const CBinBeam* part : {static_cast<const CBinBeam*>(&p.m_velocity), static_cast<const CBinBeam*>(&p.m_amplitude),
                                 static_cast<const CBinBeam*>(&p.m_correlation), static_cast<const CBinBeam*>(&p.m_status),
                                 static_cast<const CBinBeam*>(&p.m_percentGood)})
        EXPECT_TRUE(part->IsPresent()) << std::hex << part->GetDataTypeId();
    EXPECT_TRUE(p.m_vbVelocity.IsPresent());
    EXPECT_TRUE(p.m_vbPercentGood.IsPresent());
    // The last bin and beam would be the first to go wrong if the part had too few bins.
    EXPECT_EQ(p.m_velocity.GetVelocity(11, 3), DefaultVelocity(11, 3));
    EXPECT_EQ(p.m_correlation.GetValue(5, 1), DefaultCorrelation(5, 1));
    EXPECT_EQ(p.m_amplitude.GetValue(5, 2), DefaultAmplitude(5, 2));

    double bin[4];
    p.m_velocity.GetBin(3, bin);
    // Velocities are stored in mm/s and GetBin hands them out in m/s.
    EXPECT_DOUBLE_EQ(bin[1], DefaultVelocity(3, 1) / 1000.0);

    p.Clear();
    EXPECT_FALSE(p.m_velocity.IsPresent());
    EXPECT_FALSE(p.m_vbVelocity.IsPresent());
}

TEST(ProfileTest, ALeaderWithNoCellsBindsNoPart)
{
    CEns ens;
    CProfile p = Bound(ens, 0, [](EnsembleFactory&) {});
    EXPECT_FALSE(p.m_velocity.IsPresent());
    EXPECT_FALSE(p.m_amplitude.IsPresent());
    EXPECT_FALSE(p.m_percentGood.IsPresent());
    // An unbound part answers with the bad value instead of reading the buffer.
    EXPECT_EQ(p.m_velocity.GetVelocity(0, 0), BAD);
}

TEST(ProfileTest, SecondSetIsChosenBySelectSet)
{
    EnsembleOptions o;
    o.bins = 10;
    o.secondSet = true;
    o.secondSetBins = 6;
    EnsembleFactory f(o);
    // The last argument selects the second set, so bin 2 of beam 1 differs between the sets and
    // shows which one was read.
    f.Velocity(2, 1, -777, 1);
    CEns ens;
    f.BuildInto(ens);

    CProfile p;
    p.SelectSet(FALSE);
    // Choosing a set does not bind anything; the parts stay unbound until the next >>.
    EXPECT_FALSE(p.m_velocity.IsPresent());
    ens >> p;
    EXPECT_FALSE(p.IsFirstSet());
    EXPECT_EQ(p.m_velocity.GetDataTypeId(), DT_VELOCITY_2);
    EXPECT_EQ(p.m_percentGood.GetDataTypeId(), DT_PERCENT_GOOD_2);
    EXPECT_EQ(p.GetBinCount(), 6);
    EXPECT_EQ(p.m_velocity.GetVelocity(2, 1), -777);

    p.SelectSet(TRUE);
    ens >> p;
    EXPECT_EQ(p.GetBinCount(), 10);
    EXPECT_EQ(p.m_velocity.GetVelocity(2, 1), DefaultVelocity(2, 1));
}

// The fixed leader claims 100 bins while the velocity holds 10: nothing
// past the velocity data type may be read or written (run under ASan).
TEST(ProfileTest, PartShorterThanTheLeaderClaimsIsNotBound)
{
    EnsembleOptions o;
    o.bins = 10;
    EnsembleFactory f(o);
    // Byte 9 of the fixed leader is the bin count that the parts rely on.
    f.SetByte(DT_FIXED_LEADER, 9, 100);
    // Correlation really holds 100 bins, so it binds; the others do not.
    f.Resize(DT_CORRELATION, 2 + 4 * 100);
    CEns ens;
    f.BuildInto(ens);
    const Bytes before = BufferOf(ens);

    CProfile p;
    ens >> p;
    EXPECT_EQ(p.GetBinCount(), 100);
    EXPECT_FALSE(p.m_velocity.IsPresent());
    EXPECT_FALSE(p.m_amplitude.IsPresent());
    EXPECT_FALSE(p.m_percentGood.IsPresent());
    EXPECT_TRUE(p.m_correlation.IsPresent());

    std::vector<SHORT> beam(255);
    // Reports failure but still fills the 100 values asked for, so the caller has no stale data.
    EXPECT_FALSE(p.m_velocity.GetBeam(0, beam.data(), 100));
    EXPECT_EQ(beam[99], BAD);
    // Correlation is bound here and velocity is not, so a screen that looked just at its own input
    // would write past the velocity data. The thresholds are chosen to reject as much as possible.
    p.ScreenCorrelation(255);
    p.ScreenFish(0);
    p.ScreenErrorVelocity(0.0);
    p.m_velocity.MarkBinBad(50);
    p.m_velocity.SubtractReference(1, 1, 1, 1, 100);
    p.m_percentGood.ClearBin(99);
    EXPECT_EQ(BufferOf(ens), before);

    // Bound alone, a part takes its bin count from the leader as well.
    CProfileVelocity velocity;
    // With no profile to pass the count on, the part still learns of the 100 bins and refuses.
    ens >> velocity;
    EXPECT_FALSE(velocity.IsPresent());
}

TEST(ProfileTest, PartBoundAloneUsesTheLeaderOfItsSet)
{
    EnsembleOptions o;
    o.bins = 8;
    CEns ens;
    TypicalEnsemble(ens, o);
    CProfilePercentGood pg;
    ens >> pg;
    EXPECT_TRUE(pg.IsPresent());
    EXPECT_EQ(pg.GetBinCount(), 8);
    EXPECT_EQ(pg.GetValue(7, 3), DEFAULT_PERCENT_GOOD);
    EXPECT_EQ(pg.GetValue(8, 0), 0); // past the last bin
}

TEST(ProfileTest, GetBeamCopiesOrFillsBad)
{
    CEns ens;
    CProfile p = Bound(ens, 5, [](EnsembleFactory&) {});
    // The value 7 marks entries that were not written, and 300 entries leave room beyond the
    // largest request of 256.
    std::vector<SHORT> out(300, 7);

    EXPECT_TRUE(p.m_velocity.GetBeam(2, out.data(), 5));
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(out[b], DefaultVelocity(b, 2));

    // More bins asked than bound: the rest reads bad.
    std::fill(out.begin(), out.end(), 7);
    EXPECT_TRUE(p.m_velocity.GetBeam(0, out.data(), 8));
    EXPECT_EQ(out[4], DefaultVelocity(4, 0));
    EXPECT_EQ(out[5], BAD);
    // Filling stops at the number asked for: entries 5 to 7 are bad and entry 8 is untouched.
    EXPECT_EQ(out[8], 7);

    std::fill(out.begin(), out.end(), 7);
    // 255 bins is the most that can be asked for. Velocity refuses 256 yet fills all of them with
    // bad; amplitude, further down, refuses and leaves the output alone.
    EXPECT_FALSE(p.m_velocity.GetBeam(0, out.data(), 256));
    EXPECT_EQ(out[0], BAD);
    EXPECT_EQ(out[255], BAD);
    EXPECT_EQ(out[256], 7);

    std::fill(out.begin(), out.end(), 7);
    // Beams run from 0 to 3, and a wrong beam writes nothing.
    EXPECT_FALSE(p.m_velocity.GetBeam(4, out.data(), 5));
    EXPECT_EQ(out[0], 7);

    EXPECT_TRUE(p.m_amplitude.GetBeam(1, out.data(), 5));
    EXPECT_EQ(out[3], DefaultAmplitude(3, 1));
    std::fill(out.begin(), out.end(), 7);
    EXPECT_FALSE(p.m_amplitude.GetBeam(1, out.data(), 256));
    EXPECT_EQ(out[0], 7);

    CProfile absent;
    // An unbound amplitude part fills with bad for a count within the limit.
    EXPECT_FALSE(absent.m_amplitude.GetBeam(0, out.data(), 3));
    EXPECT_EQ(out[2], BAD);
}

TEST(ProfileTest, ScreensOnCorrelationAndAmplitudeBelowTheThreshold)
{
    CEns ens;
    CProfile p = Bound(ens, 3, [](EnsembleFactory& f) {
        f.Correlation(0, 1, 63).Correlation(1, 2, 64).Velocity(2, 0, BAD).Correlation(2, 0, 0);
        f.Amplitude(1, 3, 29);
    });
    // 63 is below the threshold and loses just that one beam; 64 is equal to it and is kept.
    p.ScreenCorrelation(64);
    EXPECT_EQ(p.m_velocity.GetVelocity(0, 1), BAD);
    EXPECT_EQ(p.m_velocity.GetVelocity(1, 2), DefaultVelocity(1, 2));
    EXPECT_EQ(p.m_velocity.GetVelocity(0, 0), DefaultVelocity(0, 0));
    p.ScreenAmplitude(30);
    EXPECT_EQ(p.m_velocity.GetVelocity(1, 3), BAD);
    EXPECT_EQ(p.m_velocity.GetVelocity(1, 2), DefaultVelocity(1, 2));
}

TEST(ProfileTest, ErrorAndVerticalVelocityScreensRejectWholeBins)
{
    CEns ens;
    CProfile p = Bound(ens, 4, [](EnsembleFactory& f) {
        f.BinVelocities(0, 10, 20, 30, -600);
        f.BinVelocities(1, 10, 20, 30, -500);
        f.BinVelocities(2, 10, 20, 700, 0);
        f.BinVelocities(3, 10, 20, BAD, BAD);
    });
    // 0.5 m/s is 500 mm/s, compared by magnitude: -600 is rejected and -500, exactly at the limit,
    // is kept.
    p.ScreenErrorVelocity(0.5);
    EXPECT_EQ(BinVelocities(p, 0), (std::array<SHORT, 4>{BAD, BAD, BAD, BAD}));
    // The rejected bin's percent good shows the cause: 100 in the second place for error velocity,
    // in the third for vertical velocity.
    EXPECT_EQ(BinPercentGood(p, 0), (std::array<BYTE, 4>{0, 100, 0, 0}));
    EXPECT_EQ(BinVelocities(p, 1), (std::array<SHORT, 4>{10, 20, 30, -500}));
    p.ScreenVerticalVelocity(0.6);
    EXPECT_EQ(BinVelocities(p, 2), (std::array<SHORT, 4>{BAD, BAD, BAD, BAD}));
    EXPECT_EQ(BinPercentGood(p, 2), (std::array<BYTE, 4>{0, 0, 100, 0}));
    // Bad third and fourth values are not taken for large speeds, so the two good beams of this
    // bin survive both screens.
    EXPECT_EQ(BinVelocities(p, 3), (std::array<SHORT, 4>{10, 20, BAD, BAD}));
}

TEST(ProfileTest, FishTestRejectsTheOutstandingBeamAndCarriesOver)
{
    struct Case {
        const char* what;
        std::array<SHORT, 4> velocities;
        std::array<BYTE, 4> amplitudes;
        std::array<SHORT, 4> expected;
        bool nextBinRejected;
    };
    const SHORT v1 = 100, v2 = 200, v3 = 300, v4 = 400;
    // With a threshold of 50, amplitudes 100, 100, 30, 95 spread by 70, but without the lowest the
    // spread is 5, so one beam goes. In 100, 100, 20, 40 the spread is still 60 without the
    // lowest, so the whole bin and the next are rejected. A spread of exactly 50 passes, and two
    // good beams are too few to judge.
    const Case cases[] = {
        {"low beam against a bad beam of 90", {v1, v2, v3, BAD}, {100, 100, 20, 90}, {v1, v2, BAD, BAD}, false},
        {"low beam with every other beam far above", {v1, v2, v3, v4}, {100, 100, 20, 40}, {BAD, BAD, BAD, BAD}, true},
        {"spread at the threshold", {v1, v2, v3, v4}, {100, 90, 50, 95}, {v1, v2, v3, v4}, false},
        {"two beams tied lowest", {v1, v2, v3, v4}, {100, 20, 20, 95}, {BAD, BAD, BAD, BAD}, true},
        {"tie for the largest", {v1, v2, v3, v4}, {100, 100, 30, 95}, {v1, v2, BAD, v4}, false},
        {"two good beams only", {v1, BAD, BAD, v4}, {200, 0, 0, 10}, {v1, BAD, BAD, v4}, false},
    };
    for (const Case& c : cases) {
        CEns ens;
        CProfile p = Bound(ens, 3, [&](EnsembleFactory& f) {
            f.BinVelocities(0, c.velocities[0], c.velocities[1], c.velocities[2], c.velocities[3]);
            // Bins 1 and 2 have equal amplitudes and would pass on their own, so a rejection of
            // bin 1 must come from bin 0.
            for (int k = 0; k < 4; ++k)
                f.Amplitude(0, k, c.amplitudes[k]).Amplitude(1, k, 100).Amplitude(2, k, 100);
        });
        p.ScreenFish(50);
        EXPECT_EQ(BinVelocities(p, 0), c.expected) << c.what;
        const bool rejected = BinVelocities(p, 1) == std::array<SHORT, 4>{BAD, BAD, BAD, BAD};
        EXPECT_EQ(rejected, c.nextBinRejected) << c.what;
        if (c.nextBinRejected) {
            EXPECT_EQ(BinPercentGood(p, 1), (std::array<BYTE, 4>{0, 0, 0, 0})) << c.what;
            // The carry-over ends after one bin.
            EXPECT_EQ(p.m_velocity.GetVelocity(2, 0), DefaultVelocity(2, 0)) << c.what;
        }
    }
}

TEST(ProfileTest, SubtractReferencePerBeam)
{
    CEns ens;
    CProfile p = Bound(ens, 4, [](EnsembleFactory& f) {
        f.Velocity(1, 0, BAD).Velocity(0, 3, 32000).Velocity(1, 3, -32000);
    });
    // One reference for each beam, then the number of bins. A bad reference leaves nothing to
    // subtract, so that whole beam turns bad within those bins.
    p.m_velocity.SubtractReference(100, BAD_VELOCITY, -50, -1000, 3);
    EXPECT_EQ(p.m_velocity.GetVelocity(0, 0), DefaultVelocity(0, 0) - 100);
    EXPECT_EQ(p.m_velocity.GetVelocity(1, 0), BAD); // stays bad
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(p.m_velocity.GetVelocity(b, 1), BAD) << b; // good values too
    // Subtracting -50 adds 50.
    EXPECT_EQ(p.m_velocity.GetVelocity(2, 2), DefaultVelocity(2, 2) + 50);
    // Only the first n bins change.
    EXPECT_EQ(p.m_velocity.GetVelocity(3, 1), DefaultVelocity(3, 1));
    EXPECT_EQ(p.m_velocity.GetVelocity(3, 0), DefaultVelocity(3, 0));
    // A difference beyond 16 bits is limited, never wrapped.
    EXPECT_EQ(p.m_velocity.GetVelocity(0, 3), 32767);
    // -32000 + 1000 fits, while 32000 + 1000 = 33000 above does not and stops at 32767.
    EXPECT_EQ(p.m_velocity.GetVelocity(1, 3), -31000);
}

TEST(ProfileTest, SettersStayInsideTheBoundBins)
{
    CEns ens;
    CProfile p = Bound(ens, 2, [](EnsembleFactory&) {});
    const Bytes before = BufferOf(ens);
    // With two bins bound, the valid bins are 0 and 1 and the valid beams 0 to 3; each refused
    // call steps just outside.
    EXPECT_FALSE(p.m_velocity.SetVelocity(2, 0, 1));
    EXPECT_FALSE(p.m_velocity.SetVelocity(0, 4, 1));
    EXPECT_FALSE(p.m_velocity.SetVelocity(-1, 0, 1));
    EXPECT_FALSE(p.m_amplitude.SetValue(2, 0, 1));
    p.m_velocity.MarkBinBad(2);
    p.m_percentGood.ClearBin(-1);
    EXPECT_EQ(BufferOf(ens), before);
    EXPECT_TRUE(p.m_velocity.SetVelocity(1, 3, -5));
    // Skips the 2-byte id, then bin 0 with four beams of 2 bytes (8), then three beams of bin 1
    // (6).
    EXPECT_EQ(get_le16s(ens.get_data_type(DT_VELOCITY) + 2 + 8 + 6), -5);
}
