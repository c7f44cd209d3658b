#pragma once
// Win32 stand-in, the named mutex of the single-instance check: CreateMutexW takes an
// advisory lock (flock) on "<name>.lock" in $XDG_RUNTIME_DIR (else the user's data folder),
// held until the handle is closed or the process ends. When another process holds it, the
// call still returns a handle and GetLastError() is ERROR_ALREADY_EXISTS. The holder listens
// on the local datagram socket "<name>.sock" beside the lock, through which a second start's
// PostMessageA(HWND_BROADCAST, registered message) reaches it (Messages.h).
// Not provided: waiting on or releasing the mutex (it is only ever a presence marker),
// security attributes, unnamed mutexes beyond a plain handle.
#include "platform/win32/WinTypes.h"

#include <string>

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);

namespace platform {

// Sends a registered message, by name, to the first instance of every mutex this process
// found taken. Only the message poster uses this.
void NotifyOtherInstances(const std::wstring& messageName, WPARAM wParam, LPARAM lParam);

// Broadcasts, in this process, the notifications that arrived on the sockets of the mutexes
// this process holds (the pump calls it).
void DeliverInstanceNotifications();

} // namespace platform
