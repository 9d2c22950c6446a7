#pragma once
// The colour-scale legend's block of the chart settings stream, after its
// text data block, as a plain record (no window code, like the other
// blocks). Version 2 adds the section count; version 1 blocks still load.
// A block that would leave the legend unusable fails and changes nothing:
// a format other than "%.Nf", a range that is not finite, a section count
// outside 1 to 32, a flag count other than 5, or fewer than two colours
// for the ramp.

#include "platform/Stream.h"
#include "platform/Types.h"

#include <array>
#include <string>

namespace Plotra {

constexpr DWORD kBarLegendBlockVersion = 2;
constexpr int kBaseColorCount = 5;
constexpr int kMinLegendSections = 1;
constexpr int kMaxLegendSections = 32;

struct BarLegendBlock {
    bool sameMinMaxColor = false;
    COLORREF lowColor = 0;
    COLORREF highColor = 0xC0C0C0;
    LONG lowMode = 1;
    LONG highMode = 1;
    // Stored only with SETTINGS_LEGEND_RANGE, as it is (not ordered).
    double min = 0.0;
    double max = 100.0;
    // Stored only with SETTINGS_LEGEND_USE_DATA.
    bool useDataMinMax = true;
    std::string format = "%.0f";
    std::array<bool, kBaseColorCount> colors{true, true, true, true, true};
    LONG sections = 4;
};

// The colours a ramp is made of: the chosen base colours, and the first of
// them once more when it closes the ramp.
int RampColorCount(const std::array<bool, kBaseColorCount>& colors, bool sameMinMaxColor);

bool SaveBarLegendBlock(IStream* stream, DWORD flags, const BarLegendBlock& block);
// The fields the flags leave out keep the values `block` holds.
bool LoadBarLegendBlock(IStream* stream, DWORD flags, BarLegendBlock& block);

} // namespace Plotra
