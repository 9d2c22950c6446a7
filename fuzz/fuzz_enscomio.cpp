// Arbitrary bytes as the ADCP link's incoming stream (in the compact form of
// fuzz/FuzzEnsStream.h), delivered through a fake serial line in chunks
// whose sizes follow from the first byte: the framing never reads outside
// its buffers, always returns once the bytes at hand are used up, hands over
// only ensembles with a valid byte count and checksum, finds exactly what it
// finds when the whole stream is there at once, and that is what a plain
// scan of the stream finds: two 0x7F, a byte count in range (else the hunt
// goes on after the count), the frame of the count and two checksum bytes,
// right or wrong, and the hunt after it.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzEnsStream.h"
#include "fuzz/FuzzFormat.h"
#include "fuzz/FuzzLink.h"
#include "input/EnsComIO.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace {

fuzzlink::Host& Host()
{
    static fuzzlink::Host host;
    return host;
}

using Result = fuzzcheck::Frame;

struct Framer : fuzzlink::SerialLink {
    Framer() : SerialLink(Host()) {}

    // Frames until the bytes at hand are used up.
    void Drain(std::vector<Result>& results)
    {
        for (;;) {
            const int code = link.GetNextEnsemble();
            if (code == ENS_COM_INCOMPLETE)
                break;
            if (code != ENS_COM_READY && code != ENS_COM_CHECKSUM_ERROR)
                std::abort();
            Result r{code == ENS_COM_READY, {}};
            if (code == ENS_COM_READY) {
                const CEns& ens = *link.GetEns();
                const int n = ens.byte_count();
                if (n < fuzzformat::kMinByteCount || n > fuzzformat::kMaxByteCount || ens.length() != n + 2 ||
                    !ens.valid_flag() || ens.byte_sum() != ens.stored_checksum())
                    std::abort();
                r.bytes.assign(ens.buffer(), ens.buffer() + ens.length());
            }
            results.push_back(std::move(r));
        }
        if (!line.input.empty())
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    unsigned seed = data[0];
    const std::vector<BYTE> stream = fuzzstream::Expand(data + 1, size - 1);
    data = stream.data();
    size = stream.size();

    Framer chunked;
    std::vector<Result> inChunks;
    for (std::size_t at = 0; at < size;) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t chunk = std::min<std::size_t>(1 + (seed >> 16) % 700, size - at);
        chunked.line.input.insert(chunked.line.input.end(), data + at, data + at + chunk);
        at += chunk;
        chunked.Drain(inChunks);
    }

    Framer whole;
    std::vector<Result> atOnce;
    whole.line.input.assign(data, data + size);
    whole.Drain(atOnce);

    if (inChunks != atOnce || chunked.link.GetHuntState() != whole.link.GetHuntState() ||
        chunked.link.GetWriteIndex() != whole.link.GetWriteIndex())
        std::abort();
    if (atOnce != fuzzcheck::StreamFrames(data, size))
        std::abort();
    return 0;
}
