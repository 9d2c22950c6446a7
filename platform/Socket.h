#pragma once
// IPv4 sockets on the BSD interface, non-blocking and waited on with poll.
// SIGPIPE is never raised. Failures leave a Windows Sockets error number in
// the thread's socket error (WSAGetLastError), the numbers the program shows
// as "Winsock error %d"; an errno without such a number is kept as it is.

#include "platform/Types.h"

#include <netinet/in.h>

#include <string>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

int WSAGetLastError();
void WSASetLastError(int code);
// The Windows Sockets number of an errno value (the value itself when there
// is none).
int WsaErrorFromErrno(int err);

// The one owner of a socket descriptor: it is closed once, by its owner, and
// the handle is invalid afterwards.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(SOCKET s) : m_socket(s) {}
    ~SocketHandle() { Close(); }
    SocketHandle(SocketHandle&& other) noexcept : m_socket(other.Release()) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    SOCKET Get() const { return m_socket; }
    bool IsValid() const { return m_socket != INVALID_SOCKET; }
    SOCKET Release();
    // Shuts both directions down and closes; false (socket error set) when
    // the close failed. The handle is invalid afterwards in every case.
    bool Close();

private:
    SOCKET m_socket = INVALID_SOCKET;
};

// New non-blocking IPv4 sockets; invalid on failure.
SocketHandle OpenStreamSocket();
SocketHandle OpenDatagramSocket();

bool AllowAddressReuse(SOCKET s);
bool AllowBroadcast(SOCKET s);
bool BindSocket(SOCKET s, const sockaddr_in& address);
bool ListenSocket(SOCKET s, int backlog);
// Starts a connect; true when it completed or is in progress.
bool StartConnect(SOCKET s, const sockaddr_in& address);
// The outcome of a started connect once the socket is writable: 0 when
// connected, else its Windows Sockets number (also left as the last error).
int ConnectOutcome(SOCKET s);

// Waits up to `ms` milliseconds of the program clock for one of `events`
// (POLLIN, POLLOUT); the events that occurred, 0 when the time ran out, -1
// on failure.
int PollSocket(SOCKET s, short events, DWORD ms);

// A waiting connection; invalid when none waits (WSAEWOULDBLOCK) or on
// failure.
SocketHandle AcceptSocket(SOCKET listener, sockaddr_in* peer);

// Bytes that a receive can take now; -1 on failure.
int SocketBytesWaiting(SOCKET s);
// 1 when a byte waits, 0 when the peer closed in order, -1 otherwise
// (WSAEWOULDBLOCK when nothing waits).
int PeekSocket(SOCKET s);
// Receives what waits, at most `length` bytes; 0 when the peer closed, -1 on
// failure (WSAEWOULDBLOCK when nothing waits).
int ReceiveFromSocket(SOCKET s, void* buffer, int length);
// Receives one datagram; the bytes placed, -1 on failure. `datagramLength`
// gets the datagram's own length, larger than `length` when it was cut.
int ReceiveDatagram(SOCKET s, void* buffer, int length, sockaddr_in* from, int* datagramLength);

// Sends the whole block, waiting up to `maxWaitMs` in all for room; the
// bytes taken (fewer when the peer stopped taking them), -1 on failure.
int SendOnSocket(SOCKET s, const void* data, int length, DWORD maxWaitMs);
int SendDatagramTo(SOCKET s, const void* data, int length, const sockaddr_in& to);

// A dotted address or a host name (its first IPv4 address); false with the
// socket error set when the name does not resolve.
bool ResolveIPv4(const std::string& host, WORD port, sockaddr_in& address);
// Whether this computer's host name resolves to an address.
bool LocalHostNameResolves();
// The port a socket is bound to (host order), 0 on failure.
WORD SocketLocalPort(SOCKET s);

inline bool IsAnyAddress(const sockaddr_in& a) { return a.sin_addr.s_addr == htonl(INADDR_ANY); }
inline bool IsBroadcastAddress(const sockaddr_in& a) { return a.sin_addr.s_addr == htonl(INADDR_BROADCAST); }
// "a.b.c.d:port"
std::string FormatAddress(const sockaddr_in& a);
