// The crash reporter's static start and the program's entry in crash-window mode. Only
// programs linked with --wrap=main contain this file: the wrapped entry pulls it in.
#include "crash/CrashFilter.h"
#include "framework/CrashHandoff.h"

#include <cstdlib>

namespace {
struct CrashReporterStart {
    CrashReporterStart()
    {
        // The crash-window process reports instead of running the program (see below).
        if (std::getenv(kCrashHandoverVariable))
            return;
        InstallCrashFilter();
        std::atexit(RestoreCrashFilter);
        SetCrashHandler(&CrashOnPurpose);
    }
};
CrashReporterStart gCrashReporterStart;
} // namespace

// Programs with the reporter are linked with --wrap=main, so the entry comes here first,
// after every static object of the program exists. In crash-window mode the program's own
// main never runs: no command line, settings, single-instance lock or content.
extern "C" int __real_main(int argc, char** argv);
extern "C" int __wrap_main(int argc, char** argv)
{
    if (const char* handover = std::getenv(kCrashHandoverVariable))
        return RunCrashWindowMode(handover);
    return __real_main(argc, argv);
}
