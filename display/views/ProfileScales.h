#pragma once
// The scales that the profile charts of a frame take from the first usable
// ensemble of a run: the depths its profile set covers and nice steps of the
// display units around them.

#include "app/ChildFrameInterface.h"
#include "core/Ens.h"

// The depths a profile set covers, in a display depth unit.
struct ProfileDepthExtent {
    double top = 0.0;    // the transducer
    double bottom = 0.0; // the far edge of the last bin
    double range = 0.0;  // bottom - top
};

// From the set's fixed and variable leaders; all 0 when either is absent.
ProfileDepthExtent DepthExtentOf(CEns& ens, BOOL firstSet, int depthUnit);

// The depth span is the nice scale nearest the range (the next larger when
// that falls short), the depth offset the top rounded to a quarter span and
// never below it; the velocity span is the unit's default, its offset 0.
void ScalesFromExtent(const ProfileDepthExtent& extent, int depthUnit, int velUnit, ProfileChartScales& scales);
