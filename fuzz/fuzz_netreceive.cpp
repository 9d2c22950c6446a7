// Arbitrary bytes as what the network devices receive, with the split into
// receives (TCP) or datagrams (UDP) and the read lengths following from the
// first bytes, in text and in raw mode:
// - a raw TCP stream reads back byte for byte however it arrived;
// - TCP text hands on the same lines in random receives as in receives of
//   the largest size, every chunk ending in one CR LF and no longer than a
//   receive with it, no byte but line ends lost;
// - UDP hands on every datagram (text: with its line end) byte for byte;
// - no read returns more than it was asked for.

#include "core/IOTcp.h"
#include "core/IOUdp.h"
#include "fuzz/FuzzFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Sizes from a small generator seeded by the input.
class Splits {
public:
    explicit Splits(unsigned seed) : m_state(seed) {}
    std::size_t Next(std::size_t max)
    {
        m_state = m_state * 1103515245u + 12345u;
        return 1 + (m_state >> 16) % max;
    }

private:
    unsigned m_state;
};

// Opens the devices' receive paths to the harness without a socket.
class TcpReceiver final : public CIOTcp {
public:
    explicit TcpReceiver(bool raw)
    {
        CIOSocketSettings settings;
        settings.m_bRaw = raw;
        TakeSettings(&settings);
    }
    void Receive(const BYTE* data, std::size_t length)
    {
        std::lock_guard guard(m_listLock);
        if (m_bRaw) {
            AppendStream(data, static_cast<int>(length));
        } else {
            m_connection.m_strPending.append(reinterpret_cast<const char*>(data), length);
            TakeLines(m_connection, false);
            CheckChunks();
        }
    }
    void Closed()
    {
        std::lock_guard guard(m_listLock);
        TakeLines(m_connection, true);
        CheckChunks();
        Require(m_connection.m_strPending.empty());
    }

private:
    // Each chunk: at most one receive of text and one CR LF, which is its
    // only line end at its end.
    void CheckChunks()
    {
        for (const std::vector<BYTE>& chunk : m_chunks) {
            const std::size_t n = chunk.size();
            Require(n >= 2 && n <= fuzzformat::kReceiveMax + 2 && chunk[n - 2] == '\r' && chunk[n - 1] == '\n');
            Require(n == 2 || (chunk[n - 3] != '\r' && chunk[n - 3] != '\n'));
        }
    }

    ClientConnection m_connection;
};

class UdpReceiver final : public CIOUdp {
public:
    explicit UdpReceiver(bool raw) : m_raw(raw) {}
    // A datagram as the reader keeps it.
    std::vector<BYTE> Datagram(const BYTE* data, std::size_t length)
    {
        std::vector<BYTE> chunk(data, data + length);
        if (!m_raw) {
            chunk.resize(length + 3);
            chunk.resize(static_cast<std::size_t>(EndTextChunk(chunk.data(), static_cast<int>(length))));
        }
        std::lock_guard guard(m_listLock);
        AppendChunk(chunk.data(), static_cast<int>(chunk.size()));
        return chunk;
    }

private:
    bool m_raw;
};

// Reads everything there is in reads of the given lengths.
template <class Device>
void ReadAll(Device& device, Splits& lengths, std::vector<BYTE>& out)
{
    std::vector<BYTE> buffer(4097);
    for (;;) {
        const int asked = static_cast<int>(1 + lengths.Next(4096));
        const int n = device.Read(buffer.data(), asked);
        Require(n >= 0 && n <= asked);
        if (n == 0)
            return;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
}

bool IsLineEnd(BYTE b)
{
    return b == '\r' || b == '\n';
}

// The non-empty lines of a text.
std::vector<std::string> Lines(const std::vector<BYTE>& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const BYTE b : text) {
        if (IsLineEnd(b)) {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(b));
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<BYTE> WithoutLineEnds(const BYTE* data, std::size_t size)
{
    std::vector<BYTE> kept;
    for (std::size_t i = 0; i < size; ++i)
        if (!IsLineEnd(data[i]))
            kept.push_back(data[i]);
    return kept;
}

// The text chunks of the stream received in the given receive sizes.
std::vector<BYTE> ReceiveText(const BYTE* data, std::size_t size, Splits receives, Splits reads, bool random)
{
    TcpReceiver tcp(false);
    std::vector<BYTE> text;
    for (std::size_t at = 0; at < size;) {
        const std::size_t n =
            std::min(random ? receives.Next(fuzzformat::kReceiveMax) : fuzzformat::kReceiveMax, size - at);
        tcp.Receive(data + at, n);
        at += n;
        ReadAll(tcp, reads, text);
    }
    tcp.Closed();
    ReadAll(tcp, reads, text);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned seed = data[0] | data[1] << 8;
    data += 2;
    size -= 2;

    // TCP, raw.
    {
        TcpReceiver tcp(true);
        Splits receives(seed), reads(seed ^ 0x5A5A);
        std::vector<BYTE> got;
        for (std::size_t at = 0; at < size;) {
            const std::size_t n = std::min(receives.Next(fuzzformat::kReceiveMax), size - at);
            tcp.Receive(data + at, n);
            at += n;
            if (receives.Next(4) == 1)
                ReadAll(tcp, reads, got);
        }
        ReadAll(tcp, reads, got);
        Require(got == std::vector<BYTE>(data, data + size));
    }

    // TCP, text.
    {
        const std::vector<BYTE> random = ReceiveText(data, size, Splits(seed), Splits(seed + 1), true);
        const std::vector<BYTE> whole = ReceiveText(data, size, Splits(seed), Splits(seed + 2), false);
        Require(Lines(random) == Lines(whole));
        Require(WithoutLineEnds(random.data(), random.size()) == WithoutLineEnds(data, size));
    }

    // UDP, both modes.
    for (const bool raw : {true, false}) {
        UdpReceiver udp(raw);
        Splits datagrams(seed), reads(seed + 3);
        std::vector<BYTE> sent, got;
        for (std::size_t at = 0; at < size;) {
            const std::size_t n = std::min(datagrams.Next(fuzzformat::kReceiveMax), size - at);
            const std::vector<BYTE> chunk = udp.Datagram(data + at, n);
            sent.insert(sent.end(), chunk.begin(), chunk.end());
            at += n;
            ReadAll(udp, reads, got);
        }
        Require(got == sent);
    }
    return 0;
}
