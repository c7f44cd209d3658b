/*
 * Checks the stdio-like PakF functions both with and without an archive object. While no
 * PakInterface exists, the calls work on ordinary files through the C runtime; once one is alive,
 * opening a name looks in its archives before the disk. The route depends on the process-wide
 * pointer that GetPakInterface returns, so the tests keep their PakInterface objects in local
 * scope and leave the pointer null for whichever test runs next.
 */
#include "framework/PakFile.h"

#include "framework/PakInterface.h"
#include "framework/PakInterfaceBase.h"
#include "tests/framework/PakTestArchive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

std::string ReadAll(PakFile* file)
{
    std::string out;
    // Smaller than the test contents, so the loop has to join several reads: "early bytes" arrives
    // as 5, 5 and 1 bytes before a 0 ends it.
    char block[5];
    int got;
    while ((got = PakFRead(block, 1, sizeof(block), file)) > 0)
        out.append(block, static_cast<size_t>(got));
    return out;
}

} // namespace

TEST(PakFile, WithoutArchiveObjectUsesTheRuntime)
{
    ASSERT_EQ(GetPakInterface(), nullptr);
    EXPECT_EQ(PakFOpen("missing.txt", "rb"), nullptr);

    // The explicit length 6 keeps the bytes from the embedded zero onwards, which the plain
    // literal constructor would cut off.
    std::string bytes("a\r\nb\0\xF7", 6);
    ASSERT_TRUE(ovltest::WriteFile("Folder/Loose.bin", bytes));
    PakFile* file = PakFOpen("folder\\loose.BIN", "rb"); // mapped to the disk's names
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->entry, nullptr);
    EXPECT_EQ(ReadAll(file), bytes); // loose bytes are never unscrambled
    EXPECT_NE(PakFEof(file), 0);
    EXPECT_EQ(PakFSeek(file, 0, SEEK_END), 0);
    EXPECT_EQ(PakFTell(file), 6);
    PakFSeek(file, 0, SEEK_SET);
    EXPECT_EQ(PakFGetC(file), 'a');
    EXPECT_EQ(PakUnGetC('a', file), 'a');
    char line[8];
    ASSERT_NE(PakFGetS(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "a\r\n"); // the runtime keeps carriage returns
    EXPECT_EQ(PakFClose(file), 0);
}

TEST(PakFile, HandleOpenedBeforeTheArchiveObjectStillWorks)
{
    ASSERT_TRUE(ovltest::WriteFile("early.txt", "early bytes"));
    PakFile* file = PakFOpen("early.txt", "rb");
    ASSERT_NE(file, nullptr);

    // Uses the name of the file already open but other content, so the text read shows which
    // source served it.
    ASSERT_TRUE(paktest::WriteArchive("test.pak", {{"early.txt", "archived"}}));
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("test.pak"));
    EXPECT_EQ(ReadAll(file), "early bytes");
    EXPECT_EQ(PakFClose(file), 0);

    file = PakFOpen("early.txt", "rb"); // now from the archive
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "archived");
    EXPECT_EQ(PakFClose(file), 0);
}

TEST(PakFile, FirstArchiveObjectStaysPublished)
{
    auto first = std::make_unique<PakInterface>();
    EXPECT_EQ(GetPakInterface(), first.get());
    {
        // Constructing a second object must not replace the published pointer, and neither must
        // destroying it.
        PakInterface second;
        EXPECT_EQ(GetPakInterface(), first.get());
    }
    EXPECT_EQ(GetPakInterface(), first.get()); // the second one's end does not unpublish
    first.reset();
    EXPECT_EQ(GetPakInterface(), nullptr);
}

TEST(PakFile, NullHandlesFailCleanly)
{
    char buffer[4];
    EXPECT_EQ(PakFRead(buffer, 1, 4, nullptr), 0);
    EXPECT_EQ(PakFGetC(nullptr), EOF);
    EXPECT_EQ(PakFGetS(buffer, 4, nullptr), nullptr);
    EXPECT_NE(PakFEof(nullptr), 0);
    EXPECT_EQ(PakFTell(nullptr), -1);
    PakInterface pak;
    // The null checks are repeated because an archive object is now published, which changes the
    // route the free functions can take.
    EXPECT_EQ(PakFRead(buffer, 1, 4, nullptr), 0);
    EXPECT_EQ(PakFGetC(nullptr), EOF);
    EXPECT_EQ(PakFOpen(nullptr, "rb"), nullptr);
}
