// The system's socket headers come first: their constants then stand, and the stand-in's
// header (which only fills in missing ones with the same values) adds nothing of its own.
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/winsock/Winsock.h"

#include <atomic>

namespace winsock {

namespace {
// Startups not yet matched by a cleanup, shared by all threads. Only socket() checks it, through
// Started().
std::atomic<int> gStartups{0};
// One value per thread, as in Winsock, so a failure on one thread does not hide another's.
// Successful calls leave it as it was; read it right after a failure.
thread_local int tLastError = 0;

// Turns a system error into its Winsock number. A pending non-blocking connect (EINPROGRESS)
// becomes WSAEWOULDBLOCK, which is what Winsock callers test for.
int ErrorFromErrno(int value)
{
    switch (value) {
    case EINPROGRESS:
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case ENOTSOCK: return WSAENOTSOCK;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH:
    case ENETUNREACH: return WSAEHOSTUNREACH;
    // The numbers not listed are shifted by 10000: EACCES, 13 on Linux, becomes 10013, which is
    // WSAEACCES.
    default: return 10000 + value;
    }
}

int Failed()
{
    // errno must still be that of the failed call, so nothing may run between that call and this
    // one.
    tLastError = ErrorFromErrno(errno);
    return SOCKET_ERROR;
}

bool Started()
{
    if (gStartups.load() > 0)
        return true;
    tLastError = WSANOTINITIALISED;
    return false;
}

// INVALID_SOCKET narrows to -1, which the system rejects with EBADF, reported as WSAEBADF.
int Descriptor(SOCKET s) { return static_cast<int>(s); }
} // namespace

int WSAStartup(uint16_t version, WSADATA* data)
{
    // Returned directly rather than through WSAGetLastError, since startup has not succeeded yet.
    if (!data)
        return WSAEFAULT;
    std::memset(data, 0, sizeof(*data));
    data->wVersion = version;
    data->wHighVersion = 0x0202;
    std::strcpy(data->szDescription, "POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
    ++gStartups;
    return 0;
}

int WSACleanup()
{
    int count = gStartups.load();
    // A failed exchange reloads count, so the loop retries with the current value and never goes
    // below 0. If two threads race for a count of 1, one stores 0 and the other reloads 0 and
    // fails.
    while (count > 0 && !gStartups.compare_exchange_weak(count, count - 1)) {
    }
    // count still holds the value before the decrement, so even the last cleanup, from 1 to 0,
    // sees 1 and succeeds.
    if (count > 0)
        return 0;
    tLastError = WSANOTINITIALISED;
    return SOCKET_ERROR;
}

int WSAGetLastError() { return tLastError; }

SOCKET socket(int family, int type, int protocol)
{
    if (!Started())
        return INVALID_SOCKET;
    // SOCK_CLOEXEC keeps the descriptor out of programs started later by exec.
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        Failed();
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s) { return ::close(Descriptor(s)) == 0 ? 0 : Failed(); }

int ioctlsocket(SOCKET s, long command, unsigned long* argument)
{
    if (command != FIONBIO || !argument) {
        tLastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    // The present flags are read first so that only O_NONBLOCK changes and the others survive.
    const int flags = fcntl(Descriptor(s), F_GETFL);
    if (flags < 0)
        return Failed();
    const int wanted = *argument ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    return fcntl(Descriptor(s), F_SETFL, wanted) == 0 ? 0 : Failed();
}

int connect(SOCKET s, const sockaddr* address, int length)
{
    // The address goes to the system by a cast, not field by field, so the two records must match
    // in size.
    static_assert(sizeof(sockaddr_in) == sizeof(::sockaddr_in));
    if (::connect(Descriptor(s), reinterpret_cast<const ::sockaddr*>(address), static_cast<socklen_t>(length)) == 0)
        return 0;
    return Failed();
}

int send(SOCKET s, const char* bytes, int length, int flags)
{
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and by default end
    // the program; with it the call fails with EPIPE, reported as WSAECONNRESET. The result may be
    // less than length.
    const ssize_t sent = ::send(Descriptor(s), bytes, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    return sent < 0 ? Failed() : static_cast<int>(sent);
}

int recv(SOCKET s, char* bytes, int length, int flags)
{
    const ssize_t received = ::recv(Descriptor(s), bytes, static_cast<size_t>(length), flags);
    // Zero is passed on as it is: for a stream it means that the peer has closed its side.
    return received < 0 ? Failed() : static_cast<int>(received);
}

int select(int, fd_set* readSet, fd_set* writeSet, fd_set* errorSet, const timeval* timeout)
{
    // Room for three full sets with no socket in common, 192 entries; this relies on fd_count
    // staying within kFdSetCapacity.
    pollfd polls[kFdSetCapacity * 3];
    int count = 0;
    auto add = [&](fd_set* set, short events) {
        for (unsigned i = 0; set && i < set->fd_count; ++i) {
            int at = 0;
            // A socket in several sets shares one entry: in the read and write sets it waits for
            // POLLIN | POLLOUT.
            while (at < count && polls[at].fd != Descriptor(set->fd_array[i]))
                ++at;
            if (at == count)
                polls[count++] = pollfd{Descriptor(set->fd_array[i]), 0, 0};
            polls[at].events = static_cast<short>(polls[at].events | events);
        }
    };
    add(readSet, POLLIN);
    add(writeSet, POLLOUT);
    add(errorSet, POLLPRI);
    // 1 s and 500000 us give 1500. Less than a millisecond truncates to 0, which polls without
    // waiting, and a null timeout gives -1, which waits without limit.
    const int milliseconds = timeout ? static_cast<int>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
    const int ready = ::poll(polls, static_cast<nfds_t>(count), milliseconds);
    if (ready < 0)
        return Failed();

    auto has = [&](SOCKET s, short events) {
        for (int i = 0; i < count; ++i) {
            if (polls[i].fd == Descriptor(s))
                return (polls[i].revents & events) != 0;
        }
        return false;
    };
    int marked = 0;
    auto keep = [&](fd_set* set, short events) {
        if (!set)
            return;
        // Each set is rebuilt with just its ready sockets. After a timeout no revents are set, so
        // the sets end up empty and the result is 0.
        fd_set kept{};
        for (unsigned i = 0; i < set->fd_count; ++i) {
            if (has(set->fd_array[i], events))
                kept.fd_array[kept.fd_count++] = set->fd_array[i];
        }
        // A socket ready in two sets counts twice, which is why poll's own count is not returned.
        marked += static_cast<int>(kept.fd_count);
        *set = kept;
    };
    // A closed peer reads as the end of data; a failed connect or a reset is an error.
    keep(readSet, POLLIN | POLLHUP);
    keep(writeSet, POLLOUT);
    keep(errorSet, POLLPRI | POLLERR | POLLNVAL);
    return marked;
}

int getsockopt(SOCKET s, int level, int name, char* value, int* length)
{
    if (!length) {
        tLastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    socklen_t size = static_cast<socklen_t>(*length);
    if (::getsockopt(Descriptor(s), level, name, value, &size) != 0)
        return Failed();
    // The pending error of a socket is a Winsock number too.
    if (level == SOL_SOCKET && name == SO_ERROR && size == sizeof(int)) {
        int error = 0;
        // Copied rather than read through a cast, since a char buffer need not be aligned for an
        // int.
        std::memcpy(&error, value, sizeof(error));
        // Zero means no pending error and must stay 0; the translation would turn it into 10000.
        if (error != 0)
            error = ErrorFromErrno(error);
        std::memcpy(value, &error, sizeof(error));
    }
    *length = static_cast<int>(size);
    return 0;
}

uint32_t inet_addr(const char* dotted)
{
    ::in_addr address{};
    if (!dotted || ::inet_pton(AF_INET, dotted, &address) != 1)
        return INADDR_NONE;
    return address.s_addr;
}

int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (!result)
        return WSAEFAULT;
    *result = nullptr;
    ::addrinfo systemHints{};
    // Of the caller's hints only the socket type and protocol are used; the family is fixed to
    // IPv4.
    systemHints.ai_family = AF_INET;
    systemHints.ai_socktype = hints ? hints->ai_socktype : 0;
    systemHints.ai_protocol = hints ? hints->ai_protocol : 0;
    ::addrinfo* found = nullptr;
    if (::getaddrinfo(node, service, &systemHints, &found) != 0 || !found)
        return WSAHOST_NOT_FOUND;
    // tail points at the link to fill next, first *result and then each copy's ai_next, so the
    // system's order is kept.
    addrinfo** tail = result;
    for (::addrinfo* entry = found; entry; entry = entry->ai_next) {
        // The size check also guards the fixed-size copy below.
        if (entry->ai_family != AF_INET || entry->ai_addrlen != sizeof(sockaddr_in))
            continue;
        // The caller owns these copies and must release them with this namespace's freeaddrinfo,
        // as the system's list is freed here.
        auto* copy = new addrinfo{};
        auto* address = new sockaddr_in{};
        std::memcpy(address, entry->ai_addr, sizeof(sockaddr_in));
        copy->ai_family = AF_INET;
        copy->ai_socktype = entry->ai_socktype;
        copy->ai_protocol = entry->ai_protocol;
        copy->ai_addrlen = sizeof(sockaddr_in);
        copy->ai_addr = reinterpret_cast<sockaddr*>(address);
        *tail = copy;
        tail = &copy->ai_next;
    }
    ::freeaddrinfo(found);
    return *result ? 0 : WSAHOST_NOT_FOUND;
}

void freeaddrinfo(addrinfo* list)
{
    while (list) {
        addrinfo* next = list->ai_next;
        // Deleted as sockaddr_in, the type it was allocated as.
        delete reinterpret_cast<sockaddr_in*>(list->ai_addr);
        delete list;
        list = next;
    }
}

} // namespace winsock
