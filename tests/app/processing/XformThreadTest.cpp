// The transformation stage on single ensembles: where heading and tilts come
// from, what the leaders get back, the coordinate byte and the ensembles
// that pass through.

#include "app/processing/XformThread.h"

#include "core/NavBlock.h"
#include "core/Profile.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeRunDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace testsupport;

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
// Nav-block angles that binary angles hold exactly.
constexpr double NAV_HEADING = 45.0;
// 45 is 360/8, 5.625 is 360/64 and 2.8125 is 360/128. Each is a power-of-two part of the circle,
// so the conversion to a binary angle and back loses nothing and the cases can compare to 1e-9.
constexpr double NAV_PITCH = 5.625;
constexpr double NAV_ROLL = -2.8125;
// The factory's variable leader: heading 90.00, pitch 1.50, roll -2.50.
constexpr double LEADER_HEADING = 90.0;
constexpr double LEADER_PITCH = 1.5;
constexpr double LEADER_ROLL = -2.5;
// Offsets in bytes from the start of a leader as find_data_type returns it. EA, bias and heading
// are 16-bit words in hundredths of a degree; the sensor bits and the firmware number are single
// bytes.
constexpr int FL_SENSORS = 31;
constexpr int FL_CPU = 2;
constexpr int FL_EA = 26;
constexpr int FL_BIAS = 28;
constexpr int VL_HEADING = 18;

NavBlock Nav(WORD validity, WORD mask)
{
    NavBlock b = DefaultNavBlock();
    b.validity = validity;
    b.sourceMask = mask;
    b.heading = DegreesToBinaryAngle(NAV_HEADING);
    // The tilt fields are signed: roll -2.8125 has to be stored as a negative number and not as
    // the same angle near 357.
    b.pitch = static_cast<SHORT>(DegreesToBinaryAngle(NAV_PITCH));
    b.roll = static_cast<SHORT>(DegreesToBinaryAngle(NAV_ROLL));
    return b;
}

// A stage on a fake document, used without its thread.
struct Stage {
    FakeRunDocument doc;
    COptions& o = doc.GetOptions();
    CXformThread xf;

    Stage()
    {
        // Attach takes the place of Create: the stage gets its document but no thread, and the
        // tests call its methods one at a time on their own thread.
        xf.Attach(&doc);
        o.ManualHeading = 123.45;
        // The backup values differ from the primary ones so that a case can tell which was read. A
        // fixed backup heading, for example, must give 123.45 and not 200.
        o.BackupManualHeading = 200.0;
        o.ManualPitch = 3.0;
        o.ManualRoll = -4.0;
        o.BackupManualPitch = 9.0;
        o.BackupManualRoll = 9.0;
    }

    double RotationHeading() const { return xf.GetTransform()->GetHeading() / DEG; }
    double RotationPitch() const { return xf.GetTransform()->GetPitch() / DEG; }
    double RotationRoll() const { return xf.GetTransform()->GetRoll() / DEG; }
};

// Reads the low byte first and returns a signed number. A heading above 327.67 comes out negative,
// so the callers cast it back to WORD: 35500 is read as -30036. The ensemble must contain the data
// type.
SHORT Word16(CEns& ens, WORD id, int offset)
{
    const BYTE* p = ens.find_data_type(id);
    return static_cast<SHORT>(p[offset] | (p[offset + 1] << 8));
}

BYTE Byte8(CEns& ens, WORD id, int offset)
{
    return ens.find_data_type(id)[offset];
}

SHORT Hundredths(double degrees)
{
    return static_cast<SHORT>(std::lround(degrees * 100.0));
}

} // namespace

TEST(XformSourceCodesTest, VesselReferenceAndInstrumentBiasFollowTheSourceTables)
{
    // Codes 0 to 11 of the heading table, then two codes outside it.
    const bool vesselHeading[] = {false, true, true, true, true, true, true, true, true, true, false, true};
    // The index is the code. The compass (0) and PKVID (ADCP data) (10) give the heading of the
    // instrument; the other codes of the table, the fixed heading (4) included, give the ship's.
    for (int code = 0; code <= 11; ++code)
        EXPECT_EQ(IsVesselHeadingSource(code), vesselHeading[code]) << code;
    EXPECT_FALSE(IsVesselHeadingSource(-1));
    EXPECT_FALSE(IsVesselHeadingSource(12));

    // Differs from the headings in a way that is easy to miss: fixed tilts (2) belong to the
    // instrument, while a fixed heading belongs to the ship.
    const bool vesselTilts[] = {false, true, false, true, true, true, true, true, false, true, true};
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(IsVesselTiltSource(code), vesselTilts[code]) << code;
    EXPECT_FALSE(IsVesselTiltSource(11));

    // The second argument is the firmware number. The compass adds the bias even with 23; the gyro
    // does not with 23 but does with 50. The sources in the loop below do not add it with 50
    // either.
    EXPECT_TRUE(AddsInstrumentHeadingBias(HEADING_ADCP_COMPASS, 23));
    EXPECT_TRUE(AddsInstrumentHeadingBias(HEADING_GYRO, 50));
    EXPECT_FALSE(AddsInstrumentHeadingBias(HEADING_GYRO, 23));
    for (int code : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, -1})
        EXPECT_FALSE(AddsInstrumentHeadingBias(code, 50)) << code;
}

// The primary pass returns false when its source has nothing, so that the backup can be tried. The
// backup pass returns true in every case here, as no further source follows it. When no heading is
// available the value handed out is 0.
TEST(XformSourceSelectionTest, HeadingComesFromTheSourceOfTheCodeAndTheNavigationBits)
{
    constexpr int KEEP = 77; // code passed in, to see whether it is replaced
    struct Case {
        const char* name;
        int primary;
        bool backupEnabled;
        int backup;
        bool nav;
        WORD validity;
        WORD mask;
        BOOL askBackup;
        bool stop;
        bool available;
        double heading;
        // The code handed out is that of the source asked for, even if it has no heading. KEEP
        // survives when the backup is switched off.
        int code;
    };
    const WORD valid = NAV_VALID_HEADING;
    const WORD primary = NAV_MASK_PRIMARY;
    // The source bits must fit the pass. A primary pass refuses data that the navigation block
    // took from the backup source, and a backup pass refuses data from the primary one.
    const WORD fromBackup = NAV_MASK_BACKUP_HEADING;
    const Case cases[] = {
        {"compass", 0, false, 0, false, 0, 0, FALSE, true, true, LEADER_HEADING, 0},
        {"gyro", 8, false, 0, false, 0, 0, FALSE, true, true, LEADER_HEADING, 8},
        {"fixed", 4, false, 0, false, 0, 0, FALSE, true, true, 123.45, 4},
        {"HDT from the primary", 1, false, 0, true, valid, primary, FALSE, true, true, NAV_HEADING, 1},
        {"PASHR,AT2 from the primary", 7, false, 0, true, valid, primary, FALSE, true, true, NAV_HEADING, 7},
        {"CUSTOM from the primary", 11, false, 0, true, valid, primary, FALSE, true, true, NAV_HEADING, 11},
        {"PKVID (ADCP data) from the primary", 10, false, 0, true, valid, primary, FALSE, true, true, NAV_HEADING,
         10},
        {"HDT taken from the backup source", 1, true, 2, true, valid, fromBackup, FALSE, false, false, 0, 1},
        {"HDT not valid", 1, true, 2, true, 0, primary, FALSE, false, false, 0, 1},
        {"HDT without a navigation block", 1, true, 2, false, 0, 0, FALSE, false, false, 0, 1},
        {"code above the table", 12, true, 2, true, valid, primary, FALSE, false, false, 0, 12},
        {"negative code", -1, true, 2, true, valid, primary, FALSE, false, false, 0, -1},
        {"backup switched off", 1, false, 2, true, valid, fromBackup, TRUE, true, false, 0, KEEP},
        {"backup HDG from the backup source", 1, true, 2, true, valid, fromBackup, TRUE, true, true, NAV_HEADING, 2},
        {"backup HDG but the primary source", 1, true, 2, true, valid, primary, TRUE, true, false, 0, 2},
        {"backup fixed uses the primary value", 4, true, 4, false, 0, 0, TRUE, true, true, 123.45, 4},
        {"backup compass", 1, true, 0, false, 0, 0, TRUE, true, true, LEADER_HEADING, 0},
        {"backup code above the table", 1, true, 13, true, valid, fromBackup, TRUE, true, false, 0, 13},
    };
    for (const Case& c : cases) {
        Stage s;
        s.o.HeadingSource = c.primary;
        s.o.EnableBackupHeadingSource = c.backupEnabled;
        s.o.BackupHeadingSource = c.backup;
        EnsembleFactory f;
        if (c.nav)
            f.Nav(Nav(c.validity, c.mask));
        CEns ens;
        f.BuildInto(ens);
        s.xf.BindEnsemble(ens);
        double heading = -1.0;
        // Starting from the opposite of the expected value makes the case fail if the method
        // leaves the flag unset.
        bool available = !c.available;
        int code = KEEP;
        EXPECT_EQ(s.xf.SelectHeading(c.askBackup, heading, available, code), c.stop) << c.name;
        EXPECT_EQ(available, c.available) << c.name;
        EXPECT_NEAR(heading, c.heading, 1e-9) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST(XformSourceSelectionTest, TiltsComeFromTheSourceOfTheCodeTheSensorBitsAndTheNavigationBits)
{
    struct Case {
        const char* name;
        int primary;
        bool backupEnabled;
        int backup;
        // 0x08 tells that the pitch sensor is there and 0x04 the roll sensor, so 0x0C is both. The
        // bits count for the instrument's sensor (code 0) but not for the gyro (code 6).
        BYTE sensors;
        bool nav;
        WORD mask;
        BOOL askBackup;
        // True for the sensor without bits although the backup is enabled and both tilts are
        // missing: the answer of the sensor is final. A navigation source without data returns
        // false and lets the backup try.
        bool stop;
        bool havePitch;
        bool haveRoll;
        double pitch;
        double roll;
    };
    const WORD primary = NAV_MASK_PRIMARY;
    const WORD fromBackup = NAV_MASK_BACKUP_TILTS;
    const Case cases[] = {
        {"sensor with both bits", 0, false, 0, 0x0C, false, 0, FALSE, true, true, true, LEADER_PITCH, LEADER_ROLL},
        {"sensor with the pitch bit", 0, false, 0, 0x08, false, 0, FALSE, true, true, false, LEADER_PITCH, 0},
        {"sensor with the roll bit", 0, false, 0, 0x04, false, 0, FALSE, true, false, true, 0, LEADER_ROLL},
        {"sensor without bits", 0, true, 1, 0x00, false, 0, FALSE, true, false, false, 0, 0},
        {"gyro ignores the sensor bits", 6, false, 0, 0x00, false, 0, FALSE, true, true, true, LEADER_PITCH,
         LEADER_ROLL},
        {"fixed", 2, false, 0, 0, false, 0, FALSE, true, true, true, 3.0, -4.0},
        {"PASHR from the primary", 3, false, 0, 0, true, primary, FALSE, true, true, true, NAV_PITCH, NAV_ROLL},
        {"CUSTOM from the primary", 10, false, 0, 0, true, primary, FALSE, true, true, true, NAV_PITCH, NAV_ROLL},
        {"PPLAR taken from the backup source", 9, true, 1, 0, true, fromBackup, FALSE, false, false, false, 0, 0},
        {"PKVID without a navigation block", 1, true, 3, 0, false, 0, FALSE, false, false, false, 0, 0},
        {"code above the table", 11, true, 1, 0, true, primary, FALSE, false, false, false, 0, 0},
        {"backup switched off", 1, false, 3, 0, true, fromBackup, TRUE, true, false, false, 0, 0},
        {"backup PASHR from the backup source", 1, true, 3, 0, true, fromBackup, TRUE, true, true, true, NAV_PITCH,
         NAV_ROLL},
        {"backup PASHR but the primary source", 1, true, 3, 0, true, primary, TRUE, true, false, false, 0, 0},
        {"backup fixed uses the primary values", 1, true, 2, 0, false, 0, TRUE, true, true, true, 3.0, -4.0},
    };
    for (const Case& c : cases) {
        Stage s;
        s.o.TiltSource = c.primary;
        s.o.EnableBackupTiltSource = c.backupEnabled;
        s.o.BackupTiltSource = c.backup;
        EnsembleFactory f;
        f.SetByte(DT_FIXED_LEADER, FL_SENSORS, c.sensors);
        if (c.nav)
            f.Nav(Nav(NAV_VALID_TILTS, c.mask));
        CEns ens;
        f.BuildInto(ens);
        s.xf.BindEnsemble(ens);
        double pitch = -1.0, roll = -1.0;
        bool havePitch = !c.havePitch, haveRoll = !c.haveRoll;
        int code = -5;
        EXPECT_EQ(s.xf.SelectTilts(c.askBackup, pitch, roll, havePitch, haveRoll, code), c.stop) << c.name;
        EXPECT_EQ(havePitch, c.havePitch) << c.name;
        EXPECT_EQ(haveRoll, c.haveRoll) << c.name;
        EXPECT_NEAR(pitch, c.pitch, 1e-9) << c.name;
        EXPECT_NEAR(roll, c.roll, 1e-9) << c.name;
    }
}

// EV is added to the selected heading H. For a ship source the leader gets H + EV and the rotation
// H + EV + EA: HDT gives 45 + 1.5 = 46.50 and 56.5. For an instrument source the leader gets H +
// EV - EA and the rotation H + EV: the compass gives 90 + 1.5 - 10 = 81.50 and 91.5.
TEST(XformLeaderTest, HeadingLeadersGetTheShipsHeadingAndTheRotationTheInstruments)
{
    struct Case {
        const char* name;
        int source;
        bool backupEnabled;
        int backup;
        WORD navMask;
        BYTE cpu;
        double leaderHeading; // of the incoming variable leader
        double ev;
        double backupEv;
        WORD expectHeading; // hundredths
        // The EV that was used, plus the 2.00 already in the leader where
        // AddsInstrumentHeadingBias holds: 150 + 200 = 350 for the compass, 150 for HDT and -200
        // for the backup with its EV of -2.00.
        SHORT expectBias;
        // Not brought back into one turn, unlike the leader's heading: 123.45 + 236.55 + 10 stays
        // 370 here, while the leader wraps 360 to 0.
        double expectRotation;
    };
    // Every case: EA 10.00 and heading bias 2.00 in the fixed leader.
    const Case cases[] = {
        {"compass takes EA off the leader and adds the bias", 0, false, 0, 0, 50, 90.0, 1.5, 0, 8150, 350, 91.5},
        {"compass below EA wraps up", 0, false, 0, 0, 50, 5.0, 0, 0, 35500, 200, 5.0},
        {"gyro of firmware 23 adds no bias", 8, false, 0, 0, 23, 90.0, 1.5, 0, 9150, 150, 101.5},
        {"gyro of other firmware adds the bias", 8, false, 0, 0, 50, 90.0, 1.5, 0, 9150, 350, 101.5},
        {"HDT from the primary", 1, false, 0, NAV_MASK_PRIMARY, 50, 90.0, 1.5, 0, 4650, 150, 56.5},
        {"HDG from the backup with its EV", 1, true, 2, NAV_MASK_BACKUP_HEADING, 50, 90.0, 1.5, -2.0, 4300, -200,
         53.0},
        {"PKVID (ADCP data) is the instrument's", 10, false, 0, NAV_MASK_PRIMARY, 50, 90.0, 0, 0, 3500, 0, 45.0},
        {"fixed heading wraps into a turn", 4, false, 0, 0, 50, 90.0, 236.55, 0, 0, 23655, 370.0},
    };
    for (const Case& c : cases) {
        Stage s;
        s.o.HeadingSource = c.source;
        s.o.EnableBackupHeadingSource = c.backupEnabled;
        s.o.BackupHeadingSource = c.backup;
        s.o.MagneticOffsetEV = c.ev;
        s.o.BackupMagneticOffsetEV = c.backupEv;
        EnsembleOptions eo;
        eo.secondSet = true;
        EnsembleFactory f(eo);
        for (WORD fl : {DT_FIXED_LEADER, DT_FIXED_LEADER_2}) {
            f.SetWord(fl, FL_EA, 1000).SetWord(fl, FL_BIAS, 200).SetByte(fl, FL_CPU, c.cpu);
        }
        for (WORD vl : {DT_VARIABLE_LEADER, DT_VARIABLE_LEADER_2}) {
            f.SetWord(vl, VL_HEADING, static_cast<WORD>(Hundredths(c.leaderHeading)));
            f.SetByte(vl, 31, 7).SetByte(vl, 32, 8).SetByte(vl, 33, 9);
        }
        f.Nav(Nav(NAV_VALID_HEADING, c.navMask));
        CEns ens;
        f.BuildInto(ens);
        s.xf.TransformEnsemble(ens);
        ASSERT_TRUE(ens.is_valid()) << c.name;
        for (WORD vl : {DT_VARIABLE_LEADER, DT_VARIABLE_LEADER_2}) {
            EXPECT_EQ(static_cast<WORD>(Word16(ens, vl, VL_HEADING)), c.expectHeading) << c.name;
            for (int spread : {31, 32, 33})
                EXPECT_EQ(Byte8(ens, vl, spread), 0) << c.name << " spread " << spread;
        }
        for (WORD fl : {DT_FIXED_LEADER, DT_FIXED_LEADER_2}) {
            EXPECT_EQ(Word16(ens, fl, FL_BIAS), c.expectBias) << c.name;
            EXPECT_EQ(Word16(ens, fl, FL_EA), 1000) << c.name; // a collection keeps EA
        }
        EXPECT_NEAR(s.RotationHeading(), c.expectRotation, 1e-9) << c.name;
    }
}

TEST(XformLeaderTest, WithoutAHeadingTheLeaderGetsZeroAndTheRotationKeepsTheLastHeading)
{
    // One Stage serves the three ensembles, since the heading kept from one to the next lives in
    // its transformation.
    Stage s;
    s.o.HeadingSource = HEADING_HDT;
    EnsembleOptions eo;
    eo.systemConfig = 0x020A; // 30 degrees, convex, down-looking
    EnsembleFactory f(eo);
    f.SetWord(DT_FIXED_LEADER, FL_EA, 1000);
    CEns ens;
    f.BuildInto(ens);
    s.xf.TransformEnsemble(ens);
    EXPECT_EQ(Word16(ens, DT_VARIABLE_LEADER, VL_HEADING), 0);
    // The leader holds an EA of 10.00, yet the rotation stays at its initial 0: without a heading
    // the EA is not applied either.
    EXPECT_NEAR(s.RotationHeading(), 0.0, 1e-12); // none available yet

    f.Nav(Nav(NAV_VALID_HEADING, NAV_MASK_PRIMARY));
    f.BuildInto(ens);
    s.xf.TransformEnsemble(ens);
    EXPECT_EQ(Word16(ens, DT_VARIABLE_LEADER, VL_HEADING), 4500);
    EXPECT_NEAR(s.RotationHeading(), 55.0, 1e-9);

    f.Nav(Nav(0, NAV_MASK_PRIMARY));
    f.BuildInto(ens);
    s.xf.TransformEnsemble(ens);
    EXPECT_EQ(Word16(ens, DT_VARIABLE_LEADER, VL_HEADING), 0);
    EXPECT_NEAR(s.RotationHeading(), 55.0, 1e-9);
    // The earth velocities still turn by the last heading: cell 0 is
    // (100, 200, 300, 400) mm/s, (-100, 100) east and north at heading 0.
    CProfile p;
    ens >> p;
    // -57.36 + 81.92 gives 24.56, so 25 mm/s east; the next line gives 139.27, so 139 mm/s north.
    EXPECT_EQ(p.m_velocity.GetVelocity(0, 0), std::lround(-100 * std::cos(55 * DEG) + 100 * std::sin(55 * DEG)));
    EXPECT_EQ(p.m_velocity.GetVelocity(0, 1), std::lround(100 * std::sin(55 * DEG) + 100 * std::cos(55 * DEG)));
}

TEST(XformLeaderTest, TiltLeadersGetTheShipsTiltsAndTheTransformationTheInstruments)
{
    constexpr double EA = 30.0, EJ = 0.2, EI = -0.3;
    struct Case {
        const char* name;
        int source;
        double pitch; // as selected
        double roll;
        bool vessel;
    };
    const Case cases[] = {
        {"instrument sensor", TILT_ADCP_SENSOR, LEADER_PITCH, LEADER_ROLL, false},
        {"fixed tilts", TILT_FIXED, 3.0, -4.0, false},
        {"PKVID (ADCP data)", TILT_PKVID_ADCP, NAV_PITCH, NAV_ROLL, false},
        {"PASHR", TILT_PASHR, NAV_PITCH, NAV_ROLL, true},
        {"gyro", TILT_GYRO, LEADER_PITCH, LEADER_ROLL, true},
    };
    for (const Case& c : cases) {
        Stage s;
        s.o.TiltSource = c.source;
        s.o.TiltAlignmentPitchCorr = EJ;
        s.o.TiltAlignmentRollCorr = EI;
        s.o.SensorConfigSrc = 1; // the tilts as measured, no correction
        EnsembleFactory f;
        f.SetWord(DT_FIXED_LEADER, FL_EA, static_cast<WORD>(Hundredths(EA)));
        f.SetByte(DT_FIXED_LEADER, FL_SENSORS, 0x0C);
        f.SetByte(DT_VARIABLE_LEADER, 32, 5).SetByte(DT_VARIABLE_LEADER, 33, 6);
        f.Nav(Nav(NAV_VALID_TILTS, NAV_MASK_PRIMARY));
        CEns ens;
        f.BuildInto(ens);
        s.xf.TransformEnsemble(ens);

        double xformPitch, xformRoll, leaderPitch, leaderRoll;
        // The two ways mirror each other. Ship tilts lose the corrections first and are then
        // turned into the instrument's axes: PASHR enters the turn with 5.625 - 0.2 = 5.425 and
        // -2.8125 + 0.3 = -2.5125. Instrument tilts go into the transformation as they are; for
        // the leader they are turned first and corrected afterwards. The order counts because the
        // corrections apply in the ship's axes.
        if (c.vessel) {
            VesselTiltsToInstrument(c.pitch - EJ, c.roll - EI, EA, xformPitch, xformRoll);
            leaderPitch = c.pitch;
            leaderRoll = c.roll;
        } else {
            xformPitch = c.pitch;
            xformRoll = c.roll;
            InstrumentTiltsToVessel(c.pitch, c.roll, EA, leaderPitch, leaderRoll);
            leaderPitch += EJ;
            leaderRoll += EI;
        }
        EXPECT_NEAR(s.RotationPitch(), xformPitch, 1e-9) << c.name;
        EXPECT_NEAR(s.RotationRoll(), xformRoll, 1e-9) << c.name;
        EXPECT_EQ(Word16(ens, DT_VARIABLE_LEADER, 20), Hundredths(leaderPitch)) << c.name;
        EXPECT_EQ(Word16(ens, DT_VARIABLE_LEADER, 22), Hundredths(leaderRoll)) << c.name;
        EXPECT_EQ(Byte8(ens, DT_VARIABLE_LEADER, 32), 0) << c.name;
        EXPECT_EQ(Byte8(ens, DT_VARIABLE_LEADER, 33), 0) << c.name;
    }
}

TEST(XformLeaderTest, AMissingTiltZeroesTheLeadersAndKeepsItsLastValueInTheTransformation)
{
    Stage s;
    s.o.TiltSource = TILT_FIXED;
    s.o.SensorConfigSrc = 1;
    EnsembleFactory f;
    CEns ens;
    f.BuildInto(ens);
    s.xf.TransformEnsemble(ens);
    EXPECT_NEAR(s.RotationPitch(), 3.0, 1e-9);
    EXPECT_NEAR(s.RotationRoll(), -4.0, 1e-9);

    // The sensor has roll only: the roll is available (and used as 0), the
    // pitch is not.
    s.o.TiltSource = TILT_ADCP_SENSOR;
    f.SetByte(DT_FIXED_LEADER, FL_SENSORS, 0x04);
    f.BuildInto(ens);
    s.xf.TransformEnsemble(ens);
    // One missing tilt is enough to zero both words of the leader, while the transformation
    // decides for each axis: pitch keeps the 3 of the ensemble before and roll takes the 0.
    EXPECT_EQ(Word16(ens, DT_VARIABLE_LEADER, 20), 0);
    EXPECT_EQ(Word16(ens, DT_VARIABLE_LEADER, 22), 0);
    EXPECT_NEAR(s.RotationPitch(), 3.0, 1e-9);
    EXPECT_NEAR(s.RotationRoll(), 0.0, 1e-12);
}

TEST(XformLeaderTest, OnlyReprocessingWithTheOptionReplacesTheAlignmentOfTheLeaders)
{
    struct Case {
        bool reprocess;
        BOOL fromOptions;
        SHORT expectEa;
    };
    // Both conditions are needed. A run that is not reprocessing keeps the EA that came with the
    // data even if the option is set, and reprocessing keeps it if the option is not set.
    for (const Case& c : {Case{true, TRUE, 1234}, Case{false, TRUE, 1000}, Case{true, FALSE, 1000}}) {
        Stage s;
        s.doc.m_bReprocess = c.reprocess;
        s.o.EAOptionSource = c.fromOptions;
        s.o.AlignmentOffsetEA = 12.34;
        s.o.HeadingSource = HEADING_FIXED;
        s.o.ManualHeading = 100.0;
        EnsembleOptions eo;
        eo.secondSet = true;
        EnsembleFactory f(eo);
        f.SetWord(DT_FIXED_LEADER, FL_EA, 1000).SetWord(DT_FIXED_LEADER_2, FL_EA, 1000);
        CEns ens;
        f.BuildInto(ens);
        s.xf.TransformEnsemble(ens);
        for (WORD fl : {DT_FIXED_LEADER, DT_FIXED_LEADER_2})
            EXPECT_EQ(Word16(ens, fl, FL_EA), c.expectEa) << c.reprocess << c.fromOptions;
        EXPECT_NEAR(s.RotationHeading(), 100.0 + c.expectEa / 100.0, 1e-9);
    }
}

TEST(XformEnsembleTest, CoordinateByteTellsWhatRan)
{
    struct Case {
        BOOL binMap;
        BOOL toEarth;
        BOOL threeBeam;
        // The byte the second leader came with. Its bit 0x40 survives and ends up in both leaders:
        // 0x40 + 0x1F = 0x5F.
        BYTE secondIncoming;
        // Put together from 0x01 for bin mapping, 0x02 for three-beam solutions, 0x04 for the
        // tilts and 0x18 for earth. Earth without the first two gives 0x04 + 0x18 = 0x1C; bin
        // mapping without earth gives 0x01 + 0x04 = 0x05.
        BYTE expect;
    };
    const Case cases[] = {
        {TRUE, TRUE, TRUE, 0x00, 0x1F},  {FALSE, TRUE, FALSE, 0x00, 0x1C}, {TRUE, FALSE, FALSE, 0x00, 0x05},
        {FALSE, FALSE, TRUE, 0x00, 0x06}, {TRUE, TRUE, TRUE, 0x40, 0x5F},
    };
    for (const Case& c : cases) {
        Stage s;
        s.o.BinMap = c.binMap;
        s.o.XformToEarth = c.toEarth;
        s.o.Allow3Beam = c.threeBeam;
        EnsembleOptions eo;
        eo.secondSet = true;
        EnsembleFactory f(eo);
        f.SetByte(DT_FIXED_LEADER_2, 25, c.secondIncoming);
        CEns ens;
        f.BuildInto(ens);
        s.xf.TransformEnsemble(ens);
        ASSERT_TRUE(ens.is_valid());
        EXPECT_EQ(Byte8(ens, DT_FIXED_LEADER, 25), c.expect);
        EXPECT_EQ(Byte8(ens, DT_FIXED_LEADER_2, 25), c.expect);
    }
}

TEST(XformEnsembleTest, EnsemblesNotInBeamCoordinatesPassThroughWithOnlyAZeroPercentGoodAdded)
{
    // The last value checks that a further bit beside the coordinate bits does not make the
    // ensemble look like beam data.
    for (BYTE coord : {COORD_INSTRUMENT, COORD_SHIP, COORD_EARTH, BYTE(COORD_EARTH | COORD_TILTS_USED)}) {
        Stage s;
        s.o.HeadingSource = HEADING_FIXED;
        EnsembleOptions eo;
        eo.coordTransform = coord;
        eo.secondSet = true;
        eo.navBlock = true;

        CEns withPercentGood;
        EnsembleFactory(eo).BuildInto(withPercentGood);
        const Bytes before(withPercentGood.buffer(), withPercentGood.buffer() + withPercentGood.length());
        s.xf.TransformEnsemble(withPercentGood);
        EXPECT_EQ(Bytes(withPercentGood.buffer(), withPercentGood.buffer() + withPercentGood.length()), before)
            << int(coord);

        eo.percentGood = false;
        EnsembleFactory without(eo);
        CEns ens;
        without.BuildInto(ens);
        s.xf.TransformEnsemble(ens);
        // Added only after the input was built, so that the factory now describes the expected
        // result: four zero bytes per bin for each set, behind the data types already there.
        without.Add(DT_PERCENT_GOOD, Bytes(4 * eo.bins, 0)).Add(DT_PERCENT_GOOD_2, Bytes(4 * eo.secondSetBins, 0));
        EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), without.Build()) << int(coord);
    }
}

TEST(XformEnsembleTest, BeamEnsembleWithoutPercentGoodGetsOneAndIsTransformed)
{
    Stage s;
    s.o.HeadingSource = HEADING_FIXED;
    s.o.ManualHeading = 0.0;
    s.o.TiltSource = TILT_FIXED;
    s.o.ManualPitch = 0.0;
    s.o.ManualRoll = 0.0;
    EnsembleOptions eo;
    eo.percentGood = false;
    eo.systemConfig = 0x020A; // 30 degrees, convex, down-looking
    EnsembleFactory f(eo);
    f.BinVelocities(0, 100, 200, 300, 400);
    CEns ens;
    f.BuildInto(ens);
    s.xf.TransformEnsemble(ens);
    ASSERT_TRUE(ens.is_valid());
    ASSERT_EQ(ens.data_type_size(DT_PERCENT_GOOD), 2 + 4 * eo.bins);
    CProfile p;
    ens >> p;
    // With heading and tilts at 0 the instrument's x and y are east and north: 100 - 200 = -100
    // and 400 - 300 = 100. Up and error do not depend on the heading.
    const int velocity[4] = {-100, 100, 289, -283};
    const int percentGood[4] = {0, 0, 0, 100};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.m_velocity.GetVelocity(0, k), velocity[k]) << k;
        EXPECT_EQ(p.m_percentGood.GetValue(0, k), percentGood[k]) << k;
    }
}

TEST(XformEnsembleTest, EnsembleWithoutLeadersOfEitherSetIsLeftAlone)
{
    Stage s;
    EnsembleFactory f;
    // Percent good is removed as well, so that an addition would show: the stage has to look for
    // the leaders before it changes the ensemble.
    f.Remove(DT_VARIABLE_LEADER).Remove(DT_PERCENT_GOOD);
    CEns ens;
    f.BuildInto(ens);
    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    s.xf.TransformEnsemble(ens);
    EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before);
}

TEST(XformEnsembleTest, ASecondSetAloneIsTransformedAsTheSameSetSentFirst)
{
    // The inner loop sends the same set through a fresh stage twice, first as the first set and
    // then as the second set with no first one. The second pass must not depend on anything of a
    // first set, such as its leaders or its number of bins.
    for (BYTE mode : {BYTE{1}, BYTE{10}}) {
        std::vector<DataType> transformed[2];
        for (int lone = 0; lone < 2; ++lone) {
            Stage s;
            // Compass and sensor take the angles from the leaders, so a lone second set has to
            // supply them from its own.
            s.o.HeadingSource = HEADING_ADCP_COMPASS;
            s.o.TiltSource = TILT_ADCP_SENSOR;
            s.o.BinMap = TRUE;
            s.o.XformToEarth = TRUE;
            s.o.Allow3Beam = TRUE;
            EnsembleOptions eo;
            eo.bins = eo.secondSetBins = 6;
            eo.profilingMode = eo.secondSetProfilingMode = mode;
            eo.firstSet = lone == 0;
            eo.percentGood = false;
            EnsembleFactory f(eo);
            // The velocities change from bin to bin, so that a mix-up of bins shows: bin 0 has
            // 100, -200, 300 and 40, bin 5 has 150, -195, 200 and 40.
            for (int bin = 0; bin < eo.bins; ++bin)
                f.BinVelocities(bin, SHORT(100 + 10 * bin), SHORT(-200 + bin), SHORT(300 - 20 * bin), SHORT(40), lone);
            f.Velocity(3, 2, BAD_VELOCITY, lone);
            CEns ens;
            f.BuildInto(ens);
            s.xf.TransformEnsemble(ens);
            ASSERT_TRUE(ens.is_valid());
            transformed[lone] = DataTypesOf(ens);
        }
        // The two sets carry different ids, so the first result is relabelled before the
        // comparison. Data types are compared because the raw buffers, with ids and checksum in
        // them, could not match.
        EXPECT_EQ(AsSecondSet(transformed[0]), transformed[1]) << int(mode);
    }
}
