#pragma once
// Path mapping shared by every file call of the stand-in: '\\' becomes '/', and when the
// exact name is missing on disk, each component is matched case-insensitively against the
// folder's entries (content and archives name files with Windows' case rules).
#include <cstdio>
#include <string>

namespace platform {

// The Linux path for a path as the system's code writes it. Existing components are matched
// case-insensitively when the exact name is missing; a missing tail is kept as written.
std::string MapPath(const std::string& path);

// Only the separator mapping, no disk look-up (for paths about to be created).
std::string MapSeparators(const std::string& path);

// fopen with its modes, for a path already mapped. A file opened for reading only must be a
// regular file: a FIFO or a device would block the program or never end.
FILE* OpenStream(const std::string& path, const char* mode);

// Case-insensitive wildcard match of '*' and '?' (ASCII case folding).
bool WildcardMatch(const char* pattern, const char* name);

} // namespace platform
