#pragma once
// The window stand-in's shared state: registered classes, live windows and the input state
// the pump keeps (active, focus and capture windows, the mouse). Guarded by one lock; window
// procedures are always called with the lock released. Only platform/win32 uses this.
#include "platform/win32/Window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

struct WindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC proc = nullptr;
};

struct WindowTimer {
    UINT_PTR id = 0;
    UINT period = 0;
    uint64_t dueMs = 0;
    TIMERPROC callback = nullptr;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<const WindowClass> windowClass;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring title;
    SDL_Window* sdl = nullptr; // null for windows without a visible style
    uint32_t sdlId = 0;
    bool fullScreen = false;
    // The client area on the screen; the outer frame adds the insets.
    int clientX = 0;
    int clientY = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    RECT frame = {0, 0, 0, 0}; // our insets (left, top, right, bottom): outer size = client + these
    // Where the outer frame lies around the client area: our insets, or on a desktop what
    // its window manager reports once the window is on screen.
    RECT border = {0, 0, 0, 0};
    bool borderKnown = false;
    bool desktop = false; // a real display, where SDL places an unmapped window by its frame
    bool mapped = false;  // the SDL window has been on screen
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool needsPaint = false;
    bool destroying = false;
    LONG_PTR userData = 0;
    std::vector<WindowTimer> timers;
};

struct WindowSystem {
    std::mutex mutex;
    std::map<std::wstring, std::shared_ptr<const WindowClass>> classes; // by lower-case name
    std::map<uintptr_t, WindowRecord> windows;
    uintptr_t nextHandle = 0x10010;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    // The mouse as the pump last saw it, in screen coordinates.
    int mouseX = 0;
    int mouseY = 0;
    HWND mouseOver = nullptr;
    unsigned buttons = 0; // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
};

WindowSystem& Windows();

// Caller holds Windows().mutex.
WindowRecord* FindWindowRecord(HWND window);
HWND WindowFromSDLId(uint32_t id);
std::vector<HWND> TopLevelWindows();

// The frame insets our captioned windows have.
RECT FrameInsets(DWORD style);

// Calls the window's procedure at once (the platform's "sent" messages). 0 for a dead window.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends WM_ACTIVATEAPP to every top-level window when the application's activation changes
// (active becomes the given window, or null); queued instead of sent when post is set.
void SetActiveWindow(HWND window, bool post);

} // namespace platform
