// A program with the crash reporter that fails on purpose in the way its argument names.
#include "crash/CrashFilter.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {
std::atomic<int> gWaiting{0};

// The store after each call keeps the caller's frame: no tail call replaces it.
__attribute__((noinline)) void ChildFaultOnSecondThread(void*)
{
    CrashOnPurpose();
    gWaiting = -1;
}

// Both threads fault at about the same moment: one reports, the other blocks.
__attribute__((noinline)) void ChildFaultTogether(void*)
{
    ++gWaiting;
    while (gWaiting.load() < 2) {
    }
    CrashOnPurpose();
    gWaiting = -1;
}

__attribute__((noinline, no_sanitize("undefined"))) int ChildRecurseForEver(int depth)
{
    volatile char block[512];
    block[0] = static_cast<char>(depth);
    // Depth only grows: the recursion ends by overflowing the stack.
    if (depth >= 0)
        return ChildRecurseForEver(depth + 1) + block[0];
    return 0;
}

__attribute__((noinline)) void ChildThrowUncaught() { throw std::runtime_error("left uncaught"); }

__attribute__((noinline, no_sanitize("undefined"))) int ChildDivideByZero(int divisor)
{
    volatile int by = divisor;
    return 7 / by;
}
} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "segv") == 0) {
        CrashOnPurpose();
    } else if (std::strcmp(mode, "thread") == 0) {
        _beginthread(&ChildFaultOnSecondThread, 0, nullptr);
        Sleep(10000);
    } else if (std::strcmp(mode, "two") == 0) {
        _beginthread(&ChildFaultTogether, 0, nullptr);
        _beginthread(&ChildFaultTogether, 0, nullptr);
        Sleep(10000);
    } else if (std::strcmp(mode, "overflow") == 0) {
        return ChildRecurseForEver(0);
    } else if (std::strcmp(mode, "throw") == 0) {
        ChildThrowUncaught();
    } else if (std::strcmp(mode, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(mode, "fpe") == 0) {
        return ChildDivideByZero(0);
    }
    std::puts("no failure asked for");
    return 0;
}
