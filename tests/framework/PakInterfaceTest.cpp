/*
 * Exercises PakInterface from path normalisation through archive loading to opening, reading,
 * seeking and searching. Archives are built with the paktest helpers, written to disk and loaded
 * with AddArchive; the tests then go through the public calls and at times look at entries,
 * archives or a handle's fields directly. Names are matched in normalised form, and a loaded
 * archive takes precedence over a loose file when opening for reading. Loose files with different
 * content are placed beside the archives so that the text read tells which source was used.
 */
#include "framework/PakInterface.h"

#include "framework/PakFile.h"
#include "tests/framework/PakTestArchive.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

std::string ReadAll(PakInterface& pak, PakFile* file)
{
    std::string out;
    char block[7]; // small, so that reads cross block boundaries
    int got;
    while ((got = pak.FRead(block, 1, sizeof(block), file)) > 0)
        out.append(block, static_cast<size_t>(got));
    return out;
}

// The content of name opened for reading, or "<null>".
std::string Open(PakInterface& pak, const std::string& name)
{
    PakFile* file = pak.FOpen(name.c_str(), "rb");
    if (!file)
        return "<null>";
    // A null entry marks a handle on a loose file. The "disk:" prefix carries that into the
    // expected strings, so a case fails if the right bytes come from the wrong place.
    std::string out = (file->entry ? "" : "disk:") + ReadAll(pak, file);
    pak.FClose(file);
    return out;
}

std::string Cwd() { return std::filesystem::current_path().string(); }

} // namespace

TEST(PakNormalize, Names)
{
    // Normalising gives upper case, single backslashes and resolved parent steps. In a\..\..\b the
    // first .. removes a, the second finds nothing left to remove and is dropped, giving B. A ..
    // at the very front stays, as does a leading separator, while a full path below the current
    // folder loses that folder's part.
    struct Case {
        const char* name;
        std::string in;
        std::string expected;
    } cases[] = {
        {"mixed separators and case", "images/Sub//a.PNG", "IMAGES\\SUB\\A.PNG"},
        {"up one level", "images\\sub\\x\\..\\a.png", "IMAGES\\SUB\\A.PNG"},
        {"up from the first folder", "b\\..\\d.txt", "D.TXT"},
        {"leading separator stays", "\\b\\..\\d.txt", "\\D.TXT"},
        {"single dot stays", "a\\.\\b", "A\\.\\B"},
        {"dots inside a name stay", "a..b/c", "A..B\\C"},
        {"leading dots stay", "../x", "..\\X"},
        {"above the start", "a\\..\\..\\b", "B"},
        {"full path below the current folder", Cwd() + "/images/sub/a.png", "IMAGES\\SUB\\A.PNG"},
        {"full path elsewhere", "/elsewhere/a.png", "\\ELSEWHERE\\A.PNG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePakPath(c.in), c.expected) << c.name;
}

class PakArchiveTest : public ::testing::Test {
protected:
    PakInterface pak;

    // The ASSERT macros return from Add alone, not from the calling test, so after a failed load
    // the test body still runs and may report follow-on failures.
    void Add(const std::string& path, const std::vector<paktest::Record>& records)
    {
        ASSERT_TRUE(paktest::WriteArchive(path, records));
        ASSERT_TRUE(pak.AddArchive(path));
    }
};

TEST_F(PakArchiveTest, LooksUpNamesLikeTheDisk)
{
    // The separator in front of top.txt belongs to its key, so the lookup that finds it must keep
    // the separator too: \b\..\top.txt becomes \TOP.TXT.
    Add("test.pak", {{"images\\sub\\A.png", "png"}, {"D.txt", "d"}, {"\\top.txt", "top"}});
    ovltest::WriteFile("loose.txt", "on disk");
    // Has the same name as an archived entry but other content, so a wrong search order would show
    // up as "disk:disk copy".
    ovltest::WriteFile("images/sub/a.png", "disk copy");
    std::string longName(300, 'x');
    // The path is 200 + 1 + 99 = 300 characters long. It is split into a folder and a file because
    // common file systems limit a single name to 255 bytes, which 300 characters in one piece
    // would exceed.
    ovltest::WriteFile(longName.substr(0, 200) + "/" + longName.substr(0, 99), "long");

    struct Case {
        const char* name;
        std::string open;
        std::string expected;
    } cases[] = {
        {"mixed case and doubled separators", "images/Sub//a.PNG", "png"},
        {"parent folder", "images\\sub\\x\\..\\a.png", "png"},
        {"full path below the current folder", Cwd() + "/images/sub/a.png", "png"},
        {"up from the first folder", "b\\..\\d.txt", "d"},
        {"leading separator", "\\b\\..\\top.txt", "top"},
        {"archive before the disk", "images/sub/a.png", "png"},
        {"loose file", "loose.txt", "disk:on disk"},
        {"missing everywhere", "missing.txt", "<null>"},
        {"over 255 bytes goes to the disk", longName.substr(0, 200) + "/" + longName.substr(0, 99), "disk:long"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(pak, c.open), c.expected) << c.name;
}

TEST_F(PakArchiveTest, LaterDuplicateWins)
{
    // a.txt and A.TXT normalise to the same key, so the second record replaces the first within
    // one archive. The next Add shows the same rule across archives, with a.txt unaffected because
    // two.pak does not contain it.
    Add("one.pak", {{"a.txt", "first"}, {"A.TXT", "second"}, {"b.txt", "b1"}});
    EXPECT_EQ(Open(pak, "a.txt"), "second");
    Add("two.pak", {{"B.txt", "b2"}});
    EXPECT_EQ(Open(pak, "b.txt"), "b2");
    EXPECT_EQ(Open(pak, "a.txt"), "second");
}

TEST_F(PakArchiveTest, ArchiveFindsItselfUnderItsNormalisedPath)
{
    Add("sub/self.pak", {{"x.txt", "x"}});
    // Had this come from the disk, Open would have put "disk:" in front and the first four
    // characters would be "disk" instead of the magic.
    std::string bytes = Open(pak, "sub/self.pak");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xC0\x4A\xC0\xBA", 4)); // unscrambled magic
}

TEST_F(PakArchiveTest, ReadsAndSeeks)
{
    Add("test.pak", {{"ten.bin", "0123456789"}});
    PakFile* file = pak.FOpen("ten.bin", "rb");
    ASSERT_NE(file, nullptr);

    char buffer[16] = {};
    // Asks for 4 * 3 = 12 bytes with 10 left. All 10 are copied, but the result counts whole
    // elements, 10 / 4 = 2, so the last two bytes are in the buffer without being reported.
    EXPECT_EQ(pak.FRead(buffer, 4, 3, file), 2); // 10 bytes copied, 2 whole elements
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    // The short read has already used up the entry, so the end shows at once, with no further
    // failing read needed.
    EXPECT_NE(pak.FEof(file), 0);
    EXPECT_EQ(pak.FRead(buffer, 1, 4, file), 0);
    // A zero element size must give 0, since a count worked out as bytes divided by size would
    // divide by zero here.
    EXPECT_EQ(pak.FRead(buffer, 0, 4, file), 0);

    struct Case {
        const char* name;
        int32_t from;
        int32_t offset;
        int origin;
        int32_t expected;
    } seeks[] = {
        {"before the start clamps to 0", 4, -5, SEEK_SET, 0},
        {"past the end clamps to the size", 4, 20, SEEK_SET, 10},
        {"end", 4, 0, SEEK_END, 10},
        {"from the end", 4, -3, SEEK_END, 7},
        {"relative", 4, 2, SEEK_CUR, 6},
        {"relative below 0", 4, -9, SEEK_CUR, 0},
        {"unknown origin leaves the position", 4, 2, 77, 4},
    };
    for (const auto& s : seeks) {
        // Starting each case from its own position keeps the cases independent. The seek reports 0
        // even when the target is clamped or the origin unknown, so the position has to be checked
        // through FTell: from 4, an offset of -9 aims at -5 and ends at 0.
        pak.FSeek(file, s.from, SEEK_SET);
        EXPECT_EQ(pak.FSeek(file, s.offset, s.origin), 0) << s.name;
        EXPECT_EQ(pak.FTell(file), s.expected) << s.name;
    }

    // Reading at 1 moves the position to 2 and UnGetC steps it back to 1, so the next read gives
    // '1' again and not the 'z' passed in.
    pak.FSeek(file, 1, SEEK_SET);
    EXPECT_EQ(pak.FGetC(file), '1');
    EXPECT_EQ(pak.UnGetC('z', file), 'z');
    EXPECT_EQ(pak.FGetC(file), '1'); // the byte is read again; the character is not stored
    // At the start there is nothing to step back over: the position stays 0, yet the character is
    // still returned as if pushed back.
    pak.FSeek(file, 0, SEEK_SET);
    EXPECT_EQ(pak.UnGetC('z', file), 'z');
    EXPECT_EQ(pak.FTell(file), 0);
    pak.FClose(file);
}

TEST_F(PakArchiveTest, CharacterAndLineReadsSkipCarriageReturns)
{
    Add("test.pak", {{"crlf.txt", "a\r\n"}, {"lines.txt", "one\r\ntwo"}, {"cr.txt", "\r\r"}});
    PakFile* file = pak.FOpen("crlf.txt", "rt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pak.FGetC(file), 'a');
    EXPECT_EQ(pak.FGetC(file), '\n');
    EXPECT_EQ(pak.FGetC(file), EOF);

    char line[16];
    pak.FSeek(file, 0, SEEK_SET);
    ASSERT_EQ(pak.FGetS(line, sizeof(line), file), line);
    EXPECT_STREQ(line, "a\n");
    // Puts known text in the buffer to prove that a line read at the end returns null without
    // touching it, not even to store a terminator.
    std::strcpy(line, "kept");
    EXPECT_EQ(pak.FGetS(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "kept");
    pak.FClose(file);

    file = pak.FOpen("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    // A size of 3 leaves room for "on" and the terminator. The next call goes on inside the same
    // line with "e", skips the carriage return and stops after the newline; the last line has no
    // newline and ends with the data.
    ASSERT_NE(pak.FGetS(line, 3, file), nullptr); // size - 1 characters at most
    EXPECT_STREQ(line, "on");
    ASSERT_NE(pak.FGetS(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "e\n");
    ASSERT_NE(pak.FGetS(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "two");
    EXPECT_EQ(pak.FGetS(line, sizeof(line), file), nullptr);
    pak.FClose(file);

    // With nothing but carriage returns, no character is left to store, so the result is null as
    // at the end of the file. The skipping applies here even though the mode is "rb".
    file = pak.FOpen("cr.txt", "rb");
    EXPECT_EQ(pak.FGetS(line, sizeof(line), file), nullptr);
    pak.FClose(file);
}

TEST_F(PakArchiveTest, LengthAndSizeBytesOfThirteenSurvive)
{
    // A carriage-return byte in the directory must not be skipped while it is read.
    std::string name = "thirteen.txt"; // 12 bytes, plus a folder letter: 13
    // The name length and the low byte of the data size are both 13, the code of a carriage
    // return. Skipping either would shift every later field, so after.txt, whose record comes
    // next, checks that the directory is still in step. The data is 13 carriage returns as well,
    // to show that block reads keep them.
    Add("test.pak", {{"a" + name, std::string(13, '\r')}, {"after.txt", "after"}});
    EXPECT_EQ(Open(pak, "athirteen.txt"), std::string(13, '\r'));
    EXPECT_EQ(Open(pak, "after.txt"), "after");
}

TEST_F(PakArchiveTest, WritingModesOpenLooseFiles)
{
    Add("test.pak", {{"save.txt", "archived"}});
    PakFile* file = pak.FOpen("save.txt", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->entry, nullptr);
    // The handle wraps a runtime file, so the test writes through it directly. Closing comes
    // before ReadFile because the text may sit in the stream's buffer until then.
    std::fputs("written", file->file);
    pak.FClose(file);
    EXPECT_EQ(ovltest::ReadFile("save.txt"), "written");
    // Writing the loose file does not hide the archived entry: opening for reading still finds the
    // archive first.
    EXPECT_EQ(Open(pak, "save.txt"), "archived");
    // The wide-character open gives null although the name exists both in the archive and on the
    // disk.
    EXPECT_EQ(pak.FOpenW(L"save.txt", L"rb"), nullptr);
}

TEST_F(PakArchiveTest, SearchListsArchiveEntriesBeforeDiskFiles)
{
    // Entry x\sub\c.png shows that a search also reaches deeper folders and reports just the last
    // part of the name. Entry xy\no.png must stay out, so the folder has to match together with
    // its separator and not merely as the prefix "x".
    Add("test.pak", {{"x\\b.png", "bb", 11, 22}, {"x\\a.txt", "a"}, {"x\\sub\\c.png", "c"}, {"xy\\no.png", ""}, {"y.png", ""}});
    ovltest::WriteFile("x/disk.png", "disk");

    struct Case {
        const char* name;
        const char* pattern;
        std::vector<std::string> archive; // in key order
        bool disk;                        // whether disk.png follows
    } cases[] = {
        {"every file of a folder", "x\\*.*", {"a.txt", "b.png", "c.png"}, true},
        {"an extension", "X/*.PNG", {"b.png", "c.png"}, true},
        {"no match in the archive", "x\\*.ogg", {}, false},
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAA data;
        std::vector<std::string> archive;
        std::set<std::string> disk;
        HANDLE find = pak.FindFirstFile(c.pattern, &data);
        if (find != INVALID_HANDLE_VALUE) {
            // The search handle points to a PakFindData. Its diskHandle stays invalid while
            // results come from the archive and becomes valid once the disk search has taken over,
            // which is how the loop sorts the names.
            auto* state = static_cast<PakFindData*>(find);
            // FindFirstFile has already filled data with the first match, so the body must run
            // once before FindNextFile overwrites it.
            do {
                (state->diskHandle == INVALID_HANDLE_VALUE ? archive.push_back(data.cFileName)
                                                           : (void)disk.insert(data.cFileName));
            } while (pak.FindNextFile(find, &data));
            EXPECT_TRUE(pak.FindClose(find));
        }
        // The archive names are compared as a sequence because they come in key order; the disk
        // names go into a set because directory order is not fixed. When nothing is found both
        // containers stay empty, which is what the .ogg case expects.
        EXPECT_EQ(archive, c.archive) << c.name;
        EXPECT_EQ(disk.count("disk.png") == 1, c.disk) << c.name;
    }

    WIN32_FIND_DATAA data;
    HANDLE find = pak.FindFirstFile("x\\*.png", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "b.png");
    // Size and times come from the record: "bb" has 2 bytes, and 11 and 22 are the low and high
    // halves given to Add.
    EXPECT_EQ(data.nFileSizeLow, 2u);
    EXPECT_EQ(data.dwFileAttributes, 0u);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, 11u);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, 22u);
    pak.FindClose(find);

    EXPECT_EQ(pak.FindFirstFile("x\\b.png", &data), INVALID_HANDLE_VALUE); // no asterisk, not on disk
}

TEST_F(PakArchiveTest, InvalidArchivesAreRefusedWhole)
{
    // A valid archive is loaded first, so the counts can show that a refused one neither adds
    // anything nor disturbs what was there.
    Add("good.pak", {{"good.txt", "good"}});
    size_t entriesBefore = pak.entries.size();

    std::string valid = paktest::Plain({{"bad.txt", "0123456789"}});
    // The size of bad.txt starts at byte 17, after an 8-byte header, 2 bytes of flags and length
    // and a 7-byte name. The whole archive is 17 + 12 + 1 + 10 = 40 bytes, and the cuts below rely
    // on this layout.
    size_t sizeField = 8 + 2 + 7; // header, flags and length, name
    auto withSize = [&](uint32_t size) {
        std::string bytes = valid;
        for (int i = 0; i < 4; ++i)
            bytes[sizeField + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        return bytes;
    };
    // Each case spoils one thing. Cutting at 6 splits the version field, 13 leaves 3 of the 7 name
    // bytes, 29 stops just before the end byte, and dropping the last byte leaves 9 of the 10 data
    // bytes. Size 11 is one more than the data holds, 0xFFFFFFF0 is -16 when read as signed, and
    // 0x7FFFFFFF overflows a signed 32-bit sum once an offset is added.
    struct Case {
        const char* name;
        std::string plain;
    } cases[] = {
        {"bad magic", paktest::Plain({{"bad.txt", "x"}}, 0x12345678)},
        {"newer version", paktest::Plain({{"bad.txt", "x"}}, kPakMagic, 1)},
        {"truncated header", valid.substr(0, 6)},
        {"name past the end", valid.substr(0, 13)},
        {"no end of directory", valid.substr(0, 8 + 2 + 7 + 12)},
        {"data past the end", valid.substr(0, valid.size() - 1)},
        {"size past the end", withSize(11)},
        {"negative size", withSize(0xFFFFFFF0u)},
        {"huge size", withSize(0x7FFFFFFFu)},
    };
    for (const Case& c : cases) {
        // The damaged bytes are scrambled like a real archive, so that the intended defect causes
        // the refusal and not a wrong scrambling.
        ASSERT_TRUE(ovltest::WriteFile("bad.pak", paktest::Scrambled(c.plain)));
        EXPECT_FALSE(pak.AddArchive("bad.pak")) << c.name;
        // Some cases fail after the record for bad.txt can already have been read, so loading must
        // not leave entries from a half-accepted directory.
        EXPECT_EQ(pak.entries.size(), entriesBefore) << c.name;
        EXPECT_EQ(pak.archives.size(), 1u) << c.name;
    }
    ASSERT_TRUE(ovltest::WriteFile("empty.pak", ""));
    EXPECT_FALSE(pak.AddArchive("empty.pak"));
    EXPECT_FALSE(pak.AddArchive("missing.pak"));
    // A folder is refused like a missing file.
    EXPECT_FALSE(pak.AddArchive("."));
    EXPECT_EQ(Open(pak, "good.txt"), "good");

    // Unscrambled bytes are not an archive either.
    ASSERT_TRUE(ovltest::WriteFile("plain.pak", valid));
    EXPECT_FALSE(pak.AddArchive("plain.pak"));
}

TEST_F(PakArchiveTest, EmptyEntriesAndTrailingBytes)
{
    // The four extra bytes after the data are tolerated and must not leak into last.txt. The empty
    // entry must open as empty text, which Open keeps apart from "<null>" for a name not found.
    std::string bytes = paktest::Scrambled(paktest::Plain({{"empty.txt", ""}, {"last.txt", "end"}}) + "tail");
    ASSERT_TRUE(ovltest::WriteFile("test.pak", bytes));
    ASSERT_TRUE(pak.AddArchive("test.pak"));
    EXPECT_EQ(Open(pak, "empty.txt"), "");
    EXPECT_EQ(Open(pak, "last.txt"), "end");
}
