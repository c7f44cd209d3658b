#pragma once
// The process-wide crash filter. Installed before main by the reporter's static start (see
// CrashGlobals.cpp), restored at exit. A fault hands a record to a new instance of this
// program in crash-window mode (named by the environment variable below), which builds the
// report and shows the crash windows while the faulting process waits.
#include "platform/symbols/FaultFilter.h"

#include <string>

extern const char kCrashHandoverVariable[];

void InstallCrashFilter();
void RestoreCrashFilter();
LONG CrashExceptionFilter(EXCEPTION_POINTERS* pointers);

// The "-crash" option's fault: a write to an address no object holds.
void CrashOnPurpose();

// The crash-window process: reads the hand-over file, reports, and gives the exit status.
int RunCrashWindowMode(const std::string& handoverPath);
