/*
 * Turns stored numbers into the texts the displays show, and estimates a bottom range from an
 * echo. TabUnits looks up its factors, decimals and labels once when built, so that formatting
 * only multiplies and prints; the other functions keep no state between calls. The range estimate
 * makes running sums of the echo, uses them to find the best window, then refines the position
 * within a cell.
 */
#include "display/views/TabFormats.h"

#include "core/Unit.h"

#include <algorithm>
#include <cmath>
#include <vector>

TabUnits::TabUnits(int velocityUnit, int depthUnit)
{
    const CUnitDepth depth;
    const CUnitVel velocity;
    m_dDepthFactor = depth.GetFactor(DEPTH_UNIT_CM, depthUnit);
    // The decimals follow from the size of one stored step in the shown unit: 1 cm is 0.01 m,
    // which gives two.
    m_nDepthDecimals = DecimalsForStep(m_dDepthFactor);
    m_dVelFactor = velocity.GetFactor(VEL_UNIT_MM_S, velocityUnit);
    m_nVelDecimals = DecimalsForStep(m_dVelFactor);
    m_strDepthLabel = depth.GetLabel(depthUnit);
    m_strVelLabel = velocity.GetLabel(velocityUnit);
}

std::string TabUnits::Depth(double cm) const
{
    return FormatText("%.*f ", m_nDepthDecimals, cm * m_dDepthFactor);
}

std::string TabUnits::DepthWithLabel(double cm) const
{
    return Depth(cm) + m_strDepthLabel;
}

std::string TabUnits::Velocity(double mmPerSecond) const
{
    return FormatText("%.*f ", m_nVelDecimals, mmPerSecond * m_dVelFactor);
}

std::string TabUnits::VelocityWithLabel(double mmPerSecond) const
{
    return Velocity(mmPerSecond) + m_strVelLabel;
}

const char* MonthAbbreviation(int month)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? kMonths[month - 1] : nullptr;
}

std::string BuiltInTestText(WORD word)
{
    switch (word) {
    // The whole word is compared, not its single bits, so two set together reach the default: 256
    // + 2048 = 2304.
    case 0:
        return "OK";
    case 256:
        return "DSP";
    case 512:
        return "TRIPLE BOARD";
    case 1024:
        return "XDUCER CONTROL";
    case 2048:
        return "DEMOD 0";
    case 4096:
        return "DEMOD 1";
    case 8192:
        return "DEMOD 2";
    case 16384:
        return "DEMOD 3";
    default:
        return "MULTIPLE ERRS";
    }
}

std::string TwelveHourClockText(double seconds)
{
    constexpr long long DAY = 86400;
    long long s = static_cast<long long>(seconds);
    // The remainder keeps the sign of a negative time, hence the added day: -1 becomes 86399,
    // shown as 11:59:59 P.M.
    s %= DAY;
    if (s < 0)
        s += DAY;
    const int hour = static_cast<int>(s / 3600);
    const int minute = static_cast<int>(s / 60 % 60);
    const int second = static_cast<int>(s % 60);
    const int shown = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    return FormatText("%2d:%02d:%02d %s", shown, minute, second, hour < 12 ? "A.M." : "P.M.");
}

std::string PositionText(double degrees, char positive, char negative)
{
    const double x = std::fabs(degrees);
    const int whole = static_cast<int>(x);
    const double minutesAll = (x - whole) * 60.0;
    const int minutes = static_cast<int>(minutesAll);
    // For example 12.5125 degrees leaves 30.75 minutes, so 30, and 0.75 of a minute gives 45
    // seconds.
    const int seconds = static_cast<int>((minutesAll - minutes) * 60.0 + 0.5);
    return FormatText("%3d %02d %02d %c", whole, minutes, seconds, degrees < 0 ? negative : positive);
}

std::string MinutesSecondsText(double seconds)
{
    // Rounded as a whole, so that 2.996 s is 00:03.00, not 00:02.100.
    const long long hundredths = std::llround(seconds * 100.0);
    return FormatText("%02lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

double EstimateVerticalRange(const BYTE* a, int cells, double pulse, double cellSize, double firstCell)
{
    // The negated comparisons refuse NaN as well as zero and negative sizes.
    if (!a || cells <= 0 || !(pulse > 0) || !(cellSize > 0) || !(firstCell > 0))
        return VERTICAL_RANGE_NONE;
    const int n = std::min(cells, VERTICAL_RANGE_MAX_CELLS);
    // Half the pulse length in cells.
    const double halfPulse = pulse / cellSize * 0.5;
    // The limit is tested before the cast, so a huge quotient is never converted to int. A pulse
    // of 0.5 m in 0.1 m cells gives 2.5, so w is 2.
    const int w = halfPulse >= n ? n : std::max(1, static_cast<int>(halfPulse));

    std::vector<long> c(static_cast<size_t>(n));
    long sum = 0;
    for (int k = 0; k < n; ++k)
        c[static_cast<size_t>(k)] = sum += a[k];

    // The pulse-wide window that stands out most from its two neighbours.
    long best = 0;
    int bestJ = -1;
    // j + 4 * w stays below n, which also keeps e + 1 further down inside the profile. With n <= 4
    // * w nothing is searched and the result is VERTICAL_RANGE_NONE.
    for (int j = 0; j < n - 4 * w; ++j) {
        const auto at = [&c](int k) { return c[static_cast<size_t>(k)]; };
        // Twice the 2w centre cells less all 4w cells, which is the centre minus its flanks. With
        // w = 1, cells 10, 60, 60, 10 give 240 - 140 = 100; a flat echo gives 0.
        const long f = 2 * (at(j + 3 * w) - at(j + w)) - (at(j + 4 * w) - at(j));
        if (f > best) {
            best = f;
            bestJ = j;
        }
    }
    if (bestJ < 0 || best <= 10)
        return VERTICAL_RANGE_NONE;

    const int e = bestJ + 2 * w;
    const double l = a[e - 1];
    const double m = a[e];
    const double r = a[e + 1];
    double shift = 0.0;
    if (l < r) {
        // The peak of two lines of equal and opposite slope through the three cells: 20, 60, 40
        // gives 20 / 80 = 0.25 cell towards the larger neighbour. A result outside its half falls
        // back to the cell itself.
        shift = m == l ? 0.0 : (r - l) / (2.0 * (m - l));
        if (shift < 0.0 || shift > 1.0)
            shift = 0.0;
    } else {
        shift = m == r ? 0.0 : (r - l) / (2.0 * (m - r));
        if (shift < -1.0 || shift > 0.0)
            shift = 0.0;
    }
    return (e + shift) * cellSize + firstCell;
}
