#pragma once
// Win32 stand-in, global memory blocks as the clipboard uses them: GlobalAlloc (fixed or
// movable, optionally zeroed), GlobalLock/GlobalUnlock, GlobalSize, GlobalFree. Handles are
// checked against the live blocks, so a stale handle is refused.
// Not provided: reallocation, discardable blocks, lock counts beyond accepting them.
#include "platform/win32/WinTypes.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_DDESHARE 0x2000u

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);
