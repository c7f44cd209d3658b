#pragma once
// Win32 stand-in, shell folders: SHGetFolderPathA for the desktop (the XDG desktop folder,
// else the home folder) and the common application-data folder, which here is the user's
// own data folder ($XDG_DATA_HOME, default ~/.local/share): nothing is shared between users.
// Not provided: other folder ids, tokens, folder creation flags beyond accepting them.
#include "platform/win32/WinTypes.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_APPDATA 0x001a
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
