/*
 * Checks the static steps of CScreenAdcp that change one ensemble: scaling, switching off a beam,
 * and the correlation and amplitude screens. Each test builds an ensemble with known cell values,
 * runs a step on it and extracts the data again, so it sees what was really stored. Where a step
 * must do nothing, the bytes are compared with a fresh build. The last test runs ScreenEnsemble,
 * which applies the steps together and appends the navigation block if it is given one.
 */
#include "app/processing/ScreenAdcp.h"

#include "core/BottomTrack.h"
#include "core/FixedLeader.h"
#include "core/KvNavBlock.h"
#include "core/Profile.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/NavRecords.h"

#include <gtest/gtest.h>

using testsupport::DefaultAmplitude;
using testsupport::DefaultCorrelation;
using testsupport::DefaultVelocity;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::NavBlockBytes;
using testsupport::SampleNavBlock;

namespace {

constexpr SHORT BAD = BAD_VELOCITY;

// The sets have different bin counts, 6 and 4, so each set has to be walked by its own count.
EnsembleOptions TwoSets()
{
    EnsembleOptions o;
    o.bins = 6;
    o.secondSet = true;
    o.secondSetBins = 4;
    return o;
}

CEns Build(const EnsembleFactory& factory)
{
    CEns ens;
    factory.BuildInto(ens);
    return ens;
}

// Extracts a new profile from the ensemble on each call, so a change counts only if the step wrote
// it back into the ensemble.
SHORT Velocity(CEns& ens, int bin, int beam, BOOL firstSet = TRUE)
{
    CProfile p(firstSet);
    ens >> p;
    return p.m_velocity.GetVelocity(bin, beam);
}

} // namespace

TEST(ScreenAdcpScalingTest, VelocitiesAreScaledAndClamped)
{
    struct Case {
        SHORT v;
        double factor;
        SHORT expected;
    };
    // Three rules meet here. Results are clamped to 32767 on both sides, so the lowest value is
    // -32767 and not -32768. Halves round away from zero: 3 x 0.5 = 1.5 gives 2, and -3 gives -2.
    // The bad marker passes through whatever the factor is, even 0.
    const Case cases[] = {
        {20000, 2.0, 32767},  {-20000, 2.0, -32767}, {BAD, 2.0, BAD},    {16383, 2.0, 32766},
        {-16383, 2.0, -32766}, {1000, 1.5, 1500},     {3, 0.5, 2},        {-3, 0.5, -2},
        {32767, 1.0, 32767},  {-32767, 1.0, -32767}, {-100, -1.0, 100}, {BAD, 0.0, BAD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CScreenAdcp::ScaleVelocity(c.v, c.factor), c.expected) << c.v << " x " << c.factor;

    // The profile limit uses the whole unsigned range: 80000 is clamped to 65535, and a negative
    // product to 0. The bottom track limit stops at 32767 already.
    EXPECT_EQ(CScreenAdcp::ScaleErrorVelocityLimit(40000, 2.0), 65535);
    EXPECT_EQ(CScreenAdcp::ScaleErrorVelocityLimit(2000, 1.5), 3000);
    EXPECT_EQ(CScreenAdcp::ScaleErrorVelocityLimit(2000, -1.0), 0);
    EXPECT_EQ(CScreenAdcp::ScaleBottomErrorVelocityLimit(20000, 2.0), 32767);
    EXPECT_EQ(CScreenAdcp::ScaleBottomErrorVelocityLimit(1000, 1.5), 1500);
}

TEST(ScreenAdcpScalingTest, EachSetIsScaledByItsOwnFactorOverItsBeams)
{
    EnsembleOptions o = TwoSets();
    o.beams = 3;
    EnsembleFactory f(o);
    // The 7 goes into the second set, to show below that the first call leaves it alone.
    f.Velocity(0, 0, 20000).Velocity(0, 1, BAD).Velocity(1, 0, 7, 1);
    CEns ens = Build(f);

    // The flag is true for the second set, the other way round from the Velocity helper, whose
    // argument is TRUE for the first.
    CScreenAdcp::ScaleProfileVelocities(ens, false, 2.0);
    EXPECT_EQ(Velocity(ens, 0, 0), 32767);
    EXPECT_EQ(Velocity(ens, 0, 1), BAD);
    EXPECT_EQ(Velocity(ens, 5, 2), 2 * DefaultVelocity(5, 2));
    EXPECT_EQ(Velocity(ens, 5, 3), DefaultVelocity(5, 3)); // beyond the beam count
    EXPECT_EQ(Velocity(ens, 1, 0, FALSE), 7);              // the other set
    CFixedLeader first(TRUE), second(FALSE);
    ens >> first >> second;
    EXPECT_EQ(first.GetErrorVelocityMax(), 4000);
    EXPECT_EQ(second.GetErrorVelocityMax(), 2000);

    // Only the second set moves now: 7 x 3 = 21, and its limit goes from 2000 to 6000. The first
    // set must still show its doubling and nothing more.
    CScreenAdcp::ScaleProfileVelocities(ens, true, 3.0);
    EXPECT_EQ(Velocity(ens, 1, 0, FALSE), 21);
    EXPECT_EQ(Velocity(ens, 5, 2), 2 * DefaultVelocity(5, 2));
    ens >> second;
    EXPECT_EQ(second.GetErrorVelocityMax(), 6000);
}

// The first factor belongs to the bottom velocities, the second to the reference layer. Beam 0
// shows the clamp (40000 becomes 32767), while reference beam 2 is halved from -20000 to -10000.
TEST(ScreenAdcpScalingTest, BottomTrackUsesTheBottomFactorAndTheReferenceLayerTheProfileFactor)
{
    EnsembleOptions o;
    o.bins = 4;
    EnsembleFactory f(o);
    f.BottomVelocity(0, 20000).BottomVelocity(1, BAD).RefLayerVelocity(2, -20000);
    CEns ens = Build(f);
    CScreenAdcp::ScaleBottomTrack(ens, 2.0, 0.5);
    CBottomTrack bt;
    ens >> bt;
    EXPECT_EQ(bt.GetVelocity(0), 32767);
    EXPECT_EQ(bt.GetVelocity(1), BAD);
    EXPECT_EQ(bt.GetVelocity(3), 800);
    EXPECT_EQ(bt.GetRefVelocity(0), -25);
    EXPECT_EQ(bt.GetRefVelocity(2), -10000);
    EXPECT_EQ(bt.GetErrorVelocityMax(), 2000);
}

// With no first set in the ensemble, the beam count has to come from the second. It is 3, so beam
// index 3 keeps its 1000 while beam 0 is doubled.
TEST(ScreenAdcpScalingTest, BottomTrackOfALoneSecondSetIsScaledOverThatSetsBeams)
{
    EnsembleOptions o;
    o.firstSet = false;
    o.beams = 3;
    EnsembleFactory f(o);
    f.BottomVelocity(0, 1000).BottomVelocity(3, 1000).RefLayerVelocity(0, 1000);
    CEns ens = Build(f);
    CScreenAdcp::ScaleBottomTrack(ens, 2.0, 0.5);
    CBottomTrack bt;
    ens >> bt;
    EXPECT_EQ(bt.GetVelocity(0), 2000);
    EXPECT_EQ(bt.GetVelocity(3), 1000);
    EXPECT_EQ(bt.GetRefVelocity(0), 500);
    EXPECT_EQ(bt.GetErrorVelocityMax(), 2000);
}

TEST(ScreenAdcpBeamTest, SwitchedOffBeamIsBadInBothSetsAndTheBottomTrack)
{
    // The option counts beams from 1, with 0 for none. Values outside 1 to 4 must leave every byte
    // as it was.
    for (int turnedOff : {0, 5, -1}) {
        const EnsembleFactory f(TwoSets());
        CEns ens = Build(f);
        CScreenAdcp::MarkBeamBad(ens, turnedOff);
        EXPECT_EQ(testsupport::Bytes(ens.buffer(), ens.buffer() + ens.length()), f.Build()) << turnedOff;
    }
    for (int turnedOff = 1; turnedOff <= 4; ++turnedOff) {
        const int beam = turnedOff - 1;
        CEns ens = Build(EnsembleFactory(TwoSets()));
        CScreenAdcp::MarkBeamBad(ens, turnedOff);
        for (int bin = 0; bin < 6; ++bin)
            EXPECT_EQ(Velocity(ens, bin, beam), BAD) << turnedOff;
        for (int bin = 0; bin < 4; ++bin)
            EXPECT_EQ(Velocity(ens, bin, beam, FALSE), BAD) << turnedOff;
        // The next beam around, so that beam 4 is compared with beam 1; it shows that only the
        // chosen beam was marked.
        const int other = (beam + 1) % 4;
        EXPECT_EQ(Velocity(ens, 0, other), DefaultVelocity(0, other));
        CBottomTrack bt;
        ens >> bt;
        EXPECT_EQ(bt.GetVelocity(beam), BAD);
        EXPECT_EQ(bt.GetRefVelocity(beam), BAD);
        EXPECT_NE(bt.GetVelocity(other), BAD);
    }
}

// --- Thresholds ---

struct ScreenAdcpThresholdTest : testing::Test {
    // Default options: a test switches on the screens it needs and relies on the others being off.
    COptions options;
};

TEST_F(ScreenAdcpThresholdTest, CorrelationScreenRunsOnlyAboveTheRecordedThreshold)
{
    // Bin 0 holds correlations 120 to 123; the instrument recorded 64.
    options.PRCorScreenEnable = TRUE;
    options.PRCorrelationThreshold = 64;
    // A correlation of 10 is below even the recorded 64. It stays because the threshold asked for
    // is not above the recorded one, so the screen is skipped altogether.
    CEns ens = Build(EnsembleFactory(EnsembleOptions{.bins = 4}).Correlation(0, 0, 10));
    CScreenAdcp::ApplyThresholds(ens, options);
    EXPECT_EQ(Velocity(ens, 0, 0), DefaultVelocity(0, 0));

    options.PRCorrelationThreshold = 122;
    // 122 is above 64, so the screen runs on the same ensemble. A cell at the threshold is kept
    // and one below is marked, and the new threshold is recorded in the leader, where a later run
    // will find it.
    CScreenAdcp::ApplyThresholds(ens, options);
    EXPECT_EQ(Velocity(ens, 0, 0), BAD);
    EXPECT_EQ(Velocity(ens, 0, 1), BAD);              // 121
    EXPECT_EQ(Velocity(ens, 0, 2), DefaultVelocity(0, 2)); // 122
    CFixedLeader leader(TRUE);
    ens >> leader;
    EXPECT_EQ(leader.GetLowCorrThreshold(), 122);
}

TEST_F(ScreenAdcpThresholdTest, EachPassUsesItsOwnSwitchesAndThresholds)
{
    options.PRAmpScreenEnable = TRUE;
    options.PRAmplitudeThreshold = 160; // bin 0: 160 to 163; bin 1: 159 to 162
    options.SecondBandPRCorScreenEnable = TRUE;
    // 121 + 256 = 377, whose low byte is 121 again. Taken as 377 it would mark every cell, since a
    // correlation is a byte.
    options.SecondBandPRCorrelationThreshold = 121 + 256; // used as its low byte
    CEns ens = Build(EnsembleFactory(TwoSets()));
    CScreenAdcp::ApplyThresholds(ens, options);
    EXPECT_EQ(Velocity(ens, 0, 0), DefaultVelocity(0, 0));
    EXPECT_EQ(Velocity(ens, 1, 0), BAD);
    EXPECT_EQ(Velocity(ens, 1, 1), DefaultVelocity(1, 1));
    EXPECT_EQ(Velocity(ens, 0, 0, FALSE), BAD);                  // correlation 120
    EXPECT_EQ(Velocity(ens, 0, 1, FALSE), DefaultVelocity(0, 1)); // 121
    EXPECT_EQ(Velocity(ens, 1, 0, FALSE), DefaultVelocity(1, 0)); // amplitude not screened
    CFixedLeader first(TRUE), second(FALSE);
    ens >> first >> second;
    // Still the recorded value: the first pass ran only its amplitude screen, which doesn't touch
    // the correlation threshold.
    EXPECT_EQ(first.GetLowCorrThreshold(), 64);
    EXPECT_EQ(second.GetLowCorrThreshold(), 121);
}

TEST_F(ScreenAdcpThresholdTest, PassWithoutItsVariableLeaderDoesNothing)
{
    options.PRAmpScreenEnable = TRUE;
    // 250 is far above the amplitudes in the ensemble, for the profile and the bottom track alike,
    // so the bytes could not stay equal if either screen ran.
    options.PRAmplitudeThreshold = 250;
    options.BTAmpScreenEnable = TRUE;
    options.BTAmplitudeThreshold = 250;
    const EnsembleFactory f = EnsembleFactory(EnsembleOptions{.bins = 4}).Remove(DT_VARIABLE_LEADER);
    CEns ens = Build(f);
    CScreenAdcp::ApplyThresholds(ens, options);
    EXPECT_EQ(testsupport::Bytes(ens.buffer(), ens.buffer() + ens.length()), f.Build());
}

TEST_F(ScreenAdcpThresholdTest, BottomTrackScreensRaiseTheirRecordedThresholds)
{
    // Bottom correlations 200 and amplitudes 80; reference layer 150 and 90.
    options.BTAmpScreenEnable = TRUE;
    options.BTAmplitudeThreshold = 81;
    options.BTCorScreenEnable = TRUE;
    options.BTCorrelationThreshold = 150;
    options.WTCorScreenEnable = TRUE;
    options.WTCorrelationThreshold = 151;
    EnsembleFactory f(EnsembleOptions{.bins = 4});
    // Beams 2 and 3 get one value each that passes, so each screen has to decide beam by beam.
    f.BottomAmplitude(2, 90).RefLayerCorrelation(3, 160);
    CEns ens = Build(f);
    CScreenAdcp::ApplyThresholds(ens, options);
    CBottomTrack bt;
    ens >> bt;
    EXPECT_EQ(bt.GetVelocity(0), BAD);
    EXPECT_EQ(bt.GetVelocity(2), 300);
    // Byte 7 of the bottom track data holds the recorded amplitude threshold and byte 6 the
    // correlation threshold. Both are raised, although only the amplitude screen found anything to
    // mark.
    EXPECT_EQ(bt.GetData()[7], 81);
    EXPECT_EQ(bt.GetData()[6], 150);
    EXPECT_EQ(bt.GetRefVelocity(0), BAD);
    EXPECT_EQ(bt.GetRefVelocity(3), -200);

    // Recorded thresholds at the level asked for: the bottom screens skip,
    // the reference-layer screen always runs.
    f.SetByte(DT_BOTTOM_TRACK, 6, 250).SetByte(DT_BOTTOM_TRACK, 7, 81);
    ens = Build(f);
    CScreenAdcp::ApplyThresholds(ens, options);
    ens >> bt;
    // Amplitude 80 is still below 81, but the recorded threshold is 81 already, so the velocity
    // stays.
    EXPECT_EQ(bt.GetVelocity(0), 100);
    EXPECT_EQ(bt.GetRefVelocity(0), BAD);
}

TEST_F(ScreenAdcpThresholdTest, ThresholdAccessorsPickThePass)
{
    options.PRCorrelationThreshold = 70;
    options.SecondBandPRCorrelationThreshold = 80;
    options.PRAmplitudeThreshold = 30;
    options.SecondBandPRAmplitudeThreshold = 40;
    // The flag is true for the first pass here, the opposite of the one ScaleProfileVelocities
    // takes.
    EXPECT_EQ(CScreenAdcp::GetProfileCorrelationThreshold(options, true), 70);
    EXPECT_EQ(CScreenAdcp::GetProfileCorrelationThreshold(options, false), 80);
    EXPECT_EQ(CScreenAdcp::GetProfileAmplitudeThreshold(options, true), 30);
    EXPECT_EQ(CScreenAdcp::GetProfileAmplitudeThreshold(options, false), 40);
}

TEST_F(ScreenAdcpThresholdTest, ScreeningAppendsTheNavigationBlockAndStillAppliesEveryStep)
{
    // Counted from 1, so this is beam index 3, checked as bad below although its correlation
    // passes.
    options.TurnedOffBeam = 4;
    options.EnableVelocityScaling = TRUE;
    options.VelocityScaleFactorForProfileAndWTVelocities = 2.0;
    options.PRCorScreenEnable = TRUE;
    options.PRCorrelationThreshold = 121;
    const NavBlock nav = SampleNavBlock(7);
    CEns ens = Build(EnsembleFactory(EnsembleOptions{.bins = 4}));
    CScreenAdcp::ScreenEnsemble(ens, options, &nav);

    ASSERT_EQ(ens.data_type_size(DT_NAV_BLOCK), NAV_BLOCK_SIZE);
    CKvNavBlock record;
    ens >> record;
    EXPECT_EQ(NavBlockBytes(record.GetNavBlock()), NavBlockBytes(nav));
    EXPECT_EQ(Velocity(ens, 0, 0), BAD); // correlation 120
    EXPECT_EQ(Velocity(ens, 0, 1), 2 * DefaultVelocity(0, 1));
    EXPECT_EQ(Velocity(ens, 0, 3), BAD);

    // Without a navigation block nothing is appended, but the scaling still takes place.
    CEns without = Build(EnsembleFactory(EnsembleOptions{.bins = 4}));
    CScreenAdcp::ScreenEnsemble(without, options, nullptr);
    EXPECT_EQ(without.data_type_size(DT_NAV_BLOCK), 0);
    EXPECT_EQ(Velocity(without, 0, 1), 2 * DefaultVelocity(0, 1));
}
