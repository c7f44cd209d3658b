#pragma once
// Shared by the game's menu tests: a fixture with a game application of the test's kind (its
// profiles in the test's folder, message boxes answered at once, the content tables emptied
// after it), updates and frames run on the widget manager, and the open menu of a kind found
// on the application's menu stack.
#include "engine/GameApp.h"
#include "engine/Menu.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/data/GameDataFixture.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>

namespace menutest {

// Fixed updates, each with a frame of one update step.
inline void RunUpdates(WidgetManager* manager, int count)
{
    for (int i = 0; i < count; ++i) {
        manager->UpdateTick();
        manager->UpdateFrameFraction(1.0f);
    }
}

// The oldest open menu of the kind, or null.
template <typename T> T* FindOpenMenu(GameApp* app)
{
    for (Menu* menu : app->menuStack)
        if (auto* found = dynamic_cast<T*>(menu))
            return found;
    return nullptr;
}

template <typename App> class AppTest : public gamedatatest::GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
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
        GameDataTest::TearDown();
    }
    virtual void MakeApp()
    {
        app = std::make_unique<App>();
        app->profilesFolder = host.folder;
    }

    std::unique_ptr<App> app;
};

} // namespace menutest
