#pragma once
// Registry stand-in: HKEY_CURRENT_USER only; any value type (the system uses REG_DWORD and
// REG_SZ); nested keys, created as needed. A key "SOFTWARE\<maker>\<product>[\...]" lives in
// one file, $XDG_CONFIG_HOME/<maker>/<product>/settings.reg (default ~/.config), which every
// write replaces atomically under a lock; sub-keys are sections of that file. Keys outside
// that form do not exist and cannot be made. A damaged file reads as empty and is kept aside
// as settings.reg.bak.
// Not provided: other hives, enumeration, deletion, security attributes, notifications,
// key classes (accepted and ignored).
#include "platform/win32/WinTypes.h"

typedef DWORD REGSAM;
typedef HKEY* PHKEY;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegCloseKey(HKEY key);
