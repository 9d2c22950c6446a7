/*
 * Turns a speed and direction into whole mm/s along X and Y, and puts them into an ensemble
 * factory.
 */
#include "tests/support/ShipMotion.h"

#include <cmath>
#include <numbers>

namespace testsupport {

InstrumentMotion MotionAt(double knots, double degrees)
{
    // 1.944 knots are 1 m/s, so they give 1000 mm/s: (0, -1000) at 0 degrees, (1000, 0) at 90.
    const double mmPerSecond = knots / 1.944 * 1000.0;
    const double radians = degrees * std::numbers::pi / 180.0;
    return {static_cast<SHORT>(std::lround(mmPerSecond * std::sin(radians))),
            static_cast<SHORT>(std::lround(-mmPerSecond * std::cos(radians)))};
}

EnsembleFactory ShipMotionEnsemble(double knots, double degrees, bool waterTrack)
{
    const InstrumentMotion m = MotionAt(knots, degrees);
    EnsembleFactory factory;
    factory.BottomVelocity(0, m.x).BottomVelocity(1, m.y);
    if (waterTrack)
        factory.RefLayerVelocity(0, m.x).RefLayerVelocity(1, m.y);
    return factory;
}

} // namespace testsupport
