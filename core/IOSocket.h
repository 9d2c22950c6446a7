#pragma once
// The common base of the network devices: settings, socket creation, address
// resolution, received chunks, the threads' waits and the error texts. The
// devices receive on threads of their own into buffers under the list lock;
// the user reads those buffers without waiting.

#include "core/IODevice.h"
#include "platform/Event.h"
#include "platform/Socket.h"

#include <sys/socket.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

constexpr int CONNECTION_NONE = 0;
constexpr int CONNECTION_TCP = 1;
constexpr int CONNECTION_UDP = 2;

constexpr int SERVICE_NONE = 0;
constexpr int SERVICE_SERVER = 1;
constexpr int SERVICE_CLIENT = 2;

// Host names with a meaning of their own.
inline constexpr const char* LOCAL_ADDRESS_HOST = "Local Address";
inline constexpr const char* BROADCAST_HOST = "255.255.255.255";

// A received block: at most 2045 bytes, with CR LF in text mode.
constexpr int SOCKET_CHUNK_SIZE = 2048;
constexpr int SOCKET_RECEIVE_MAX = 2045;
constexpr std::size_t SOCKET_MAX_CHUNKS = 25;
// The raw stream keeps at most this many unread bytes.
constexpr std::size_t SOCKET_MAX_STREAM = 1 << 20;
// The readers' polling period.
constexpr DWORD SOCKET_POLL_MS = 25;
// How long a send waits for a peer that takes nothing before giving it up.
constexpr DWORD SOCKET_SEND_STALL_MS = 1000;

class CIOSocketSettings {
public:
    CIOSocketSettings();

    // True when this computer's host name resolves; the text becomes
    // "Local Address".
    static bool GetLocalAddress(std::string& text);

    int m_nConnectionType = CONNECTION_NONE;
    int m_nServiceType = SERVICE_NONE;
    std::string m_strHost;
    WORD m_nPort = 0;
    int m_nTimeout = 0;                       // connect wait, ms
    CEvent* m_pStopEvent = nullptr;           // the owner's; ends the threads
    CEvent* m_pThreadsEndedEvent = nullptr;   // the owner's; set when they ended
    bool m_bRaw = false;                      // byte stream, else text lines
};

// One TCP connection of a device.
struct ClientConnection {
    SocketHandle m_socket;
    sockaddr_in m_address{};
    // Text mode: the start of a line whose end has not arrived yet.
    std::string m_strPending;
};

class CIOSocket : public CIODevice {
public:
    CIOSocket();
    ~CIOSocket() override;

    BOOL StartWinsock();
    void StopWinsock();

    BOOL IsOpen() const override;
    std::string GetErrorText() const override;
    void SetErrorFromSystem() override;

    // The port the device's socket is bound to (a server opened on port 0
    // gets one from the system); 0 without a socket.
    WORD GetLocalPort();

    // Text mode: trailing CR and LF replaced by one CR LF and a terminating
    // zero; `buffer` has room for count + 3 bytes. Returns the new count.
    static int EndTextChunk(BYTE* buffer, int count);

protected:
    // Takes the fields of a settings record (none: keeps the current ones).
    void TakeSettings(const CIOSocketSettings* settings);
    // Resolves host and port. "Local Address" is the any-address; a name
    // that does not resolve records the error and fails.
    bool ResolveAddress(sockaddr_in& address, const std::string& host, WORD port);
    // A server whose host is a specific address serves only that peer.
    bool SetUpPeerCheck();
    // The one peer served, when there is one.
    bool ServesOnePeer() const { return m_bPeerCheck; }
    const sockaddr_in& OnePeer() const { return m_peer; }
    bool PeerAllowed(const sockaddr_in& from) const { return !m_bPeerCheck || from.sin_addr.s_addr == m_peer.sin_addr.s_addr; }
    void RefusePeer(const sockaddr_in& from);

    bool CreateTcpSocket();
    bool CreateUdpSocket();
    bool Accept(ClientConnection& connection);
    // Receives into a SOCKET_CHUNK_SIZE buffer from the connection, or a
    // datagram from the device's socket (the sender becomes the device's
    // address). 0 when nothing is to be kept.
    int Receive(BYTE* buffer, ClientConnection* connection, bool raw);
    // A server that writes before it has heard anyone keeps what it wrote
    // (list lock held), so that it can be sent again to the first sender.
    void KeepUnheardWrite(const void* data, int length);
    bool SendDatagram(const void* data, int length, const sockaddr_in& to);
    // The whole block, or false once the peer stopped taking it.
    bool SendStream(SOCKET s, const void* data, int length);
    void CloseSocket();

    // Chunks: list lock held by the caller. A read takes whole chunks while
    // they fit the buffer; a first chunk longer than the buffer goes out in
    // parts of the buffer's length.
    void AppendChunk(const BYTE* data, int length);
    int ReadChunks(void* buffer, int length);

    // Waits up to `ms` on the closing and stop events; true when the
    // device's threads are to end.
    bool ShouldEnd(DWORD ms);
    // Starts one of the device's threads; false (thread error recorded)
    // when it could not be started. The body ends with ThreadEnded.
    bool LaunchThread(std::thread& slot, const char* name, std::function<void()> body);
    // List lock held: counts a thread out, and tells the owner when it was
    // the last.
    void ThreadEnded();

    mutable CCriticalSection m_listLock;
    std::atomic<bool> m_bStarted{false};
    int m_nServiceType = SERVICE_NONE;
    std::atomic<bool> m_bOpen{false};
    bool m_bUsed = false;
    CEvent m_evClosing{FALSE, TRUE};
    SocketHandle m_socket;
    sockaddr_in m_address{};
    WORD m_nPort = 0;
    std::string m_strHost;
    int m_nListenBacklog = SOMAXCONN;
    int m_nTimeout = 0;
    std::deque<std::vector<BYTE>> m_chunks;
    CEvent* m_pStopEvent = nullptr;
    CEvent* m_pThreadsEndedEvent = nullptr;
    bool m_bRaw = false;
    int m_nRunningThreads = 0;
    // A datagram has named the sender (or one was kept from an earlier
    // device); the sender is then the device's address.
    std::atomic<bool> m_bHeardSender{false};
    // The port the datagram socket is bound to.
    WORD m_nBoundPort = 0;
    // Blocks written before anyone was heard, oldest first.
    std::deque<std::string> m_unheardWrites;

private:
    // A datagram from this device's own port that carries one of the blocks
    // it wrote before it heard anyone: its own write, sent to this computer
    // and come back. It names no sender.
    bool IsOwnWriteReturned(const sockaddr_in& from, const BYTE* data, int length);

    bool m_bPeerCheck = false;
    sockaddr_in m_peer{};
    in_addr_t m_lastRefused = 0;
};
