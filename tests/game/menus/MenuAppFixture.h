#pragma once
// Shared by the menu tests: the game's application over the game-data fixture, staying in the
// test's folder, windowed and without music, its profiles in the fixture's folder; message
// boxes answer at once, and every content table is emptied afterwards.
#include "game/MyGameApp.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "sound/MusicInterface.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/data/GameDataFixture.h"

#include <memory>
#include <string>

namespace menutest {

class MenuTestApp : public MyGameApp {
public:
    MenuTestApp() { windowed = 1; }
    bool KeepCurrentDirectory(const char*) override { return true; }
    MusicInterface* CreateMusicInterface(HWND) override { return new MusicInterface(); }
};

template <typename App> class MenuAppTest : public gamedatatest::GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        platform::SetCommandLineArgs({"ovelindra"});
        platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
        app = std::make_unique<App>();
        app->profilesFolder = host.folder;
    }
    void TearDown() override
    {
        app.reset(); // frees the pictures and fonts of the content tables
        enginetest::ClearContentTables();
        platform::SetCommandLineArgs({});
        platform::SetMessageBoxHook(nullptr);
        GameDataTest::TearDown();
    }

    std::unique_ptr<App> app;
};

} // namespace menutest
