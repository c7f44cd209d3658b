// The three crash windows and their one message loop, on the reporting thread.
#include "crash/CrashWindows.h"

#include "crash/CrashUpload.h"
#include "crash/HTTPTransfer.h"
#include "framework/ZarnAppBase.h"
#include "platform/win32/Forms.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Threads.h"

#include <cstdio>

namespace {
constexpr DWORD kWindowStyle = 0x82CA0000;
constexpr DWORD kTextStyle = 0x50000804;
constexpr DWORD kReportStyle = 0x50A00804;
constexpr DWORD kUserTextStyle = 0x50A00004;
constexpr DWORD kLineStyle = 0x50000800;
constexpr DWORD kButtonStyle = 0x50000001;
constexpr DWORD kDisabledButtonStyle = 0x58000001;
// The faces stand in for the system's "Tahoma", "Arial" and "Courier New".
constexpr const char* kSansFace = "DejaVu Sans";
constexpr const char* kMonoFace = "DejaVu Sans Mono";

HWND gCrashWindow = nullptr;
HWND gSubmitInfoWindow = nullptr;
HWND gProgressWindow = nullptr;
// The send and close buttons of the latest window that has them. Later windows overwrite these
// handles and the procedures compare clicks with them, so the earlier window is hidden before the
// next one is built.
HWND gSendButton = nullptr;
HWND gCloseButton = nullptr;
HWND gUserTextEdit = nullptr;
HWND gProgressEdit = nullptr;
HFONT gCrashSmallFont = nullptr;
HFONT gCrashBoldFont = nullptr;
HFONT gButtonFont = nullptr;
HFONT gReportFont = nullptr;
bool gCrashSkipFonts = false;
// Lets ShowSEHWindow go on to the windows even when no display is reported.
std::atomic<bool> gShowWithoutDisplay{false};

// Adding 36, half the divisor, rounds to the nearest pixel: 8 points give 804 / 72 = 11, so the
// height passed is -11. The minus sign asks for character height, not cell height.
HFONT MakeFont(const char* face, int points, int weight)
{
    // -MulDiv(points, 96, 72), rounded as MulDiv rounds.
    return forms::CreateFontA(-((points * 96 + 36) / 72), weight, face);
}

// A control keeps its default font when fonts are skipped or the font could not be made.
void GiveFont(HWND control, HFONT font)
{
    if (!gCrashSkipFonts && control && font)
        forms::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
}

// Decides whether the send and continue buttons start enabled.
bool ApplicationPresent() { return gCrashApp.load() != nullptr || gCrashAppInfo.present; }

HWND MakeControl(HWND parent, const char* className, const std::string& text, DWORD style, int x, int y, int width,
                 int height, HFONT font)
{
    HWND control = forms::CreateWindowExA(0, className, text.c_str(), style, x, y, width, height, parent);
    GiveFont(control, font);
    return control;
}

HWND MakeWideControl(HWND parent, const std::wstring& text, DWORD style, int x, int y, int width, int height, HFONT font)
{
    HWND control = forms::CreateWindowExW(0, L"EDIT", text.c_str(), style, x, y, width, height, parent);
    GiveFont(control, font);
    return control;
}

// Width and height are those of the inner area; the rectangle is widened by the frame and caption
// first. Controls can thus be placed by inner coordinates: in a window 300 high, buttons at 268
// with a height of 24 leave 8 below them.
HWND MakeWindow(const char* className, forms::FormProc procedure, const char* caption, int x, int y, int width,
                int height)
{
    forms::RegisterClassA(className, procedure);
    RECT rect{0, 0, width, height};
    forms::AdjustWindowRect(&rect, kWindowStyle, FALSE);
    return forms::CreateWindowExA(0, className, caption, kWindowStyle, x, y, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr);
}

// Without a thread the transfer would have no result to report and the progress window would poll
// on, so a failed start ends the message loop.
void StartUpload()
{
    if (_beginthread(&UploadCrashReport, 0, nullptr) == static_cast<uintptr_t>(-1))
        gCrashWindowDone = true;
}

// The close box and the button only ask the transfer to abort. The loop ends later, when timer 0
// reads the aborted result, so the transfer's state decides when the windows go away.
LRESULT SEHProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        gHTTPTransfer.Abort();
        // Skips the default handling, which would destroy the window while its timers are still
        // needed to see the result.
        return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == gCloseButton)
            gHTTPTransfer.Abort();
        break;
    case WM_TIMER:
        if (wParam == 1) {
            forms::SetWindowTextA(gProgressEdit, ProgressLineText(++gProgressTicks).c_str());
            return 0;
        }
        if (wParam == 0) {
            const int result = gHTTPTransfer.GetResult();
            // Idle counts as unfinished too, because the first timer message may arrive before the
            // upload thread has begun to send.
            if (result == kTransferIdle || result == kTransferRunning)
                return 0;
            if (result == kTransferDone || result == kTransferAborted) {
                gCrashWindowDone = true;
                return 0;
            }
            // Reset comes before the box because a modal box handles messages of its own: timer 0
            // could otherwise meet the same failure again and open another box. A retry also needs
            // a transfer that can start over.
            gHTTPTransfer.Reset();
            if (MessageBoxW(nullptr, gConnectFailedText.c_str(), L"Connection Failed", MB_RETRYCANCEL) == IDRETRY)
                StartUpload();
            else
                gCrashWindowDone = true;
            return 0;
        }
        break;
    default:
        break;
    }
    return forms::DefWindowProcA(window, message, wParam, lParam);
}

void ShowSEHProgressWindow()
{
    gProgressWindow = MakeWindow("SEHProgressWindow", SEHProgressWindowProc, "Submitting Report", 64, 64, 240, 64);
    // Timer 0 polls the transfer every 20 ms and timer 1 renews the waiting text each second; the
    // procedure tells them apart by these ids.
    forms::SetTimer(gProgressWindow, 0, 20);
    forms::SetTimer(gProgressWindow, 1, 1000);
    gProgressEdit = MakeControl(gProgressWindow, "EDIT", "Please Wait", kLineStyle, 24, 10, 224, 24, gCrashBoldFont);
    gCloseButton = MakeControl(gProgressWindow, "BUTTON", "Abort", kButtonStyle, 72, 36, 96, 22, gCrashSmallFont);
    forms::ShowWindow(gProgressWindow, SW_SHOWNORMAL);
}

// The crash and details windows answer alike: the close box and the close button end the
// loop, the send button moves on to the next window.
LRESULT AnswerStepWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void (*onSend)(HWND))
{
    if (message == WM_CLOSE) {
        gCrashWindowDone = true;
        return 0;
    }
    if (message == WM_COMMAND) {
        // For a click, lParam carries the handle of the button.
        if (reinterpret_cast<HWND>(lParam) == gSendButton)
            onSend(window);
        else if (reinterpret_cast<HWND>(lParam) == gCloseButton)
            gCrashWindowDone = true;
    }
    return forms::DefWindowProcA(window, message, wParam, lParam);
}

void ContinueToUpload(HWND window)
{
    // Hidden and not destroyed, since the text is read from its edit control next.
    forms::ShowWindow(window, SW_HIDE);
    char text[8192];
    forms::GetWindowTextA(gUserTextEdit, text, sizeof(text));
    // Must be stored before StartUpload, whose thread reads it. The buffer holds 8191 characters
    // and the ending zero; longer input is cut.
    gUserText = text;
    ShowSEHProgressWindow();
    StartUpload();
}

LRESULT SubmitInfoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return AnswerStepWindow(window, message, wParam, lParam, &ContinueToUpload);
}

void ShowSubmitInfoWindow()
{
    gSubmitInfoWindow = MakeWindow("SubmitInfoWindow", SubmitInfoWindowProc, "Error Details", 80, 80, 400, 300);
    MakeWideControl(gSubmitInfoWindow, gSubmitPrompt, kTextStyle, 8, 8, 384, 84, gButtonFont);
    gUserTextEdit = MakeControl(gSubmitInfoWindow, "EDIT", "", kUserTextStyle, 8, 92, 384, 168, gCrashSmallFont);
    gSendButton = MakeControl(gSubmitInfoWindow, "BUTTON", "Continue",
                              ApplicationPresent() ? kButtonStyle : kDisabledButtonStyle, 8, 268, 188, 24, gButtonFont);
    gCloseButton = MakeControl(gSubmitInfoWindow, "BUTTON", "Abort", kButtonStyle, 204, 268, 188, 24, gButtonFont);
    forms::SetFocus(gUserTextEdit);
    forms::ShowWindow(gSubmitInfoWindow, SW_SHOWNORMAL);
}

void ContinueToDetails(HWND window)
{
    forms::ShowWindow(window, SW_HIDE);
    ShowSubmitInfoWindow();
}

LRESULT SEHWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return AnswerStepWindow(window, message, wParam, lParam, &ContinueToDetails);
}
} // namespace

// The dots start again every ten ticks: 3 gives "Please Wait . . .", 9 gives nine dots and 10 the
// bare text.
std::string ProgressLineText(int ticks)
{
    std::string line = "Please Wait";
    for (int i = 0; i < ticks % 10; ++i)
        line += " .";
    return line;
}

void ShowCrashWindowsWithoutDisplay(bool show) { gShowWithoutDisplay = show; }

// Shows the first window and runs the loop that serves all three until gCrashWindowDone is set.
// Without a display the report goes to standard output and the call returns at once.
void ShowSEHWindow(const std::string& report, const std::string& title)
{
    // Title and text are kept in globals because the upload thread reads them long after this
    // point.
    gErrorTitle = title;
    gErrorText = report;
    if (!gShowWithoutDisplay && !forms::DisplayAvailable()) {
        std::fwrite(report.data(), 1, report.size(), stdout);
        std::fflush(stdout);
        return;
    }

    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    // The fonts are still made on other platforms, but GiveFont then does not hand them to the
    // controls.
    gCrashSkipFonts = version.dwPlatformId != VER_PLATFORM_WIN32_NT;
    gCrashSmallFont = MakeFont(kSansFace, 8, 400);
    gCrashBoldFont = MakeFont(kSansFace, 10, 700);
    gButtonFont = MakeFont(kSansFace, 9, 700);
    gReportFont = MakeFont(kMonoFace, 8, 400);
    // The forms show the standard arrow of their own: nothing of the program's cursor is left.

    gCrashWindow = MakeWindow("SEHWindow", SEHWindowProc, "Fatal Error!", 64, 64, 400, 300);
    MakeWideControl(gCrashWindow, gCrashMessage, kTextStyle, 8, 8, 384, 84, gButtonFont);
    MakeControl(gCrashWindow, "EDIT", report, kReportStyle, 8, 92, 384, 168, gReportFont);
    // With a host, two buttons of 188 share the row: 8 + 188 + 8 puts the second at 204, and it
    // ends at 392. Without one, the close button alone fills the same 384.
    const bool offerSending = !gCrashUploadHost.empty();
    gSendButton = nullptr;
    if (offerSending) {
        gSendButton = MakeControl(gCrashWindow, "BUTTON", "Send Report",
                                  ApplicationPresent() ? kButtonStyle : kDisabledButtonStyle, 8, 268, 188, 24, gButtonFont);
    }
    gCloseButton = MakeControl(gCrashWindow, "BUTTON", "Close Now", kButtonStyle, offerSending ? 204 : 8, 268,
                               offerSending ? 188 : 384, 24, gButtonFont);
    forms::ShowWindow(gCrashWindow, SW_SHOWNORMAL);

    // The flag is checked after each message too: a loop that waited for one more message
    // after the close button would wait for ever when none comes.
    MSG message;
    // GetMessageA gives 0 for a quit message and -1 on failure; both end the loop.
    while (!gCrashWindowDone && forms::GetMessageA(&message) > 0) {
        if (gCrashWindowDone)
            break;
        forms::TranslateMessage(&message);
        forms::DispatchMessageA(&message);
    }

    forms::DestroyWindow(gCrashWindow);
    gCrashWindow = nullptr;
    // Deleted after the crash window, whose controls use them, and cleared so that no stale handle
    // remains.
    for (HFONT* font : {&gCrashSmallFont, &gCrashBoldFont, &gButtonFont, &gReportFont}) {
        if (*font)
            forms::DeleteObject(*font);
        *font = nullptr;
    }
}
