/*
 * Gives Windows callers the results they expect on top of POSIX and glibc calls. Folder paths go
 * through platform::MapPath before they reach the system, and formatted text is cut and reported
 * by the Windows rules instead of the C99 ones. Both formatters first learn the full length, then
 * choose between a terminated copy, an exact fit without terminator, and -1. Wide formats are
 * rewritten before glibc sees them. Nothing is kept between calls except errno, which separates a
 * format error from a short buffer.
 */
#include "platform/win32/Runtime.h"
#include "platform/win32/PathMap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int _mkdir(const char* path)
{
    if (!path)
        return -1;
    // The mapped string is a temporary that lives until mkdir has returned, so its c_str() stays
    // valid for the call.
    return mkdir(platform::MapPath(path).c_str(), 0700);
}

int _rmdir(const char* path)
{
    if (!path)
        return -1;
    return rmdir(platform::MapPath(path).c_str());
}

int _chdir(const char* path)
{
    if (!path)
        return -1;
    return chdir(platform::MapPath(path).c_str());
}

int _stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
int _strnicmp(const char* a, const char* b, size_t count) { return strncasecmp(a, b, count); }

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    while (*a && *b) {
        wint_t ca = towlower(static_cast<wint_t>(*a));
        wint_t cb = towlower(static_cast<wint_t>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++a;
        ++b;
    }
    // At least one string has ended here, so a terminator takes part in the comparison and the
    // shorter string sorts first: "ab" against "ABC" compares 0 with 'c' and gives -1.
    wint_t ca = towlower(static_cast<wint_t>(*a));
    wint_t cb = towlower(static_cast<wint_t>(*b));
    return ca == cb ? 0 : (ca < cb ? -1 : 1);
}

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args)
{
    // One pass when the text fits, the common case.
    const int savedErrno = errno;
    errno = 0;
    va_list copy;
    // The first pass consumes the copy, because args must still be unread for the second pass when
    // the text does not fit.
    va_copy(copy, args);
    int length = std::vsnprintf(buffer, count, format, copy);
    va_end(copy);
    if (length < 0) {
        if (errno == 0)
            errno = EILSEQ; // an error, never a short buffer: keep it apart from truncation
        return -1;
    }
    errno = savedErrno;
    if (static_cast<size_t>(length) < count)
        return length;
    // The platform fills the buffer without a terminator and reports -1 when it is too small.
    std::vector<char> whole(static_cast<size_t>(length) + 1);
    std::vsnprintf(whole.data(), whole.size(), format, args);
    // With count 5, "hello" fills all five characters and returns 5, while "hello!" leaves "hello"
    // in the buffer and returns -1. Neither gets a terminator.
    std::memcpy(buffer, whole.data(), count);
    return static_cast<size_t>(length) == count ? length : -1;
}

int _snprintf(char* buffer, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vsnprintf(buffer, count, format, args);
    va_end(args);
    return result;
}

namespace platform {

// Copies the format and changes only the length modifiers of string and character conversions:
// "%-10s" becomes "%-10ls", "%hs" and "%S" become "%s", and "%ld" stays as it is.
std::wstring TranslateWideFormat(const wchar_t* format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        // Flags, width, precision.
        while (*p && std::wcschr(L"-+ #0123456789.*", *p))
            out += *p++;
        // Length modifiers; 'h' before s/c means narrow, which glibc writes without one.
        std::wstring length;
        while (*p && std::wcschr(L"hlLqjzt", *p))
            length += *p++;
        // The format ended inside a conversion. Leaving here keeps the loop's ++p from stepping
        // past the terminator.
        if (!*p)
            break;
        wchar_t conv = *p;
        if (conv == L's' || conv == L'c') {
            if (length == L"h")
                out += conv;
            else if (length.empty())
                out += std::wstring(L"l") + conv;
            else
                out += length + conv;
        } else if (conv == L'S' || conv == L'C') {
            out += (conv == L'S' ? L's' : L'c');
        } else {
            out += length;
            out += conv;
        }
    }
    return out;
}

} // namespace platform

int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args)
{
    std::wstring fmt = platform::TranslateWideFormat(format);
    // vswprintf answers -1 both for a short buffer and for a bad format or text; a memory
    // stream has no limit, so there -1 is an error only and the length is known in one pass.
    const int savedErrno = errno;
    wchar_t* text = nullptr;
    size_t size = 0;
    FILE* stream = open_wmemstream(&text, &size);
    if (!stream)
        return -1;
    errno = 0;
    va_list copy;
    va_copy(copy, args);
    const int length = std::vfwprintf(stream, fmt.c_str(), copy);
    va_end(copy);
    // Saved before fclose, which may change errno itself.
    const int formatErrno = errno;
    // Closing the stream flushes it and makes text and size final; from then on the buffer belongs
    // to this function and must be freed on each path.
    std::fclose(stream);
    if (length < 0) {
        std::free(text);
        errno = formatErrno ? formatErrno : EILSEQ;
        return -1;
    }
    errno = savedErrno;
    const size_t n = static_cast<size_t>(length);
    if (n < count) {
        // n + 1 takes the terminator along. In the other branch the text has at least count
        // characters, so only count are copied and no terminator is written.
        std::wmemcpy(buffer, text, n + 1);
    } else {
        std::wmemcpy(buffer, text, count);
    }
    std::free(text);
    return n <= count ? length : -1;
}

char* _strtime(char* buffer)
{
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    // Eight characters and the terminator make 9; with a smaller limit strftime would leave the
    // contents undefined.
    std::strftime(buffer, 9, "%H:%M:%S", &local);
    return buffer;
}

char* _strdate(char* buffer)
{
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(buffer, 9, "%m/%d/%y", &local);
    return buffer;
}
