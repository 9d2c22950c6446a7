/*
 * Runs a stream socket as a listening server or as a client that reconnects by itself, receiving
 * on background threads and sending on the caller's. AcceptThread or ConnectThread puts finished
 * connections into m_connections. ReaderThread visits them in turn and moves their bytes into
 * m_stream (raw) or through TakeLines into chunks (text), where Read fetches them, while Write
 * sends over the same list and drops connections that fail. These steps share m_listLock, which
 * must let its holder in again, because Write and ReaderThread call Reconnect with it held. The
 * threads also need it to finish, so StopThreads must be called without it.
 */
#include "core/IOTcp.h"

#include "platform/Clock.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Raw mode drains up to this many receives per connection and round, so
// that a fast stream is not held to one buffer per polling period.
constexpr int kRawReceivesPerRound = 32;

bool IsConnectionLoss(int code)
{
    return code == WSAECONNRESET || code == WSAECONNABORTED || code == WSAENOTCONN;
}

} // namespace

CIOTcp::CIOTcp()
{
    // In milliseconds: ConnectThread adds it to the monotonic clock to get its deadline.
    m_nTimeout = 5000;
}

CIOTcp::~CIOTcp()
{
    if (m_bOpen)
        Close(0);
    else
        StopThreads();
}

void CIOTcp::StopThreads()
{
    // The event has to come before the joins, since the thread loops run until ShouldEnd tells
    // them to stop.
    m_evClosing.SetEvent();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_readerThread.joinable())
        m_readerThread.join();
    // With the reader gone and the closing event set, nobody starts another
    // attempt.
    std::thread connect;
    {
        std::lock_guard guard(m_listLock);
        // Moved out under the lock because Reconnect works on the same member, but joined after
        // releasing it, as ConnectThread takes the lock once more before it ends.
        connect = std::move(m_connectThread);
    }
    if (connect.joinable())
        connect.join();
}

BOOL CIOTcp::Open(const CIOSocketSettings* settings)
{
    std::unique_lock guard(m_listLock);
    if (m_bUsed || m_socket.IsValid()) {
        SetError(NETERR_ALREADY_OPEN);
        return FALSE;
    }
    TakeSettings(settings);
    m_nRunningThreads = 0;

    bool started = false;
    if (m_nServiceType == SERVICE_SERVER) {
        if (!SetUpPeerCheck() || !CreateTcpSocket())
            return FALSE;
        started = LaunchThread(m_acceptThread, "TCP_ACCEPT", [this] { AcceptThread(); });
    } else if (m_nServiceType == SERVICE_CLIENT) {
        if (!ResolveAddress(m_address, m_strHost, m_nPort))
            return FALSE;
        // On this system the any-address would reach this computer; it is
        // never a destination.
        if (IsAnyAddress(m_address)) {
            SetError(WSAEADDRNOTAVAIL);
            return FALSE;
        }
        // Cleared before either thread starts: the reader takes a true flag with an empty list as
        // the sign to begin another attempt.
        m_bConnectFinished = false;
        if (!CreateTcpSocket())
            return FALSE;
        // The thread gets the handle's value, not the member, so that it can tell later whether
        // m_socket still holds the socket it was started for.
        const SOCKET attempt = m_socket.Get();
        started = LaunchThread(m_connectThread, "TCP_CONNECT", [this, attempt] { ConnectThread(attempt); });
    } else {
        SetError(NETERR_NO_SERVICE_TYPE);
        return FALSE;
    }
    if (started)
        started = LaunchThread(m_readerThread, "TCP_READER", [this] { ReaderThread(); });
    if (!started) {
        // A thread that did start needs the lock to finish, so holding it through the joins would
        // hang here.
        guard.unlock();
        StopThreads();
        guard.lock();
        // Left set, the event would end the threads of a later Open at once.
        m_evClosing.ResetEvent();
        // While the lock was free, a quick connect may have moved the socket into the list, so
        // both places are cleared.
        m_connections.clear();
        CloseSocket();
        SetError(NETERR_THREAD_FAILED);
        return FALSE;
    }
    m_bUsed = true;
    m_bOpen = true;
    return TRUE;
}

BOOL CIOTcp::Close(DWORD)
{
    if (!m_bOpen) {
        SetError(NETERR_ALREADY_CLOSED);
        return TRUE;
    }
    StopThreads();
    std::lock_guard guard(m_listLock);
    // Bytes already received stay in m_stream, and Read does not test m_bOpen, so a raw reader can
    // still fetch them after the close.
    m_connections.clear();
    CloseSocket();
    m_bOpen = false;
    return TRUE;
}

BOOL CIOTcp::Reconnect()
{
    std::lock_guard guard(m_listLock);
    // StopThreads relies on this test: once the closing event is set, no new connect thread may
    // appear behind its back.
    if (ShouldEnd(0))
        return FALSE;
    if (m_nServiceType == SERVICE_CLIENT) {
        if (!m_bConnectFinished && m_connectThread.joinable())
            return TRUE; // an attempt is under way
        // The finished attempt's thread is past its last use of the lock.
        if (m_connectThread.joinable())
            m_connectThread.join();
        // After a successful attempt m_socket is empty, its handle having moved into the
        // connection, so this closes only what a failed attempt left.
        CloseSocket();
        // A failed start counts as a finished attempt, so that the reader
        // tries again instead of waiting for one that never runs.
        if (!CreateTcpSocket()) {
            m_bConnectFinished = true;
            return FALSE;
        }
        m_bConnectFinished = false;
        const SOCKET attempt = m_socket.Get();
        if (!LaunchThread(m_connectThread, "TCP_CONNECT", [this, attempt] { ConnectThread(attempt); })) {
            m_bConnectFinished = true;
            return FALSE;
        }
        m_bOpen = true;
        return TRUE;
    }
    if (m_nServiceType == SERVICE_SERVER) {
        // Only the listening socket is replaced. Accepted connections stay in the list, and
        // AcceptThread looks at m_socket afresh each round, so it goes on with the new one.
        CloseSocket();
        if (!CreateTcpSocket())
            return FALSE;
        m_bOpen = true;
        return TRUE;
    }
    SetError(NETERR_NO_SERVICE_TYPE);
    return FALSE;
}

std::size_t CIOTcp::GetConnectionCount()
{
    std::lock_guard guard(m_listLock);
    return m_connections.size();
}

void CIOTcp::AcceptThread()
{
    for (;;) {
        {
            std::lock_guard guard(m_listLock);
            // Takes all waiting connections in one round, until Accept has none to give. Without a
            // valid socket, as after a failed Reconnect, the thread just idles until the next
            // look.
            while (m_socket.IsValid()) {
                auto connection = std::make_unique<ClientConnection>();
                if (!Accept(*connection))
                    break;
                if (!PeerAllowed(connection->m_address)) {
                    RefusePeer(connection->m_address);
                    continue; // closed as it goes out of scope
                }
                m_connections.push_back(std::move(connection));
            }
        }
        if (ShouldEnd(SOCKET_POLL_MS))
            break;
    }
    std::lock_guard guard(m_listLock);
    ThreadEnded();
}

void CIOTcp::ConnectThread(SOCKET attempt)
{
    IClock& clock = GetClock();
    // A negative timeout counts as 0, which still allows one poll before the attempt is given up.
    const std::int64_t deadline = clock.MonotonicMs() + std::max(m_nTimeout, 0);
    for (;;) {
        const int events = PollSocket(attempt, POLLOUT, 0);
        if (events != 0) {
            std::lock_guard guard(m_listLock);
            // Writable only means that the connect has ended, well or badly; ConnectOutcome tells
            // which.
            if (events < 0 || ConnectOutcome(attempt) != 0) {
                SetErrorFromSystem();
            } else if (m_socket.Get() == attempt) {
                // The connection owns the socket from now on.
                auto connection = std::make_unique<ClientConnection>();
                connection->m_socket = std::move(m_socket);
                connection->m_address = m_address;
                m_connections.push_back(std::move(connection));
            }
            break;
        }
        const std::int64_t left = deadline - clock.MonotonicMs();
        if (left <= 0) {
            std::lock_guard guard(m_listLock);
            SetError(NETERR_CONNECT_FAILED);
            break;
        }
        // The wait is cut to the time left: with a timeout of 5000 and 4990 ms gone, it lasts at
        // most 10 ms. Waiting here rather than in the poll lets a close interrupt the attempt.
        if (ShouldEnd(static_cast<DWORD>(std::min<std::int64_t>(left, SOCKET_POLL_MS))))
            break;
    }
    std::lock_guard guard(m_listLock);
    // Must be set in the thread's last hold of the lock. Reconnect joins this thread with the lock
    // held as soon as it sees the flag, so taking the lock again afterwards would block both.
    m_bConnectFinished = true;
    ThreadEnded();
}

void CIOTcp::ReaderThread()
{
    for (;;) {
        {
            std::lock_guard guard(m_listLock);
            for (std::size_t i = 0; i < m_connections.size();) {
                // The index moves on only past a kept connection; a removal shifts the next one
                // into the same place.
                if (ServeConnection(*m_connections[i]))
                    ++i;
                else
                    RemoveConnection(i);
            }
        }
        if (ShouldEnd(SOCKET_POLL_MS))
            break;
        std::lock_guard guard(m_listLock);
        // Tested after the wait, so attempts started from here follow each other no faster than
        // one per round.
        if (m_nServiceType == SERVICE_CLIENT && m_bConnectFinished && m_connections.empty())
            Reconnect();
    }
    std::lock_guard guard(m_listLock);
    ThreadEnded();
}

bool CIOTcp::ServeConnection(ClientConnection& connection)
{
    const SOCKET s = connection.m_socket.Get();
    const int waiting = SocketBytesWaiting(s);
    if (waiting < 0) {
        SetError(NETERR_WAIT_FAILED);
        return true;
    }
    if (waiting == 0) {
        // No waiting bytes can mean an idle peer or a closed one. A positive peek is data that has
        // just arrived, 0 is an orderly close, and a negative one with WSAEWOULDBLOCK is mere
        // silence. Because waiting bytes are received first, data sent before a close is not lost
        // to it.
        const int peek = PeekSocket(s);
        if (peek > 0)
            return true;
        // Closed by the peer, or failed: either way the connection is gone.
        return peek < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
    }
    BYTE buffer[SOCKET_CHUNK_SIZE];
    for (int round = 0; round < (m_bRaw ? kRawReceivesPerRound : 1); ++round) {
        const int n = Receive(buffer, &connection, true);
        if (n <= 0)
            break;
        if (m_bRaw) {
            AppendStream(buffer, n);
        } else {
            connection.m_strPending.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
            TakeLines(connection, false);
        }
        // A receive that did not fill the buffer has most likely emptied the socket, so the next
        // connection gets its turn.
        if (n < SOCKET_RECEIVE_MAX)
            break;
    }
    return true;
}

void CIOTcp::AppendStream(const BYTE* data, int length)
{
    m_stream.insert(m_stream.end(), data, data + length);
    const std::size_t unread = m_stream.size() - m_nStreamHead;
    if (unread > SOCKET_MAX_STREAM) {
        // The oldest unread bytes give way: 100 bytes over the limit move the head on by 100, and
        // the newest data stays.
        m_nStreamHead += unread - SOCKET_MAX_STREAM;
        SetError(NETERR_RECEIVE_OVERFLOW);
    }
    // Read bytes are erased only once they make up half the vector, so an erase never moves more
    // bytes than it frees. With 1000 stored, a head of 400 waits, while 500 removes 500 and moves
    // 500.
    if (m_nStreamHead > 0 && m_nStreamHead >= m_stream.size() / 2) {
        m_stream.erase(m_stream.begin(), m_stream.begin() + static_cast<std::ptrdiff_t>(m_nStreamHead));
        m_nStreamHead = 0;
    }
}

void CIOTcp::TakeLines(ClientConnection& connection, bool flush)
{
    // Hands on everything up to the last line end, keeping an unfinished
    // line for the next receive; a line longer than a chunk is cut.
    std::string& pending = connection.m_strPending;
    const std::size_t max = SOCKET_RECEIVE_MAX;
    while (!pending.empty()) {
        const std::size_t window = std::min(pending.size(), max);
        std::size_t cut = std::string::npos;
        // Searching backwards sends several finished lines as one chunk: "AB\nCD\nEF" has its last
        // LF at 5, so 6 bytes go out and "EF" stays.
        const std::size_t lf = pending.rfind('\n', window - 1);
        if (lf != std::string::npos) {
            cut = lf + 1;
        } else {
            // A CR counts as a line end only once the next byte shows that
            // no LF follows it.
            const std::size_t cr = pending.rfind('\r', window - 1);
            // "AB\rCD" is cut after 3 bytes, while "AB\r" waits. An LF right after this CR can
            // only lie just beyond the window, as the search above would have found it inside; the
            // cut then takes one byte more than the window, keeping the pair together.
            if (cr != std::string::npos && cr + 1 < pending.size())
                cut = cr + 1 + (pending[cr + 1] == '\n' ? 1 : 0);
        }
        if (cut == std::string::npos) {
            if (pending.size() < max && !flush)
                break;
            cut = window;
        }
        EmitText(pending.data(), cut);
        pending.erase(0, cut);
    }
}

void CIOTcp::EmitText(const char* data, std::size_t length)
{
    std::vector<BYTE> chunk(data, data + length);
    // Room behind the text for the ending that EndTextChunk writes; the length it returns is what
    // gets stored.
    chunk.resize(length + 3);
    const int n = EndTextChunk(chunk.data(), static_cast<int>(length));
    AppendChunk(chunk.data(), n);
}

void CIOTcp::RemoveConnection(std::size_t index)
{
    // The unfinished last line lives in the connection and would go with it, so it is handed on
    // first. Raw bytes are already in m_stream.
    if (!m_bRaw)
        TakeLines(*m_connections[index], true);
    m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(index));
}

int CIOTcp::Read(void* buffer, int length)
{
    if (length < 0) {
        SetError(IOERR_NEGATIVE_READ);
        return 0;
    }
    std::lock_guard guard(m_listLock);
    if (!m_bRaw)
        return ReadChunks(buffer, length);
    // Gives what is there without waiting: with 10 bytes stored, the head at 4 and a length of 20,
    // the result is 6, and the emptied stream starts over at 0.
    const std::size_t n = std::min(static_cast<std::size_t>(length), m_stream.size() - m_nStreamHead);
    if (n > 0)
        std::memcpy(buffer, m_stream.data() + m_nStreamHead, n);
    m_nStreamHead += n;
    if (m_nStreamHead == m_stream.size()) {
        m_stream.clear();
        m_nStreamHead = 0;
    }
    return static_cast<int>(n);
}

int CIOTcp::Write(const void* data, int length)
{
    if (length < 0)
        return 0;
    std::lock_guard guard(m_listLock);
    if (!m_bOpen) {
        SetError(IOERR_NOT_OPEN);
        return 0;
    }
    const bool client = m_nServiceType == SERVICE_CLIENT;
    // The block is not queued for the coming connection: the caller gets 0 and has to write it
    // again.
    if (client && m_connections.empty()) {
        if (m_bConnectFinished)
            Reconnect();
        return 0;
    }
    bool delivered = false;
    bool dropped = false;
    for (std::size_t i = 0; i < m_connections.size();) {
        if (SendStream(m_connections[i]->m_socket.Get(), data, length)) {
            delivered = true;
            ++i;
            continue;
        }
        // Any failed send removes the connection; only the codes of IsConnectionLoss are replaced
        // by the removal error.
        if (IsConnectionLoss(static_cast<int>(GetError())))
            SetError(NETERR_CONNECTION_REMOVED);
        RemoveConnection(i);
        dropped = true;
    }
    // Starts the next attempt at once instead of leaving it to the reader's next round.
    if (client && dropped && m_connections.empty())
        Reconnect();
    if (client)
        return delivered ? length : 0;
    return length;
}
