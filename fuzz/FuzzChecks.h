#pragma once
// What the fuzz targets assert, written apart from the code they check: the
// checksum rule of an ensemble record, that every data type the record finds
// lies inside it, the ensembles a hunt over a stream finds, and the
// navigation records a plain scan finds.

#include "core/Ens.h"
#include "fuzz/FuzzFormat.h"
#include "platform/Endian.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzzcheck {

// Names the broken promise before the fuzzer reports the crash.
inline void Require(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed at %s:%d\n", file, line);
    std::abort();
}

// Valid flag, header bytes, a byte count in range, and the sum of every
// byte before the last two equal to those two.
inline bool IsValidByRule(const CEns& ens)
{
    const BYTE* p = ens.buffer();
    const int length = ens.length();
    if (!ens.valid_flag() || !p || length < fuzzformat::kHeaderSize || p[0] != fuzzformat::kHeaderId ||
        p[1] != fuzzformat::kHeaderId)
        return false;
    const int n = get_le16(p + 2);
    if (n < fuzzformat::kMinByteCount || n > fuzzformat::kMaxByteCount)
        return false;
    unsigned sum = 0;
    for (int i = 0; i < length - 2; ++i)
        sum += p[i];
    return static_cast<WORD>(sum) == get_le16(p + length - 2);
}

// The IDs the offset table names, and those of the data types the stages use.
inline std::vector<WORD> IdsOf(const CEns& ens)
{
    std::vector<WORD> ids = {0x0000, 0x0001, 0x0080, 0x0081, 0x0100, 0x0101, 0x0200, 0x0201, 0x0300,
                             0x0301, 0x0400, 0x0401, 0x0500, 0x0501, 0x0600, 0x0A00, 0x0B00, 0x0C00,
                             0x0D00, 0x0F01, 0x2000, 0x4100};
    const BYTE* p = ens.buffer();
    for (int i = 0; i < ens.num_data_types(); ++i) {
        const int offset = ens.data_type_offset(i);
        if (p && offset > 0 && offset + 2 <= ens.length())
            ids.push_back(get_le16(p + offset));
    }
    return ids;
}

// A data type found begins after the offset table, holds its ID and ends
// before the origin mark and the checksum.
inline void RequireDataTypesInside(const CEns& ens)
{
    const int tableEnd = fuzzformat::kHeaderSize + 2 * ens.num_data_types();
    for (const WORD id : IdsOf(ens)) {
        WORD offset = 0;
        const BYTE* p = ens.find_data_type(id, &offset);
        if (!p) {
            Require(offset == 0);
            continue;
        }
        const int size = ens.data_type_size(id);
        Require(p == ens.buffer() + offset && offset >= tableEnd && size >= 2);
        Require(offset + size <= ens.length() - 4 && offset + size <= get_le16(ens.buffer() + 2) - 2);
        Require(get_le16(p) == id);
    }
}

// An ensemble framed from a stream (intact: its bytes), or a frame that
// failed its checksum.
struct Frame {
    bool intact = false;
    std::vector<BYTE> bytes;
    bool operator==(const Frame&) const = default;
};

// The frames of a stream in order: two 0x7F, a byte count in range (else the
// hunt goes on after the count), the frame of the count and two checksum
// bytes, right or wrong, and the hunt after it. A frame the stream does not
// complete is not one.
inline std::vector<Frame> StreamFrames(const BYTE* p, std::size_t n)
{
    std::vector<Frame> found;
    for (std::size_t i = 0; i < n;) {
        if (p[i] != fuzzformat::kHeaderId) {
            ++i;
            continue;
        }
        if (i + 1 < n && p[i + 1] != fuzzformat::kHeaderId) {
            i += 2;
            continue;
        }
        if (i + 4 > n)
            break;
        const std::size_t count = p[i + 2] | p[i + 3] << 8;
        if (count < fuzzformat::kMinByteCount || count > fuzzformat::kMaxByteCount) {
            i += 4;
            continue;
        }
        if (i + count + 2 > n)
            break;
        unsigned sum = 0;
        for (std::size_t k = 0; k < count; ++k)
            sum += p[i + k];
        if (static_cast<WORD>(sum) == get_le16(p + i + count))
            found.push_back({true, std::vector<BYTE>(p + i, p + i + count + 2)});
        else
            found.push_back({false, {}});
        i += count + 2;
    }
    return found;
}

// The bodies of the navigation records a byte-by-byte scan finds: 0x02 0xA5,
// the length 98, and the sum of the first 96 bytes in the last two.
inline std::vector<std::vector<BYTE>> NavRecordBodies(const BYTE* data, std::size_t size)
{
    std::vector<std::vector<BYTE>> bodies;
    for (std::size_t i = 0; i + 98 <= size;) {
        const BYTE* p = data + i;
        unsigned sum = 0;
        for (int k = 0; k < 96; ++k)
            sum += p[k];
        if (p[0] == 0x02 && p[1] == 0xA5 && p[2] == 98 && p[3] == 0 && static_cast<WORD>(sum) == get_le16(p + 96)) {
            bodies.emplace_back(p + 4, p + 96);
            i += 98;
        } else {
            ++i;
        }
    }
    return bodies;
}

} // namespace fuzzcheck
