/*
 * Answers version queries for one file, the running program, from a constant string instead of a
 * parsed resource. A caller asks for the size, has a buffer of at least that size filled, then
 * queries the buffer for the product version. The tag at the start of the block lets the query
 * recognise what the fill step wrote.
 */
#include "platform/win32/Version.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Modules.h"
#include "platform/win32/PathMap.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Layout of the resource block handed out: a tag, then the version text with its terminator.
const char kTag[8] = {'O', 'V', 'L', 'V', 'E', 'R', '1', '\0'};

// Resolves links and relative parts, so two spellings of one file compare equal; empty when the
// path cannot be resolved, for instance because the file does not exist.
std::string Canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return std::string();
    return resolved;
}

bool IsProgramFile(LPCSTR path)
{
    if (!path || !*path)
        return false;
    std::string self = Canonical(platform::ExecutablePath());
    // The empty check keeps two paths that both fail to resolve from matching.
    return !self.empty() && Canonical(platform::MapPath(path)) == self;
}

// For version 1.1 this is 8 + 3 + 1 = 12 bytes.
DWORD BlockSize() { return static_cast<DWORD>(sizeof(kTag) + std::strlen(platform::ProgramProductVersion()) + 1); }

} // namespace

namespace platform {
const char* ProgramProductVersion() { return "1.1"; }
} // namespace platform

DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    if (!IsProgramFile(path)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return BlockSize();
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data)
{
    if (!data || !IsProgramFile(path)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    if (size < BlockSize()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    char* out = static_cast<char*>(data);
    std::memcpy(out, kTag, sizeof(kTag));
    std::strcpy(out + sizeof(kTag), platform::ProgramProductVersion());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length)
{
    // The block must have at least as many readable bytes as the tag.
    if (!block || !subBlock || !buffer || std::memcmp(block, kTag, sizeof(kTag)) != 0)
        return FALSE;
    static const char* const kEntries[] = {
        "\\StringFileInfo\\040904B0\\ProductVersion",
        "\\StringFileInfo\\040904E4\\ProductVersion",
    };
    for (const char* entry : kEntries) {
        if (strcasecmp(subBlock, entry) != 0)
            continue;
        // The result points into the caller's block, so it lives only as long as that block. For
        // 1.1 the length is 4, terminator included.
        char* text = const_cast<char*>(static_cast<const char*>(block)) + sizeof(kTag);
        *buffer = text;
        if (length)
            *length = static_cast<UINT>(std::strlen(text) + 1);
        return TRUE;
    }
    return FALSE;
}
