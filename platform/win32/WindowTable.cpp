/*
 * Keeps the one table of live windows and delivers messages to their procedures. The lookups take
 * no lock, while SendToWindow and SetActiveWindow lock only long enough to copy what they need.
 */
#include "platform/win32/WindowTable.h"
#include "platform/win32/MessageQueue.h"

namespace platform {

WindowSystem& Windows()
{
    // Allocated once and not deleted, so the mutex and table outlast other static objects at exit.
    static WindowSystem* system = new WindowSystem;
    return *system;
}

WindowRecord* FindWindowRecord(HWND window)
{
    auto& windows = Windows().windows;
    auto it = windows.find(reinterpret_cast<uintptr_t>(window));
    return it == windows.end() ? nullptr : &it->second;
}

HWND WindowFromSDLId(uint32_t id)
{
    // A record without an SDL window keeps sdlId 0, so 0 must not match one.
    if (id == 0)
        return nullptr;
    for (auto& entry : Windows().windows)
        if (entry.second.sdlId == id)
            return entry.second.handle;
    return nullptr;
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> result;
    for (auto& entry : Windows().windows)
        result.push_back(entry.second.handle);
    return result;
}

RECT FrameInsets(DWORD style)
{
    // Our own frame: a title bar and a thin border, about what a desktop's decoration adds.
    if ((style & WS_CAPTION) == WS_CAPTION)
        return RECT{1, 28, 1, 1};
    return RECT{0, 0, 0, 0};
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure is copied out because it may call window functions that take the same mutex;
    // calling it under the lock would deadlock.
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = FindWindowRecord(window);
        if (!record || !record->windowClass)
            return 0;
        proc = record->windowClass->proc;
    }
    return proc ? proc(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

void SetActiveWindow(HWND window, bool post)
{
    std::vector<HWND> targets;
    bool nowActive = window != nullptr;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowSystem& system = Windows();
        bool wasActive = system.active != nullptr;
        system.active = window;
        // Moving from one window to another still updates active but sends nothing; only a change
        // between null and non-null counts.
        if (wasActive == nowActive)
            return;
        // A copy of the handles, since procedures may create or destroy windows during the loop.
        targets = TopLevelWindows();
    }
    for (HWND target : targets) {
        if (post)
            QueueMessage(target, WM_ACTIVATEAPP, nowActive ? TRUE : FALSE, 0);
        else
            SendToWindow(target, WM_ACTIVATEAPP, nowActive ? TRUE : FALSE, 0);
    }
}

} // namespace platform
