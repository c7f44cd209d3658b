// The loading thread, which runs the derived application's content loading, and the cursor
// thread, which follows the mouse for the software cursor.
#include "framework/ZarnAppBase.h"

#include "framework/StringUtils.h"
#include "graphics/D3DInterface.h"
#include "platform/win32/Com.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <algorithm>

namespace {
const uintptr_t kThreadStartFailed = static_cast<uintptr_t>(-1);
}

void ZarnAppBase::StartLoadingThread()
{
    if (loadingThreadStarted)
        return;
    loadingThrottle = 1;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    loadingThreadStarted = 1;
    // Without a thread the loading still has to happen, or every wait for it would hang.
    if (_beginthread(&ZarnAppBase::LoadingThreadEntry, 0, this) == kThreadStartFailed)
        LoadingThreadEntry(this);
}

void ZarnAppBase::LoadingThreadEntry(void* argument)
{
    ZarnAppBase* app = static_cast<ZarnAppBase*>(argument);
    app->LoadingThreadBody();
    OutputDebugStringA(StrFormat("Resource Loading Time: %d\r\n", static_cast<int>(GetTickCount() - app->startTick)).c_str());
    // The last touch of the application: the main thread may delete it once this is seen.
    app->loadingThreadDone = 1;
}

void ZarnAppBase::LoadingThreadBody() {}

void ZarnAppBase::WaitForLoadingThread()
{
    // The main thread keeps pumping meanwhile: the loader may hand over a box, and the desktop
    // (an end signal, the display) still talks to the program.
    while (loadingThreadStarted && !loadingThreadDone) {
        ShowHandedOverBoxes();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
    ShowHandedOverBoxes();
}

double ZarnAppBase::GetLoadingProgress()
{
    if (loaded)
        return 1.0;
    if (!loadingThreadStarted || loadingStepsTotal <= 0)
        return 0.0;
    return std::clamp(static_cast<double>(loadingStepsDone.load()) / loadingStepsTotal, 0.0, 1.0);
}

void ZarnAppBase::StartCursorThread()
{
    if (cursorThreadRunning)
        return;
    cursorThreadRunning = 1;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    // A thread that never started must not be waited for by Shutdown.
    if (_beginthread(&ZarnAppBase::CursorThreadEntry, 0, this) == kThreadStartFailed)
        cursorThreadRunning = 0;
}

void ZarnAppBase::CursorThreadEntry(void* argument)
{
    ZarnAppBase* app = static_cast<ZarnAppBase*>(argument);
    CoInitialize(nullptr);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    while (!app->shuttingDown) {
        POINT point = {0, 0};
        if (GetCursorPos(&point) && ScreenToClient(app->mainWindow, &point)) {
            D3DInterface* device = app->d3dInterface;
            if (device && (point.x != device->drawnCursorX || point.y != device->drawnCursorY))
                device->SetCursorPos(point.x, point.y);
        }
        Sleep(10);
    }
    app->cursorThreadRunning = 0;
}
