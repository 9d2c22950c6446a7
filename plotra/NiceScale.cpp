/*
 * Splits log10(range) into exponent and fraction and picks the factor by the fraction: 30 gives k
 * = 1, f = 0.477, step 0.5 * 10 = 5.
 */
#include "plotra/NiceScale.h"

#include <cmath>

namespace Plotra {

double NiceStep(double range)
{
    static const double log15 = std::log10(1.5);
    static const double log2 = std::log10(2.0);
    static const double log5 = std::log10(5.0);
    const double d = std::log10(range);
    const double k = std::floor(d);
    const double f = d - k;
    const double factor = f < log15 ? 0.2 : f < log2 ? 0.25 : f < log5 ? 0.5 : 1.0;
    return std::pow(10.0, k) * factor;
}

} // namespace Plotra
