#pragma once
// The hand-over to the crash reporter that the "-crash" option asks for: the reporter's
// handler runs as it would for an unhandled fault. Until a reporter installs its handler, the
// fallback runs the application's crash hook, writes the application's report lines to
// stderr and ends the process with status 1.
using CrashHandler = void (*)();

// Installs the handler; null restores the fallback.
void SetCrashHandler(CrashHandler handler);

// Never returns: a handler that returns is followed by the end of the process (status 1).
[[noreturn]] void HandOffToCrashReporter();

#include <cstdint>
#include <string>

// The application's report lines (GetCrashReportHeader's text) from their values; the
// crash reporter builds them with it from the values it takes at the fault.
std::string FormatCrashReportHeader(const std::string& productName, const std::string& productVersion,
                                    uint32_t secondsLoaded, bool windowed, uint32_t mainThreadId);
