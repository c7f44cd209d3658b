#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kAppKey = "SOFTWARE\\Travok\\Ovelindra 3";

std::string StoreFile() { return ovltest::TempRoot() + "/config/Travok/Ovelindra 3/settings.reg"; }

HKEY Create(const char* path, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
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
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size())),
              ERROR_SUCCESS);
}

bool ReadValue(const char* keyPath, const char* name, DWORD* type, std::string* bytes)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char buffer[256];
    DWORD size = sizeof(buffer);
    LONG result = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    bytes->assign(buffer, size);
    return true;
}

TEST(RegistryTest, RoundTripOfNumbersTextsAndNestedKeys)
{
    DWORD disposition = 0;
    HKEY app = Create(kAppKey, &disposition);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetDword(app, "MusicVolume", 70);
    SetDword(app, "PreferredX", static_cast<DWORD>(-1));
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
    EXPECT_EQ(RegQueryValueExA(deeper, "RuntimeError", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 20u);
    char small[4];
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueExA(deeper, "RuntimeError", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 20u);
    RegCloseKey(deeper);
    RegCloseKey(base);

    // One private file under the config folder.
    struct stat st;
    ASSERT_EQ(stat(StoreFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((ovltest::TempRoot() + "/config/Travok/Ovelindra 3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(ovltest::FileExists(StoreFile() + ".tmp"));
}

TEST(RegistryTest, MissingKeysValuesAndForeignPaths)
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
    EXPECT_EQ(RegCloseKey(app), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(app, "X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_INVALID_HANDLE);
}

TEST(RegistryTest, DamagedStoreReadsEmptyIsKeptAsideAndIsReplaced)
{
    const std::string damaged[] = {
        std::string("\x00\x01\xff garbage", 12),
        "\"Value\"=dword:00000001\n",                     // a value before any key
        "[\"\"]\n\"Value\"=dword:0001\n",                  // a short number
        "[\"\"]\n\"Value\"=sz:\"unterminated\n",
        "[\"\"]\n\"Value\"=sz:\"bad \\q escape\"\n",
        "[\"\"]\n\"Value\"=hex(99999999999):00\n",
        "[\"\"\n",
    };
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(ovltest::WriteFile(StoreFile(), content));
        std::remove((StoreFile() + ".bak").c_str());

        testing::internal::CaptureStderr();
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ovltest::FileExists(StoreFile()));
        EXPECT_EQ(ovltest::ReadFile(StoreFile() + ".bak"), content);

        HKEY app = Create(kAppKey);
        SetDword(app, "DataVersion", 3);
        RegCloseKey(app);
        DWORD type = 0;
        std::string bytes;
        ASSERT_TRUE(ReadValue(kAppKey, "DataVersion", &type, &bytes));
        EXPECT_EQ(type, REG_DWORD);
        EXPECT_EQ(ovltest::ReadFile(StoreFile() + ".bak"), content);
    }
}

TEST(RegistryTest, EveryCallSeesTheFileAsAnotherProcessLeftIt)
{
    HKEY app = Create(kAppKey);
    SetDword(app, "InProgress", 1);
    pid_t pid = fork();
    if (pid == 0) {
        HKEY child = nullptr;
        DWORD zero = 0;
        bool ok = RegOpenKeyExA(HKEY_CURRENT_USER, kAppKey, 0, KEY_WRITE, &child) == ERROR_SUCCESS &&
                  RegSetValueExA(child, "InProgress", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4) ==
                      ERROR_SUCCESS &&
                  RegSetValueExA(child, "Other", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 1) == ERROR_SUCCESS;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    DWORD value = 9;
    DWORD size = 4;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(app, "InProgress", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 0u);
    // A write from here keeps what the other process wrote.
    SetDword(app, "MouseSpeed", 12);
    std::string bytes;
    EXPECT_TRUE(ReadValue(kAppKey, "Other", &type, &bytes));
    EXPECT_EQ(bytes, "x");
    RegCloseKey(app);
}

} // namespace
