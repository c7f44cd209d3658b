#include "framework/EncodingParser.h"

#include "framework/PakInterface.h"
#include "tests/framework/PakTestArchive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct Result {
    std::wstring chars;
    std::wstring error;
};

Result ReadAll(const std::string& path)
{
    EncodingParser parser;
    Result result;
    if (!parser.OpenFile(path))
        return {L"", L"open failed"};
    wchar_t c;
    while (parser.GetChar(&c))
        result.chars += c;
    result.error = parser.GetErrorText();
    return result;
}

const std::string kBom = "\xEF\xBB\xBF";

} // namespace

TEST(EncodingParser, DecodesEachEncodingFromDiskAndArchive)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring chars;
        std::wstring error;
    } cases[] = {
        {"UTF-8 with its mark", kBom + "ab", L"ab", L""},
        {"no mark: single bytes", "ab\xE9\xFF", L"ab\u00E9\u00FF", L""},
        {"half a mark: single bytes", "\xEF\xBB" "A", L"\u00EF\u00BB" L"A", L""},
        {"carriage return first", "\r\nab", L"\r\nab", L""},
        {"UTF-16 big-endian", std::string("\xFE\xFF\x00\x41", 4), L"A", L""},
        {"UTF-16 little-endian", std::string("\xFF\xFE\x41\x00", 4), L"A", L""},
        {"UTF-16 pair little-endian", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), L"\U0001F600", L""},
        {"UTF-16 pair big-endian", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), L"\U0001F600", L""},
        {"UTF-16 lone surrogate passes", std::string("\xFF\xFE\x3D\xD8\x41\x00", 6), std::wstring{0xD83D, L'A'}, L""},
        {"UTF-16 odd last byte", std::string("\xFF\xFE\x41\x00\x42", 5), L"A", L""},
        {"UTF-8 three bytes", kBom + "\xE2\x82\xAC", L"\u20AC", L""},
        {"UTF-8 above U+FFFF is one character", kBom + "\xF0\x9F\x98\x80", L"\U0001F600", L""},
        {"UTF-8 mark later is a character", kBom + "a" + kBom, L"a\uFEFF", L""},
        {"UTF-8 overlong two bytes", kBom + "a\xC0\x80", L"a", L"Illegal Character"},
        {"UTF-8 overlong three bytes", kBom + "\xE0\x80\x80", L"", L"Illegal Character"},
        {"UTF-8 overlong four bytes", kBom + "\xF0\x80\x80\x80", L"", L"Illegal Character"},
        {"UTF-8 surrogate", kBom + "\xED\xA0\x80", L"", L"Illegal Character"},
        {"UTF-8 FFFE", kBom + "\xEF\xBF\xBE", L"", L"Illegal Character"},
        {"UTF-8 lone continuation byte", kBom + "\x80", L"", L"Illegal Character"},
        {"UTF-8 FE", kBom + "\xFE", L"", L"Illegal Character"},
        {"UTF-8 cut short", kBom + "\xE2\x82", L"", L"Illegal Character"},
        {"UTF-8 bad continuation", kBom + "\xE2\x41\x41", L"", L"Illegal Character"},
        {"UTF-8 beyond U+10FFFF", kBom + "\xF4\x90\x80\x80", L"", L"Illegal Character"},
        {"UTF-8 five bytes", kBom + "\xF8\x88\x80\x80\x80", L"", L"Illegal Character"},
        {"empty file", "", L"", L""},
    };
    for (bool archived : {false, true}) {
        std::unique_ptr<PakInterface> pak;
        if (archived) {
            std::vector<paktest::Record> records;
            for (size_t i = 0; i < std::size(cases); ++i)
                records.push_back({"case" + std::to_string(i), cases[i].bytes});
            ASSERT_TRUE(paktest::WriteArchive("cases.pak", records));
            pak = std::make_unique<PakInterface>();
            ASSERT_TRUE(pak->AddArchive("cases.pak"));
        }
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            std::string path = "case" + std::to_string(i);
            if (!archived) {
                ASSERT_TRUE(ovltest::WriteFile(path, c.bytes));
            }
            Result r = ReadAll(path);
            EXPECT_EQ(r.chars, c.chars) << c.name << (archived ? " (archive)" : " (disk)");
            EXPECT_EQ(r.error, c.error) << c.name << (archived ? " (archive)" : " (disk)");
        }
    }
}

TEST(EncodingParser, CountsLinesAndReadsPutBackFirst)
{
    ASSERT_TRUE(ovltest::WriteFile("lines.txt", "\n\n\nz"));
    EncodingParser parser;
    ASSERT_TRUE(parser.OpenFile("lines.txt"));
    EXPECT_EQ(parser.GetCurrentLineNum(), 1);
    EXPECT_EQ(parser.GetFileName(), "lines.txt");
    wchar_t c;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(parser.GetChar(&c));
    EXPECT_EQ(parser.GetCurrentLineNum(), 4);

    parser.putBack.push_back(L'x');
    parser.putBack.push_back(L'y');
    std::wstring got;
    while (parser.GetChar(&c))
        got += c;
    EXPECT_EQ(got, L"yxz");
    EXPECT_FALSE(parser.HasFailed());
}

TEST(EncodingParser, MissingFileFails)
{
    EncodingParser parser;
    EXPECT_FALSE(parser.OpenFile("no/such.xml"));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetErrorText(), L"Unable to open file no/such.xml");
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);
    wchar_t c;
    EXPECT_FALSE(parser.GetChar(&c));
}

TEST(EncodingParser, ReopeningStartsAfresh)
{
    ASSERT_TRUE(ovltest::WriteFile("one.txt", std::string("\xFF\xFE\x41\x00", 4)));
    ASSERT_TRUE(ovltest::WriteFile("two.txt", "b"));
    EncodingParser parser;
    ASSERT_TRUE(parser.OpenFile("one.txt"));
    parser.putBack.push_back(L'q');
    ASSERT_TRUE(parser.OpenFile("two.txt"));
    wchar_t c;
    ASSERT_TRUE(parser.GetChar(&c));
    EXPECT_EQ(c, L'b');
    EXPECT_FALSE(parser.GetChar(&c));
}
