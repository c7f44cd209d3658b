#include "platform/win32/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex gHookMutex;
platform::DebugOutputHook gHook;
} // namespace

void OutputDebugStringA(LPCSTR text)
{
    if (!text)
        return;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        if (gHook)
            gHook(text);
    }
    static const bool toStderr = std::getenv("OVL_DEBUG_OUTPUT") != nullptr;
    if (toStderr)
        std::fputs(text, stderr);
}

namespace platform {
void SetDebugOutputHook(DebugOutputHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(hook);
}
} // namespace platform
