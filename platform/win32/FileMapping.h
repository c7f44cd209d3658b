#pragma once
// Win32 stand-in, files and read-only file mappings, over POSIX open and mmap: CreateFileA
// (GENERIC_READ with OPEN_EXISTING, regular files only; GENERIC_WRITE with CREATE_ALWAYS,
// made private to the user, never through a symbolic link), WriteFile, FlushFileBuffers
// (the data reaches the disk), GetFileSize,
// GetFileTime (creation and last write are the modification time), CreateFileMappingA
// (PAGE_READONLY over a file, unnamed), MapViewOfFile (FILE_MAP_READ, offsets in units of
// 64 KiB), UnmapViewOfFile. The handles are kernel objects of Handles.h (CloseHandle).
// Paths may use '\\' (see PathMap.h). Failures set the last error (Errors.h).
// Not provided: other access and disposition pairs, reading through ReadFile, named or
// paging-file mappings,
// writable views, security attributes (accepted and ignored), overlapped input.
#include "platform/win32/Handles.h"
#include "platform/win32/WinTypes.h"

typedef FILETIME* LPFILETIME;

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define PAGE_READONLY 0x02u
#define FILE_MAP_READ 0x0004u

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// Writes everything asked for unless the disk refuses; *written holds what was written.
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD bytes, LPDWORD written, LPVOID overlapped);
BOOL FlushFileBuffers(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
// Size 0 (high and low) maps the whole file; an empty file cannot be mapped.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect,
                          DWORD sizeHigh, DWORD sizeLow, LPCSTR name);
// bytes 0 maps from the offset to the end of the mapping.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID address);
