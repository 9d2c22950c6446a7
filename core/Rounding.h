#pragma once
// Rounding of computed values into the integer fields of ensembles and
// navigation blocks: half away from zero, done in 64 bits, with no
// undefined conversion of a NaN or an out-of-range double.

#include "platform/Types.h"

#include <cmath>
#include <cstdint>

// x rounded half away from zero; NaN gives 0, values beyond the 64-bit
// range give its ends. Inside the range the integer part is exact and so is
// the fraction left beside it, so that the comparison with one half decides
// exactly as llround does, without a library call per value.
inline std::int64_t RoundHalfAway(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 9.2e18)
        return INT64_MAX;
    if (x <= -9.2e18)
        return INT64_MIN;
    const auto whole = static_cast<std::int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5)
        return whole + 1;
    if (fraction <= -0.5)
        return whole - 1;
    return whole;
}

// Rounded and limited to [lo, hi].
inline std::int64_t RoundClamped(double x, std::int64_t lo, std::int64_t hi)
{
    const std::int64_t r = RoundHalfAway(x);
    return r < lo ? lo : (r > hi ? hi : r);
}

inline SHORT RoundToShort(double x)
{
    return static_cast<SHORT>(RoundClamped(x, INT16_MIN, INT16_MAX));
}

// A computed velocity in mm/s: limited to +-32767 so that an overflow never
// turns into the bad value 0x8000.
inline SHORT RoundToVelocity(double mmPerSecond)
{
    return static_cast<SHORT>(RoundClamped(mmPerSecond, -32767, 32767));
}

// Rounded, then wrapped into 16 or 32 bits as angle counts are.
inline WORD RoundWrap16(double x)
{
    return static_cast<WORD>(static_cast<std::uint64_t>(RoundHalfAway(x)) & 0xFFFFu);
}

inline DWORD RoundWrap32(double x)
{
    return static_cast<DWORD>(static_cast<std::uint64_t>(RoundHalfAway(x)) & 0xFFFFFFFFu);
}
