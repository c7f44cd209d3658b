#pragma once
// Win32 stand-in, the process command line: GetCommandLineA, rebuilt from the arguments the
// process was started with (/proc/self/cmdline): the program name in double quotes, then
// each argument after one space, quoted by the platform's rules when it is empty or holds
// white space or a quote (a reader that follows those rules gets every argument back).
// Not provided: the wide form, CommandLineToArgv.
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

LPSTR GetCommandLineA();

namespace platform {
// Test hook: the arguments GetCommandLineA is built from (the program name first).
void SetCommandLineArgs(const std::vector<std::string>& args);
} // namespace platform
