/*
 * Wraps IPv4 sockets so that callers see Winsock error codes over Linux calls. Sockets are made
 * non-blocking and handed out in a SocketHandle that closes them; the free functions work on the
 * plain SOCKET and leave its ownership alone. A failing call turns errno into the matching code
 * and keeps it per thread for WSAGetLastError. Waiting is done in PollSocket: a client calls
 * StartConnect, polls for POLLOUT and then asks ConnectOutcome, while a receiver polls for POLLIN
 * before it reads.
 */
#include "platform/Socket.h"

#include "platform/Clock.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Successful calls generally leave the old code standing, so it means something only right after a
// failure. ConnectOutcome is different: it writes 0 on success.
thread_local int t_socketError = 0;

struct ErrnoToWsa {
    int err;
    int wsa;
};

// Searched from the top. Several errno values may share one code, as EMFILE and ENFILE do; a value
// not listed is passed on unchanged.
constexpr ErrnoToWsa kErrnoTable[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    // A send to a peer that has gone: the same case for the program.
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

bool Fail()
{
    t_socketError = WsaErrorFromErrno(errno);
    return false;
}

int ResolverError(int eai)
{
    switch (eai) {
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return WSANO_DATA;
#endif
    case EAI_MEMORY: return WSAENOBUFS;
    // Here the resolver leaves the cause in errno, so it has to be read before any other call.
    case EAI_SYSTEM: return WsaErrorFromErrno(errno);
    default: return WSANO_RECOVERY;
    }
}

SocketHandle OpenSocket(int type)
{
    const SOCKET s = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        Fail();
    return SocketHandle(s);
}

bool SetFlag(SOCKET s, int option)
{
    const int on = 1;
    return ::setsockopt(s, SOL_SOCKET, option, &on, sizeof on) == 0 || Fail();
}

} // namespace

int WSAGetLastError()
{
    return t_socketError;
}

void WSASetLastError(int code)
{
    t_socketError = code;
}

int WsaErrorFromErrno(int err)
{
    for (const auto& e : kErrnoTable)
        if (e.err == err)
            return e.wsa;
    return err;
}

// The socket held so far is closed before the other one is taken over; without the self test,
// moving a handle onto itself would close its socket.
SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        m_socket = other.Release();
    }
    return *this;
}

// Hands the socket to the caller, who must close it; the handle is empty afterwards.
SOCKET SocketHandle::Release()
{
    const SOCKET s = m_socket;
    m_socket = INVALID_SOCKET;
    return s;
}

bool SocketHandle::Close()
{
    if (m_socket == INVALID_SOCKET)
        return true;
    // Emptied before closing, so even after a failed close a second Close does nothing and the
    // number is not closed twice.
    const SOCKET s = Release();
    // A listening or unconnected socket refuses the shutdown; closing it is
    // what matters.
    ::shutdown(s, SHUT_RDWR);
    return ::close(s) == 0 || Fail();
}

// Commands, replies and sentences are short lines whose timing matters:
// never hold one back to fill a segment.
static void SendAtOnce(SOCKET s)
{
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

SocketHandle OpenStreamSocket()
{
    SocketHandle socket = OpenSocket(SOCK_STREAM);
    if (socket.Get() != INVALID_SOCKET)
        SendAtOnce(socket.Get());
    return socket;
}

SocketHandle OpenDatagramSocket()
{
    return OpenSocket(SOCK_DGRAM);
}

bool AllowAddressReuse(SOCKET s)
{
    return SetFlag(s, SO_REUSEADDR);
}

bool AllowBroadcast(SOCKET s)
{
    return SetFlag(s, SO_BROADCAST);
}

bool BindSocket(SOCKET s, const sockaddr_in& address)
{
    return ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || Fail();
}

bool ListenSocket(SOCKET s, int backlog)
{
    return ::listen(s, backlog) == 0 || Fail();
}

// True means connected or under way, not necessarily connected. Once the socket polls writable,
// ConnectOutcome gives the result.
bool StartConnect(SOCKET s, const sockaddr_in& address)
{
    for (;;) {
        if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        if (errno == EINPROGRESS)
            return true;
        if (errno != EINTR)
            return Fail();
    }
}

int ConnectOutcome(SOCKET s)
{
    int err = 0;
    socklen_t len = sizeof err;
    // Reading SO_ERROR also clears it, so the outcome should be fetched once per attempt and kept.
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        err = errno;
    t_socketError = err ? WsaErrorFromErrno(err) : 0;
    return t_socketError;
}

// Gives the poll event bits, 0 on timeout or -1 on failure. POLLERR and POLLHUP can be among the
// bits without being asked for, so a positive result need not mean the wanted event.
int PollSocket(SOCKET s, short events, DWORD ms)
{
    IClock& clock = GetClock();
    int timeout = -1;
    if (ms != INFINITE) {
        const auto real = clock.RealWait(ms);
        // Rounded up: a real wait of 0.3 ms becomes 1 ms, where 0 would turn a caller's wait loop
        // into a busy one.
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(real).count());
    }
    pollfd p{s, events, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, timeout);
        if (rc > 0)
            return p.revents;
        if (rc == 0) {
            // Not reached with INFINITE, since poll does not time out on -1.
            clock.WaitTimedOut(ms);
            return 0;
        }
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

SocketHandle AcceptSocket(SOCKET listener, sockaddr_in* peer)
{
    sockaddr_in address{};
    socklen_t len = sizeof address;
    for (;;) {
        // Linux does not pass the listener's non-blocking and close-on-exec flags on, so they are
        // asked for again.
        const SOCKET s = ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (s >= 0) {
            SendAtOnce(s);
            if (peer)
                *peer = address;
            return SocketHandle(s);
        }
        // With no connection waiting this is EAGAIN: the handle comes back empty and the error is
        // WSAEWOULDBLOCK.
        if (errno != EINTR) {
            Fail();
            return SocketHandle();
        }
    }
}

int SocketBytesWaiting(SOCKET s)
{
    int n = 0;
    if (::ioctl(s, FIONREAD, &n) != 0) {
        Fail();
        return -1;
    }
    return n;
}

// On a stream 1 means data is waiting and 0 that the peer has finished sending; -1 with
// WSAEWOULDBLOCK means open but idle. The byte stays in the queue.
int PeekSocket(SOCKET s)
{
    char byte = 0;
    for (;;) {
        const ssize_t n = ::recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

int ReceiveFromSocket(SOCKET s, void* buffer, int length)
{
    for (;;) {
        // A negative length would become a huge size_t, so it counts as 0.
        const ssize_t n = ::recv(s, buffer, static_cast<size_t>(std::max(length, 0)), MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

int ReceiveDatagram(SOCKET s, void* buffer, int length, sockaddr_in* from, int* datagramLength)
{
    sockaddr_in address{};
    socklen_t len = sizeof address;
    for (;;) {
        // MSG_TRUNC makes the call return the datagram's full length. For 1500 bytes into a buffer
        // of 512, datagramLength gets 1500 and the function returns 512; the rest is lost.
        const ssize_t n = ::recvfrom(s, buffer, static_cast<size_t>(std::max(length, 0)), MSG_DONTWAIT | MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&address), &len);
        if (n >= 0) {
            if (from)
                *from = address;
            if (datagramLength)
                *datagramLength = static_cast<int>(n);
            return static_cast<int>(std::min<ssize_t>(n, std::max(length, 0)));
        }
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

int SendOnSocket(SOCKET s, const void* data, int length, DWORD maxWaitMs)
{
    const auto* bytes = static_cast<const char*>(data);
    IClock& clock = GetClock();
    const std::int64_t deadline = clock.MonotonicMs() + maxWaitMs;
    int sent = 0;
    while (sent < length) {
        // Without MSG_NOSIGNAL a send to a peer that has gone would raise SIGPIPE, which ends the
        // process by default.
        const ssize_t n = ::send(s, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            Fail();
            return -1;
        }
        // Checked only when the socket takes nothing, so with maxWaitMs 0 whatever fits at once is
        // still sent, and the count may be short of length.
        const std::int64_t left = deadline - clock.MonotonicMs();
        if (left <= 0)
            break;
        // Only a failed poll ends the loop; after a timeout or any event the next send shows how
        // the socket stands.
        if (PollSocket(s, POLLOUT, static_cast<DWORD>(std::min<std::int64_t>(left, 50))) < 0)
            return -1;
    }
    return sent;
}

int SendDatagramTo(SOCKET s, const void* data, int length, const sockaddr_in& to)
{
    // A datagram is not sent in parts, and a full send buffer is not waited for: it gives -1 with
    // WSAEWOULDBLOCK.
    for (;;) {
        const ssize_t n = ::sendto(s, data, static_cast<size_t>(std::max(length, 0)), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

bool ResolveIPv4(const std::string& host, WORD port, sockaddr_in& address)
{
    // The address is overwritten from the start, so after a failure it no longer holds the
    // caller's old value.
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // A dotted address is taken directly and needs no resolver, whose lookup can block the calling
    // thread.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0 || !result) {
        t_socketError = rc != 0 ? ResolverError(rc) : WSAHOST_NOT_FOUND;
        if (result)
            ::freeaddrinfo(result);
        return false;
    }
    // The first result is used. The AF_INET hint is what makes the cast to sockaddr_in valid.
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
    ::freeaddrinfo(result);
    return true;
}

bool LocalHostNameResolves()
{
    char name[256] = {};
    // One byte is held back because gethostname need not terminate a name it had to cut.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return Fail();
    sockaddr_in address{};
    return ResolveIPv4(name, 0, address);
}

// Tells which port the system picked after a bind to port 0. An unbound socket gives 0 as well as
// a failed call.
WORD SocketLocalPort(SOCKET s)
{
    sockaddr_in address{};
    socklen_t len = sizeof address;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
        Fail();
        return 0;
    }
    return ntohs(address.sin_port);
}

std::string FormatAddress(const sockaddr_in& a)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}
