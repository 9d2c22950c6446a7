#pragma once
// The library's exports, by name with C linkage, in the order of their
// ordinals. A factory makes a visible child window of `parent` at `rect`
// (client coordinates of `parent`) with control id `id`, and returns its
// interface, or null when the window cannot be made. The window deletes
// itself when it is destroyed.

#include "platform/MessageTarget.h"
#include "platform/Types.h"
#include "plotra/Interfaces.h"

extern "C" {

// One data set.
Plotra::IContourChart* CreateContourChart(const RECT* rect, HWND parent, UINT id);
Plotra::ITabularWnd* CreateTabularWnd(const RECT* rect, HWND parent, UINT id);
// `twoDataSets` 1 gives the chart a second data set; any other value one.
Plotra::IXYChart* CreateXYChart(const RECT* rect, HWND parent, UINT id, int twoDataSets);
Plotra::IXYStickChart* CreateXYStickChart(const RECT* rect, HWND parent, UINT id, int twoDataSets);

// Rounds the range [*min, *max] outward to a nice step of the range scaled
// by `scale` (not 0): *step in scaled units, *min and *max rounded to whole
// steps and given back unscaled and in order, *sections (when not null) the
// number of steps between them. With *min equal to *max only *step is set,
// to 1.
void GetBestMinMaxGrid(double scale, double* min, double* max, double* step, int* sections);

// Charts print in their colours.
void SetColorsForPrinting();
}
