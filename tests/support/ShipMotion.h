#pragma once
// Ensembles of a ship under way for the heading-alignment measurement: the
// bottom track shows the motion over the ground in the instrument's own
// frame (X, Y), as after "EX01100".

#include "tests/support/EnsembleFactory.h"

namespace testsupport {

// The velocities, mm/s, of motion at `knots` in direction `degrees` of the
// instrument's frame (0 along -Y, 90 along +X), rounded to whole mm/s.
struct InstrumentMotion {
    SHORT x = 0;
    SHORT y = 0;
};
InstrumentMotion MotionAt(double knots, double degrees);

// An ensemble whose bottom velocities (beams 1 and 2) are the motion; the
// water-track layer holds it too unless `waterTrack` is false.
EnsembleFactory ShipMotionEnsemble(double knots, double degrees, bool waterTrack = true);

} // namespace testsupport
