#include "platform/win32/DisplayGuard.h"

#include "platform/win32/Debug.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Registry.h"
#include "platform/win32/WindowTable.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex gHandlerMutex;
platform::DisplayLostHandler gLostHandler;
int (*gPreviousErrorHandler)(Display*, XErrorEvent*) = nullptr;
std::atomic<bool> gErrorReported{false};

constexpr unsigned char kFreeGCRequest = 60; // X_FreeGC of the core protocol (its header clashes with ours)

// Requests about a window that is gone fail with these; they must not end the program on
// its way to saving and closing.
int OnXError(Display* display, XErrorEvent* error)
{
    // The window surface the software renderer draws into may make its graphics context for a
    // window that is already gone (refused as BadDrawable); freeing it is then refused too.
    const bool freedGone = error->error_code == BadGC && error->request_code == kFreeGCRequest;
    if (error->error_code == BadWindow || error->error_code == BadDrawable || freedGone) {
        if (!gErrorReported.exchange(true))
            platform::ReportProblem("display: a request about a window that no longer exists was ignored");
        return 0;
    }
    return gPreviousErrorHandler ? gPreviousErrorHandler(display, error) : 0;
}

int OnXIOError(Display*) { platform::OnDisplayLost(); }

} // namespace

namespace platform {

void InstallDisplayGuards()
{
    static std::once_flag once;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    std::call_once(once, [] {
        gPreviousErrorHandler = XSetErrorHandler(OnXError);
        XSetIOErrorHandler(OnXIOError);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    });
}

bool TranslateNativeEvent(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify)
        return true;
    HWND gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        for (auto& entry : Windows().windows) {
            WindowRecord& record = entry.second;
            if (!record.sdl || record.destroying)
                continue;
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(record.sdl, &info) && info.subsystem == SDL_SYSWM_X11 &&
                info.info.x11.window == x.xdestroywindow.window) {
                gone = record.handle;
                break;
            }
        }
    }
    if (gone)
        OnWindowDestroyedOutside(gone);
    return true;
}

void OnWindowDestroyedOutside(HWND window) { QueueMessage(window, WM_CLOSE, 0, 0); }

void SetDisplayLostHandler(DisplayLostHandler handler)
{
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    gLostHandler = std::move(handler);
}

void OnDisplayLost()
{
    ReportProblem("display: the connection to the display was lost; the program ends");
    DisplayLostHandler handler;
    {
        std::lock_guard<std::mutex> lock(gHandlerMutex);
        handler = gLostHandler;
    }
    if (handler)
        handler();
    FlushRegistry();
    // Nothing may touch the display again: no exit handlers, no static destructors.
    _exit(1);
}

} // namespace platform
