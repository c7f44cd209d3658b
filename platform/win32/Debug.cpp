/*
 * Passes debug text and problem reports to replaceable hooks, guarded by one mutex, and to stderr.
 */
#include "platform/win32/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex gHookMutex;
platform::DebugOutputHook gHook;
platform::ProblemHook gProblemHook;
} // namespace

void OutputDebugStringA(LPCSTR text)
{
    if (!text)
        return;
    {
        // Held during the call: the hook must not call anything here that locks, and once
        // SetDebugOutputHook returns the old hook is no longer running.
        std::lock_guard<std::mutex> lock(gHookMutex);
        if (gHook)
            gHook(text);
    }
    // Read once, at the first non-null text.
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

namespace platform {
void ReportProblem(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // Called as a copy after unlocking, so the hook may itself report or replace hooks.
    ProblemHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = gProblemHook;
    }
    if (hook)
        hook(text);
}

void SetProblemHook(ProblemHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gProblemHook = std::move(hook);
}
} // namespace platform
