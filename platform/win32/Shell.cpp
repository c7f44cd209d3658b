#include "platform/win32/Shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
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
        while (std::getline(in, line)) {
            const std::string key = "XDG_DESKTOP_DIR=";
            if (line.compare(0, key.size(), key) != 0)
                continue;
            value = line.substr(key.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
        }
    }
    if (value.compare(0, 5, "$HOME") == 0)
        value = home + value.substr(5);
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
    if (result.size() >= MAX_PATH) {
        path[0] = '\0';
        return E_FAIL;
    }
    std::memcpy(path, result.c_str(), result.size() + 1);
    return S_OK;
}
