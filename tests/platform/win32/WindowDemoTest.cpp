// A manual check of the window stand-in on a real display: opens a window and prints every
// message its window procedure receives, until the window is closed (its close box, Alt+F4)
// or OVL_DEMO_SECONDS have passed. Disabled in the suite; run it on a display with
// test_platform --gtest_also_run_disabled_tests --gtest_filter=WindowDemo.*
#include "platform/win32/Keys.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowBridge.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Set by DemoProc on WM_DESTROY and polled by the test's loop, which stops once the window is
// gone.
bool gDestroyed = false;

const char* MessageName(UINT message)
{
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
        {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"}, {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_TIMER, "WM_TIMER"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"}, {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"}, {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"}, {WM_MBUTTONUP, "WM_MBUTTONUP"}, {WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_DISPLAYCHANGE, "WM_DISPLAYCHANGE"}, {WM_ENDSESSION, "WM_ENDSESSION"},
    };
    auto it = names.find(message);
    return it == names.end() ? "(other)" : it->second;
}

// Prints each message before acting on it, so even those answered here show up. WM_CLOSE has no
// case of its own: it goes to DefWindowProcW, whose standard answer is to destroy the window, and
// the WM_DESTROY that follows ends the demo.
LRESULT DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam is narrowed to 32 bits before printing, so -1 shows as 0xffffffff and not as sixteen
    // digits. x and y are unpacked for every message, but mean something only for those that carry
    // a point or a size in lParam.
    std::printf("%8u  %-18s 0x%04x  wParam=0x%llx lParam=0x%llx (x=%d y=%d)\n", GetTickCount(), MessageName(message),
                message, static_cast<unsigned long long>(wParam),
                static_cast<unsigned long long>(static_cast<DWORD>(lParam)), GET_X_LPARAM(lParam),
                GET_Y_LPARAM(lParam));
    // Flushed per message, so the output keeps up with the window even when stdout is a pipe or a
    // file.
    std::fflush(stdout);
    switch (message) {
    case WM_MOVE: {
        WINDOWPLACEMENT placement = {};
        // Win32 wants length filled in before the call; it tells the function which structure it
        // was handed.
        placement.length = sizeof(placement);
        GetWindowPlacement(window, &placement);
        std::printf("          placement %ld,%ld (the outer position the window was made at)\n",
                    static_cast<long>(placement.rcNormalPosition.left), static_cast<long>(placement.rcNormalPosition.top));
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        // A window without an SDL window, or one whose surface can't be had, skips the fill but
        // still goes through BeginPaint and EndPaint, the pair that in Win32 marks the window as
        // painted.
        if (SDL_Window* sdl = platform::SDLWindowFromHWND(window)) {
            SDL_Surface* surface = SDL_GetWindowSurface(sdl);
            if (surface) {
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 40, 90, 160));
                SDL_UpdateWindowSurface(sdl);
            }
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        gDestroyed = true;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

TEST(WindowDemo, DISABLED_PrintsTheMessagesOfARealWindow)
{
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DemoProc;
    wc.lpszClassName = L"MainWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);
    const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    RECT outer = {0, 0, 640, 480};
    // Grows the 640x480 client area to the outer size that CreateWindowExW expects. left and top
    // can become negative, which is why the size is taken as right - left and bottom - top.
    AdjustWindowRect(&outer, style, FALSE);
    HWND window = CreateWindowExW(0, L"MainWindow", L"Window stand-in", style, 100, 100, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    SetTimer(window, 100, 1000, nullptr);

    const char* limit = std::getenv("OVL_DEMO_SECONDS");
    // 0 stands for no limit, so without the variable only closing the window ends the loop.
    DWORD end = limit ? GetTickCount() + static_cast<DWORD>(std::atoi(limit)) * 1000 : 0;
    MSG msg;
    // The signed difference keeps working when the 32-bit tick count wraps. With end = 5 just past
    // the wrap and the count at 0xFFFFFFF0, the difference is 0xFFFFFFEB, or -21: 21 ms still to
    // go. A plain comparison of the two would stop at once.
    while (!gDestroyed && (!end || static_cast<int32_t>(GetTickCount() - end) < 0)) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            // Sleeps only when the queue is empty, so waiting messages are handled without delay
            // and an idle window doesn't keep a core busy.
            Sleep(5);
        }
    }
    std::printf("window %s\n", gDestroyed ? "closed" : "still open at the time limit");
    EXPECT_TRUE(gDestroyed || end);
}

} // namespace
