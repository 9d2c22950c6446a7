#pragma once
// What the data sets use of their chart beyond the base chart: the line
// legend, which keeps the names and pens of their lines, the stick legend,
// which formats stick magnitudes, and the rule of a missing value.

#include "platform/Types.h"

#include <cmath>
#include <string>
#include <vector>

namespace Plotra {

// Kinds of line in the line legend.
constexpr int LINE_KIND_TRACK = 0;
constexpr int LINE_KIND_STICK = 1;

class _ILineLegend {
public:
    // Replaces the lines of one kind and data set: `count` names, and pens
    // from the colours and widths (null: 1). Stick lines with showOneStick
    // share one pen: a count of 0 makes it from colors[0] and widths[0], any
    // other count keeps it.
    virtual void SetLines(int count, const char* const* names, const COLORREF* colors, const int* widths, int kind,
                          int dataSet, bool showOneStick) = 0;
    // The legend's own list, which follows later changes.
    virtual const std::vector<std::string>* GetNames(int kind, int dataSet) = 0;
    // The stick line shown when only one is.
    virtual int GetSelectedLine(int dataSet) = 0;
    virtual bool IsShowOneStick(int dataSet) = 0;

protected:
    ~_ILineLegend() = default;
};

class _IStickLegend {
public:
    // `value` scaled by the legend's multiplier, with `precision` digits (the
    // legend's own format when outside 0 to 9), a blank and the units.
    virtual std::string& FormatMagnitude(double value, std::string& out, int precision) = 0;

protected:
    ~_IStickLegend() = default;
};

// A value is missing when it equals the chart's bad value; a NaN is never a
// value either.
inline bool IsBadValue(double value, double badValue) { return value == badValue || std::isnan(value); }

} // namespace Plotra
