#pragma once
// Win32 stand-in, the clipboard: OpenClipboard/EmptyClipboard/CloseClipboard,
// SetClipboardData and GetClipboardData for CF_TEXT (UTF-8, the system code page here) and
// CF_UNICODETEXT, with GlobalAlloc memory (GlobalMemory.h), over SDL's clipboard. What is set
// reaches SDL when the clipboard is closed; a block handed to SetClipboardData belongs to the
// clipboard, and one returned by GetClipboardData stays valid until the clipboard is closed.
// Without any video driver the text stays inside the process.
// Not provided: other formats, delayed rendering, clipboard viewers, ownership messages.
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/WinTypes.h"

#define CF_TEXT 1u
#define CF_UNICODETEXT 13u

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
BOOL CloseClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
