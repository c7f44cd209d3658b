#pragma once
// Shared by the window, cursor, clipboard and system-information stand-ins: the SDL video
// subsystem, started once on first use (from the main thread). The dummy and offscreen
// drivers run only when SDL_VIDEODRIVER names them (the tests do); without a display the
// start fails with a message on stderr. Only platform/ uses this.
namespace platform {

// Starts SDL video when it is not running yet; false when no display can be opened.
bool EnsureVideo();

// Whether the calling thread is the one that started video, the only one that may take SDL's
// events.
bool OnVideoThread();

// Whether a real display is there: false under the dummy or offscreen driver, and, before
// video is started, when the environment names such a driver or no display at all.
bool HasDisplay();

// The desktop of the first display: its mode's size and its usable bounds (the work area),
// in screen coordinates. Read when video starts and again after RefreshDisplayInfo; safe
// from any thread. Without any video driver: 1024 x 768.
struct DisplayInfo {
    int width = 1024;
    int height = 768;
    int usableX = 0;
    int usableY = 0;
    int usableWidth = 1024;
    int usableHeight = 768;
};
DisplayInfo GetDisplayInfo();
void RefreshDisplayInfo(); // main thread

} // namespace platform
