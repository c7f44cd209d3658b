// The archive builder as the build runs it, read back by the program's archive reader.
#include "framework/ConfigStats.h"
#include "framework/PakFile.h"
#include "framework/PakInterface.h"
#include "platform/win32/Files.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Returns the builder's exit code, or -1 when the shell did not exit normally. The arguments reach
// the shell unquoted, so it splits them at spaces; only the program's path is quoted.
int RunPakBuild(const std::string& arguments)
{
    std::string command = std::string("'") + OVL_PAKBUILD_PATH + "' " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The result tells where the bytes came from: plain contents for an archive entry, "disk:" before
// those of a loose file, "<null>" when nothing opens. An empty archive entry therefore gives "",
// distinct from a missing one.
std::string ReadEntry(const std::string& name)
{
    PakFile* file = PakFOpen(name.c_str(), "rb");
    if (!file)
        return "<null>";
    std::string out = file->entry ? "" : "disk:";
    char block[64];
    int got;
    // Appends by count, so zero bytes inside a picture survive.
    while ((got = PakFRead(block, 1, sizeof(block), file)) > 0)
        out.append(block, static_cast<size_t>(got));
    PakFClose(file);
    return out;
}

FILETIME ModificationTime(const std::string& path)
{
    auto time = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
    // Whole nanoseconds since the Unix epoch, split below into seconds and the rest: 1500000000 ns
    // gives 1 and 500000000.
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return platform::UnixTimeToFileTime(ns / 1000000000, ns % 1000000000);
}

} // namespace

TEST(PakBuild, PacksAFolderTheReaderFindsBeforeLooseFiles)
{
    ovltest::WriteFile("src/properties/config.xml", "<config version=\"7\"><title name=\"Packed\"/></config>");
    // The explicit length of 10 keeps the zero byte and the one after it; a plain literal would
    // stop at the zero.
    ovltest::WriteFile("src/images/Sub/A.png", std::string("\x89PNG\r\n\x1A\n\0\x0D", 10));
    ovltest::WriteFile("src/empty.txt", "");
    ovltest::WriteFile("src/skip/me.txt", "left out");
    ASSERT_EQ(RunPakBuild("--exclude skip/me.txt src out/main.pak"), 1); // no such output folder
    std::filesystem::create_directories("out");
    ASSERT_EQ(RunPakBuild("--exclude skip/me.txt src out/main.pak"), 0);
    EXPECT_FALSE(ovltest::FileExists("out/main.pak.tmp"));

    // Loose copies in the working folder lose against the archive.
    ovltest::WriteFile("properties/config.xml", "<config version=\"3\"><title name=\"Loose\"/></config>");
    ovltest::WriteFile("loose.txt", "loose");

    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("out/main.pak"));
    // Asked for in lower case with backslashes, though packed from images/Sub/A.png: lookup
    // ignores case.
    EXPECT_EQ(ReadEntry("images\\sub\\a.png"), std::string("\x89PNG\r\n\x1A\n\0\x0D", 10));
    EXPECT_EQ(ReadEntry("empty.txt"), "");
    EXPECT_EQ(ReadEntry("skip/me.txt"), "<null>");
    EXPECT_EQ(ReadEntry("loose.txt"), "disk:loose");

    // The map's key is in upper case, while fileName keeps the case found on disk.
    const PakEntry& png = pak.entries.at("IMAGES\\SUB\\A.PNG");
    EXPECT_EQ(png.fileName, "images\\Sub\\A.png");
    FILETIME expected = ModificationTime("src/images/Sub/A.png");
    EXPECT_EQ(png.fileTime.dwLowDateTime, expected.dwLowDateTime);
    EXPECT_EQ(png.fileTime.dwHighDateTime, expected.dwHighDateTime);

    int dataVersion = 0;
    std::wstring title;
    // ConfigStats fills these locals through the global pointers while it is constructed. Version
    // 7 rather than 3 shows that it read the packed file.
    gConfigDataVersion = &dataVersion;
    gConfigTitle = &title;
    { ConfigStats config; }
    // Cleared before the locals they point to go out of scope.
    gConfigDataVersion = nullptr;
    gConfigTitle = nullptr;
    EXPECT_EQ(dataVersion, 7);
    EXPECT_EQ(title, L"Packed");

    WIN32_FIND_DATAA data;
    HANDLE find = pak.FindFirstFile("properties\\*.xml", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(static_cast<PakFindData*>(find)->diskHandle, INVALID_HANDLE_VALUE); // the archive's first
    EXPECT_STREQ(data.cFileName, "config.xml");
    ASSERT_TRUE(pak.FindNextFile(find, &data));
    EXPECT_NE(static_cast<PakFindData*>(find)->diskHandle, INVALID_HANDLE_VALUE); // then the disk's
    EXPECT_STREQ(data.cFileName, "config.xml");
    pak.FindClose(find);
}

TEST(PakBuild, RefusesWhatTheArchiveCannotHold)
{
    // 120 + 1 + 120 + 1 + 20 = 262. Each part is short enough for a file system that allows 255
    // bytes a name; only the joined path is too long.
    std::string deep = "src/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(20, 'c');
    ovltest::WriteFile(deep, "x"); // 262 bytes relative to src
    EXPECT_EQ(RunPakBuild("src long.pak"), 1);
    EXPECT_FALSE(ovltest::FileExists("long.pak"));

    // Two separate files only on a file system that tells case apart.
    ovltest::WriteFile("case/A.txt", "1");
    ovltest::WriteFile("case/a.txt", "2");
    EXPECT_EQ(RunPakBuild("case case.pak"), 1); // one key for two files

    // Here the backslash is part of the file's name, but archive names use it between folders, so
    // the entry would read as b.txt in folder a.
    ovltest::WriteFile("slash/a\\b.txt", "1");
    EXPECT_EQ(RunPakBuild("slash slash.pak"), 1);

    EXPECT_EQ(RunPakBuild("missing out.pak"), 1);
    // Wrong usage gives 2, as the output path is absent; a build that fails gives 1.
    EXPECT_EQ(RunPakBuild("onlyone"), 2);
}

#ifdef OVL_MAIN_PAK_PATH
TEST(PakBuild, BuildPacksTheContentFolder)
{
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive(OVL_MAIN_PAK_PATH));
    EXPECT_EQ(pak.entries.count("CMAKELISTS.TXT"), 0u);
    std::string config = ReadEntry("properties/config.xml");
    EXPECT_NE(config.find("<config version="), std::string::npos);
    // Equality also rules out a loose copy, whose text would begin with "disk:".
    EXPECT_EQ(config, ovltest::ReadFile(ovltest::SourcePath("content/properties/config.xml")));
}
#endif
