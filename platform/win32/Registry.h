#pragma once
// Registry stand-in: HKEY_CURRENT_USER only; any value type (the system uses REG_DWORD and
// REG_SZ); nested keys, created as needed. A key "SOFTWARE\<maker>\<product>[\...]" lives in
// one file, $XDG_CONFIG_HOME/<maker>/<product>/settings.reg (default ~/.config); sub-keys are
// sections of that file. Keys outside that form do not exist and cannot be made.
// Each process keeps the store in memory: a read re-reads the file only when another process
// changed it; changes are written (atomically, under a lock between processes, merged with
// the other processes' changes) when a key is closed or flushed and at exit. A damaged line
// is skipped and reported, the rest kept; the damaged file is kept as settings.reg.bak (or
// the first free settings.reg.bak.N: a backup is never replaced). A store that cannot be
// written is reported once.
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
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);

namespace platform {
// Writes every store's unsaved changes now (for an end that skips the exit handlers).
void FlushRegistry();
// Test hook: forgets what this process holds in memory, unsaved changes included (as a new
// process would start).
void ForgetRegistryCache();
} // namespace platform
