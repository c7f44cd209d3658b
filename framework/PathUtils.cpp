/*
 * Splits, joins and normalises path strings, and creates, deletes or restricts what they name on
 * disk. The string functions never touch the disk and accept either separator. ResolvePath is the
 * involved one: it walks the leading components of a relative path while editing a copy of the
 * base. The disk functions report through their return value, except MakeDirectories.
 */
#include "framework/PathUtils.h"

#include "platform/win32/Files.h"
#include "platform/win32/PathMap.h"
#include "platform/win32/Runtime.h"

#include <filesystem>

std::string gAppDataFolder;

std::string GetAppDataFolder() { return gAppDataFolder; }
void SetAppDataFolder(const std::string& folder) { gAppDataFolder = folder; }

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}
} // namespace

std::string GetFileName(const std::string& path)
{
    // A path ending in a separator gives an empty name: "a/b/" has the folder "a/b" and no file
    // name.
    size_t pos = LastSeparator(path);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string GetFileDir(const std::string& path)
{
    size_t pos = LastSeparator(path);
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

// Example: base "C:\game\data" and path "..\maps\a.txt". The drive "C:" is set aside and copy
// becomes "\game\data\"; ".." cuts it to "\game\", "maps" extends it to "\game\maps\", and "a.txt"
// has no separator, so it is appended as it stands: "C:\game\maps\a.txt".
std::string ResolvePath(std::string path, const std::string& base)
{
    if (path.size() >= 2 && path[1] == ':')
        return path;

    // One backslash in either input makes the whole result use backslashes.
    const char sep = (path.find('\\') != std::string::npos || base.find('\\') != std::string::npos) ? '\\' : '/';
    const char other = sep == '\\' ? '/' : '\\';

    std::string copy = base;
    std::string drive;
    if (copy.size() >= 2 && copy[1] == ':') {
        drive = copy.substr(0, 2);
        copy.erase(0, 2);
    }
    // From here on copy is either empty or ends in a separator; the ".." step relies on this to
    // find the last folder.
    if (!copy.empty() && !IsSeparator(copy.back()))
        copy += sep;

    bool firstComponent = true;
    // Once ".." has used up the base, the loop ends and the rest of path is kept: base "a" with
    // "../../b" gives "../b".
    while (!copy.empty()) {
        size_t pos = path.find_first_of("/\\");
        if (pos == std::string::npos)
            break;
        std::string component = path.substr(0, pos);
        path.erase(0, pos + 1);

        if (component == "..") {
            // The last folder of copy lies between its trailing separator and the one before.
            size_t end = copy.size() - 1;
            size_t start = end == 0 ? std::string::npos : copy.find_last_of("/\\", end - 1);
            size_t nameStart = start == std::string::npos ? 0 : start + 1;
            std::string last = copy.substr(nameStart, end - nameStart);
            // A ".." already in the base cannot be cancelled by another, so they pile up: "../"
            // with "../x" gives "../../x".
            if (last == "..") {
                copy += "..";
                copy += sep;
            } else {
                copy.erase(nameStart);
            }
        } else if (component.empty()) {
            // A leading separator means the root; a doubled one later is only an empty step.
            if (firstComponent) {
                // The base folders are dropped but its drive stays: "C:\game" with "\x\y" gives
                // "C:\x\y".
                copy.assign(1, sep);
                firstComponent = false;
                break;
            }
        } else if (component == ".") {
        } else {
            copy += component;
            copy += sep;
        }
        firstComponent = false;
    }

    std::string result = drive + copy + path;
    for (char& c : result)
        if (c == other)
            c = sep;
    return result;
}

void MakeDirectories(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i) {
        // For "a/b/c" this makes "a", then "a/b"; the call after the loop makes the full path. A
        // leading separator is skipped, since no name precedes it.
        if (IsSeparator(path[i]) && i > 0)
            _mkdir(path.substr(0, i).c_str());
    }
    _mkdir(path.c_str());
}

bool DeleteTree(const std::string& path)
{
    // Refuses an empty path and a bare root separator.
    if (path.size() < 2)
        return false;
    std::string copy = path;
    if (!IsSeparator(copy.back()))
        copy += '\\';

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((copy + "*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool result = true;
    do {
        std::string name = data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Following "." or ".." would recurse without end or climb out of the folder.
            if (name != "." && name != ".." && !DeleteTree(copy + name))
                result = false;
        } else if (!DeleteFileA((copy + name).c_str())) {
            result = false;
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The folder goes last because _rmdir removes only empty ones. An earlier failure does not
    // stop the loop, so as much as possible is deleted.
    if (_rmdir(path.c_str()) != 0)
        result = false;
    return result;
}

bool GrantEveryoneAccess(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path mapped(platform::MapPath(path));
    // symlink_status looks at the link itself, so a link is refused here instead of having its
    // target's mode changed.
    fs::file_status st = fs::symlink_status(mapped, ec);
    if (ec || !fs::exists(st) || fs::is_symlink(st))
        return false;
    fs::perms mode = fs::is_directory(st) ? fs::perms::owner_all
                                          : (fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(mapped, mode, fs::perm_options::replace, ec);
    return !ec;
}
