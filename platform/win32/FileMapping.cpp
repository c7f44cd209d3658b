/*
 * Serves the file and mapping calls with POSIX descriptors held in kernel objects, each of which
 * closes its descriptor when it is destroyed. Reading by view goes from CreateFileA through
 * CreateFileMappingA to MapViewOfFile. The mapping duplicates the file's descriptor, and an mmap
 * view outlives the descriptor it came from, so handles may be closed in any order. Views are
 * plain addresses rather than handles, so a table under its own lock links MapViewOfFile with
 * UnmapViewOfFile. Writing goes through WriteFile, with FlushFileBuffers as the separate step that
 * waits for the disk.
 */
#include "platform/win32/FileMapping.h"

#include "platform/win32/Errors.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathMap.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex gViewLock;
// munmap needs a length that UnmapViewOfFile is not given, so it is kept here; gViewLock guards
// each access.
std::map<const void*, size_t> gViews; // mapped address -> length

// A multiple of the page size that mmap demands of offsets, for instance sixteen pages of 4 KiB.
constexpr uint64_t kAllocationGranularity = 65536;

struct FileObject : platform::KernelObject {
    int fd;
    explicit FileObject(int f) : fd(f) {}
    ~FileObject() override { close(fd); }
};

struct MappingObject : platform::KernelObject {
    int fd; // its own descriptor: the file handle may be closed before the views
    uint64_t size;
    MappingObject(int f, uint64_t s) : fd(f), size(s) {}
    ~MappingObject() override { close(fd); }
};

// Errors without a case of their own, such as ELOOP, come out as ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
    }
}

// Fills st only when it returns true; a failed lookup and a failed fstat both set
// ERROR_INVALID_HANDLE.
bool Stat(HANDLE file, struct stat* st)
{
    auto object = platform::LookupHandleAs<FileObject>(file);
    if (!object || fstat(object->fd, st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

} // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE)
{
    // Compared for equality, not by bits: GENERIC_READ | GENERIC_WRITE is 0xC0000000, matches
    // neither pair and is refused.
    const bool reading = access == GENERIC_READ && disposition == OPEN_EXISTING;
    const bool writing = access == GENERIC_WRITE && disposition == CREATE_ALWAYS;
    if (!path || (!reading && !writing)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Not blocking on open: a FIFO or a device in a file's place must not hang the program.
    int fd = reading ? open(platform::MapPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                     : open(platform::MapPath(path).c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    // A symbolic link as the last part of a path to be written fails here through O_NOFOLLOW,
    // before anything is truncated.
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // The check is made on the open descriptor, not on the path, so the object checked is the one
    // used afterwards.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED); // as the platform answers for a folder
        return INVALID_HANDLE_VALUE;
    }
    // O_NONBLOCK was wanted for the open alone; later calls get an ordinary blocking descriptor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the FileObject owns fd, and its destructor closes it.
    return platform::RegisterHandle(std::make_shared<FileObject>(fd));
}

BOOL WriteFile(HANDLE file, LPCVOID data, DWORD bytes, LPDWORD written, LPVOID)
{
    // Cleared first, so a call refused below reports zero bytes.
    if (written)
        *written = 0;
    auto object = platform::LookupHandleAs<FileObject>(file);
    if (!object || (!data && bytes)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const char* from = static_cast<const char*>(data);
    DWORD done = 0;
    // write may take less than it is offered: if it takes 4 of 10 bytes, the next round offers 6
    // bytes from offset 4.
    while (done < bytes) {
        ssize_t n = write(object->fd, from + done, bytes - done);
        // Interrupted by a signal before anything was written, so the same range is offered again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            SetLastError(n < 0 && errno == ENOSPC ? ERROR_DISK_FULL : ErrorFromErrno(errno));
            // On failure the caller still learns how many bytes earlier rounds wrote.
            if (written)
                *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written)
        *written = done;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto object = platform::LookupHandleAs<FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // WriteFile only hands the data to the kernel; fsync waits until it has gone to the device.
    if (fsync(object->fd) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    struct stat st;
    if (!Stat(file, &st))
        return INVALID_FILE_SIZE;
    // Split into two halves: 5 GiB is 5368709120 bytes, which gives a high half of 1 and a low
    // half of 1073741824.
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE, so the cleared last error is what tells
    // such a size from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    struct stat st;
    if (!Stat(file, &st))
        return FALSE;
    FILETIME written = platform::UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (creation)
        *creation = written;
    if (lastAccess)
        *lastAccess = platform::UnixTimeToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    if (lastWrite)
        *lastWrite = written;
    return TRUE;
}

// Failure is a null handle here, unlike CreateFileA's INVALID_HANDLE_VALUE.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh,
                          DWORD sizeLow, LPCSTR name)
{
    auto object = platform::LookupHandleAs<FileObject>(file);
    struct stat st;
    if (!object || fstat(object->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (protect != PAGE_READONLY || name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    if (size == 0)
        size = fileSize;
    // A read-only mapping cannot grow the file, and an empty one does not exist.
    if (size == 0 || size > fileSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A duplicate does not inherit close-on-exec, so it is asked for again.
    int fd = fcntl(object->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    return platform::RegisterHandle(std::make_shared<MappingObject>(fd, size));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto object = platform::LookupHandleAs<MappingObject>(mapping);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    // With a mapping of 100000 bytes, the valid offsets are 0 and 65536, and at 65536 at most
    // 34464 bytes may be asked for. Testing the offset against the size first keeps the
    // subtraction from wrapping.
    if (access != FILE_MAP_READ || offset % kAllocationGranularity != 0 || offset >= object->size ||
        bytes > object->size - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t length = bytes ? bytes : static_cast<size_t>(object->size - offset);
    void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, object->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gViewLock);
    gViews[view] = length;
    return view;
}

// Takes just the exact address MapViewOfFile returned; an address inside a view, or one already
// unmapped, is not in the table and fails.
BOOL UnmapViewOfFile(LPCVOID address)
{
    size_t length;
    {
        std::lock_guard<std::mutex> lock(gViewLock);
        auto it = gViews.find(address);
        if (it == gViews.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        length = it->second;
        // The entry must go before munmap: once the range is free, another thread's mmap may get
        // the same address and record it, and a later erase would drop that new entry.
        gViews.erase(it);
    }
    munmap(const_cast<void*>(address), length);
    return TRUE;
}
