/*
 * Keeps a table of window records and maps Win32 window calls onto it and onto SDL windows. A call
 * finds its record under the table's lock, changes it and copies out what it needs, then releases
 * the lock before it calls SDL or sends a message, because a std::mutex is not recursive and a
 * window procedure may call back in here. Records hold the client area's position, while callers
 * place windows by their outer frame, so insets convert between the two. A class must be
 * registered before its windows are created.
 */
#include "platform/win32/Window.h"
#include "platform/win32/Errors.h"
#include "platform/win32/EventPump.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Time.h"
#include "platform/win32/Utf8.h"
#include "platform/win32/Video.h"
#include "platform/win32/WindowTable.h"

#include <SDL.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L

using platform::WindowRecord;
using platform::Windows;

namespace {

// Folds a class name to its key in the class table, which makes names case-insensitive. Null
// becomes the empty key, which RegisterClassW refuses to store, so looking it up finds nothing.
std::wstring LowerName(LPCWSTR name)
{
    std::wstring out = name ? name : L"";
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a popup with
// only a border still counts as full screen.
bool IsFullScreenStyle(DWORD style) { return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION; }
// One of the bits is enough. A style with none of them gets a record that is sent messages but has
// nothing on screen.
bool HasSDLWindow(DWORD style) { return (style & (WS_POPUP | WS_CAPTION)) != 0; }

// Kept at 64 bits, so timer due times do not wrap the way GetTickCount does.
uint64_t NowMs() { return platform::ClockNowNs() / 1000000ull; }

// Caller holds the lock.
RECT OuterRect(const WindowRecord& record)
{
    // The corner comes from border, the decoration as far as it is known, and the size from frame,
    // the insets the style implies. SetOuterGeometry uses the same pair, so setting a rectangle
    // read here changes nothing.
    int left = record.clientX - record.border.left;
    int top = record.clientY - record.border.top;
    return RECT{left, top, left + record.frame.left + record.clientWidth + record.frame.right,
                top + record.frame.top + record.clientHeight + record.frame.bottom};
}

// The position to hand SDL for an outer position. On a desktop SDL places a window that is
// not on screen by its frame (the window manager adds its decoration inside that corner),
// and a shown one by its client area. Caller holds the lock.
SDL_Point SDLPosition(const WindowRecord& record, int outerX, int outerY)
{
    // With a border of 4 left and 30 top, outer 100, 100 stays 100, 100 for a desktop window not
    // yet shown, and becomes 104, 130 once it is visible with a measured border. Without a desktop
    // it is 104, 130 from the start.
    if (record.desktop && !(record.visible && record.borderKnown))
        return SDL_Point{outerX, outerY};
    return SDL_Point{outerX + record.border.left, outerY + record.border.top};
}

// Each coordinate is cut to 16 bits, x in the low word: 640 and 480 pack to 0x01E00280. A negative
// one such as -5 becomes 0xFFFB, so the receiver has to read the words as signed.
LPARAM PackPoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Moves and sizes the window by its outer frame; sends WM_MOVE and WM_SIZE for what changed.
void SetOuterGeometry(HWND window, int x, int y, int width, int height, bool move, bool size)
{
    SDL_Window* sdl = nullptr;
    bool moved = false;
    bool resized = false;
    SDL_Point position = {0, 0};
    int clientX, clientY, clientWidth, clientHeight;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record || record->fullScreen)
            return; // a full-screen window keeps covering the desktop
        // Outer to client: with insets of 4 on the left and right, x 100 and width 640 become
        // client x 104 and width 632. A size smaller than the frame ends at 0 instead of going
        // negative.
        int newX = x + record->border.left;
        int newY = y + record->border.top;
        int newWidth = std::max(0, width - record->frame.left - record->frame.right);
        int newHeight = std::max(0, height - record->frame.top - record->frame.bottom);
        // Only a real difference counts. Repeating the same geometry makes no SDL call and sends
        // no message, so a WM_SIZE handler that sets the size it already has does not loop.
        if (move && (record->clientX != newX || record->clientY != newY)) {
            record->clientX = newX;
            record->clientY = newY;
            position = SDLPosition(*record, x, y);
            moved = true;
        }
        if (size && (record->clientWidth != newWidth || record->clientHeight != newHeight)) {
            record->clientWidth = newWidth;
            record->clientHeight = newHeight;
            resized = true;
        }
        sdl = record->sdl;
        // Copied out, because the record may be changed or gone once the lock is released.
        clientX = record->clientX;
        clientY = record->clientY;
        clientWidth = record->clientWidth;
        clientHeight = record->clientHeight;
    }
    if (sdl && moved)
        SDL_SetWindowPosition(sdl, position.x, position.y);
    // SDL is given at least 1 x 1, while the record and WM_SIZE keep a true 0.
    if (sdl && resized)
        SDL_SetWindowSize(sdl, std::max(1, clientWidth), std::max(1, clientHeight));
    // The messages come after the record is updated, so a handler that calls GetClientRect or
    // ClientToScreen sees the new geometry.
    if (moved)
        platform::SendToWindow(window, WM_MOVE, 0, PackPoint(clientX, clientY));
    if (resized)
        platform::SendToWindow(window, WM_SIZE, SIZE_RESTORED, PackPoint(clientWidth, clientHeight));
}

// The first time a window goes on screen of a desktop, the window manager places it where it
// was created: a move made while it was hidden is made again, now by the real frame.
void PlaceAfterFirstShow(HWND window)
{
    SDL_Window* sdl = nullptr;
    RECT outer;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record || !record->sdl || record->mapped)
            return;
        // Set ahead of the early return below, so placement is considered once per window, at its
        // first show, even when nothing needs to be moved.
        record->mapped = true;
        if (!record->desktop || record->fullScreen)
            return;
        sdl = record->sdl;
        // Taken while the assumed border is still in the record, which gives the outer position
        // the caller asked for. Computed after the real border is stored, it would be off by the
        // difference.
        outer = OuterRect(*record);
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    // A nonzero result means SDL cannot tell the decoration's size; the assumed border then stays
    // in use.
    const bool known = SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) == 0;
    SDL_Point position = {outer.left, outer.top};
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        // Looked up again, since the window may have been destroyed while the lock was free.
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record)
            return;
        if (known) {
            record->border = RECT{left, top, right, bottom};
            record->borderKnown = true;
        }
        // Has to follow the border update: once the border is known, SDLPosition switches from the
        // outer corner to the client corner.
        position = SDLPosition(*record, outer.left, outer.top);
        // Keeps the outer corner where it was: with outer x 100 and a left border corrected from 4
        // to 1, client x goes from 104 to 101.
        record->clientX = outer.left + record->border.left;
        record->clientY = outer.top + record->border.top;
    }
    SDL_SetWindowPosition(sdl, position.x, position.y);
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Shared ownership: a window keeps its class alive after UnregisterClassW has taken it out of
    // the table.
    auto entry = std::make_shared<platform::WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->style = windowClass->style;
    entry->proc = windowClass->lpfnWndProc;
    std::lock_guard<std::mutex> lock(Windows().mutex);
    auto& classes = Windows().classes;
    std::wstring key = LowerName(windowClass->lpszClassName);
    if (classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    classes[key] = entry;
    // Never 0, which would mean failure; the first class gets 0xC001. CreateWindowExW finds
    // classes by name, not by this value.
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    if (!className || !Windows().classes.erase(LowerName(className))) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (style & WS_CHILD) {
        // Child windows (the screensaver preview) do not exist here.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<const platform::WindowClass> windowClass;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        auto it = Windows().classes.find(LowerName(className));
        if (it != Windows().classes.end())
            windowClass = it->second;
    }
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }

    WindowRecord record;
    record.windowClass = windowClass;
    record.style = style;
    record.exStyle = exStyle;
    record.title = title ? title : L"";
    record.fullScreen = IsFullScreenStyle(style);
    record.frame = platform::FrameInsets(style);
    // The style's insets serve as the border until PlaceAfterFirstShow can measure the real one.
    record.border = record.frame;
    record.clientX = x + record.border.left;
    record.clientY = y + record.border.top;
    record.clientWidth = std::max(0, width - record.frame.left - record.frame.right);
    record.clientHeight = std::max(0, height - record.frame.top - record.frame.bottom);

    if (HasSDLWindow(style)) {
        // A visible window needs a display: without one it fails instead of running unseen.
        if (!platform::EnsureVideo()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Created hidden, so the procedure handles WM_CREATE, WM_SIZE and WM_MOVE before anything
        // appears; ShowWindow puts it on screen.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (record.fullScreen) {
            platform::DisplayInfo display = platform::GetDisplayInfo();
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
            record.clientX = 0;
            record.clientY = 0;
            record.clientWidth = display.width;
            record.clientHeight = display.height;
        }
        // Filled in before the position is computed, because SDLPosition reads it.
        record.desktop = platform::HasDisplay();
        SDL_Point position = record.fullScreen ? SDL_Point{0, 0} : SDLPosition(record, x, y);
        std::string utf8 = platform::WideToUtf8(record.title);
        record.sdl = SDL_CreateWindow(utf8.c_str(), position.x, position.y, std::max(1, record.clientWidth),
                                      std::max(1, record.clientHeight), flags);
        if (!record.sdl) {
            SDL_Log("CreateWindowExW: %s", SDL_GetError());
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        record.sdlId = SDL_GetWindowID(record.sdl);
        if (record.fullScreen) {
            int w = 0;
            int h = 0;
            // The size SDL really gave the window replaces the one taken from the display
            // information, unless it reads back as zero.
            SDL_GetWindowSize(record.sdl, &w, &h);
            if (w > 0 && h > 0) {
                record.clientWidth = w;
                record.clientHeight = h;
            }
        }
        platform::InstallSessionEndHandler();
    }

    HWND handle;
    {
        // The record must be in the table before WM_CREATE is sent, since the handler may already
        // use its handle. The local record is moved from here, so the code below looks it up
        // again.
        std::lock_guard<std::mutex> lock(Windows().mutex);
        handle = reinterpret_cast<HWND>(Windows().nextHandle);
        Windows().nextHandle += 4;
        record.handle = handle;
        Windows().windows[reinterpret_cast<uintptr_t>(handle)] = std::move(record);
    }

    CREATESTRUCTW create = {};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = title;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    // A procedure refuses the window by returning -1. The error is set after DestroyWindow,
    // because that call and its WM_DESTROY handler may set another one.
    if (platform::SendToWindow(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int clientX, clientY, clientWidth, clientHeight;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* created = platform::FindWindowRecord(handle);
        if (!created)
            return nullptr; // destroyed by its own WM_CREATE
        // Read back from the table, as the WM_CREATE handler may have moved or resized the window.
        clientX = created->clientX;
        clientY = created->clientY;
        clientWidth = created->clientWidth;
        clientHeight = created->clientHeight;
    }
    // Sent although nothing has changed, so the procedure learns its client area before the window
    // is shown.
    platform::SendToWindow(handle, WM_SIZE, SIZE_RESTORED, PackPoint(clientWidth, clientHeight));
    platform::SendToWindow(handle, WM_MOVE, 0, PackPoint(clientX, clientY));
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

BOOL DestroyWindow(HWND window)
{
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (record->destroying)
            return TRUE; // called again from inside its WM_DESTROY
        // The record stays in the table while WM_DESTROY is handled, so the handler can still
        // reach its user data and size. The flag stops a nested call from sending the message
        // again.
        record->destroying = true;
    }
    platform::SendToWindow(window, WM_DESTROY, 0, 0);
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        platform::WindowSystem& system = Windows();
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record)
            return TRUE;
        // Copied first, because the erase below destroys the record.
        sdl = record->sdl;
        system.windows.erase(reinterpret_cast<uintptr_t>(window));
        // References to the window are cleared along with it, so GetActiveWindow, SetFocus and
        // SetCapture do not hand out a dead handle.
        if (system.active == window)
            system.active = nullptr;
        if (system.focus == window)
            system.focus = nullptr;
        if (system.capture == window)
            system.capture = nullptr;
        if (system.mouseOver == window)
            system.mouseOver = nullptr;
    }
    platform::DropQueuedMessages(window);
    // The SDL window goes last, when no record points to it any more.
    if (sdl)
        SDL_DestroyWindow(sdl);
    return TRUE;
}

// Works in two steps: the record takes the new state under the lock, then SDL and the window
// procedure are told without it. The old state decides whether a WM_SIZE is due. The result says
// whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND window, int command)
{
    SDL_Window* sdl = nullptr;
    bool wasVisible = false;
    bool wasMinimized = false;
    bool wasMaximized = false;
    int width = 0;
    int height = 0;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        sdl = record->sdl;
        wasVisible = record->visible;
        wasMinimized = record->minimized;
        wasMaximized = record->maximized;
        width = record->clientWidth;
        height = record->clientHeight;
        // The visible flag has to be set here, before PlaceAfterFirstShow runs, because
        // SDLPosition checks it to choose between the outer and the client corner.
        switch (command) {
        case SW_HIDE:
            record->visible = false;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            record->visible = true;
            record->minimized = true;
            break;
        case SW_MAXIMIZE:
            record->visible = true;
            record->minimized = false;
            record->maximized = true;
            break;
        case SW_SHOWNORMAL:
        case SW_SHOWNOACTIVATE:
        case SW_RESTORE:
            record->visible = true;
            record->minimized = false;
            record->maximized = false;
            record->needsPaint = true;
            break;
        default: // SW_SHOW and the rest: shown as it is
            record->visible = true;
            record->needsPaint = true;
            break;
        }
    }

    switch (command) {
    case SW_HIDE:
        if (sdl)
            SDL_HideWindow(sdl);
        {
            std::unique_lock<std::mutex> lock(Windows().mutex);
            // Activation is given up only if this window holds it; hiding a background window
            // leaves the active one alone.
            bool wasActive = Windows().active == window;
            lock.unlock();
            if (wasActive)
                platform::SetActiveWindow(nullptr, false);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (sdl) {
            // Shown before it is minimized, so that a window whose first command is to minimize
            // still gets its border measured and its position set.
            SDL_ShowWindow(sdl);
            PlaceAfterFirstShow(window);
            SDL_MinimizeWindow(sdl);
        }
        if (!wasMinimized)
            platform::SendToWindow(window, WM_SIZE, SIZE_MINIMIZED, 0);
        {
            // Minimizing hands the activation to another program.
            std::unique_lock<std::mutex> lock(Windows().mutex);
            bool wasActive = Windows().active == window;
            lock.unlock();
            if (wasActive)
                platform::SetActiveWindow(nullptr, false);
        }
        break;
    case SW_MAXIMIZE:
        if (sdl) {
            SDL_ShowWindow(sdl);
            PlaceAfterFirstShow(window);
            SDL_MaximizeWindow(sdl);
        }
        if (!wasMaximized)
            platform::SendToWindow(window, WM_SIZE, SIZE_MAXIMIZED, PackPoint(width, height));
        if (sdl)
            platform::SetActiveWindow(window, false);
        break;
    default: {
        // SW_SHOW is not among these: it leaves a minimized or maximized window in that state and
        // sends no WM_SIZE.
        bool restore = command == SW_SHOWNORMAL || command == SW_SHOWNOACTIVATE || command == SW_RESTORE;
        if (sdl) {
            SDL_ShowWindow(sdl);
            PlaceAfterFirstShow(window);
            if (restore && (wasMinimized || wasMaximized))
                SDL_RestoreWindow(sdl);
        }
        if (restore && (wasMinimized || wasMaximized))
            platform::SendToWindow(window, WM_SIZE, SIZE_RESTORED, PackPoint(width, height));
        // SW_SHOWNOACTIVATE shows the window and leaves the activation as it is. A window without
        // an SDL window is not activated here either.
        if (sdl && command != SW_SHOWNOACTIVATE)
            platform::SetActiveWindow(window, false);
        break;
    }
    }
    return wasVisible ? TRUE : FALSE;
}

HWND SetFocus(HWND window)
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    // Only the table changes; no focus message is sent from here, and null clears the focus. A
    // null result means either an unknown window or that nothing had the focus before.
    HWND previous = Windows().focus;
    if (window && !platform::FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Windows().focus = window;
    return previous;
}

BOOL SetForegroundWindow(HWND window)
{
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record || !record->sdl)
            return FALSE;
        // A hidden window is not raised, but it is still passed to SetActiveWindow below.
        if (record->visible)
            sdl = record->sdl;
    }
    if (sdl)
        SDL_RaiseWindow(sdl);
    platform::SetActiveWindow(window, false);
    return TRUE;
}

HWND GetActiveWindow()
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    return Windows().active;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    if (!placement)
        return FALSE;
    std::lock_guard<std::mutex> lock(Windows().mutex);
    WindowRecord* record = platform::FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    placement->flags = 0;
    // Minimized is tested first, because SW_MINIMIZE leaves the maximized flag set and both can be
    // true at once.
    placement->showCmd = record->minimized ? SW_SHOWMINIMIZED : record->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = OuterRect(*record);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (repaint)
            record->needsPaint = true;
    }
    // Called with the lock released, because it takes the same lock. It leaves a full-screen
    // window where it is, and the result is TRUE even then.
    SetOuterGeometry(window, x, y, width, height, true, true);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!(flags & SWP_NOREDRAW))
            record->needsPaint = true;
    }
    // The geometry is set before the window is shown, so a hidden window already has its new place
    // in the record when PlaceAfterFirstShow reads it. The stacking argument has no effect.
    SetOuterGeometry(window, x, y, width, height, !(flags & SWP_NOMOVE), !(flags & SWP_NOSIZE));
    // Hiding wins when both flags are given.
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    else if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL)
{
    if (!rect)
        return FALSE;
    // Undoes the subtraction in CreateWindowExW. With insets of 4, 30, 4 and 4, a client of 0, 0,
    // 640, 480 grows to -4, -30, 644, 484; a window created with that 648 x 514 size has a 640 x
    // 480 client area again.
    RECT frame = platform::FrameInsets(style);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!rect)
        return FALSE;
    std::lock_guard<std::mutex> lock(Windows().mutex);
    WindowRecord* record = platform::FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, record->clientWidth, record->clientHeight};
    return TRUE;
}

namespace {
// The client area's origin on the screen; false for an unknown window.
bool ClientOrigin(HWND window, POINT* origin)
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    WindowRecord* record = platform::FindWindowRecord(window);
    if (!record)
        return false;
    *origin = POINT{record->clientX, record->clientY};
    return true;
}
} // namespace

BOOL ClientToScreen(HWND window, POINT* point)
{
    POINT origin;
    if (!point || !ClientOrigin(window, &origin))
        return FALSE;
    // With the client origin at 104, 130, the client point 10, 20 becomes 114, 150; ScreenToClient
    // subtracts the same origin.
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    POINT origin;
    if (!point || !ClientOrigin(window, &origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> lock(Windows().mutex);
    // Reads the position stored in the table and does not ask SDL, so it is as recent as the last
    // update made there.
    point->x = Windows().mouseX;
    point->y = Windows().mouseY;
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    // Asked before the table is locked, because HasDisplay takes a mutex of its own; this way the
    // two are not held together here.
    bool display = platform::HasDisplay();
    std::lock_guard<std::mutex> lock(Windows().mutex);
    platform::WindowSystem& system = Windows();
    for (auto& entry : system.windows) {
        WindowRecord& record = entry.second;
        if (!record.sdl || !record.visible || record.minimized)
            continue;
        // The right and bottom edges lie outside: a client area at x 100 that is 50 wide covers
        // 100 to 149.
        bool inside = point.x >= record.clientX && point.x < record.clientX + record.clientWidth &&
                      point.y >= record.clientY && point.y < record.clientY + record.clientHeight;
        // On a desktop another program's window may cover ours: only the window the mouse is
        // over (as the pump saw it) answers.
        if (inside && (!display || system.mouseOver == record.handle))
            return record.handle;
    }
    return nullptr;
}

HWND SetCapture(HWND window)
{
    HWND previous;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        if (!platform::FindWindowRecord(window))
            return nullptr;
        previous = Windows().capture;
        Windows().capture = window;
    }
    // The capture is recorded in the table in any case; SDL is told only when its video is
    // running, and this call does not start it.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_TRUE); // unsupported under the dummy driver; the pump copes
    return previous;
}

BOOL ReleaseCapture()
{
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        // Cleared whichever window held the capture.
        Windows().capture = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    return TRUE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC callback)
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    WindowRecord* record = platform::FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The platform's limits: at least 10 ms, at most about 24.8 days.
    elapse = std::clamp<UINT>(elapse, 10u, 0x7FFFFFFFu);
    platform::WindowTimer timer;
    timer.id = id;
    timer.period = elapse;
    // At a clock of 5000 ms, an elapse of 0 has been raised to 10 and the timer falls due at 5010.
    timer.dueMs = NowMs() + elapse;
    timer.callback = callback;
    auto& timers = record->timers;
    // A timer with the same id is replaced whole: setting it again restarts the period and swaps
    // the callback instead of adding a second timer.
    auto it = std::find_if(timers.begin(), timers.end(), [id](const platform::WindowTimer& t) { return t.id == id; });
    if (it != timers.end())
        *it = timer;
    else
        timers.push_back(timer);
    // 0 is the failure result, so a timer set with id 0 reports 1.
    return id != 0 ? id : 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    RECT client = {0, 0, 0, 0};
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        WindowRecord* record = platform::FindWindowRecord(window);
        if (!record)
            return nullptr;
        // Cleared before the caller draws, so a repaint requested during painting is not lost.
        record->needsPaint = false;
        client = RECT{0, 0, record->clientWidth, record->clientHeight};
    }
    HDC dc = GetDC(window);
    if (paint) {
        *paint = PAINTSTRUCT{};
        paint->hdc = dc;
        // The whole client area, since the record holds only a flag and no smaller dirty region.
        paint->rcPaint = client;
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    // Gives back the context that BeginPaint got from GetDC, so the two calls must be paired.
    if (paint && paint->hdc)
        ReleaseDC(window, paint->hdc);
    return TRUE;
}

namespace {
// The window's user-data slot, the one index the system uses; null (with the error set) else.
// Caller holds the lock.
LONG_PTR* UserDataSlot(HWND window, int index)
{
    WindowRecord* record = platform::FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (index != GWLP_USERDATA) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    // Points into the record, so it is valid only while the caller keeps the lock; destroying the
    // window would leave it dangling.
    return &record->userData;
}
} // namespace

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    LONG_PTR* slot = UserDataSlot(window, index);
    if (!slot)
        return 0;
    // A result of 0 can be the old value as well as a failure; only the last error tells them
    // apart.
    LONG_PTR previous = *slot;
    *slot = value;
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    LONG_PTR* slot = UserDataSlot(window, index);
    return slot ? *slot : 0;
}

// The value is a number and not text, so the narrow forms need no conversion and share the wide
// ones.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) { return SetWindowLongPtrW(window, index, value); }
LONG_PTR GetWindowLongPtrA(HWND window, int index) { return GetWindowLongPtrW(window, index); }

// No caret is kept or drawn; the calls report success so that callers carry on.
BOOL CreateCaret(HWND, HBITMAP, int, int) { return TRUE; }
BOOL SetCaretPos(int, int) { return TRUE; }
BOOL ShowCaret(HWND) { return TRUE; }
BOOL HideCaret(HWND) { return TRUE; }
BOOL DestroyCaret() { return TRUE; }
