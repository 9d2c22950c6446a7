#pragma once
// The tick labels a chart of the library draws for the screen, read from a
// drawing of it on a recording context, and what is wrong with them.

#include "plotra/Interfaces.h"

#include <string>
#include <utility>
#include <vector>

namespace viewtest {

struct DrawnAxisLabels {
    // The plot rectangle: the clip of the plot area, which draws first.
    RECT plot{};
    // X and Y: each numeric label beside the plot and the pixel of its tick.
    std::vector<std::pair<std::string, int>> labels[2];
};

// Draws `chart` laid out on its window (PrintPage on a context that is not
// a printer) and reads its plot rectangle and axis labels.
DrawnAxisLabels DrawAxisLabels(Plotra::IChart& chart);

// The faults of the labels of one axis that shows `lo` to `hi`, growing
// rightward (X) or upward (Y) when `normal`: a label that is not a whole
// number as a crew would read it ("3", "-12", not "-0" or "2.5"), one that
// repeats another (unless `mayRepeat`), or one more than half a unit (and
// a pixel) from the value that lies at its tick. Empty when there are none.
std::string LabelFaults(const DrawnAxisLabels& drawn, int orientation, double lo, double hi, bool normal,
                        bool mayRepeat = false);

// The labels of one axis, as a line of text for messages.
std::string LabelLine(const DrawnAxisLabels& drawn, int orientation);

} // namespace viewtest
