#pragma once
// Shared by the tests of the title screen, the name entry and the player selection: the game's
// application with fixture pictures, fixed-width fonts and texts that name their keys, the
// fixture puzzles with eight free player slots, fakes in the screens' table that note what
// was asked for, and real clicks and keys through the widget manager.
#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "game/GameScreens.h"
#include "platform/win32/Keys.h"
#include "tests/game/GameAppFixture.h"
#include "tests/game/ScreenFakes.h"
#include "tests/game/data/ProfileFixture.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "widgets/WidgetManager.h"

#include <string>
#include <vector>

namespace frontendtest {

using gametest::FakeBoard;
using gametest::Log;
using FrontEndApp = gametest::QuietGameApp;

class FrontEndTest : public gametest::GameAppTest<FrontEndApp> {
protected:
    void SetUp() override
    {
        GameAppTest::SetUp();
        WriteProperties("puzzles.xml", gamedatatest::SmallPuzzlesXml());
        PuzzleStats puzzles;
        ProfileManager profiles;
        MakeContent();
    }
    // The fixture's pictures, fonts and texts; an application frees them.
    static void MakeContent()
    {
        struct Picture {
            const wchar_t* name;
            int w, h;
        };
        for (const Picture& p :
             {Picture{L"TitleBackground", 800, 600}, Picture{L"GameLogo", 200, 100}, Picture{L"Loadingbar_base", 400, 20},
              Picture{L"Loadingbar_Top", 400, 20}, Picture{L"PlayGameUp", 160, 50}, Picture{L"EnterName", 320, 160},
              Picture{L"EnterNameOkUp", 40, 30}, Picture{L"ProfileButtonUp", 240, 36},
              Picture{L"ProfileButtonOver", 240, 36}, Picture{L"ProfileButtonDown", 240, 36},
              Picture{L"ProfileButtonOkUp", 60, 30}, Picture{L"ButtonUp", 120, 40}, Picture{L"Dialog", 400, 300}})
            gImages.Set(p.name, gametest::SolidImage(p.w, p.h)); // freed by the application
        for (const wchar_t* name : {L"menu", L"large", L"button"})
            gFonts.Set(name, new graphicstest::FixedWidthTestFont());
        gametest::SetKeyTexts({L"enter_name_menu", L"select_profile", L"no_profile", L"enter_name",
                               L"player_select_ok", L"player_select_cancel", L"player_select_delete",
                               L"player_select_play", L"delete_title", L"delete_confirm", L"delete_cancel"});
        gLocalizedTexts.Set(L"delete_text", L"Tear out %s?");
    }

    // The application installs the real screens; the tests see what is asked of them.
    void MakeApp() override
    {
        GameAppTest::MakeApp();
        gGameScreens = GameScreens();
        const GameScreens fakes = screens.Makers();
        gGameScreens.mainMenu = fakes.mainMenu;
        gGameScreens.puzzleSelect = fakes.puzzleSelect;
    }

    // Characters as the window delivers them, to the widget with the keyboard focus.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            app->widgetManager->OnCharTyped(c);
    }
    void PressKey(int virtualKey)
    {
        app->widgetManager->KeyDown(virtualKey);
        app->widgetManager->KeyUp(virtualKey);
    }
    void Tick(int count = 4) { GameAppTest::Tick(count); }
    bool IsOpen(Widget* w) { return w && app->GetDialog(w->serial) == w && w->manager; }

    Log opened; // the screens asked of the table
    gametest::RecordingScreens screens{&opened};
};

} // namespace frontendtest
