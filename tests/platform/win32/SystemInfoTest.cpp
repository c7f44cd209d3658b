/*
 * Compares the system queries with the display data beneath them and with fixed expectations, then
 * covers the arithmetic of MulDiv and the decoding of UTF-8 text. Settings such as mouse speed and
 * log pixels live in the process and outlast a single call, so these checks depend on their order,
 * and the pixel density is put back after use.
 */
#include "platform/win32/CodePages.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Video.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(SystemInfoTest, ScreenAndWorkAreaFromTheDisplay)
{
    platform::DisplayInfo display = platform::GetDisplayInfo();
    EXPECT_GT(display.width, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), display.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), display.height);
    EXPECT_EQ(GetSystemMetrics(SM_TABLETPC), 0);
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.left, display.usableX);
    // The right and bottom edges of a RECT lie just outside it, so plain differences give width
    // and height.
    EXPECT_EQ(work.right - work.left, display.usableWidth);
    EXPECT_EQ(work.bottom - work.top, display.usableHeight);
    EXPECT_LE(work.right - work.left, display.width);
}

TEST(SystemInfoTest, SystemSettingsStayInTheProcess)
{
    int speed = 0;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0));
    EXPECT_EQ(speed, 10);
    // Setting the speed passes the number itself in the pointer argument, while reading it passes
    // an address to write to.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(static_cast<intptr_t>(14)),
                                      SPIF_SENDCHANGE));
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0));
    EXPECT_EQ(speed, 14);
    // 0 and 21 lie just outside the range 1 to 20. A refused value must leave the 14 set before in
    // place.
    for (intptr_t bad : {0, 21, -3}) {
        EXPECT_FALSE(SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(bad), 0));
    }
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0));
    EXPECT_EQ(speed, 14);

    // The idle pause never triggers: no timeout, no active screensaver.
    int timeout = 99;
    BOOL active = TRUE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_EQ(timeout, 0);
    EXPECT_FALSE(active);

    BOOL running = TRUE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
    EXPECT_FALSE(running);
    BOOL previous = TRUE;
    // Sets the flag and hands back the state before it, here still false; the query after it sees
    // the new one.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, TRUE, &previous, 0));
    EXPECT_FALSE(previous);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
    EXPECT_TRUE(running);
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, &running, 0));
}

TEST(SystemInfoTest, VersionIsAnNtPlatform)
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    // Five 4-byte numbers and a text of 128 characters: 20 + 128 = 148.
    EXPECT_EQ(sizeof(info), 148u);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GT(info.dwMajorVersion, 0u);
    EXPECT_NE(std::string(info.szCSDVersion).find("Linux"), std::string::npos);
    OSVERSIONINFOA small = {};
    // 20 bytes cover the numbers but not the text field, so the call must refuse instead of
    // writing past the size it was given.
    small.dwOSVersionInfoSize = 20;
    EXPECT_FALSE(GetVersionExA(&small));
}

TEST(SystemInfoTest, DeviceCapsAndMulDiv)
{
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    // The device context obtained earlier must report the new density too, so the value is looked
    // up at the time of the call.
    platform::SetLogPixels(120);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
    platform::SetLogPixels(96);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    // A context counts as released once; after that it gives 0 for a second release and for its
    // capabilities.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);

    struct Case {
        int number, numerator, denominator, expected;
    };
    // The product needs 64 bits: INT_MAX * INT_MAX / INT_MAX still has to give INT_MAX. INT_MAX *
    // 4 / 2 is 4294967294, too large for an int, and yields -1, the same value a zero denominator
    // gives.
    const Case cases[] = {
        {10, 120, 72, 17},  // 16.67 rounds up
        {10, 96, 72, 13},   // 13.33 rounds down
        {8, 96, 72, 11},
        {9, 96, 72, 12},
        {1, 1, 2, 1},       // halves away from zero
        {-1, 1, 2, -1},
        {-10, 120, 72, -17},
        {10, -120, 72, -17},
        {7, 3, 0, -1},      // no denominator
        {INT_MAX, 4, 2, -1}, // the result does not fit
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << "*" << c.numerator << "/" << c.denominator;
}

TEST(SystemInfoTest, MultiByteToWideCharDecodesUtf8)
{
    struct Case {
        const char* text;
        int length;
        std::wstring expected;
    };
    // A length of -1 reads up to the terminator and counts it, so the six characters of the third
    // text give 7. The emoji fits in one wchar_t, which is 32 bits wide here. "a\xFF" is split
    // from "b" because b would otherwise be read as another hex digit.
    const Case cases[] = {
        {"abc", -1, std::wstring(L"abc", 4)},             // with its terminator
        {"abc", 2, L"ab"},
        {"caf\xC3\xA9 \xE2\x82\xAC", -1, std::wstring(L"caf\u00e9 \u20ac", 7)},
        {"\xF0\x9F\x98\x80", 4, std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {"a\xFF" "b", 3, std::wstring(L"a\u00ffb")},       // a stray byte is widened alone
        {"\xC3", 1, std::wstring(L"\u00c3")},              // a cut sequence too
        {"\xC0\xAF", 2, std::wstring(L"\u00c0\u00af")},    // an overlong form is no character
        {"", 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A null buffer of size 0 asks for the number of characters needed, which must agree with
        // what the second call writes.
        int needed = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, c.text, c.length, nullptr, 0);
        EXPECT_EQ(needed, static_cast<int>(c.expected.size()));
        std::wstring out(16, L'#');
        int written = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, c.text, c.length, out.data(), 16);
        EXPECT_EQ(std::wstring(out.data(), static_cast<size_t>(written)), c.expected);
    }
    // "abc" with its terminator needs 4 places; with 2 the call returns 0 and leaves the reason in
    // the last error.
    wchar_t tiny[2];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, tiny, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, tiny, 2), 0);
}

} // namespace
