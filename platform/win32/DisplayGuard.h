#pragma once
// What happens when the desktop goes away under the program. A window destroyed by another
// program (a window manager's kill, xdotool windowclose) arrives as WM_CLOSE, a close request,
// and the protocol errors about it are noted instead of ending the process. A lost display
// connection runs the display-lost handler (the application saves its settings there) and
// ends the process with status 1. Only platform/ and the application's set-up use this.
// Not provided: reconnecting to a display.
#include "platform/win32/WinTypes.h"

#include <functional>

union SDL_Event;

namespace platform {

// Installs the X error handlers and the native window events once SDL video runs on X11.
void InstallDisplayGuards();

// Takes a native window event (SDL_SYSWMEVENT); true when it was one this file handles.
bool TranslateNativeEvent(const SDL_Event& event);

// The main window of ours whose native window went away: a close request is posted to it.
void OnWindowDestroyedOutside(HWND window);

using DisplayLostHandler = std::function<void()>;
void SetDisplayLostHandler(DisplayLostHandler handler);

// The connection is gone: reports it, runs the handler and ends the process with status 1.
[[noreturn]] void OnDisplayLost();

} // namespace platform
