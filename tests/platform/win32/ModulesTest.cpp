/*
 * Exercises a table of built-in modules that stands behind the library loading calls. Names are
 * looked up to get a module handle, entry names are looked up in that module, and the resulting
 * pointers are called like the real functions. Tests may replace or remove modules, which changes
 * state shared by the whole process, so the fixture resets the table after each test.
 */
#include "platform/win32/Errors.h"
#include "platform/win32/Modules.h"
#include "platform/win32/Shell.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ModulesTest : ::testing::Test {
    // Runs even when an ASSERT ends a test early, so a replaced or removed module cannot leak into
    // the next test.
    void TearDown() override { platform::ResetBuiltinModules(); }
};

TEST_F(ModulesTest, BuiltinModulesByBaseNameWithoutCase)
{
    struct Case {
        const char* name;
        const char* proc;
        bool found;
    };
    // Folders are dropped after either kind of slash and letter case is ignored, but the extension
    // counts: user32.dll is found and user32 is not. A null proc means that only the loading is
    // checked, not a named entry.
    const Case cases[] = {
        {"user32.dll", "GetLastInputInfo", true},
        {"USER32.DLL", "GetLastInputInfo", true},
        {"shell32.dll", "SHGetFolderPathA", true},
        {"shfolder.dll", "SHGetFolderPathA", true},
        {"C:\\Windows\\System32\\Version.dll", "VerQueryValueA", true},
        {"version.dll", "GetFileVersionInfoSizeA", true},
        {"version.dll", "GetFileVersionInfoA", true},
        {".\\bass.dll", nullptr, true},
        {"dsound.dll", nullptr, true},
        {"./Dsound.dll", nullptr, true},
        {"d3d9.dll", nullptr, false},
        {"IMAGEHLP.DLL", nullptr, false},
        {"j2k-codec.dll", nullptr, false},
        {"user32", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMODULE module = LoadLibraryA(c.name);
        EXPECT_EQ(module != nullptr, c.found);
        // Compared for missing modules too, where both calls have to return null.
        EXPECT_EQ(GetModuleHandleA(c.name), module);
        if (!module) {
            // Read after both lookups, so the second call must set this code as well or leave it
            // in place.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
            continue;
        }
        if (c.proc) {
            EXPECT_NE(GetProcAddress(module, c.proc), nullptr);
        }
        EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_TRUE(FreeLibrary(module));
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST_F(ModulesTest, EntryPointsAreTheStandIns)
{
    HMODULE shell = LoadLibraryA("shell32.dll");
    // The pointer type has to repeat the signature of the real function exactly, since the cast
    // switches off the compiler's check.
    auto getFolder = reinterpret_cast<HRESULT (*)(HWND, int, HANDLE, DWORD, LPSTR)>(
        GetProcAddress(shell, "SHGetFolderPathA"));
    ASSERT_NE(getFolder, nullptr);
    char viaModule[MAX_PATH] = {};
    char direct[MAX_PATH] = {};
    // The same folder is asked for through the module and directly, and equal results show that
    // both lead to the same behaviour.
    ASSERT_EQ(getFolder(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, viaModule), S_OK);
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, direct), S_OK);
    EXPECT_STREQ(viaModule, direct);

    auto lastInput = reinterpret_cast<BOOL (*)(PLASTINPUTINFO)>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "GetLastInputInfo"));
    ASSERT_NE(lastInput, nullptr);
    // The first member tells the call how large the structure is, and it has to be set beforehand.
    LASTINPUTINFO info = {sizeof(info), 0};
    EXPECT_TRUE(lastInput(&info));
}

TEST_F(ModulesTest, InstanceHandleAndFileName)
{
    HMODULE instance = GetModuleHandleA(nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), instance);
    // The executable has a handle of its own, but entries of built-in modules are not found
    // through it.
    EXPECT_EQ(GetProcAddress(instance, "GetLastInputInfo"), nullptr);

    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    ASSERT_GT(n, 0u);
    // The returned length leaves out the terminator, so it can be used directly as the length of
    // the string.
    EXPECT_EQ(std::string(path, n), platform::ExecutablePath());
    EXPECT_EQ(path[0], '/');

    // Built-in modules live in the executable.
    char modulePath[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(LoadLibraryA("dsound.dll"), modulePath, sizeof(modulePath)), n);
    EXPECT_STREQ(modulePath, path);

    // Too small a buffer: cut, terminated, the size reported.
    char small[5];
    // Five places hold four characters and the terminator. The return value is the buffer size, 5,
    // and not the 4 characters stored, which together with the error code reveals the cut.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), std::string(path, 4));
}

TEST_F(ModulesTest, OverrideAndReset)
{
    // Static because the function below has no captures and can only reach a local variable that
    // lives for the whole program.
    static int called = 0;
    struct Fake {
        static void Entry() { ++called; }
    };
    const platform::ProcTable fake = {{"BASS_Init", reinterpret_cast<void*>(&Fake::Entry)}};
    platform::OverrideBuiltinModule("bass.dll", &fake);
    // Overridden under a lower-case name and loaded in upper case, so overrides follow the same
    // name rule as the built-in modules.
    HMODULE bass = LoadLibraryA("BASS.DLL");
    ASSERT_NE(bass, nullptr);
    FARPROC entry = GetProcAddress(bass, "BASS_Init");
    ASSERT_NE(entry, nullptr);
    entry();
    EXPECT_EQ(called, 1);

    // A module removed by a test is missing, as on a system without it; a stale handle finds nothing.
    platform::OverrideBuiltinModule("dsound.dll", nullptr);
    // This handle is taken while the module still exists. Once the module is removed, looking up
    // an entry and freeing the handle both have to fail.
    HMODULE stale = LoadLibraryA("user32.dll");
    platform::OverrideBuiltinModule("user32.dll", nullptr);
    EXPECT_EQ(LoadLibraryA("dsound.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(stale, "GetLastInputInfo"), nullptr);
    EXPECT_FALSE(FreeLibrary(stale));

    // A module only a test provides.
    platform::OverrideBuiltinModule("d3d9.dll", &fake);
    EXPECT_NE(LoadLibraryA("d3d9.dll"), nullptr);

    platform::ResetBuiltinModules();
    // The reset undoes all three kinds of change: removed modules return, the replaced one loses
    // the test's entry, and the added one disappears.
    EXPECT_NE(LoadLibraryA("dsound.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(LoadLibraryA("user32.dll"), "GetLastInputInfo"),
              reinterpret_cast<FARPROC>(&GetLastInputInfo));
    EXPECT_NE(GetProcAddress(LoadLibraryA("bass.dll"), "BASS_Init"), reinterpret_cast<FARPROC>(&Fake::Entry));
    EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
}

TEST_F(ModulesTest, ProgramVersionThroughVersionModule)
{
    HMODULE version = LoadLibraryA("version.dll");
    auto sizeOf = reinterpret_cast<DWORD (*)(LPCSTR, LPDWORD)>(GetProcAddress(version, "GetFileVersionInfoSizeA"));
    auto info = reinterpret_cast<BOOL (*)(LPCSTR, DWORD, DWORD, LPVOID)>(GetProcAddress(version, "GetFileVersionInfoA"));
    auto query = reinterpret_cast<BOOL (*)(LPCVOID, LPCSTR, LPVOID*, PUINT)>(GetProcAddress(version, "VerQueryValueA"));
    // Checked before the first call, since calling through a null pointer would crash the test.
    ASSERT_TRUE(sizeOf && info && query);

    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    // Starts away from zero to show that the size call really writes it.
    DWORD handle = 7;
    DWORD size = sizeOf(path, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(info(path, 0, size, block.data()));
    // The buffer is large enough, but the stated size is one byte short, and the call must go by
    // the stated size.
    EXPECT_FALSE(info(path, 0, size - 1, block.data()));

    // The same version text has to be found under both string tables.
    for (const char* entry : {"\\StringFileInfo\\040904B0\\ProductVersion", "\\StringFileInfo\\040904E4\\ProductVersion"}) {
        LPVOID text = nullptr;
        UINT length = 0;
        ASSERT_TRUE(query(block.data(), entry, &text, &length)) << entry;
        EXPECT_STREQ(static_cast<const char*>(text), platform::ProgramProductVersion());
        // The length counts the terminator, unlike strlen, hence the added one.
        EXPECT_EQ(length, std::strlen(platform::ProgramProductVersion()) + 1);
    }
    LPVOID text = nullptr;
    UINT length = 0;
    // The block is valid but has no such entry, so the query has to fail.
    EXPECT_FALSE(query(block.data(), "\\StringFileInfo\\040904B0\\CompanyName", &text, &length));

    // Other files have no version resource.
    EXPECT_EQ(sizeOf("/bin/sh", nullptr), 0u);
    EXPECT_EQ(sizeOf("missing.exe", nullptr), 0u);
    // A null name is answered with size 0, like a file that does not exist.
    EXPECT_EQ(sizeOf(nullptr, nullptr), 0u);
}

} // namespace
