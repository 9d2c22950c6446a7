// Arbitrary bytes as datagrams that reach a UDP server serving one peer
// (127.0.0.1), each sent from the peer, from another host (127.0.0.2) or
// from the server's own port (a block it wrote before it heard anyone, or
// another), at sizes up to twice the largest it takes. What the receive
// keeps:
// - nothing from another host, nothing larger than 2045 bytes, nothing that
//   is its own unheard write come back; the sender it knows stays;
// - everything else byte for byte (text: trailing CR and LF made one CR LF),
//   and the sender becomes the one it answers.

#include "core/IOUdp.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using fuzzcheck::Require;

int BoundSocket(const char* address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        std::abort();
    return fd;
}

class Server final : public CIOUdp {
public:
    Server()
    {
        CIOSocketSettings settings;
        settings.m_nConnectionType = CONNECTION_UDP;
        settings.m_nServiceType = SERVICE_SERVER;
        settings.m_strHost = "127.0.0.1";
        TakeSettings(&settings);
        if (!CreateUdpSocket() || !SetUpPeerCheck())
            std::abort();
        m_nBoundPort = GetLocalPort();
    }
    WORD Port() { return GetLocalPort(); }
    int Fd() const { return m_socket.Get(); }
    void Keep(const std::string& block)
    {
        std::lock_guard guard(m_listLock);
        KeepUnheardWrite(block.data(), static_cast<int>(block.size()));
    }
    // The one datagram waiting, as the receive keeps it; -1 when none came.
    int Take(BYTE* buffer, bool raw)
    {
        pollfd p{Fd(), POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&p, 1, 200)) < 0 && errno == EINTR) {
        } // the fuzzer's alarm signal
        if (ready != 1)
            return -1;
        return Receive(buffer, nullptr, raw);
    }
    sockaddr_in Sender()
    {
        std::lock_guard guard(m_listLock);
        return m_address;
    }
    bool Heard() const { return m_bHeardSender; }
};

struct Rig {
    Server server;
    int peer = BoundSocket("127.0.0.1");
    int stranger = BoundSocket("127.0.0.2");
    sockaddr_in to{};
    Rig()
    {
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        to.sin_port = htons(server.Port());
    }
};

std::vector<BYTE> AsText(const BYTE* p, std::size_t n)
{
    while (n > 0 && (p[n - 1] == '\r' || p[n - 1] == '\n'))
        --n;
    std::vector<BYTE> text(p, p + n);
    text.push_back('\r');
    text.push_back('\n');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Rig* rig = new Rig;
    Server& server = rig->server;
    const std::string kept = "CR1\r";
    server.Keep(kept);
    std::vector<BYTE> buffer(SOCKET_CHUNK_SIZE + 3);
    for (std::size_t at = 0; at + 3 <= size;) {
        const BYTE how = data[at];
        std::size_t length = (data[at + 1] | data[at + 2] << 8) % (2 * fuzzformat::kReceiveMax + 1);
        at += 3;
        const int from = how & 3;
        const bool raw = (how & 4) != 0;
        std::vector<BYTE> bytes;
        if (from == 3) {
            bytes.assign(kept.begin(), kept.end());
        } else {
            length = std::min(length, size - at);
            bytes.assign(data + at, data + at + length);
            at += length;
        }
        const int fd = from == 1 ? rig->stranger : from >= 2 ? server.Fd() : rig->peer;
        ssize_t sent = 0;
        while ((sent = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&rig->to),
                                sizeof rig->to)) < 0 &&
               errno == EINTR) {
        }
        if (sent != static_cast<ssize_t>(bytes.size()))
            continue; // the system refused the datagram: nothing to check
        const bool heard = server.Heard();
        const sockaddr_in before = server.Sender();
        const int n = server.Take(buffer.data(), raw);
        Require(n >= 0);
        const bool ownWrite = from >= 2 && std::string(bytes.begin(), bytes.end()) == kept;
        const bool taken = from != 1 && bytes.size() <= static_cast<std::size_t>(fuzzformat::kReceiveMax) && !ownWrite;
        if (!taken) {
            Require(n == 0 && server.Heard() == heard);
            const sockaddr_in after = server.Sender();
            Require(after.sin_addr.s_addr == before.sin_addr.s_addr && after.sin_port == before.sin_port);
            continue;
        }
        const std::vector<BYTE> expected = raw ? bytes : AsText(bytes.data(), bytes.size());
        Require(n == static_cast<int>(expected.size()) && std::equal(expected.begin(), expected.end(), buffer.begin()));
        Require(server.Heard() && server.Sender().sin_addr.s_addr == inet_addr("127.0.0.1"));
    }
    return 0;
}
