#include "crash/CrashFilter.h"

#include "crash/CrashHandover.h"
#include "crash/CrashReport.h"
#include "crash/CrashUpload.h"
#include "crash/HTTPTransfer.h"
#include "framework/ZarnAppBase.h"
#include "platform/win32/Threads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kCrashHandoverVariable[] = "OVL_CRASH_HANDOVER";

namespace {
// Made ready at installation, so the handler only copies and writes.
char gHandoverPath[1024];
char gHandoverAssignment[1100];
CrashHandover gHandover;
} // namespace

void InstallCrashFilter()
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder)
        folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    std::snprintf(gHandoverPath, sizeof(gHandoverPath), "%s/ovelindra-crash-%u.bin", folder,
                  static_cast<unsigned>(GetCurrentProcessId()));
    std::snprintf(gHandoverAssignment, sizeof(gHandoverAssignment), "%s=%s", kCrashHandoverVariable, gHandoverPath);
    gPreviousExceptionFilter = SetUnhandledExceptionFilter(CrashExceptionFilter);
}

void RestoreCrashFilter() { SetUnhandledExceptionFilter(gPreviousExceptionFilter); }

LONG CrashExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    // OnCrash's music and window calls are not safe in a signal handler; only the flag is
    // set, which stops the application's input handling.
    if (ZarnAppBase* app = gCrashApp.load())
        app->crashed = 1;
    FillCrashHandover(pointers, &gHandover);
    if (platform::FaultWriteFile(gHandoverPath, &gHandover, sizeof(gHandover)))
        platform::FaultRunSelfAndWait(gHandoverAssignment);
    return EXCEPTION_CONTINUE_SEARCH;
}

__attribute__((noinline, no_sanitize("undefined"))) void CrashOnPurpose()
{
    // Not null, so no checker turns it into a report of its own: a plain access violation.
    volatile int* volatile target = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
    *target = 0;
}

int RunCrashWindowMode(const std::string& handoverPath)
{
    auto* handover = new CrashHandover;
    const bool read = ReadCrashHandover(handoverPath, handover);
    std::remove(handoverPath.c_str());
    if (!read) {
        std::fprintf(stderr, "The crash hand-over file %s could not be read.\n", handoverPath.c_str());
        delete handover;
        return 1;
    }
    gCrashAppInfo.present = handover->hasApp != 0;
    gCrashAppInfo.productName = handover->productName;
    gCrashAppInfo.productVersion = handover->productVersion;
    // The test hook for the send path: the report server comes from the environment.
    if (const char* server = std::getenv("OVL_CRASH_UPLOAD_HOST"))
        gCrashUploadHost = server;
    ReportException(*handover);
    delete handover;
    return 0;
}
