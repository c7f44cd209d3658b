#pragma once
// Win32 stand-in, file search and deletion: FindFirstFileA/FindNextFileA/FindClose with '*'
// and '?' patterns matched case-insensitively ("*.*" also matches names without a dot;
// "." and ".." are listed like the platform does; symbolic links are reported as files, so
// a recursive delete removes the link and never follows it), DeleteFileA, MoveFileExA (a
// replacing move within one file system is atomic; MOVEFILE_WRITE_THROUGH also makes the
// folder's new entry reach the disk before it returns).
// Paths may use '\\' or '/'; see PathMap.h.
// Not provided: short names, attributes other than directory/normal, the other Ex variants,
// moves between file systems (MOVEFILE_COPY_ALLOWED), delayed moves.
#include "platform/win32/WinTypes.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
BOOL DeleteFileA(LPCSTR path);

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);

namespace platform {
// Seconds since 1970 as a FILETIME (100 ns units since 1601).
FILETIME UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds = 0);
} // namespace platform
