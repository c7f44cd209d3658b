#include "platform/win32/WindowBridge.h"
#include "platform/win32/WindowTable.h"

namespace platform {

SDL_Window* SDLWindowFromHWND(HWND window)
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    WindowRecord* record = FindWindowRecord(window);
    return record ? record->sdl : nullptr;
}

bool GetWindowClientSize(HWND window, int* width, int* height)
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return false;
    // Either pointer may be null when only one dimension is wanted.
    if (width)
        *width = record->clientWidth;
    if (height)
        *height = record->clientHeight;
    return true;
}

} // namespace platform
