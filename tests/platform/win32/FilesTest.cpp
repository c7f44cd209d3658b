/*
 * Checks wildcard searches and deletion on a small tree of real files, including a folder and a
 * dangling link. Find runs one whole search and returns the names as a set, which the table
 * compares with what each pattern should match. Single searches then look at the attributes of the
 * link and the folder before DeleteFileA is tried on both.
 */
#include "platform/win32/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::set<std::string> Find(const std::string& pattern)
{
    // A set makes the comparison independent of the order in which the folder is read.
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already filled in the first match, so it is stored before the next one is
    // asked for.
    do {
        names.insert(data.cFileName);
    } while (FindNextFileA(find, &data));
    EXPECT_TRUE(FindClose(find));
    return names;
}

TEST(FilesTest, PatternsAsTheArchiveCodePassesThem)
{
    for (const char* file : {"images/Sub/a.png", "images/Sub/B.PNG", "images/Sub/c.jpg", "images/Sub/README",
                             "images/Sub/deep/d.png", "images/top.png"})
        ASSERT_TRUE(ovltest::WriteFile(file, "x"));
    ASSERT_EQ(symlink("/nonexistent", "images/Sub/link.png"), 0);

    struct Case {
        const char* pattern;
        std::set<std::string> names;
    };
    const Case cases[] = {
        // Upper-cased folder names find the folders as they are on disk.
        {"IMAGES\\SUB\\*.*", {".", "..", "a.png", "B.PNG", "c.jpg", "README", "deep", "link.png"}},
        {"IMAGES/SUB/*.PNG", {"a.png", "B.PNG", "link.png"}},
        {"images\\sub\\?.JPG", {"c.jpg"}},
        {"images\\Sub\\*", {".", "..", "a.png", "B.PNG", "c.jpg", "README", "deep", "link.png"}},
        {"images/*.png", {"top.png"}},
        {"images\\sub\\*.gif", {}},
        {"nowhere\\*.*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;

    // A dangling link is reported as a file, so a recursive delete removes the link itself.
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("images/sub/link.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(find);
    find = FindFirstFileA("IMAGES\\SUB\\DEEP*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(find);

    EXPECT_TRUE(DeleteFileA("IMAGES\\SUB\\LINK.PNG"));
    EXPECT_FALSE(ovltest::FileExists("images/Sub/link.png"));
    EXPECT_FALSE(DeleteFileA("images\\Sub\\deep")); // a folder is not a file
    EXPECT_EQ(FindFirstFileA("", &data), INVALID_HANDLE_VALUE);
}

} // namespace
