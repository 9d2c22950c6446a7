// The heading-alignment measurement's judgement of one ensemble, its
// progress bar, the rounding of its result and its integer statistics.

#include "core/Constants.h"
#include "input/AutoRotationController.h"
#include "input/IntStats.h"
#include "input/ToolIds.h"
#include "tests/support/ShipMotion.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::EnsembleFactory;
using testsupport::MotionAt;
using testsupport::ShipMotionEnsemble;

namespace {

// The factory is only read, so a test can change it afterwards and evaluate it again, as the
// fallback test does.
AlignmentSample Evaluate(const EnsembleFactory& factory)
{
    CEns ens;
    factory.BuildInto(ens);
    return EvaluateAlignmentEnsemble(ens);
}

} // namespace

TEST(AlignmentEvaluationTest, SpeedDecidesAcceptanceAndWarning)
{
    struct Case {
        double knots;
        bool accepted;
        UINT bitmap;
        const char* status;
    } cases[] = {
        {4.9, false, IDB_STATUS_YELLOW, "Warning - velocity < 5.00 knots. Data rejected"},
        {5.5, true, IDB_STATUS_YELLOW, "Warning - velocity < 6.00 knots"},
        {6.5, true, IDB_STATUS_GREEN, ""},
    };
    // The speeds lie on either side of the two limits: 4.9 is rejected, 5.5 is used but keeps the
    // yellow indicator, and 6.5 passes with an empty status.
    for (const Case& c : cases) {
        const AlignmentSample s = Evaluate(ShipMotionEnsemble(c.knots, 3.0));
        EXPECT_EQ(s.accepted, c.accepted) << c.knots;
        EXPECT_EQ(s.bitmap, c.bitmap) << c.knots;
        EXPECT_EQ(s.status, c.status) << c.knots;
        EXPECT_FALSE(s.waterTrack);
        const testsupport::InstrumentMotion m = MotionAt(c.knots, 3.0);
        // Even the rejected sample at 4.9 knots carries its velocities, so x and y may be filled
        // in while accepted is false.
        EXPECT_EQ(s.x, m.x);
        EXPECT_EQ(s.y, m.y);
    }
}

TEST(AlignmentEvaluationTest, BadBottomTrackFallsBackToTheWaterTrackAndBothBadIsRejected)
{
    const testsupport::InstrumentMotion water = MotionAt(5.5, 10.0);
    // One bad component is enough to give up the whole bottom track; the two components are not
    // mixed with those of the water track.
    for (const int badBeam : {0, 1}) {
        // The bottom track says 8 knots at -20 degrees and the water track 5.5 knots at 10
        // degrees, so angle and speed warning both reveal which source was used.
        EnsembleFactory factory = ShipMotionEnsemble(8.0, -20.0);
        factory.BottomVelocity(badBeam, BAD_VELOCITY).RefLayerVelocity(0, water.x).RefLayerVelocity(1, water.y);
        const AlignmentSample s = Evaluate(factory);
        EXPECT_TRUE(s.accepted) << badBeam;
        EXPECT_TRUE(s.waterTrack);
        EXPECT_EQ(s.x, water.x);
        EXPECT_EQ(s.y, water.y);
        // The velocities are stored as whole numbers, so the angle worked out from them differs
        // slightly from 10.
        EXPECT_NEAR(s.angle, 10.0, 0.05);
        // The speed's warning replaces the water track's.
        EXPECT_EQ(s.status, "Warning - velocity < 6.00 knots");

        // Spoils the water track's other component, so over the two rounds each component is once
        // the bad one in either track.
        factory.RefLayerVelocity(1 - badBeam, BAD_VELOCITY);
        const AlignmentSample none = Evaluate(factory);
        EXPECT_FALSE(none.accepted);
        EXPECT_EQ(none.bitmap, IDB_STATUS_YELLOW);
        EXPECT_EQ(none.status, "Warning - An ensemble had no valid velocity");
    }
}

TEST(AlignmentEvaluationTest, AMissingOrShortBottomTrackHasNoValidVelocity)
{
    EnsembleFactory missing = ShipMotionEnsemble(8.0, 0.0);
    missing.Remove(DT_BOTTOM_TRACK);
    // Long enough for the bottom velocities but not for every field the
    // accessor reads.
    EnsembleFactory shortType = ShipMotionEnsemble(8.0, 0.0);
    // The type is still present in the ensemble, so finding it is not enough: its size has to be
    // checked before the velocities count. The outcome is the same as for a missing type.
    shortType.Resize(DT_BOTTOM_TRACK, 60);
    for (const EnsembleFactory* f : {&missing, &shortType}) {
        const AlignmentSample s = Evaluate(*f);
        EXPECT_FALSE(s.accepted);
        EXPECT_EQ(s.status, "Warning - An ensemble had no valid velocity");
    }
}

TEST(AlignmentEvaluationTest, AngleIsTheDirectionOfMotionInTheInstrumentsFrame)
{
    struct Case {
        SHORT x, y;
        double angle;
    } cases[] = {
        {0, -4000, 0.0}, {4000, 0, 90.0}, {0, 4000, 180.0}, {-4000, 0, -90.0}, {2828, -2828, 45.0},
    };
    // The rows agree with atan2(x, -y) in degrees: (4000, 0) gives 90 and (2828, -2828) gives 45.
    // Motion along positive y gives 180 and negative x gives -90, so angles run through negative
    // values and not from 0 to 360.
    for (const Case& c : cases) {
        EnsembleFactory factory;
        factory.BottomVelocity(0, c.x).BottomVelocity(1, c.y);
        const AlignmentSample s = Evaluate(factory);
        ASSERT_TRUE(s.accepted);
        EXPECT_NEAR(s.angle, c.angle, 1e-9) << c.x << "," << c.y;
    }
}

TEST(AlignmentEvaluationTest, ResultIsRoundedToHundredthsOfADegree)
{
    const struct {
        double mean, shown;
    } cases[] = {{1.006, 1.01}, {1.004, 1.00}, {359.996, 360.00}, {-0.004, 0.0}, {2.345, 2.35}};
    // A mean just below a full turn is rounded to 360.00 and not wrapped to 0, so callers must
    // accept 360 as a result.
    for (const auto& c : cases)
        EXPECT_NEAR(RoundAlignmentAngle(c.mean), c.shown, 1e-9) << c.mean;
}

TEST(AlignmentEvaluationTest, ProgressFollowsTheRequirementFurtherFromBeingMet)
{
    const struct {
        int accepted;
        int elapsedMs;
        int upper, pos;
    } cases[] = {
        {0, 0, 200, 0},          // nothing yet
        {50, 30000, 200, 50},    // a quarter of the ensembles, half the time
        {150, 30000, 60, 30},    // three quarters of the ensembles, half the time
        {100, 30000, 200, 100},  // level: the ensembles
        {200, 40999, 60, 40},    // enough ensembles: the whole seconds
        {150, 75000, 200, 150},  // past the minute: the ensembles
    };
    // The full scale is 200 ensembles or 60 seconds, and the smaller fraction drives the bar. With
    // 150 ensembles after 30 s that is 0.75 against 0.5, so the bar shows 30 of 60. On a tie the
    // ensembles are shown, and part seconds are dropped: 40999 ms gives 40.
    for (const auto& c : cases) {
        const AlignmentProgress p = AlignmentProgressFor(c.accepted, c.elapsedMs);
        EXPECT_EQ(p.upper, c.upper) << c.accepted << " " << c.elapsedMs;
        EXPECT_EQ(p.pos, c.pos) << c.accepted << " " << c.elapsedMs;
    }
}

TEST(IntStatsTest, MeanTruncatesTowardZeroPerChannel)
{
    CIntStats stats(2);
    // An empty channel has a mean of 0, so callers need not check the count before asking.
    EXPECT_EQ(stats.Mean(0), 0);
    stats.Add(-3);
    stats.Add(-4);
    stats.Add(7, 1);
    stats.Add(8, 1);
    stats.Add(100, 2); // no such channel
    // -7 / 2 is -3 here, where rounding down would give -4. Channel 1 gives 15 / 2 = 7.
    EXPECT_EQ(stats.Mean(0), -3);
    EXPECT_EQ(stats.Mean(1), 7);
    EXPECT_EQ(stats.GetCount(0), 2);
    // A channel outside the range is ignored by Add and reads as 0; the 100 added above must not
    // land in channel 0 or 1.
    EXPECT_EQ(stats.Mean(2), 0);
    stats.Reset();
    EXPECT_EQ(stats.GetCount(1), 0);
    EXPECT_EQ(stats.Mean(1), 0);
}
