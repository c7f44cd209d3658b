#pragma once
// Win32 stand-in, version information (version.dll): GetFileVersionInfoSizeA,
// GetFileVersionInfoA and VerQueryValueA. Only the program's own file (and so the built-in
// modules, which live in it) has a version resource; it holds the product version under
// both string tables the system reads ("\StringFileInfo\040904B0\ProductVersion" and
// "...040904E4...").
// Not provided: VS_FIXEDFILEINFO ("\"), translation tables, other string entries.
#include "platform/win32/WinTypes.h"

typedef UINT* PUINT;

DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);

namespace platform {
// The product version the program's file reports.
const char* ProgramProductVersion();
} // namespace platform
