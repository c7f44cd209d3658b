// The crash reporter's globals.
#include "crash/CrashReport.h"
#include "crash/CrashUpload.h"
#include "crash/CrashWindows.h"
#include "crash/HTTPTransfer.h"

// Filter that was in place before InstallCrashFilter, kept so that RestoreCrashFilter can put it
// back.
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousExceptionFilter = nullptr;
std::string gDemoFileName;
bool gDemoFilePresent = false;

// Empty means that the crash window offers no "Send Report" button.
std::string gCrashUploadHost;
std::atomic<int> gNextTransferId{1};
HTTPTransfer gHTTPTransfer;
CrashAppInfo gCrashAppInfo;

// Ends the message loop in ShowSEHWindow; the window procedures set it, and so does a failed start
// of the upload thread.
std::atomic<bool> gCrashWindowDone{false};
std::string gErrorTitle;
std::string gErrorText;
std::string gUserText;
std::wstring gCrashMessage = L"An unexpected error has occured!";
std::wstring gSubmitPrompt = L"Please help out by providing as much information as you can about this crash.";
std::wstring gConnectFailedText = L"Failed to connect to server.";
std::atomic<int> gProgressTicks{0};
