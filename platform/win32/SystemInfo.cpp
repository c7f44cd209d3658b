/*
 * Answers system queries from three sources: the display layer for sizes, the kernel for the
 * version, and values held in this process for the rest. Those values are atomics, so one thread
 * can record input or change a setting while another asks. Setting calls and test hooks only store
 * here, and later queries read the stored value back. Input time must come from GetTickCount,
 * because callers measure idle time against that clock.
 */
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"
#include "platform/win32/Video.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>

namespace {
// Starts at the first use: no input yet reads as input at start-up.
std::atomic<DWORD> gLastInput{GetTickCount()};
std::atomic<int> gMouseSpeed{10};
std::atomic<BOOL> gScreenSaverRunning{FALSE};
std::atomic<BOOL> gScreenSaverActive{FALSE};
std::atomic<UINT> gScreenSaverTimeout{0};
} // namespace

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return platform::GetDisplayInfo().width;
    case SM_CYSCREEN:
        return platform::GetDisplayInfo().height;
    case SM_TABLETPC:
        return 0;
    default:
        // Unknown metrics give 0 too and set no last error, so a caller cannot tell them from a
        // real 0.
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT)
{
    // Cases that succeed return directly. A break means a missing pointer, a value out of range or
    // an unknown action, and leads to the shared failure at the end.
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!pvParam)
            break;
        // RECT holds edges, not sizes: a usable area at (0, 30) of 1920 by 1050 gives right 1920
        // and bottom 1080.
        platform::DisplayInfo display = platform::GetDisplayInfo();
        *static_cast<RECT*>(pvParam) = RECT{display.usableX, display.usableY, display.usableX + display.usableWidth,
                                            display.usableY + display.usableHeight};
        return TRUE;
    }
    case SPI_GETMOUSESPEED:
        if (!pvParam)
            break;
        *static_cast<int*>(pvParam) = gMouseSpeed.load();
        return TRUE;
    case SPI_SETMOUSESPEED: {
        // The speed travels in the pointer argument itself, 1 to 20.
        intptr_t speed = reinterpret_cast<intptr_t>(pvParam);
        // A null pointer arrives as speed 0 and is refused like any other value outside the range,
        // leaving the old speed in place.
        if (speed < 1 || speed > 20)
            break;
        gMouseSpeed = static_cast<int>(speed);
        return TRUE;
    }
    case SPI_GETSCREENSAVETIMEOUT:
        if (!pvParam)
            break;
        *static_cast<int*>(pvParam) = static_cast<int>(gScreenSaverTimeout.load());
        return TRUE;
    case SPI_GETSCREENSAVEACTIVE:
        if (!pvParam)
            break;
        *static_cast<BOOL*>(pvParam) = gScreenSaverActive.load();
        return TRUE;
    case SPI_SCREENSAVERRUNNING:
        if (pvParam)
            *static_cast<BOOL*>(pvParam) = gScreenSaverRunning.load();
        // Stored after the old flag has been handed out, since the caller expects the previous
        // state. Any nonzero uiParam becomes TRUE.
        gScreenSaverRunning = uiParam ? TRUE : FALSE;
        return TRUE;
    case SPI_GETSCREENSAVERRUNNING:
        if (!pvParam)
            break;
        *static_cast<BOOL*>(pvParam) = gScreenSaverRunning.load();
        return TRUE;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

void platform::SetScreenSaverSettings(BOOL active, UINT timeoutSeconds)
{
    gScreenSaverActive = active;
    gScreenSaverTimeout = timeoutSeconds;
}

BOOL GetLastInputInfo(PLASTINPUTINFO info)
{
    // The size must match exactly, while GetVersionExA also accepts a larger structure.
    if (!info || info->cbSize != sizeof(LASTINPUTINFO))
        return FALSE;
    info->dwTime = gLastInput.load();
    return TRUE;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // The zeros and the empty text are what the caller gets if uname fails; the call still
    // succeeds.
    info->dwMajorVersion = 0;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    // The kernel's release, e.g. "6.1.0-18-amd64": 6, 1 and build 0.
    utsname name;
    if (uname(&name) == 0) {
        unsigned major = 0, minor = 0, build = 0;
        // Numbers that are not found keep their 0: a release "6.8-rc1" gives 6, 8 and build 0.
        std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
        info->dwMajorVersion = major;
        info->dwMinorVersion = minor;
        info->dwBuildNumber = build;
        std::string text = std::string(name.sysname) + " " + name.release;
        // Copies at most 127 characters; the last byte stays 0 from the memset and ends a longer
        // text.
        std::strncpy(info->szCSDVersion, text.c_str(), sizeof(info->szCSDVersion) - 1);
    }
    return TRUE;
}

namespace platform {
void NoteUserInput() { gLastInput = GetTickCount(); }
} // namespace platform
