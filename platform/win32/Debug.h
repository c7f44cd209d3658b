#pragma once
// Win32 stand-in, debugger output: OutputDebugStringA. With no debugger here, the text goes
// to a hook when one is installed (tests), and to stderr when OVL_DEBUG_OUTPUT is set.
// Not provided: the wide variant, debugger detection.
#include "platform/win32/WinTypes.h"

#include <functional>

void OutputDebugStringA(LPCSTR text);

namespace platform {
using DebugOutputHook = std::function<void(const char*)>;
// Installs (or, with an empty function, removes) the receiver of debugger output.
void SetDebugOutputHook(DebugOutputHook hook);
} // namespace platform
