/*
 * Checks the chain that turns the beam velocities of a four-beam current profiler into earth
 * velocities: tilt angles, matrices, bin mapping, screens, bottom marking and the complete run. A
 * typical test builds an ensemble, sets options, calls Setup, runs one step that edits the
 * ensemble in place, and reads cells back through helpers that parse the ensemble again. Options
 * are set before Setup, because the angles and matrices are worked out there from the options and
 * the ensemble. The screens, the beam percent-good step and the free functions are run without
 * Setup. Expected numbers come from hand calculation or from formulas written out separately here.
 */
#include "app/processing/Transform.h"

#include "core/BottomTrack.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace testsupport;

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
// Used both as an input value for a missing beam and as the expected result of a rejected cell. It
// widens to int when stored in a Quad.
constexpr SHORT BAD = BAD_VELOCITY;
// Beam-angle code 2 (30 degrees), convex, down-looking, sensor bits 0.
constexpr WORD CONVEX_DOWN_30 = 0x020A;

using Quad = std::array<int, 4>;

// Sets only the bin count and the system configuration, so everything else in the ensemble comes
// from the factory's defaults. Tests that need another beam count, mode or second set change the
// returned copy.
EnsembleOptions Layout(int bins = 4)
{
    EnsembleOptions o;
    o.bins = bins;
    o.systemConfig = CONVEX_DOWN_30;
    return o;
}

// Extracts a fresh profile on each call, so the result shows the ensemble as the last step left it
// and not a copy read earlier. Pass FALSE for firstSet to read the second data set.
Quad CellVelocities(CEns& ens, int bin, BOOL firstSet = TRUE)
{
    CProfile p(firstSet);
    ens >> p;
    Quad q;
    for (int k = 0; k < 4; ++k)
        q[k] = p.m_velocity.GetVelocity(bin, k);
    return q;
}

// The four values are counts by outcome after an earth transform, but one value per beam while the
// data are still beam velocities. The expected Quads below differ for that reason.
Quad CellPercentGood(CEns& ens, int bin, BOOL firstSet = TRUE)
{
    CProfile p(firstSet);
    ens >> p;
    Quad q;
    for (int k = 0; k < 4; ++k)
        q[k] = p.m_percentGood.GetValue(bin, k);
    return q;
}

// With refLayer set, the same bottom-track record is read for its water reference layer instead of
// the bottom velocities.
Quad BottomVelocities(CEns& ens, bool refLayer = false)
{
    CBottomTrack bt;
    ens >> bt;
    Quad q;
    for (int k = 0; k < 4; ++k)
        q[k] = refLayer ? bt.GetRefVelocity(k) : bt.GetVelocity(k);
    return q;
}

// Heading about z, then pitch about x, then roll about y (degrees).
void HeadingPitchRoll(double pitch, double roll, double heading, double out[3][3])
{
    const double sh = std::sin(heading * DEG), ch = std::cos(heading * DEG);
    const double sp = std::sin(pitch * DEG), cp = std::cos(pitch * DEG);
    const double sr = std::sin(roll * DEG), cr = std::cos(roll * DEG);
    // Rows are east, north and up; columns are the instrument's x, y and z. At heading 90 this
    // becomes {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, so y maps to east and x to south.
    const double H[3][3] = {{ch, sh, 0}, {-sh, ch, 0}, {0, 0, 1}};
    const double P[3][3] = {{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}};
    const double R[3][3] = {{cr, 0, sr}, {0, 1, 0}, {-sr, 0, cr}};
    // Must start at zero because the loop below adds into it.
    double HP[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                HP[i][j] += H[i][k] * P[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The caller's array may be uninitialised, so each element is cleared before the
            // products are summed into it.
            out[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                out[i][j] += HP[i][k] * R[k][j];
        }
}

// GoogleTest builds a new fixture for each test, so option changes and the angles remembered by xf
// never carry over from one test to another. Within a test they do, across loop passes and
// repeated setups.
class TransformTest : public ::testing::Test {
protected:
    // Takes degrees and marks all three angles as available. Tests of missing angles call
    // SetupTransform directly. With a null matrix the standard matrix for the beam angle is
    // expected; otherwise the 16 values of a 4 by 4 matrix are used.
    void Setup(CEns& ens, double pitch = 0, double roll = 0, double heading = 0, const double* matrix = nullptr)
    {
        xf.SetupTransform(ens, XformAngles{pitch, roll, heading, true, true, true}, matrix);
    }
    double M(int row, int column) const { return xf.GetInstrumentToEarth().At(row, column); }

    // Declared before xf because members are initialised in declaration order and xf is
    // constructed from it. Tests change it after xf exists and expect the next call to see the
    // change.
    COptions opts;
    CTransform xf{opts};
};

// --- Tilt rotations ---

TEST(TiltRotationTest, TurnsPitchAndRollAboutTheVertical)
{
    // All angles are in degrees. The field ea is the turn about the vertical between ship and
    // instrument, and the last two fields are the expected instrument tilts.
    struct Case {
        double pitch, roll, ea, instrumentPitch, instrumentRoll;
    } cases[] = {
        {10, 5, 0, 10, 5},
        // A quarter turn makes the ship's pitch the instrument's roll and
        // the ship's roll the instrument's negative pitch.
        {10, 0, 90, 0, 10},
        {0, 10, 90, -10, 0},
        {0, 10, -90, 10, 0},
    };
    for (const Case& c : cases) {
        double p, r;
        VesselTiltsToInstrument(c.pitch, c.roll, c.ea, p, r);
        EXPECT_NEAR(p, c.instrumentPitch, 1e-9) << c.ea;
        EXPECT_NEAR(r, c.instrumentRoll, 1e-9) << c.ea;
        double vp, vr;
        // Feeds the computed tilts back, so each row checks both directions with the same ea.
        InstrumentTiltsToVessel(p, r, c.ea, vp, vr);
        EXPECT_NEAR(vp, c.pitch, 1e-9) << c.ea;
        EXPECT_NEAR(vr, c.roll, 1e-9) << c.ea;
    }
}

TEST(TiltRotationTest, InstrumentToVesselUndoesVesselToInstrument)
{
    // Includes turns beyond 90 degrees either way, where the cosine of ea is negative and a sign
    // error in one direction would show. All tilts stay well inside the range from -90 to 90 that
    // an arcsine can return.
    for (double ea : {-170.0, -33.0, 12.5, 45.0, 133.0})
        for (double pitch : {-20.0, 3.0, 15.0})
            for (double roll : {-8.0, 0.0, 25.0}) {
                double p, r, vp, vr;
                VesselTiltsToInstrument(pitch, roll, ea, p, r);
                InstrumentTiltsToVessel(p, r, ea, vp, vr);
                EXPECT_NEAR(vp, pitch, 1e-9);
                EXPECT_NEAR(vr, roll, 1e-9);
            }
}

TEST(TiltRotationTest, ClampsAnArcsineArgumentThatRoundsPastOne)
{
    // sin(p + ea) with p + ea = 90 degrees comes out as 1.0000000000000002.
    double p, r;
    VesselTiltsToInstrument(0.015, -90, 89.985, p, r);
    // An arcsine argument above 1 would give NaN, which fails this check. The tolerance is wider
    // than the 1e-9 used above because the arcsine is steep near 1: an argument 1e-16 too small
    // already moves the angle by nearly 1e-6 degrees.
    EXPECT_NEAR(p, 90.0, 1e-6);
    // The roll changes sign because the inverse turns the other way, which brings the argument to
    // the same sin(p + ea).
    InstrumentTiltsToVessel(0.015, 90, 89.985, p, r);
    EXPECT_NEAR(p, 90.0, 1e-6);
}

// --- Setup: signs, matrices, corrections ---

TEST_F(TransformTest, SignFactorsAndBeamAngleFollowOrientationAndPattern)
{
    // Source values 0 and 1 force the setting, and 2 takes it from the system configuration. In
    // the first four rows the pattern bit contradicts the option, for example concavity 0 gives a
    // positive theta although bit 3 of 0x0202 is clear, so ignoring the option would fail.
    struct Case {
        int upDown, concavity;
        WORD systemConfig;
        // A concave head negates all four signs of the convex one, and an up-looking head flips
        // the last two: {1, -1, -1, 1} becomes {1, -1, 1, -1}.
        Quad signs;
        double thetaSign;
        double m22; // cos(pitch) cos(roll): -1 for the half turn of an up-looking head
    } cases[] = {
        {0, 0, 0x0202, {1, -1, -1, 1}, 1, 1},
        {0, 1, 0x020A, {-1, 1, 1, -1}, -1, 1},
        {1, 0, 0x0202, {1, -1, 1, -1}, 1, -1},
        {1, 1, 0x020A, {-1, 1, -1, 1}, -1, -1},
        // From the system configuration: bit 7 up-looking, bit 3 convex.
        {2, 2, 0x028A, {1, -1, 1, -1}, 1, -1},
        {2, 2, 0x0282, {-1, 1, -1, 1}, -1, -1},
        {2, 2, 0x0202, {-1, 1, 1, -1}, -1, 1},
    };
    for (const Case& c : cases) {
        opts.UpDownSource = c.upDown;
        opts.ConcavitySource = c.concavity;
        EnsembleOptions o = Layout();
        o.systemConfig = c.systemConfig;
        CEns ens;
        TypicalEnsemble(ens, o);
        Setup(ens);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(xf.GetSignFactor(k), c.signs[k]) << c.upDown << c.concavity << std::hex << c.systemConfig;
        // Theta is in radians and carries the sign of the beam pattern. Since 2 sin 30 is 1, the
        // first matrix element checked below is simply 1 or -1.
        EXPECT_NEAR(xf.GetTheta(), c.thetaSign * 30 * DEG, 1e-12);
        // a = 1 / (2 sin theta) changes sign with theta, b does not.
        EXPECT_NEAR(xf.GetBeamToInstrument().At(0, 0), c.thetaSign, 1e-12);
        EXPECT_NEAR(xf.GetBeamToInstrument().At(2, 0), 1 / (4 * std::cos(30 * DEG)), 1e-12);
        EXPECT_NEAR(M(2, 2), c.m22, 1e-12);
    }
}

TEST_F(TransformTest, ManualBeamAngleReplacesTheLeaders)
{
    // Source 1 takes the angle from the options, although the ensemble's own code says 30 degrees.
    // The first matrix element then grows from 1 to 1 / (2 sin 20) = 1.46.
    opts.BeamAngleSrc = 1;
    opts.ManualBeamAngle = 20;
    CEns ens;
    TypicalEnsemble(ens, Layout());
    Setup(ens);
    EXPECT_DOUBLE_EQ(xf.GetBeamAngleDegrees(), 20);
    EXPECT_NEAR(xf.GetBeamToInstrument().At(0, 0), 1 / (2 * std::sin(20 * DEG)), 1e-12);
}

TEST_F(TransformTest, StandardBeamMatrixRecoversTheWaterVelocity)
{
    // Theta is negative for one of the two patterns. The sign appears in both the simulated beams
    // and the matrix, so it has to cancel and give the same current.
    for (int concavity : {0, 1}) {
        opts.ConcavitySource = concavity;
        CEns ens;
        TypicalEnsemble(ens, Layout());
        Setup(ens);
        // Beam velocities of a current (u, v, w) seen along four beams
        // tilted by theta in the x and y planes.
        const double t = xf.GetTheta(), u = 0.7, v = -0.4, w = 0.1;
        // For theta = 30 degrees the beams are 0.437, -0.263, 0.287 and -0.113. Then u = V1 - V2 =
        // 0.7, v = V4 - V3 = -0.4, and w is the sum 0.346 / (4 cos 30) = 0.1.
        const double beams[4] = {u * std::sin(t) + w * std::cos(t), -u * std::sin(t) + w * std::cos(t),
                                 -v * std::sin(t) + w * std::cos(t), v * std::sin(t) + w * std::cos(t)};
        // The fourth row is the error velocity. It is zero because each opposite pair of beams
        // sums to the same 2 w cos(theta) in a uniform current.
        const double expected[4] = {u, v, w, 0};
        for (int i = 0; i < 4; ++i) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += xf.GetBeamToInstrument().At(i, k) * beams[k];
            EXPECT_NEAR(sum, expected[i], 1e-12) << concavity << " row " << i;
        }
    }
}

TEST_F(TransformTest, EarthRotationIsHeadingPitchRollAndOrthonormal)
{
    opts.SensorConfigSrc = 1; // angles used as measured
    // Covers a quarter turn, negative tilts, headings outside 0 to 180 and a roll close to a half
    // turn, all in degrees.
    struct Angles {
        double p, r, h;
    } cases[] = {{0, 0, 0}, {0, 0, 90}, {10, -5, 33}, {-25, 40, 271}, {3, 178, -60}};
    for (const Angles& a : cases) {
        CEns ens;
        TypicalEnsemble(ens, Layout());
        Setup(ens, a.p, a.r, a.h);
        double HPR[3][3];
        HeadingPitchRoll(a.p, a.r, a.h, HPR);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(M(i, j), HPR[i][j], 1e-12) << a.p << " " << a.r << " " << a.h;
                // Rows of a rotation have unit length and are perpendicular, so the dot product of
                // rows i and j is 1 on the diagonal and 0 elsewhere.
                double dot = 0;
                for (int k = 0; k < 3; ++k)
                    dot += M(i, k) * M(j, k);
                EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-12);
            }
        // Orthonormal rows alone would also allow a mirror image, whose determinant is -1. A value
        // of +1 proves a proper rotation.
        const double det = M(0, 0) * (M(1, 1) * M(2, 2) - M(1, 2) * M(2, 1)) -
                           M(0, 1) * (M(1, 0) * M(2, 2) - M(1, 2) * M(2, 0)) +
                           M(0, 2) * (M(1, 0) * M(2, 1) - M(1, 1) * M(2, 0));
        EXPECT_NEAR(det, 1, 1e-12);
    }
}

TEST_F(TransformTest, SensorConfigurationCorrectsPitchOrHeading)
{
    // In degrees. With these tilts the corrected pitch is atan(0.1763 * 0.9397) = 9.41 degrees,
    // and the heading correction adds atan(0.3420 * 0.1763) = 3.45 degrees to 30.
    const double p = 10, r = 20, h = 30;
    // Source 1 uses the angles as measured, 0 corrects the pitch, and 2 follows the sensor bits in
    // the system configuration. The second row carries bits that mean a heading correction under
    // source 2, so it shows that source 0 overrides them.
    struct Case {
        int source;
        WORD systemConfig;
        BYTE code;
        double pitch, heading; // radians
    } cases[] = {
        {1, CONVEX_DOWN_30, SENSOR_CONFIG_AS_MEASURED, p * DEG, h * DEG},
        // tan P' = tan P cos R
        {0, CONVEX_DOWN_30 | 0x20, SENSOR_CONFIG_PITCH_CORRECTED, std::atan(std::tan(p * DEG) * std::cos(r * DEG)),
         h * DEG},
        {2, CONVEX_DOWN_30 | 0x30, 0x30, std::atan(std::tan(p * DEG) * std::cos(r * DEG)), h * DEG},
        // the heading gains atan(sin R tan P)
        {2, CONVEX_DOWN_30 | 0x20, SENSOR_CONFIG_HEADING_CORRECTED, p * DEG,
         h * DEG + std::atan(std::sin(r * DEG) * std::tan(p * DEG))},
    };
    for (const Case& c : cases) {
        opts.SensorConfigSrc = c.source;
        EnsembleOptions o = Layout();
        o.systemConfig = c.systemConfig;
        CEns ens;
        TypicalEnsemble(ens, o);
        Setup(ens, p, r, h);
        EXPECT_EQ(xf.GetSensorConfig(), c.code);
        EXPECT_NEAR(xf.GetPitch(), c.pitch, 1e-12) << c.source;
        // Roll comes through unchanged in each of the modes tested.
        EXPECT_NEAR(xf.GetRoll(), r * DEG, 1e-12);
        EXPECT_NEAR(xf.GetHeading(), c.heading, 1e-12) << c.source;
    }
}

TEST_F(TransformTest, UnavailableAngleKeepsItsLastSineAndCosine)
{
    // With angles used as measured, no correction mixes roll into pitch or heading, so the matrix
    // elements below depend directly on the stored sines and cosines.
    opts.SensorConfigSrc = 1;
    CEns ens;
    TypicalEnsemble(ens, Layout());
    // Before any heading the rotation has none.
    xf.SetupTransform(ens, XformAngles{0, 0, 0, true, true, false});
    EXPECT_NEAR(M(0, 0), 1, 1e-12);
    EXPECT_NEAR(M(0, 1), 0, 1e-12);

    // Leaves pitch 10 and heading 90 stored in xf. The next two setups depend on this call having
    // come first.
    Setup(ens, 10, 5, 90);
    // Pitch missing, roll 0: the pitch of the last ensemble stays.
    xf.SetupTransform(ens, XformAngles{0, 0, 0, false, true, false});
    // The third matrix row is {-cos P sin R, sin P, cos P cos R}. Using the passed zero pitch
    // would give 0 here, and keeping the old roll of 5 would give -0.086 in the first element
    // below.
    EXPECT_NEAR(M(2, 1), std::sin(10 * DEG), 1e-12);
    EXPECT_NEAR(M(2, 0), 0, 1e-12);
    EXPECT_NEAR(M(0, 1), std::cos(10 * DEG), 1e-12); // sin(90) cos(10)
    // A value that is not a number counts as missing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The availability flags are all true, so only the NaN values themselves can mark pitch and
    // heading as missing. Both keep the values from the setup at 10 and 90 degrees.
    xf.SetupTransform(ens, XformAngles{nan, 0, nan, true, true, true});
    EXPECT_NEAR(M(2, 1), std::sin(10 * DEG), 1e-12);
    EXPECT_NEAR(M(0, 1), std::cos(10 * DEG), 1e-12);
}

TEST_F(TransformTest, PointingStraightDownOrUpGivesFiniteMatrices)
{
    // Source 0 exercises the pitch correction and source 2, with bits 0x20, the heading
    // correction. Both use the tangent of the pitch, which is about 1.6e16 at 90 degrees in
    // floating point, while the cosines are almost zero.
    for (int source : {0, 2}) {
        opts.SensorConfigSrc = source;
        EnsembleOptions o = Layout();
        o.systemConfig = CONVEX_DOWN_30 | 0x20;
        CEns ens;
        TypicalEnsemble(ens, o);
        Setup(ens, 90, 90, 10);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_TRUE(std::isfinite(M(i, j))) << source;
        // The terms are numbered from 1 to 3, unlike the matrix rows and columns.
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(std::isfinite(xf.GetBinMapTerm(i)));
    }
}

// --- Beam to earth ---

TEST_F(TransformTest, BeamToEarthSolvesFourAndThreeBeamCells)
{
    // Velocities are in mm/s. Heading and tilts are zero, so the earth values equal the instrument
    // values x, y, z and error.
    struct Case {
        Quad beams;
        BOOL allow3;
        Quad earth;
        // Outcome counts in order: three-beam solutions, cells rejected by the error screen, cells
        // with too few good beams, and four-beam solutions. A cell with one bad beam while
        // three-beam solutions are off, or with an overflowing result, is counted in none of them.
        Quad pg;
    } cases[] = {
        // B at 30 degrees: x = (V1 - V2), y = (V4 - V3), z = sum / (4 cos 30),
        // error = (V1 + V2 - V3 - V4) / (2 sqrt 2 sin 30).
        {{100, 200, 300, 400}, TRUE, {-100, 100, 289, -283}, {0, 0, 0, 100}},
        // V4 = V1 + V2 - V3 = 0
        {{100, 200, 300, BAD}, TRUE, {-100, -300, 173, BAD}, {100, 0, 0, 0}},
        {{100, 200, 300, BAD}, FALSE, {BAD, BAD, BAD, BAD}, {0, 0, 0, 0}},
        // V1 = V3 + V4 - V2 = 500
        {{BAD, 200, 300, 400}, TRUE, {300, 100, 404, BAD}, {100, 0, 0, 0}},
        {{BAD, 200, BAD, 400}, TRUE, {BAD, BAD, BAD, BAD}, {0, 0, 100, 0}},
        // x = 60 m/s does not fit the 16-bit field.
        {{30000, -30000, 0, 0}, TRUE, {BAD, BAD, BAD, BAD}, {0, 0, 0, 0}},
    };
    // A missing beam is filled in by assuming zero error velocity, V1 + V2 = V3 + V4. That uses up
    // the redundancy of the fourth beam, so the error field comes out as BAD for three-beam cells.
    for (const Case& c : cases) {
        EnsembleFactory f(Layout());
        f.BinVelocities(1, static_cast<SHORT>(c.beams[0]), static_cast<SHORT>(c.beams[1]),
                        static_cast<SHORT>(c.beams[2]), static_cast<SHORT>(c.beams[3]));
        CEns ens;
        f.BuildInto(ens);
        Setup(ens);
        xf.BeamToEarth(ens, XFORM_BROAD_BAND, c.allow3);
        EXPECT_EQ(CellVelocities(ens, 1), c.earth) << c.beams[0] << " " << c.beams[3] << " " << c.allow3;
        EXPECT_EQ(CellPercentGood(ens, 1), c.pg) << c.beams[0] << " " << c.beams[3] << " " << c.allow3;
    }
}

TEST_F(TransformTest, HeadingRotatesTheInstrumentVectorIntoEarth)
{
    // Heading 90: the instrument's y axis points east, x points south.
    EnsembleFactory f(Layout());
    f.BinVelocities(0, 100, 200, 300, 400);
    CEns ens;
    f.BuildInto(ens);
    Setup(ens, 0, 0, 90);
    xf.BeamToEarth(ens, XFORM_BROAD_BAND, TRUE);
    // The instrument vector is x = -100 and y = 100, so east = y = 100 and north = -x = 100.
    // Heading does not touch the vertical or the error velocity.
    EXPECT_EQ(CellVelocities(ens, 0), (Quad{100, 100, 289, -283}));
}

TEST_F(TransformTest, TiltedHeadSeesTheEarthCurrent)
{
    // Keeps pitch and heading as given, so the rotation built below is the one the transform must
    // invert.
    opts.SensorConfigSrc = 1;
    const double earth[3] = {0.8, -0.3, 0.05}; // m/s east, north, up
    struct Case {
        int upDown;
        double pitch, roll, heading;
    } cases[] = {{0, 12, -7, 37}, {0, -4, 15, 200}, {1, 6, 9, 300}};
    for (const Case& c : cases) {
        opts.UpDownSource = c.upDown;
        // The current in the instrument's frame, through the transpose of
        // the rotation (an up-looking head is rolled half a turn), then
        // along the four beams.
        double rot[3][3];
        HeadingPitchRoll(c.pitch, c.roll + (c.upDown ? 180 : 0), c.heading, rot);
        // Zeroed because the projections are added into it. Indexing rot[k][i] uses the transpose,
        // which is the inverse of a rotation.
        double inst[3] = {};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                inst[i] += rot[k][i] * earth[k];
        const double s = std::sin(30 * DEG), co = std::cos(30 * DEG);
        const double beams[4] = {inst[0] * s + inst[2] * co, -inst[0] * s + inst[2] * co,
                                 -inst[1] * s + inst[2] * co, inst[1] * s + inst[2] * co};
        EnsembleFactory f(Layout());
        // Beam velocities are stored as whole mm/s, so rounding puts each beam up to 0.5 off. The
        // comparisons below allow for this with 2 mm/s for the vector and 1 for the error
        // velocity.
        f.BinVelocities(0, static_cast<SHORT>(std::lround(beams[0] * 1000)),
                        static_cast<SHORT>(std::lround(beams[1] * 1000)),
                        static_cast<SHORT>(std::lround(beams[2] * 1000)),
                        static_cast<SHORT>(std::lround(beams[3] * 1000)));
        CEns ens;
        f.BuildInto(ens);
        // Passes the roll without the extra 180 degrees, because the transform itself adds the
        // half turn for an up-looking head.
        Setup(ens, c.pitch, c.roll, c.heading);
        xf.BeamToEarth(ens, XFORM_BROAD_BAND, TRUE);
        const Quad v = CellVelocities(ens, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], earth[i] * 1000, 2) << c.heading << " component " << i;
        EXPECT_NEAR(v[3], 0, 1);
    }
}

TEST_F(TransformTest, ThreeBeamSumSaturatesInsteadOfWrapping)
{
    // With the instrument's own matrix the identity, the earth values are
    // the beam values, so the filled-in beam shows.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EnsembleFactory f(Layout());
    f.BinVelocities(0, BAD, -5000, 20000, 20000); // V3 + V4 - V2 = 45000
    // The filled-in beam is -20000 - 20000 - 5000 = -45000 and stops at -32767, one above the
    // lowest SHORT. The cell above would wrap from 45000 to -20536 without the limit.
    f.BinVelocities(1, BAD, 5000, -20000, -20000);
    CEns ens;
    f.BuildInto(ens);
    Setup(ens, 0, 0, 0, identity);
    xf.BeamToEarth(ens, XFORM_BROAD_BAND, TRUE);
    EXPECT_EQ(CellVelocities(ens, 0), (Quad{32767, -5000, 20000, BAD}));
    EXPECT_EQ(CellVelocities(ens, 1), (Quad{-32767, 5000, -20000, BAD}));
}

TEST_F(TransformTest, BottomTrackAndReferenceLayerAreTransformed)
{
    // Uses the same formulas as the profile cells, in mm/s. Bottom track has no outcome counts to
    // check, so only the four velocities are compared.
    struct Case {
        Quad bottom; // beam velocities; the reference layer keeps the factory's
        BOOL allow3;
        Quad bottomEarth;
    } cases[] = {
        {{100, 200, 300, 400}, TRUE, {-100, 100, 289, -283}},
        // V2 = V3 + V4 - V1 = 600
        {{100, BAD, 300, 400}, TRUE, {-500, 100, 404, BAD}},
        {{100, BAD, 300, 400}, FALSE, {BAD, BAD, BAD, BAD}},
        {{BAD, BAD, 300, 400}, TRUE, {BAD, BAD, BAD, BAD}},
        {{30000, -30000, 0, 0}, TRUE, {BAD, BAD, BAD, BAD}},
    };
    for (const Case& c : cases) {
        EnsembleFactory f(Layout());
        for (int k = 0; k < 4; ++k)
            f.BottomVelocity(k, static_cast<SHORT>(c.bottom[k]));
        CEns ens;
        f.BuildInto(ens);
        Setup(ens);
        xf.TransformBottomTrack(ens, c.allow3);
        // The layer's four beams are good in each case, so its result must not depend on allow3.
        // From the values below, x = 50, y = -50, z = -500 / (4 cos 30) = -144 and error = 200 /
        // 1.414 = 141.
        xf.TransformRefLayer(ens, c.allow3);
        EXPECT_EQ(BottomVelocities(ens), c.bottomEarth) << c.bottom[1] << " " << c.allow3;
        // Reference layer -50, -100, -150, -200 mm/s.
        EXPECT_EQ(BottomVelocities(ens, true), (Quad{50, -50, -144, 141}));
    }
}

// --- Bin mapping ---

TEST_F(TransformTest, BinMappingChangesNothingWithoutTilt)
{
    for (int upDown : {0, 1})
        for (int concavity : {0, 1}) {
            opts.UpDownSource = upDown;
            opts.ConcavitySource = concavity;
            // Uses the longest profile and adds a second set, so that both MapBins calls have data
            // to work on.
            EnsembleOptions o = Layout(PROFILE_MAX_BINS);
            o.secondSet = true;
            CEns ens;
            TypicalEnsemble(ens, o);
            // The copy is taken before mapping, because MapBins rewrites the ensemble in place.
            // Without tilt each level must pick its own cell, also for an up-looking head whose
            // roll includes the half turn.
            CEns before(ens);
            Setup(ens);
            xf.MapBins(ens, XFORM_BROAD_BAND);
            xf.MapBins(ens, XFORM_NARROW_BAND);
            // An assertion that ends the test, because the comparison below reads as many bytes
            // from the copy as the mapped ensemble holds.
            ASSERT_EQ(ens.length(), before.length());
            EXPECT_TRUE(std::equal(ens.buffer(), ens.buffer() + ens.length(), before.buffer()))
                << upDown << concavity;
        }
}

TEST_F(TransformTest, BinMappingFollowsTheTiltedBeams)
{
    opts.SensorConfigSrc = 1;
    const int bins = 30;
    const double pitch = 25, roll = 20;
    EnsembleFactory f(Layout(bins));
    for (int b = 0; b < bins; ++b)
        for (int k = 0; k < 4; ++k) {
            // Together with the correlation, this tags each cell with its own index, so the source
            // of a mapped value can be read off. Starting at 1 keeps the tag of cell 0 apart from
            // the 0 of an emptied cell.
            f.PercentGood(b, k, static_cast<BYTE>(b + 1));
            f.Correlation(b, k, static_cast<BYTE>(200 - b));
        }
    CEns ens;
    f.BuildInto(ens);
    Setup(ens, pitch, roll, 0);
    xf.MapBins(ens, XFORM_BROAD_BAND);

    // Level k takes the cell whose depth along the tilted beam matches the
    // level's depth along the untilted one: the ratio of cos theta to the
    // vertical part of the beam's unit vector after pitch (about x) and
    // roll (about y).
    const double t = 30 * DEG, p = pitch * DEG, r = roll * DEG;
    const double beam[4][3] = {{std::sin(t), 0, std::cos(t)},
                               {-std::sin(t), 0, std::cos(t)},
                               {0, -std::sin(t), std::cos(t)},
                               {0, std::sin(t), std::cos(t)}};
    // The earth's vertical expressed in instrument axes, which is the third row of the rotation at
    // heading zero. Its dot product with a beam gives the beam's vertical part.
    const double up[3] = {-std::cos(p) * std::sin(r), std::sin(p), std::cos(p) * std::cos(r)};
    // For pitch 25 and roll 20 the ratios are about 1.49, 0.97, 1.65 and 0.91. Level 10 of beam 1
    // therefore takes cell 15, while level 20 would need cell 30 and falls outside the profile.
    double ratio[4];
    for (int i = 0; i < 4; ++i)
        ratio[i] = std::cos(t) / (up[0] * beam[i][0] + up[1] * beam[i][1] + up[2] * beam[i][2]);
    CProfile prof;
    ens >> prof;
    // Counts levels without a source cell. The check after the loop makes sure that branch was
    // really tested; only beams 1 and 3 reach it here.
    int outside = 0;
    for (int k = 0; k < bins; ++k)
        for (int i = 0; i < 4; ++i) {
            const int j = static_cast<int>(std::lround(k * ratio[i]));
            if (j < bins) {
                EXPECT_EQ(prof.m_velocity.GetVelocity(k, i), DefaultVelocity(j, i)) << k << " " << i;
                EXPECT_EQ(prof.m_percentGood.GetValue(k, i), j + 1);
                EXPECT_EQ(prof.m_correlation.GetValue(k, i), 200 - j);
            } else {
                ++outside;
                EXPECT_EQ(prof.m_velocity.GetVelocity(k, i), BAD) << k << " " << i;
                EXPECT_EQ(prof.m_percentGood.GetValue(k, i), 0);
                EXPECT_EQ(prof.m_correlation.GetValue(k, i), 0);
            }
            EXPECT_EQ(prof.m_amplitude.GetValue(k, i), DefaultAmplitude(k, i)); // not remapped
        }
    EXPECT_GT(outside, 0);
}

TEST_F(TransformTest, BinMappingWithADegenerateRatioMapsNoCell)
{
    opts.BeamAngleSrc = 1;
    // A NaN angle makes the depth ratio NaN, which has no valid cell index, not even for level 0
    // since 0 times NaN is NaN. All levels are expected to be emptied rather than left as they
    // were.
    opts.ManualBeamAngle = std::numeric_limits<double>::quiet_NaN();
    CEns ens;
    TypicalEnsemble(ens, Layout());
    Setup(ens);
    xf.MapBins(ens, XFORM_BROAD_BAND);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(CellVelocities(ens, b), (Quad{BAD, BAD, BAD, BAD}));
        EXPECT_EQ(CellPercentGood(ens, b), (Quad{0, 0, 0, 0}));
    }
}

// --- Screens ---

TEST_F(TransformTest, FishScreenRunsOnlyWhenTheInstrumentScreenedLess)
{
    // The threshold limits the difference between beam amplitudes within a cell. Here 100 - 20 =
    // 80 exceeds 60.
    opts.PRFishScreenEnable = TRUE;
    opts.PRFishThreshold = 60;
    // The instrument's own threshold is in the leader. A lower nonzero value such as 50 is
    // stricter, so the step is skipped and the leader kept. Zero means no screening was done, and
    // 70 is looser, so both lead to screening and a leader value of 60.
    struct Case {
        BYTE leader;
        bool screened;
        BYTE leaderAfter;
    } cases[] = {{50, false, 50}, {0, true, 60}, {70, true, 60}};
    for (const Case& c : cases) {
        EnsembleFactory f(Layout());
        f.SetByte(DT_FIXED_LEADER, 38, c.leader);
        for (int k = 0; k < 3; ++k)
            f.Amplitude(0, k, 100);
        f.Amplitude(0, 3, 20); // a fish in beam 4's echo
        CEns ens;
        f.BuildInto(ens);
        xf.ScreenFish(ens, XFORM_BROAD_BAND);
        CFixedLeader fl;
        ens >> fl;
        EXPECT_EQ(fl.GetFalseTargetThreshold(), c.leaderAfter);
        EXPECT_EQ(CellVelocities(ens, 0)[3], c.screened ? BAD : DefaultVelocity(0, 3)) << int(c.leader);
        // The neighbouring cell has the factory's even amplitudes, so its fourth beam must survive
        // in each case.
        EXPECT_EQ(CellVelocities(ens, 1)[3], DefaultVelocity(1, 3));
    }
}

TEST_F(TransformTest, ErrorVelocityScreenSetsLimitsInTheLeaders)
{
    opts.PRErrScreenEnable = TRUE;
    opts.PRErrorVelThreshold = 200;
    opts.BTErrScreenEnable = TRUE;
    opts.BTErrorVelThreshold = 250;
    // A bottom limit of 0 counts as none and 1000 is looser than 250, so both are replaced by 250.
    // With 100 the stricter limit stays and the step is skipped, leaving even -260 in place.
    struct Case {
        WORD bottomLimit;
        bool bottomScreened;
    } cases[] = {{0, true}, {1000, true}, {100, false}};
    for (const Case& c : cases) {
        EnsembleFactory f(Layout());
        // No earth transform runs in this test, so the fourth value is simply taken as the error
        // velocity. The next cell's -150 is within the limit of 200 by magnitude.
        f.BinVelocities(0, 10, 20, 30, 300); // error velocity 300 mm/s
        f.BinVelocities(1, 10, 20, 30, -150);
        f.SetWord(DT_BOTTOM_TRACK, 10, c.bottomLimit);
        f.BottomVelocity(3, -260);
        CEns ens;
        f.BuildInto(ens);
        xf.ScreenErrorVelocity(ens, XFORM_BROAD_BAND);
        EXPECT_EQ(CellVelocities(ens, 0), (Quad{BAD, BAD, BAD, BAD}));
        // A rejected cell loses all four velocities and has its outcome moved to the second count.
        EXPECT_EQ(CellPercentGood(ens, 0), (Quad{0, 100, 0, 0}));
        EXPECT_EQ(CellVelocities(ens, 1), (Quad{10, 20, 30, -150}));
        CFixedLeader fl;
        CBottomTrack bt;
        ens >> fl >> bt;
        EXPECT_EQ(fl.GetErrorVelocityMax(), 200);
        EXPECT_EQ(bt.GetVelocity(0), c.bottomScreened ? BAD : 100) << c.bottomLimit;
        EXPECT_EQ(bt.GetErrorVelocityMax(), c.bottomScreened ? 250 : c.bottomLimit);
    }
}

TEST_F(TransformTest, NarrowBandSetUsesTheSecondBandOptions)
{
    // Only the second-band options are switched on, so any change in the first set would mean the
    // wrong options were read.
    opts.SecondBandPRErrScreenEnable = TRUE;
    opts.SecondBandPRErrorVelThreshold = 100;
    opts.SecondBandPRVertScreenEnable = TRUE;
    opts.SecondBandPRVerticalVelThreshold = 100;
    EnsembleOptions o = Layout();
    o.secondSet = true;
    o.secondSetBins = 4;
    EnsembleFactory f(o);
    // Gives both sets the same cells: the first exceeds the limit by error velocity 300, the
    // second by vertical velocity 300. Any difference afterwards is due to the band.
    for (int set : {0, 1}) {
        f.BinVelocities(0, 10, 20, 30, 300, set);
        f.BinVelocities(1, 10, 20, 300, 30, set);
    }
    CEns ens;
    f.BuildInto(ens);
    for (BOOL band : {XFORM_BROAD_BAND, XFORM_NARROW_BAND}) {
        xf.ScreenErrorVelocity(ens, band);
        xf.ScreenVerticalVelocity(ens, band);
    }
    EXPECT_EQ(CellVelocities(ens, 0, TRUE), (Quad{10, 20, 30, 300}));
    EXPECT_EQ(CellVelocities(ens, 1, TRUE), (Quad{10, 20, 300, 30}));
    EXPECT_EQ(CellVelocities(ens, 0, FALSE), (Quad{BAD, BAD, BAD, BAD}));
    // The cell rejected for error velocity stays in the second count although the vertical screen
    // passes over it afterwards.
    EXPECT_EQ(CellPercentGood(ens, 0, FALSE), (Quad{0, 100, 0, 0}));
    EXPECT_EQ(CellVelocities(ens, 1, FALSE), (Quad{BAD, BAD, BAD, BAD}));
    // The vertical screen charges its rejections to the third count, the one also used for cells
    // with too few good beams.
    EXPECT_EQ(CellPercentGood(ens, 1, FALSE), (Quad{0, 0, 100, 0}));
}

TEST(ProfileSetTest, BandIsChosenByProfilingMode)
{
    // The band follows from the profiling mode, not from the position in the ensemble: mode 10 is
    // narrow band even in the first set. Then the returned velocity id is the ordinary first-set
    // id.
    struct Case {
        BYTE firstMode;
        bool secondSet;
        BOOL band;
        bool found;
        WORD velocityId;
    } cases[] = {
        {1, true, XFORM_BROAD_BAND, true, DT_VELOCITY},
        {1, true, XFORM_NARROW_BAND, true, DT_VELOCITY_2},
        {1, false, XFORM_NARROW_BAND, false, 0},
        // A narrow band instrument's only set is the narrow band set.
        {10, false, XFORM_NARROW_BAND, true, DT_VELOCITY},
        {10, false, XFORM_BROAD_BAND, false, 0},
    };
    for (const Case& c : cases) {
        EnsembleOptions o = Layout();
        o.profilingMode = c.firstMode;
        o.secondSet = c.secondSet;
        CEns ens;
        TypicalEnsemble(ens, o);
        CFixedLeader fl;
        CProfile p;
        EXPECT_EQ(SelectProfileSet(ens, c.band, fl, p), c.found) << int(c.firstMode) << c.band;
        // On failure nothing is asked of p, so the 0 in those rows is only a filler.
        if (c.found) {
            EXPECT_TRUE(p.m_velocity.IsPresent());
            EXPECT_EQ(p.m_velocity.GetDataTypeId(), c.velocityId);
        }
    }
}

TEST_F(TransformTest, BeamPercentGoodTellsGoodBeams)
{
    EnsembleFactory f(Layout());
    f.BinVelocities(2, 5, BAD, 7, BAD);
    // A previous value that the step must overwrite: beam 1 of this cell is good and ends at 100,
    // not 17.
    f.PercentGood(3, 0, 17);
    CEns ens;
    f.BuildInto(ens);
    xf.SetBeamPercentGood(ens, XFORM_BROAD_BAND);
    EXPECT_EQ(CellPercentGood(ens, 2), (Quad{100, 0, 100, 0}));
    EXPECT_EQ(CellPercentGood(ens, 3), (Quad{100, 100, 100, 100}));
    // Only percent good is rewritten; the velocities, including the bad ones, stay as they were.
    EXPECT_EQ(CellVelocities(ens, 2), (Quad{5, BAD, 7, BAD}));
}

// --- Below the bottom ---

TEST(MarkBelowBottomTest, MarksFromTheCellBehindTheShortestRange)
{
    // Layout: cell 400 cm, blank 176, pulse 400, lag 100; cos 30 = 0.866.
    struct Case {
        const char* what;
        BYTE mode;
        BYTE beams;
        // Ranges in cm along the beam. They are int because the long form needs more than 16 bits:
        // 0x10000 + 500 is 66036, and reading only the low 16 bits would give 500 and mark from
        // cell 0.
        Quad ranges;
        WORD binLength;
        int first; // -1: nothing marked
    } cases[] = {
        // (1818.65 - 176 - 400 - 100) / 400 = 2.86
        {"lag counts", 1, 4, {2100, 2110, 2120, 2130}, 400, 2},
        // (1818.65 - 176 - 400) / 400 = 3.11
        {"mode 5 without lag", 5, 4, {2100, 2110, 2120, 2130}, 400, 3},
        {"mode 11 without lag", 11, 4, {2100, 2110, 2120, 2130}, 400, 3},
        {"zero ranges skipped", 1, 4, {0, 2110, 2100, 0}, 400, 2},
        {"no range", 1, 4, {0, 0, 0, 0}, 400, -1},
        {"beam 4 of a three-beam head ignored", 1, 3, {2100, 2110, 2120, 500}, 400, 2},
        {"high byte of the long form", 1, 4, {0x10000 + 500, 2100, 2110, 2120}, 400, 2},
        {"bottom above the first cell", 1, 4, {600, 2100, 2110, 2120}, 400, 0},
        {"bottom beyond the profile", 1, 4, {9000, 9000, 9000, 9000}, 400, -1},
        {"zero cell length", 1, 4, {2100, 2110, 2120, 2130}, 0, 0},
    };
    // The shortest nonzero range, times cos 30, less blank, pulse and lag, is divided by the cell
    // length and cut to a whole cell. For 600 the result is negative, so marking starts at cell 0;
    // for 9000 it is about 17, past the ten cells, so nothing is marked.
    const int bins = 10;
    for (const Case& c : cases) {
        EnsembleOptions o = Layout(bins);
        o.beams = c.beams;
        o.profilingMode = c.mode;
        o.binLength = c.binLength;
        EnsembleFactory f(o);
        for (int k = 0; k < 4; ++k)
            f.BottomRange(k, static_cast<DWORD>(c.ranges[k]));
        CEns ens;
        f.BuildInto(ens);
        MarkCellsBelowBottom(ens, XFORM_BROAD_BAND, 30);
        for (int b = 0; b < bins; ++b) {
            // Marking runs from the first cell to the end of the profile; cells above it must keep
            // the factory's values.
            const bool marked = c.first >= 0 && b >= c.first;
            const Quad v = CellVelocities(ens, b);
            for (int k = 0; k < 4; ++k) {
                // Only the head's own beams are marked, so the fourth column of a three-beam head
                // keeps its velocity in all cells.
                const bool beamMarked = marked && k < c.beams;
                EXPECT_EQ(v[k], beamMarked ? BAD : DefaultVelocity(b, k)) << c.what << " cell " << b << " beam " << k;
            }
            EXPECT_EQ(CellPercentGood(ens, b)[0], marked ? 0 : DEFAULT_PERCENT_GOOD) << c.what << " cell " << b;
        }
    }
}

// --- The whole order ---

TEST_F(TransformTest, TransformSetsRunsTheStepsInOrder)
{
    // The bottom and error screens are both on so that each cell below ends in a different way,
    // which depends on the order of the steps.
    opts.PRMarkBadBelowBottom = TRUE;
    opts.PRErrScreenEnable = TRUE;
    opts.PRErrorVelThreshold = 500;
    EnsembleFactory f(Layout(6));
    f.BinVelocities(0, 100, 200, 300, 400);
    f.BinVelocities(1, 100, 200, BAD, 400);  // three-beam
    // One missing beam, which is filled in before the rotation to earth.
    f.BinVelocities(2, 1000, 0, 0, 0);         // error 707 mm/s, screened
    f.Velocity(3, 0, BAD).Velocity(3, 1, BAD); // two bad
    for (int k = 0; k < 4; ++k)
        f.BottomRange(k, 2900);
    CEns ens;
    f.BuildInto(ens);
    Setup(ens, 0, 0, 90);
    xf.TransformSets(ens);

    EXPECT_EQ(CellVelocities(ens, 0), (Quad{100, 100, 289, -283}));
    EXPECT_EQ(CellPercentGood(ens, 0), (Quad{0, 0, 0, 100}));
    // V3 = V1 + V2 - V4 = -100: x = -0.1, y = 0.5, z = 0.6 / (4 cos 30).
    EXPECT_EQ(CellVelocities(ens, 1), (Quad{500, 100, 173, BAD}));
    EXPECT_EQ(CellPercentGood(ens, 1), (Quad{100, 0, 0, 0}));
    // The error velocity is 1000 / 1.414 = 707, above the limit of 500. It exists only after the
    // transform; before it the fourth value is beam 4's 0, so screening earlier would have passed
    // this cell.
    EXPECT_EQ(CellVelocities(ens, 2), (Quad{BAD, BAD, BAD, BAD}));
    EXPECT_EQ(CellPercentGood(ens, 2), (Quad{0, 100, 0, 0}));
    // Two bad beams leave no solution, so the cell is charged to the third count and not to the
    // error screen.
    EXPECT_EQ(CellPercentGood(ens, 3), (Quad{0, 0, 100, 0}));
    // Bottom at 2900 cm: (2511 - 176 - 400 - 100) / 400 = 4.6.
    for (int b = 4; b < 6; ++b) {
        // Cells 4 and 5 lie below the bottom. Their counts are all zero, which separates them from
        // cell 3 above, where the beams themselves were bad.
        EXPECT_EQ(CellVelocities(ens, b), (Quad{BAD, BAD, BAD, BAD}));
        EXPECT_EQ(CellPercentGood(ens, b), (Quad{0, 0, 0, 0}));
    }
    // The complete run also converts the bottom track. The factory's bottom velocities of 100,
    // 200, 300 and 400 give the same result as cell 0.
    EXPECT_EQ(BottomVelocities(ens), (Quad{100, 100, 289, -283}));
}

TEST_F(TransformTest, WithoutEarthTransformOnlyBeamPercentGoodIsKept)
{
    opts.XformToEarth = FALSE;
    opts.PRErrScreenEnable = TRUE;
    // Beam 4's value of 400 would exceed this limit if it were taken for an error velocity, so
    // unchanged cells show that the screen does not run on beam data.
    opts.PRErrorVelThreshold = 1;
    EnsembleFactory f(Layout());
    f.BinVelocities(0, 100, BAD, 300, 400);
    CEns ens;
    f.BuildInto(ens);
    // A heading of 45 degrees would mix the components if any rotation were applied, so the
    // unchanged values below cannot come from a neutral matrix.
    Setup(ens, 0, 0, 45);
    xf.TransformSets(ens);
    EXPECT_EQ(CellVelocities(ens, 0), (Quad{100, BAD, 300, 400}));
    // One value per beam, with 0 for the bad second beam, as set by the beam percent-good step.
    EXPECT_EQ(CellPercentGood(ens, 0), (Quad{100, 0, 100, 100}));
    EXPECT_EQ(CellVelocities(ens, 1), (Quad{DefaultVelocity(1, 0), DefaultVelocity(1, 1), DefaultVelocity(1, 2),
                                            DefaultVelocity(1, 3)}));
    EXPECT_EQ(BottomVelocities(ens), (Quad{100, 200, 300, 400}));
}

} // namespace
