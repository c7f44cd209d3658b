/*
 * Makes named mutexes visible between processes through locked files, and carries registered
 * window messages to the process that holds the name. The first process to lock a name's file also
 * listens on a datagram socket beside it; a later one is told the name exists and remembers that
 * socket as a peer. A broadcast in the later process is sent to its peers, and the holder turns
 * what arrives into messages for its own top-level windows. The kernel drops a lock when its
 * holder dies, so a crash leaves no name taken.
 */
#include "platform/win32/Mutex.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Handles.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Utf8.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts each packet, followed by 8 bytes of wParam, 8 of lParam and the UTF-8 name without a
// terminator. The numbers are in native byte order, as both ends run on one machine.
const char kMagic[5] = {'O', 'V', 'L', 'N', '1'};
const size_t kMaxName = 255;

// Owns both descriptors; -1 means there is none. An unnamed mutex has neither, and so has a handle
// to a name that is already held.
struct MutexObject : platform::KernelObject {
    int lockFd = -1;
    int socketFd = -1;
    std::string socketPath;
    ~MutexObject() override
    {
        // The socket goes before the lock, so a new holder never loses its own socket file.
        if (socketFd >= 0) {
            unlink(socketPath.c_str());
            close(socketFd);
        }
        if (lockFd >= 0)
            close(lockFd);
    }
};

struct Instances {
    std::mutex mutex;
    std::set<std::string> peers;  // sockets of first instances
    std::set<MutexObject*> owned; // mutexes held here
};

Instances& TheInstances()
{
    static Instances* instances = new Instances;
    return *instances;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeFolders(const std::string& path)
{
    // Creates each parent in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading
    // slash. Errors are ignored, since most folders exist already; a real failure shows when the
    // lock file is opened.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0700);
}

// Every instance must arrive at the same folder, or they would lock different files and not see
// each other. The runtime folder is used only if it exists; the others are created when needed.
std::string LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsFolder(runtime))
        return runtime;
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (data && *data) {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    MakeFolders(folder);
    return folder;
}

// The name as a file name: letters, digits, '.', '-' and '_' stay, the rest becomes '_'.
std::string FileNameFor(LPCWSTR name)
{
    std::string utf8 = platform::WideToUtf8(name, std::wcslen(name));
    std::string out;
    // Works on bytes, so a two-byte letter becomes "__", and "My App\1" becomes "My_App_1".
    // Slashes are replaced too, which keeps the file directly in the lock folder.
    for (unsigned char c : utf8)
        out += (std::isalnum(c) && c < 0x80) || c == '.' || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    if (out.empty() || out[0] == '.')
        out = "_" + out;
    return out;
}

bool FillAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    // The path must be shorter than sun_path, because its terminator has to fit as well.
    if (path.size() >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Call only while holding the name's lock. A failure returns -1 and the mutex is still held; the
// process just receives no notifications.
int Listen(const std::string& path)
{
    sockaddr_un address;
    if (!FillAddress(path, &address)) {
        std::fprintf(stderr, "single instance: socket path too long: %s\n", path.c_str());
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // We hold the lock, so a socket file still there belongs to a process that is gone.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        std::fprintf(stderr, "single instance: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        close(fd);
        return -1;
    }
    chmod(path.c_str(), 0600);
    return fd;
}

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name)
{
    auto object = std::make_shared<MutexObject>();
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return platform::RegisterHandle(object);
    }
    std::string base = LockFolder() + "/" + FileNameFor(name);
    std::string lockPath = base + ".lock";
    // The lock belongs to the open file, so O_CLOEXEC matters: a program started from here would
    // otherwise inherit it and keep the name taken after this process ends.
    object->lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (object->lockFd < 0) {
        std::fprintf(stderr, "single instance: cannot open %s: %s\n", lockPath.c_str(), std::strerror(errno));
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    Instances& instances = TheInstances();
    // Does not wait. A second call for the same name in one process also finds it taken, because
    // each open has a lock of its own.
    if (flock(object->lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        close(object->lockFd);
        // Keeps the destructor from closing the descriptor a second time.
        object->lockFd = -1;
        {
            std::lock_guard<std::mutex> lock(instances.mutex);
            instances.peers.insert(base + ".sock");
        }
        HANDLE handle = platform::RegisterHandle(object);
        // Set after RegisterHandle, so nothing in that call can replace the code by which the
        // caller recognises a second instance.
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }
    object->socketPath = base + ".sock";
    object->socketFd = Listen(object->socketPath);
    {
        std::lock_guard<std::mutex> lock(instances.mutex);
        instances.owned.insert(object.get());
    }
    // The table forgets the object when its handle closes: hold only a weak view of it there.
    struct Unregister : platform::KernelObject {
        std::shared_ptr<MutexObject> inner;
        ~Unregister() override
        {
            // This body runs before `inner` is released, so the pointer leaves the set while its
            // object is still alive.
            Instances& instances = TheInstances();
            std::lock_guard<std::mutex> lock(instances.mutex);
            instances.owned.erase(inner.get());
        }
    };
    auto wrapper = std::make_shared<Unregister>();
    wrapper->inner = object;
    HANDLE handle = platform::RegisterHandle(wrapper);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

namespace platform {

void NotifyOtherInstances(const std::wstring& messageName, WPARAM wParam, LPARAM lParam)
{
    std::string name = WideToUtf8(messageName);
    if (name.empty() || name.size() > kMaxName)
        return;
    // For a 10-byte name the packet is 5 + 8 + 8 + 10 = 31 bytes.
    std::vector<char> packet(kMagic, kMagic + sizeof(kMagic));
    uint64_t w = static_cast<uint64_t>(wParam);
    int64_t l = static_cast<int64_t>(lParam);
    packet.insert(packet.end(), reinterpret_cast<char*>(&w), reinterpret_cast<char*>(&w) + sizeof(w));
    packet.insert(packet.end(), reinterpret_cast<char*>(&l), reinterpret_cast<char*>(&l) + sizeof(l));
    packet.insert(packet.end(), name.begin(), name.end());

    std::set<std::string> peers;
    {
        Instances& instances = TheInstances();
        std::lock_guard<std::mutex> lock(instances.mutex);
        // Copied so that the lock is not held while sending.
        peers = instances.peers;
    }
    for (const std::string& peer : peers) {
        sockaddr_un address;
        if (!FillAddress(peer, &address))
            continue;
        int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        // A datagram is in the receiver's queue when sendto returns, so the sender may exit.
        if (sendto(fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<sockaddr*>(&address), sizeof(address)) < 0)
            std::fprintf(stderr, "single instance: cannot notify %s: %s\n", peer.c_str(), std::strerror(errno));
        close(fd);
    }
}

// Works in two passes: it empties the sockets under the lock, then broadcasts without it. Holding
// the lock while reading also makes a closing handle wait, so no object disappears during the
// loop.
void DeliverInstanceNotifications()
{
    struct Notification {
        std::string name;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Notification> arrived;
    {
        Instances& instances = TheInstances();
        std::lock_guard<std::mutex> lock(instances.mutex);
        for (MutexObject* owned : instances.owned) {
            if (owned->socketFd < 0)
                continue;
            // Room for the longest packet, 5 + 16 + 255 = 276 bytes, plus one. A longer datagram
            // is cut to 277 bytes and so fails the size check.
            char buffer[sizeof(kMagic) + 16 + kMaxName + 1];
            for (;;) {
                ssize_t n = recv(owned->socketFd, buffer, sizeof(buffer), MSG_DONTWAIT);
                // The usual way out: nothing is left to read. An empty datagram gives 0 and is
                // skipped below.
                if (n < 0)
                    break;
                size_t size = static_cast<size_t>(n);
                // Anything that is not one of our notifications is ignored.
                if (size <= sizeof(kMagic) + 16 || size > sizeof(buffer) - 1 ||
                    std::memcmp(buffer, kMagic, sizeof(kMagic)) != 0)
                    continue;
                uint64_t w;
                int64_t l;
                // Copied bytewise because the numbers sit at offsets 5 and 13, which are not
                // aligned for 8-byte reads.
                std::memcpy(&w, buffer + sizeof(kMagic), sizeof(w));
                std::memcpy(&l, buffer + sizeof(kMagic) + 8, sizeof(l));
                std::string name(buffer + sizeof(kMagic) + 16, size - sizeof(kMagic) - 16);
                // A zero inside would cut the name short when it is passed on as a C string.
                if (name.find('\0') != std::string::npos)
                    continue;
                arrived.push_back({name, static_cast<WPARAM>(w), static_cast<LPARAM>(l)});
            }
        }
    }
    for (const Notification& n : arrived) {
        // The name is registered here to get this process's own number, which may differ from the
        // sender's after a hash collision.
        UINT message = RegisterWindowMessageW(Utf8ToWide(n.name).c_str());
        if (message)
            BroadcastLocally(message, n.wParam, n.lParam);
    }
}

} // namespace platform
