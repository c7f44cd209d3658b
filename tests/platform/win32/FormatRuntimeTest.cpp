/*
 * Pins down the counted formatters, the translation of wide format strings and the comparisons
 * without case. Narrow and Wide turn variable arguments into the va_list that the tested functions
 * take. Buffers are filled with z beforehand, so that the tests can see exactly which characters
 * were written.
 */
#include "platform/win32/Runtime.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <gtest/gtest.h>

namespace {
int Narrow(char* buffer, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = _vsnprintf(buffer, count, format, args);
    va_end(args);
    return n;
}
int Wide(wchar_t* buffer, size_t count, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}
} // namespace

TEST(RuntimeFormat, CountedFormattersReportTruncationTheWindowsWay)
{
    char buf[8];
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(Narrow(buf, 5, "%s", "abc"), 3);
    EXPECT_STREQ(buf, "abc");
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(Narrow(buf, 5, "%s", "abcde"), 5); // fits exactly: no terminator
    EXPECT_EQ(std::string(buf, 6), "abcdez");
    // The first five characters are stored and the sixth is dropped. Index 5 still holds z, so
    // neither text nor a terminator went past the count.
    EXPECT_EQ(Narrow(buf, 5, "%s", "abcdef"), -1);
    EXPECT_EQ(std::string(buf, 6), "abcdez");

    wchar_t wbuf[8];
    wmemset(wbuf, L'z', 8);
    EXPECT_EQ(Wide(wbuf, 5, L"%s", L"abcdef"), -1);
    EXPECT_EQ(std::wstring(wbuf, 6), L"abcdez");
    EXPECT_EQ(Wide(wbuf, 5, L"%c%s", L'x', L"y"), 2);
    EXPECT_EQ(std::wstring(wbuf), L"xy");
    wmemset(wbuf, L'z', 8);
    EXPECT_EQ(Wide(wbuf, 5, L"%s", L"abcde"), 5);
    EXPECT_EQ(std::wstring(wbuf, 6), L"abcdez");

    // Truncation leaves errno alone; a bad format or text sets it.
    errno = 0;
    EXPECT_EQ(Narrow(buf, 3, "%s", "abcdef"), -1);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(Wide(wbuf, 3, L"%s", L"abcdef"), -1);
    EXPECT_EQ(errno, 0);
    // A percent sign at the end starts a conversion that never names its type.
    EXPECT_EQ(Wide(wbuf, 8, L"100%"), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    // The byte 0xFF cannot occur in UTF-8, so it has no wide form. The next case goes the other
    // way with a lone surrogate, which has no narrow form.
    EXPECT_EQ(Wide(wbuf, 8, L"%hs", "\xff"), -1);
    EXPECT_EQ(errno, EILSEQ);
    errno = 0;
    EXPECT_EQ(Narrow(buf, 8, "%ls", L"\xd800"), -1);
    EXPECT_EQ(errno, EILSEQ);
}

TEST(RuntimeFormat, WideFormatTranslation)
{
    // In Windows wide formats %s takes wide text and %S narrow text, while the standard functions
    // read %s as narrow. Flags, widths and a star have to survive the change, and %% must not be
    // taken for a conversion.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"%s", L"%ls"},       {L"%-10s|%c", L"%-10ls|%lc"}, {L"%S", L"%s"},   {L"%hs", L"%s"},
        {L"%ls", L"%ls"},      {L"%d%%%5.2f", L"%d%%%5.2f"}, {L"%lld", L"%lld"}, {L"%*s", L"%*ls"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::TranslateWideFormat(c.in), c.out) << c.in;
}

TEST(RuntimeFormat, CaseInsensitiveCompare)
{
    EXPECT_EQ(_stricmp("Draw", "dRAW"), 0);
    // By raw codes 'a' (97) comes after 'B' (66), so the result is negative only if case is folded
    // first.
    EXPECT_LT(_stricmp("a", "B"), 0);
    EXPECT_EQ(_wcsicmp(L"\u00c9t\u00e9", L"\u00e9T\u00c9"), 0);
}
