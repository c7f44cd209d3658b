#pragma once
// Win32 stand-in, dynamic libraries: LoadLibraryA/GetModuleHandleA/GetProcAddress/FreeLibrary
// over a table of built-in modules. No file is ever loaded by name: a module name is matched
// case-insensitively by its base name (any folder prefix ignored), and a name that no
// stand-in provides gives NULL. Built-in modules: "user32.dll" (GetLastInputInfo),
// "shell32.dll" and "shfolder.dll" (SHGetFolderPathA), "version.dll" (the version calls),
// "dsound.dll" and "bass.dll". GetModuleHandleA(NULL) is the program's instance handle;
// GetModuleFileNameA answers the executable's full path for it and for every built-in module
// (they live in the executable).
// Not provided: reference counts (a built-in module is never unloaded), LoadLibraryEx, ordinals.
#include "platform/win32/WinTypes.h"

#include <map>
#include <string>

typedef void (*FARPROC)();

HMODULE LoadLibraryA(LPCSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace platform {

// Entry-point name to address.
using ProcTable = std::map<std::string, void*>;

// The entry points of the stand-ins that are reached by name, each defined by its stand-in.
const ProcTable& DSoundModuleProcs(); // "dsound.dll", platform/dsound
const ProcTable& BassModuleProcs();   // "bass.dll", platform/bass

// The executable's full path (from /proc/self/exe).
const std::string& ExecutablePath();

// Test hooks: replace one module's table (nullptr removes the module), and undo all overrides.
void OverrideBuiltinModule(const std::string& name, const ProcTable* procs);
void ResetBuiltinModules();

} // namespace platform
