#pragma once
// Win32 stand-in, windows: RegisterClassW/UnregisterClassW, CreateWindowExW (a captioned window, a full-screen
// popup, and windows without a visible style, which have no SDL window), DestroyWindow,
// ShowWindow, SetFocus, SetForegroundWindow, GetActiveWindow, GetWindowPlacement,
// MoveWindow/SetWindowPos, AdjustWindowRect, GetClientRect, ClientToScreen/ScreenToClient,
// GetCursorPos, WindowFromPoint, SetCapture/ReleaseCapture, SetTimer (WM_TIMER every
// period; a timer dies with its window), BeginPaint/EndPaint, Get/SetWindowLongPtr (user
// data) and the caret calls (accepted, no effect: only tablets use the system caret). Messages the platform sends from inside a call (WM_CREATE, WM_DESTROY, WM_SIZE,
// WM_MOVE, WM_ACTIVATEAPP) reach the window procedure before the call returns.
// A popup without a caption covers the desktop (SDL's desktop full screen). A captioned
// window's outer frame is our own fixed size around the SDL window's client area; the outer
// position taken by CreateWindowExW/MoveWindow is the one GetWindowPlacement reports, so a
// stored position never creeps. The shown main window is the active window also under the
// dummy driver. Calls that can come from other threads (GetCursorPos, ScreenToClient,
// ClientToScreen, GetActiveWindow, GetClientRect) answer from the state the pump keeps.
// Not provided: child windows, menus, window styles beyond those below, non-client messages,
// resizing frames, z-order beyond topmost, window text calls, class extra bytes.
#include "platform/win32/Messages.h"
#include "platform/win32/WinTypes.h"

typedef WORD ATOM;

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_EX_TOPMOST 0x00000008u

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#define HWND_TOP (static_cast<HWND>(nullptr))

#define GWLP_USERDATA (-21)
#define GWL_USERDATA GWLP_USERDATA

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW;

typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW;

typedef struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
} WINDOWPLACEMENT;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT;

typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Windows already made from the class keep it.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
HWND SetFocus(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetActiveWindow();
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL GetCursorPos(POINT* point);
HWND WindowFromPoint(POINT point);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC callback);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
#define SetWindowLongPtr SetWindowLongPtrW
#define GetWindowLongPtr GetWindowLongPtrW

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL SetCaretPos(int x, int y);
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
BOOL DestroyCaret();
