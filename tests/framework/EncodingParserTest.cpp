/*
 * Tests how EncodingParser turns a file's bytes into characters, reading them one at a time with
 * GetChar until it returns false. The main test is a table of byte strings run twice, from disk
 * and from an archive, with ReadAll gathering the characters and the error text. A byte order mark
 * selects the encoding and makes UTF-8 strict, while without a mark bytes that are not valid UTF-8
 * stand for themselves. The smaller tests cover line counting, put-back characters, a missing file
 * and reuse of one parser.
 */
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
    // No case expects this error text, so a file that cannot be opened shows up as a mismatch.
    if (!parser.OpenFile(path))
        return {L"", L"open failed"};
    wchar_t c;
    while (parser.GetChar(&c))
        result.chars += c;
    // GetChar returns false both at the end and on bad input, and the error text tells them apart:
    // it is empty at a normal end. Characters read before an error are kept.
    result.error = parser.GetErrorText();
    return result;
}

const std::string kBom = "\xEF\xBB\xBF";

} // namespace

TEST(EncodingParser, DecodesEachEncodingFromDiskAndArchive)
{
    struct Case {
        const char* name;
        // The bytes C0 80 show the difference a mark makes: without one they become U+00C0 and
        // U+0080, with one they stop the reading as an illegal character. In the read-block case,
        // 4094 letters and E2 82 fill 4096 bytes, so the byte that breaks the sequence is the
        // 4097th.
        std::string bytes;
        // One wchar_t holds a whole character here, so the UTF-16 pair D83D DE00 is expected as
        // the single U+1F600. A lone surrogate is passed on unchanged.
        std::wstring chars;
        std::wstring error;
    } cases[] = {
        {"UTF-8 with its mark", kBom + "ab", L"ab", L""},
        {"no mark: UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", L"caf\u00E9 \u20AC \U0001F600", L""},
        {"no mark: bytes that are no UTF-8 stand for themselves", "ab\xE9\xFF", L"ab\u00E9\u00FF", L""},
        {"no mark: half a mark", "\xEF\xBB" "A", L"\u00EF\u00BB" L"A", L""},
        {"no mark: a sequence broken by the start of another", "\xE2\x82\xC3\xA9", L"\u00E2\u0082\u00E9", L""},
        {"no mark: a sequence cut by the end", "a\xE2\x82", L"a\u00E2\u0082", L""},
        {"no mark: overlong", "\xC0\x80z", L"\u00C0\u0080z", L""},
        {"no mark: surrogate", "\xED\xA0\x80", L"\u00ED\u00A0\u0080", L""},
        {"no mark: a lone continuation byte", "\x80\x80", L"\u0080\u0080", L""},
        {"no mark: beyond U+10FFFF", "\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080", L""},
        {"no mark: broken across the read block",
         std::string(4094, 'a') + "\xE2\x82<\xC3\xA9", std::wstring(4094, L'a') + L"\u00E2\u0082<\u00E9", L""},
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
        // Declared outside the block that fills it, so the archive stays open while the cases are
        // read.
        std::unique_ptr<PakInterface> pak;
        if (archived) {
            std::vector<paktest::Record> records;
            // Records get the same names as the disk files, so ReadAll takes the same path in both
            // rounds.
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

TEST(EncodingParser, ALineBreakEndingABrokenSequenceIsCounted)
{
    // E2 announces a three-byte sequence and the newline breaks it. The first two bytes then stand
    // for themselves, and the newline, though already read as part of the attempt, must still
    // raise the line number from 1 to 2.
    ASSERT_TRUE(ovltest::WriteFile("lines.txt", "\xE2\x82\nz"));
    EncodingParser parser;
    ASSERT_TRUE(parser.OpenFile("lines.txt"));
    std::wstring got;
    wchar_t c;
    while (parser.GetChar(&c))
        got += c;
    EXPECT_EQ(got, L"\u00E2\u0082\nz");
    EXPECT_EQ(parser.GetCurrentLineNum(), 2);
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
    // Counting starts at 1, and three newlines have been read.
    EXPECT_EQ(parser.GetCurrentLineNum(), 4);

    // Put-back characters are taken from the end of the vector: y, pushed last, comes first, then
    // x, and then z from the file.
    parser.putBack.push_back(L'x');
    parser.putBack.push_back(L'y');
    std::wstring got;
    while (parser.GetChar(&c))
        got += c;
    EXPECT_EQ(got, L"yxz");
    // Reaching the end of the file does not count as a failure.
    EXPECT_FALSE(parser.HasFailed());
}

TEST(EncodingParser, MissingFileFails)
{
    EncodingParser parser;
    EXPECT_FALSE(parser.OpenFile("no/such.xml"));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetErrorText(), L"Unable to open file no/such.xml");
    // Stays at 0 while no file is open; a successful open sets it to 1.
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);
    wchar_t c;
    EXPECT_FALSE(parser.GetChar(&c));
}

TEST(EncodingParser, ReopeningStartsAfresh)
{
    // The first file is UTF-16 and the second a single plain byte, so an encoding kept from the
    // first would misread the second.
    ASSERT_TRUE(ovltest::WriteFile("one.txt", std::string("\xFF\xFE\x41\x00", 4)));
    ASSERT_TRUE(ovltest::WriteFile("two.txt", "b"));
    EncodingParser parser;
    ASSERT_TRUE(parser.OpenFile("one.txt"));
    // Must be dropped by the next open, or q would come out before b.
    parser.putBack.push_back(L'q');
    ASSERT_TRUE(parser.OpenFile("two.txt"));
    wchar_t c;
    ASSERT_TRUE(parser.GetChar(&c));
    EXPECT_EQ(c, L'b');
    EXPECT_FALSE(parser.GetChar(&c));
}
