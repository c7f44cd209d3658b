#pragma once
// Win32 stand-in, debugger output: OutputDebugStringA. With no debugger here, the text goes
// to a hook when one is installed (tests), and to stderr when OVL_DEBUG_OUTPUT is set.
// Problems the user should hear of (a settings store that cannot be written, a damaged
// archive) go to stderr and to the problem hook, which the application points at its log.
// Not provided: the wide variant, debugger detection.
#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>

void OutputDebugStringA(LPCSTR text);

namespace platform {
using DebugOutputHook = std::function<void(const char*)>;
// Installs (or, with an empty function, removes) the receiver of debugger output.
void SetDebugOutputHook(DebugOutputHook hook);

// Reports one problem: a line on stderr, and the text to the problem hook when there is one.
void ReportProblem(const std::string& text);
using ProblemHook = std::function<void(const std::string&)>;
void SetProblemHook(ProblemHook hook);
} // namespace platform
