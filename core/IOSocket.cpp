/*
 * Turns settings into a bound or connecting socket, filters and frames what arrives, and queues
 * received blocks until the user reads them. A device takes its settings first, then resolves
 * addresses and creates the socket, and only then starts threads that receive, append chunks and
 * poll ShouldEnd. The list lock guards the chunks, the kept writes, the sender's address and the
 * thread count, while errors go through the base's own lock. Helpers report failure by their
 * return value and leave the reason in the error slot.
 */
#include "core/IOSocket.h"

#include "platform/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

constexpr ErrorTableEntry kNetworkErrors[] = {
    {NETERR_NOT_READY, "The underlying network subsystem is not ready for network communication."},
    {NETERR_VERSION_NOT_PROVIDED, "The version of Windows Sockets support requested is not provided by this "
                                  "particular Windows Sockets implementation."},
    {NETERR_BLOCKING_IN_PROGRESS, "A blocking Windows Sockets 1.1 operation is in progress."},
    {NETERR_TASK_LIMIT, "Limit on the number of tasks supported by the Windows Sockets implementation has been "
                        "reached."},
    {NETERR_BAD_STARTUP_POINTER, "Bug alert! Internal WSADATA pointer for winsock startup is invalid."},
    {NETERR_STARTUP_UNRECOGNIZED, "WSAStartup() returned an unrecognized error code."},
    {NETERR_VERSION_TOO_OLD, "Version 2.2 or greater of Winsock.dll is required"},
    {NETERR_NOT_STARTED, "Bug alert! An attempt was made to use the Windows Sockets library without initializing "
                         "it."},
    {NETERR_STARTED_TWICE, "Bug alert! An attempt was made to initialize the Windows Sockets library twice."},
    {NETERR_NO_SERVICE_TYPE, "Bug alert! An attempt was made to open a socket as neither client nor server."},
    {NETERR_BAD_ADDRESS, "The IP address is invalid."},
    {NETERR_DATA_LOST, "Sending of data was successful but some data was lost in transfer."},
    {NETERR_CONNECTION_REMOVED, "Idle connection was removed."},
    {NETERR_WAIT_FAILED, "Unexpected socket failure occurred during wait on data process."},
    {NETERR_CONNECT_FAILED, "Unable to connect to the server"},
    {NETERR_ALREADY_OPEN, "An attempt was made to open a socket that is already open."},
    {NETERR_ALREADY_CLOSED, "An attempt was made to close a socket that is already closed."},
    {NETERR_THREAD_FAILED, "Error: Failed to create a thread."},
    {NETERR_PEER_REFUSED, "A connection or datagram from an address other than the configured host was refused."},
    {NETERR_RECEIVE_OVERFLOW, "Received data were dropped because they were not read in time."},
    {NETERR_DATAGRAM_TOO_LARGE, "A datagram larger than the receive buffer was dropped."},
    {IOERR_TABLE_END, ""},
};

bool IsLineEnd(BYTE b)
{
    return b == '\r' || b == '\n';
}

// The local-address test may wait on a name service; the answer does not
// change while the program runs.
bool LocalAddressAvailable()
{
    // The static runs its test once even when several threads construct settings together; the
    // others wait for the first result.
    static const bool available = [] {
        std::string text;
        return CIOSocketSettings::GetLocalAddress(text);
    }();
    return available;
}

} // namespace

CIOSocketSettings::CIOSocketSettings() : m_strHost(LocalAddressAvailable() ? LOCAL_ADDRESS_HOST : BROADCAST_HOST) {}

bool CIOSocketSettings::GetLocalAddress(std::string& text)
{
    // On failure the caller's text is left unchanged.
    if (!LocalHostNameResolves())
        return false;
    text = LOCAL_ADDRESS_HOST;
    return true;
}

CIOSocket::CIOSocket() = default;

CIOSocket::~CIOSocket() = default;

BOOL CIOSocket::StartWinsock()
{
    // Sockets need no library start-up here; the flag keeps the pairing of
    // start and stop that the callers follow.
    m_bStarted = true;
    return TRUE;
}

void CIOSocket::StopWinsock()
{
    // The exchange reads and clears the flag in one step, so a second stop without a new start
    // records NETERR_NOT_STARTED.
    if (!m_bStarted.exchange(false))
        SetError(NETERR_NOT_STARTED);
}

BOOL CIOSocket::IsOpen() const
{
    return m_bOpen ? TRUE : FALSE;
}

std::string CIOSocket::GetErrorText() const
{
    std::lock_guard guard(m_lock);
    const DWORD code = GetError();
    // These codes must be caught before the base sees them, because it would take them for system
    // errors. Code 10054, for example, becomes "Winsock error 10054", which fits the 32 bytes with
    // its terminating zero.
    if (code >= 10000 && code <= 11999) {
        char text[32];
        std::snprintf(text, sizeof text, "Winsock error %u", static_cast<unsigned>(code));
        return text;
    }
    // The range test relies on the network codes being consecutive. A code added after
    // NETERR_DATAGRAM_TOO_LARGE needs this upper bound moved as well as a row in the table.
    if (code >= NETERR_NOT_READY && code <= NETERR_DATAGRAM_TOO_LARGE)
        return LookupErrorText(kNetworkErrors);
    return CIODevice::GetErrorText();
}

void CIOSocket::SetErrorFromSystem()
{
    // The socket error takes precedence; the thread's last system error is consulted only when
    // there is none. When both are 0, the code already recorded stays.
    const int code = WSAGetLastError();
    if (code != 0)
        SetError(static_cast<DWORD>(code));
    else
        CIODevice::SetErrorFromSystem();
}

WORD CIOSocket::GetLocalPort()
{
    std::lock_guard guard(m_listLock);
    return m_socket.IsValid() ? SocketLocalPort(m_socket.Get()) : 0;
}

int CIOSocket::EndTextChunk(BYTE* buffer, int count)
{
    // Works in place: "AB" followed by CR LF has count 4, shrinks to 2 and returns 4, while a bare
    // "AB" grows from 2 to 4. An empty block, or one of line ends alone, becomes a single CR LF.
    // The terminating zero is not counted, and line ends inside the block are left alone.
    while (count > 0 && IsLineEnd(buffer[count - 1]))
        --count;
    buffer[count] = '\r';
    buffer[count + 1] = '\n';
    buffer[count + 2] = 0;
    return count + 2;
}

void CIOSocket::TakeSettings(const CIOSocketSettings* settings)
{
    if (!settings)
        return;
    // The strings and numbers are copied but the two events are borrowed, so the owner must keep
    // them alive until the device's threads have ended. The connection type is not taken, because
    // the derived class already settles it.
    m_strHost = settings->m_strHost;
    m_nPort = settings->m_nPort;
    m_nServiceType = settings->m_nServiceType;
    m_nTimeout = settings->m_nTimeout;
    m_pStopEvent = settings->m_pStopEvent;
    m_pThreadsEndedEvent = settings->m_pThreadsEndedEvent;
    m_bRaw = settings->m_bRaw;
}

bool CIOSocket::ResolveAddress(sockaddr_in& address, const std::string& host, WORD port)
{
    // This name is a marker and not a real host, so it must be compared before any lookup is
    // tried.
    if (host == LOCAL_ADDRESS_HOST) {
        address = sockaddr_in{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        return true;
    }
    if (!ResolveIPv4(host, port, address)) {
        SetErrorFromSystem();
        return false;
    }
    return true;
}

bool CIOSocket::SetUpPeerCheck()
{
    // The check stays off for the any-address and the broadcast address, which means that everyone
    // is served. A host that does not resolve also leaves it off, so the caller must treat false
    // as a failed open and not go on to serve. PeerAllowed compares the address alone, and the
    // peer may send from any port.
    m_bPeerCheck = false;
    sockaddr_in peer{};
    if (!ResolveAddress(peer, m_strHost, m_nPort))
        return false;
    if (!IsAnyAddress(peer) && !IsBroadcastAddress(peer)) {
        m_bPeerCheck = true;
        m_peer = peer;
    }
    return true;
}

void CIOSocket::RefusePeer(const sockaddr_in& from)
{
    // The error is recorded at every refusal, but the log line depends on the last refused
    // address: refusals of A, A, B, A print three lines.
    SetError(NETERR_PEER_REFUSED);
    // One line per change of intruder, so that a chatty one does not flood
    // the log.
    if (from.sin_addr.s_addr != m_lastRefused) {
        m_lastRefused = from.sin_addr.s_addr;
        std::fprintf(stderr, "Ostrel: refused %s on port %u: only %s is served\n", FormatAddress(from).c_str(),
                     static_cast<unsigned>(m_nPort), m_strHost.c_str());
    }
}

bool CIOSocket::CreateTcpSocket()
{
    // The new socket stays in a local handle until every step has succeeded, so a failure leaves
    // m_socket as it was. Each error is recorded before the return, while that handle is still
    // alive, so that its clean-up cannot change the code first.
    SocketHandle s = OpenStreamSocket();
    if (!s.IsValid()) {
        SetErrorFromSystem();
        return false;
    }
    if (m_nServiceType == SERVICE_SERVER) {
        // The server binds to every local interface even when its host names one peer; the
        // restriction comes from the peer check. Address reuse has to be set before the bind to
        // have an effect on it.
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(m_nPort);
        // Lets a restarted server take its port back from connections still
        // closing; two listeners on one port stay impossible.
        if (!AllowAddressReuse(s.Get()) || !BindSocket(s.Get(), any) || !ListenSocket(s.Get(), m_nListenBacklog)) {
            SetErrorFromSystem();
            return false;
        }
        m_address = any;
    } else if (m_nServiceType == SERVICE_CLIENT) {
        // A client connects to m_address, which must have been resolved before this call.
        if (!StartConnect(s.Get(), m_address)) {
            SetErrorFromSystem();
            return false;
        }
    }
    m_socket = std::move(s);
    return true;
}

bool CIOSocket::CreateUdpSocket()
{
    SocketHandle s = OpenDatagramSocket();
    if (!s.IsValid() || !AllowAddressReuse(s.Get())) {
        SetErrorFromSystem();
        return false;
    }
    // A server starts with the any-address and learns its partner from the first accepted
    // datagram, whereas a client is not bound here and resolves its destination at once.
    if (m_nServiceType == SERVICE_SERVER) {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(m_nPort);
        if (!BindSocket(s.Get(), any)) {
            SetErrorFromSystem();
            return false;
        }
        m_address = any;
    } else if (!ResolveAddress(m_address, m_strHost, m_nPort)) {
        // ResolveAddress has already recorded the error.
        return false;
    }
    // The system refuses datagrams to the broadcast address without this permission, and that
    // address is the default host when the local name does not resolve.
    if (!AllowBroadcast(s.Get())) {
        SetErrorFromSystem();
        return false;
    }
    m_socket = std::move(s);
    return true;
}

bool CIOSocket::Accept(ClientConnection& connection)
{
    connection.m_socket = AcceptSocket(m_socket.Get(), &connection.m_address);
    if (connection.m_socket.IsValid())
        return true;
    // Nobody waiting is the normal result of a poll and is not recorded, so false alone does not
    // mean that the listener failed.
    if (WSAGetLastError() != WSAEWOULDBLOCK)
        SetErrorFromSystem();
    return false;
}

int CIOSocket::Receive(BYTE* buffer, ClientConnection* connection, bool raw)
{
    int n = 0;
    if (connection) {
        n = ReceiveFromSocket(connection->m_socket.Get(), buffer, SOCKET_RECEIVE_MAX);
        if (n < 0) {
            SetErrorFromSystem();
            return 0;
        }
    } else {
        sockaddr_in from{};
        int datagram = 0;
        n = ReceiveDatagram(m_socket.Get(), buffer, SOCKET_RECEIVE_MAX, &from, &datagram);
        if (n < 0) {
            SetErrorFromSystem();
            return 0;
        }
        // An oversized datagram is dropped whole: one of 3000 bytes would otherwise be passed on
        // as its first 2045, looking like a complete message.
        if (datagram > SOCKET_RECEIVE_MAX) {
            SetError(NETERR_DATAGRAM_TOO_LARGE);
            return 0;
        }
        // This test comes before the peer check, or the device's own returned block could be
        // refused and logged as a stranger's. It also needs the bytes as they arrived, before
        // EndTextChunk rewrites the line end.
        if (IsOwnWriteReturned(from, buffer, n))
            return 0;
        if (!PeerAllowed(from)) {
            RefusePeer(from);
            return 0;
        }
        // Only a datagram that passed all the tests may change the address. Address and flag are
        // set under one hold of the lock, so that a reader holding it sees them together.
        std::lock_guard guard(m_listLock);
        m_address = from;
        m_bHeardSender = true;
    }
    // At most 2045 bytes were received, so CR, LF and the zero still fit the buffer of 2048.
    return raw ? n : EndTextChunk(buffer, n);
}

bool CIOSocket::IsOwnWriteReturned(const sockaddr_in& from, const BYTE* data, int length)
{
    // The port test is cheap and spares most datagrams the lock. A sender using the same port is
    // still heard unless its block equals a kept one in length and content.
    if (ntohs(from.sin_port) != m_nBoundPort)
        return false;
    std::lock_guard guard(m_listLock);
    const std::string_view received(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    // A match is not removed from the list, so further copies of the same write are dropped too.
    return std::find(m_unheardWrites.begin(), m_unheardWrites.end(), received) != m_unheardWrites.end();
}

void CIOSocket::KeepUnheardWrite(const void* data, int length)
{
    // Enough for a wake-up and a command or two; older ones are stale.
    constexpr std::size_t kMaxKept = 8;
    // The block is copied with its explicit length, so zero bytes survive and the caller may reuse
    // its buffer. A ninth write pushes out the first.
    m_unheardWrites.emplace_back(static_cast<const char*>(data), static_cast<std::size_t>(length));
    while (m_unheardWrites.size() > kMaxKept)
        m_unheardWrites.pop_front();
}

bool CIOSocket::SendDatagram(const void* data, int length, const sockaddr_in& to)
{
    const int n = SendDatagramTo(m_socket.Get(), data, length, to);
    if (n < 0) {
        SetErrorFromSystem();
        return false;
    }
    // A short datagram still counts as sent; the loss shows only in the error slot.
    if (n < length)
        SetError(NETERR_DATA_LOST);
    return true;
}

bool CIOSocket::SendStream(SOCKET s, const void* data, int length)
{
    const int n = SendOnSocket(s, data, length, SOCKET_SEND_STALL_MS);
    if (n < 0) {
        SetErrorFromSystem();
        return false;
    }
    // Unlike a datagram, a partly sent stream block is a failure: anything sent after it would be
    // joined to a broken block.
    if (n < length) {
        SetError(NETERR_CONNECTION_REMOVED);
        return false;
    }
    return true;
}

void CIOSocket::CloseSocket()
{
    if (!m_socket.Close())
        SetErrorFromSystem();
}

void CIOSocket::AppendChunk(const BYTE* data, int length)
{
    m_chunks.emplace_back(data, data + length);
    // When the reader falls behind, the oldest chunk makes way: appending a 26th drops the first.
    while (m_chunks.size() > SOCKET_MAX_CHUNKS)
        m_chunks.pop_front();
}

int CIOSocket::ReadChunks(void* buffer, int length)
{
    auto* out = static_cast<BYTE*>(buffer);
    int copied = 0;
    while (!m_chunks.empty()) {
        std::vector<BYTE>& chunk = m_chunks.front();
        const int size = static_cast<int>(chunk.size());
        // With chunks of 10 and 20 bytes and a length of 25, the first read returns 10, since 30
        // would not fit, and the next returns 20. Blocks therefore stay whole whenever the buffer
        // allows it.
        if (copied + size <= length) {
            std::memcpy(out + copied, chunk.data(), chunk.size());
            copied += size;
            m_chunks.pop_front();
            continue;
        }
        // A chunk that no buffer of this size can take whole goes out in
        // parts rather than blocking every chunk behind it.
        if (copied == 0 && length > 0) {
            // The chunk is longer than the buffer here, so some of it always remains. A chunk of
            // 100 read with a length of 40 gives 40 and 40, and the last 20 then count as a whole
            // chunk.
            const int part = length;
            std::memcpy(out, chunk.data(), static_cast<std::size_t>(part));
            chunk.erase(chunk.begin(), chunk.begin() + part);
            copied = part;
        }
        break;
    }
    return copied;
}

bool CIOSocket::ShouldEnd(DWORD ms)
{
    CEvent* events[2] = {&m_evClosing, m_pStopEvent};
    // Without a stop event the count is 1, so the null pointer is never waited on and the second
    // index cannot be returned.
    const DWORD result = WaitForMultipleObjects(m_pStopEvent ? 2 : 1, events, FALSE, ms);
    if (result == WAIT_OBJECT_0 + 1 && !m_pStopEvent->IsManualReset())
        m_pStopEvent->SetEvent(); // an auto-reset stop event stays set for its owner
    // A failed wait also ends the threads, which would otherwise loop without pausing.
    return result != WAIT_TIMEOUT;
}

bool CIOSocket::LaunchThread(std::thread& slot, const char* name, std::function<void()> body)
{
    // The thread is counted before it starts, and ThreadEnded needs this same lock, so even a body
    // that finishes at once cannot count itself out before the slot is filled. The slot must not
    // hold a joinable thread, because assigning over one terminates the program.
    std::lock_guard guard(m_listLock);
    ++m_nRunningThreads;
    try {
        slot = StartNamedThread(name, std::move(body));
    } catch (const std::exception&) { // no thread, or no memory for its body
        // The count is taken back directly and not through ThreadEnded, so the owner gets no end
        // signal for a thread that never ran.
        --m_nRunningThreads;
        SetError(NETERR_THREAD_FAILED);
        return false;
    }
    return true;
}

void CIOSocket::ThreadEnded()
{
    // With two threads running, the first to end brings the count to 1 and stays silent; the
    // second brings it to 0 and sets the event.
    if (--m_nRunningThreads == 0 && m_pThreadsEndedEvent)
        m_pThreadsEndedEvent->SetEvent();
}
