#pragma once
// The types the display windows share: view kinds, the kinds of profile
// data, bands and display modes, and the profile charts' scales.

#include "app/ChildFrameInterface.h" // VIEW_KIND_*, ProfileChartScales

// The kind of data a view shows and a display feed delivers: VIEW_KIND_RAW,
// VIEW_KIND_SHORT or VIEW_KIND_LONG; any other value selects nothing.
using ViewKind = int;

// Which profile sets the ensembles carry (core/DataKind.h): 0 first set
// only, broad band; 1 first set only, narrow band; 2 both, the first broad
// band; 3 both, the first narrow band; 4 second set only, broad band; 5
// second set only, narrow band.
using DataKindCode = int;

// The band a display shows.
using DisplayBand = int;
constexpr DisplayBand DISPLAY_BAND_BB = 0;  // broad band
constexpr DisplayBand DISPLAY_BAND_NB = 1;  // narrow band
constexpr DisplayBand DISPLAY_BAND_CMB = 2; // both bands side by side

// The averaging stage a display shows.
constexpr int DISPLAY_AVERAGE_RAW = 0;
constexpr int DISPLAY_AVERAGE_SHORT = 1;
constexpr int DISPLAY_AVERAGE_LONG = 2;

// The column of the collect frame's main splitter: band x 3 + average, 0
// (BB raw) to 8 (CMB long).
using DisplayMode = int;
constexpr DisplayMode DisplayModeOf(DisplayBand band, int average)
{
    return band * 3 + average;
}
constexpr int DISPLAY_MODE_COUNT = 9;
