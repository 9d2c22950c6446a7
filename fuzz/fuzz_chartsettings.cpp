// Arbitrary bytes as a chart settings stream, read in the block order of a
// chart with one and with two data sets through the charting library's
// block readers (the chart windows themselves need Qt, which the fuzz
// build has not): every read stays inside the stream and ends; every block
// that loads holds only values a chart accepts; and what loaded saves and
// loads back to the same bytes.

#include "fuzz/FuzzChecks.h"
#include "plotra/SettingsBlocks.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using fuzzcheck::Require;
using namespace Plotra;

struct ValuesText {
    TextDataBlock text;
    std::string format = "%.0f";
};

// The blocks of a chart in the order its components save them.
struct Chart {
    ChartHeader header;
    PlotAreaBlock plot;
    std::vector<AxisBlock> axes; // X0 [X1] Y0 [Y1]
    std::vector<ValuesText> values;
    std::vector<TextDataBlock> labels;
    TextDataBlock title;
};

void CheckFont(const FontBlock& font)
{
    Require(std::memchr(font.logFont.lfFaceName, '\0', LF_FACESIZE) != nullptr);
}

void CheckAxis(const AxisBlock& axis, DWORD flags)
{
    if (flags & SETTINGS_AXIS_RANGES)
        Require(IsValidRange(axis.min, axis.max));
    if (flags & SETTINGS_AXIS_DIRECTIONS)
        Require(axis.direction == 1 || axis.direction == -1);
    Require(axis.sections >= 0 && axis.sections <= kMaxLoadedTicks);
    Require(axis.minorTicks >= 0 && axis.minorTicks <= kMaxLoadedTicks);
}

bool LoadValues(IStream* s, ValuesText& v) { return LoadTextDataBlock(s, v.text) && LoadFormatBlock(s, v.format); }

bool SaveValues(IStream* s, const ValuesText& v) { return SaveTextDataBlock(s, v.text) && SaveFormatBlock(s, v.format); }

// The first block that fails ends the load.
bool LoadChart(IStream* s, int dataSets, Chart& c)
{
    c.axes.resize(2 * dataSets);
    c.values.resize(2 * dataSets);
    c.labels.resize(2 * dataSets);
    if (!LoadChartHeader(s, c.header) || !LoadPlotAreaBlock(s, c.plot))
        return false;
    for (AxisBlock& axis : c.axes)
        if (!LoadAxisBlock(s, c.header.flags, axis))
            return false;
    // Data set by data set: its values texts, then its labels.
    for (int ds = 0; ds < dataSets; ++ds)
        if (!LoadValues(s, c.values[2 * ds]) || !LoadValues(s, c.values[2 * ds + 1]) ||
            !LoadTextDataBlock(s, c.labels[2 * ds]) || !LoadTextDataBlock(s, c.labels[2 * ds + 1]))
            return false;
    return LoadTextDataBlock(s, c.title);
}

bool SaveChart(IStream* s, int dataSets, const Chart& c)
{
    bool ok = SaveChartHeader(s, c.header) && SavePlotAreaBlock(s, c.plot);
    for (const AxisBlock& axis : c.axes)
        ok = ok && SaveAxisBlock(s, c.header.flags, axis);
    for (int ds = 0; ds < dataSets; ++ds)
        ok = ok && SaveValues(s, c.values[2 * ds]) && SaveValues(s, c.values[2 * ds + 1]) &&
             SaveTextDataBlock(s, c.labels[2 * ds]) && SaveTextDataBlock(s, c.labels[2 * ds + 1]);
    return ok && SaveTextDataBlock(s, c.title);
}

// A block that failed kept what it held before, so every block holds its
// default or what it loaded.
void Check(const Chart& c)
{
    for (const AxisBlock& axis : c.axes)
        CheckAxis(axis, c.header.flags);
    for (const ValuesText& values : c.values) {
        Require(FormatPrecision(values.format) >= 0);
        CheckFont(values.text.font);
    }
    for (const TextDataBlock& label : c.labels)
        CheckFont(label.font);
    CheckFont(c.title.font);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const BYTE> bytes(data, size);
    for (int dataSets : {1, 2}) {
        CMemoryStream stream(bytes);
        Chart chart;
        const bool loaded = LoadChart(&stream, dataSets, chart);
        Require(stream.Position() <= size);
        Check(chart);
        if (!loaded)
            continue;
        // What loaded is a chart: it saves, and loads back the same.
        CMemoryStream saved;
        Require(SaveChart(&saved, dataSets, chart));
        CMemoryStream again(saved.Bytes());
        Chart reloaded;
        Require(LoadChart(&again, dataSets, reloaded));
        Require(again.Position() == saved.Bytes().size());
        CMemoryStream resaved;
        Require(SaveChart(&resaved, dataSets, reloaded));
        Require(resaved.Bytes() == saved.Bytes());
    }
    return 0;
}
