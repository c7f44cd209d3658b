// The main window, its procedure and the cursor switch, in the form they take before the
// device layer and the widget tree are part of the program: the window is made and placed,
// the close request, the session end and the notify message of a second start are handled,
// and everything else goes to the default window procedure.
#include "framework/ZarnAppBase.h"

#include "framework/WidgetManagerCalls.h"
#include "platform/win32/Messages.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Window.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cctype>

uint32_t gLastMonitorPowerTick = 0;

void ZarnAppBase::CreateMainWindow()
{
    if (mainWindow) {
        SetWindowLongPtr(mainWindow, GWL_USERDATA, 0);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
        WidgetManagerSetScreenImage(widgetManager, nullptr);
    }

    HWND window = nullptr;
    if (windowed) {
        const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        RECT outer = {0, 0, width, height};
        AdjustWindowRect(&outer, style, FALSE);
        const int w = outer.right - outer.left;
        const int h = outer.bottom - outer.top;
        RECT work = {0, 0, 0, 0};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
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
            int x = work.left + (work.right - work.left - w) / 2;
            int y = work.top + static_cast<int>(0.382 * (work.bottom - work.top - h));
            SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
        }
        isWindowedNow = 1;
    } else {
        window = CreateWindowExW(WS_EX_TOPMOST, L"MainWindow", title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, width,
                                 height, nullptr, nullptr, gInstanceHandle, nullptr);
        isWindowedNow = 0;
    }

    if (!window) {
        ShowFatalError(std::string("Failed to create the main window"));
        Exit(1);
    }
    mainWindow = window;
    SetWindowLongPtr(mainWindow, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(mainWindow, 100, static_cast<UINT>(frameTime), nullptr);
}

LRESULT ZarnAppBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ZarnAppBase* app = gZarnApp;
    if (!app)
        return DefWindowProcW(window, message, wParam, lParam);

    if (app->isScreenSaver) {
        LRESULT result = 0;
        if (app->ScreensaverFilter(window, message, wParam, lParam, &result))
            return result;
    }

    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_ENDSESSION:
        app->Shutdown();
        break;
    case WM_ACTIVATEAPP:
        app->active = wParam != 0;
        break;
    case WM_CLOSE:
        if (app->messageQueue.empty() || app->messageQueue.back().message != WM_CLOSE)
            app->messageQueue.push_back(
                {window, WM_CLOSE, static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam)});
        app->CloseRequestHook();
        return 0;
    default:
        break;
    }

    if (message == app->notifyMessage && app->notifyMessage != 0 && window == app->mainWindow) {
        app->HandleNotifyMessage(wParam, lParam);
        return 0;
    }
    return app->unicodeWindows ? DefWindowProcW(window, message, wParam, lParam)
                               : DefWindowProcA(window, message, wParam, lParam);
}

bool ZarnAppBase::DispatchQueuedMessage()
{
    if (messageQueue.empty())
        return false;
    QueuedMessage record = messageQueue.front();
    messageQueue.pop_front();
    if (record.message == WM_CLOSE && (record.window == mainWindow || record.window == invisibleWindow))
        Shutdown();
    return !messageQueue.empty();
}

void ZarnAppBase::ClearKeyDownTable() { WidgetManagerClearKeyDownTable(widgetManager); }

void ZarnAppBase::CloseRequestHook() {}

bool ZarnAppBase::IsSysCharHandled(int key)
{
    int lower = std::tolower(key);
    return lower == 13 || lower == 32;
}

// Without a device layer there is no cursor picture to choose.
void ZarnAppBase::ApplyCursor()
{
    if (!d3dInterface)
        return;
}

void ZarnAppBase::SetCursor(int number)
{
    if (isScreenSaver)
        number = previewParent ? 0 : 11;
    cursorNumber = number;
    ApplyCursor();
}

int ZarnAppBase::GetCursor() { return cursorNumber; }

void ZarnAppBase::SetCustomCursors(bool on)
{
    customCursors = on;
    ApplyCursor();
}

void ZarnAppBase::SetScreenMode(bool wantWindowed, bool force)
{
    bool w = forceFullscreen ? false : wantWindowed;
    if (w == (windowed != 0) && !force)
        return;
    windowed = w;
    CreateMainWindow();
    if (!urlPending) {
        ShowWindow(mainWindow, SW_SHOWNORMAL);
        SetForegroundWindow(mainWindow);
    } else {
        ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
    }
    if (soundManager)
        soundManager->SetCooperativeWindow(mainWindow, windowed != 0);
}

void ZarnAppBase::RecreateDisplay() { SetScreenMode(windowed != 0, true); }

int ZarnAppBase::GetMouseSpeed() { return mouseSpeed; }

void ZarnAppBase::SetMouseSpeed(int speed)
{
    mouseSpeed = speed;
    ApplyMouseSpeed(false);
}

void ZarnAppBase::ApplyMouseSpeed(bool restoreSystem)
{
    int speed = !restoreSystem && !windowed ? mouseSpeed : systemMouseSpeed;
    SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(static_cast<intptr_t>(speed)),
                          SPIF_SENDCHANGE);
}

void ZarnAppBase::OnAppFocusGained() { ApplyMouseSpeed(false); }
void ZarnAppBase::OnAppFocusLost() { ApplyMouseSpeed(true); }
