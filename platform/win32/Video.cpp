#include "platform/win32/Video.h"
#include "platform/win32/DisplayGuard.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

bool IsHeadlessDriver(const char* name)
{
    return name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0);
}

std::mutex gVideoMutex;
std::thread::id gVideoThread;
bool gTried = false;
bool gRunning = false;
platform::DisplayInfo gDisplay;

// Caller holds gVideoMutex.
void ReadDisplay()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        gDisplay.width = mode.w;
        gDisplay.height = mode.h;
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        gDisplay.usableX = usable.x;
        gDisplay.usableY = usable.y;
        gDisplay.usableWidth = usable.w;
        gDisplay.usableHeight = usable.h;
    } else {
        gDisplay.usableX = 0;
        gDisplay.usableY = 0;
        gDisplay.usableWidth = gDisplay.width;
        gDisplay.usableHeight = gDisplay.height;
    }
}

} // namespace

namespace platform {

bool EnsureVideo()
{
    std::lock_guard<std::mutex> lock(gVideoMutex);
    if (gTried)
        return gRunning;
    gTried = true;
    // The stand-in turns SIGTERM into WM_ENDSESSION itself, and closing the last window must
    // not end the session: the window procedure decides.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Window surfaces (what the software device presents into) stay native: an accelerated
    // one would make SDL re-create the window, which the desktop then places anew.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The headless drivers are for tests: used only when the environment names them, never
    // picked because no display could be opened (the program would run unseen for ever).
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No display could be opened (%s). Start the program on a graphical desktop, "
                             "with DISPLAY or WAYLAND_DISPLAY set.\n", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsHeadlessDriver(driver) && !(named && std::strstr(named, driver))) {
        std::fprintf(stderr, "No display could be opened (only the \"%s\" video driver started). Start the program "
                             "on a graphical desktop, with DISPLAY or WAYLAND_DISPLAY set.\n", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    gRunning = true;
    gVideoThread = std::this_thread::get_id();
    platform::InstallDisplayGuards();
    ReadDisplay();
    return true;
}

bool OnVideoThread()
{
    std::lock_guard<std::mutex> lock(gVideoMutex);
    return gRunning && gVideoThread == std::this_thread::get_id();
}

bool HasDisplay()
{
    {
        std::lock_guard<std::mutex> lock(gVideoMutex);
        if (gRunning)
            return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver)
        return !IsHeadlessDriver(driver);
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace platform

namespace platform {

DisplayInfo GetDisplayInfo()
{
    EnsureVideo();
    std::lock_guard<std::mutex> lock(gVideoMutex);
    return gDisplay;
}

void RefreshDisplayInfo()
{
    std::lock_guard<std::mutex> lock(gVideoMutex);
    if (gRunning)
        ReadDisplay();
}

} // namespace platform
