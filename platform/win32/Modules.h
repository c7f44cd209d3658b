#pragma once
// Win32 stand-in, dynamic libraries: LoadLibraryA/GetModuleHandleA/GetProcAddress/FreeLibrary
// over a table of built-in modules. No file is ever loaded by name: a module name is matched
// case-insensitively by its base name (any folder prefix ignored), and a name that no
// stand-in provides gives NULL.
#include "platform/win32/WinTypes.h"

#include <map>
#include <string>

typedef void (*FARPROC)();

HMODULE LoadLibraryA(LPCSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);

namespace platform {

// Entry-point name to address.
using ProcTable = std::map<std::string, void*>;

// The entry points of the stand-ins that are reached by name, each defined by its stand-in.
const ProcTable& DSoundModuleProcs(); // "dsound.dll", platform/dsound
const ProcTable& BassModuleProcs();   // "bass.dll", platform/bass

// Test hooks: replace one module's table (nullptr removes the module), and undo all overrides.
void OverrideBuiltinModule(const std::string& name, const ProcTable* procs);
void ResetBuiltinModules();

} // namespace platform
