#pragma once
// Shared by the game-data tests: every game table, the profiles and the content entries the
// loaders touch start empty and are emptied again; the profiles live in a private folder and
// the debug output is collected. The screens' table, which every game application fills, is
// restored.
#include "engine/content/ContentTables.h"
#include "game/GameScreens.h"
#include "game/data/ArtTiles.h"
#include "game/data/GameTables.h"
#include "game/data/ProfileHost.h"
#include "game/data/ProfileManager.h"
#include "game/data/PuzzleStats.h"
#include "platform/win32/Debug.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace gamedatatest {

class TestProfileHost : public ProfileHost {
public:
    std::string folder;
    bool screenSaver = false;
    int nameChanges = 0;

    std::string GetProfilesFolder() override { return folder; }
    void SetPlayerName(const std::wstring& name) override
    {
        ProfileHost::SetPlayerName(name);
        ++nameChanges;
    }
    bool IsScreenSaver() override { return screenSaver; }
};

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedScreens = gGameScreens;
        Reset();
        std::error_code ignored;
        std::filesystem::remove_all("properties", ignored);
        host.folder = ovltest::TempRoot() + "/data/profiles/";
        std::filesystem::remove_all(host.folder, ignored);
        std::filesystem::create_directories(host.folder, ignored);
        SetProfileHost(&host);
        platform::SetDebugOutputHook([this](const char* text) { debug += text; });
    }
    void TearDown() override
    {
        platform::SetDebugOutputHook({});
        SetProfileHost(nullptr);
        Reset();
        gGameScreens = savedScreens;
    }

    static void Reset()
    {
        ClearGameTables();
        ArtTiles::Unload();
        ProfileManager::ClearProfiles();
        ProfileManager::SetSavingEnabled(true);
        gPuzzleFileLoaded = false;
        gImages.Erase(L"ArtTiles");
        gIntConstants.Erase(L"shades");
        for (const wchar_t* name : {L"theme_a", L"theme_b", L""})
            gMusic.Erase(name);
    }

    // The named fixture of tests/fixtures/game/ as properties/<name>.
    static void UseFixture(const std::string& name)
    {
        ASSERT_TRUE(ovltest::WriteFile("properties/" + name, ovltest::ReadFile(ovltest::SourcePath("tests/fixtures/game/" + name))));
    }
    static void WriteProperties(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(ovltest::WriteFile("properties/" + name, text));
    }
    std::string ProfilesPath() const { return host.folder + "profiles.xml"; }

    TestProfileHost host;
    std::string debug;
    GameScreens savedScreens;
};

} // namespace gamedatatest
