#pragma once
// A link under test with whatever stands at its far end: a fake instrument
// over a pseudo-terminal pair, TCP or UDP, or a plain byte peer (a fake
// serial line without a device, a pty, a TCP connection) for the framing.

#include "core/IOTcp.h"
#include "input/EnsComIO.h"
#include "tests/input/EnsComTestHost.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PtyPair.h"

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace enscomtest {

// Udp shares its port with the link; the UdpOwnPort wires put the instrument
// on a port of its own, which the link learns from its first datagram, with
// the instrument's host given or the any-address.
enum class Wire { FakeLine, Pty, Tcp, Udp, UdpOwnPort, UdpOwnPortAnyHost };

inline const char* WireName(Wire wire)
{
    switch (wire) {
    case Wire::FakeLine: return "FakeLine";
    case Wire::Pty: return "Pty";
    case Wire::Tcp: return "Tcp";
    case Wire::Udp: return "Udp";
    case Wire::UdpOwnPort: return "UdpOwnPort";
    case Wire::UdpOwnPortAnyHost: return "UdpOwnPortAnyHost";
    }
    return "?";
}

inline SerialPortSettings LinkSerialSettings(const std::string& port, DWORD baud = 9600)
{
    SerialPortSettings s;
    s.m_strPortName = port;
    s.m_dwBaudRate = baud;
    s.m_dwInQueue = 4096;
    s.m_dwOutQueue = 4096;
    return s;
}

// Until the link's TCP client has its connection (other links: at once).
inline bool WaitConnected(CEnsComIO& link)
{
    auto* tcp = dynamic_cast<CIOTcp*>(link.GetNetworkDevice());
    return !tcp || testsupport::WaitUntil([&] { return tcp->GetConnectionCount() > 0; });
}

// A link talking to the fake instrument. Generous command time-outs: the
// tests that want a time-out set their own.
struct InstrumentRig {
    explicit InstrumentRig(Wire wire, const std::string& model = "Kelvane")
    {
        if (wire == Wire::Pty || wire == Wire::FakeLine) {
            pty = std::make_unique<testsupport::PtyPair>();
            fake = std::make_unique<testsupport::FakeInstrument>(*pty);
        } else if (wire == Wire::Tcp) {
            fake = testsupport::FakeInstrument::TcpServer();
        } else if (wire == Wire::Udp) {
            fake = testsupport::FakeInstrument::Udp();
        } else {
            fake = testsupport::FakeInstrument::UdpOnOwnPort(testsupport::FreeUdpPort());
            // Its first announcement goes before the link listens: the link
            // starts without knowing where the instrument is.
            testsupport::WaitUntil([&] { return fake->Announcements() > 0; });
        }
        fake->SetIdentity(model);
        host.opts.AdcpEthernetEnable = !pty;
        link = std::make_unique<CEnsComIO>(&host);
        link->SetCommandTimeouts(5000, 100);
        link->SetSlowCommandTimeouts(5000, 100);
        link->SetBreakTimeouts(5000, 100);
        if (pty) {
            const SerialPortSettings s = LinkSerialSettings(pty->SlavePath());
            opened = link->OpenSerial(&s);
        } else {
            settings = fake->LinkSettings();
            if (wire == Wire::UdpOwnPortAnyHost)
                settings.m_strHost = LOCAL_ADDRESS_HOST;
            opened = link->OpenNetwork(&settings) && WaitConnected(*link);
        }
    }

    // Wakes and identifies the instrument with a soft break.
    bool Wake() { return link->DetectAdcpType(true); }

    EnsComTestHost host;
    std::unique_ptr<testsupport::PtyPair> pty;
    std::unique_ptr<testsupport::FakeInstrument> fake;
    std::unique_ptr<CEnsComIO> link;
    CIOSocketSettings settings; // of a network link
    bool opened = false;
};

// A link and a peer that only sends the bytes a test gives it (a UDP peer
// shares the link's port: the UdpOwnPort wires are for the instrument).
struct BytePeerRig {
    explicit BytePeerRig(Wire wire) : m_wire(wire)
    {
        if (wire == Wire::FakeLine) {
            line = std::make_shared<testsupport::FakeSerialLine>();
            link = std::make_unique<CEnsComIO>(&host, testsupport::FakeSerialBackend::Make(line));
            const SerialPortSettings s = LinkSerialSettings("COM3");
            opened = link->OpenSerial(&s);
        } else if (wire == Wire::Pty) {
            pty = std::make_unique<testsupport::PtyPair>();
            link = std::make_unique<CEnsComIO>(&host);
            const SerialPortSettings s = LinkSerialSettings(pty->SlavePath());
            opened = link->OpenSerial(&s);
        } else if (wire == Wire::Tcp) {
            host.opts.AdcpEthernetEnable = TRUE;
            listener = std::make_unique<testsupport::TcpListener>();
            link = std::make_unique<CEnsComIO>(&host);
            const CIOSocketSettings s =
                testsupport::LoopbackSettings(CONNECTION_TCP, SERVICE_CLIENT, "127.0.0.1", listener->Port(), true);
            opened = link->OpenNetwork(&s);
            if (opened) {
                tcp = listener->Accept();
                opened = tcp.IsConnected() && WaitConnected(*link);
            }
        } else {
            host.opts.AdcpEthernetEnable = TRUE;
            udp = std::make_unique<testsupport::UdpPeer>(testsupport::FakeInstrument::UDP_HOST, true);
            link = std::make_unique<CEnsComIO>(&host);
            const CIOSocketSettings s = testsupport::LoopbackSettings(
                CONNECTION_UDP, SERVICE_SERVER, testsupport::FakeInstrument::UDP_HOST, udp->Port(), true);
            opened = link->OpenNetwork(&s);
        }
    }

    ~BytePeerRig() { Join(); }

    // Real peers send from a thread of their own, so that a stream larger
    // than the line's buffers does not wait for the test to read it.
    void Send(std::string_view bytes)
    {
        Join();
        if (m_wire == Wire::FakeLine) {
            line->input.append(bytes);
            return;
        }
        m_sender = std::thread([this, copy = std::string(bytes)] {
            switch (m_wire) {
            case Wire::Pty: pty->Send(copy); break;
            case Wire::Tcp: tcp.Send(copy); break;
            case Wire::Udp:
                for (std::size_t at = 0; at < copy.size(); at += testsupport::FakeInstrument::UDP_DATAGRAM)
                    udp->SendTo(udp->Port(),
                                std::string_view(copy).substr(at, testsupport::FakeInstrument::UDP_DATAGRAM));
                break;
            case Wire::FakeLine:
            case Wire::UdpOwnPort:
            case Wire::UdpOwnPortAnyHost: break;
            }
        });
    }

    void Join()
    {
        if (m_sender.joinable())
            m_sender.join();
    }

    // What the link wrote, waiting up to `ms` for `count` bytes.
    std::string Written(std::size_t count, int ms = 3000)
    {
        switch (m_wire) {
        case Wire::FakeLine: return line->written;
        case Wire::Pty: return pty->Receive(count, ms);
        case Wire::Tcp: return tcp.Receive(count, ms);
        case Wire::Udp:
        case Wire::UdpOwnPort:
        case Wire::UdpOwnPortAnyHost: {
            std::string got;
            while (got.size() < count) {
                const auto d = udp->Receive(ms);
                if (!d)
                    break;
                got += *d;
            }
            return got;
        }
        }
        return {};
    }

    EnsComTestHost host;
    std::shared_ptr<testsupport::FakeSerialLine> line;
    std::unique_ptr<testsupport::PtyPair> pty;
    std::unique_ptr<testsupport::TcpListener> listener;
    testsupport::TcpPeer tcp;
    std::unique_ptr<testsupport::UdpPeer> udp;
    std::unique_ptr<CEnsComIO> link;
    bool opened = false;

private:
    Wire m_wire;
    std::thread m_sender;
};

} // namespace enscomtest
