#pragma once
// Windows runtime stand-in: the Windows-only runtime functions the system calls, with their
// Windows meaning. Paths may use '\\' (see PathMap.h). Folders are created private (0700).
// _vsnprintf/_vsnwprintf return -1 when the text does not fit and leave the buffer
// unterminated when it fits exactly, as the platform's do; in wide formats "%s" and "%c"
// take wide arguments ("%S", "%hs" narrow ones). An encoding or format error also returns
// -1 but sets errno (EILSEQ, EINVAL), which a text that does not fit leaves as it was.
// Not provided: the secure (_s) variants, locale-specific variants.
#include <cstdarg>
#include <cstddef>
#include <string>

int _mkdir(const char* path);
int _rmdir(const char* path);
int _chdir(const char* path);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
int _snprintf(char* buffer, size_t count, const char* format, ...);
char* _strtime(char* buffer); // "HH:MM:SS", buffer of at least 9 characters
char* _strdate(char* buffer); // "MM/DD/YY", buffer of at least 9 characters

namespace platform {
// The glibc form of a wide format written with the platform's conventions.
std::wstring TranslateWideFormat(const wchar_t* format);
} // namespace platform
