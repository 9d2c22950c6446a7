#pragma once
// Beam-to-earth transformation of one ensemble, in place: the angle
// corrections and matrices set up once per ensemble, and the steps applied
// to each profile set and to the bottom track (fish screen, bin mapping,
// beam to earth with three-beam solutions, error- and vertical-velocity
// screens, percent-good bookkeeping, cells below the bottom).
//
// The transformation stage owns one CTransform for the run: the sines and
// cosines of an angle that is unavailable in an ensemble stay those of the
// last ensemble in which it was available (sine 0, cosine 1 before that).
// The steps change the ensemble's bytes but not its checksum: the caller
// writes the coordinate byte and then rewrites mark and checksum.

#include "app/processing/Matrix.h"
#include "core/BottomTrack.h"
#include "core/Ens.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"

class COptions;

// The set a per-set step works on.
constexpr BOOL XFORM_BROAD_BAND = TRUE;
constexpr BOOL XFORM_NARROW_BAND = FALSE;

// Sensor-configuration codes (bits 4-5 of the system configuration): how
// the tilt sensors' pitch and heading relate to the instrument's axes.
constexpr BYTE SENSOR_CONFIG_MASK = 0x30;
constexpr BYTE SENSOR_CONFIG_PITCH_CORRECTED = 0x00;
constexpr BYTE SENSOR_CONFIG_AS_MEASURED = 0x10;
constexpr BYTE SENSOR_CONFIG_HEADING_CORRECTED = 0x20;
// Orientation (bit 7) and beam pattern (bit 3) of the system configuration.
constexpr BYTE XFORM_UP_LOOKING = 0x80;
constexpr BYTE XFORM_DOWN_LOOKING = 0x00;
constexpr BYTE XFORM_CONVEX = 0x08;
constexpr BYTE XFORM_CONCAVE = 0x00;

// Profiling modes whose first cell lies behind the blank without the
// transmit lag.
constexpr BYTE PROFILING_MODE_5 = 5;
constexpr BYTE PROFILING_MODE_8 = 8;
constexpr BYTE PROFILING_MODE_11 = 11;

// The angles the stage chose for one ensemble, in degrees, as the
// transformation uses them: tilts in the instrument's frame, the rotation
// heading (with the alignment for a vessel-referenced source).
struct XformAngles {
    double pitch = 0.0;
    double roll = 0.0;
    double heading = 0.0;
    bool pitchAvailable = false;
    bool rollAvailable = false;
    bool headingAvailable = false;
};

// Rotation of pitch and roll about the vertical by the heading alignment
// EA, between the ship's frame and the instrument's (degrees in and out).
void VesselTiltsToInstrument(double pitch, double roll, double ea, double& outPitch, double& outRoll);
void InstrumentTiltsToVessel(double pitch, double roll, double ea, double& outPitch, double& outRoll);

// Binds the leader and profile of a set: the first data types when the
// fixed leader 0x0000 is of the set's band (profiling mode 10 is the narrow
// band), else the second ones when 0x0001 is; false when neither is.
bool SelectProfileSet(CEns& ens, BOOL broadBand, CFixedLeader& leader, CProfile& profile);

// Marks the set's cells below the shortest bottom-track range bad (velocity
// of beams 0 to min(beams, 4) - 1 and percent good), with the beam angle in
// degrees. Nothing is marked without a nonzero range; a zero cell length
// cannot place the bottom, so then every cell is marked.
void MarkCellsBelowBottom(CEns& ens, BOOL broadBand, double beamAngleDegrees);

class CTransform {
public:
    // The options are read at every step, without a lock.
    explicit CTransform(const COptions& options);

    // Sensor-configuration corrections, beam angle, orientation and
    // pattern signs, bin-mapping terms, B and M. The instrument's own
    // beam-to-instrument matrix (16 values, row-major) replaces the
    // standard one when given. A non-finite angle counts as unavailable.
    void SetupTransform(CEns& ens, const XformAngles& angles, const double* instrumentMatrix = nullptr);

    // Every step in its order, as the options select; after SetupTransform.
    void TransformSets(CEns& ens);

    // The steps, each skipped for a set that is absent or lacks the data
    // types it needs.
    void ScreenFish(CEns& ens, BOOL broadBand);
    void MapBins(CEns& ens, BOOL broadBand);
    void BeamToEarth(CEns& ens, BOOL broadBand, BOOL allow3Beam);
    void TransformBottomTrack(CEns& ens, BOOL allow3Beam);
    void TransformRefLayer(CEns& ens, BOOL allow3Beam);
    void ScreenErrorVelocity(CEns& ens, BOOL broadBand);
    void ScreenVerticalVelocity(CEns& ens, BOOL broadBand);
    void SetBeamPercentGood(CEns& ens, BOOL broadBand);
    void MarkBadBelowBottom(CEns& ens, BOOL broadBand);

    // The state of the last SetupTransform.
    const CMatrix& GetBeamToInstrument() const { return m_B; }
    const CMatrix& GetInstrumentToEarth() const { return m_M; }
    // +1 or -1 for beams 0 to 3.
    int GetSignFactor(int beam) const { return (beam >= 0 && beam < PROFILE_BEAMS) ? m_nSign[beam] : 0; }
    // The beam angle as chosen (degrees) and as used (radians, negated for a
    // concave transducer).
    double GetBeamAngleDegrees() const { return m_dBeamAngleDegrees; }
    double GetTheta() const { return m_dTheta; }
    BYTE GetSensorConfig() const { return m_nSensorConfig; }
    BYTE GetOrientation() const { return m_nOrientation; }
    BYTE GetBeamPattern() const { return m_nBeamPattern; }
    double GetBinMapTerm(int i) const { return (i >= 1 && i <= 3) ? m_dTerm[i - 1] : 0.0; }
    // Radians, after the corrections (roll includes the half turn of an
    // up-looking instrument); an unavailable angle keeps its last value.
    double GetPitch() const { return m_dPitch; }
    double GetRoll() const { return m_dRoll; }
    double GetHeading() const { return m_dHeading; }

private:
    // One profile set bound for the steps.
    struct Set {
        BOOL broadBand = TRUE;
        bool present = false;
        CFixedLeader leader;
        CProfile profile;
    };
    static bool Bind(CEns& ens, BOOL broadBand, Set& set);
    void ScreenFish(Set& set, CBottomTrack& bt);
    void MapBins(Set& set);
    void BeamToEarth(Set& set, BOOL allow3Beam);
    void TransformBottomVector(CBottomTrack& bt, BOOL allow3Beam, bool refLayer);
    void ScreenErrorVelocity(Set& set, CBottomTrack& bt);
    void ScreenVerticalVelocity(Set& set, CBottomTrack& bt);
    void SetBeamPercentGood(Set& set);

    struct SinCos {
        double s = 0.0;
        double c = 1.0;
        void Of(double radians);
    };
    // B x v / 1000 and M x (x, y, z): east, north, up and error in mm/s;
    // false when a value is not finite or falls outside 16 bits.
    bool Solve(const SHORT v[4], bool threeBeam, SHORT out[4]) const;

    const COptions& m_options;

    // Of the angles as chosen (the corrections use these) and as used.
    SinCos m_chosenPitch, m_chosenRoll, m_chosenHeading;
    SinCos m_pitchSC, m_rollSC, m_headingSC, m_thetaSC;
    double m_dPitch = 0.0;
    double m_dRoll = 0.0;
    double m_dHeading = 0.0;
    double m_dBeamAngleDegrees = 0.0;
    double m_dTheta = 0.0;
    BYTE m_nSensorConfig = SENSOR_CONFIG_PITCH_CORRECTED;
    BYTE m_nOrientation = XFORM_DOWN_LOOKING;
    BYTE m_nBeamPattern = XFORM_CONVEX;
    int m_nSign[PROFILE_BEAMS] = {1, -1, -1, 1};
    double m_dTerm[3] = {0.0, 0.0, 1.0};
    CMatrix m_B;
    CMatrix m_M;
    // Row-major copies of B and M for the per-cell products.
    double m_b[16] = {};
    double m_m[9] = {};
};
