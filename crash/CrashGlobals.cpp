// The crash reporter's globals and its static start. They are defined together, in this
// order, because the start below may run the whole crash-window process before main, and
// only the objects of this file are sure to be constructed by then.
#include "crash/CrashFilter.h"
#include "crash/CrashReport.h"
#include "crash/CrashUpload.h"
#include "crash/CrashWindows.h"
#include "crash/HTTPTransfer.h"
#include "framework/CrashHandoff.h"

#include <cstdlib>

LPTOP_LEVEL_EXCEPTION_FILTER gPreviousExceptionFilter = nullptr;
std::string gDemoFileName;
bool gDemoFilePresent = false;

std::string gCrashUploadHost;
std::atomic<int> gNextTransferId{1};
HTTPTransfer gHTTPTransfer;
CrashAppInfo gCrashAppInfo;

std::atomic<bool> gCrashWindowDone{false};
std::string gErrorTitle;
std::string gErrorText;
std::string gUserText;
std::wstring gCrashMessage = L"An unexpected error has occured!";
std::wstring gSubmitPrompt = L"Please help out by providing as much information as you can about this crash.";
std::wstring gConnectFailedText = L"Failed to connect to server.";
std::atomic<int> gProgressTicks{0};

// Programs that want the reporter name this symbol to the linker (it pulls in this file).
extern "C" const int gCrashReporterLinked = 1;

namespace {
struct CrashReporterStart {
    CrashReporterStart()
    {
        if (const char* handover = std::getenv(kCrashHandoverVariable)) {
            // The crash-window process: no command line, settings, lock or content.
            std::exit(RunCrashWindowMode(handover));
        }
        InstallCrashFilter();
        std::atexit(RestoreCrashFilter);
        SetCrashHandler(&CrashOnPurpose);
    }
};
CrashReporterStart gCrashReporterStart;
} // namespace
