#pragma once
// A UDP receiver bound to a port (server, with a reader thread) or a sender
// to one address (client, broadcast allowed). Blocks longer than one
// datagram go out as numbered fragments.

#include "core/IOSocket.h"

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

    // XOR of the payload as little-endian 16-bit words (an odd last byte is
    // the low byte of its word).
    static WORD FragmentChecksum(const BYTE* payload, int length);

private:
    void StopThreads();
    void ReaderThread();

    std::thread m_readerThread;
};
