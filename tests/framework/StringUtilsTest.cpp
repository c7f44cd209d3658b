/*
 * Checks the text helpers: parsing numbers, printf-style formatting, converting between UTF-8 and
 * wide text, and small edits such as trimming and decoding entities. Most tests walk a table of
 * inputs and expected results, with the failing input printed beside the mismatch. Much of the
 * weight is on odd input, where each helper has its own rule: some keep what was read so far,
 * others give an empty text or zero.
 */
#include "framework/StringUtils.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(StringUtils, StringToIntFollowsHexAndStopRules)
{
    // Parsing stops at the first character that does not fit and keeps the value so far, so "7abc"
    // is 7 and "abc" is 0, both successes; the empty text is the one failure. The hex prefix
    // counts at the very start: "-0x10" reads the 0 and stops at the x. The smallest int is
    // written as -2147483647 - 1 because 2147483648 is no int literal.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0x1F", true, 31},   {"0X1f", true, 31},  {"-42", true, -42}, {"7abc", true, 7},
        {"12ab", true, 12},   {"abc", true, 0},    {"", false, 0},     {"-0x10", true, 0},
        {"0x", true, 0},      {"5x1", true, 5},    {"0xx1", true, 0},  {"x5", true, 0},
        {"-", true, 0},       {"4294967297", true, 1}, // wraps in 32 bits
        {"0xFFFFFFFF", true, -1}, {"2147483648", true, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that the output is written even on failure, where it becomes 0.
        int out = 99;
        EXPECT_EQ(StringToInt(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
        int wout = 99;
        EXPECT_EQ(WStringToInt(StringToWString(c.text), &wout), c.ok) << c.text;
        EXPECT_EQ(wout, c.value) << c.text;
    }
}

TEST(StringUtils, WStringToDouble)
{
    // Stricter than the integer parser: one unexpected character, a second point or an exponent
    // fails the whole text and gives 0.0. Digits may be absent on either side of the point.
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    } cases[] = {
        {L"2.50", true, 2.5}, {L"1e3", false, 0.0}, {L"-0.25", true, -0.25}, {L"1.", true, 1.0},
        {L".5", true, 0.5},   {L"", false, 0.0},    {L"1.2.3", false, 0.0}, {L"12", true, 12.0},
        {L"3x", false, 0.0},  {L"--1", false, 0.0},
    };
    for (const auto& c : cases) {
        double out = 99;
        EXPECT_EQ(WStringToDouble(c.text, &out), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(out, c.value);
    }
    double out = 0;
    EXPECT_TRUE(WStringToDouble(L"-", &out));
    // A lone minus is accepted and gives negative zero, which compares equal to 0.0, so the sign
    // bit has to be looked at.
    EXPECT_TRUE(std::signbit(out));
}

TEST(StringUtils, CommaSeparate)
{
    // A negative number gives an empty text, not a signed one.
    struct Case {
        int value;
        const wchar_t* text;
    } cases[] = {{1000, L"1,000"}, {999, L"999"}, {0, L"0"}, {1234567, L"1,234,567"},
                 {100000, L"100,000"}, {-5, L""}, {2147483647, L"2,147,483,647"}};
    for (const auto& c : cases)
        EXPECT_EQ(CommaSeparate(c.value), c.text) << c.value;
}

TEST(StringUtils, FormatBufferLimits)
{
    // The lengths sit on both sides of 160 and 320, then go far beyond, so a character lost at a
    // size boundary would show.
    for (size_t len : {0u, 1u, 159u, 160u, 161u, 320u, 321u, 5000u, 200000u}) {
        std::string text(len, 'a');
        EXPECT_EQ(StrFormat("%s", text.c_str()), text) << len;
        std::wstring wtext(len, L'b');
        EXPECT_EQ(WStrFormat(L"%s", wtext.c_str()), wtext) << len;
    }
    // The longest text kept is 1,310,720 characters.
    std::string huge(1400000, 'c');
    // 1,310,720 is 160 doubled thirteen times. A longer text is cut there, while a conversion
    // error gives nothing at all.
    EXPECT_EQ(StrFormat("%s", huge.c_str()).size(), 1310720u);
}

TEST(StringUtils, FormatErrorsGiveAnEmptyTextAtOnce)
{
    // Errors are not truncation: no buffer is large enough, so nothing is grown or kept.
    EXPECT_EQ(WStrFormat(L"100%"), L"");
    EXPECT_EQ(WStrFormat(L"%hs", "not \xff\xfe UTF-8"), L"");
    // The valid "5 " in front of the bad bytes is dropped too.
    EXPECT_EQ(WStrFormat(L"%d %hs", 5, std::string(500, '\xff').c_str()), L"");
    // 0xD800 is half of a surrogate pair and has no narrow form of its own.
    EXPECT_EQ(StrFormat("%ls", L"\xd800"), "");
    // Valid text after an error formats as before.
    EXPECT_EQ(WStrFormat(L"%d%%", 100), L"100%");
    EXPECT_EQ(WStrFormat(L"%hs", "caf\xc3\xa9"), L"caf\u00e9");
}

TEST(StringUtils, WideFormatTakesWideStringsAndChars)
{
    // In a wide format %s and %c take wide arguments and %S takes a narrow one. 2.25 lies exactly
    // halfway, comes out as 2.2 and is then padded to five characters.
    EXPECT_EQ(WStrFormat(L"[%s|%c|%d|%5.1f|%S]", L"wide \u00e9", L'\u20ac', -7, 2.25, "narrow"),
              L"[wide \u00e9|\u20ac|-7|  2.2|narrow]");
    EXPECT_EQ(WStrFormat(L"100%%"), L"100%");
    EXPECT_EQ(StrFormat("%s-%03d", "x", 5), "x-005");
}

TEST(StringUtils, Utf8Conversion)
{
    // Each pair is converted both ways. The last one holds 0x1F600 in a single element, which
    // needs a wchar_t wider than 16 bits.
    struct Case {
        const char* narrow;
        std::wstring wide;
    } cases[] = {
        {"plain", L"plain"},
        {"\xC3\xA9t\xC3\xA9", L"\u00e9t\u00e9"},
        {"\xE2\x82\xAC", L"\u20ac"},
        {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringToWString(c.narrow), c.wide) << c.narrow;
        EXPECT_EQ(WStringToString(c.wide), c.narrow) << c.narrow;
    }
    // Bytes that are not valid UTF-8 are widened one by one.
    struct Bad {
        // One bad sequence is enough to widen the whole text bytewise: 0xC0 0xAF becomes the
        // characters 0xC0 and 0xAF, not the slash it would spell as an overlong form.
        const char* what;
        std::string bytes;
        std::wstring wide;
    } bad[] = {
        {"lone high byte", "a\xE9z", L"a\u00e9z"},
        {"truncated sequence", "\xE2\x82", L"\u00e2\u0082"},
        {"overlong", "\xC0\xAF", L"\u00c0\u00af"},
        {"encoded surrogate", "\xED\xA0\x80", L"\u00ed\u00a0\u0080"},
    };
    for (const auto& b : bad)
        EXPECT_EQ(StringToWString(b.bytes), b.wide) << b.what;
    // A character UTF-8 cannot carry makes the result empty.
    EXPECT_EQ(WStringToString(std::wstring(1, static_cast<wchar_t>(0xD800))), "");
    EXPECT_EQ(WStringToString(std::wstring(1, static_cast<wchar_t>(0x110000))), "");
}

TEST(StringUtils, CaseAndTrim)
{
    EXPECT_EQ(StringToLower("MiXeD 123"), "mixed 123");
    EXPECT_EQ(WStringToLower(L"ABC\u00c9"), L"abc\u00e9");
    EXPECT_EQ(Trim("  \t a b \r\n"), "a b");
    EXPECT_EQ(Trim(" \t\n"), "");
    EXPECT_EQ(Trim(""), "");
}

TEST(StringUtils, DecodeXmlEntities)
{
    // An unknown name between & and ; shrinks to a bare &, so "&foo;x" gives "&x", and numeric
    // references such as &#65; fare the same. Without a closing semicolon the text stays as it is.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a &lt; b &amp;&amp; c", L"a < b && c"},
        {L"&foo;x", L"&x"},
        {L"AT&T", L"AT&T"},
        {L"&gt;&quot;&apos;&nbsp;&cr;", L">\"' \n"},
        {L"&#65;", L"&"},
        {L"&;", L"&"},
        {L"end&", L"end&"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeXmlEntities(c.in), c.out) << c.in;
}
