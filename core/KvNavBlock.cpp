/*
 * Moves a navigation block in and out of an ensemble and turns its scaled integers into
 * velocities. Binding an ensemble decodes its block into m_nav and marks the record present;
 * writing encodes m_nav back over a block the ensemble already holds. The setters convert to
 * stored units, while the velocity getters test validity bits first and then convert back to m/s.
 */
#include "core/KvNavBlock.h"

#include "core/Rounding.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double WGS84_A = 6378137.0;
constexpr double WGS84_E2 = 0.0066943799901413165;
// Equals WGS84_A * (1 - WGS84_E2), so the three constants must change together.
constexpr double WGS84_A_1_MINUS_E2 = 6335439.3272928195;

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double DAY_SECONDS = 86400.0;
// Fix times are 1/10000 s of the UTC day.
constexpr double FIX_TIME_UNITS = 10000.0;
// Components read when a reading is not available.
constexpr double NO_VELOCITY = 10000.0;
constexpr double MAX_SPEED_MADE_GOOD = 20.0;

} // namespace

// Computes a(1-e²)/w^1.5, with w * sqrt(w) standing for the power. At the equator w is 1 and the
// result is about 6335439 m per radian.
double MeridianRadius(double latitudeDegrees)
{
    const double s = std::sin(latitudeDegrees * DEG);
    const double w = 1.0 - WGS84_E2 * s * s;
    return WGS84_A_1_MINUS_E2 / (w * std::sqrt(w));
}

double PrimeVerticalRadius(double latitudeDegrees)
{
    const double s = std::sin(latitudeDegrees * DEG);
    return WGS84_A / std::sqrt(1.0 - WGS84_E2 * s * s);
}

CKvNavBlock::CKvNavBlock() : m_bPresent(1)
{
    m_nav.sourceMask = NAV_MASK_PRIMARY;
}

CEns& operator>>(CEns& ens, CKvNavBlock& nav)
{
    // Cleared before the checks, so a failed binding reads as absent. m_nav then keeps its earlier
    // contents, which makes IsPresent() the test to use.
    nav.m_bPresent = 0;
    if (!ens.valid_flag())
        return ens;
    const BYTE* p = ens.get_data_type(DT_NAV_BLOCK);
    if (!p || ens.data_type_size(DT_NAV_BLOCK) < NAV_BLOCK_SIZE)
        return ens;
    nav.m_nav = NavBlock::Read(p);
    nav.m_bPresent = 1;
    return ens;
}

bool CKvNavBlock::WriteToEnsemble(CEns& ens) const
{
    // The data type must already exist at full size, because this replaces a block and does not
    // add one.
    if (!ens.valid_flag() || !ens.get_data_type(DT_NAV_BLOCK) || ens.data_type_size(DT_NAV_BLOCK) < NAV_BLOCK_SIZE)
        return false;
    BYTE bytes[NAV_BLOCK_SIZE];
    m_nav.Write(bytes);
    ens.set_data_type(DT_NAV_BLOCK, bytes, NAV_BLOCK_SIZE);
    return true;
}

void CKvNavBlock::GetFirstFixDate(int& year, int& month, int& day) const
{
    year = m_nav.year;
    month = m_nav.month;
    day = m_nav.day;
}

void CKvNavBlock::SetFirstFixDate(int year, int month, int day)
{
    m_nav.year = static_cast<WORD>(year);
    m_nav.month = static_cast<BYTE>(month);
    m_nav.day = static_cast<BYTE>(day);
}

void CKvNavBlock::SetNavFlags(WORD validity, WORD mask)
{
    m_nav.validity = NavValidityWithSummary(validity);
    m_nav.sourceMask = mask;
}

// Changes the value only; GetSpeedDirMadeGood ignores it until NAV_VALID_MADE_GOOD is set through
// SetNavFlags.
void CKvNavBlock::SetSpeedMadeGood(double metresPerSecond)
{
    m_nav.speedMadeGood = RoundToVelocity(metresPerSecond * 1000.0);
}

void CKvNavBlock::SetNorthMadeGood(double metresPerSecond)
{
    m_nav.northMadeGood = RoundToVelocity(metresPerSecond * 1000.0);
}

void CKvNavBlock::SetEastMadeGood(double metresPerSecond)
{
    m_nav.eastMadeGood = RoundToVelocity(metresPerSecond * 1000.0);
}

void CKvNavBlock::SetDirectionMadeGood(double degrees)
{
    m_nav.directionMadeGood = DegreesToBinaryAngle(degrees);
}

bool CKvNavBlock::DegreesToMetres(double dLat, double dLon, double latitude, double& north, double& east)
{
    north = MeridianRadius(latitude) * DEG * dLat;
    // A degree of longitude shrinks with the cosine of latitude. Wrapping makes a step from 179.9
    // to -179.9 count as 0.2 degrees east, not 359.8 west.
    east = PrimeVerticalRadius(latitude) * std::cos(latitude * DEG) * DEG * WrapLongitudeDifference(dLon);
    return true;
}

bool CKvNavBlock::GetDeltaPosVelocity(double& east, double& north) const
{
    east = 0.0;
    north = 0.0;
    const WORD both = NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX;
    if ((m_nav.validity & both) != both)
        return false;
    const double firstLat = PositionCountsToDegrees(m_nav.firstLatitude);
    const double lastLat = PositionCountsToDegrees(m_nav.lastLatitude);
    const double firstLon = PositionCountsToDegrees(m_nav.firstLongitude);
    const double lastLon = PositionCountsToDegrees(m_nav.lastLongitude);
    double dt = (static_cast<double>(m_nav.lastFixTime) - m_nav.firstFixTime) / FIX_TIME_UNITS;
    // From 23:59:58 (863980000) to 00:00:03 (30000) the raw difference is -86395 s; adding a day
    // gives 5 s.
    if (m_nav.firstFixTime > m_nav.lastFixTime)
        dt += DAY_SECONDS; // the fixes straddle midnight
    // Rejects fixes less than one time count apart, which also keeps dt from being a zero divisor
    // below.
    if (std::trunc(dt * FIX_TIME_UNITS) <= 0.0)
        return false;
    double dNorth, dEast;
    // The mean latitude of the two fixes sets the scale for the whole leg.
    DegreesToMetres(lastLat - firstLat, lastLon - firstLon, (firstLat + lastLat) / 2.0, dNorth, dEast);
    north = dNorth / dt;
    east = dEast / dt;
    return true;
}

bool CKvNavBlock::GetSpeedDirMadeGood(double& east, double& north) const
{
    east = NO_VELOCITY;
    north = NO_VELOCITY;
    if (!(m_nav.validity & NAV_VALID_MADE_GOOD))
        return false;
    const double speed = m_nav.speedMadeGood / 1000.0;
    // The stored SHORT can reach 32.767 m/s, so 20000 mm/s and above is refused here, as are
    // negative speeds.
    if (speed < 0.0 || speed >= MAX_SPEED_MADE_GOOD)
        return false;
    const double direction = BinaryAngleToDegrees(m_nav.directionMadeGood) * DEG;
    // Directions run clockwise from north, so east takes the sine and north the cosine.
    east = std::sin(direction) * speed;
    north = std::cos(direction) * speed;
    return true;
}

bool CKvNavBlock::GetSpeedVelocity(double& east, double& north) const
{
    east = NO_VELOCITY;
    north = NO_VELOCITY;
    if (!(m_nav.validity & NAV_VALID_SPEED))
        return false;
    // The first course wins when both are valid. Without either, the outputs stay at NO_VELOCITY.
    WORD course;
    if (m_nav.validity & NAV_VALID_FIRST_COURSE)
        course = m_nav.firstCourse;
    else if (m_nav.validity & NAV_VALID_SECOND_COURSE)
        course = m_nav.secondCourse;
    else
        return false;
    const double speed = m_nav.shipSpeed / 1000.0;
    const double direction = BinaryAngleToDegrees(course) * DEG;
    east = std::sin(direction) * speed;
    north = std::cos(direction) * speed;
    return true;
}
