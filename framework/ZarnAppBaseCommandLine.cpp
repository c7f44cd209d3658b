// The command line, screensaver mode with its message filter and error log, and the
// message boxes every other part reports through.
#include "framework/ZarnAppBase.h"

#include "framework/CrashHandoff.h"
#include "framework/StringUtils.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Debug.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Runtime.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The screensaver filter's state, one per process.
struct ScreensaverState {
    // Set once a close has been posted; from then on the filter lets all messages through.
    uint8_t closing = 0;
    uint8_t created = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    // Counts changes of position, not mouse messages, and does not fall back with time.
    int32_t moveCount = 0;
};
ScreensaverState gSaver;

// Decides whether the next log entry starts the file afresh or adds to it.
bool gScreensaverLogWritten = false;

} // namespace

// Drops the program name and hands the rest to SplitCommandLine. A quoted name is skipped up to
// its closing quote, so spaces inside the path are not taken for the start of the parameters; a
// name without quotes ends at the first space.
void ZarnAppBase::ParseCommandLine()
{
    const char* command = GetCommandLineA();
    std::string text = command ? command : "";
    size_t nameEnd = 0;
    bool split = true;
    if (!text.empty() && text[0] == '"') {
        // Without a closing quote the name cannot be told from the parameters, so nothing is
        // split.
        nameEnd = text.find('"', 1);
        if (nameEnd == std::string::npos)
            split = false;
    }
    if (split) {
        size_t space = text.find(' ', nameEnd);
        if (space != std::string::npos)
            SplitCommandLine(text.substr(space + 1));
    }
    // Set even when there was nothing to split: it tells that parsing is done, not that parameters
    // were found.
    commandLineParsed = 1;
}

// Collects name and value in one pass. With -changedir="D:\My Games" the "=" starts the value, the
// quoted space is kept and the closing quote reports the pair. Pairs are reported during the scan,
// so one parameter can change how the later ones are read.
void ZarnAppBase::SplitCommandLine(const std::string& text)
{
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool endOfPair = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes)
                endOfPair = true;
        } else if ((c == '=' || c == ':') && !inValue) {
            // Only the first one separates: "-changedir=D:\games" keeps its drive colon.
            inValue = true;
        } else if (c == ' ' && isScreenSaver && _stricmp(name.c_str(), "/p") == 0) {
            // In "-screensaver /p 1234" the first pair has already set isScreenSaver, so the space
            // after "/p" starts the value "1234" instead of ending the pair.
            inValue = true;
        } else if (c == ' ' && !inQuotes) {
            endOfPair = true;
        } else if (inValue) {
            value += c;
        } else {
            name += c;
        }

        // The end of the text closes the last pair too. The name test skips empty pairs, such as
        // the one made by the space after a closing quote.
        if ((i + 1 == text.size() || endOfPair) && !name.empty()) {
            OnCommandLineParam(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

// Order matters: once "-screensaver" was seen, "-changedir" is ignored, so it must come first to
// take effect. The "/" switches are matched without regard to case, the "-" names exactly.
void ZarnAppBase::OnCommandLineParam(const std::string& name, const std::string& value)
{
    if (name == "-crash") {
        HandOffToCrashReporter();
    }
    if (name == "-screensaver") {
        isScreenSaver = 1;
        return;
    }
    if (isScreenSaver) {
        if (_stricmp(name.c_str(), "/p") == 0) {
            // The parent window's handle arrives as a decimal number; a value without digits gives
            // 0, which counts as no preview.
            previewParent = reinterpret_cast<HWND>(static_cast<intptr_t>(std::atoi(value.c_str())));
            // There is no preview area to draw into here: the preview ends at once.
            Shutdown();
        } else if (_stricmp(name.c_str(), "/c") == 0) {
            MessageBoxA(nullptr, "N/A", "", MB_ICONINFORMATION);
            Shutdown();
        }
        return;
    }
    if (name == "-changedir") {
        programFolder = value;
        return;
    }
    // ShowFatalError comes back to its caller, so ending the program is a separate step.
    ShowFatalError(L"Invalid command line parameter: " + StringToWString(name));
    Exit(1);
}

void ResetScreensaverFilterState() { gSaver = ScreensaverState(); }

// True goes with *result set to 0 and means the message is used up; false leaves *result
// untouched. Even a message that starts the close returns false.
bool ZarnAppBase::ScreensaverFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The close posted by ScreensaverCloseCheck comes through here as well; without this test it
    // would post another one.
    if (gSaver.closing)
        return false;

    switch (message) {
    case WM_CREATE:
        // Only the first window created sets the position that the first mouse move is compared
        // with.
        if (!gSaver.created) {
            gSaver.created = 1;
            POINT point = {0, 0};
            GetCursorPos(&point);
            gSaver.lastX = point.x;
            gSaver.lastY = point.y;
        }
        return false;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // Zero means losing activation in all three messages; gaining it must not end the
        // screensaver.
        return wParam == 0 ? ScreensaverCloseCheck(window, message) : false;
    case WM_CLOSE:
        return ScreensaverCloseCheck(window, message);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (previewParent) {
            *result = 0;
            return true;
        }
        return ScreensaverCloseCheck(window, message);
    case WM_MOUSEMOVE: {
        if (previewParent) {
            *result = 0;
            return true;
        }
        int32_t x = GET_X_LPARAM(lParam);
        int32_t y = GET_Y_LPARAM(lParam);
        // Windows can send WM_MOUSEMOVE with an unchanged position, and such repeats are not
        // counted.
        if (x != gSaver.lastX || y != gSaver.lastY) {
            ++gSaver.moveCount;
            gSaver.lastX = x;
            gSaver.lastY = y;
        }
        // Three changes are tolerated, so a nudge does not close. If the check refuses, the count
        // stays at 4 or more and the next move asks again.
        if (gSaver.moveCount >= 4)
            return ScreensaverCloseCheck(window, message);
        *result = 0;
        return true;
    }
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before
        // comparing.
        switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
        case SC_SCREENSAVE:
            *result = 0;
            return true;
        case SC_CLOSE:
            // Outside a preview the close command is swallowed; in a preview it goes to the close
            // check.
            if (!previewParent) {
                *result = 0;
                return true;
            }
            return ScreensaverCloseCheck(window, message);
        default:
            return false;
        }
    default:
        return false;
    }
}

// Posts the close unless the window is not the main one or the monitor was just woken. Keys and
// mouse buttons are not among the messages held back after waking, so they close at once.
bool ZarnAppBase::ScreensaverCloseCheck(HWND window, UINT message)
{
    ZarnAppBase* app = gZarnApp;
    if (app && window != app->mainWindow)
        return false;
    // Waking the monitor sends activations and moves; they must not end the screensaver.
    if (GetTickCount() - gLastMonitorPowerTick <= 1000 &&
        (message == WM_ACTIVATE || message == WM_ACTIVATEAPP || message == WM_NCACTIVATE || message == WM_CLOSE ||
         message == WM_MOUSEMOVE))
        return false;
    // No password check exists here: closing needs no confirmation.
    PostMessageA(window, WM_CLOSE, 0, 0);
    // The message was posted, not sent, so this flag is set before the window's own thread handles
    // it.
    gSaver.closing = 1;
    return false;
}

void ZarnAppBase::LogScreensaverError(const std::string& text)
{
    // The first entry of a run replaces the old file. A failed open leaves the flag unset, so the
    // next attempt still starts afresh.
    FILE* file = std::fopen("ScrError.txt", gScreensaverLogWritten ? "a+" : "w");
    if (!file)
        return;
    gScreensaverLogWritten = true;
    char timeText[16] = {};
    _strtime(timeText);
    std::fprintf(file, "%s %s %u\n", text.c_str(), timeText, static_cast<unsigned>(GetTickCount()));
    std::fclose(file);
}

// The result must be passed to RestoreAfterBox, so that only a window minimised here is restored.
bool ZarnAppBase::MinimizeForBox()
{
    if (isWindowedNow || !mainWindow)
        return false;
    ShowWindow(mainWindow, SW_MINIMIZE);
    return true;
}

// The window was minimised only so that the box is seen; left so, the player would face an
// empty desktop after the answer.
void ZarnAppBase::RestoreAfterBox(bool minimizedForBox)
{
    // Tested again because a message box handles messages while open, and the program may have
    // begun to shut down meanwhile.
    if (minimizedForBox && mainWindow && !shuttingDown)
        ShowWindow(mainWindow, SW_RESTORE);
}

void ZarnAppBase::AfterMessageBox()
{
    // The time in the box is not caught up, and keys or buttons released meanwhile are up.
    ResetTiming();
    ClearKeyDownTable();
    if (widgetManager && widgetManager->pressedButtons != 0) {
        widgetManager->ReleaseMouseCapture();
        ReleaseCapture();
    }
}

// True means the box was queued for the main thread and the caller must not show it. While
// mainThreadId is still 0, the calling thread shows its own box.
bool ZarnAppBase::HandOverBox(const std::string& text, const std::string& caption, bool fatal)
{
    if (mainThreadId == 0 || GetCurrentThreadId() == mainThreadId)
        return false;
    // The asker goes on: a loader that waited for the main thread could wait on something
    // the main thread waits for in turn.
    ScopedLock lock(handedOverLock);
    handedOverBoxes.push_back({text, caption, fatal});
    return true;
}

// Must run on the main thread: on another one, each box taken out would be queued again and the
// loop would not end.
void ZarnAppBase::ShowHandedOverBoxes()
{
    for (;;) {
        HandedOverBox box;
        {
            // Held only while taking one entry, so other threads can queue more while a box is
            // open; those are shown by this same loop.
            ScopedLock lock(handedOverLock);
            if (handedOverBoxes.empty())
                return;
            box = std::move(handedOverBoxes.front());
            handedOverBoxes.pop_front();
        }
        if (box.fatal)
            ShowFatalError(box.text);
        else
            ShowMessageBox(box.text, box.caption);
    }
}

// IDOK is also returned when no box was shown, so it does not prove that the user has seen the
// text.
int ZarnAppBase::ShowMessageBox(const std::string& text, const std::string& caption)
{
    if (HandOverBox(text, caption, false))
        return IDOK;
    if (isScreenSaver) {
        LogScreensaverError(text);
        return IDOK;
    }
    const bool minimized = MinimizeForBox();
    int result = MessageBoxA(mainWindow, text.c_str(), caption.c_str(), MB_OK);
    RestoreAfterBox(minimized);
    AfterMessageBox();
    return result;
}

void ZarnAppBase::ShowFatalError(const std::string& text)
{
    if (HandOverBox(text, std::string(), true))
        return;
    if (isScreenSaver) {
        LogScreensaverError(text);
        return;
    }
    const bool minimized = MinimizeForBox();
    if (shuttingDown)
        // No box while shutting down, but the error is not lost.
        OutputDebugStringA(("FATAL ERROR: " + text + "\r\n").c_str());
    else
        MessageBoxA(mainWindow, text.c_str(), "FATAL ERROR", MB_ICONERROR);
    RestoreAfterBox(minimized);
    AfterMessageBox();
}

// The queue, the log and the debug output take narrow text, so the text is converted for them;
// only the box itself shows it wide.
void ZarnAppBase::ShowFatalError(const std::wstring& text)
{
    if (HandOverBox(WStringToString(text), std::string(), true))
        return;
    if (isScreenSaver || shuttingDown) {
        ShowFatalError(WStringToString(text));
        return;
    }
    const bool minimized = MinimizeForBox();
    MessageBoxW(mainWindow, text.c_str(), L"FATAL ERROR", MB_ICONERROR);
    RestoreAfterBox(minimized);
    AfterMessageBox();
}
