#pragma once
// The library's exports, by name with C linkage.

extern "C" {

// Rounds the range [*min, *max] outward to a nice step of the range scaled
// by `scale` (not 0): *step in scaled units, *min and *max rounded to whole
// steps and given back unscaled and in order, *sections (when not null) the
// number of steps between them. With *min equal to *max only *step is set,
// to 1.
void GetBestMinMaxGrid(double scale, double* min, double* max, double* step, int* sections);
}
