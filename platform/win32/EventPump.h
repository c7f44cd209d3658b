#pragma once
// The event pump behind PeekMessageA: turns SDL events into window messages for the window
// stand-in's windows, keeps the input state (mouse position, buttons, the active window),
// turns SIGTERM, SIGINT and SIGHUP into WM_ENDSESSION, and delivers notifications from a second start of the
// program. Only platform/ uses this.
#include "platform/win32/WinTypes.h"

union SDL_Event;

namespace platform {

// Translates one SDL event into posted messages (tests feed scripted events through it).
void TranslateEvent(const SDL_Event& event);

// Takes every pending SDL event (main thread) and the other sources of messages.
void PumpEvents();

// Reads the desktop's pointer position in screen coordinates (SDL's global mouse state on a
// display); false when there is none. Tests put their own in place; null restores it.
using PointerQuery = bool (*)(int* x, int* y);
void SetPointerQuery(PointerQuery query);

// The virtual-key code of an SDL key symbol (SDL_Keycode); 0 when the key has none.
UINT VirtualKeyFromSDL(int32_t key);

// Makes SIGTERM, SIGINT and SIGHUP arrive as WM_ENDSESSION (installed with the first window)
// and close a message box on screen; another one after the first ends the process at once.
void InstallSessionEndHandler();
// Test hook: the next signal is a first one again.
void ResetSessionEnd();

} // namespace platform
