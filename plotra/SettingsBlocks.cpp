/*
 * Writes and reads the chart settings stream as a chain of versioned blocks; each save function
 * has a load function that must take the same fields in the same order. Larger blocks nest smaller
 * ones, so a text data block holds a component block and a font block, each with its own version.
 * The loaders read into locals and copy them out once everything has passed, apart from the line
 * legend's, which hands over each part as it is read. The axis functions also take flags that
 * decide which optional fields are in the stream.
 */
#include "plotra/SettingsBlocks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace Plotra {

namespace {

bool IsTickCount(LONG n) { return n >= 0 && n <= kMaxLoadedTicks; }

} // namespace

bool SaveVersion(IStream* stream, DWORD version) { return StreamWriteDword(stream, version); }

bool LoadVersion(IStream* stream, DWORD version)
{
    DWORD read = 0;
    // The match is exact, so an older version is refused just as a newer one is.
    return StreamReadDword(stream, read) && read == version;
}

bool SaveChartHeader(IStream* stream, const ChartHeader& header)
{
    return SaveVersion(stream, kChartSettingsVersion) && StreamWriteDword(stream, header.flags) &&
           StreamWriteBool(stream, header.toolbarVisible);
}

bool LoadChartHeader(IStream* stream, ChartHeader& header)
{
    // The fields go into a local first, so a stream that ends after the flags leaves the caller's
    // header untouched.
    ChartHeader read;
    if (!LoadVersion(stream, kChartSettingsVersion) || !StreamReadDword(stream, read.flags) ||
        !StreamReadBool(stream, read.toolbarVisible))
        return false;
    header = read;
    return true;
}

bool SaveComponentBlock(IStream* stream, COLORREF background)
{
    return SaveVersion(stream) && StreamWriteDword(stream, background);
}

bool LoadComponentBlock(IStream* stream, COLORREF& background)
{
    DWORD read = 0;
    if (!LoadVersion(stream) || !StreamReadDword(stream, read))
        return false;
    background = read;
    return true;
}

bool IsValidFontSize(LONG tenths) { return tenths >= -kMaxFontSize && tenths <= kMaxFontSize; }

bool IsValidFontAngle(LONG tenths) { return tenths >= -kFullTurn && tenths <= kFullTurn; }

bool SaveFontBlock(IStream* stream, const FontBlock& font)
{
    const LOGFONT& lf = font.logFont;
    // The eight one-byte fields go out as one run in this order. LoadFontBlock picks them out
    // again by index, so a change here needs the same change there.
    const BYTE bytes[] = {lf.lfItalic,  lf.lfUnderline,     lf.lfStrikeOut, lf.lfCharSet,
                          lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily};
    return SaveVersion(stream) && StreamWriteInt32(stream, lf.lfHeight) && StreamWriteInt32(stream, lf.lfWidth) &&
           StreamWriteInt32(stream, lf.lfEscapement) && StreamWriteInt32(stream, lf.lfOrientation) &&
           StreamWriteInt32(stream, lf.lfWeight) && StreamWriteBytes(stream, bytes, sizeof bytes) &&
           StreamWriteBytes(stream, lf.lfFaceName, LF_FACESIZE) && StreamWriteDword(stream, font.color);
}

bool LoadFontBlock(IStream* stream, FontBlock& font)
{
    FontBlock read;
    LOGFONT& lf = read.logFont;
    BYTE bytes[8];
    // The range checks stand after all the reads, so they see only values that really came from
    // the stream. Height, escapement and orientation may be negative, within their limits.
    if (!LoadVersion(stream) || !StreamReadInt32(stream, lf.lfHeight) || !StreamReadInt32(stream, lf.lfWidth) ||
        !StreamReadInt32(stream, lf.lfEscapement) || !StreamReadInt32(stream, lf.lfOrientation) ||
        !StreamReadInt32(stream, lf.lfWeight) || !StreamReadBytes(stream, bytes, sizeof bytes) ||
        !StreamReadBytes(stream, lf.lfFaceName, LF_FACESIZE) || !StreamReadDword(stream, read.color) ||
        !IsValidFontSize(lf.lfHeight) || !IsValidFontAngle(lf.lfEscapement) || !IsValidFontAngle(lf.lfOrientation))
        return false;
    lf.lfItalic = bytes[0];
    lf.lfUnderline = bytes[1];
    lf.lfStrikeOut = bytes[2];
    lf.lfCharSet = bytes[3];
    lf.lfOutPrecision = bytes[4];
    lf.lfClipPrecision = bytes[5];
    lf.lfQuality = bytes[6];
    lf.lfPitchAndFamily = bytes[7];
    // A name that fills all 32 bytes would have no end.
    lf.lfFaceName[kFaceNameChars] = '\0';
    font = read;
    return true;
}

bool SaveTextDataBlock(IStream* stream, const TextDataBlock& text)
{
    // Three version values end up in this block: one from the component block, one for the text
    // data itself and one from the font block. The loader expects all three in these places.
    return SaveComponentBlock(stream, text.background) && SaveVersion(stream) && SaveFontBlock(stream, text.font) &&
           StreamWriteBool(stream, text.visible);
}

bool LoadTextDataBlock(IStream* stream, TextDataBlock& text)
{
    TextDataBlock read;
    if (!LoadComponentBlock(stream, read.background) || !LoadVersion(stream) || !LoadFontBlock(stream, read.font) ||
        !StreamReadBool(stream, read.visible))
        return false;
    text = read;
    return true;
}

// The digit is built as a single character, so digits must be 0 to 9: 3 gives "%.3f", while 10
// would give the character after '9'.
std::string PrecisionFormat(int digits) { return std::string("%.") + static_cast<char>('0' + digits) + "f"; }

int FormatPrecision(std::string_view format)
{
    // The length is tested first, so the indexing that follows stays inside the text. "%.2f" gives
    // 2, while "%f" and "%.10f" give -1.
    if (format.size() != 4 || format[0] != '%' || format[1] != '.' || format[2] < '0' || format[2] > '9' ||
        format[3] != 'f')
        return -1;
    return format[2] - '0';
}

void FormatFixed(double value, std::string_view format, std::string& text)
{
    // Room for the longest fixed-point double with nine decimals.
    char buffer[400];
    const int precision = FormatPrecision(format);
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision < 0 ? 0 : precision);
    // If the conversion reports an error, the range is empty and so is the text. Otherwise 2.5
    // with "%.2f" becomes "2.50"; the end pointer is needed because to_chars writes no terminator.
    text.assign(buffer, error == std::errc() ? end : buffer);
}

bool SaveFormatBlock(IStream* stream, std::string_view format)
{
    // The length goes before the characters and no terminator is written. LoadFormatBlock takes
    // only a length of 4, so a format of any other form can be saved but not loaded back.
    return SaveVersion(stream) && StreamWriteDword(stream, static_cast<DWORD>(format.size())) &&
           StreamWriteBytes(stream, format.data(), static_cast<ULONG>(format.size()));
}

bool LoadFormatBlock(IStream* stream, std::string& format)
{
    DWORD n = 0;
    char text[4];
    // Only the four characters of "%.Nf" are ever taken; a longer count is
    // refused before anything is read for it.
    if (!LoadVersion(stream) || !StreamReadDword(stream, n) || n != sizeof text ||
        !StreamReadBytes(stream, text, sizeof text))
        return false;
    // The four characters have no terminator, so the string is built with an explicit length.
    const std::string read(text, sizeof text);
    if (FormatPrecision(read) < 0)
        return false;
    format = read;
    return true;
}

bool IsValidRange(double min, double max)
{
    // A NaN limit fails the first comparison, and equal limits pass. The width is tested as well
    // because two finite limits can overflow when subtracted: from -1e308 to 1e308 it comes out
    // infinite, so that range is refused.
    return min <= max && std::isfinite(min) && std::isfinite(max) && std::isfinite(max - min);
}

// The block does not record which optional fields it holds. Loading must therefore use the same
// range and direction flags, or the fields that follow would be read from the wrong place.
bool SaveAxisBlock(IStream* stream, DWORD flags, const AxisBlock& axis)
{
    if (!SaveVersion(stream))
        return false;
    if ((flags & SETTINGS_AXIS_RANGES) &&
        !(StreamWriteDouble(stream, axis.min) && StreamWriteDouble(stream, axis.max)))
        return false;
    if ((flags & SETTINGS_AXIS_DIRECTIONS) && !StreamWriteInt32(stream, axis.direction))
        return false;
    return StreamWriteDouble(stream, axis.origin) && StreamWriteInt32(stream, axis.sections) &&
           StreamWriteInt32(stream, axis.minorTicks);
}

bool LoadAxisBlock(IStream* stream, DWORD flags, AxisBlock& axis)
{
    // Starting from the caller's axis rather than from defaults keeps the range or direction that
    // the flags leave out of the stream, even though the whole record is copied back at the end.
    AxisBlock read = axis;
    if (!LoadVersion(stream))
        return false;
    if ((flags & SETTINGS_AXIS_RANGES) &&
        !(StreamReadDouble(stream, read.min) && StreamReadDouble(stream, read.max) && IsValidRange(read.min, read.max)))
        return false;
    // Only the two unit directions pass. A zero or a larger step fails the block before the origin
    // is read.
    if ((flags & SETTINGS_AXIS_DIRECTIONS) &&
        !(StreamReadInt32(stream, read.direction) && (read.direction == 1 || read.direction == -1)))
        return false;
    if (!StreamReadDouble(stream, read.origin) || !StreamReadInt32(stream, read.sections) ||
        !StreamReadInt32(stream, read.minorTicks) || !IsTickCount(read.sections) || !IsTickCount(read.minorTicks))
        return false;
    axis = read;
    return true;
}

bool SavePlotAreaBlock(IStream* stream, const PlotAreaBlock& plot)
{
    return SaveComponentBlock(stream, plot.background) && SaveVersion(stream) &&
           StreamWriteDword(stream, plot.originLineColor) && StreamWriteDword(stream, plot.gridColor) &&
           StreamWriteBool(stream, plot.originLines) && StreamWriteBool(stream, plot.grid) &&
           StreamWriteInt32(stream, plot.gridStyle) && StreamWriteInt32(stream, plot.aspectMethod);
}

bool LoadPlotAreaBlock(IStream* stream, PlotAreaBlock& plot)
{
    // The record starts from its defaults, but each field is read before the copy, so none of the
    // defaults reaches the caller.
    PlotAreaBlock read;
    if (!LoadComponentBlock(stream, read.background) || !LoadVersion(stream) ||
        !StreamReadDword(stream, read.originLineColor) || !StreamReadDword(stream, read.gridColor) ||
        !StreamReadBool(stream, read.originLines) || !StreamReadBool(stream, read.grid) ||
        !StreamReadInt32(stream, read.gridStyle) || !StreamReadInt32(stream, read.aspectMethod))
        return false;
    plot = read;
    return true;
}

bool SaveLineLegendBlock(IStream* stream, const LineLegendBlock& legend)
{
    if (!SaveVersion(stream))
        return false;
    // For each data set the order is the count and pens of kind 0, the count and pens of kind 1,
    // then the selected line. The counts let the loader find where each list ends.
    for (size_t set = 0; set < 2; ++set) {
        for (const std::vector<LinePen>& list : legend.pens[set]) {
            if (!StreamWriteDword(stream, static_cast<DWORD>(list.size())))
                return false;
            for (const LinePen& pen : list)
                if (!StreamWriteDword(stream, pen.color) || !StreamWriteInt32(stream, pen.width))
                    return false;
        }
        if (!StreamWriteInt32(stream, legend.selected[set]))
            return false;
    }
    return true;
}

// Nothing is held back for a final copy: if the second data set fails, the reader has already
// received the first one whole. The three callbacks must be set, since they are called without a
// test.
bool LoadLineLegendBlock(IStream* stream, const std::array<size_t, 2>& stickNames, const LineLegendReader& reader)
{
    if (!LoadVersion(stream))
        return false;
    for (size_t set = 0; set < 2; ++set) {
        for (size_t kind = 0; kind < 2; ++kind) {
            DWORD n = 0;
            // A count above the limit is refused before anything is read
            // for it.
            if (!StreamReadDword(stream, n) || n > kMaxLoadedPens)
                return false;
            // Called for a count of 0 too, so the reader hears of an empty list and can drop the
            // pens it had.
            reader.beginList(set, kind);
            for (DWORD i = 0; i < n; ++i) {
                LinePen pen;
                LONG width = 0;
                if (!StreamReadDword(stream, pen.color) || !StreamReadInt32(stream, width))
                    return false;
                // The width is clamped while it is still a LONG, then stored as an int. A width of
                // 12 becomes 9 and -3 becomes 0, so an odd width does not fail the block.
                pen.width = std::clamp<LONG>(width, 0, kMaxLineWidth);
                reader.pen(set, kind, pen);
            }
        }
        LONG selected = 0;
        if (!StreamReadInt32(stream, selected))
            return false;
        // Before its data set is filled a legend has no stick names yet:
        // the line is kept for the names to come, within the pens' limit.
        const size_t lines = stickNames[set] > 0 ? stickNames[set] : kMaxLoadedPens;
        // With 5 stick names the last index is 4, so a stored 7 becomes 4. Without names the limit
        // is 999. The fallback to a positive count also keeps lines - 1 from wrapping round at
        // zero.
        const LONG last = static_cast<LONG>(lines - 1);
        reader.selected(set, std::clamp<LONG>(selected, 0, last));
    }
    return true;
}

// Zero is refused because StickToPixels divides by the scale. A negative scale passes and turns
// the sticks round.
bool IsValidStickScale(double scale) { return std::isfinite(scale) && scale != 0.0; }

bool SaveStickBlock(IStream* stream, double scale) { return SaveVersion(stream) && StreamWriteDouble(stream, scale); }

bool LoadStickBlock(IStream* stream, double& scale)
{
    double read = 0.0;
    if (!LoadVersion(stream) || !StreamReadDouble(stream, read) || !IsValidStickScale(read))
        return false;
    scale = read;
    return true;
}

} // namespace Plotra
