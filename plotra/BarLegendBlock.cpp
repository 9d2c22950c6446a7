/*
 * Writes and reads the colour-scale legend's settings as a plain run of fields with no names or
 * tags between them. Saving and loading must therefore go through the same fields in the same
 * order and be given the same flags. Loading fills a copy, checks it as it goes and hands it over
 * only at the end.
 */
#include "plotra/BarLegendBlock.h"

#include "plotra/SettingsBlocks.h"

#include <cmath>

namespace Plotra {

namespace {

// "%.Nf" has four characters; a longer count is refused before anything
// is read for it.
constexpr DWORD kFormatLength = 4;

} // namespace

// Blue and Red chosen give 2, or 3 when the ramp is closed. A single colour with closing gives 2,
// which still loads, while no colour gives 0 either way.
int RampColorCount(const std::array<bool, kBaseColorCount>& colors, bool sameMinMaxColor)
{
    int chosen = 0;
    for (bool c : colors)
        chosen += c ? 1 : 0;
    return chosen > 0 && sameMinMaxColor ? chosen + 1 : chosen;
}

bool SaveBarLegendBlock(IStream* stream, DWORD flags, const BarLegendBlock& block)
{
    if (!SaveVersion(stream, kBarLegendBlockVersion) || !StreamWriteBool(stream, block.sameMinMaxColor) ||
        !StreamWriteDword(stream, block.lowColor) || !StreamWriteDword(stream, block.highColor) ||
        !StreamWriteInt32(stream, block.lowMode) || !StreamWriteInt32(stream, block.highMode))
        return false;
    if ((flags & SETTINGS_LEGEND_RANGE) &&
        !(StreamWriteDouble(stream, block.min) && StreamWriteDouble(stream, block.max)))
        return false;
    if ((flags & SETTINGS_LEGEND_USE_DATA) && !StreamWriteBool(stream, block.useDataMinMax))
        return false;
    if (!StreamWriteDword(stream, static_cast<DWORD>(block.format.size())) ||
        !StreamWriteBytes(stream, block.format.data(), static_cast<ULONG>(block.format.size())) ||
        !StreamWriteDword(stream, kBaseColorCount))
        return false;
    for (bool c : block.colors)
        if (!StreamWriteBool(stream, c))
            return false;
    return StreamWriteInt32(stream, block.sections);
}

bool LoadBarLegendBlock(IStream* stream, DWORD flags, BarLegendBlock& block)
{
    // Starting from the caller's values is what lets fields left out by the flags or by version 1
    // keep them, and an early return leaves `block` untouched.
    BarLegendBlock read = block;
    DWORD version = 0;
    if (!StreamReadDword(stream, version) || (version != 1 && version != kBarLegendBlockVersion))
        return false;
    if (!StreamReadBool(stream, read.sameMinMaxColor) || !StreamReadDword(stream, read.lowColor) ||
        !StreamReadDword(stream, read.highColor) || !StreamReadInt32(stream, read.lowMode) ||
        !StreamReadInt32(stream, read.highMode))
        return false;
    // The difference is tested too: 1e308 and -1e308 are both finite, but their distance overflows
    // to infinity.
    if ((flags & SETTINGS_LEGEND_RANGE) &&
        !(StreamReadDouble(stream, read.min) && StreamReadDouble(stream, read.max) && std::isfinite(read.min) &&
          std::isfinite(read.max) && std::isfinite(read.max - read.min)))
        return false;
    if ((flags & SETTINGS_LEGEND_USE_DATA) && !StreamReadBool(stream, read.useDataMinMax))
        return false;
    DWORD length = 0;
    char format[kFormatLength];
    if (!StreamReadDword(stream, length) || length != kFormatLength || !StreamReadBytes(stream, format, length))
        return false;
    read.format.assign(format, kFormatLength);
    if (FormatPrecision(read.format) < 0)
        return false;
    DWORD count = 0;
    if (!StreamReadDword(stream, count) || count != kBaseColorCount)
        return false;
    for (bool& c : read.colors)
        if (!StreamReadBool(stream, c))
            return false;
    if (RampColorCount(read.colors, read.sameMinMaxColor) < 2)
        return false;
    // A version 1 block ends with the colour flags, so reading on would take bytes that belong to
    // whatever follows it in the stream.
    if (version >= kBarLegendBlockVersion &&
        !(StreamReadInt32(stream, read.sections) && read.sections >= kMinLegendSections &&
          read.sections <= kMaxLegendSections))
        return false;
    block = read;
    return true;
}

} // namespace Plotra
