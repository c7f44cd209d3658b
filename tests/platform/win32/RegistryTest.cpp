/*
 * Exercises the registry calls against the settings file that stands behind them: values go in
 * through a key, are held in memory, reach the file on flush, close or exit, and are read back
 * either from the cache or, after StartAfresh, from the disk. Damaged files, a second process, an
 * unwritable folder and a lock held elsewhere are set up by writing the file directly or by
 * forking. The fixture drops the cache and removes the folder between tests, since both the cache
 * and the file would carry values over.
 */
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kAppKey = "SOFTWARE\\Travok\\Ovelindra 3";

// The path follows kAppKey without its SOFTWARE part, so the two have to be changed together.
std::string StoreFile() { return ovltest::TempRoot() + "/config/Travok/Ovelindra 3/settings.reg"; }

HKEY Create(const char* path, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    // A failure here is recorded and the test goes on, so callers that depend on the key must
    // check it themselves. The cast is needed because the class parameter is a non-const string; a
    // null disposition means the caller does not care whether the key was new.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, const_cast<LPSTR>("Key"), REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS)
        << path;
    return key;
}

void SetDword(HKEY key, const char* name, DWORD value)
{
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
}

void SetString(HKEY key, const char* name, const std::string& text)
{
    // The size leaves out the terminating zero, and the tests expect the same count back: what is
    // stored is exactly the bytes given.
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size())),
              ERROR_SUCCESS);
}

// Opens and closes its own handle, so it can be used while the caller holds the key open. A
// missing key, a missing value and one longer than the 256-byte buffer all come back as false,
// with bytes untouched.
bool ReadValue(const char* keyPath, const char* name, DWORD* type, std::string* bytes)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char buffer[256];
    DWORD size = sizeof(buffer);
    LONG result = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buffer), &size);
    // Closed before the result is looked at, so the failing path does not leave the handle open.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    // Assigned by size rather than as a C string, which keeps zero bytes such as those in the
    // number 70 (46 00 00 00).
    bytes->assign(buffer, size);
    return true;
}

// The file as a fresh process finds it.
void StartAfresh() { platform::ForgetRegistryCache(); }

struct RegistryTest : ::testing::Test {
    void SetUp() override { StartAfresh(); }
    void TearDown() override
    {
        StartAfresh();
        std::filesystem::remove_all(ovltest::TempRoot() + "/config/Travok");
    }
};

TEST_F(RegistryTest, RoundTripOfNumbersTextsAndNestedKeys)
{
    DWORD disposition = 0;
    HKEY app = Create(kAppKey, &disposition);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetDword(app, "MusicVolume", 70);
    // Stored as 0xFFFFFFFF, so all 32 bits have to survive the text form.
    SetDword(app, "PreferredX", static_cast<DWORD>(-1));
    // A quote, a backslash and a line break would each upset a quoted, line-based file unless
    // escaped; the last two bytes are one UTF-8 character and must come back unchanged.
    const std::string tricky = "quote \" backslash \\ line\nend \xC3\xA9";
    SetString(app, "Text", tricky);
    SetString(app, "Empty", "");
    EXPECT_EQ(RegCloseKey(app), ERROR_SUCCESS);

    // A value name with a backslash is the caller's business: a sub-key made on the way.
    HKEY nested = Create("SOFTWARE\\Travok\\Ovelindra 3\\Test3D\\Deeper");
    SetString(nested, "RuntimeError", "CreateDevice: failed");
    RegCloseKey(nested);
    HKEY again = Create(kAppKey, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(again);

    struct Case {
        const char* key;
        const char* name;
        DWORD type;
        std::string bytes;
    };
    DWORD seventy = 70;
    DWORD minusOne = static_cast<DWORD>(-1);
    // The lower-case value name and key path show that lookups ignore case, while the bytes of a
    // text are compared exactly.
    const Case cases[] = {
        {kAppKey, "MusicVolume", REG_DWORD, std::string(reinterpret_cast<char*>(&seventy), 4)},
        {kAppKey, "musicvolume", REG_DWORD, std::string(reinterpret_cast<char*>(&seventy), 4)},
        {kAppKey, "PreferredX", REG_DWORD, std::string(reinterpret_cast<char*>(&minusOne), 4)},
        {kAppKey, "Text", REG_SZ, tricky},
        {kAppKey, "Empty", REG_SZ, ""},
        {"software\\travok\\ovelindra 3\\test3d\\deeper", "RuntimeError", REG_SZ, "CreateDevice: failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD type = 0;
        std::string bytes;
        ASSERT_TRUE(ReadValue(c.key, c.name, &type, &bytes));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(bytes, c.bytes);
    }

    // Intermediate keys exist; a key opened relative to another finds its sub-key.
    HKEY base = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Travok\\Ovelindra 3\\Test3D", 0, KEY_READ, &base),
              ERROR_SUCCESS);
    HKEY deeper = nullptr;
    ASSERT_EQ(RegOpenKeyA(base, "Deeper", &deeper), ERROR_SUCCESS);
    DWORD size = 0;
    DWORD type = 0;
    // Without a buffer the call succeeds and reports just the size: "CreateDevice: failed" is 20
    // bytes, with no terminator counted.
    EXPECT_EQ(RegQueryValueExA(deeper, "RuntimeError", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 20u);
    char small[4];
    // The last call left 20 in size, which would claim more room than the 4 bytes there are. The
    // query must then fail and put the needed 20 back.
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueExA(deeper, "RuntimeError", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 20u);
    RegCloseKey(deeper);
    RegCloseKey(base);

    // One private file under the config folder.
    struct stat st;
    ASSERT_EQ(stat(StoreFile().c_str(), &st), 0);
    // The mask keeps the permission bits alone: the file is for its owner to read and write, and
    // the folder below likewise closed to others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((ovltest::TempRoot() + "/config/Travok/Ovelindra 3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(ovltest::FileExists(StoreFile() + ".tmp"));
}

TEST_F(RegistryTest, MissingKeysValuesAndForeignPaths)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // The screensaver check's key and keys above a product's own do not exist here.
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Travok", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Travok", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_ACCESS_DENIED);
    // Used as a path, the two dots would climb out of the config folder, so the key must be
    // refused rather than created.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\..\\x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_ACCESS_DENIED);

    HKEY app = Create(kAppKey);
    DWORD size = 4;
    DWORD value = 0;
    EXPECT_EQ(RegQueryValueExA(app, "Missing", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyA(app, "NoSuchSub", &key), ERROR_FILE_NOT_FOUND);
    RegCloseKey(app);
    // A closed handle has to be recognised as such by later calls, both when it is closed again
    // and when it is written through.
    EXPECT_EQ(RegCloseKey(app), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(app, "X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_INVALID_HANDLE);
}

DWORD ReadDword(const char* name)
{
    DWORD type = 0;
    std::string bytes;
    // Returned unchanged for a missing value, a wrong type or a wrong size. It works as a marker
    // because no test here stores this number.
    DWORD value = 0xDEADBEEF;
    if (ReadValue(kAppKey, name, &type, &bytes) && type == REG_DWORD && bytes.size() == 4)
        std::memcpy(&value, bytes.data(), 4);
    return value;
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndEveryGoodValueKept)
{
    // These two lines put the damaged line at number 3 and After at number 4, which is what the
    // expected reports count on.
    const std::string good = "[\"\"]\n\"Before\"=dword:00000001\n";
    const std::string after = "\"After\"=dword:00000002\n";
    struct Case {
        const char* name;
        std::string bad;
        bool afterKept; // a damaged section line leaves the values below it keyless
        const char* lines;
    };
    const Case cases[] = {
        {"binary garbage", std::string("\x00\x01\xff garbage\n", 12), true, "line 3 "},
        {"short number", "\"Value\"=dword:0001\n", true, "line 3 "},
        {"unterminated text", "\"Value\"=sz:\"unterminated\n", true, "line 3 "},
        {"bad escape", "\"Value\"=sz:\"bad \\q escape\"\n", true, "line 3 "},
        {"type out of range", "\"Value\"=hex(99999999999):00\n", true, "line 3 "},
        {"damaged section", "[\"\"\n", false, "lines 3, 4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        // The backup has to go as well: an existing one is not overwritten, so the previous case's
        // copy would fail the comparison below.
        std::filesystem::remove_all(ovltest::TempRoot() + "/config/Travok");
        const std::string content = good + c.bad + after;
        ASSERT_TRUE(ovltest::WriteFile(StoreFile(), content));

        // Capturing starts before the first read, because that read is what loads the file and
        // prints the report.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadDword("Before"), 1u);
        EXPECT_EQ(ReadDword("After"), c.afterKept ? 2u : 0xDEADBEEFu);
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(c.lines), std::string::npos) << report;
        EXPECT_EQ(ovltest::ReadFile(StoreFile() + ".bak"), content);

        // The next save writes the clean form and leaves the backup alone.
        HKEY app = Create(kAppKey);
        SetDword(app, "DataVersion", 3);
        RegCloseKey(app);
        // Forces the saved file to be parsed again. Silence on stderr then shows that the damaged
        // line is gone from it, not merely remembered as reported.
        StartAfresh();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadDword("DataVersion"), 3u);
        EXPECT_EQ(ReadDword("Before"), 1u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ovltest::ReadFile(StoreFile() + ".bak"), content);
    }
}

TEST_F(RegistryTest, LinesEndingInCarriageReturnsReadAsTheyStand)
{
    // Hex 46 is 70. A carriage return taken as part of a line would spoil the section, the number
    // and the closing quote alike, and would show up as a report and a backup.
    ASSERT_TRUE(ovltest::WriteFile(StoreFile(), "# edited by hand\r\n[\"\"]\r\n\"MusicVolume\"=dword:00000046\r\n"
                                                "\"Name\"=sz:\"text\"\r\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadDword("MusicVolume"), 70u);
    DWORD type = 0;
    std::string bytes;
    EXPECT_TRUE(ReadValue(kAppKey, "Name", &type, &bytes));
    EXPECT_EQ(bytes, "text");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ovltest::FileExists(StoreFile() + ".bak"));
}

TEST_F(RegistryTest, ABackupIsNeverReplacedByALaterDamage)
{
    const std::string first = "[\"\"]\n\"MusicVolume\"=dword:00000046\nfirst damage\n";
    const std::string second = "[\"\"]\n\"MusicVolume\"=dword:00000046\nsecond damage\n";
    const std::string third = "[\"\"]\nthird damage\n";
    // The cache is not dropped between rounds, so each read has to notice by itself that the file
    // was replaced. The third content has no MusicVolume line, hence the marker value.
    for (const std::string& content : {first, second, third}) {
        ASSERT_TRUE(ovltest::WriteFile(StoreFile(), content));
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadDword("MusicVolume"), content == third ? 0xDEADBEEFu : 70u);
        testing::internal::GetCapturedStderr();
    }
    // Three damaged contents, three backups: the oldest keeps the plain name and later ones take
    // the next free number.
    EXPECT_EQ(ovltest::ReadFile(StoreFile() + ".bak"), first);
    EXPECT_EQ(ovltest::ReadFile(StoreFile() + ".bak.1"), second);
    EXPECT_EQ(ovltest::ReadFile(StoreFile() + ".bak.2"), third);
}

TEST_F(RegistryTest, ChangesAreWrittenWhenTheKeyIsFlushedOrClosed)
{
    HKEY app = Create(kAppKey);
    SetDword(app, "MusicVolume", 70);
    // Held in memory: the file does not have it yet, this process reads it all the same.
    EXPECT_EQ(ovltest::ReadFile(StoreFile()).find("MusicVolume"), std::string::npos);
    EXPECT_EQ(ReadDword("MusicVolume"), 70u);
    EXPECT_EQ(RegFlushKey(app), ERROR_SUCCESS);
    // Numbers are written as eight hex digits: 70 is 00000046, and 20 further down is 00000014.
    EXPECT_NE(ovltest::ReadFile(StoreFile()).find("\"MusicVolume\"=dword:00000046"), std::string::npos);

    // Made after the flush, so it can reach the file only through the close that follows.
    SetDword(app, "SfxVolume", 20);
    EXPECT_EQ(ovltest::ReadFile(StoreFile()).find("SfxVolume"), std::string::npos);
    RegCloseKey(app);
    EXPECT_NE(ovltest::ReadFile(StoreFile()).find("\"SfxVolume\"=dword:00000014"), std::string::npos);

    // Setting what is stored already rewrites nothing (the file stays the same file).
    struct stat before, after;
    ASSERT_EQ(stat(StoreFile().c_str(), &before), 0);
    app = Create(kAppKey);
    SetDword(app, "SfxVolume", 20);
    RegCloseKey(app);
    ASSERT_EQ(stat(StoreFile().c_str(), &after), 0);
    // A save that moved a new file over the old one would change the inode number, even with
    // identical content.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(ovltest::FileExists(StoreFile() + ".tmp"));
}

TEST_F(RegistryTest, AnotherProcessesChangesAreSeenAndMerged)
{
    HKEY app = Create(kAppKey);
    SetDword(app, "InProgress", 1);
    ASSERT_EQ(RegFlushKey(app), ERROR_SUCCESS);
    SetDword(app, "Pending", 5); // not in the file yet when the other process writes
    pid_t pid = fork();
    if (pid == 0) {
        // The fork copied the parent's cache, unsaved Pending included. Without dropping it the
        // child would not behave like a separate program and might write Pending itself.
        platform::ForgetRegistryCache();
        HKEY child = nullptr;
        DWORD zero = 0;
        bool ok = RegOpenKeyExA(HKEY_CURRENT_USER, kAppKey, 0, KEY_WRITE, &child) == ERROR_SUCCESS &&
                  RegSetValueExA(child, "InProgress", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4) ==
                      ERROR_SUCCESS &&
                  RegSetValueExA(child, "Other", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 1) == ERROR_SUCCESS;
        // The close comes first in the expression so that it runs even if an earlier step failed;
        // it is also what saves the child's values before _exit, which runs no exit handlers.
        ok = RegCloseKey(child) == ERROR_SUCCESS && ok;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent still holds the key and its own cache, yet must see the child's 0 in place of its
    // saved 1, without losing Pending.
    EXPECT_EQ(ReadDword("InProgress"), 0u);
    EXPECT_EQ(ReadDword("Pending"), 5u);
    RegCloseKey(app);
    // The same values are now read from the disk, which shows that closing merged Pending into the
    // child's version instead of overwriting it.
    StartAfresh();
    EXPECT_EQ(ReadDword("InProgress"), 0u);
    EXPECT_EQ(ReadDword("Pending"), 5u);
    DWORD type = 0;
    std::string bytes;
    EXPECT_TRUE(ReadValue(kAppKey, "Other", &type, &bytes));
    EXPECT_EQ(bytes, "x");
}

TEST_F(RegistryTest, UnsavedChangesAreWrittenAtExit)
{
    pid_t pid = fork();
    if (pid == 0) {
        platform::ForgetRegistryCache();
        HKEY child = Create(kAppKey);
        DWORD value = 9;
        RegSetValueExA(child, "MouseSpeed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
        // std::exit runs the exit handlers, where the unsaved value gets written; the _exit used
        // by the other children would skip them.
        std::exit(0); // the key is never closed
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadDword("MouseSpeed"), 9u);
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenIsReportedOnce)
{
    // The maker's folder is a file: nothing can be made below it.
    ASSERT_TRUE(ovltest::WriteFile(ovltest::TempRoot() + "/config/Travok", "not a folder"));
    testing::internal::CaptureStderr();
    // Two rounds with different values: both flushes must return the error, but the message may
    // appear in the first alone.
    for (int i = 0; i < 2; ++i) {
        HKEY app = Create(kAppKey);
        SetDword(app, "Value", static_cast<DWORD>(i));
        EXPECT_EQ(RegFlushKey(app), ERROR_ACCESS_DENIED);
        RegCloseKey(app);
    }
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("settings could not be saved"), std::string::npos) << report;
    // The first and the last occurrence are at the same position exactly when the text occurs
    // once.
    EXPECT_EQ(report.find("settings could not be saved"), report.rfind("settings could not be saved")) << report;
    std::filesystem::remove(ovltest::TempRoot() + "/config/Travok");
}

TEST_F(RegistryTest, ALockHeldElsewhereIsReportedInsteadOfWaitedForEver)
{
    HKEY app = Create(kAppKey);
    SetDword(app, "Value", 1);
    // Besides storing 1, this flush leaves the lock file in place, which the child opens without
    // O_CREAT.
    ASSERT_EQ(RegFlushKey(app), ERROR_SUCCESS);
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The child opens the file anew because flock belongs to the open file: a descriptor
        // inherited through fork would share the parent's lock instead of competing with it.
        int fd = open((StoreFile() + ".lock").c_str(), O_RDWR);
        bool ok = fd >= 0 && flock(fd, LOCK_EX) == 0;
        char c = ok ? 'y' : 'n';
        (void)!write(held[1], &c, 1);
        // Holds the lock longer than a flush may wait. One that waited the full 10 seconds would
        // get the lock and succeed, failing the check for ERROR_ACCESS_DENIED.
        sleep(10); // killed by the test
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has the lock, so the flush below cannot get in first.
    ASSERT_EQ(read(held[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    SetDword(app, "Value", 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegFlushKey(app), ERROR_ACCESS_DENIED);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("lock"), std::string::npos) << report;
    kill(pid, SIGKILL);
    // The kernel drops the lock when the killed process is torn down; waiting for that keeps the
    // next flush from meeting it still held.
    waitpid(pid, nullptr, 0);
    close(held[0]);
    close(held[1]);
    // The change was kept and is saved once the lock is free.
    EXPECT_EQ(RegFlushKey(app), ERROR_SUCCESS);
    RegCloseKey(app);
    StartAfresh();
    EXPECT_EQ(ReadDword("Value"), 2u);
}

} // namespace
