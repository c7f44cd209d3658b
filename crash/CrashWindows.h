#pragma once
// The crash windows: the crash window with the report, the details window for the user's
// text and the progress window of the upload, all served by one message loop on the
// reporting thread. Without a display the report goes to standard output instead.
#include <atomic>
#include <string>

extern std::atomic<bool> gCrashWindowDone;
extern std::string gErrorTitle;
extern std::string gErrorText;
extern std::string gUserText;
extern std::wstring gCrashMessage;
extern std::wstring gSubmitPrompt;
extern std::wstring gConnectFailedText;
extern std::atomic<int> gProgressTicks;

// Shows the crash window and returns when it is done (or at once without a display).
void ShowSEHWindow(const std::string& report, const std::string& title);

// The progress line after the given number of seconds.
std::string ProgressLineText(int ticks);

// For tests: the windows are made and run also without a display (unseen).
void ShowCrashWindowsWithoutDisplay(bool show);
