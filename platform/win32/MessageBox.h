#pragma once
// Win32 stand-in, message boxes: MessageBoxA/MessageBoxW with the OK and Retry/Cancel button
// sets and the error, warning, information and question icons, shown as SDL message boxes.
// With no display, or with a test hook installed, nothing is shown: the caption and text go
// to stderr (and to the hook), and the call returns the default button at once (OK for
// MB_OK, Cancel for MB_RETRYCANCEL), so nothing can block a test.
// SDL draws a box on X in a forked copy of the program: the copy gets the default signal
// handlers and ends with the program. Once the program is ending (an end signal came), a box
// on screen is closed and no other comes up; their texts go to stderr.
// Not provided: the other button sets, default-button flags, help, task-modal flags.
#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>

#define MB_OK 0x00000000u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONERROR 0x00000010u
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONINFORMATION 0x00000040u
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u

#define IDOK 1
#define IDCANCEL 2
#define IDRETRY 4

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace platform {

// Receives every box instead of the screen (UTF-8 caption and text). It returns the button
// to answer with, or 0 for the box's default button.
using MessageBoxHook = std::function<int(const std::string& caption, const std::string& text, UINT type)>;

// Installs (or, with an empty function, removes) the hook.
void SetMessageBoxHook(MessageBoxHook hook);

// The program is ending: closes the box on screen, as its default button would, and keeps
// any later one off the screen. Async-signal-safe.
void CloseMessageBoxes();
// Test hook: boxes are shown again.
void ReopenMessageBoxes();

} // namespace platform
