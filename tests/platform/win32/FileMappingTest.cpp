/*
 * Drives the Win32-style file calls against real files named by relative paths. Each test writes
 * its input with ovltest::WriteFile, opens it through CreateFileA and then checks results and, for
 * many failures, the GetLastError code. Reading goes from a file handle to a mapping handle to a
 * view, and the view must stay readable after both handles are closed. Writing goes to a temporary
 * name, which is flushed, closed and then moved over the target.
 */
#include "platform/win32/FileMapping.h"

#include "platform/win32/Errors.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathMap.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Failure comes back as INVALID_HANDLE_VALUE and not as null, so callers compare with that.
// OPEN_EXISTING keeps a missing file missing.
HANDLE OpenForReading(const char* path)
{
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

} // namespace

TEST(FileMapping, OpenRefusals)
{
    // The path also provides the folder that the "a folder" case opens.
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
    // mkfifo fails when the name is already taken, so the test removes the FIFO at its end. A
    // leftover would stop the next run in the same folder here.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    for (const Case& c : cases) {
        // Neighbouring cases expect the same code, such as the FIFO and the device. Clearing it
        // first keeps one case from passing on the error left by the one before.
        SetLastError(0);
        EXPECT_EQ(CreateFileA(c.path, c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // The stream opener of loose files refuses them for reading in the same way.
    for (const char* path : {"fifo", "/dev/zero", "folder"})
        EXPECT_EQ(platform::OpenStream(path, "rb"), nullptr) << path;
    // A plain file must still open, or an opener that refused everything would pass the loop
    // above.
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
    // Starts at a value the call cannot produce for a 10-byte file, so the zero below proves that
    // the high half was written.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);

    FILETIME creation, access, write;
    ASSERT_TRUE(GetFileTime(file, &creation, &access, &write));
    WIN32_FIND_DATAA data;
    // The directory search is a second source for the write time. Both halves must agree with what
    // the open handle reports.
    HANDLE find = FindFirstFileA("Data/Archive.PAK", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(write.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(write.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
    // The creation time is expected to repeat the last write time; the low half is compared.
    EXPECT_EQ(creation.dwLowDateTime, write.dwLowDateTime);

    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 11, nullptr), nullptr); // beyond the file
    // The size fits here, so the name alone is the reason for the refusal.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 10, "named"), nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 10, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 0), nullptr); // not on a 64 KiB unit
    // The view may not be longer than its mapping: 11 bytes are asked of 10.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 11), nullptr);
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 10), nullptr); // a file is no mapping
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 10));
    ASSERT_NE(view, nullptr);

    // The view outlives both handles.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    // Reads all ten bytes with both handles closed. If closing a handle released the memory, this
    // read would touch unmapped pages.
    EXPECT_EQ(std::memcmp(view, "0123456789", 10), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The first unmap ended the view, so the same address is no longer known. The closed file
    // handle is refused in the same way below.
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
    // A size of 0, 0 asks for the length of the file. That is zero bytes here, and a mapping of no
    // length cannot be made. The file handle stays valid and still has to be closed.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(CloseHandle(file));
}

TEST(FileMapping, WritesAndMovesAFileIntoPlace)
{
    ASSERT_TRUE(ovltest::WriteFile("save/data.bin", "old contents"));
    // The new contents go under a second name, so the old file stays whole until the move replaces
    // it in one step.
    HANDLE file = CreateFileA("save\\data.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    // The count still holds 3 from the good write. A failed write has to set it back to 0, so that
    // a caller looking only at the count is not misled.
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(written, 0u);

    // Without the replace flag an existing target stays.
    EXPECT_FALSE(MoveFileExA("save/data.tmp", "save/data.bin", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ovltest::ReadFile("save/data.bin"), "old contents");
    EXPECT_TRUE(MoveFileExA("save/data.tmp", "save/data.bin", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ovltest::ReadFile("save/data.bin"), "new");
    EXPECT_FALSE(ovltest::FileExists("save/data.tmp"));
    // The earlier move took the source away, so repeating it fails on the source although the
    // target exists.
    EXPECT_FALSE(MoveFileExA("save/data.tmp", "save/data.bin", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A new file is the user's alone, and a link is not followed.
    file = CreateFileA("save/fresh.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct stat st;
    ASSERT_EQ(stat("save/fresh.bin", &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A relative link target is resolved from the folder of the link, so this one names
    // save/data.bin. Following it with CREATE_ALWAYS would empty that file, which is why its
    // contents are read again at the end.
    ASSERT_EQ(symlink("data.bin", "save/link.bin"), 0);
    EXPECT_EQ(CreateFileA("save/link.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ovltest::ReadFile("save/data.bin"), "new");
}
