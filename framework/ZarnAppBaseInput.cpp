// The window procedure of both windows and the deferred-input queue: what is answered at
// once, what waits in the queue, and how the main loop hands one queued message per pass to
// the widget manager and the application. The clipboard operations live here too.
#include "framework/ZarnAppBase.h"

#include "graphics/D3DInterface.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/CodePages.h"
#include "platform/win32/Debug.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Messages.h"
#include "platform/win32/PlaySound.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

// Handles window messages in two stages. WindowProc answers at once what Windows needs a reply to,
// such as painting, the cursor and system commands, and copies input and state changes into
// messageQueue when ShouldQueue agrees. DispatchQueuedMessage later removes one record and acts on
// it, so key, mouse, size and close work runs from the main loop and not inside a system callback.
// The stages share flags: active changes on arrival, while the focus work that follows from it
// waits for the queue. The clipboard functions stand apart and need only mainWindow.
uint32_t gLastMonitorPowerTick = 0;

namespace {

bool IsQueuedMessage(UINT message)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_ACTIVATEAPP:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    // Listed by name because its message number lies above the mouse range tested in the default
    // case.
    case WM_MOUSEWHEEL:
        return true;
    default:
        // The mouse messages up to the middle button's release; its double click is left out.
        return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

// The wheel in whole notches, kept within a signed byte's range so a burst never reverses.
int WheelSteps(uint32_t wParam)
{
    // The high word is signed: 0xFF88 is -120 and gives -1. Division truncates, so 60 gives 0
    // steps, and the largest possible delta, 32767, gives 273 before the clamp cuts it to 127.
    const int steps = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
    return std::clamp(steps, -127, 127);
}

// The click code of a press: 1 left, 2 left double, -1 right, -2 right double, 0 middle.
int ClickCode(uint32_t message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        return 1;
    case WM_LBUTTONDBLCLK:
        return 2;
    case WM_RBUTTONDOWN:
        return -1;
    case WM_RBUTTONDBLCLK:
        return -2;
    default:
        return 0;
    }
}

} // namespace

// Keeps the queue short without losing information. Once a close is last in the queue nothing more
// is accepted, so a second close or late input cannot follow it. A timer is refused only directly
// behind another timer; a timer, a key and a timer are all kept, in order.
bool ZarnAppBase::ShouldQueue(UINT message) const
{
    if (!messageQueue.empty() && messageQueue.back().message == WM_CLOSE)
        return false;
    if (message == WM_TIMER)
        return messageQueue.empty() || messageQueue.back().message != WM_TIMER;
    if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
        // One pending redraw serves both messages, so the whole queue is searched and not just its
        // end.
        for (const QueuedMessage& queued : messageQueue)
            if (queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE)
                return false;
    }
    return true;
}

LRESULT ZarnAppBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ZarnAppBase* app = gZarnApp;
    if (!app)
        return DefWindowProcW(window, message, wParam, lParam);

    // The filter sees each message first in screen saver mode. When it returns true its result is
    // final, and the message is neither queued nor passed to Windows.
    if (app->isScreenSaver) {
        LRESULT result = 0;
        if (app->ScreensaverFilter(window, message, wParam, lParam, &result))
            return result;
    }

    switch (message) {
    case WM_DESTROY: {
        char line[64];
        std::snprintf(line, sizeof(line), "DESTROYED HWND: %d\r\n",
                      static_cast<int>(reinterpret_cast<intptr_t>(window)));
        OutputDebugStringA(line);
        break;
    }
    case WM_ENABLE:
        app->disabled = wParam == 0;
        break;
    case WM_PAINT:
        // BeginPaint marks the window as painted; without it Windows would keep sending WM_PAINT.
        // Outside the main loop the area is validated but nothing is presented. Before
        // initialization or after a crash the default procedure does the validating.
        if (app->initialized && !app->crashed) {
            RECT client;
            GetClientRect(window, &client);
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            if (app->inMainLoop)
                app->PresentFrame();
            EndPaint(window, &paint);
            return 0;
        }
        break;
    case WM_QUERYOPEN:
        if (!app->CanRestoreWindow())
            return 0;
        break;
    case WM_ERASEBKGND:
        // Claims the background is erased, so Windows does not fill it before the next frame and
        // cause flicker.
        return 1;
    case WM_ENDSESSION:
        app->Shutdown();
        break;
    case WM_SETCURSOR:
        if (!app->crashed)
            app->ApplyCursor();
        // A nonzero reply stops the default procedure from putting the window class's cursor back.
        return 1;
    case WM_NCLBUTTONDOWN: {
        // The system's move and size loop runs inside; its time is not caught up.
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        app->ResetTiming();
        return result;
    }
    case WM_SYSCHAR:
        if (app->IsSysCharHandled(static_cast<int>(wParam)))
            return 0;
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command for itself, so they are masked off
        // before comparing. The monitor tick is recorded even when the request is then swallowed
        // because loading is unfinished.
        if ((wParam & 0xFFF0) == SC_MONITORPOWER) {
            gLastMonitorPowerTick = GetTickCount();
            if (!app->loaded)
                return 0;
        } else if ((wParam & 0xFFF0) == SC_SCREENSAVE) {
            if (!app->loaded || !app->isWindowedNow)
                return 0;
        }
        break;
    default:
        if (IsQueuedMessage(message)) {
            // Set on arrival, ahead of the queue, so code running before the record is dispatched
            // already sees the new state. By dispatch time active may therefore reflect a later
            // message than the one being handled.
            if (message == WM_ACTIVATEAPP)
                app->active = wParam != 0;
            // Must be worked out before the push below, after which a newly queued timer would
            // itself be the last entry.
            const bool timerBehindTimer = message == WM_TIMER && !app->messageQueue.empty() &&
                                          app->messageQueue.back().message == WM_TIMER;
            if (app->ShouldQueue(message))
                app->messageQueue.push_back(
                    {window, message, static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam)});
            if (timerBehindTimer)
                break;
            if (message == WM_SYSKEYDOWN) {
                // Alt+F4 becomes a close request; no menu is activated by Alt or F10.
                if (wParam != VK_F4)
                    return 0;
            } else if (message == WM_CLOSE) {
                // The window stays; the close is handled when the queue reaches it.
                app->CloseRequestHook();
                // The default procedure would destroy the window at this point.
                return 0;
            }
        }
        break;
    }

    // The test against 0 keeps an unset notifyMessage from matching WM_NULL, whose number is 0.
    if (message == app->notifyMessage && app->notifyMessage != 0 && window == app->mainWindow) {
        app->HandleNotifyMessage(wParam, lParam);
        return 0;
    }
    return app->unicodeWindows ? DefWindowProcW(window, message, wParam, lParam)
                               : DefWindowProcA(window, message, wParam, lParam);
}

// Handles the oldest record and returns whether more are waiting. RunLoopStep stays in its message
// state while this is true, so the system queue is pumped again between two records.
bool ZarnAppBase::DispatchQueuedMessage()
{
    if (messageQueue.empty())
        return false;
    // Copied and removed before any handling: a handler such as SetScreenMode can cause new
    // messages to be appended, and a nested dispatch must not meet the same record again.
    const QueuedMessage record = messageQueue.front();
    messageQueue.pop_front();
    WidgetManager* manager = widgetManager;

    switch (record.message) {
    case WM_MOVE:
        if (record.window == mainWindow && windowed) {
            WINDOWPLACEMENT placement = {};
            placement.length = sizeof(placement);
            // Only a normally shown window updates the preferred position; a minimized or
            // maximized one keeps the last normal place.
            if (GetWindowPlacement(mainWindow, &placement) &&
                (placement.showCmd == SW_SHOWNORMAL || placement.showCmd == SW_SHOW)) {
                preferredX = placement.rcNormalPosition.left;
                preferredY = placement.rcNormalPosition.top;
            }
        }
        break;
    case WM_SIZE: {
        const bool minimize = record.wParam == SIZE_MINIMIZED;
        // Acts only on a real change of state, so each Mute(true) is matched by one Unmute(true).
        // Two minimize messages in a row would otherwise mute twice and be undone once.
        if (record.window == mainWindow && !shuttingDown && minimize != (minimized != 0)) {
            minimized = minimize;
            if (minimize) {
                Mute(true);
            } else {
                Unmute(true);
                if (manager)
                    manager->SetNeedsRedraw();
            }
        }
        UpdateFocusState();
        // Maximizing is taken as a request for full screen; the first argument of SetScreenMode
        // selects windowed mode.
        if (record.wParam == SIZE_MAXIMIZED)
            SetScreenMode(false, false);
        break;
    }
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        if (manager)
            manager->SetNeedsRedraw();
        break;
    case WM_ACTIVATEAPP:
        if (!crashed && !shuttingDown) {
            UpdateFocusState();
            if (active && !windowed && manager)
                manager->SetNeedsRedraw();
            // With a URL pending, losing activation counts as the URL having opened.
            if (urlPending && !active)
                OnUrlOpened(pendingUrl);
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const int key = static_cast<int>(record.wParam);
        // Input is stamped with the last timer tick, not a fresh clock reading.
        lastInputTime = lastTimerTick;
        if (key == VK_RETURN && record.message == WM_SYSKEYDOWN && !forceFullscreen) {
            SetScreenMode(!windowed, false);
            // The releases of Alt and Return may not reach the widgets across the mode switch, so
            // no key is left marked as down.
            ClearKeyDownTable();
            break;
        }
        // The Ctrl and Alt states come from earlier KeyDown calls to the manager. The toggle does
        // not end handling: the same D press still goes to OnDebugKey if the keys are now on, and
        // otherwise to the manager.
        if (key == 'D' && manager && manager->keyDown[VK_CONTROL] && manager->keyDown[VK_MENU]) {
            PlaySoundA("c:\\windows\\media\\Windows XP Menu Command.wav", nullptr, SND_ASYNC);
            debugKeysEnabled = !debugKeysEnabled;
        }
        if (key == 'C' && record.message == WM_SYSKEYDOWN)
            SetCustomCursors(!customCursors);
        if (debugKeysEnabled && OnDebugKey(key))
            break;
        if (manager)
            manager->KeyDown(key);
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        lastInputTime = lastTimerTick;
        if (manager)
            manager->KeyUp(static_cast<int>(record.wParam));
        break;
    case WM_CHAR:
        lastInputTime = lastTimerTick;
        if (manager)
            manager->OnCharTyped(static_cast<wchar_t>(record.wParam));
        break;
    case WM_TIMER: {
        if (crashed || !inMainLoop)
            break;
        const uint32_t now = GetTickCount();
        // A gap means the timer had stopped (a modal loop): the timed decisions wait again.
        if (now - lastTimerTick > 500)
            timerResumeTick = now;
        lastTimerTick = now;

        // Decides by elapsed time and activation. At 9000 ms an inactive program reports success,
        // while an active one keeps waiting; at 13000 ms the active one reports failure. Neither
        // happens in the first 5000 ms after the timer resumes.
        if (urlPending && now - timerResumeTick > 5000) {
            const uint32_t sinceOpen = now - urlOpenTime;
            if (sinceOpen > 8000 && !active)
                OnUrlOpened(pendingUrl);
            else if (sinceOpen > 12000 && active)
                OnUrlOpenFailed(pendingUrl);
        }

        if (d3dInterface) {
            POINT origin = {0, 0};
            POINT corner = {d3dInterface->displayWidth, d3dInterface->displayHeight};
            ClientToScreen(record.window, &origin);
            ClientToScreen(record.window, &corner);
            POINT cursor = {0, 0};
            GetCursorPos(&cursor);
            // Polled here because a pointer that leaves the window sends it no more moves.
            // WindowFromPoint rules out a spot covered by another window, and the right and bottom
            // edges are exclusive: a width of 800 accepts client x from 0 to 799.
            const bool inside = WindowFromPoint(cursor) == record.window && origin.x <= cursor.x &&
                                cursor.x < corner.x && origin.y <= cursor.y && cursor.y < corner.y;
            if (inside != (mouseInWindow != 0)) {
                if (!inside && manager)
                    manager->MouseExit();
                mouseInWindow = inside;
                ApplyCursor();
            }
        }
        break;
    }
    case WM_MOUSEWHEEL:
        if (manager)
            manager->MouseWheel(WheelSteps(record.wParam));
        break;
    default:
        if (record.message >= WM_MOUSEMOVE && record.message <= WM_MBUTTONUP && !crashed) {
            // Read as signed, since a captured mouse can be left of or above the client area:
            // 0xFFFB is -5, not 65531.
            int x = static_cast<short>(LOWORD(static_cast<uint32_t>(record.lParam)));
            int y = static_cast<short>(HIWORD(static_cast<uint32_t>(record.lParam)));
            if (manager)
                manager->MapMousePoint(x, y);
            lastInputTime = lastTimerTick;
            // The move goes first, so the manager knows the position before it receives a press or
            // release at it.
            if (manager)
                manager->MouseMove(x, y);
            if (!mouseInWindow) {
                mouseInWindow = 1;
                ApplyCursor();
            }
            // Capture is let go only when no other button is still held.
            const int held = manager ? manager->pressedButtons : 0;
            switch (record.message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDOWN:
                // Capture brings the release to this window even if the pointer has left it by
                // then.
                SetCapture(record.window);
                if (manager)
                    manager->MouseDown(x, y, ClickCode(record.message));
                break;
            case WM_LBUTTONUP:
                if ((held & ~1) == 0)
                    ReleaseCapture();
                if (manager)
                    manager->MouseUp(x, y, 1);
                break;
            case WM_RBUTTONUP:
                if ((held & ~2) == 0)
                    ReleaseCapture();
                if (manager)
                    manager->MouseUp(x, y, -1);
                break;
            case WM_MBUTTONUP:
                if ((held & ~4) == 0)
                    ReleaseCapture();
                if (manager)
                    manager->MouseUp(x, y, 0);
                break;
            default:
                break;
            }
        }
        break;
    }

    // WM_CLOSE has no case above and falls through the switch to here.
    if (record.message == WM_CLOSE && (record.window == mainWindow || record.window == invisibleWindow))
        Shutdown();
    return !messageQueue.empty();
}

void ZarnAppBase::ClearKeyDownTable()
{
    if (widgetManager)
        std::fill(std::begin(widgetManager->keyDown), std::end(widgetManager->keyDown), uint8_t{0});
}

// Runs when WM_CLOSE arrives, ahead of the queued close; this implementation does nothing.
void ZarnAppBase::CloseRequestHook() {}

// Return and space are swallowed as WM_SYSCHAR, so Alt+Enter does not beep and Alt+Space does not
// open the system menu.
bool ZarnAppBase::IsSysCharHandled(int key)
{
    // tolower is defined only for unsigned char values and EOF, hence the range test.
    const int lower = key >= 0 && key <= 255 ? std::tolower(key) : key;
    return lower == 13 || lower == 32;
}

// Offers the text as CF_TEXT and as CF_UNICODETEXT, each in its own movable block as the clipboard
// requires. A block handed over successfully belongs to the system and must not be freed here; one
// that cannot be locked is still ours and is freed.
void ZarnAppBase::CopyToClipboard(const std::string& text)
{
    if (!OpenClipboard(mainWindow))
        return;
    EmptyClipboard();

    if (HGLOBAL narrow = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1)) {
        if (void* bytes = GlobalLock(narrow)) {
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            GlobalUnlock(narrow);
            SetClipboardData(CF_TEXT, narrow);
        } else {
            GlobalFree(narrow);
        }
    }

    const int length = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX - 1));
    // The first call only measures. A zero length is an error for MultiByteToWideChar, so empty
    // text skips it and yields a block holding just the terminator.
    const int wideLength =
        length > 0 ? MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), length, nullptr, 0) : 0;
    if (HGLOBAL wide = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (static_cast<size_t>(wideLength) + 1) * sizeof(WCHAR))) {
        if (WCHAR* chars = static_cast<WCHAR*>(GlobalLock(wide))) {
            const int written =
                wideLength > 0 ? MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), length, chars, wideLength) : 0;
            // With an explicit length the conversion writes no terminator, so it is added after
            // the characters actually written.
            chars[std::max(written, 0)] = 0;
            GlobalUnlock(wide);
            SetClipboardData(CF_UNICODETEXT, wide);
        } else {
            GlobalFree(wide);
        }
    }
    CloseClipboard();
}

// Returns an empty string when the clipboard cannot be opened or holds no text. The handle stays
// the clipboard's property, so the text is copied out before closing and the block is unlocked but
// not freed.
std::string ZarnAppBase::GetClipboard()
{
    std::string result;
    if (!OpenClipboard(mainWindow))
        return result;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            // A block without its terminator is read only as far as it goes.
            result.assign(bytes, strnlen(bytes, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}
