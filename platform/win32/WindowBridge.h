#pragma once
// Links between the Win32 window stand-in and the other stand-ins (the device presents into
// the SDL window behind an HWND). Only platform/ uses this.
#include "platform/win32/WinTypes.h"

struct SDL_Window;

namespace platform {
// The SDL window behind a window handle; null for an unknown handle or one without a window.
SDL_Window* SDLWindowFromHWND(HWND window);
// The client size of a window in pixels; false for an unknown handle.
bool GetWindowClientSize(HWND window, int* width, int* height);
} // namespace platform
