/*
 * Receives datagrams on a server's reader thread, which stores each as a chunk for Read, and sends
 * blocks from the caller's thread, split into fragments when they are long. Both roles send to
 * m_address: a client's fixed destination, or the host a server serves or last heard from. Until a
 * server has heard a sender, Write also keeps its blocks, which TakeWritesForFirstSender can hand
 * back for repeating. m_listLock guards the address, the kept blocks and the chunks, and must be
 * free when StopThreads joins the reader.
 */
#include "core/IOUdp.h"

#include "core/EnsTime.h"
#include "platform/Clock.h"
#include "platform/Endian.h"

#include <poll.h>

#include <cstring>
#include <ctime>
#include <mutex>

namespace {

// Hour, minute and second of the PC's local time, 0xFF each when it cannot
// be told.
void LocalTimeFields(BYTE fields[3])
{
    CSingleLock hold(&GetTimeLock(), TRUE);
    const std::time_t now = static_cast<std::time_t>(GetClock().WallMs() / 1000);
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        fields[0] = fields[1] = fields[2] = 0xFF;
        return;
    }
    // Plain binary values, so 14:02:03 becomes the bytes 14, 2 and 3, and 0xFF cannot be mistaken
    // for a real time.
    fields[0] = static_cast<BYTE>(local.tm_hour);
    fields[1] = static_cast<BYTE>(local.tm_min);
    fields[2] = static_cast<BYTE>(local.tm_sec);
}

} // namespace

CIOUdp::CIOUdp() = default;

CIOUdp::~CIOUdp()
{
    if (m_bOpen)
        Close(0);
    else
        StopThreads();
}

void CIOUdp::StopThreads()
{
    // Set before the join, as the reader loops until ShouldEnd sees it. A client has no reader,
    // which the joinable test covers.
    m_evClosing.SetEvent();
    if (m_readerThread.joinable())
        m_readerThread.join();
}

WORD CIOUdp::FragmentChecksum(const BYTE* payload, int length)
{
    // The bytes 01 02 03 give 0x0201, then XOR 0x0003, so 0x0202. An empty payload gives 0.
    WORD sum = 0;
    int i = 0;
    for (; i + 1 < length; i += 2)
        sum ^= get_le16(payload + i);
    if (i < length)
        sum ^= payload[i];
    return sum;
}

BOOL CIOUdp::Open(const CIOSocketSettings* settings)
{
    std::unique_lock guard(m_listLock);
    if (m_bUsed || m_socket.IsValid()) {
        SetError(NETERR_ALREADY_OPEN);
        return FALSE;
    }
    TakeSettings(settings);
    m_nRunningThreads = 0;
    if (m_nServiceType != SERVICE_SERVER && m_nServiceType != SERVICE_CLIENT) {
        SetError(NETERR_NO_SERVICE_TYPE);
        return FALSE;
    }
    if (m_nServiceType == SERVICE_SERVER && !SetUpPeerCheck())
        return FALSE;
    if (!CreateUdpSocket())
        return FALSE;

    if (m_nServiceType == SERVICE_CLIENT) {
        // On this system the any-address would reach this computer; it is
        // never a destination.
        if (IsAnyAddress(m_address)) {
            // A socket left behind would make the next Open fail with NETERR_ALREADY_OPEN.
            CloseSocket();
            SetError(WSAEADDRNOTAVAIL);
            return FALSE;
        }
        m_bUsed = true;
        m_bOpen = true;
        // A sender has no threads, so all of them have ended.
        if (m_pThreadsEndedEvent)
            m_pThreadsEndedEvent->SetEvent();
        return TRUE;
    }

    // A server serving one host answers that host until it hears from it.
    if (ServesOnePeer())
        m_address = OnePeer();
    m_nBoundPort = SocketLocalPort(m_socket.Get());
    // The lock is still held, so the reader cannot store its first chunk before the open flags are
    // set. If the launch fails there is no other thread to join, unlike in the TCP device.
    if (!LaunchThread(m_readerThread, "UDP_READER", [this] { ReaderThread(); })) {
        CloseSocket();
        return FALSE;
    }
    m_bUsed = true;
    m_bOpen = true;
    return TRUE;
}

BOOL CIOUdp::Close(DWORD)
{
    if (!m_bOpen) {
        SetError(NETERR_ALREADY_CLOSED);
        return TRUE;
    }
    // The reader works on its own copy of the handle, so it must be gone before the socket is
    // closed and the system can give the number to something else.
    StopThreads();
    std::lock_guard guard(m_listLock);
    CloseSocket();
    m_bOpen = false;
    return TRUE;
}

void CIOUdp::ReaderThread()
{
    const SOCKET s = m_socket.Get();
    BYTE buffer[SOCKET_CHUNK_SIZE];
    for (;;) {
        const int events = PollSocket(s, POLLIN, 0);
        if (events < 0) {
            std::lock_guard guard(m_listLock);
            SetError(NETERR_WAIT_FAILED);
        }
        if (events > 0) {
            const int n = Receive(buffer, nullptr, m_bRaw);
            if (n > 0) {
                std::lock_guard guard(m_listLock);
                AppendChunk(buffer, n);
            }
            // With data waiting the loop goes on without a pause, but still looks for the closing
            // event, so a steady stream cannot hold up a close. Silence and poll errors both take
            // the waiting branch, so a lasting error does not spin.
            if (ShouldEnd(0))
                break;
        } else if (ShouldEnd(SOCKET_POLL_MS)) {
            break;
        }
    }
    std::lock_guard guard(m_listLock);
    ThreadEnded();
}

std::optional<sockaddr_in> CIOUdp::GetHeardSender() const
{
    std::lock_guard guard(m_listLock);
    if (!m_bHeardSender)
        return std::nullopt;
    return m_address;
}

void CIOUdp::KeepSender(const sockaddr_in& sender)
{
    std::lock_guard guard(m_listLock);
    // A client's m_address is its configured destination and must not be replaced.
    if (m_nServiceType != SERVICE_SERVER)
        return;
    m_address = sender;
    m_bHeardSender = true;
    // With a sender known, these blocks no longer wait for a first one.
    m_unheardWrites.clear();
}

bool CIOUdp::TakeWritesForFirstSender(std::vector<std::string>& blocks)
{
    std::lock_guard guard(m_listLock);
    if (!m_bHeardSender || m_unheardWrites.empty())
        return false;
    // Written to where the sender is: they arrived the first time.
    const bool arrived = ServesOnePeer() && OnePeer().sin_addr.s_addr == m_address.sin_addr.s_addr &&
                         OnePeer().sin_port == m_address.sin_port;
    // If the served host is set with port 7000 and the sender uses 7001, the blocks went elsewhere
    // and are handed over. When the result is false, `blocks` is left untouched.
    if (!arrived)
        blocks.assign(m_unheardWrites.begin(), m_unheardWrites.end());
    m_unheardWrites.clear();
    return !arrived;
}

void CIOUdp::ForgetUnheardWrites()
{
    std::lock_guard guard(m_listLock);
    m_unheardWrites.clear();
}

bool CIOUdp::AwaitsSender() const
{
    std::lock_guard guard(m_listLock);
    return m_bOpen && m_nServiceType == SERVICE_SERVER && !m_bHeardSender && IsAnyAddress(m_address);
}

int CIOUdp::Read(void* buffer, int length)
{
    if (length < 0) {
        SetError(IOERR_NEGATIVE_READ);
        return 0;
    }
    std::lock_guard guard(m_listLock);
    return ReadChunks(buffer, length);
}

int CIOUdp::Write(const void* data, int length)
{
    if (length < 0)
        return 0;
    sockaddr_in to{};
    {
        std::lock_guard guard(m_listLock);
        if (!m_bOpen) {
            SetError(IOERR_NOT_OPEN);
            return 0;
        }
        // Copied so that sending needs no lock: the reader may change m_address meanwhile, yet all
        // fragments of this block go to one place.
        to = m_address;
        // Kept before the address is tested, so blocks that have no destination yet are remembered
        // too.
        if (m_nServiceType == SERVICE_SERVER && !m_bHeardSender)
            KeepUnheardWrite(data, length);
    }
    // A server that has not heard from anyone yet and serves no one host has
    // nobody to send to.
    if (IsAnyAddress(to)) {
        SetError(WSAEDESTADDRREQ);
        return 0;
    }
    const auto* bytes = static_cast<const BYTE*>(data);
    if (length <= UDP_MAX_SINGLE_DATAGRAM)
        return SendDatagram(bytes, length, to) ? length : 0;

    // Read once per block, so that all its fragments carry the same time.
    BYTE time[3];
    LocalTimeFields(time);
    BYTE fragment[UDP_FRAGMENT_HEADER + UDP_FRAGMENT_PAYLOAD];
    BYTE number = 0;
    for (int offset = 0; offset < length; offset += UDP_FRAGMENT_PAYLOAD) {
        // A block of 1201 bytes goes out as fragments 1, 2 and 3 with 500, 500 and 201 bytes.
        const int payload = std::min(UDP_FRAGMENT_PAYLOAD, length - offset);
        // The 12 header bytes are '[', three of time, the number counted from 1, four of payload
        // length, two of checksum and ']'. A payload of 201 puts C9 00 00 00 at offset 5.
        fragment[0] = '[';
        std::memcpy(fragment + 1, time, 3);
        fragment[4] = ++number;
        put_le32(fragment + 5, static_cast<DWORD>(payload));
        put_le16(fragment + 9, FragmentChecksum(bytes + offset, payload));
        fragment[11] = ']';
        std::memcpy(fragment + UDP_FRAGMENT_HEADER, bytes + offset, static_cast<std::size_t>(payload));
        // Fragments already sent cannot be called back, so after a 0 part of the block may have
        // arrived, and writing it again repeats that part.
        if (!SendDatagram(fragment, UDP_FRAGMENT_HEADER + payload, to))
            return 0;
    }
    return length;
}
