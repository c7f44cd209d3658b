#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>

// One window message waiting in the application's deferred-input queue.
struct QueuedMessage {
    HWND window = nullptr;
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};
