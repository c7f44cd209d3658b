// The main window and the display: making and re-making the window windowed, full screen or
// as a screensaver preview, the device set-up over it and its failures, switching modes,
// the focus state and the full-screen mouse speed.
#include "framework/ZarnAppBase.h"

#include "framework/StringUtils.h"
#include "graphics/D3DInterface.h"
#include "platform/win32/Messages.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Window.h"
#include "sound/SoundManager.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

// Builds the game window and the display device over it, and keeps focus, muting and mouse speed
// in step with them. SetScreenMode stores the wanted mode in windowed, then calls
// CreateMainWindow, which reads it, replaces the old window and sets the device up again. When
// windowed mode is refused for its colour depth, CreateMainWindow calls SetScreenMode back, one
// level deep. UpdateFocusState derives hasFocus from active and minimized and acts on changes
// alone.
void ZarnAppBase::CreateMainWindow()
{
    // The device lets go of the old window before that window is destroyed; the object itself is
    // kept and reused below.
    if (d3dInterface)
        d3dInterface->Cleanup();

    if (mainWindow) {
        // DestroyWindow sends messages while it runs; with the user data cleared they no longer
        // lead back to this object.
        SetWindowLongPtr(mainWindow, GWL_USERDATA, 0);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
        if (widgetManager)
            widgetManager->screenImage = nullptr;
    }

    HWND window = nullptr;
    if (previewParent) {
        RECT parent = {0, 0, 0, 0};
        GetClientRect(previewParent, &parent);
        window = CreateWindowExW(0, L"MainWindow", title.c_str(), WS_CHILD | WS_VISIBLE, parent.left, parent.top,
                                 parent.right - parent.left, parent.bottom - parent.top, previewParent, nullptr,
                                 gInstanceHandle, nullptr);
        isWindowedNow = 1;
    } else if (windowed) {
        // The maximize box is there because maximizing switches to full screen.
        const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        // width and height are the client area. AdjustWindowRect adds the frame and can make left
        // and top negative, so the outer size is taken as differences.
        RECT outer = {0, 0, width, height};
        AdjustWindowRect(&outer, style, FALSE);
        const int w = outer.right - outer.left;
        const int h = outer.bottom - outer.top;
        RECT work = {0, 0, 0, 0};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // A preferredX of -1 means no wished position. Otherwise the window is kept 4 pixels
        // inside the work area: with a right edge of 1024, w 806 and x 500, 1306 passes 1020, so x
        // becomes 214. The right and bottom limits are applied last and win when the window is too
        // large.
        if (preferredX != -1) {
            int x = std::max<int>(preferredX, work.left + 4);
            int y = std::max<int>(preferredY, work.top + 4);
            if (x + w >= work.right - 4)
                x = work.right - 4 - w;
            if (y + h >= work.bottom - 4)
                y = work.bottom - 4 - h;
            window = CreateWindowExW(0, L"MainWindow", title.c_str(), style, x, y, w, h, nullptr, nullptr,
                                     gInstanceHandle, nullptr);
        } else {
            window = CreateWindowExW(0, L"MainWindow", title.c_str(), style, 64, 64, w, h, nullptr, nullptr,
                                     gInstanceHandle, nullptr);
            const int x = work.left + (work.right - work.left - w) / 2;
            // Places the window a little above the middle: 400 spare pixels put 152 above it.
            const int y = work.top + static_cast<int>(0.382 * (work.bottom - work.top - h));
            if (window)
                SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
        }
        isWindowedNow = 1;
    } else {
        window = CreateWindowExW(WS_EX_TOPMOST, L"MainWindow", title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, width,
                                 height, nullptr, nullptr, gInstanceHandle, nullptr);
        isWindowedNow = 0;
    }

    // Without a window there is nothing to run in.
    if (!window) {
        ShowFatalError(std::string("Failed to create the main window"));
        Exit(1);
    }
    mainWindow = window;
    SetWindowLongPtr(mainWindow, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));

    if (!d3dInterface)
        d3dInterface = new D3DInterface(this);

    const D3DInitResult result = InitDisplay();
    if (windowed && result == RESULT_INVALID_COLORDEPTH) {
        // The desktop's colour depth rules windowed mode out for good.
        forceFullscreen = 1;
        SetScreenMode(false, false);
        // The nested call has already finished the whole set-up for full screen, so nothing below
        // may run a second time.
        return;
    }
    if (result != RESULT_OK) {
        ShowFatalError(L"Failed to initialize Direct3D: " +
                       StringToWString(D3DInterface::ResultToString(result) + " " + d3dInterface->errorText));
        Exit(1);
    }

    const uint8_t wasActive = active;
    active = GetActiveWindow() == mainWindow;
    if (minimized) {
        Unmute(true);
        minimized = 0;
        UpdateFocusState();
    }
    // If the minimized branch already updated the focus, this call finds hasFocus equal and
    // returns, so the mute count is not changed twice.
    if (active != wasActive)
        UpdateFocusState();

    if (widgetManager) {
        widgetManager->screenImage = d3dInterface->GetScreenImage();
        widgetManager->SetNeedsRedraw();
    }

    // Zero means no speed chosen yet. A stretched picture makes the pointer seem slower, so the
    // speed rises with the ratio: 1600 over 800 gives 2.0, which adds 4 to a system speed of 10.
    // 20 is the highest value Windows accepts.
    if (mouseSpeed == 0) {
        mouseSpeed = systemMouseSpeed;
        if (d3dInterface->stretched && d3dInterface->appRect.width > 0) {
            const double ratio =
                static_cast<double>(d3dInterface->presentRect.width) / static_cast<double>(d3dInterface->appRect.width);
            if (ratio > 1.2)
                mouseSpeed = static_cast<int32_t>(std::min(20.0, (ratio - 1.2) * 5 + systemMouseSpeed));
        }
    }
    ApplyMouseSpeed(false);

    // A timer dies with its window, so every new window needs its own.
    SetTimer(mainWindow, 100, static_cast<UINT>(frameTime), nullptr);
}

void ZarnAppBase::SetScreenMode(bool wantWindowed, bool force)
{
    const bool w = forceFullscreen ? false : wantWindowed;
    // force lets RecreateDisplay rebuild in the mode already set.
    if (w == (windowed != 0) && !force)
        return;
    windowed = w;
    CreateMainWindow();
    if (!urlPending) {
        ShowWindow(mainWindow, SW_SHOWNORMAL);
        SetForegroundWindow(mainWindow);
    } else {
        // The browser keeps the front.
        ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
    }
    // Reads windowed rather than w, because CreateMainWindow may have fallen back to full screen.
    if (soundManager)
        soundManager->SetCooperativeWindow(mainWindow, windowed != 0);
}

void ZarnAppBase::RecreateDisplay() { SetScreenMode(windowed != 0, true); }

void ZarnAppBase::SetStretchFullscreen(bool stretch)
{
    if (stretch == (stretchFullscreen != 0))
        return;
    stretchFullscreen = stretch;
    if (!windowed && d3dInterface)
        d3dInterface->DumpDisplayInfo(stretch);
}

void ZarnAppBase::UpdateFocusState()
{
    const bool focus = active && !minimized;
    // Mute and Unmute count, so they must run once per change: two losses followed by one gain
    // would leave the sound muted.
    if (focus == (hasFocus != 0))
        return;
    hasFocus = focus;
    if (focus) {
        Unmute(true);
        if (widgetManager)
            widgetManager->OnAppGotFocus();
        OnAppFocusGained();
    } else {
        Mute(true);
        if (widgetManager)
            widgetManager->OnAppLostFocus();
        OnAppFocusLost();
        ReleaseCapture();
        if (widgetManager)
            widgetManager->ReleaseMouseCapture();
    }
}

int ZarnAppBase::GetMouseSpeed() { return mouseSpeed; }

void ZarnAppBase::SetMouseSpeed(int speed)
{
    // Storing 0 makes the next CreateMainWindow work out a default again.
    mouseSpeed = speed;
    ApplyMouseSpeed(false);
}

// The stand-in keeps the value for the process: the desktop's own speed is never changed.
void ZarnAppBase::ApplyMouseSpeed(bool restoreSystem)
{
    const int speed = !restoreSystem && !windowed ? mouseSpeed : systemMouseSpeed;
    // The speed itself travels in the pointer argument, not the address of a variable.
    SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(static_cast<intptr_t>(speed)),
                          SPIF_SENDCHANGE);
}

void ZarnAppBase::OnAppFocusGained() { ApplyMouseSpeed(false); }
void ZarnAppBase::OnAppFocusLost() { ApplyMouseSpeed(true); }
