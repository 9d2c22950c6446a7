#include "core/ByteSum.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sum of bytes, eight at a time: the even and odd bytes of each word go into
// 16-bit lanes, folded before a lane can overflow.
WORD PortableSum(const BYTE* p, std::size_t count)
{
    constexpr std::uint64_t LANES = 0x00FF00FF00FF00FFull;
    std::uint64_t total = 0;
    std::size_t i = 0;
    while (count - i >= 8) {
        std::uint64_t acc = 0;
        const std::size_t blockEnd = i + (count - i < 128 * 8 ? (count - i) / 8 : 128) * 8;
        for (; i < blockEnd; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            acc += (w & LANES) + ((w >> 8) & LANES);
        }
        for (int lane = 0; lane < 4; ++lane)
            total += (acc >> (16 * lane)) & 0xFFFF;
    }
    for (; i < count; ++i)
        total += p[i];
    return static_cast<WORD>(total);
}

#if defined(__SSE2__)
// Every x86-64 has SSE2: the sum of absolute differences against zero adds
// eight bytes into each 64-bit lane, which cannot overflow for any buffer.
WORD VectorSum(const BYTE* p, std::size_t count)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    std::size_t i = 0;
    for (; count - i >= 64; i += 64) {
        const __m128i* q = reinterpret_cast<const __m128i*>(p + i);
        a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_loadu_si128(q), zero));
        a1 = _mm_add_epi64(a1, _mm_sad_epu8(_mm_loadu_si128(q + 1), zero));
        a2 = _mm_add_epi64(a2, _mm_sad_epu8(_mm_loadu_si128(q + 2), zero));
        a3 = _mm_add_epi64(a3, _mm_sad_epu8(_mm_loadu_si128(q + 3), zero));
    }
    for (; count - i >= 16; i += 16)
        a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
    const __m128i sum = _mm_add_epi64(_mm_add_epi64(a0, a1), _mm_add_epi64(a2, a3));
    std::uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sum);
    std::uint64_t total = lanes[0] + lanes[1];
    for (; i < count; ++i)
        total += p[i];
    return static_cast<WORD>(total);
}
#endif

} // namespace

WORD ByteSum16(const BYTE* p, std::size_t count)
{
#if defined(__SSE2__)
    return VectorSum(p, count);
#else
    return PortableSum(p, count);
#endif
}

WORD ByteSum16Portable(const BYTE* p, std::size_t count)
{
    return PortableSum(p, count);
}
