#include "display/charts/WholeTicks.h"

#include <cmath>

namespace {

// Sums of doubles that should be whole (an offset in metres times a
// factor) are taken as whole within this.
constexpr double kNearlyWhole = 1e-6;

} // namespace

WholeTicks WholeNumberTicks(double min, double max, int sections)
{
    WholeTicks t;
    t.min = std::floor(min + kNearlyWhole);
    t.max = std::ceil(max - kNearlyWhole);
    if (t.max < t.min)
        t.max = t.min;
    const double span = t.max - t.min;
    if (sections <= 0)
        return t;
    // A range without width is one place: one section, one tick there.
    if (span == 0.0) {
        t.sections = 1;
        return t;
    }
    if (span <= sections) {
        t.sections = static_cast<int>(span);
        return t;
    }
    // A count near the one asked for that divides the range evenly.
    const int wanted[] = {sections, sections + 1, sections - 1, sections - 2, sections + 2};
    for (int s : wanted)
        if (s >= 2 && std::fmod(span, s) == 0.0) {
            t.sections = s;
            return t;
        }
    const double step = std::ceil(span / sections);
    t.sections = static_cast<int>(std::ceil(span / step));
    t.max = t.min + step * t.sections;
    return t;
}
