#pragma once
// Win32 stand-in, cursors: LoadCursorA for the standard cursors the system names (each made
// once), CreateCursor from 32-bit-wide AND/XOR masks, CreateIconIndirect of a 32-bit colour
// bitmap with a hot spot (Gdi.h), SetCursor (null hides the cursor) and DestroyCursor, over
// SDL's system and colour cursors. A cursor SDL cannot make (the dummy driver has none) is
// still a valid handle that shows nothing. LoadIconA finds no icons: there are no resources.
// Not provided: animated cursors, cursor files, icons (CreateIconIndirect makes cursors only),
// inverting mask pixels (drawn black).
#include "platform/win32/Gdi.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <vector>

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)

typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andMask,
                     const void* xorMask);
HICON CreateIconIndirect(PICONINFO info);
HCURSOR SetCursor(HCURSOR cursor);
BOOL DestroyCursor(HCURSOR cursor);

namespace platform {

// A made cursor's picture: 0xAARRGGBB pixels, rows from the top (empty for standard ones).
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
};
// False for a handle that is no live cursor.
bool GetCursorImage(HCURSOR cursor, CursorImage* image);

} // namespace platform
