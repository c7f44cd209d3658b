#pragma once
// Winsock stand-in over POSIX sockets: WSAStartup/WSACleanup (reference counted, nothing to
// load), socket, closesocket, ioctlsocket (FIONBIO), connect, send (never raises SIGPIPE),
// recv, select (over poll: read, write and error sets), getsockopt, htons, inet_addr,
// getaddrinfo/freeaddrinfo and WSAGetLastError with the Winsock error numbers.
// The names live in namespace winsock, since the C library declares functions and types of
// the same names; the constants are the Linux values, so they pass through unchanged.
// A failed non-blocking connect shows in select's error set and in SO_ERROR.
// Not provided: IPv6, datagram sockets, overlapped I/O, WSAAsyncSelect, gethostbyname.
#include <cstdint>

#ifndef AF_INET
#define AF_INET 2
#endif
#ifndef SOCK_STREAM
#define SOCK_STREAM 1
#endif
#ifndef IPPROTO_TCP
#define IPPROTO_TCP 6
#endif
#ifndef SOL_SOCKET
#define SOL_SOCKET 1
#endif
#ifndef SO_ERROR
#define SO_ERROR 4
#endif
#ifndef FIONBIO
#define FIONBIO 0x5421
#endif
#ifndef INADDR_NONE
#define INADDR_NONE 0xFFFFFFFFu
#endif

#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAENOTSOCK 10038
#define WSAECONNRESET 10054
#define WSAENOTCONN 10057
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001

namespace winsock {

typedef uintptr_t SOCKET;
constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;
constexpr int kFdSetCapacity = 64;

struct WSADATA {
    uint16_t wVersion;
    uint16_t wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
};

struct in_addr {
    uint32_t s_addr; // network byte order
};

// The same layout as the system's IPv4 address record.
struct sockaddr_in {
    int16_t sin_family;
    uint16_t sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};

struct sockaddr {
    uint16_t sa_family;
    char sa_data[14];
};

struct fd_set {
    unsigned fd_count;
    SOCKET fd_array[kFdSetCapacity];
};

struct timeval {
    long tv_sec;
    long tv_usec;
};

struct addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    unsigned ai_addrlen;
    char* ai_canonname;
    sockaddr* ai_addr;
    addrinfo* ai_next;
};

int WSAStartup(uint16_t version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();

SOCKET socket(int family, int type, int protocol);
int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, long command, unsigned long* argument);
int connect(SOCKET s, const sockaddr* address, int length);
int send(SOCKET s, const char* bytes, int length, int flags);
int recv(SOCKET s, char* bytes, int length, int flags);
int select(int ignored, fd_set* readSet, fd_set* writeSet, fd_set* errorSet, const timeval* timeout);
int getsockopt(SOCKET s, int level, int name, char* value, int* length);

// In parentheses: the C library may define htons as a macro.
inline uint16_t(htons)(uint16_t value) { return static_cast<uint16_t>((value << 8) | (value >> 8)); }
uint32_t inet_addr(const char* dotted); // INADDR_NONE when not a dotted IPv4 address
// IPv4 results only; 0 or a WSA error number (WSAHOST_NOT_FOUND).
int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
void freeaddrinfo(addrinfo* list);

// The FD_ZERO, FD_SET and FD_ISSET of Winsock (the C library owns those macro names).
inline void FdZero(fd_set* set) { set->fd_count = 0; }
inline void FdSet(SOCKET s, fd_set* set)
{
    for (unsigned i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s)
            return;
    }
    if (set->fd_count < static_cast<unsigned>(kFdSetCapacity))
        set->fd_array[set->fd_count++] = s;
}
inline bool FdIsSet(SOCKET s, const fd_set* set)
{
    for (unsigned i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s)
            return true;
    }
    return false;
}

} // namespace winsock
