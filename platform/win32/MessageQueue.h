#pragma once
// The posted-message queue behind PeekMessageA and PostMessageA; any thread may post. Only
// platform/win32 uses this.
#include "platform/win32/Messages.h"

#include <string>

namespace platform {

void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Drops what is still queued for a destroyed window.
void DropQueuedMessages(HWND window);
// Posts to every top-level window of the process.
void BroadcastLocally(UINT message, WPARAM wParam, LPARAM lParam);
// The name a number was registered under; empty for a number RegisterWindowMessageW did not give.
std::wstring RegisteredMessageName(UINT message);

} // namespace platform
