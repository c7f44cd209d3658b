#include "platform/win32/EventPump.h"

#include "platform/d3d9/PresentService.h"
#include "platform/win32/DisplayGuard.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Mutex.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Video.h"
#include "platform/win32/WindowTable.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <mutex>

using platform::WindowRecord;
using platform::Windows;

namespace {

std::atomic<bool> gSessionEnding{false};
// The pump has turned an end signal into the session's end: the program is on its way out.
std::atomic<bool> gSessionEndTaken{false};
std::atomic<bool> gExposed{false}; // a window was exposed since the last pump

// Milliseconds between two reads of the display's connection.
constexpr Uint32 kDisplayReadInterval = 2;

// A terminal's Ctrl+C, a closed terminal and a polite kill all end the session, settings
// saved. Another one after the first ends the process at once: the program no longer
// answers, or is too slow to go.
void OnTerminate(int sig)
{
    if (gSessionEndTaken.load() || gSessionEnding.exchange(true)) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    // A box on screen holds the main thread, and the end with it, until someone answers it.
    platform::CloseMessageBoxes();
}

// The modifier state of the last key event (text input events carry none).
SDL_Keymod gMods = KMOD_NONE;

LPARAM PackPoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Alt for the system keys is the left Alt: the right one is AltGr on many layouts and types
// characters, as it does on the platform (which reports it as Ctrl+Alt).
bool AltHeld(SDL_Keymod mods) { return (mods & KMOD_LALT) && !(mods & KMOD_CTRL); }

WPARAM MouseKeys(unsigned buttons)
{
    WPARAM keys = buttons;
    if (gMods & KMOD_SHIFT)
        keys |= MK_SHIFT;
    if (gMods & KMOD_CTRL)
        keys |= MK_CONTROL;
    return keys;
}

unsigned ButtonBit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

UINT ButtonMessage(unsigned bit, bool down, bool doubleClick)
{
    UINT base = bit == MK_LBUTTON ? WM_LBUTTONDOWN : bit == MK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    if (!down)
        return base + 1;
    return doubleClick ? base + 2 : base;
}

// The window a mouse event goes to (the capture window while there is one) and the point in
// its client coordinates. Caller holds the lock.
struct MouseTarget {
    HWND window = nullptr;
    int x = 0;
    int y = 0;
};

MouseTarget TargetFor(uint32_t windowId, int x, int y)
{
    platform::WindowSystem& system = Windows();
    MouseTarget target;
    HWND source = platform::WindowFromSDLId(windowId);
    WindowRecord* from = platform::FindWindowRecord(source);
    int screenX = from ? from->clientX + x : system.mouseX;
    int screenY = from ? from->clientY + y : system.mouseY;
    system.mouseX = screenX;
    system.mouseY = screenY;
    HWND window = system.capture ? system.capture : source;
    WindowRecord* to = platform::FindWindowRecord(window);
    if (!to)
        return target;
    target.window = window;
    target.x = screenX - to->clientX;
    target.y = screenY - to->clientY;
    if (from) {
        bool inside = x >= 0 && y >= 0 && x < from->clientWidth && y < from->clientHeight;
        system.mouseOver = inside ? source : nullptr;
    }
    return target;
}

void PostToAllTopLevel(UINT message, WPARAM wParam, LPARAM lParam)
{
    platform::BroadcastLocally(message, wParam, lParam);
}

LPARAM KeyLParam(const SDL_KeyboardEvent& key, bool down, bool alt)
{
    LPARAM l = 1 | ((static_cast<LPARAM>(key.keysym.scancode) & 0xFF) << 16);
    if (alt)
        l |= 1 << 29;
    if (!down)
        l |= (1 << 30) | (1u << 31);
    else if (key.repeat)
        l |= 1 << 30;
    return static_cast<LPARAM>(static_cast<DWORD>(l));
}

// The character the platform's TranslateMessage gives for keys SDL's text input leaves out:
// control characters, and every character while Alt is held (WM_SYSCHAR). 0 for none.
UINT ControlCharacter(SDL_Keycode sym, SDL_Keymod mods, bool alt)
{
    bool shift = (mods & KMOD_SHIFT) != 0;
    bool ctrl = (mods & KMOD_CTRL) != 0;
    switch (sym) {
    case SDLK_BACKSPACE:
        return ctrl ? 0x7F : 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return ctrl ? 10 : 13;
    case SDLK_ESCAPE:
        return 27;
    default:
        break;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) {
        if (ctrl && !(mods & KMOD_ALT))
            return static_cast<UINT>(sym - SDLK_a + 1);
        if (alt)
            return static_cast<UINT>(shift ? sym - SDLK_a + 'A' : sym);
        return 0;
    }
    if (alt && sym >= 0x20 && sym < 0x7F)
        return static_cast<UINT>(sym);
    return 0;
}

void TranslateKey(const SDL_KeyboardEvent& key, bool down)
{
    gMods = static_cast<SDL_Keymod>(key.keysym.mod);
    HWND window;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        window = platform::WindowFromSDLId(key.windowID);
        if (!window)
            window = Windows().focus ? Windows().focus : Windows().active;
    }
    if (!window)
        return;
    platform::NoteUserInput();
    SDL_Keymod mods = static_cast<SDL_Keymod>(key.keysym.mod);
    // Pressing the left Alt itself is a system key too; its release comes without the flag.
    bool alt = AltHeld(mods) || (key.keysym.sym == SDLK_LALT && !(mods & KMOD_CTRL));
    UINT vk = platform::VirtualKeyFromSDL(key.keysym.sym);
    if (vk) {
        UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        platform::QueueMessage(window, message, vk, KeyLParam(key, down, alt));
    }
    if (!down)
        return;
    UINT ch = ControlCharacter(key.keysym.sym, mods, AltHeld(mods));
    if (ch)
        platform::QueueMessage(window, AltHeld(mods) ? WM_SYSCHAR : WM_CHAR, ch, KeyLParam(key, true, AltHeld(mods)));
}

void TranslateText(const SDL_TextInputEvent& text)
{
    // With Alt held the key press already gave WM_SYSCHAR.
    if (AltHeld(gMods))
        return;
    HWND window;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        window = platform::WindowFromSDLId(text.windowID);
        if (!window)
            window = Windows().focus ? Windows().focus : Windows().active;
    }
    if (!window)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(text.text);
    size_t length = strnlen(text.text, sizeof(text.text));
    size_t i = 0;
    while (i < length) {
        uint32_t c = p[i];
        size_t n = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && n == 0) {
            ++i;
            continue; // a stray continuation byte
        }
        c &= n == 0 ? 0x7F : n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07;
        bool ok = i + n < length;
        for (size_t k = 1; ok && k <= n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        i += ok ? n + 1 : 1;
        if (ok && c >= 0x20 && c != 0x7F)
            platform::QueueMessage(window, WM_CHAR, c, 1);
    }
}

void TranslateButton(const SDL_MouseButtonEvent& button, bool down)
{
    unsigned bit = ButtonBit(button.button);
    if (!bit)
        return;
    MouseTarget target;
    unsigned buttons;
    bool doubleClick = false;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        target = TargetFor(button.windowID, button.x, button.y);
        if (down)
            Windows().buttons |= bit;
        else
            Windows().buttons &= ~bit;
        buttons = Windows().buttons;
        if (down && target.window) {
            WindowRecord* record = platform::FindWindowRecord(target.window);
            // The double-click message replaces every second press of a run.
            doubleClick = record && (record->windowClass->style & CS_DBLCLKS) && button.clicks >= 2 &&
                          button.clicks % 2 == 0;
        }
    }
    if (!target.window)
        return;
    platform::NoteUserInput();
    platform::QueueMessage(target.window, ButtonMessage(bit, down, doubleClick), MouseKeys(buttons),
                           PackPoint(target.x, target.y));
}

void TranslateMotion(const SDL_MouseMotionEvent& motion)
{
    MouseTarget target;
    unsigned buttons;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        target = TargetFor(motion.windowID, motion.x, motion.y);
        buttons = Windows().buttons;
    }
    if (!target.window)
        return;
    platform::NoteUserInput();
    platform::QueueMessage(target.window, WM_MOUSEMOVE, MouseKeys(buttons), PackPoint(target.x, target.y));
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel)
{
    HWND window;
    int x, y;
    unsigned buttons;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        HWND source = platform::WindowFromSDLId(wheel.windowID);
        window = Windows().capture ? Windows().capture : source;
        x = Windows().mouseX;
        y = Windows().mouseY;
        buttons = Windows().buttons;
    }
    if (!window)
        return;
    float amount = wheel.preciseY != 0.0f ? wheel.preciseY : static_cast<float>(wheel.y);
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        amount = -amount;
    int delta = static_cast<int>(std::lround(amount * WHEEL_DELTA));
    if (delta == 0)
        return;
    delta = std::clamp(delta, -32768, 32767);
    platform::NoteUserInput();
    // The wheel's lParam holds screen coordinates, as on the platform.
    platform::QueueMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(buttons), static_cast<WORD>(delta)),
                           PackPoint(x, y));
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    HWND window;
    std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> posts;
    bool activate = false;
    bool deactivate = false;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        window = platform::WindowFromSDLId(event.windowID);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record)
            return;
        auto post = [&](UINT message, WPARAM w, LPARAM l) { posts.push_back({message, {w, l}}); };
        auto restoreIfShown = [&] {
            // Some desktops restore a window without saying so; being shown and focused is enough.
            if (record->minimized && record->sdl && !(SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_MINIMIZED)) {
                record->minimized = false;
                record->needsPaint = true;
                post(WM_SIZE, SIZE_RESTORED, PackPoint(record->clientWidth, record->clientHeight));
            }
        };
        switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            gExposed = true;
            [[fallthrough]];
        case SDL_WINDOWEVENT_SHOWN:
            record->needsPaint = true;
            restoreIfShown();
            break;
        case SDL_WINDOWEVENT_MOVED:
            // On a desktop the decoration is known once the window is on screen: it places the
            // outer frame from then on. A hidden or minimized window's moves are not its own.
            if (!record->visible || record->minimized || record->fullScreen)
                break;
            if (record->desktop) {
                int top = 0, left = 0, bottom = 0, right = 0;
                if (SDL_GetWindowBordersSize(record->sdl, &top, &left, &bottom, &right) == 0) {
                    record->border = RECT{left, top, right, bottom};
                    record->borderKnown = true;
                }
            }
            if (record->clientX != event.data1 || record->clientY != event.data2) {
                record->clientX = event.data1;
                record->clientY = event.data2;
                post(WM_MOVE, 0, PackPoint(event.data1, event.data2));
            }
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!record->minimized && (record->clientWidth != event.data1 || record->clientHeight != event.data2)) {
                record->clientWidth = event.data1;
                record->clientHeight = event.data2;
                record->needsPaint = true;
                post(WM_SIZE, record->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, PackPoint(event.data1, event.data2));
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!record->minimized) {
                record->minimized = true;
                post(WM_SIZE, SIZE_MINIMIZED, 0);
            }
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (!record->maximized || record->minimized) {
                record->maximized = true;
                record->minimized = false;
                post(WM_SIZE, SIZE_MAXIMIZED, PackPoint(record->clientWidth, record->clientHeight));
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (record->minimized || record->maximized) {
                record->minimized = false;
                record->maximized = false;
                record->needsPaint = true;
                post(WM_SIZE, SIZE_RESTORED, PackPoint(record->clientWidth, record->clientHeight));
            }
            break;
        case SDL_WINDOWEVENT_ENTER:
            Windows().mouseOver = window;
            post(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (Windows().mouseOver == window)
                Windows().mouseOver = nullptr;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            restoreIfShown();
            activate = Windows().active != window;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            deactivate = Windows().active == window;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            post(WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
    }
    for (auto& p : posts)
        platform::QueueMessage(window, p.first, p.second.first, p.second.second);
    if (activate)
        platform::SetActiveWindow(window, true);
    if (deactivate)
        platform::SetActiveWindow(nullptr, true);
}

// Buttons released where SDL could not see it (outside the window without a capture, or
// while another program took the mouse) get their release message all the same.
void ReleaseMissedButtons()
{
    if (!platform::HasDisplay())
        return;
    unsigned held;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        held = Windows().buttons;
    }
    if (!held)
        return;
    int x = 0;
    int y = 0;
    Uint32 state = SDL_GetGlobalMouseState(&x, &y);
    unsigned pressed = ((state & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0) | ((state & SDL_BUTTON_RMASK) ? MK_RBUTTON : 0) |
                       ((state & SDL_BUTTON_MMASK) ? MK_MBUTTON : 0);
    unsigned missed = held & ~pressed;
    for (unsigned bit : {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON}) {
        if (!(missed & bit))
            continue;
        HWND window;
        int cx, cy;
        unsigned buttons;
        {
            std::lock_guard<std::mutex> lock(Windows().mutex);
            platform::WindowSystem& system = Windows();
            system.buttons &= ~bit;
            system.mouseX = x;
            system.mouseY = y;
            window = system.capture ? system.capture : system.mouseOver;
            WindowRecord* record = platform::FindWindowRecord(window);
            if (!record)
                continue;
            cx = x - record->clientX;
            cy = y - record->clientY;
            buttons = system.buttons;
        }
        platform::QueueMessage(window, ButtonMessage(bit, false, false), MouseKeys(buttons), PackPoint(cx, cy));
    }
}

platform::PointerQuery gPointerQuery = nullptr;

bool ReadDesktopPointer(int* x, int* y)
{
    if (gPointerQuery)
        return gPointerQuery(x, y);
    if (!platform::HasDisplay())
        return false;
    SDL_GetGlobalMouseState(x, y);
    return true;
}

// Keeps the cursor position current while the mouse is outside every window of ours, for
// the callers of GetCursorPos on other threads. The desktop's reading can lag behind the
// events: the display server's global position may be refreshed only by relative motion and
// buttons, so after an absolute motion (a tablet, a touch screen, a virtual machine's pointer)
// it still gives the old place, and the painted cursor would stay there. Only a reading that
// moved since the last one is newer than the events.
void RefreshGlobalMouse()
{
    static Uint32 last = 0;
    static bool read = false;
    static int lastX = 0;
    static int lastY = 0;
    Uint32 now = SDL_GetTicks();
    if (now - last < 8)
        return;
    last = now;
    int x = 0;
    int y = 0;
    if (!ReadDesktopPointer(&x, &y))
        return;
    if (read && x == lastX && y == lastY)
        return;
    read = true;
    lastX = x;
    lastY = y;
    std::lock_guard<std::mutex> lock(Windows().mutex);
    Windows().mouseX = x;
    Windows().mouseY = y;
}

} // namespace

namespace platform {

void SetPointerQuery(PointerQuery query) { gPointerQuery = query; }

UINT VirtualKeyFromSDL(int32_t key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<UINT>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<UINT>(VK_F1 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<UINT>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

void TranslateEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text);
        break;
    case SDL_MOUSEMOTION:
        TranslateMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_DISPLAYEVENT: {
        RefreshDisplayInfo();
        DisplayInfo display = GetDisplayInfo();
        PostToAllTopLevel(WM_DISPLAYCHANGE, 32, PackPoint(display.width, display.height));
        break;
    }
    case SDL_SYSWMEVENT:
        platform::TranslateNativeEvent(event);
        break;
    case SDL_QUIT:
        // Only the session (or a signal) asks SDL to quit here: closing windows does not.
        PostToAllTopLevel(WM_ENDSESSION, TRUE, 0);
        break;
    default:
        break;
    }
}

void PumpEvents()
{
    // Reading the display's connection and the other starts' socket costs far more than a loop
    // step that finds nothing new, and the main loop asks several times a frame: with a display
    // they are read at most every couple of milliseconds. Events already in SDL's queue are
    // taken at every call.
    bool read = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        static Uint32 lastRead = 0;
        static bool readOnce = false;
        const Uint32 now = SDL_GetTicks();
        read = !readOnce || now - lastRead >= kDisplayReadInterval;
        if (read) {
            SDL_PumpEvents();
            lastRead = now;
            readOnce = true;
        }
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            TranslateEvent(event);
        ReleaseMissedButtons();
        RefreshGlobalMouse();
        // A frame the cursor thread presented reaches the window from here. Presents send only
        // what changed, so what an exposed window lost is sent again whole (outside the window
        // lock, which the presenter takes to find its window).
        if (gExposed.exchange(false))
            platform::d3d9::RepaintPresentedWindows();
        platform::d3d9::ServicePendingPresents();
    }
    if (gSessionEnding.exchange(false)) {
        gSessionEndTaken = true;
        PostToAllTopLevel(WM_ENDSESSION, TRUE, 0);
    }
    if (read)
        DeliverInstanceNotifications();
}

void ResetSessionEnd()
{
    gSessionEnding = false;
    gSessionEndTaken = false;
    ReopenMessageBoxes();
}

void InstallSessionEndHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_handler = OnTerminate;
        sigemptyset(&action.sa_mask);
        // SIGQUIT keeps its meaning: end at once with a core dump.
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &action, nullptr);
    });
}

} // namespace platform
