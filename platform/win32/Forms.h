#pragma once
// Win32 stand-in, plain dialog windows with the system's EDIT and BUTTON controls, for
// windows that must not depend on the program's own graphics (the crash windows). Each
// top-level window is an SDL window, kept above other windows, drawn into its own surface
// with the stand-in's fonts.
// The calls mirror Win32 and live in namespace forms, apart from the main window's:
// RegisterClassA, CreateWindowExA/W (a top-level window of a registered class, or a child
// "EDIT" or "BUTTON" control), AdjustWindowRect (the frame is the window manager's),
// ShowWindow, DestroyWindow, EnableWindow, SetFocus, Set/GetWindowTextA, SetTimer,
// CreateFontA/DeleteObject with WM_SETFONT through SendMessageA, GetMessageA,
// TranslateMessage, DispatchMessageA, PostMessageA and DefWindowProcA.
// Controls: multi-line or single-line edits (read-only or editable, with a vertical scroll
// bar that the wheel and clicks move, text wrapped at word ends), push buttons (default,
// disabled). A click on a button sends WM_COMMAND (id 0, BN_CLICKED) with the button as
// lParam to its parent; the close box sends WM_CLOSE. Timers post WM_TIMER to the window.
// Not provided: selection, clipboard keys, horizontal scrolling, menus, other classes, icons.
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif
#ifndef WM_SETFONT
#define WM_SETFONT 0x0030
#endif
#ifndef WS_VSCROLL
#define WS_VSCROLL 0x00200000u
#endif
#ifndef WS_DISABLED
#define WS_DISABLED 0x08000000u
#endif
#define ES_MULTILINE 0x0004u
#define ES_READONLY 0x0800u
#define BS_DEFPUSHBUTTON 0x0001u
#define BN_CLICKED 0

namespace forms {

typedef LRESULT (*FormProc)(HWND, UINT, WPARAM, LPARAM);

// False without a real display (no video, or a headless driver such as "dummy"); windows
// still work then, unseen, so tests can drive them.
bool DisplayAvailable();

bool RegisterClassA(const char* className, FormProc procedure);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* text, DWORD style, int x, int y, int width,
                     int height, HWND parent);
HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                     int width, int height, HWND parent);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL ShowWindow(HWND window, int command);
BOOL DestroyWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
HWND SetFocus(HWND window);
BOOL SetWindowTextA(HWND window, const char* text);
int GetWindowTextA(HWND window, char* buffer, int size);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds);
HFONT CreateFontA(int height, int weight, const char* face);
BOOL DeleteObject(HFONT font);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the next message of any form window; FALSE only when no form window is left.
BOOL GetMessageA(MSG* message);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// For tests: what a window holds, and a hook run whenever GetMessageA finds nothing to do.
struct ControlInfo {
    HWND handle;
    std::string className; // "EDIT" or "BUTTON"
    std::string text;
    DWORD style;
    int x, y, width, height;
    bool enabled;
    bool hasFont;
};
struct WindowInfo {
    std::string className;
    std::string caption;
    bool visible;
    int x, y, width, height; // client area
    std::vector<ControlInfo> controls;
};
bool DescribeWindow(HWND window, WindowInfo* info);
// Every live top-level window, oldest first.
std::vector<HWND> TopLevelWindows();
using IdleHook = void (*)();
void SetIdleHook(IdleHook hook);
// Stands in for a user's click: WM_COMMAND to the button's parent, unless it is disabled.
void ClickButton(HWND button);
// The window's last drawn picture, 0xAARRGGBB rows from the top; empty before the first.
std::vector<uint32_t> WindowPixels(HWND window, int* width, int* height);

} // namespace forms
