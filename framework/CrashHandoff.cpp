/*
 * Runs the installed crash handler, or a fallback that reports to stderr, and then ends the
 * process.
 */
#include "framework/CrashHandoff.h"

#include "framework/ZarnAppBase.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<CrashHandler> gHandler{nullptr};

void FallbackCrashHandler()
{
    ZarnAppBase* app = gCrashApp;
    if (!app)
        return;
    app->OnCrash();
    std::string header = app->GetCrashReportHeader();
    std::fprintf(stderr, "Crash requested\n%s", header.c_str());
    std::fflush(stderr);
}
} // namespace

void SetCrashHandler(CrashHandler handler) { gHandler = handler; }

void HandOffToCrashReporter()
{
    // Loaded once, so the null test and the call use the same handler even if another thread
    // replaces it.
    CrashHandler handler = gHandler.load();
    if (handler)
        handler();
    else
        FallbackCrashHandler();
    std::exit(1);
}
