// The checksum routine on every start alignment and on lengths around the
// vector widths, and on buffers long enough to overflow narrow lanes.

#include "core/ByteSum.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Reference result: sums in a wider type and cuts to 16 bits only at the end, which equals a sum
// modulo 65536.
WORD PlainSum(const BYTE* p, std::size_t count)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += p[i];
    return static_cast<WORD>(sum);
}

TEST(ByteSumTest, BothRoutinesMatchThePlainSumAtEveryAlignmentAndLength)
{
    std::vector<BYTE> bytes(400);
    // The odd factor 151 makes the pattern run through all 256 byte values before it repeats.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 151 + 7);
    // Sixteen consecutive starts cover every position within a 16-byte block, wherever the
    // vector's storage begins.
    for (std::size_t start = 0; start < 16; ++start) {
        for (std::size_t count = 0; count + start <= 300; ++count) {
            const BYTE* p = bytes.data() + start;
            const WORD expected = PlainSum(p, count);
            ASSERT_EQ(ByteSum16(p, count), expected) << "start " << start << ", count " << count;
            ASSERT_EQ(ByteSum16Portable(p, count), expected) << "start " << start << ", count " << count;
        }
    }
}

TEST(ByteSumTest, LongRunsOfFullBytesWrapModulo65536)
{
    // 257 * 255 = 65535 is the largest sum that still fits; 1031 * 255 = 262905 wraps to 761.
    for (std::size_t count : {257u, 1031u, 16383u, 70001u}) {
        const std::vector<BYTE> full(count, 0xFF);
        const WORD expected = static_cast<WORD>(count * 0xFF);
        EXPECT_EQ(ByteSum16(full.data(), count), expected) << count;
        EXPECT_EQ(ByteSum16Portable(full.data(), count), expected) << count;
    }
}

} // namespace
