#pragma once
// Shared by the tests of the title screen, the name entry and the player selection: the game's
// application with fixture pictures, fixed-width fonts and texts that name their keys, the
// fixture puzzles with eight free player slots, fakes in the screens' table that note what
// was asked for, and real clicks and keys through the widget manager.
#include "engine/Board.h"
#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "game/GameScreens.h"
#include "game/MyGameApp.h"
#include "graphics/Image.h"
#include "platform/win32/Keys.h"
#include "sound/MusicInterface.h"
#include "tests/game/data/ProfileFixture.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

namespace frontendtest {

// Stays in the test's folder and plays no music.
class FrontEndApp : public MyGameApp {
public:
    FrontEndApp() { windowed = 1; }
    bool KeepCurrentDirectory(const char*) override { return true; }
    MusicInterface* CreateMusicInterface(HWND) override { return new MusicInterface(); }
};

// Notes what the screens ask of the board.
class RecordingBoard : public Board {
public:
    void ShowMainMenu() override { requests.push_back("main menu"); }
    void ShowSelectionMenu() override { requests.push_back("selection"); }
    PlayTime* GetPlayTime() override { return nullptr; }
    std::vector<std::string> requests;
};

inline Image* Solid(int w, int h)
{
    auto* image = new Image(false);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF808080);
    image->SetBits(pixels.data(), w, h, false);
    return image;
}

class FrontEndTest : public menutest::AppTest<FrontEndApp> {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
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
            gImages.Set(p.name, Solid(p.w, p.h)); // freed by the application
        for (const wchar_t* name : {L"menu", L"large", L"button"})
            gFonts.Set(name, new graphicstest::FixedWidthTestFont());
        for (const wchar_t* key :
             {L"enter_name_menu", L"select_profile", L"no_profile", L"enter_name", L"player_select_ok",
              L"player_select_cancel", L"player_select_delete", L"player_select_play", L"delete_title",
              L"delete_confirm", L"delete_cancel"})
            gLocalizedTexts.Set(key, std::wstring(L"L-") + key);
        gLocalizedTexts.Set(L"delete_text", L"Tear out %s?");
    }

    // The application installs the real screens; the tests see what is asked of them.
    void MakeApp() override
    {
        AppTest::MakeApp();
        gGameScreens = GameScreens();
        gGameScreens.mainMenu = [this] {
            opened.push_back("main menu");
            return new Menu(nullptr, false, false);
        };
        gGameScreens.puzzleSelect = [this](int mode, int set, int highlighted) {
            opened.push_back("puzzle select " + std::to_string(mode) + "," + std::to_string(set) + "," +
                             std::to_string(highlighted));
            return new Menu(nullptr, false, false);
        };
    }

    // A press and release at the middle of a widget, in screen coordinates.
    void Click(Widget* w)
    {
        const FPoint at = w->GetAbsOrigin();
        const int x = static_cast<int>(at.x) + w->width / 2, y = static_cast<int>(at.y) + w->height / 2;
        app->widgetManager->MouseMove(x, y);
        app->widgetManager->MouseDown(x, y, 1);
        app->widgetManager->MouseUp(x, y, 1);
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
    void Tick(int count = 4)
    {
        menutest::RunUpdates(app->widgetManager, count);
    }
    bool IsOpen(Widget* w) { return w && app->GetDialog(w->serial) == w && w->manager; }
    template <typename T> T* OpenMenuOf() { return menutest::FindOpenMenu<T>(app.get()); }

    std::vector<std::string> opened; // the screens asked of the table
};

} // namespace frontendtest
