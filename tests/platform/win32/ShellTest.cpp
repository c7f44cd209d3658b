/*
 * Checks which targets ShellExecuteA agrees to open and where the shell folders lie. A hook takes
 * the place of the real opener and records what would be launched, so a refusal shows twice: in
 * the return value and in the record staying unchanged.
 */
#include "platform/win32/Shell.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct ShellTest : ::testing::Test {
    std::vector<std::string> opened;
    void SetUp() override
    {
        // The hook captures this fixture, so it has to be removed in TearDown before the fixture
        // is destroyed. Returning true reports a successful launch.
        platform::SetShellOpenHook([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    void TearDown() override { platform::SetShellOpenHook(nullptr); }
};

// ShellExecuteA returns its result as a handle that is really a number: above 32 means success, 32
// or less an error.
intptr_t Open(LPCSTR verb, LPCSTR file)
{
    return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, verb, file, nullptr, nullptr, 1));
}

TEST_F(ShellTest, OpensWebAddressesOnly)
{
    struct Case {
        const char* verb;
        const char* file;
        bool opens;
    };
    // Scheme and verb match in any case, and a null verb counts as open. A space, a line break or
    // a leading dash is refused, as the rest could be taken for a further argument or an option.
    const Case cases[] = {
        {"open", "http://www.example.com/game", true},
        {"open", "HTTPS://example.com/a?b=c&d=e", true},
        {nullptr, "https://example.com", true},
        {"OPEN", "http://example.com", true},
        {"open", "file:///etc/passwd", false},
        {"open", "javascript:alert(1)", false},
        {"open", "/bin/sh", false},
        {"open", "http://example.com/a b", false}, // one plain address, nothing after a space
        {"open", "http://example.com/\n--option", false},
        {"open", "-http://example.com", false},
        {"edit", "http://example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        opened.clear();
        intptr_t result = Open(c.verb, c.file);
        EXPECT_EQ(result > 32, c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens && !opened.empty()) {
            // The address must be passed on as written, with HTTPS still in capitals.
            EXPECT_EQ(opened[0], c.file);
        }
    }
    EXPECT_LE(Open("open", nullptr), 32);
}

TEST_F(ShellTest, OpensTheProgramsOwnDumpPage)
{
    char data[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data), S_OK);
    std::string folder = std::string(data) + "/Travok/Ovelindra 3/_dump";
    ASSERT_TRUE(ovltest::WriteFile(folder + "/imagelist.html", "<HTML>"));
    ASSERT_TRUE(ovltest::WriteFile(folder + "/other.html", "<HTML>"));

    // The program builds the path with a backslash before the file name.
    EXPECT_GT(Open("open", (folder + "\\imagelist.html").c_str()), 32);
    ASSERT_EQ(opened.size(), 1u);
    // The backslash has become a slash by the time the hook sees the path.
    EXPECT_EQ(opened[0], folder + "/imagelist.html");

    // Nothing else on the disk, and no page outside the data folder.
    ASSERT_TRUE(ovltest::WriteFile(ovltest::TempRoot() + "/work/_dump/imagelist.html", "<HTML>"));
    // The link lies inside the data folder but leads out of it, so checking the folder prefix
    // alone would not be enough.
    ASSERT_EQ(symlink("/etc/passwd", (std::string(data) + "/_dump_link").c_str()), 0);
    for (std::string path : {folder + "/other.html", folder + "/missing/imagelist.html",
                             ovltest::TempRoot() + "/work/_dump/imagelist.html", std::string("_dump/imagelist.html"),
                             std::string(data) + "/_dump_link"})
        EXPECT_LE(Open("open", path.c_str()), 32) << path;
    // Still the one page from above: none of the refused paths reached the hook.
    EXPECT_EQ(opened.size(), 1u);
}

TEST(ShellFoldersTest, DesktopAndDataFolders)
{
    char path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), ovltest::TempRoot() + "/data");
    // Without a desktop folder, the home folder.
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOP, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), ovltest::TempRoot() + "/home");
    ASSERT_TRUE(ovltest::WriteFile(ovltest::TempRoot() + "/config/user-dirs.dirs",
                                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));
    // The folder is made before the second lookup, which must return it instead of the home folder
    // given a moment ago; the first answer may not be kept. $HOME in the entry has to be expanded.
    ASSERT_EQ(mkdir((ovltest::TempRoot() + "/home/Schreibtisch").c_str(), 0700), 0);
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOP, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), ovltest::TempRoot() + "/home/Schreibtisch");
}

} // namespace
