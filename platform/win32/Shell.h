#pragma once
// Win32 stand-in, shell folders: SHGetFolderPathA for the desktop (the XDG desktop folder,
// else the home folder) and the common application-data folder, which here is the user's
// own data folder ($XDG_DATA_HOME, default ~/.local/share): nothing is shared between users.
// ShellExecuteA "open" of http and https addresses and of the program's own image-dump page
// ("_dump/imagelist.html" inside the data folder) only, handed to xdg-open with an argument
// vector (no shell); a result above 32 means the opener started.
// Not provided: other folder ids, tokens, folder creation flags beyond accepting them, other
// verbs, parameters, working folders, show commands (accepted and ignored).
#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>

#define CSIDL_DESKTOP 0x0000
#define CSIDL_APPDATA 0x001a
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int show);

namespace platform {
// Test hook: receives what would be opened instead of the opener, and says whether it started.
using ShellOpenHook = std::function<bool(const std::string& target)>;
void SetShellOpenHook(ShellOpenHook hook);
} // namespace platform
