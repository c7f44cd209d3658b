// The settings in the registry: the first run, the round trip, the mended percent rounding,
// clamping on read, the string terminator, failed writes and screensaver mode.
#include "tests/framework/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "framework/Debug.h"
#include "platform/win32/Debug.h"
#include "platform/win32/DisplayGuard.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// ReadRawDword and WriteRaw go straight to this key under HKEY_CURRENT_USER, past the application,
// so its own key must resolve to the same place or the checks would look at a different store.
const char kKey[] = "SOFTWARE\\Travok\\Test";

// A raw value as the store holds it; false when missing.
bool ReadRaw(const std::string& path, const std::string& name, DWORD* type, std::string* bytes)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char buffer[256] = {};
    // The size goes in as the room in the buffer and comes back as the number of bytes stored. A
    // value longer than 256 bytes makes the query fail, which the caller sees as false, just like
    // a missing value.
    DWORD size = sizeof(buffer);
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    // Assigning by length keeps zero bytes, so a string value arrives with its terminator and a
    // DWORD with its zero bytes.
    bytes->assign(buffer, size);
    return true;
}

// On a missing value, another type or another size it returns false and leaves *value as it was.
// Callers therefore preset a number that no expected result uses, such as 7, 9 or 12345.
bool ReadRawDword(const std::string& name, DWORD* value)
{
    DWORD type = 0;
    std::string bytes;
    if (!ReadRaw(kKey, name, &type, &bytes) || type != REG_DWORD || bytes.size() != 4)
        return false;
    std::memcpy(value, bytes.data(), 4);
    return true;
}

// Creates the key when it is absent, so it works before any application has written. The ASSERT
// macros return from the enclosing function, which is why this one is void, and a failure ends
// only this helper, not the calling test. Type and size are passed apart so that a mismatched pair
// can be stored.
void WriteRaw(const std::string& name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// A negative value is stored as its 32-bit pattern: -1 becomes 0xFFFFFFFF.
void WriteRawDword(const std::string& name, int32_t value) { WriteRaw(name, REG_DWORD, &value, 4); }

} // namespace

TEST(RegistrySettings, FirstRunKeepsDefaultsAndWritesEveryValue)
{
    apptest::TestApp app;
    app.ReadFromRegistry();
    EXPECT_TRUE(app.registryRead);
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.85);
    EXPECT_EQ(app.preferredX, -1);
    EXPECT_EQ(app.windowed, 1);
    DWORD value = 7;
    ASSERT_TRUE(ReadRawDword("InProgress", &value));
    // Reading the settings sets InProgress to 1 and WriteToRegistry sets it back to 0, as the
    // table below expects. A run that ended without saving would leave the 1 behind.
    EXPECT_EQ(value, 1u);

    app.WriteToRegistry();
    struct Expected {
        const char* name;
        DWORD value;
    };
    // Volumes are held as whole percents, so 0.85 becomes 85. ScreenMode is the inverse of
    // windowed: the default windowed 1 is stored as 0. The preferred position of -1 shows up as
    // 0xFFFFFFFF because the raw value is read unsigned.
    const Expected values[] = {
        {"DataVersion", 0}, {"MusicVolume", 85}, {"SfxVolume", 85},       {"Muted", 0},
        {"MouseSpeed", 0},  {"ScreenMode", 0},   {"StretchFullscreen", 0}, {"PreferredX", 0xFFFFFFFFu},
        {"PreferredY", 0xFFFFFFFFu}, {"CustomCursors", 0}, {"InProgress", 0}, {"WaitForVSync", 0},
    };
    for (const Expected& e : values) {
        SCOPED_TRACE(e.name);
        DWORD stored = 12345;
        ASSERT_TRUE(ReadRawDword(e.name, &stored));
        EXPECT_EQ(stored, e.value);
    }
}

TEST(RegistrySettings, SettingsSurviveARestartWithoutDrifting)
{
    // Each case goes through three application lifetimes that share nothing but the registry. Run
    // 0 sets the fields, and runs 1 and 2 check what they read and save it again, so a loss that
    // builds up with every save is caught as well as a single one.
    struct Case {
        double volume;
        DWORD percent;
    };
    // Truncation stored 0.29 as 28 and 0.57 as 56, a little lower at every exit.
    const Case cases[] = {{0.29, 29}, {0.57, 57}, {0.58, 58}, {0.7, 70}, {0.0, 0}, {1.0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        for (int run = 0; run < 3; ++run) {
            apptest::TestApp app;
            app.ReadFromRegistry();
            // From the second case on, run 0 starts with the values the case before it left, so it
            // sets each field that the later runs check.
            if (run == 0) {
                app.musicVolume = c.volume;
                app.sfxVolume = c.volume;
                app.windowed = 0;
                app.preferredX = 120;
                app.preferredY = 45;
                app.mouseSpeed = 14;
                app.waitForVSync = 1;
                app.stretchFullscreen = 1;
                app.dataVersion = 3;
            } else {
                // The volume is rebuilt from a whole percent, so it is compared with a small
                // tolerance rather than bit for bit.
                EXPECT_NEAR(app.musicVolume, c.volume, 1e-9);
                EXPECT_NEAR(app.sfxVolume, c.volume, 1e-9);
                EXPECT_EQ(app.windowed, 0);
                EXPECT_EQ(app.preferredX, 120);
                EXPECT_EQ(app.preferredY, 45);
                EXPECT_EQ(app.mouseSpeed, 14);
                EXPECT_EQ(app.waitForVSync, 1);
                EXPECT_EQ(app.stretchFullscreen, 1);
                EXPECT_EQ(app.dataVersion, 3);
            }
            app.WriteToRegistry();
            DWORD stored = 0;
            ASSERT_TRUE(ReadRawDword("MusicVolume", &stored));
            EXPECT_EQ(stored, c.percent);
        }
    }
}

TEST(RegistrySettings, StoredValuesAreClampedOrIgnored)
{
    struct Case {
        const char* name;
        int32_t stored;
        const char* field;
        double expected;
    };
    // Volumes end at 0.0 and 1.0, the mouse speed at 0 and 20, and a position of 1073741824 at
    // 32767. Muted 7 gives a count of one mute, not seven. StretchFullscreen is not clamped: 2
    // gives 0, where clamping to 1 would have turned it on. ScreenMode 5 means not windowed, the
    // same as 1.
    const Case cases[] = {
        {"MusicVolume", 250, "music", 1.0},
        {"MusicVolume", -40, "music", 0.0},
        {"SfxVolume", 1000000, "sfx", 1.0},
        {"MouseSpeed", 99, "mouse", 20},
        {"MouseSpeed", -3, "mouse", 0},
        {"Muted", 7, "muted", 1},
        {"Muted", -2, "muted", 0},
        {"StretchFullscreen", 2, "stretch", 0},
        {"StretchFullscreen", 1, "stretch", 1},
        {"PreferredX", 1 << 30, "x", 32767},
        {"ScreenMode", 5, "windowed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.stored));
        WriteRawDword(c.name, c.stored);
        apptest::TestApp app;
        app.ReadFromRegistry();
        // A double holds the integer fields exactly, so one comparison serves every row. A new
        // field name in the table needs its own branch below, since an unmatched one leaves 0
        // here.
        double actual = 0;
        std::string field = c.field;
        if (field == "music")
            actual = app.musicVolume;
        else if (field == "sfx")
            actual = app.sfxVolume;
        else if (field == "mouse")
            actual = app.mouseSpeed;
        else if (field == "muted")
            actual = app.muteCount;
        else if (field == "stretch")
            actual = app.stretchFullscreen;
        else if (field == "x")
            actual = app.preferredX;
        else if (field == "windowed")
            actual = app.windowed;
        EXPECT_DOUBLE_EQ(actual, c.expected);
    }

    // A value of another type, or of another size, leaves the field alone.
    WriteRaw("MusicVolume", REG_SZ, "50", 3);
    uint16_t shortValue = 50;
    WriteRaw("SfxVolume", REG_DWORD, &shortValue, 2);
    apptest::TestApp app;
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.85);
    EXPECT_DOUBLE_EQ(app.sfxVolume, 0.85);
}

TEST(RegistrySettings, MutedRecordsOnlyTheUsersMute)
{
    struct Case {
        const char* name;
        const char* steps; // 'M' mute, 'm' automatic mute, 'U' unmute, 'u' automatic unmute
        DWORD muted;
        int muteCount;
    };
    // In "mUM" the user's unmute has to clear the automatic count along with the total. If the
    // automatic count stayed at 1, the final mute would look like the focus mute and be stored as
    // 0. In "Mu" the automatic unmute finds nothing automatic to take back and lifts the user's
    // mute, ending at 0.
    const Case cases[] = {
        {"muted by the user", "M", 1, 1},
        {"muted only by losing the focus", "m", 0, 1},
        {"user mute, focus lost and regained", "Mmu", 1, 1},
        // The user unmutes while only the focus mute is in force, then mutes: that mute is his.
        {"unmute over an automatic mute, then mute", "mUM", 1, 1},
        {"automatic unmute with nothing automatic", "Mu", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are deliberately not read here: a Muted value of 1 saved by the previous
        // case would start the count at 1.
        apptest::TestApp app;
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'M': app.Mute(false); break;
            case 'm': app.Mute(true); break;
            case 'U': app.Unmute(false); break;
            case 'u': app.Unmute(true); break;
            }
        }
        EXPECT_EQ(app.muteCount, c.muteCount);
        EXPECT_GE(app.autoMuteCount, 0);
        EXPECT_LE(app.autoMuteCount, app.muteCount);
        app.WriteToRegistry();
        DWORD stored = 9;
        ASSERT_TRUE(ReadRawDword("Muted", &stored));
        EXPECT_EQ(stored, c.muted);
    }
}

TEST(RegistrySettings, MuteSilencesBothDevicesAndPausesTheMusic)
{
    // Declared before the application, so it is destroyed after it and the pointer held by the
    // music stays valid to the end.
    std::vector<std::string> events;
    apptest::TestApp app;
    auto* music = new apptest::RecordingMusic(&events);
    app.musicInterface = music;
    app.SetMusicVolume(0.5);
    EXPECT_DOUBLE_EQ(music->volume, 0.5);
    app.Mute(false);
    // The count is now 2, one mute from the user and one automatic. The automatic unmute below
    // takes it to 1, which resumes the music but leaves the device volume at 0.
    app.Mute(true);
    EXPECT_DOUBLE_EQ(music->volume, 0.0);
    app.Unmute(true);
    // Still muted by the user: the music resumes silently.
    EXPECT_TRUE(app.IsMuted());
    EXPECT_DOUBLE_EQ(music->volume, 0.0);
    EXPECT_EQ(events.back(), "ResumeAllMusic");
    // The setting is kept apart from the device volume, so muting does not lose the 0.5 that the
    // last unmute puts back.
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.5);
    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_DOUBLE_EQ(music->volume, 0.5);
}

TEST(RegistrySettings, StringsAreStoredWithTheirTerminatorInASubKey)
{
    apptest::TestApp app;
    // The part before the backslash names a sub key and the rest names the value. The call is
    // static and finds the running application by itself.
    ASSERT_TRUE(ZarnAppBase::RegistryWriteString("Test3D\\RuntimeError", "SetTexture: failed"));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(ReadRaw(std::string(kKey) + "\\Test3D", "RuntimeError", &type, &bytes));
    EXPECT_EQ(type, REG_SZ);
    // The text has 18 characters, and a length of 19 takes in the literal's own terminating zero.
    EXPECT_EQ(bytes, std::string("SetTexture: failed", 19)); // with the zero
    // Value names may contain backslashes, so an unsplit path would have been stored under this
    // name in the main key.
    EXPECT_FALSE(ReadRaw(kKey, "Test3D\\RuntimeError", &type, &bytes));

    int value = 0;
    ASSERT_TRUE(app.RegistryWriteInteger("Test3D\\Count", 12));
    ASSERT_TRUE(app.RegistryReadInteger("Test3D\\Count", &value));
    EXPECT_EQ(value, 12);
    bool flag = false;
    ASSERT_TRUE(app.RegistryWriteBoolean("Flag", true));
    ASSERT_TRUE(app.RegistryReadBoolean("Flag", &flag));
    EXPECT_TRUE(flag);
    // A string is no integer.
    EXPECT_FALSE(app.RegistryReadInteger("Test3D\\RuntimeError", &value));
}

TEST(RegistrySettings, FailedWritesReportFailure)
{
    {
        // The inner scope destroys the application before the last check, which needs there to be
        // none.
        apptest::TestApp app;
        std::string huge(2u << 20, 'x'); // larger than the store takes
        EXPECT_FALSE(ZarnAppBase::RegistryWriteString("Huge", huge));
        EXPECT_TRUE(ZarnAppBase::RegistryWriteString("Small", "ok"));

        // A key the store cannot make.
        app.registryKey = "NoProductPart";
        EXPECT_FALSE(app.RegistryWriteInteger("Value", 1));

        // No key: the registry is off, for reading and writing.
        app.registryKey.clear();
        int value = 0;
        EXPECT_FALSE(app.RegistryWriteInteger("Value", 1));
        EXPECT_FALSE(app.RegistryReadInteger("Small", &value));
        app.ReadFromRegistry();
        // The flag says that reading was attempted, not that anything was found.
        EXPECT_TRUE(app.registryRead);
    }
    // Without an application object nothing is written.
    EXPECT_FALSE(ZarnAppBase::RegistryWriteString("Small", "ok"));
}

TEST(RegistrySettings, ScreensaverReadsButNeverWrites)
{
    WriteRawDword("MusicVolume", 40);
    apptest::TestApp app;
    app.isScreenSaver = 1;
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.4);
    DWORD value = 0;
    // An ordinary read would have set this to 1, so its absence shows that reading alone writes
    // nothing in this mode.
    EXPECT_FALSE(ReadRawDword("InProgress", &value));
    // Had the write gone through, the stored percent would be 10 instead of 40.
    app.musicVolume = 0.1;
    app.WriteToRegistry();
    ASSERT_TRUE(ReadRawDword("MusicVolume", &value));
    EXPECT_EQ(value, 40u);
    EXPECT_FALSE(ReadRawDword("InProgress", &value));
}

TEST(RegistrySettings, ALostDisplaySavesTheSettingsOnTheWayOut)
{
    // Forked, not started anew: the child must use this process's settings folder.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    // The block runs in a child process, so its application never exists here. Only the store
    // carries its settings back, and the checks below read them from there.
    EXPECT_EXIT(
        {
            apptest::TestApp app;
            app.ReadFromRegistry();
            app.windowed = 0; // chosen during the run, not yet saved
            app.musicVolume = 0.4;
            platform::OnDisplayLost();
        },
        ::testing::ExitedWithCode(1), "connection to the display was lost");
    GTEST_FLAG_SET(death_test_style, style);
    DWORD screenMode = 9, inProgress = 9, music = 0;
    ASSERT_TRUE(ReadRawDword("ScreenMode", &screenMode));
    ASSERT_TRUE(ReadRawDword("InProgress", &inProgress));
    ASSERT_TRUE(ReadRawDword("MusicVolume", &music));
    // Reading set InProgress to 1 in the child, so the 0 below can only come from a completed save
    // on the way out.
    EXPECT_EQ(screenMode, 1u);
    EXPECT_EQ(inProgress, 0u);
    EXPECT_EQ(music, 40u);
}

TEST(RegistrySettings, PlatformProblemsReachTheDebugLog)
{
    apptest::TestApp app;
    EnableLogFile(true, "ProblemLog");
    const std::string path = gLogFilePath;
    // Drops what an earlier run may have left, so that a match below comes from this one.
    std::remove(path.c_str());
    testing::internal::CaptureStderr();
    platform::ReportProblem("settings could not be saved to somewhere");
    std::string err = testing::internal::GetCapturedStderr();
    DisableLogFile();
    EXPECT_NE(err.find("settings could not be saved to somewhere"), std::string::npos);
    std::string bytes = ovltest::ReadFile(path);
    std::string narrow;
    // The log holds two bytes per character, low byte first. For plain ASCII the first byte of
    // each pair is the character, so 's' stored as 0x73 0x00 yields 's'. The bound skips an odd
    // byte at the end.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        narrow += bytes[i];
    EXPECT_NE(narrow.find("settings could not be saved to somewhere\r\n"), std::string::npos) << narrow;
    std::remove(path.c_str());
}
