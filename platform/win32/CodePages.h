#pragma once
// Win32 stand-in, code-page conversion: MultiByteToWideChar. The system code page (CP_ACP)
// is UTF-8 here, and wide text holds one code point per element; a byte that is not valid
// UTF-8 is widened on its own, so nothing is dropped.
// Not provided: other code pages, WideCharToMultiByte, the flags beyond accepting them.
#include "platform/win32/WinTypes.h"

#define CP_ACP 0u
#define CP_UTF8 65001u
#define MB_PRECOMPOSED 0x00000001u

// length -1: the text up to and with its terminator. Returns the characters written (or
// needed, when wideLength is 0); 0 with ERROR_INSUFFICIENT_BUFFER when they do not fit.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int wideLength);
