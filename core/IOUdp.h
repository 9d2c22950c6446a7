#pragma once
// A UDP receiver bound to a port (server, with a reader thread) or a sender
// to one address (client, broadcast allowed). Blocks longer than one
// datagram go out as numbered fragments.

#include "core/IOSocket.h"

#include <optional>
#include <string>
#include <vector>

// Blocks up to this size go out as one datagram.
constexpr int UDP_MAX_SINGLE_DATAGRAM = 1200;
constexpr int UDP_FRAGMENT_PAYLOAD = 500;
constexpr int UDP_FRAGMENT_HEADER = 12;

class CIOUdp : public CIOSocket {
public:
    CIOUdp();
    ~CIOUdp() override;

    using CIODevice::Open;
    BOOL Open(const CIOSocketSettings* settings) override;
    BOOL Close(DWORD value) override;
    // Datagrams stay separate chunks, in raw and text mode alike.
    int Read(void* buffer, int length) override;
    // The length when every datagram was sent, 0 when one failed.
    int Write(const void* data, int length) override;

    // A server's sender: heard from the first datagram that is not its own
    // write come back, the last one's from then on; none before that.
    std::optional<sockaddr_in> GetHeardSender() const;
    // Gives a new server the sender an earlier device of the same endpoint
    // had heard, so that it does not start blind.
    void KeepSender(const sockaddr_in& sender);
    // True when the server has heard its first sender and that sender is
    // not where the blocks written before went (or they had nowhere to go):
    // they are moved into `blocks`, oldest first, to be written again. The
    // blocks are forgotten either way once a sender is heard.
    bool TakeWritesForFirstSender(std::vector<std::string>& blocks);
    void ForgetUnheardWrites();
    // A server with the any-address as host that has heard nobody yet:
    // every write fails for lack of a destination.
    bool AwaitsSender() const;

    // XOR of the payload as little-endian 16-bit words (an odd last byte is
    // the low byte of its word).
    static WORD FragmentChecksum(const BYTE* payload, int length);

private:
    void StopThreads();
    void ReaderThread();

    std::thread m_readerThread;
};
