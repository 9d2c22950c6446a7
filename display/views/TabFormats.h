#pragma once
// The number formats the tables and the profile list share: depths and
// velocities in the display units with the decimals their unit factor
// calls for, and the texts of clock times, positions and the built-in test
// word. Also the range to the bottom estimated from a vertical-beam echo.

#include "platform/TextFormat.h"
#include "platform/Types.h"

#include <string>

// Depths held in centimetres and velocities held in mm/s, shown in a
// velocity unit (0 mm/s, 1 m/s, 2 knots, 3 ft/s) and a depth unit (0 m,
// 1 cm, 2 ft, 3 fathom).
class TabUnits {
public:
    TabUnits(int velocityUnit, int depthUnit);

    double DepthFactor() const { return m_dDepthFactor; }
    int DepthDecimals() const { return m_nDepthDecimals; }
    double VelocityFactor() const { return m_dVelFactor; }
    int VelocityDecimals() const { return m_nVelDecimals; }
    const std::string& DepthLabel() const { return m_strDepthLabel; }
    const std::string& VelocityLabel() const { return m_strVelLabel; }

    // The depth format: fixed point with the unit's decimals and a
    // trailing space ("7.00 " for 700 cm in metres).
    std::string Depth(double cm) const;
    // The same followed by the depth label ("7.00 m").
    std::string DepthWithLabel(double cm) const;
    std::string Velocity(double mmPerSecond) const;
    std::string VelocityWithLabel(double mmPerSecond) const;

private:
    double m_dDepthFactor;
    int m_nDepthDecimals;
    double m_dVelFactor;
    int m_nVelDecimals;
    std::string m_strDepthLabel;
    std::string m_strVelLabel;
};

// "Jan" to "Dec" for months 1 to 12; null for any other.
const char* MonthAbbreviation(int month);

// The text of the variable leader's built-in test word.
std::string BuiltInTestText(WORD word);

// A time of day as seconds, shown on a 12-hour clock ("%2d:%02d:%02d A.M.");
// whole seconds, taken modulo one day.
std::string TwelveHourClockText(double seconds);

// Degrees as "%3d %02d %02d" with the hemisphere letter: `positive` for
// values of 0 and above, `negative` below (the seconds are rounded, so 60
// can appear).
std::string PositionText(double degrees, char positive, char negative);

// Minutes, seconds and hundredths ("%02d:%02d.%02d") of a time in seconds,
// rounded to hundredths first.
std::string MinutesSecondsText(double seconds);

// The largest number of cells the vertical-range estimate looks at.
constexpr int VERTICAL_RANGE_MAX_CELLS = 256;
constexpr double VERTICAL_RANGE_NONE = -32768.0;

// The range to the bottom (metres) from a vertical-beam echo amplitude
// profile: the peak of a filter as wide as the pulse, refined within its
// cell. `pulse`, `cellSize` and `firstCell` are in metres. Only the first
// VERTICAL_RANGE_MAX_CELLS cells count. VERTICAL_RANGE_NONE without data or
// without a clear peak.
double EstimateVerticalRange(const BYTE* amplitudes, int cells, double pulse, double cellSize, double firstCell);
