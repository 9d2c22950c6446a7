#pragma once
// The blocks of the chart settings stream as plain records, read and
// written apart from the components that hold them, so that a stream is
// checked whole before a component takes any of it. Little-endian, no
// padding, each block opened by its DWORD version. The stream comes from
// outside the library: a block whose values a chart would refuse (a range
// that is reversed or not finite, a direction other than +1 or -1, more
// than 1000 or fewer than 0 ticks, a format other than "%.Nf") fails to
// load and changes nothing; blocks read before it keep what they read.
// No window code here, so that the stream can be fuzzed on its own.

#include "platform/Stream.h"
#include "platform/Types.h"
#include "platform/ui/DC.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Plotra {

constexpr DWORD kChartSettingsVersion = 3;
constexpr DWORD kSettingsBlockVersion = 1;

// SettingsFlags: what the stream holds besides the appearance; other bits
// are stored and passed on.
constexpr DWORD SETTINGS_AXIS_RANGES = 0x1;
constexpr DWORD SETTINGS_AXIS_DIRECTIONS = 0x2;
constexpr DWORD SETTINGS_LEGEND_RANGE = 0x4;
constexpr DWORD SETTINGS_LEGEND_USE_DATA = 0x8;

// The most sections or minor ticks a loaded axis may have.
constexpr int kMaxLoadedTicks = 1000;
// Characters of a face name, without its terminator.
constexpr int kFaceNameChars = LF_FACESIZE - 1;

constexpr COLORREF kDefaultColor = 0xFFFFFFFF;

// A version DWORD; loading fails on any other value than `version`.
bool SaveVersion(IStream* stream, DWORD version = kSettingsBlockVersion);
bool LoadVersion(IStream* stream, DWORD version = kSettingsBlockVersion);

// The chart's own fields before the component blocks.
struct ChartHeader {
    DWORD flags = 0;
    bool toolbarVisible = false;
};
bool SaveChartHeader(IStream* stream, const ChartHeader& header);
bool LoadChartHeader(IStream* stream, ChartHeader& header);

// The component data block: the background colour.
bool SaveComponentBlock(IStream* stream, COLORREF background);
bool LoadComponentBlock(IStream* stream, COLORREF& background);

// The font block: the logical font (lfHeight in tenths of a point) and the
// text colour. A loaded face name is cut to 31 characters; a height beyond
// kMaxFontSize either way fails the block, since text that big would push
// every layout sum past the int range.
constexpr LONG kMaxFontSize = 7200;
bool IsValidFontSize(LONG tenths);
// Escapement and orientation, in tenths of a degree, within a full turn
// either way; a block with another angle fails.
constexpr LONG kFullTurn = 3600;
bool IsValidFontAngle(LONG tenths);
struct FontBlock {
    LOGFONT logFont;
    COLORREF color = kDefaultColor;
};
bool SaveFontBlock(IStream* stream, const FontBlock& font);
bool LoadFontBlock(IStream* stream, FontBlock& font);

// The text data block of every text component and legend.
struct TextDataBlock {
    COLORREF background = kDefaultColor;
    FontBlock font;
    bool visible = true;
};
bool SaveTextDataBlock(IStream* stream, const TextDataBlock& text);
bool LoadTextDataBlock(IStream* stream, TextDataBlock& text);

// A values text's number format: "%.Nf" with N from 0 to 9.
std::string PrecisionFormat(int digits);
// N of such a format, or -1 for any other text.
int FormatPrecision(std::string_view format);
// `value` written with such a format (none for any other: no decimals),
// with a decimal point whatever the locale.
void FormatFixed(double value, std::string_view format, std::string& text);
// The values text's block after its text data block.
bool SaveFormatBlock(IStream* stream, std::string_view format);
bool LoadFormatBlock(IStream* stream, std::string& format);

// An axis's block: the range only with SETTINGS_AXIS_RANGES, the direction
// only with SETTINGS_AXIS_DIRECTIONS; the fields not in the stream are left
// as they are on loading.
struct AxisBlock {
    double min = 0.0;
    double max = 100.0;
    LONG direction = 1;
    double origin = 50.0;
    LONG sections = 4;
    LONG minorTicks = 8;
};
bool SaveAxisBlock(IStream* stream, DWORD flags, const AxisBlock& axis);
bool LoadAxisBlock(IStream* stream, DWORD flags, AxisBlock& axis);

// A range an axis takes: ordered, with both limits and the width finite.
bool IsValidRange(double min, double max);

// The plot area's block before the blocks of its axes.
struct PlotAreaBlock {
    COLORREF background = kDefaultColor;
    COLORREF originLineColor = 0;
    COLORREF gridColor = kDefaultColor;
    bool originLines = true;
    bool grid = true;
    LONG gridStyle = 0;
    LONG aspectMethod = 0;
};
bool SavePlotAreaBlock(IStream* stream, const PlotAreaBlock& plot);
bool LoadPlotAreaBlock(IStream* stream, PlotAreaBlock& plot);

// The line legend's block after its text data block: per data set the
// pens (colour, width) of its track lines, then of its stick lines, then
// its selected stick line. A loaded list has the pens the block counts,
// whatever the legend has now (a host may load before it sets its data
// sets), at most kMaxLoadedPens; widths are brought to 0 to 9 and the
// selected line to the data set's stick names (`stickNames`), or to the
// pens' limit while there are none.
struct LinePen {
    COLORREF color = 0;
    int width = 1;
};
struct LineLegendBlock {
    // [data set][kind]
    std::array<std::array<std::vector<LinePen>, 2>, 2> pens;
    std::array<int, 2> selected{};
};
constexpr int kMaxLineWidth = 9;
constexpr DWORD kMaxLoadedPens = 1000;
bool SaveLineLegendBlock(IStream* stream, const LineLegendBlock& legend);
// Where a loaded block goes, each part as soon as it is read: a list
// begins (its pens are to be replaced by those that follow), a pen, a data
// set's selected line.
struct LineLegendReader {
    std::function<void(size_t set, size_t kind)> beginList;
    std::function<void(size_t set, size_t kind, const LinePen& pen)> pen;
    std::function<void(size_t set, int line)> selected;
};
// Stops with false at the first failed read (or a count above the limit,
// refused before its list begins); what was handed over stays.
bool LoadLineLegendBlock(IStream* stream, const std::array<size_t, 2>& stickNames, const LineLegendReader& reader);

// The stick block of a stick legend: the scale, which must be one a stick
// takes (finite and not zero).
bool IsValidStickScale(double scale);
bool SaveStickBlock(IStream* stream, double scale);
bool LoadStickBlock(IStream* stream, double& scale);

} // namespace Plotra
