/*
 * Turns paths written with Windows separators and loose letter case into ones a case-sensitive
 * file system can open, and adds a guarded fopen and a wildcard match. MapPath swaps the
 * separators, returns at once if the exact path exists, and otherwise walks the components,
 * listing a folder wherever a name is missing. The functions share no state and call nothing in a
 * fixed order, but OpenStream does no mapping itself.
 */
#include "platform/win32/PathMap.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string MapSeparators(const std::string& path)
{
    std::string out = path;
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

namespace {
bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as present and
    // keeps its spelling.
    return lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name ignoring ASCII case, or empty.
std::string FindCaseInsensitive(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}
} // namespace

std::string MapPath(const std::string& path)
{
    std::string mapped = MapSeparators(path);
    if (mapped.empty() || Exists(mapped))
        return mapped;

    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = mapped.find('/', start);
        parts.push_back(mapped.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }

    std::string result = mapped[0] == '/' ? "/" : "";
    bool matching = true;
    // A leading slash makes the first part empty: "/Data/a" splits into "", "Data" and "a". The
    // slash is already in result, so the walk starts at 1.
    for (size_t i = (mapped[0] == '/' ? 1 : 0); i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string next = part;
        // After one component without a match, nothing below it can exist, so the rest is copied
        // without listing folders. With only "data" on disk, "Data/Snd/New.txt" becomes
        // "data/Snd/New.txt".
        if (matching && !part.empty() && part != "." && part != ".." && !Exists(result + part)) {
            std::string folder = result.empty() ? "." : result;
            std::string alt = FindCaseInsensitive(folder, part);
            if (alt.empty())
                matching = false;
            else
                next = alt;
        }
        result += next;
        if (i + 1 < parts.size())
            result += '/';
    }
    return result;
}

bool WildcardMatch(const char* pattern, const char* name)
{
    // Iterative match with one back-tracking point for the last '*'.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starP = pattern++;
            starN = name;
        } else if (*pattern == '?' ||
                   std::tolower(static_cast<unsigned char>(*pattern)) ==
                       std::tolower(static_cast<unsigned char>(*name))) {
            ++pattern;
            ++name;
        } else if (starP) {
            // Lets the last '*' swallow one more character and retries from there. For "*ab"
            // against "aab", 'b' fails on the second 'a', and the retry from that 'a' succeeds.
            pattern = starP + 1;
            name = ++starN;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

} // namespace platform

namespace platform {
FILE* OpenStream(const std::string& path, const char* mode)
{
    if (!mode)
        return nullptr;
    std::string m = mode;
    if (m.empty() || m[0] != 'r' || m.find('+') != std::string::npos)
        return std::fopen(path.c_str(), mode);
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
    // reject it.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, mode);
    // A failed fdopen leaves the descriptor with the caller, so it must be closed here.
    if (!stream)
        close(fd);
    return stream;
}
} // namespace platform
