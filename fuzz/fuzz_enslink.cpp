// Arbitrary bytes as what an ADCP on the network sends to the link, over
// UDP or TCP as the first byte chooses, in datagrams or receives whose sizes
// follow from it; the rest is a stream in the compact form of
// fuzz/FuzzEnsStream.h. First a command reply up to the prompt with the
// start of the stream after it in the same datagram, then the rest. The
// reply is read byte by byte up to the prompt; what followed it in its
// datagram comes first to the ensemble reader, which then reads on from the
// device, and the link frames exactly the ensembles and damaged frames a
// plain scan of the stream finds. Before that, a wake drops everything that
// came before it (what the device holds, the rest of a datagram, what was
// read ahead).

#include "core/IOSocket.h"
#include "core/IOTcp.h"
#include "core/IOUdp.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzEnsStream.h"
#include "fuzz/FuzzFormat.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzSetup.h"
#include "input/EnsComIO.h"
#include "tests/support/FakeClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using fuzzcheck::Require;
using fuzzlink::WaitFor;

constexpr int kSpeedUp = 1000;

// The bytes waiting in the receive queue of this computer's UDP socket on
// `port`, from the system's socket table.
long UdpQueued(WORD port)
{
    std::FILE* table = std::fopen("/proc/net/udp", "r");
    if (!table)
        std::abort();
    char line[512];
    long queued = 0;
    unsigned local = 0, rx = 0, tx = 0;
    while (std::fgets(line, sizeof line, table))
        if (std::sscanf(line, " %*d: %*x:%x %*x:%*x %*x %x:%x", &local, &tx, &rx) == 3 && local == port)
            queued = rx;
    std::fclose(table);
    return queued;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::AnswerMessageBoxes();
    // The link's socket readers poll a thousand times as often; the link's
    // time-outs are as long in real time as they would be on the system
    // clock.
    static testsupport::FakeClock clock(1'709'640'000'000, kSpeedUp);
    if (size < 1)
        return 0;
    const bool udp = (data[0] & 1) != 0;
    unsigned seed = data[0] >> 1;
    const std::vector<BYTE> bytes = fuzzstream::Expand(data + 1, size - 1);
    const BYTE* stream = bytes.data();
    const std::size_t length = bytes.size();

    fuzzlink::Host host;
    host.Options().AdcpEthernetEnable = TRUE;
    fuzzlink::Line unused;
    CEnsComIO link(&host, std::make_unique<fuzzlink::FuzzPort>(unused));
    CIOSocketSettings settings;
    settings.m_nConnectionType = udp ? CONNECTION_UDP : CONNECTION_TCP;
    settings.m_nServiceType = SERVICE_SERVER;
    settings.m_strHost = "Local Address";
    settings.m_bRaw = true;
    settings.m_nTimeout = 1000;
    if (!link.OpenNetwork(&settings))
        return 0;
    link.SetCommandTimeouts(5000 * kSpeedUp, 5000 * kSpeedUp);
    link.SetBreakTimeouts(5000 * kSpeedUp, 5000 * kSpeedUp);
    auto* device = dynamic_cast<CIOSocket*>(link.GetNetworkDevice());
    Require(device != nullptr);
    const sockaddr_in to = fuzzlink::Loopback(device->GetLocalPort());

    const int peer = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    Require(peer >= 0);
    std::optional<fuzzlink::Way> toLink;
    if (!udp) {
        fuzzlink::SendAtOnce(peer);
        Require(fuzzlink::Connect(peer, to));
        auto* tcp = dynamic_cast<CIOTcp*>(device);
        Require(WaitFor([&] { return tcp->GetConnectionCount() > 0; }));
        const int own = fuzzlink::OwnSocket(device->GetLocalPort(), fuzzlink::LocalPort(peer));
        Require(own >= 0);
        toLink.emplace(peer, own);
    }
    auto send = [&](const BYTE* p, std::size_t n) {
        // The fuzzer's alarm signal may cut a call short. A datagram may
        // be empty.
        for (std::size_t done = 0; udp || done < n;) {
            const ssize_t sent = udp ? ::sendto(peer, p, n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
                                     : ::send(peer, p + done, n - done, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            Require(sent >= 0 && (!udp || sent == static_cast<ssize_t>(n)));
            done += static_cast<std::size_t>(sent);
            if (udp)
                break;
        }
    };
    auto next = [&](std::size_t max) {
        seed = seed * 1103515245u + 12345u;
        return 1 + (seed >> 16) % max;
    };

    // The reply to a command, with the first `count` bytes of the stream
    // after it in the same send (one datagram), read by the link as its
    // response; the bytes after the prompt stay with the link.
    const auto replyWithStream = [&](std::size_t count) {
        std::vector<BYTE> reply = {'P', 'S', '0', '\r', '\n', '>'};
        reply.insert(reply.end(), stream, stream + count);
        send(reply.data(), reply.size());
        if (udp) {
            auto* server = dynamic_cast<CIOUdp*>(device);
            Require(WaitFor([&] { return server->GetHeardSender().has_value(); }));
        }
        Require(link.SendCommand("PS0"));
        Require(link.GetResponse() == "PS0\r\n>");
    };

    // A wake drops what came before it: a reply with the start of the
    // stream after it, all of it with the link, which has read the reply
    // and maybe some of the rest ahead. The banner that answers the wake
    // and then a probe are all the link reads after it.
    {
        const std::size_t early = std::min(length, next(fuzzformat::kReceiveMax - 8) - 1);
        replyWithStream(early);
        if (toLink)
            Require(toLink->Delivered());
        for (std::size_t n = next(early + 1) - 1; n > 0; --n) {
            BYTE byte = 0;
            Require(link.ReadByte(&byte) == 1);
        }
        const std::string banner = "\r\nWoken\r\n>";
        bool answered = false;
        std::thread wake([&] {
            std::string heard;
            char buffer[2048];
            pollfd p{peer, POLLIN, 0};
            while (heard.find("=======") == std::string::npos) {
                const int ready = ::poll(&p, 1, 5000);
                if (ready < 0 && errno == EINTR)
                    continue;
                const ssize_t n = ready == 1 ? ::recv(peer, buffer, sizeof buffer, 0) : -1;
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return;
                heard.append(buffer, static_cast<std::size_t>(n));
            }
            send(reinterpret_cast<const BYTE*>(banner.data()), banner.size());
            answered = true;
        });
        link.DetectAdcpType(false);
        wake.join();
        Require(answered && link.GetResponse() == banner);
        const std::string probe = "PROBE";
        send(reinterpret_cast<const BYTE*>(probe.data()), probe.size());
        std::string after;
        Require(WaitFor([&] {
            BYTE byte = 0;
            while (after.size() < probe.size() && link.ReadByte(&byte))
                after += static_cast<char>(byte);
            return after.size() >= probe.size();
        }));
        BYTE more = 0;
        Require(after == probe && link.ReadByte(&more) == 0);
    }

    // The reply and the first part of the stream in one datagram.
    const std::size_t first = std::min(length, next(fuzzformat::kReceiveMax - 8) - 1);
    replyWithStream(first);

    std::vector<fuzzcheck::Frame> got;
    auto drain = [&] {
        for (;;) {
            const int code = link.GetNextEnsemble();
            if (code == ENS_COM_INCOMPLETE)
                break;
            Require(code == ENS_COM_READY || code == ENS_COM_CHECKSUM_ERROR);
            const CEns& ens = *link.GetEns();
            got.push_back(code == ENS_COM_READY
                              ? fuzzcheck::Frame{true, std::vector<BYTE>(ens.buffer(), ens.buffer() + ens.length())}
                              : fuzzcheck::Frame{false, {}});
        }
    };
    int batch = 0;
    for (std::size_t at = first; at < length;) {
        const std::size_t n = std::min(next(fuzzformat::kReceiveMax), length - at);
        send(stream + at, n);
        at += n;
        if (udp && ++batch == 20) {
            Require(WaitFor([&] { return UdpQueued(ntohs(to.sin_port)) == 0; }));
            drain();
            batch = 0;
        }
    }

    const std::vector<fuzzcheck::Frame> expected = fuzzcheck::StreamFrames(stream, length);
    Require(WaitFor([&] {
        drain();
        return got.size() >= expected.size();
    }));
    Require(got == expected);
    ::close(peer);
    link.Close();
    return 0;
}
