// Arbitrary bytes as a navigation record stream, delivered in chunks whose
// sizes follow from the first byte: the reader never reads outside its
// frame, always ends, and finds exactly the correct records a byte-by-byte
// scan of the whole stream finds, however the bytes arrive.

#include "input/NavIO.h"
#include "tests/support/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

using Body = std::vector<BYTE>;

bool IsRecordAt(const std::uint8_t* p)
{
    if (p[0] != 0x02 || p[1] != 0xA5 || p[2] != 98 || p[3] != 0)
        return false;
    unsigned sum = 0;
    for (int i = 0; i < 96; ++i)
        sum += p[i];
    return (sum & 0xFFFF) == static_cast<unsigned>(p[96] | (p[97] << 8));
}

std::vector<Body> ScanWhole(const std::uint8_t* data, std::size_t size)
{
    std::vector<Body> bodies;
    for (std::size_t i = 0; i + 98 <= size;) {
        if (IsRecordAt(data + i)) {
            bodies.emplace_back(data + i + 4, data + i + 96);
            i += 98;
        } else {
            ++i;
        }
    }
    return bodies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    unsigned seed = data[0];
    ++data;
    --size;

    testsupport::MemoryStream<CNavIO> io;
    std::vector<Body> found;
    std::size_t at = 0;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t chunk = std::min<std::size_t>(1 + (seed >> 16) % 200, size - at);
        io.Arrive(std::span<const BYTE>(data + at, chunk));
        at += chunk;
        // Each call takes at least one byte or ends the chunk.
        for (std::size_t calls = 0; calls <= chunk && io.ReadRecord(); ++calls) {
            Body body(NAV_BLOCK_SIZE);
            io.GetKvNav().GetNavBlock().Write(body.data());
            found.push_back(body);
        }
        if (io.Unread() != 0)
            std::abort();
    }
    if (found != ScanWhole(data, size))
        std::abort();
    return 0;
}
