#include "platform/win32/FileMapping.h"

#include "platform/win32/Errors.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathMap.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

HANDLE OpenForReading(const char* path)
{
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

} // namespace

TEST(FileMapping, OpenRefusals)
{
    ASSERT_TRUE(ovltest::WriteFile("folder/file.bin", "x"));
    struct Case {
        const char* name;
        const char* path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"missing file", "missing.bin", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"a folder", "folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"writing", "folder/file.bin", GENERIC_WRITE, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {"other disposition", "folder/file.bin", GENERIC_READ, 1, ERROR_INVALID_PARAMETER},
        // Opening these for reading would block or never end: refused at once.
        {"a FIFO", "fifo", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"a device", "/dev/zero", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
    };
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateFileA(c.path, c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // The stream opener of loose files refuses them for reading in the same way.
    for (const char* path : {"fifo", "/dev/zero", "folder"})
        EXPECT_EQ(platform::OpenStream(path, "rb"), nullptr) << path;
    FILE* file = platform::OpenStream("folder/file.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 'x');
    std::fclose(file);
    std::remove("fifo");
}

TEST(FileMapping, MapsAFileReadOnly)
{
    ASSERT_TRUE(ovltest::WriteFile("Data/Archive.PAK", "0123456789"));
    HANDLE file = OpenForReading("data\\archive.pak"); // separators and letter case mapped
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);

    FILETIME creation, access, write;
    ASSERT_TRUE(GetFileTime(file, &creation, &access, &write));
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("Data/Archive.PAK", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(write.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(write.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
    EXPECT_EQ(creation.dwLowDateTime, write.dwLowDateTime);

    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 11, nullptr), nullptr); // beyond the file
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 10, "named"), nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 10, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 0), nullptr); // not on a 64 KiB unit
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 11), nullptr);
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 10), nullptr); // a file is no mapping
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 10));
    ASSERT_NE(view, nullptr);

    // The view outlives both handles.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(std::memcmp(view, "0123456789", 10), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
}

TEST(FileMapping, EmptyFileCannotBeMapped)
{
    ASSERT_TRUE(ovltest::WriteFile("empty.bin", ""));
    HANDLE file = OpenForReading("empty.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(CloseHandle(file));
}
