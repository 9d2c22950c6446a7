// Arbitrary bytes as a navigation record stream, delivered in chunks whose
// sizes follow from the first byte: the reader never reads outside its
// frame, always ends, and finds exactly the correct records a byte-by-byte
// scan of the whole stream finds, however the bytes arrive.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFormat.h"
#include "input/NavIO.h"
#include "tests/support/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    unsigned seed = data[0];
    ++data;
    --size;

    testsupport::MemoryStream<CNavIO> io;
    std::vector<std::vector<BYTE>> found;
    std::size_t at = 0;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t chunk = std::min<std::size_t>(1 + (seed >> 16) % 200, size - at);
        io.Arrive(std::span<const BYTE>(data + at, chunk));
        at += chunk;
        // Each call takes at least one byte or ends the chunk.
        for (std::size_t calls = 0; calls <= chunk && io.ReadRecord(); ++calls) {
            std::vector<BYTE> body(fuzzformat::kNavBlockSize);
            io.GetKvNav().GetNavBlock().Write(body.data());
            found.push_back(body);
        }
        fuzzcheck::Require(io.Unread() == 0);
    }
    fuzzcheck::Require(found == fuzzcheck::NavRecordBodies(data, size));
    return 0;
}
