#pragma once
// Ensemble streams for the fuzz targets from a compact description, so that
// a few input bytes make frames of any size up to the largest with a right
// checksum, and a byte count next to either limit of the count rule is one
// mutation of one byte away. The input is copied as it is, except after the
// escape byte 0xFE:
//   FE FE                  one byte 0xFE;
//   FE 'E' c a b n p[n]    a frame: 7F 7F, its byte count, a body up to the
//                          count (p repeated, zeros when n is 0) and its
//                          checksum, one off when bit 2 of c is set;
//   FE and any other byte  both bytes as they are.
// The byte count is a | b << 8 when bit 0 of c is clear; when it is set, the
// count one above (a even) or below (a odd) the least count the rule allows
// (bit 1 clear) or the largest (bit 1 set). A stream ends at kMaxBytes, a
// frame cut there.

#include "fuzz/FuzzFormat.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace fuzzstream {

constexpr BYTE kEscape = 0xFE;
constexpr BYTE kFrame = 'E';
// Three of the largest ensembles with their checksums, room for a fourth
// put among them, and some more.
constexpr std::size_t kMaxBytes = 4 * (fuzzformat::kMaxByteCount + 2) + 1024;

inline std::vector<BYTE> Expand(const BYTE* data, std::size_t size)
{
    std::vector<BYTE> out;
    std::size_t at = 0;
    auto take = [&] { return at < size ? data[at++] : BYTE{0}; };
    while (at < size && out.size() < kMaxBytes) {
        const BYTE byte = data[at++];
        if (byte != kEscape || at >= size) {
            out.push_back(byte);
            continue;
        }
        const BYTE op = data[at++];
        if (op == kEscape) {
            out.push_back(kEscape);
            continue;
        }
        if (op != kFrame) {
            out.push_back(byte);
            out.push_back(op);
            continue;
        }
        const BYTE c = take(), a = take(), b = take(), wanted = take();
        const std::size_t n = std::min<std::size_t>(wanted, size - at);
        const BYTE* pattern = data + at;
        at += n;
        int count = a | b << 8;
        if (c & 1)
            count = ((c & 2) ? fuzzformat::kMaxByteCount : fuzzformat::kMinByteCount) + ((a & 1) ? -1 : 1);
        const std::size_t start = out.size();
        out.insert(out.end(), {fuzzformat::kHeaderId, fuzzformat::kHeaderId, static_cast<BYTE>(count),
                               static_cast<BYTE>(count >> 8)});
        for (int i = 4; i < count; ++i)
            out.push_back(n ? pattern[(i - 4) % n] : BYTE{0});
        unsigned sum = (c & 4) ? 1 : 0;
        for (std::size_t i = start; i < out.size(); ++i)
            sum += out[i];
        out.push_back(static_cast<BYTE>(sum));
        out.push_back(static_cast<BYTE>(sum >> 8));
    }
    if (out.size() > kMaxBytes)
        out.resize(kMaxBytes);
    return out;
}

} // namespace fuzzstream
