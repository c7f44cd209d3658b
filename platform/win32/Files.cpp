/*
 * Implements file search, deletion and renaming over POSIX calls on mapped paths. A search reads
 * the whole folder at the start: FindFirstFileA stores the matching names in a heap object whose
 * pointer serves as the handle, FindNextFileA steps through them, and FindClose frees it. Sizes,
 * times and attributes are not stored but looked up as each entry is returned. The time conversion
 * at the top also serves GetFileTime.
 */
#include "platform/win32/Files.h"
#include "platform/win32/Errors.h"
#include "platform/win32/PathMap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
// One second after the 1970 epoch gives 116444736010000000; nanoseconds are cut to whole units, so
// 150 becomes 1.
FILETIME UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds)
{
    // 100 ns intervals between 1601-01-01 and 1970-01-01.
    const uint64_t kEpochDelta = 116444736000000000ull;
    // Seconds before 1970 work too: the cast wraps, and the unsigned sum wraps back, so -1 gives
    // kEpochDelta - 10000000.
    uint64_t value = kEpochDelta + static_cast<uint64_t>(seconds) * 10000000ull +
                     static_cast<uint64_t>(nanoseconds / 100);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(value & 0xffffffffu);
    ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return ft;
}
} // namespace platform

namespace {

// One running search. It is a plain heap object and not a registered kernel object, so FindClose
// must release it.
struct FindState {
    std::string folder;               // with trailing '/', or empty for the working folder
    std::vector<std::string> names;   // matching entries, in listing order
    size_t next = 0;
};

// Returns false when the entry can no longer be examined, for example because it was deleted after
// the folder was listed.
bool FillFindData(const FindState& state, const std::string& name, LPWIN32_FIND_DATAA data)
{
    std::memset(data, 0, sizeof(*data));
    struct stat st;
    std::string full = state.folder + name;
    if (lstat(full.c_str(), &st) != 0)
        return false;
    // A symbolic link is reported as a file, whatever it points at.
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->ftLastWriteTime = platform::UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    data->ftCreationTime = data->ftLastWriteTime;
    data->ftLastAccessTime = platform::UnixTimeToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    // Folders report size 0 instead of the size their file system gives them.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xffffffffu);
    // At most MAX_PATH - 1 characters are copied, so the last byte stays zero from the memset and
    // ends even a shortened name.
    std::strncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
    return true;
}

bool NextMatch(FindState& state, LPWIN32_FIND_DATAA data)
{
    while (state.next < state.names.size()) {
        // next moves on even when the entry fails, so vanished files are skipped and the loop
        // ends.
        if (FillFindData(state, state.names[state.next++], data))
            return true;
    }
    return false;
}

} // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    std::string text = platform::MapSeparators(pattern);
    size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);
    if (wildcard.empty())
        return INVALID_HANDLE_VALUE;
    if (!folder.empty())
        folder = platform::MapPath(folder);
    // FillFindData joins folder and name directly, so the slash must be there whatever MapPath
    // returned.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // "*.*" means every name, also those without a dot.
    bool everything = wildcard == "*.*" || wildcard == "*";

    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return INVALID_HANDLE_VALUE;
    auto* state = new FindState;
    state->folder = folder;
    // Names are collected before the first one is returned, so a caller may delete files as it
    // goes without disturbing the listing.
    while (dirent* entry = readdir(dir)) {
        if (everything || platform::WildcardMatch(wildcard.c_str(), entry->d_name))
            state->names.push_back(entry->d_name);
    }
    closedir(dir);
    // With no match there is no handle, so the state is freed here and the caller has nothing to
    // close.
    if (!NextMatch(*state, data)) {
        delete state;
        return INVALID_HANDLE_VALUE;
    }
    return state;
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    // Any other value is taken as a FindState, so it must come from FindFirstFileA and not have
    // been closed yet.
    if (!find || find == INVALID_HANDLE_VALUE || !data)
        return FALSE;
    return NextMatch(*static_cast<FindState*>(find), data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FindState*>(find);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    if (!path)
        return FALSE;
    std::string mapped = platform::MapPath(path);
    struct stat st;
    // lstat looks at a link itself, so a link to a folder passes this test and unlink removes just
    // the link.
    if (lstat(mapped.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return FALSE;
    return unlink(mapped.c_str()) == 0 ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string source = platform::MapPath(from);
    std::string target = platform::MapPath(to);
    struct stat st;
    // lstat also finds a link whose target is missing, so such a name counts as taken.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(target.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        // Everything but a missing path is reported as access denied, including a move to another
        // file system.
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        size_t slash = target.rfind('/');
        // "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives ".".
        std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            // A rename changes the folder and not the file's contents, so it is the folder that is
            // synced.
            fsync(fd);
            close(fd);
        }
    }
    return TRUE;
}
