#pragma once
// Shared by the tests of the game's screens and application: the game's application of the
// test's kind over the game-data fixture, its profiles in the fixture's folder; message boxes
// answer at once; the command line, both random sources and every content table are given
// back afterwards. Updates, clicks and the menu stack go through the application's widget
// manager.
#include "framework/Random.h"
#include "game/MyGameApp.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "sound/MusicInterface.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/data/GameDataFixture.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace gametest {

// Stays in the test's folder, runs windowed and plays no music.
class QuietGameApp : public MyGameApp {
public:
    QuietGameApp() { windowed = 1; }
    bool KeepCurrentDirectory(const char*) override { return true; }
    MusicInterface* CreateMusicInterface(HWND) override { return new MusicInterface(); }
};

template <typename App = QuietGameApp> class GameAppTest : public gamedatatest::GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        savedRandom = gRandom;
        platform::SetCommandLineArgs({"ovelindra"});
        platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
        MakeApp();
    }
    void TearDown() override
    {
        app.reset(); // frees the pictures and fonts of the content tables
        enginetest::ClearContentTables();
        platform::SetCommandLineArgs({});
        platform::SetMessageBoxHook(nullptr);
        gRandom = savedRandom;
        std::srand(1);
        GameDataTest::TearDown();
    }
    virtual void MakeApp()
    {
        app = std::make_unique<App>();
        app->profilesFolder = host.folder;
    }

    // The headless window never has the focus that would unpause the game.
    void Unpause()
    {
        while (app->pauseCount > 0)
            app->SetAppPaused(false);
    }

    template <typename T> T* Open(T* menu)
    {
        Menu::Open(menu);
        return menu;
    }
    void Tick(int count) { RunUpdates(app->widgetManager, count); }
    void Click(Widget* w) { ClickMiddle(app->widgetManager, w); }
    void Hover(Widget* w) { HoverMiddle(app->widgetManager, w); }
    bool IsOpen(const Menu* menu) const { return IsOnMenuStack(app.get(), menu); }
    template <typename T> T* OpenMenuOf() { return FindOpenMenu<T>(app.get()); }

    std::unique_ptr<App> app;
    RandomGenerator savedRandom;
};

} // namespace gametest
