#pragma once
// Symbol-library stand-in, names for addresses: the function symbols of an ELF object file
// (its full symbol table, else the dynamic one) and the demangler behind
// UnDecorateSymbolName. Used by the crash reporter outside any signal handler.
// Not provided: source lines (debug information), symbol search paths, decoration flags
// (every flag value gives the full demangled name).
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

// The demangled form of a decorated name into the buffer; 0 when the name is not a
// decorated one or the buffer is too small, else the length written.
DWORD UnDecorateSymbolName(const char* decorated, char* buffer, DWORD size, DWORD flags);

namespace platform {

// The function symbol of the object file that covers the file address (an address in the
// file's own numbering): its raw (decorated) name and the distance from its start.
bool LookupSymbol(const std::string& objectPath, uint64_t fileAddress, std::string* name, uint64_t* displacement);

// One line about the running system: kernel name, release, version and machine.
std::string SystemDescription();

} // namespace platform
