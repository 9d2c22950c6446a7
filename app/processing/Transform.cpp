/*
 * Converts the beam velocities of both profile sets and of the bottom track into earth velocities,
 * in place, and applies the enabled screens. SetupTransform must run first for an ensemble: it
 * leaves the beam angle, tilt terms, signs and matrices in members that later steps read.
 * TransformSets then binds both sets and the bottom track once and runs fish screening, bin
 * mapping, transformation, velocity screens and bottom marking in that order, as far as the
 * options ask for them. Angles absent from an ensemble keep the values of an earlier one.
 */
#include "app/processing/Transform.h"

#include "core/BottomTrack.h"
#include "core/Rounding.h"
#include "options/Options.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

// Rounding can push a sine slightly past 1, for which asin would return NaN.
double ClampedAsin(double x)
{
    return std::asin(std::clamp(x, -1.0, 1.0));
}

// asin(num / den) for the sensor corrections; a degenerate ratio (pitch
// and roll both a quarter turn) leaves the angle alone.
bool CorrectionAngle(double num, double den, double& angle)
{
    const double x = num / den;
    if (!std::isfinite(x))
        return false;
    angle = ClampedAsin(x);
    return true;
}

// A setting whose option source is 0 or 1 (the two fixed values) or 2 (the
// masked bits of the instrument's configuration word, kept as it was when
// the ensemble has no fixed leader); any other source leaves it unchanged.
void ChooseSetting(BYTE& setting, int source, BYTE whenZero, BYTE whenOne, const CFixedLeader* leader, WORD config,
                   WORD mask)
{
    if (source == 0)
        setting = whenZero;
    else if (source == 1)
        setting = whenOne;
    else if (source == 2 && leader)
        setting = static_cast<BYTE>(config & mask);
}

BYTE ClampByte(int value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

// m/s into mm/s, rounded; false when the value cannot be stored, so that
// neither a wrapped value nor the bad marker is written.
bool ToVelocity(double metresPerSecond, SHORT& out)
{
    const double mm = metresPerSecond * 1000.0;
    // Written as a negated test so that NaN fails too. 32767.4 still passes and rounds to 32767,
    // while -32768, the bad marker, cannot come out.
    if (!(std::fabs(mm) < 32767.5))
        return false;
    out = static_cast<SHORT>(RoundHalfAway(mm));
    return true;
}

// The missing beam of a three-beam solution, in mm/s, limited to the 16-bit
// range short of the bad marker instead of wrapping.
SHORT MissingBeam(const SHORT v[4], int bad)
{
    // With the standard matrix the error velocity is zero when beams 1 and 2 add up to the same as
    // beams 3 and 4, and the missing value is chosen to make it so. With beam 1 missing and the
    // others 100, 250 and 50 it is 250 + 50 - 100 = 200.
    int sum = 0;
    switch (bad) {
    case 0:
        sum = v[2] + v[3] - v[1];
        break;
    case 1:
        sum = v[2] + v[3] - v[0];
        break;
    case 2:
        sum = v[0] + v[1] - v[3];
        break;
    default:
        sum = v[0] + v[1] - v[2];
        break;
    }
    return static_cast<SHORT>(std::clamp(sum, -32767, 32767));
}

// bad ends as the last bad beam, or -1 when there is none. It names the one missing beam only when
// the result is 3, which is when callers use it.
int CountGood(const SHORT v[4], int& bad)
{
    int good = 0;
    bad = -1;
    for (int k = 0; k < 4; ++k) {
        if (is_bad_value(v[k]))
            bad = k;
        else
            ++good;
    }
    return good;
}

} // namespace

// Angles are in degrees, and ea is the turn between the two frames. With ea 90, a roll of 10 and
// no pitch become a pitch of -10 and no roll. InstrumentTiltsToVessel turns these back.
void VesselTiltsToInstrument(double pitch, double roll, double ea, double& outPitch, double& outRoll)
{
    const double p = pitch * DEG, r = roll * DEG, e = ea * DEG;
    outPitch = ClampedAsin(std::cos(e) * std::sin(p) - std::sin(e) * std::cos(p) * std::sin(r)) / DEG;
    outRoll = std::atan2(std::cos(e) * std::sin(r) * std::cos(p) + std::sin(e) * std::sin(p),
                         std::cos(r) * std::cos(p)) /
              DEG;
}

void InstrumentTiltsToVessel(double pitch, double roll, double ea, double& outPitch, double& outRoll)
{
    const double p = pitch * DEG, r = roll * DEG, e = ea * DEG;
    const double tanP = std::cos(p) == 0.0 ? 0.0 : std::tan(p);
    outPitch = ClampedAsin(std::cos(e) * std::sin(p) + std::sin(e) * std::cos(p) * std::sin(r)) / DEG;
    outRoll = std::atan2(std::cos(e) * std::sin(r) - std::sin(e) * tanP, std::cos(r)) / DEG;
}

bool SelectProfileSet(CEns& ens, BOOL broadBand, CFixedLeader& leader, CProfile& profile)
{
    auto matches = [&](const CFixedLeader& fl) { return fl.IsPresent() && fl.IsNarrowBand() != (broadBand != 0); };
    // Either band can be in the first or the second set, so each leader is asked for its band. On
    // false the profile is cleared but leader holds whatever was read last, so callers go by the
    // result.
    for (BOOL first : {TRUE, FALSE}) {
        leader = CFixedLeader(first);
        ens >> leader;
        if (matches(leader)) {
            profile.SelectSet(first);
            ens >> profile;
            return true;
        }
    }
    profile.Clear();
    return false;
}

void MarkCellsBelowBottom(CEns& ens, BOOL broadBand, double beamAngleDegrees)
{
    CFixedLeader leader;
    CProfile profile;
    CBottomTrack bt;
    if (!SelectProfileSet(ens, broadBand, leader, profile) || !profile.m_velocity.IsPresent())
        return;
    ens >> bt;
    if (!bt.IsPresent())
        return;
    const int beams = std::min<int>(leader.GetBeamCount(), PROFILE_BEAMS);
    DWORD range = BT_RANGE_NEVER_SHORTEST;
    bool found = false;
    // Takes the shortest range among the beams that have one; a 0 would otherwise win the minimum.
    // When no beam has a range, no cell is marked.
    for (int k = 0; k < beams; ++k) {
        const DWORD r = bt.GetRange(k);
        if (r != 0) {
            found = true;
            range = std::min(range, r);
        }
    }
    if (!found)
        return;
    const int cells = profile.GetBinCount();
    int first = 0;
    const BYTE mode = leader.GetProfilingMode();
    double behind = static_cast<double>(leader.GetBlankDistance()) + leader.GetPulseLength();
    if (mode != PROFILING_MODE_5 && mode != PROFILING_MODE_8 && mode != PROFILING_MODE_11)
        behind += leader.GetTransmitLag();
    if (leader.GetBinLength() != 0) {
        // With a beam angle of 20 degrees, range 5000, behind 200 and bin length 100, x is 44.98,
        // so cells 44 and up, counted from 0, are marked. A result of zero or less marks the whole
        // profile. The compare with cells comes before the cast, as an int could not hold a huge
        // x.
        const double x = (std::cos(beamAngleDegrees * DEG) * range - behind) / leader.GetBinLength();
        if (std::isfinite(x) && x > 0.0)
            first = x >= cells ? cells : static_cast<int>(x);
    }
    for (int b = first; b < cells; ++b) {
        if (profile.m_percentGood.IsPresent())
            profile.m_percentGood.ClearBin(b);
        for (int k = 0; k < beams; ++k)
            profile.m_velocity.SetVelocity(b, k, BAD_VELOCITY);
    }
}

void CTransform::SinCos::Of(double radians)
{
    s = std::sin(radians);
    c = std::cos(radians);
}

CTransform::CTransform(const COptions& options) : m_options(options), m_B(4, 4), m_M(3, 3) {}

// Call for each ensemble before the other steps. Angles are in degrees; one that is unavailable or
// not finite leaves the last good one in use. instrumentMatrix, when not null, supplies 16 values
// in place of the standard matrix.
void CTransform::SetupTransform(CEns& ens, const XformAngles& angles, const double* instrumentMatrix)
{
    const bool havePitch = angles.pitchAvailable && std::isfinite(angles.pitch);
    const bool haveRoll = angles.rollAvailable && std::isfinite(angles.roll);
    const bool haveHeading = angles.headingAvailable && std::isfinite(angles.heading);
    double p = havePitch ? angles.pitch * DEG : 0.0;
    double r = haveRoll ? angles.roll * DEG : 0.0;
    double h = haveHeading ? angles.heading * DEG : 0.0;
    if (havePitch)
        m_chosenPitch.Of(p);
    if (haveRoll)
        m_chosenRoll.Of(r);
    if (haveHeading)
        m_chosenHeading.Of(h);

    CFixedLeader broad(TRUE), narrow(FALSE);
    ens >> broad >> narrow;
    const CFixedLeader* leader = broad.IsPresent() ? &broad : (narrow.IsPresent() ? &narrow : nullptr);
    const WORD config = leader ? leader->GetSystemConfig() : 0;

    ChooseSetting(m_nSensorConfig, m_options.SensorConfigSrc, SENSOR_CONFIG_PITCH_CORRECTED, SENSOR_CONFIG_AS_MEASURED,
                  leader, config, SENSOR_CONFIG_MASK);
    // The corrections work on the sines of the angles as chosen, those of
    // the last ensemble that had them for a missing angle.
    const double sP = m_chosenPitch.s, cP = m_chosenPitch.c, sR = m_chosenRoll.s, cR = m_chosenRoll.c;
    // One mode corrects the heading, the other the pitch. A pitch and roll of 10 degrees each give
    // a ratio of 0.0306 here, so the heading grows by about 1.75 degrees.
    if (m_nSensorConfig == SENSOR_CONFIG_HEADING_CORRECTED) {
        double dh;
        if (CorrectionAngle(sR * sP, std::sqrt(cP * cP + (sR * sP) * (sR * sP)), dh))
            h += dh;
    } else if (m_nSensorConfig != SENSOR_CONFIG_AS_MEASURED) {
        // The same 10 and 10 degrees bring the pitch down to about 9.85. The max keeps a rounding
        // error from giving sqrt a negative argument.
        CorrectionAngle(cR * sP, std::sqrt(std::max(0.0, 1.0 - (sR * sP) * (sR * sP))), p);
    }

    if (m_options.BeamAngleSrc != BEAM_ANGLE_FROM_LEADER)
        m_dBeamAngleDegrees = m_options.ManualBeamAngle;
    else if (leader)
        m_dBeamAngleDegrees = leader->GetBeamAngle();

    ChooseSetting(m_nOrientation, m_options.UpDownSource, XFORM_DOWN_LOOKING, XFORM_UP_LOOKING, leader, config,
                  XFORM_UP_LOOKING);
    ChooseSetting(m_nBeamPattern, m_options.ConcavitySource, XFORM_CONVEX, XFORM_CONCAVE, leader, config, XFORM_CONVEX);

    const bool up = m_nOrientation == XFORM_UP_LOOKING;
    const bool convex = m_nBeamPattern == XFORM_CONVEX;
    // Up-looking is treated as a roll of half a turn more. The sine and cosine of the roll both
    // change sign, which is why the mapping terms below take fabs(cr).
    if (up)
        r += std::numbers::pi;
    // Sign factors of beams 1 to 4 by orientation and pattern.
    static constexpr int SIGNS[2][2][PROFILE_BEAMS] = {
        {{-1, 1, 1, -1}, {1, -1, -1, 1}}, // down: concave, convex
        {{-1, 1, -1, 1}, {1, -1, 1, -1}}, // up: concave, convex
    };
    std::copy_n(SIGNS[up ? 1 : 0][convex ? 1 : 0], PROFILE_BEAMS, m_nSign);
    // A concave pattern is a negative angle: the sine turns negative and the cosine stays, so the
    // horizontal and error rows of the standard matrix change sign and the vertical row does not.
    m_dTheta = (convex ? 1.0 : -1.0) * m_dBeamAngleDegrees * DEG;

    if (havePitch) {
        m_dPitch = p;
        m_pitchSC.Of(p);
    }
    if (haveRoll) {
        m_dRoll = r;
        m_rollSC.Of(r);
    }
    if (haveHeading) {
        m_dHeading = h;
        m_headingSC.Of(h);
    }
    m_thetaSC.Of(m_dTheta);

    const double sp = m_pitchSC.s, cp = m_pitchSC.c, sr = m_rollSC.s, cr = m_rollSC.c;
    const double sh = m_headingSC.s, ch = m_headingSC.c;
    // MapBins reads these terms: the first tilts beams 1 and 2, the second beams 3 and 4, and the
    // third is shared by all four.
    if (m_nSensorConfig == SENSOR_CONFIG_HEADING_CORRECTED) {
        m_dTerm[0] = -sr;
        m_dTerm[1] = std::fabs(cr) * sp;
    } else {
        m_dTerm[0] = -(cp * sr);
        m_dTerm[1] = sp;
    }
    m_dTerm[2] = std::fabs(cr) * cp;

    if (instrumentMatrix) {
        m_B.SetValues(instrumentMatrix);
    } else {
        // For a beam angle of 20 degrees a is 1.462, b 0.266 and d 1.034. The rows give two
        // horizontal components, the vertical one and the error velocity, which is the difference
        // of the two pair sums that MissingBeam makes equal.
        const double a = 1.0 / (2.0 * m_thetaSC.s);
        const double b = 1.0 / (4.0 * m_thetaSC.c);
        const double d = 1.0 / (2.0 * std::numbers::sqrt2 * m_thetaSC.s);
        const double standard[16] = {a, -a, 0, 0, 0, 0, -a, a, b, b, b, b, d, d, -d, -d};
        m_B.SetValues(standard);
    }
    // Turns instrument axes into east, north and up, one row each. Level and at heading 90 the
    // first row is 0, 1, 0: the instrument's second axis points east.
    const double rotation[9] = {
        ch * cr + sh * sr * sp,  sh * cp, ch * sr - sh * cr * sp,
        -sh * cr + ch * sr * sp, ch * cp, -(ch * sp * cr + sh * sr),
        -cp * sr,                sp,      cp * cr,
    };
    m_M.SetValues(rotation);
    // Solve reads these plain copies for every cell, so they must follow each change of the
    // matrices.
    m_B.GetValues(m_b);
    m_M.GetValues(m_m);
}

// The earth vector is taken from the unrounded instrument vector; only the
// values that end up in the ensemble must fit its 16-bit fields.
bool CTransform::Solve(const SHORT v[4], bool threeBeam, SHORT out[4]) const
{
    double beam[4];
    for (int k = 0; k < 4; ++k)
        beam[k] = v[k] / 1000.0;
    double inst[4];
    for (int i = 0; i < 4; ++i)
        inst[i] = m_b[4 * i] * beam[0] + m_b[4 * i + 1] * beam[1] + m_b[4 * i + 2] * beam[2] + m_b[4 * i + 3] * beam[3];
    // On false, out may be partly filled; the callers then mark the whole vector bad and do not
    // use it.
    for (int i = 0; i < 3; ++i) {
        const double earth = m_m[3 * i] * inst[0] + m_m[3 * i + 1] * inst[1] + m_m[3 * i + 2] * inst[2];
        if (!ToVelocity(earth, out[i]))
            return false;
    }
    // With a filled-in beam the error velocity of the standard matrix is zero by construction and
    // says nothing about quality, so it is stored as bad.
    if (threeBeam) {
        out[3] = BAD_VELOCITY;
        return true;
    }
    return ToVelocity(inst[3], out[3]);
}

void CTransform::ScreenFish(Set& set, CBottomTrack& bt)
{
    if (!set.present)
        return;
    const BOOL broadBand = set.broadBand;
    CFixedLeader& leader = set.leader;
    CProfile& profile = set.profile;
    const COptions& o = m_options;
    const bool enabled = broadBand ? o.PRFishScreenEnable : o.SecondBandPRFishScreenEnable;
    if (enabled && profile.m_velocity.IsPresent() && profile.m_amplitude.IsPresent()) {
        const BYTE threshold = ClampByte(broadBand ? o.PRFishThreshold : o.SecondBandPRFishThreshold);
        // Zero counts as no threshold applied. With an option of 50, an instrument value of 0 or
        // 60 leads to screening at 50, which is then recorded; 40 is left alone.
        const BYTE instrument = leader.GetFalseTargetThreshold();
        // A threshold the instrument already applied as strictly stays.
        if (instrument == 0 || instrument > threshold) {
            profile.ScreenFish(threshold);
            leader.SetFalseTargetThreshold(threshold);
        }
    }
    // The bottom track is screened in the broad-band pass only, so that going through both sets
    // does not screen it twice.
    if (!broadBand || !bt.IsPresent())
        return;
    if (o.BTFishScreenEnable)
        bt.ScreenRangeOutlier(static_cast<UINT>(std::max(o.BTFishThreshold, 0)));
    if (o.WTFishScreenEnable)
        bt.ScreenRefLayerFish(ClampByte(o.WTFishThreshold));
}

void CTransform::MapBins(Set& set)
{
    CProfile& profile = set.profile;
    if (!set.present || !profile.m_velocity.IsPresent())
        return;
    const int cells = profile.GetBinCount();
    // Source cell of every level and beam, -1 where the level maps outside
    // the profile.
    int source[PROFILE_MAX_BINS][PROFILE_BEAMS];
    const double s = m_thetaSC.s, c = m_thetaSC.c;
    // The ratio leads from a level to its source cell and is 1 without tilt. Down-looking and
    // convex, with a beam angle of 20 and a pitch of 10 degrees, beam 3 gets 1.085 and beam 4 gets
    // 0.954, so level 20 reads their cells 22 and 19.
    for (int i = 0; i < PROFILE_BEAMS; ++i) {
        const double term = i < 2 ? m_dTerm[0] : m_dTerm[1];
        const double ratio = c / (m_nSign[i] * term * s + m_dTerm[2] * c);
        for (int k = 0; k < cells; ++k) {
            // A degenerate ratio (zero or non-finite denominator) maps no
            // cell of the beam.
            const double x = k * ratio;
            long long j = -1;
            if (std::isfinite(x) && std::fabs(x) < 1e6)
                j = RoundHalfAway(x);
            source[k][i] = (j >= 0 && j < cells) ? static_cast<int>(j) : -1;
        }
    }
    // Every part is read whole before any level is written back; the parts
    // share one layout, cell-major with four beams per cell, and a level
    // outside the profile gets `outside` (one value of WIDTH bytes).
    auto remap = [&]<int WIDTH>(BYTE* data, const BYTE (&outside)[WIDTH]) {
        if (!data)
            return;
        BYTE* values = data + 2;
        BYTE original[PROFILE_MAX_BINS * PROFILE_BEAMS * WIDTH];
        std::copy_n(values, cells * PROFILE_BEAMS * WIDTH, original);
        for (int k = 0; k < cells; ++k)
            for (int i = 0; i < PROFILE_BEAMS; ++i) {
                const int j = source[k][i];
                const BYTE* from = j >= 0 ? original + (j * PROFILE_BEAMS + i) * WIDTH : outside;
                BYTE* to = values + (k * PROFILE_BEAMS + i) * WIDTH;
                for (int b = 0; b < WIDTH; ++b)
                    to[b] = from[b];
            }
    };
    // Levels mapped outside must look unmeasured: the bad marker for velocity, low byte first, and
    // 0 for percent good and correlation.
    BYTE badVelocity[2];
    put_le16(badVelocity, BAD_VALUE_16);
    const BYTE zero[1] = {0};
    remap(profile.m_velocity.GetData(), badVelocity);
    remap(profile.m_percentGood.GetData(), zero);
    remap(profile.m_correlation.GetData(), zero);
}

// Works in place and expects beam velocities; a second run on the same set would transform earth
// velocities again.
void CTransform::BeamToEarth(Set& set, BOOL allow3Beam)
{
    CProfile& profile = set.profile;
    if (!set.present || !profile.m_velocity.IsPresent() || !profile.m_percentGood.IsPresent())
        return;
    CProfileVelocity& vel = profile.m_velocity;
    CProfilePercentGood& pg = profile.m_percentGood;
    const int cells = profile.GetBinCount();
    for (int b = 0; b < cells; ++b) {
        SHORT v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = vel.GetVelocity(b, k);
        int bad;
        const int good = CountGood(v, bad);
        // Percent good becomes a record of the outcome: 100 in column 0 for a three-beam solution,
        // in column 2 for fewer than three good beams, in column 3 for four. A refused three-beam
        // solution or a value out of range leaves all columns at 0.
        pg.ClearBin(b);
        if (good < 3) {
            vel.MarkBinBad(b);
            pg.SetValue(b, 2, 100);
            continue;
        }
        const bool threeBeam = good == 3;
        if (threeBeam && !allow3Beam) {
            vel.MarkBinBad(b);
            continue;
        }
        if (threeBeam)
            v[bad] = MissingBeam(v, bad);
        SHORT out[4];
        if (!Solve(v, threeBeam, out)) {
            vel.MarkBinBad(b);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            vel.SetVelocity(b, k, out[k]);
        pg.SetValue(b, threeBeam ? 0 : 3, 100);
    }
}

// Serves both the bottom velocity and the reference layer. It works on a local copy, so the
// ensemble gets either a whole solved vector or one marked bad, never a mixture of beam and earth
// values.
void CTransform::TransformBottomVector(CBottomTrack& bt, BOOL allow3Beam, bool refLayer)
{
    if (!bt.IsPresent())
        return;
    SHORT v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = refLayer ? bt.GetRefVelocity(k) : bt.GetVelocity(k);
    int bad;
    const int good = CountGood(v, bad);
    const bool threeBeam = good == 3;
    if (threeBeam)
        v[bad] = MissingBeam(v, bad);
    SHORT out[4];
    if (good < 3 || (threeBeam && !allow3Beam) || !Solve(v, threeBeam, out)) {
        if (refLayer)
            bt.MarkRefLayerVelocityBad();
        else
            bt.MarkVelocityBad();
        return;
    }
    for (int k = 0; k < 4; ++k) {
        if (refLayer)
            bt.SetRefVelocity(k, out[k]);
        else
            bt.SetVelocity(k, out[k]);
    }
}

void CTransform::TransformBottomTrack(CEns& ens, BOOL allow3Beam)
{
    CBottomTrack bt;
    ens >> bt;
    TransformBottomVector(bt, allow3Beam, false);
}

void CTransform::TransformRefLayer(CEns& ens, BOOL allow3Beam)
{
    CBottomTrack bt;
    ens >> bt;
    TransformBottomVector(bt, allow3Beam, true);
}

// Needs earth velocities, where the fourth component is the error velocity. The options are in
// mm/s: 1500 becomes a limit of 1.5 m/s and goes into the leader as 1500.
void CTransform::ScreenErrorVelocity(Set& set, CBottomTrack& bt)
{
    if (!set.present)
        return;
    const BOOL broadBand = set.broadBand;
    CFixedLeader& leader = set.leader;
    CProfile& profile = set.profile;
    const COptions& o = m_options;
    const bool enabled = broadBand ? o.PRErrScreenEnable : o.SecondBandPRErrScreenEnable;
    if (enabled && profile.m_velocity.IsPresent()) {
        const double limit = (broadBand ? o.PRErrorVelThreshold : o.SecondBandPRErrorVelThreshold) / 1000.0;
        profile.ScreenErrorVelocity(limit);
        leader.SetErrorVelocityMax(static_cast<WORD>(RoundClamped(limit * 1000.0, 0, 0xFFFF)));
    }
    if (!broadBand || !bt.IsPresent())
        return;
    if (o.BTErrScreenEnable) {
        const double limit = o.BTErrorVelThreshold / 1000.0;
        const SHORT instrument = bt.GetErrorVelocityMax();
        // Unlike the profile, the bottom track is screened only when the instrument had no limit
        // or a looser one: with an option of 1500, 2000 is tightened and 1000 stays.
        if (instrument == 0 || instrument / 1000.0 > limit) {
            bt.ScreenErrorVelocity(limit);
            bt.SetErrorVelocityMax(RoundToShort(limit * 1000.0));
        }
    }
    if (o.WTErrScreenEnable)
        bt.ScreenRefLayerErrorVelocity(o.WTErrorVelThreshold / 1000.0);
}

void CTransform::ScreenVerticalVelocity(Set& set, CBottomTrack& bt)
{
    if (!set.present)
        return;
    const BOOL broadBand = set.broadBand;
    CProfile& profile = set.profile;
    const COptions& o = m_options;
    const bool enabled = broadBand ? o.PRVertScreenEnable : o.SecondBandPRVertScreenEnable;
    if (enabled)
        profile.ScreenVerticalVelocity((broadBand ? o.PRVerticalVelThreshold : o.SecondBandPRVerticalVelThreshold) /
                                       1000.0);
    if (!broadBand || !bt.IsPresent())
        return;
    if (o.BTVertScreenEnable)
        bt.ScreenVerticalVelocity(o.BTVerticalVelThreshold / 1000.0);
    if (o.WTVertScreenEnable)
        bt.ScreenRefLayerVerticalVelocity(o.WTVerticalVelThreshold / 1000.0);
}

// For data left in beam coordinates: each column stands for one beam, so velocities lost to fish
// screening or mapping show up here as 0.
void CTransform::SetBeamPercentGood(Set& set)
{
    CProfile& profile = set.profile;
    if (!set.present || !profile.m_velocity.IsPresent() || !profile.m_percentGood.IsPresent())
        return;
    for (int b = 0; b < profile.GetBinCount(); ++b)
        for (int k = 0; k < PROFILE_BEAMS; ++k)
            profile.m_percentGood.SetValue(b, k, is_bad_value(profile.m_velocity.GetVelocity(b, k)) ? 0 : 100);
}

void CTransform::MarkBadBelowBottom(CEns& ens, BOOL broadBand)
{
    MarkCellsBelowBottom(ens, broadBand, m_dBeamAngleDegrees);
}

// When the ensemble has no set of that band, present is false and the steps return without
// changing anything.
bool CTransform::Bind(CEns& ens, BOOL broadBand, Set& set)
{
    set.broadBand = broadBand;
    set.present = SelectProfileSet(ens, broadBand, set.leader, set.profile);
    return set.present;
}

// The public steps bind what they work on; TransformSets binds once for all
// of them, as no step moves the ensemble's bytes.
#define XFORM_SET_STEP(Name)                                                                                           \
    void CTransform::Name(CEns& ens, BOOL broadBand)                                                                   \
    {                                                                                                                  \
        Set set;                                                                                                       \
        CBottomTrack bt;                                                                                               \
        Bind(ens, broadBand, set);                                                                                     \
        ens >> bt;                                                                                                     \
        Name(set, bt);                                                                                                 \
    }
// Each line defines the public overload for an ensemble and a band; the call inside it picks the
// overload of the same name that takes a bound set.
XFORM_SET_STEP(ScreenFish)
XFORM_SET_STEP(ScreenErrorVelocity)
XFORM_SET_STEP(ScreenVerticalVelocity)
#undef XFORM_SET_STEP

void CTransform::MapBins(CEns& ens, BOOL broadBand)
{
    Set set;
    Bind(ens, broadBand, set);
    MapBins(set);
}

void CTransform::BeamToEarth(CEns& ens, BOOL broadBand, BOOL allow3Beam)
{
    Set set;
    Bind(ens, broadBand, set);
    BeamToEarth(set, allow3Beam);
}

void CTransform::SetBeamPercentGood(CEns& ens, BOOL broadBand)
{
    Set set;
    Bind(ens, broadBand, set);
    SetBeamPercentGood(set);
}

void CTransform::TransformSets(CEns& ens)
{
    const COptions& o = m_options;
    Set sets[2];
    Bind(ens, XFORM_BROAD_BAND, sets[0]);
    Bind(ens, XFORM_NARROW_BAND, sets[1]);
    CBottomTrack bt;
    ens >> bt;
    // Fish screening comes before mapping: it needs velocity and amplitude of the same cell, and
    // MapBins moves the velocities but not the amplitudes.
    for (Set& set : sets)
        ScreenFish(set, bt);
    if (o.BinMap)
        for (Set& set : sets)
            MapBins(set);
    if (o.XformToEarth) {
        for (Set& set : sets)
            BeamToEarth(set, o.Allow3Beam);
        if (bt.IsPresent()) {
            TransformBottomVector(bt, o.Allow3Beam, false);
            TransformBottomVector(bt, o.Allow3Beam, true);
        }
        // Both velocity screens need the vertical and error components, which exist only after the
        // transformation.
        for (Set& set : sets)
            ScreenErrorVelocity(set, bt);
        for (Set& set : sets)
            ScreenVerticalVelocity(set, bt);
    } else {
        for (Set& set : sets)
            SetBeamPercentGood(set);
    }
    // Comes last because BeamToEarth writes 100 into column 2 of a bin with too few good beams;
    // marking earlier would leave that figure in the cells below the bottom.
    if (o.PRMarkBadBelowBottom && bt.IsPresent()) {
        MarkBadBelowBottom(ens, XFORM_BROAD_BAND);
        MarkBadBelowBottom(ens, XFORM_NARROW_BAND);
    }
}
