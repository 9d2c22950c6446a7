/*
 * Converts between display units and picks scale steps from constant tables and ascending rows
 * built on first use. Each quantity has a unit table, which supplies factors, default scales and
 * label IDs, and a set of step rows; the same unit index selects an entry in both, so their order
 * must match the enum in the header. The derived classes pass their rows to CUnit, whose stepping
 * methods work on any row, and answer the unit queries through the table templates. The free
 * functions at the end need no object.
 */
#include "core/Unit.h"

#include "core/Constants.h"
#include "platform/StringTable.h"

#include <cmath>

namespace {

// The factor says how many of this unit make one base unit, the one whose factor is 1. The default
// scale is expressed in the unit itself: 100 m and 10000 cm are the same depth.
struct UnitEntry {
    double factor; // per base unit
    double defaultScale;
    UINT labelId;
};

constexpr UnitEntry DEPTH_UNITS[] = {
    {1.0, 100.0, IDS_UNIT_M},
    {100.0, 10000.0, IDS_UNIT_CM},
    {3.28083989502, 200.0, IDS_UNIT_FT},
    {0.54680664917, 100.0, IDS_UNIT_FATHOM},
};

// The base is the kilometre. Degrees default to 1/60, one arc minute, which is also a value in
// DegreeRow.
constexpr UnitEntry DISTANCE_UNITS[] = {
    {1.0, 1.0, IDS_UNIT_KM},
    {1000.0, 1000.0, IDS_UNIT_M},
    {3280.83989502, 2000.0, IDS_UNIT_FT},
    {0.621371192239, 1.0, IDS_UNIT_MI},
    {0.00899793947186, 1.0 / 60.0, IDS_UNIT_DEG},
};

constexpr UnitEntry VELOCITY_UNITS[] = {
    {1000.0, 1000.0, IDS_UNIT_MM_S},
    {1.0, 1.0, IDS_UNIT_M_S},
    {1.94384449246, 2.0, IDS_UNIT_KNOTS},
    {3.28083989501, 5.0, IDS_UNIT_FT_S},
};

// N is deduced from the array, so the bounds check follows the table when entries are added. The
// null result lets the three helpers below choose their own fallback.
template <size_t N>
const UnitEntry* Entry(const UnitEntry (&table)[N], int unit)
{
    return (unit >= 0 && unit < static_cast<int>(N)) ? &table[unit] : nullptr;
}

template <size_t N>
double Factor(const UnitEntry (&table)[N], int unit)
{
    const UnitEntry* e = Entry(table, unit);
    return e ? e->factor : 1.0;
}

template <size_t N>
double DefaultScale(const UnitEntry (&table)[N], int unit)
{
    const UnitEntry* e = Entry(table, unit);
    return e ? e->defaultScale : 1.0;
}

template <size_t N>
void Label(const UnitEntry (&table)[N], int unit, std::string& label)
{
    const UnitEntry* e = Entry(table, unit);
    label = e ? LoadStringText(e->labelId) : std::string();
}

// mantissa x 10^exponent, formed so that it equals the decimal literal:
// an integer product, or a division by an exact power of ten.
double Decimal(int mantissa, int exponent)
{
    // Powers of ten up to 10^22 are exact in a double, so only the final operation rounds.
    // Multiplying by an inexact 0.01 could miss the literal; 2 / 100 gives exactly the double
    // written as 0.02.
    double power = 1.0;
    for (int i = 0; i < std::abs(exponent); ++i)
        power *= 10.0;
    return exponent >= 0 ? mantissa * power : mantissa / power;
}

// The 1-2-5 sequence from 10^firstExponent up to and including `last`.
ScaleRow OneTwoFive(int firstExponent, double last)
{
    ScaleRow row;
    for (int e = firstExponent;; ++e) {
        for (int m : {1, 2, 5}) {
            const double v = Decimal(m, e);
            // The small tolerance keeps `last` itself in the row despite rounding. With last =
            // 20000 the row ends 5000, 10000, 20000, because 50000 is the first value beyond it.
            if (v > last * (1.0 + 1e-9))
                return row;
            row.push_back(v);
        }
    }
}

ScaleRow DegreeRow()
{
    // Seconds, minutes and degrees are appended in that order to keep the row ascending: 45/3600 =
    // 0.0125 lies below 1/60, and 45/60 = 0.75 lies below 1. The step searches depend on this.
    ScaleRow row;
    for (int s : {1, 2, 3, 5, 10, 15, 20, 30, 45})
        row.push_back(s / 3600.0);
    for (int m : {1, 2, 3, 5, 10, 15, 20, 30, 45})
        row.push_back(m / 60.0);
    for (int d : {1, 2, 3, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 360})
        row.push_back(d);
    return row;
}

const std::vector<ScaleRow>& DepthRows()
{
    // Static because CUnit keeps only a span over these rows; they must outlive the unit objects
    // that use them.
    static const std::vector<ScaleRow> rows = {
        OneTwoFive(-2, 20000.0), // m
        OneTwoFive(0, 2000000.0), // cm
        OneTwoFive(-2, 50000.0), // ft
        OneTwoFive(-2, 50000.0), // fathom
    };
    return rows;
}

const std::vector<ScaleRow>& DistanceRows()
{
    static const std::vector<ScaleRow> rows = {
        OneTwoFive(-3, 50000.0),     // km
        OneTwoFive(0, 50000000.0),   // m
        OneTwoFive(0, 500000000.0),  // ft
        OneTwoFive(-4, 50000.0),     // mi
        DegreeRow(),                 // deg
    };
    return rows;
}

const std::vector<ScaleRow>& VelocityRows()
{
    static const std::vector<ScaleRow> rows = [] {
        ScaleRow mm = OneTwoFive(0, 500000.0);
        // The row jumps from 500000 to 10000000.
        mm.push_back(10000000.0);
        return std::vector<ScaleRow>{
            mm,                       // mm/s
            OneTwoFive(-3, 1000.0),   // m/s
            OneTwoFive(-3, 10000.0),  // knots
            OneTwoFive(-3, 10000.0),  // ft/s
        };
    }();
    return rows;
}

bool NearlyEqual(double a, double x)
{
    // Relative to x, except near zero, where a relative tolerance would shrink to nothing and an
    // absolute one is used.
    const double diff = std::fabs(a - x);
    if (std::fabs(x) < 1e-6)
        return diff < 1e-6;
    return diff < 1e-6 * std::fabs(x);
}

} // namespace

const ScaleRow* CUnit::Row(int row) const
{
    // Empty rows count as missing too, so callers may use front() and back() on a non-null result.
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[row].empty())
        return nullptr;
    return &m_rows[row];
}

double CUnit::NextScaleUp(double x, int row) const
{
    const ScaleRow* r = Row(row);
    if (!r)
        return x;
    // Skipping near-equal values makes repeated stepping advance: from 49.99999999 the result is
    // 100, not 50.
    for (double v : *r)
        if (v > x && !NearlyEqual(v, x))
            return v;
    return r->back();
}

double CUnit::NextScaleDown(double x, int row) const
{
    const ScaleRow* r = Row(row);
    if (!r)
        return x;
    // Starts at the first value so that an x at or below it stays within the row. The loop can
    // stop early because the row ascends.
    double below = r->front();
    for (double v : *r) {
        if (v < x && !NearlyEqual(v, x))
            below = v;
        else
            break;
    }
    return below;
}

double CUnit::NearestScale(double x, int row) const
{
    if (!Row(row))
        return x;
    // The upper step is taken from `down`, not from x, so that a step equal to x can be returned.
    // In the metre row, 50 gives down 20 and up 50, hence 50; 70 gives 50 and 100, hence 50.
    const double down = NextScaleDown(x, row);
    const double up = NextScaleUp(down, row);
    return (x - down > up - x) ? up : down;
}

double CUnit::GetRowMin(int row) const
{
    const ScaleRow* r = Row(row) ? Row(row) : Row(0);
    return r ? r->front() : 0.0;
}

double CUnit::GetRowMax(int row) const
{
    const ScaleRow* r = Row(row) ? Row(row) : Row(0);
    return r ? r->back() : 0.0;
}

CUnitDepth::CUnitDepth() : CUnit(DepthRows()) {}

double CUnitDepth::GetDefaultScale(int unit) const
{
    return DefaultScale(DEPTH_UNITS, unit);
}

void CUnitDepth::GetLabel(std::string& label, int unit) const
{
    Label(DEPTH_UNITS, unit, label);
}

double CUnitDepth::GetFactor(int from, int to) const
{
    // Dividing by the source factor goes to the base unit, multiplying by the target factor leaves
    // it. From cm to ft this is 3.2808 / 100, so 250 cm become about 8.2 ft.
    return Factor(DEPTH_UNITS, to) / Factor(DEPTH_UNITS, from);
}

CUnitLatLon::CUnitLatLon() : CUnit(DistanceRows()) {}

double CUnitLatLon::GetDefaultScale(int unit) const
{
    return DefaultScale(DISTANCE_UNITS, unit);
}

void CUnitLatLon::GetLabel(std::string& label, int unit) const
{
    Label(DISTANCE_UNITS, unit, label);
}

double CUnitLatLon::GetDistanceFactor(int from, int to) const
{
    return Factor(DISTANCE_UNITS, to) / Factor(DISTANCE_UNITS, from);
}

CUnitVel::CUnitVel() : CUnit(VelocityRows()) {}

double CUnitVel::GetDefaultScale(int unit) const
{
    return DefaultScale(VELOCITY_UNITS, unit);
}

void CUnitVel::GetLabel(std::string& label, int unit) const
{
    Label(VELOCITY_UNITS, unit, label);
}

double CUnitVel::GetFactor(int from, int to) const
{
    return Factor(VELOCITY_UNITS, to) / Factor(VELOCITY_UNITS, from);
}

double CUnitVel::GetMinScale(int unit) const
{
    // For mm/s the default 1000 steps to 500 and then 200; for knots 2 steps to 1 and then 0.5.
    return NextScaleDown(NextScaleDown(GetDefaultScale(unit), unit), unit);
}

double RoundToQuarterStep(double x, double step)
{
    const double quarter = step / 4.0;
    // A zero, infinite or NaN step has no usable grid, so x is returned unchanged. Otherwise x =
    // 13 with step 10 uses quarters of 2.5: 5.2 rounds to 5, giving 12.5.
    if (!(quarter != 0.0) || !std::isfinite(quarter))
        return x;
    return std::round(x / quarter) * quarter;
}

double QuarterStepBelow(double x, double step)
{
    return x - step / 4.0;
}

int DecimalsForStep(double step)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return 0;
    // Adding 0.5 before floor does the rounding: for 0.02, 1.699 + 0.5 = 2.199 gives 2 decimals.
    return static_cast<int>(std::floor(-std::log10(step) + 0.5));
}

int DepthUnitFromOption(int value)
{
    return (value == DEPTH_UNIT_CM || value == DEPTH_UNIT_FT) ? value : DEPTH_UNIT_M;
}

int VelocityUnitFromOption(int value)
{
    return (value == VEL_UNIT_M_S || value == VEL_UNIT_KNOTS || value == VEL_UNIT_FT_S) ? value : VEL_UNIT_MM_S;
}
