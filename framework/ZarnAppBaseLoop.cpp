// The main loop: message pump, fixed 10 ms updates, frame pacing by vertical sync or by
// timer, drawing and presenting with device recovery, the safe-delete list and the idle pause.
#include "framework/ZarnAppBase.h"

#include "framework/DebugOverlay.h"
#include "graphics/D3DInterface.h"
#include "platform/win32/Messages.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "sound/MusicInterface.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

// Drives the program as a small state machine kept in loopState: 0 pumps and dispatches messages,
// 1 runs a first update or chooses to draw, 2 runs the frame's remaining updates, and 3 ends the
// pass and returns to 0. RunTimingStep picks the moment for each from elapsed time, and DrawFrame
// hands a finished frame to PresentFrame, which also recovers a lost device. This flag and the
// next one connect the parts: while either is set no normal frame is drawn, and this one also
// stops updates.
uint8_t gScreenSaverIdle = 0;
// Set when a present fails and cleared only by a later successful one, not by the display being
// rebuilt.
uint8_t gDeviceLost = 0;

namespace {
uint32_t gLastIdleCheck = 0;
uint32_t gLastRecoveryAttempt = 0;
uint32_t gScreenSaverSettingsRead = 0;
// Milliseconds without input before the pause; 60000 holds until CheckScreenSaverIdle reads the
// system's setting.
uint32_t gIdleTimeout = 60000;
uint8_t gSystemScreenSaverActive = 1;

// The single-precision 0.2 the vertical-sync pacing takes off after each frame.
const double kVSyncSlack = static_cast<double>(0.2f);
} // namespace

void ZarnAppBase::RunMainLoop()
{
    if (shuttingDown)
        return;
    while (!shuttingDown) {
        // Cleared on each pass, so a set exitLoop ends only the current inner loop, while
        // shuttingDown ends the program's loop.
        exitLoop = 0;
        RunLoopUntilUpdate();
    }
}

bool ZarnAppBase::RunLoopUntilUpdate()
{
    for (;;) {
        bool updated = false;
        if (!RunLoopStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

// Performs one step of the state machine and returns false only when exitLoop is set. updated
// reports updates made by the timing step; a single-stepped update is not reported.
bool ZarnAppBase::RunLoopStep(bool* updated)
{
    if (updated)
        *updated = false;
    if (exitLoop)
        return false;

    if (loopState == 3)
        loopState = 0;
    // Counts nested loops. RunQueuedDeletes compares it with each entry's depth, so the decrement
    // at the end must stay paired with this.
    ++updateDepth;

    if (loopState == 0) {
        MSG msg;
        // Empties the system queue, which fills messageQueue through WindowProc; then one queued
        // record is handled. The state moves on only when no record is left.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (shuttingDown)
                break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        ShowHandedOverBoxes();
        if (!DispatchQueuedMessage())
            loopState = 1;
    } else if (singleStep != 0) {
        // A value of 2 means waiting: sleep, then let messages be pumped. Another nonzero value
        // asks for one update and one drawn frame, and is set to 2 first so that it happens once.
        if (singleStep == 2) {
            Sleep(frameTime);
            loopState = 3;
        } else {
            singleStep = 2;
            RunUpdateTick();
            UpdateFraction(1.0f);
            DrawFrame();
        }
    } else {
        // The timing step's return value tells whether it finished without being refused a sleep,
        // so updates are detected by comparing the counter.
        int32_t before = updateCount;
        RunTimingStep(true);
        if (updated)
            *updated = updateCount != before;
    }

    --updateDepth;
    return true;
}

// Advances the current frame by one state. With allowSleep false it returns false wherever it
// would have to wait. At 60 Hz, scale 1 and a frameTime of 10, frameMs is 16.67 and inc, the
// updates owed per frame, is 1.67.
bool ZarnAppBase::RunTimingStep(bool allowSleep)
{
    if (shutdownRequested)
        Shutdown();

    const double rate = refreshRate;
    const double scale = timeScale;
    // Relies on the display's blocking present for pacing. A last frame that was not presented did
    // not block, so the timer takes over until one is.
    const bool vsync = !lastDrawNotPresented && !vsyncBroken && (!isWindowedNow || waitForVSync) && scale == 1.0;
    const double frameMs = 1000.0 / (rate * scale);
    const double inc = 1000.0 / (frameTime * rate);

    if (scale > 0) {
        const uint32_t now = timeGetTime();
        int32_t slept = 0;
        // Under vertical sync time is added in DrawFrame instead, right after the present has
        // waited.
        if (!vsync)
            AccumulateElapsed();

        bool drawPath = false;
        if (loopState == 1) {
            ++updatesSinceDraw;
            // Forces a draw when updates take so long that the backlog never clears: at scale 1,
            // on the tenth count since the last draw.
            if (updatesSinceDraw >= std::ceil(10.0 * scale) && loaded) {
                drawPath = true;
            } else {
                bool update;
                // Under vertical sync the first update after a draw needs no waiting. A further
                // one needs 12 ms at 60 Hz, the floor of 0.75 times 16.67; timer pacing needs the
                // full 16.67.
                if (vsync && !updatedSinceDraw)
                    update = true;
                else
                    update = elapsedAccumulator >= (vsync ? std::floor(0.75 * frameMs) : frameMs);
                if (update) {
                    if (scale == 1.0) {
                        // Rounds 1000 / frameTime up: 100 steps for a frameTime of 10. If that
                        // many pass in 800 ms or less, the present is not holding the loop back;
                        // three such runs in a row set vsyncBroken and timer pacing takes over.
                        const uint32_t checkSteps = static_cast<uint32_t>((frameTime + 999) / frameTime);
                        if (++vsyncCheckCount >= checkSteps) {
                            if (now - vsyncCheckTime <= 800) {
                                if (++vsyncFastCount >= 3)
                                    vsyncBroken = 1;
                            } else {
                                vsyncFastCount = 0;
                            }
                            vsyncCheckTime = now;
                            vsyncCheckCount = 0;
                        }
                    }
                    if (RunUpdateTick())
                        loopState = 2;
                    else
                        drawPath = true; // idle: the draw re-checks idleness, then messages are pumped
                    updatedSinceDraw = 1;
                } else {
                    drawPath = true;
                }
            }
        } else if (loopState == 2) {
            // Set before the updates run, so a loop nested inside one of them starts by pumping
            // messages.
            loopState = 3;
            // State 1 has already run one update, so only the rest is owed. At 60 Hz the carry
            // goes 0.67, then 1.33 with one extra update, then 1.0 with another: five updates in
            // three frames, or 50 ms.
            updateCarry += inc - 1.0;
            RunQueuedDeletes();
            while (updateCarry >= 1.0) {
                ++updatesSinceDraw;
                if (!RunUpdateTick())
                    break;
                RunQueuedDeletes();
                updateCarry -= 1.0;
            }
            UpdateFraction(static_cast<float>(inc));
            RunQueuedDeletes();
            if (!vsync)
                elapsedAccumulator -= frameMs;
            else
                elapsedAccumulator = std::max(0.0, elapsedAccumulator - frameMs - kVSyncSlack);
        } else {
            drawPath = true;
        }

        if (drawPath) {
            loopState = 3;
            updatesSinceDraw = 0;
            // DrawFrame clears updatedSinceDraw on every path, so a frame is drawn at most once
            // per update. With nothing new to draw the rest of the frame is slept away: 4 ms into
            // a 16.67 ms frame gives 12 ms.
            if (updatedSinceDraw) {
                DrawFrame();
            } else {
                int32_t ms = static_cast<int32_t>(frameMs - elapsedAccumulator);
                if (ms > 0) {
                    if (!allowSleep)
                        return false;
                    ++sleepCount;
                    Sleep(static_cast<DWORD>(ms));
                    slept = ms;
                } else if (allowSleep && frameMs > elapsedAccumulator) {
                    // Less than a millisecond to go: nothing changes before the clock's next
                    // millisecond, and spinning through the loop until then costs a few per
                    // cent of a core on a still screen.
                    platform::SleepToNextMillisecond();
                }
            }
        }

        // Paused while the user is idle: nothing is updated or drawn, so sleep a frame
        // rather than spin.
        if (gScreenSaverIdle && loopState == 3) {
            if (slept == 0) {
                if (!allowSleep)
                    return false;
                // An infinite period cannot be converted to an integer and one below a millisecond
                // would become 0, so both fall back to frameTime.
                const DWORD idleSleep =
                    std::isfinite(frameMs) && frameMs >= 1.0 ? static_cast<DWORD>(frameMs) : static_cast<DWORD>(frameTime);
                ++sleepCount;
                Sleep(idleSleep);
                slept = static_cast<int32_t>(idleSleep);
            }
        }

        if (loadingThrottle) {
            int32_t pause = LoadingThrottlePause(now, timeGetTime(), slept);
            if (pause >= 0) {
                if (!allowSleep)
                    return false;
                Sleep(static_cast<DWORD>(pause));
            }
        }
    }

    RunQueuedDeletes();
    return true;
}

// Leaves time to the loading thread by pausing twice as long as the step was busy, less what it
// already slept. 30 busy ms give 60; a 20 ms step with 12 slept gives 2 * 8 - 12 = 4; 200 busy ms
// are capped at 250. A negative result means no pause.
int32_t ZarnAppBase::LoadingThrottlePause(uint32_t stepStart, uint32_t stepEnd, int32_t slept)
{
    // Signed: a sleep that returned early must not look like a long busy stretch.
    int32_t busy = std::max(static_cast<int32_t>(stepEnd - stepStart) - slept, 0);
    return std::min(2 * busy - slept, 250);
}

// Drops the backlog after a stretch that must not be caught up, such as a window drag or the idle
// pause.
void ZarnAppBase::ResetTiming()
{
    elapsedAccumulator = 0.0;
    lastElapsedTime = timeGetTime();
}

void ZarnAppBase::AccumulateElapsed()
{
    uint32_t now = timeGetTime();
    // Zero means no earlier reading, so the first call only records the time. The cap limits
    // catching up: after a stall of 3 seconds at most 200 ms are owed.
    if (lastElapsedTime != 0)
        elapsedAccumulator = std::min(elapsedAccumulator + static_cast<double>(now - lastElapsedTime), 200.0);
    lastElapsedTime = now;
}

bool ZarnAppBase::RunUpdateTick()
{
    // Loading is handed over even while idle: the pause must not hold the program in its
    // loading state.
    if (loadingThreadDone && !loaded) {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        // Set before OnLoadingDone, so the handover runs once even if the callback leads to
        // another update.
        loaded = 1;
        loadingThrottle = 0;
        OnLoadingDone();
    }
    if (gScreenSaverIdle)
        return false;
    UpdateTick();
    return true;
}

void ZarnAppBase::UpdateTick()
{
    // Counted even when minimized, when the widgets stand still but the music is still serviced.
    ++updateCount;
    if (!minimized && widgetManager)
        widgetManager->UpdateTick();
    if (musicInterface)
        musicInterface->Update();
}

void ZarnAppBase::UpdateFraction(float updates)
{
    if (!minimized && widgetManager)
        widgetManager->UpdateFrameFraction(updates);
}

void ZarnAppBase::RunQueuedDeletes()
{
    for (auto it = safeDeleteList.begin(); it != safeDeleteList.end();) {
        // An object queued at an outer loop level may still be in use there: an entry of depth 1
        // waits while a nested loop runs at depth 2.
        if (it->depth < updateDepth) {
            ++it;
            continue;
        }
        // Out of the list before the object goes: its destructor may queue or delete more.
        SafeDeleteEntry entry = *it;
        safeDeleteList.erase(it);
        if (entry.destroy)
            entry.destroy(entry.object);
        // Start over: what the destructor queued (a widget's children) may lie anywhere, even
        // behind an iterator that was the list's end, and would otherwise wait for the next
        // run, which at the application's end never comes.
        it = safeDeleteList.begin();
    }
}

// Returns true only when a frame was presented. The other exits set lastDrawNotPresented, which
// moves RunTimingStep to timer pacing.
bool ZarnAppBase::DrawFrame()
{
    if (gDeviceLost) {
        // With the device lost this call is the recovery attempt; no drawing is done.
        PresentFrame();
        lastDrawNotPresented = 1;
        updatedSinceDraw = 0;
        return false;
    }

    RefreshDebugOverlay(this);

    const uint32_t now = timeGetTime();
    if (now - gLastIdleCheck > 1000) {
        gLastIdleCheck = now;
        CheckScreenSaverIdle(now);
    }
    if (gScreenSaverIdle) {
        lastDrawNotPresented = 1;
        updatedSinceDraw = 0;
        return false;
    }

    // At least one full redraw each second, even on a still screen.
    if (now - lastDrawTime >= 1000 && widgetManager)
        widgetManager->SetNeedsRedraw();

    const bool force = forceRedraw;
    // Makes PresentFrame return at once, so a paint request arriving during drawing cannot show a
    // half-finished frame.
    drawing = 1;
    const bool drew = widgetManager && widgetManager->DrawFrame();
    drawing = 0;
    // A frame that came out as the window already shows it is not presented again. The debug
    // keys' overlay is drawn over the frame afterwards and changes by itself.
    const bool onScreen = d3dInterface && widgetManager && widgetManager->screenImage == d3dInterface->GetScreenImage();
    const bool compared = drew && onScreen && !showFps;
    const bool changed = drew && (!compared || shownFrame.Differs(d3dInterface));

    // Drawn and found the same, the frame still counts as the second's full redraw.
    if (drew && !changed)
        lastDrawTime = now;

    // The signed difference survives clock wraparound: 50 ms before nextDrawTime gives -50 and the
    // frame is held back. forceRedraw is not cleared here, so the request stays.
    if ((!changed && !force) || static_cast<int32_t>(now - nextDrawTime) < 0) {
        lastDrawNotPresented = 1;
        updatedSinceDraw = 0;
        return false;
    }

    ++drawCount;
    lastDrawNotPresented = 0;
    drawTimeTotal += static_cast<int32_t>(timeGetTime() - now);
    DrawDebugOverlay(this);

    const uint32_t presentStart = timeGetTime();
    lastDrawTime = presentStart;
    // Keep belongs to a frame Differs has just examined. Without that comparison the remembered
    // picture would be out of date, so it is dropped.
    if (compared)
        shownFrame.Keep();
    else
        shownFrame.Forget();
    PresentFrame();
    if (gDeviceLost)
        shownFrame.Forget();
    AccumulateElapsed();
    presentTimeTotal += static_cast<int32_t>(timeGetTime() - presentStart);

    const uint32_t current = timeGetTime();
    if (loadingThreadStarted && !loadingThreadDone) {
        // Spaces frames at least 50 ms apart during loading: a 20 ms frame gives 55, a 5 ms one
        // gives 15 + 35 = 50. A target already past is moved up to the present time.
        int32_t spent = std::max(static_cast<int32_t>(current - now), 15) + 35;
        nextDrawTime += static_cast<uint32_t>(spent);
        if (static_cast<int32_t>(nextDrawTime - current) <= 0)
            nextDrawTime = current;
    } else {
        nextDrawTime = current;
    }

    updatedSinceDraw = 0;
    forceRedraw = 0;
    return true;
}

void ZarnAppBase::PresentFrame()
{
    if (drawing || shuttingDown || gScreenSaverIdle)
        return;
    if (!d3dInterface)
        return;

    if (d3dInterface->Redraw()) {
        if (gDeviceLost) {
            gDeviceLost = 0;
            gLastRecoveryAttempt = 0;
        }
        return;
    }

    gDeviceLost = 1;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(mainWindow, &placement);
    const uint32_t tick = GetTickCount();

    // An inactive program retries only when windowed and at most once a second; an active one
    // retries on each call.
    if (!active && (tick - gLastRecoveryAttempt <= 1000 || !isWindowedNow))
        return;
    if (placement.showCmd == SW_SHOWMINIMIZED || minimized)
        return;

    gLastRecoveryAttempt = tick;
    // The image comes from the display about to be torn down, so the manager must not keep it if
    // rebuilding fails.
    if (widgetManager)
        widgetManager->screenImage = nullptr;

    // A window as large as the screen in either direction is switched to full screen. Setting
    // forceFullscreen also disables the Alt+Enter toggle.
    if ((width >= GetSystemMetrics(SM_CXSCREEN) || height >= GetSystemMetrics(SM_CYSCREEN)) && windowed) {
        forceFullscreen = 1;
        SetScreenMode(false, false);
        return;
    }

    d3dInterface->Cleanup();
    if (InitDisplay() == RESULT_OK && widgetManager) {
        widgetManager->screenImage = d3dInterface->GetScreenImage();
        widgetManager->SetNeedsRedraw();
    }
}

D3DInitResult ZarnAppBase::InitDisplay()
{
    BeforeDisplayInitHook();
    // A new display shows nothing yet.
    shownFrame.Forget();
    if (!d3dInterface)
        return RESULT_FAIL;
    const D3DInitResult r = d3dInterface->Init(mainWindow, isWindowedNow != 0, stretchFullscreen != 0);
    // Taken over even when Init fails; RunTimingStep derives its frame length from it.
    refreshRate = static_cast<int32_t>(d3dInterface->displayRefresh);
    if (r == RESULT_OK)
        AfterDisplayInitHook();
    return r;
}

void ZarnAppBase::CheckScreenSaverIdle(uint32_t now)
{
    if (isScreenSaver || !isWindowedNow)
        return;

    if (now - gScreenSaverSettingsRead > 10000) {
        gScreenSaverSettingsRead = now;
        UINT seconds = 0;
        if (!SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &seconds, 0))
            seconds = 0;
        // Pauses two seconds before the system's screen saver is due, but not below one second:
        // 600 seconds become 598000 ms.
        int32_t timeout = std::max(static_cast<int32_t>(seconds) - 2, 1);
        gIdleTimeout = static_cast<uint32_t>(timeout) * 1000u;
        BOOL saverActive = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &saverActive, 0);
        gSystemScreenSaverActive = saverActive != FALSE;
        // The early return below skips the wake-up test, so the pause has to be ended here.
        if (!gSystemScreenSaverActive)
            gScreenSaverIdle = 0;
    }

    if (gGetLastInputInfo) {
        LASTINPUTINFO info = {};
        info.cbSize = 8;
        if (gGetLastInputInfo(&info)) {
            lastInputTime = info.dwTime;
            // An input time slightly ahead of now would wrap the unsigned difference: 5 ms ahead
            // would look like 4294967291 ms of idleness.
            if (static_cast<int32_t>(lastInputTime - now) > 0)
                lastInputTime = now;
        }
    }

    if (!gSystemScreenSaverActive)
        return;

    const uint32_t idle = now - lastInputTime;
    if (gScreenSaverIdle) {
        BOOL running = FALSE;
        // The pause outlasts fresh input for as long as the system reports its screen saver
        // running.
        if (SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) && running)
            return;
        if (idle < gIdleTimeout) {
            gScreenSaverIdle = 0;
            ResetTiming(); // the paused time is not caught up
            if (widgetManager)
                widgetManager->SetNeedsRedraw();
        }
    } else if (idle > gIdleTimeout) {
        gScreenSaverIdle = 1;
    }
}
