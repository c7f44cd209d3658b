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

const char kHandoverPrefix[] = "ovelindra-crash-";
const char kHandoverSuffix[] = ".bin";

// The user's runtime folder, else the temporary one; the crash-window process, started with
// the same environment, finds the same.
const char* HandoverFolder()
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder)
        folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    return folder;
}

// A name the filter gives: ovelindra-crash-<process id>.bin in the hand-over folder.
bool IsHandoverPath(const std::string& path)
{
    const std::string folder = std::string(HandoverFolder()) + "/" + kHandoverPrefix;
    const size_t suffix = sizeof(kHandoverSuffix) - 1;
    if (path.size() <= folder.size() + suffix || path.compare(0, folder.size(), folder) != 0 ||
        path.compare(path.size() - suffix, suffix, kHandoverSuffix) != 0)
        return false;
    const std::string id = path.substr(folder.size(), path.size() - suffix - folder.size());
    return id.find_first_not_of("0123456789") == std::string::npos;
}
} // namespace

void InstallCrashFilter()
{
    std::snprintf(gHandoverPath, sizeof(gHandoverPath), "%s/%s%u%s", HandoverFolder(), kHandoverPrefix,
                  static_cast<unsigned>(GetCurrentProcessId()), kHandoverSuffix);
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
    // The variable may name any file: only one the filter made is read, and only that one is
    // deleted.
    auto* handover = new CrashHandover;
    if (!IsHandoverPath(handoverPath) || !ReadCrashHandover(handoverPath, handover)) {
        std::fprintf(stderr, "%s is not a crash hand-over file of this program.\n", handoverPath.c_str());
        delete handover;
        return 1;
    }
    std::remove(handoverPath.c_str());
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
