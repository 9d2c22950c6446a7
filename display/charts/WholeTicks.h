#pragma once
// The ticks of a chart axis shown with no decimals. Such an axis labels
// each tick with its value rounded, so a tick between whole numbers would
// show a label that is not its value ("1 2 2 3 4"); its ticks stand on
// whole numbers instead.

struct WholeTicks {
    double min = 0.0;
    double max = 0.0;
    int sections = 0; // 1 on a range of one whole number: a single tick
};

// The range [min, max] widened to whole numbers, divided into sections of
// one whole step each: `sections` of them when that divides the range,
// else the nearest count that does (fewer on a short range), else the
// range is widened at its top to the next multiple of the step.
WholeTicks WholeNumberTicks(double min, double max, int sections);
