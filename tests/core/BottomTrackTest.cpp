/*
 * Checks that bottom-track values are read and screened in place inside an ensemble. Each test
 * fills bytes through EnsembleFactory, builds a CEns from them and binds a CBottomTrack with the
 * >> operator. From then on the setters and screens change the ensemble's own buffer, so results
 * can be read through the getters or straight from the data type's bytes. The factory must be
 * filled before BuildInto, and the ensemble must stay alive while the bound object is used.
 */
#include "core/BottomTrack.h"

#include "platform/Endian.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

#include <array>

using namespace testsupport;

namespace {

constexpr SHORT BAD = BAD_VELOCITY;

// The record size alone decides between the long and the short form, so tests pick a form by
// passing a size.
EnsembleFactory WithBottomTrack(int size = BOTTOM_TRACK_LONG_SIZE)
{
    EnsembleOptions o;
    o.bottomTrackSize = size;
    return EnsembleFactory(o);
}

std::array<SHORT, 4> Velocities(const CBottomTrack& bt)
{
    return {bt.GetVelocity(0), bt.GetVelocity(1), bt.GetVelocity(2), bt.GetVelocity(3)};
}

std::array<SHORT, 4> RefVelocities(const CBottomTrack& bt)
{
    return {bt.GetRefVelocity(0), bt.GetRefVelocity(1), bt.GetRefVelocity(2), bt.GetRefVelocity(3)};
}

// Takes a copy, not a view, so a snapshot stays unchanged when a screen later writes to the
// ensemble.
Bytes BufferOf(const CEns& ens)
{
    return Bytes(ens.buffer(), ens.buffer() + ens.length());
}

} // namespace

// A range is a low word at 16 + 2 * beam plus, in the long form, a high byte at 77 + beam. Four
// high bytes fill offsets 77 to 80, so 81 bytes is the smallest long form. With word 1000 and high
// byte 3, beam 1 reads 0x030000 + 1000 = 197608; in the short form it reads 1000.
TEST(BottomTrackTest, RangeUsesTheHighByteOnlyInTheLongForm)
{
    struct Case {
        int size;
        bool shortForm;
        DWORD range;
    };
    for (Case c : {Case{85, false, 0x030000 + 1000}, Case{81, false, 0x030000 + 1000}, Case{80, true, 1000},
                   Case{66, true, 1000}}) {
        EnsembleFactory f = WithBottomTrack(c.size);
        f.SetWord(DT_BOTTOM_TRACK, 16 + 2, 1000);
        // In a 66-byte record offset 78 would lie past the end, so the high byte is set only where
        // the long form has one.
        if (c.size > 80)
            f.SetByte(DT_BOTTOM_TRACK, 77 + 1, 3);
        CEns ens;
        f.BuildInto(ens);
        CBottomTrack bt;
        ens >> bt;
        ASSERT_TRUE(bt.IsPresent()) << c.size;
        EXPECT_EQ(bt.IsShortForm(), c.shortForm) << c.size;
        EXPECT_EQ(bt.GetRange(1), c.range) << c.size;
        DWORD ranges[4];
        EXPECT_TRUE(bt.GetRanges(ranges));
        EXPECT_EQ(ranges[1], c.range) << c.size;
    }
}

TEST(BottomTrackTest, TooShortOrAbsentIsNotBound)
{
    // The first pass has a record one byte under the minimum, the second has no record; both must
    // leave the object unbound.
    for (bool remove : {false, true}) {
        EnsembleFactory f = WithBottomTrack(CBottomTrack::MIN_SIZE - 1);
        if (remove)
            f.Remove(DT_BOTTOM_TRACK);
        CEns ens;
        f.BuildInto(ens);
        const Bytes before = BufferOf(ens);
        CBottomTrack bt;
        ens >> bt;
        EXPECT_FALSE(bt.IsPresent());
        EXPECT_EQ(bt.GetVelocity(0), BAD);
        EXPECT_EQ(bt.GetRange(0), 0u);
        // Starts at nonzero values so that the zero checked below proves GetRanges clears the
        // array even when it returns false.
        DWORD ranges[4] = {1, 1, 1, 1};
        EXPECT_FALSE(bt.GetRanges(ranges));
        EXPECT_EQ(ranges[3], 0u);
        // Writers on an unbound object must do nothing; the snapshot comparison below would catch
        // a single changed byte.
        bt.MarkVelocityBad();
        bt.SetRange(0, 5);
        bt.ScreenRangeOutlier(100);
        EXPECT_EQ(BufferOf(ens), before);
    }
}

TEST(BottomTrackTest, ShortFormIsNeverWrittenAtOffset77OrBeyond)
{
    EnsembleFactory f = WithBottomTrack(80);
    // Fills the tail of the largest short record with a marker. Rejecting beam 2 or setting beam 0
    // as if this were the long form would overwrite offset 79 or 77.
    for (int offset = 66; offset < 80; ++offset)
        f.SetByte(DT_BOTTOM_TRACK, offset, 0xA5);
    f.BottomCorrelation(2, 10);
    CEns ens;
    f.BuildInto(ens);
    CBottomTrack bt;
    ens >> bt;
    ASSERT_TRUE(bt.IsShortForm());
    bt.ScreenCorrelation(64);
    // Only the low word fits in the short form: 0x123456 is stored as 0x3456 and the 0x12 is
    // dropped.
    bt.SetRange(0, 0x123456);
    const BYTE* p = ens.get_data_type(DT_BOTTOM_TRACK);
    EXPECT_EQ(bt.GetVelocity(2), BAD);
    EXPECT_EQ(bt.GetRange(2), 0u);
    EXPECT_EQ(bt.GetRange(0), 0x3456u);
    for (int offset = 66; offset < 80; ++offset)
        EXPECT_EQ(p[offset], 0xA5) << offset;
}

TEST(BottomTrackTest, LowCorrelationOrAmplitudeClearsVelocityAndRange)
{
    EnsembleFactory f = WithBottomTrack();
    // 63 and 29 sit one below the limits of 64 and 30 used further down. The range has a nonzero
    // high byte, so the zero expected at offset 77 shows that clearing reaches that byte as well
    // as the low word.
    f.BottomCorrelation(0, 63).BottomRange(0, 0x020100).BottomAmplitude(3, 29);
    f.RefLayerCorrelation(1, 10).RefLayerIntensity(2, 10);
    CEns ens;
    f.BuildInto(ens);
    CBottomTrack bt;
    ens >> bt;
    bt.ScreenCorrelation(64);
    bt.ScreenAmplitude(30);
    EXPECT_EQ(bt.GetVelocity(0), BAD);
    EXPECT_EQ(bt.GetRange(0), 0u);
    EXPECT_EQ(ens.get_data_type(DT_BOTTOM_TRACK)[77], 0);
    EXPECT_EQ(bt.GetVelocity(3), BAD);
    EXPECT_EQ(bt.GetVelocity(1), 200);
    EXPECT_NE(bt.GetRange(1), 0u);

    // Taken before the reference-layer screens, so beams 0 and 3 can be compared with their own
    // earlier values while beams 1 and 2 fail on correlation and intensity respectively.
    const auto refBefore = RefVelocities(bt);
    bt.ScreenRefLayerCorrelation(64);
    bt.ScreenRefLayerAmplitude(30);
    EXPECT_EQ(RefVelocities(bt), (std::array<SHORT, 4>{refBefore[0], BAD, BAD, refBefore[3]}));
}

TEST(BottomTrackTest, ErrorAndVerticalVelocityLimitsRejectAllFour)
{
    struct Case {
        SHORT vertical, error;
        double limit;
        bool rejected;
    };
    // Stored velocities are thousandths of the limit's unit, so 0.5 stands for 500. Values of -600
    // and 501 exceed it in magnitude, while -500 equals it and passes. A bad error velocity is not
    // treated as a large one: even with limit 0.0 the other three values stay.
    const Case cases[] = {
        {0, -600, 0.5, true}, {0, -500, 0.5, false}, {0, BAD, 0.0, false}, {501, 0, 0.5, true}, {-500, 0, 0.5, false},
    };
    for (const Case& c : cases) {
        EnsembleFactory f = WithBottomTrack();
        f.BottomVelocity(2, c.vertical).BottomVelocity(3, c.error);
        f.RefLayerVelocity(2, c.vertical).RefLayerVelocity(3, c.error);
        CEns ens;
        f.BuildInto(ens);
        CBottomTrack bt;
        ens >> bt;
        bt.ScreenErrorVelocity(c.limit);
        bt.ScreenVerticalVelocity(c.limit);
        bt.ScreenRefLayerErrorVelocity(c.limit);
        bt.ScreenRefLayerVerticalVelocity(c.limit);
        const std::array<SHORT, 4> allBad{BAD, BAD, BAD, BAD};
        EXPECT_EQ(Velocities(bt) == allBad, c.rejected) << c.vertical << " " << c.error;
        EXPECT_EQ(RefVelocities(bt) == allBad, c.rejected) << c.vertical << " " << c.error;
    }
}

TEST(BottomTrackTest, RangeOutlierRejectsTheShortBeam)
{
    struct Case {
        std::array<DWORD, 4> ranges;
        std::array<SHORT, 4> velocities;
        UINT percent;
        int rejectedBeam; // -1: none
    };
    // The shortest good beam is rejected when it lies below the given percentage of the mean of
    // the other good beams. With 400 against a mean of 1000, 50 percent gives 500 and rejects,
    // while 40 percent gives exactly 400 and keeps. In the tie, the others average (1000 + 400 +
    // 1000) / 3 = 800, and 60 percent of that is 480, so beam 0 goes and beam 2 stays.
    const Case cases[] = {
        {{1000, 1000, 1000, 400}, {1, 2, 3, 4}, 50, 3},
        {{1000, 1000, 1000, 400}, {1, 2, 3, 4}, 40, -1},
        {{400, 1000, 400, 1000}, {1, 2, 3, 4}, 60, 0},      // first of a tie
        {{1000, 1000, 1000, 400}, {1, 2, BAD, 4}, 50, 3},    // mean of the two other good beams
        {{1000, 1000, 1000, 400}, {1, BAD, BAD, 4}, 99, -1}, // two good beams only
        {{1000, 1000, 0, 1000}, {1, 2, 3, 4}, 50, -1},      // a zero range stops the test
        {{1000000, 1000000, 1000000, 400000}, {1, 2, 3, 4}, 50, 3}, // long-form ranges
        {{999999, 2000000, 2000000, 2000000}, {1, 2, 3, 4}, 60, -1}, // never the shortest
    };
    for (const Case& c : cases) {
        EnsembleFactory f = WithBottomTrack();
        for (int k = 0; k < 4; ++k)
            f.BottomRange(k, c.ranges[k]).BottomVelocity(k, c.velocities[k]);
        CEns ens;
        f.BuildInto(ens);
        CBottomTrack bt;
        ens >> bt;
        bt.ScreenRangeOutlier(c.percent);
        for (int k = 0; k < 4; ++k) {
            const bool rejected = k == c.rejectedBeam;
            EXPECT_EQ(bt.GetRange(k), rejected ? 0u : c.ranges[k]) << c.ranges[3] << " beam " << k;
            EXPECT_EQ(bt.GetVelocity(k), rejected ? BAD : c.velocities[k]) << c.ranges[3] << " beam " << k;
        }
    }
}

TEST(BottomTrackTest, ReferenceLayerFishTest)
{
    struct Case {
        std::array<SHORT, 4> velocities;
        std::array<BYTE, 4> intensities;
        std::array<bool, 4> rejected;
    };
    // With a threshold of 50, the weakest beam is compared with the strongest: 100 - 20 = 80
    // rejects beam 2. The second weakest is then tested too: 100 - 90 = 10 keeps beam 1, but 100 -
    // 30 = 70 rejects it. A spread of exactly 50 passes.
    const Case cases[] = {
        {{1, 2, 3, 4}, {100, 90, 20, 95}, {false, false, true, false}},
        {{1, 2, 3, 4}, {100, 30, 20, 95}, {false, true, true, false}},
        {{1, 2, 3, 4}, {100, 60, 50, 95}, {false, false, false, false}}, // spread at the threshold
        {{1, BAD, 3, 4}, {100, 0, 20, 95}, {false, true, true, false}},  // the bad beam still counts as second
        {{1, BAD, BAD, 4}, {100, 0, 0, 10}, {false, true, true, false}}, // two good beams: untouched
    };
    for (const Case& c : cases) {
        EnsembleFactory f = WithBottomTrack();
        for (int k = 0; k < 4; ++k)
            f.RefLayerVelocity(k, c.velocities[k]).RefLayerIntensity(k, c.intensities[k]);
        CEns ens;
        f.BuildInto(ens);
        CBottomTrack bt;
        ens >> bt;
        bt.ScreenRefLayerFish(50);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(is_bad_value(bt.GetRefVelocity(k)), c.rejected[k] || is_bad_value(c.velocities[k]))
                << int(c.intensities[1]) << " beam " << k;
    }
}
