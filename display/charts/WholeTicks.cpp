#include "display/charts/WholeTicks.h"

#include <cmath>

namespace {

// A span that should be whole (a depth in feet as metres, summed) is taken
// as whole within this.
constexpr double kNearlyWhole = 1e-6;

} // namespace

int SectionsForWholeLabels(double min, double max, int sections)
{
    const double span = max - min;
    if (!(span >= 1.0 - kNearlyWhole) || span >= sections)
        return sections;
    return static_cast<int>(std::floor(span + kNearlyWhole));
}
