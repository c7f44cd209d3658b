/*
 * Answers folder queries from the XDG environment and hands a narrow set of targets to the
 * desktop's opener. A target is either accepted as a web address or resolved to a real file below
 * the data folder, and just then passed on to be launched. The same data folder serves the folder
 * query and the file check, so both follow XDG_DATA_HOME. The only shared state is the open hook,
 * which a mutex guards and which replaces the opener while it is set.
 */
#include "platform/win32/Shell.h"
#include "platform/win32/PathMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <climits>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; otherwise the paths built from it would start at the root.
    return home && *home ? home : "/tmp";
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_DESKTOP_DIR from the environment or from user-dirs.dirs; "$HOME" is expanded.
std::string DesktopFolder()
{
    std::string home = HomeFolder();
    std::string value;
    if (const char* env = std::getenv("XDG_DESKTOP_DIR"))
        value = env;
    if (value.empty()) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::string file = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
        std::ifstream in(file);
        std::string line;
        // The whole file is read, so the last matching line wins. The key must start the line,
        // which leaves out commented lines.
        while (std::getline(in, line)) {
            const std::string key = "XDG_DESKTOP_DIR=";
            if (line.compare(0, key.size(), key) != 0)
                continue;
            value = line.substr(key.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
        }
    }
    // Applies to a value from either source: with home "/home/u", "$HOME/Desktop" becomes
    // "/home/u" plus "/Desktop".
    if (value.compare(0, 5, "$HOME") == 0)
        value = home + value.substr(5);
    // A configured folder that does not exist is passed over in favour of the home folder.
    if (!value.empty() && IsFolder(value))
        return value;
    return home;
}

std::string DataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data)
        return data;
    return HomeFolder() + "/.local/share";
}

} // namespace

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path)
{
    if (!path)
        return E_INVALIDARG;
    std::string result;
    // The mask drops flag bits such as CSIDL_FLAG_CREATE: 0x8023 becomes 0x23, the common data
    // folder. Nothing is created for the flag.
    switch (folder & 0xff) {
    case CSIDL_DESKTOP:
        result = DesktopFolder();
        break;
    case CSIDL_APPDATA:
    case CSIDL_COMMON_APPDATA:
        result = DataFolder();
        break;
    default:
        path[0] = '\0';
        return E_INVALIDARG;
    }
    // The caller's buffer is taken to hold MAX_PATH characters with the terminator, so the longest
    // accepted path has MAX_PATH - 1. Failures leave an empty string in it.
    if (result.size() >= MAX_PATH) {
        path[0] = '\0';
        return E_FAIL;
    }
    std::memcpy(path, result.c_str(), result.size() + 1);
    return S_OK;
}

namespace {

std::mutex gHookMutex;
platform::ShellOpenHook gOpenHook;

bool IsWebAddress(const std::string& text)
{
    bool scheme = strncasecmp(text.c_str(), "http://", 7) == 0 || strncasecmp(text.c_str(), "https://", 8) == 0;
    if (!scheme)
        return false;
    // No spaces or control characters: what reaches the opener is one plain address.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

// Resolves links and ".." parts; the result is empty when the path does not exist or cannot be
// resolved.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The program's own dump page: "<data folder>/.../_dump/imagelist.html", an existing file.
bool IsDumpPage(const std::string& path, std::string* resolved)
{
    std::string real = RealPath(platform::MapPath(path));
    std::string data = RealPath(DataFolder());
    // Both sides are resolved first, so links and ".." cannot affect the prefix test. The added
    // "/" matters: for data "/d/share", the file "/d/share2/x" differs at the '2' and is refused.
    if (real.empty() || data.empty() || real.compare(0, data.size() + 1, data + "/") != 0)
        return false;
    // The leading slash makes the folder name match in full, so "my_dump/imagelist.html" does not
    // pass.
    const std::string tail = "/_dump/imagelist.html";
    if (real.size() < tail.size() || real.compare(real.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    struct stat st;
    if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *resolved = real;
    return true;
}

bool Launch(const std::string& target)
{
    platform::ShellOpenHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        // Copied under the lock and called after it is released, so a hook may itself call
        // SetShellOpenHook without a deadlock.
        hook = gOpenHook;
    }
    if (hook)
        return hook(target);
    char program[] = "xdg-open";
    // argv needs writable characters, hence the local copies. The target stays one argument
    // whatever characters it holds.
    std::string argument = target;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the opener when it ends; the program does not wait for the browser.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

HINSTANCE Result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int)
{
    // A null verb means "open", and the verb's case does not matter.
    if (!file || (verb && strcasecmp(verb, "open") != 0))
        return Result(SE_ERR_NOASSOC);
    std::string target = file;
    if (!IsWebAddress(target)) {
        std::string page;
        if (!IsDumpPage(target, &page))
            return Result(SE_ERR_ACCESSDENIED);
        // The resolved path is launched, not the caller's spelling, so the opener gets the path
        // that was checked.
        target = page;
    }
    // 42 is just a value above 32, the limit over which callers read the result as success.
    return Launch(target) ? Result(42) : Result(SE_ERR_NOASSOC);
}

namespace platform {
void SetShellOpenHook(ShellOpenHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gOpenHook = std::move(hook);
}
} // namespace platform
