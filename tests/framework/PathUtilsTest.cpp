/*
 * Checks path splitting and joining as plain string work, then the functions that create, delete
 * and re-permission real files and folders. The disk tests use relative paths, so they act inside
 * the current working folder, and they compare the outcome through std::filesystem rather than
 * through the functions under test. Both slash styles appear as input throughout.
 */
#include "framework/PathUtils.h"

#include "tests/support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(PathUtils, SplitAndTrailingSlash)
{
    EXPECT_EQ(GetFileName("a/b\\c.png"), "c.png");
    EXPECT_EQ(GetFileName("c.png"), "c.png");
    EXPECT_EQ(GetFileName("dir/"), "");
    EXPECT_EQ(GetFileDir("a/b\\c.png"), "a/b");
    EXPECT_EQ(GetFileDir("c.png"), "");
    // One trailing separator is removed per call: of the two backslashes after a, one remains.
    EXPECT_EQ(RemoveTrailingSlash("a\\\\"), "a\\");
    EXPECT_EQ(RemoveTrailingSlash("a/"), "a");
    EXPECT_EQ(RemoveTrailingSlash("a"), "a");
    EXPECT_EQ(RemoveTrailingSlash(""), "");
}

TEST(PathUtils, ResolvePath)
{
    // Parent steps first use up the base: for ../../a.png against fonts/ the first removes fonts
    // and the second, with nothing left, stays as ../a.png. Parent steps already in the base are
    // not cancelled, so ../fonts/ gives ../../a.png. A full path ignores the base, and a base
    // written with backslashes gives a result with backslashes.
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"../../a.png", "fonts/", "../a.png"},
        {"../img/a.png", "fonts/", "img/a.png"},
        {"big/a.png", "E:\\data\\fonts", "E:\\data\\fonts\\big\\a.png"},
        {"D:\\x.png", "fonts/", "D:\\x.png"},
        {"a.png", "fonts", "fonts/a.png"},
        {"./a.png", "fonts/", "fonts/a.png"},
        {"a.png", "", "a.png"},
        {"x/../y/b.png", "base/", "base/y/b.png"},
        {"../a.png", "../fonts/", "../a.png"},
        {"../../a.png", "../fonts/", "../../a.png"},
        // A doubled separator inside the path is an empty step, not the root.
        {"a//b.png", "fonts/", "fonts/a/b.png"},
        // A leading separator still means the root.
        {"/b.png", "fonts/", "/b.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(c.path, c.base), c.expected) << c.path << " against " << c.base;
}

TEST(PathUtils, MakeDirectoriesCreatesPrivateFolders)
{
    MakeDirectories("one/two\\three");
    ASSERT_TRUE(fs::is_directory("one/two/three"));
    // Looks at a folder in the middle of the path, since the intermediate levels must be private
    // too, not just the last one.
    auto perms = fs::status("one/two").permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    MakeDirectories("one/two/three"); // existing folders are fine
    EXPECT_TRUE(fs::is_directory("one/two/three"));
}

TEST(PathUtils, DeleteTreeRemovesEverythingButNotLinkTargets)
{
    ovltest::WriteFile("tree/a.txt", "a");
    ovltest::WriteFile("tree/sub/b.txt", "b");
    ovltest::WriteFile("tree/sub/deeper/c", "c");
    ovltest::WriteFile("outside/keep.txt", "keep");
    // The target is made absolute because a relative one would be resolved from tree/, where the
    // link lives, and would point at nothing.
    fs::create_directory_symlink(fs::absolute("outside"), "tree/link");

    EXPECT_TRUE(DeleteTree("tree"));
    EXPECT_FALSE(fs::exists("tree"));
    // Deleting must remove the link itself and not walk through it, or keep.txt would be gone.
    EXPECT_TRUE(fs::exists("outside/keep.txt"));

    // An empty path and a bare separator are refused, so a missing folder name cannot turn into
    // deleting the root.
    EXPECT_FALSE(DeleteTree(""));
    EXPECT_FALSE(DeleteTree("\\"));
    EXPECT_FALSE(DeleteTree("missing-folder"));
    EXPECT_TRUE(fs::exists("outside/keep.txt"));
}

TEST(PathUtils, GrantEveryoneAccessMakesPathsPrivate)
{
    ovltest::WriteFile("shared/file.txt", "x");
    // Opens both paths to everyone first, so the check can see that permissions are really taken
    // away.
    fs::permissions("shared", fs::perms::all);
    fs::permissions("shared/file.txt", fs::perms::all);
    EXPECT_TRUE(GrantEveryoneAccess("shared"));
    EXPECT_TRUE(GrantEveryoneAccess("shared\\file.txt"));
    // Despite the function's name, the result is access for the owner alone. The folder keeps the
    // execute bit, which is needed to enter it, while the file gets just read and write.
    EXPECT_EQ(fs::status("shared").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status("shared/file.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(GrantEveryoneAccess("no-such-file"));
}

TEST(PathUtils, AppDataFolder)
{
    // Needs the folder to be still unset when this test begins, because the value lives in the
    // global gAppDataFolder. It is stored exactly as given, including the trailing slash.
    EXPECT_EQ(GetAppDataFolder(), "");
    SetAppDataFolder("/tmp/x/");
    EXPECT_EQ(GetAppDataFolder(), "/tmp/x/");
    EXPECT_EQ(gAppDataFolder, "/tmp/x/");
}
