#pragma once
// The nice step of an axis range, shared by the axes and GetBestMinMaxGrid.

namespace Plotra {

// For a range m x 10^k (1 <= m < 10, range > 0): 0.2, 0.25, 0.5 or 1 times
// 10^k as m is below 1.5, 2, 5 or not, which gives 4 to 10 steps.
double NiceStep(double range);

} // namespace Plotra
