/*
 * Converts UTF-8 bytes to wide text through Utf8ToWide, then either reports the size needed or
 * copies the result if all of it fits.
 */
#include "platform/win32/CodePages.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Utf8.h"

#include <cstring>
#include <cwchar>

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR wide, int wideLength)
{
    if (!text || (codePage != CP_ACP && codePage != CP_UTF8) || length < -1 || wideLength < 0 ||
        (wideLength > 0 && !wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // For "abc", -1 converts 4 bytes including the terminator; an explicit 3 converts 3 and leaves
    // the output unterminated.
    size_t bytes = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
    std::wstring converted = platform::Utf8ToWide(text, bytes);
    if (wideLength == 0)
        return static_cast<int>(converted.size());
    if (converted.size() > static_cast<size_t>(wideLength)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(wide, converted.data(), converted.size());
    return static_cast<int>(converted.size());
}
