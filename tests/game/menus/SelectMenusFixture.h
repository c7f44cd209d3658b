#pragma once
// Shared by the puzzle selection, level intro and result panel tests: the game's application
// over small fixture content (two main sets of five 5 x 5 puzzles, two extra sets of
// one), a profile "ann", pictures of known sizes with opaque pixels, fonts whose character
// width tells them apart, a fake board, and fakes in gGameScreens that note what was opened
// and open an empty menu in its place. Scripts are set by each test. The screens' table, the
// tables and the profiles are restored afterwards.
#include "engine/Board.h"
#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "game/GameScreens.h"
#include "game/MyGameApp.h"
#include "game/data/ProfileManager.h"
#include "game/data/ProfileRecord.h"
#include "graphics/Image.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "sound/MusicInterface.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/data/GameDataFixture.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace selecttest {

using Log = std::vector<std::string>;

class RecordingMusic : public MusicInterface {
public:
    std::vector<int> fadedIn;
    void FadeIn(int id, int, double, bool) override { fadedIn.push_back(id); }
    void FadeOutAll(bool, double) override {}
};

class SelectTestApp : public MyGameApp {
public:
    SelectTestApp() { windowed = 1; }
    bool KeepCurrentDirectory(const char*) override { return true; }
    MusicInterface* CreateMusicInterface(HWND) override { return new MusicInterface(); }
    // The menus themselves are shown, so the tests find them on the menu stack.
    Widget* WrapInTransition(Menu* menu) override { return menu; }
};

class FakeBoard : public Board {
public:
    Log* log = nullptr;
    void ShowMainMenu() override { log->push_back("mainMenu"); }
    void ShowSelectionMenu() override { log->push_back("selectionMenu"); }
    PlayTime* GetPlayTime() override { return nullptr; }
};

// The empty screen a fake maker opens.
class FakeScreen : public Menu {
public:
    std::string what;
    explicit FakeScreen(std::string opened) : Menu(nullptr, false, false), what(std::move(opened)) {}
};

inline AnimationStatement Statement(const std::wstring& command, std::map<std::wstring, std::wstring> attributes = {})
{
    AnimationStatement s;
    s.command = command;
    s.attributes = std::move(attributes);
    return s;
}

inline void SetScript(const std::wstring& name, std::vector<AnimationStatement> statements)
{
    gAnimationDefinitions.Set(name, AnimationDefinition{name, std::move(statements)});
}

inline Image* Solid(int w, int h)
{
    auto* image = new Image(false);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF808080);
    image->SetBits(pixels.data(), w, h, false);
    return image;
}

class SelectMenusTest : public gamedatatest::GameDataTest {
protected:
    static constexpr int kMusicTrack = 6;

    void SetUp() override
    {
        GameDataTest::SetUp();
        savedScreens = gGameScreens;
        platform::SetCommandLineArgs({"ovelindra"});
        platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
        app = std::make_unique<SelectTestApp>();
        app->profilesFolder = host.folder;
        music = new RecordingMusic();
        app->musicInterface = music; // deleted by the application
        board.log = &opened;
        app->board = &board;

        MakePuzzles({5, 5}, {1, 1});
        gPuzzleFileLoaded = true; // else nothing is saved
        gSets[0] = {SetRecord{L"meadow"}, SetRecord{L"coast"}};
        gSets[1] = {SetRecord{L"curios"}, SetRecord{L"festival"}};
        ProfileManager profiles;
        ProfileManager::CreateProfile(L"ann");

        for (const auto& [name, w, h] : std::vector<std::tuple<const wchar_t*, int, int>>{
                 {L"PuzzleButtonUp", 60, 40}, {L"MapButtonUp", 50, 30}, {L"ButtonUp", 80, 30},
                 {L"SmallGrid5", 56, 56}, {L"Checkbox", 30, 28}, {L"Grid5", 162, 162},
                 {L"Grid5Highlight", 30, 30}})
            gImages.Set(name, Solid(w, h));
        int width = 5;
        for (const wchar_t* name : {L"button", L"button_over", L"button2", L"button2_over", L"button_down", L"small",
                                    L"medium_outline"}) {
            auto* font = new graphicstest::FixedWidthTestFont(width++);
            fonts[name] = font;
            gFonts.Set(name, font); // freed by the application
        }
        for (const wchar_t* key : {L"puzzle_select_quit", L"puzzle_select_set", L"complete_continue",
                                   L"complete_main_menu"})
            gLocalizedTexts.Set(key, std::wstring(L"L-") + key);
        gLocalizedTexts.Set(L"unsolved_puzzle_preview", L"?");
        gLocalizedTexts.Set(L"choose_puzzle_prefix", L"Puzzle %s");
        gIntConstants.Set(L"puzzle_select_music", kMusicTrack);
        gIntConstants.Set(L"puzzle_select_button_flash_speed", 20);

        InstallFakeScreens();
    }

    void TearDown() override
    {
        app.reset();
        gGameScreens = savedScreens;
        enginetest::ClearContentTables();
        platform::SetCommandLineArgs({});
        platform::SetMessageBoxHook(nullptr);
        GameDataTest::TearDown();
    }

    // sizes[set] puzzles of 5 x 5 in each main set, extra[set] in each extra set.
    static void MakePuzzles(const std::vector<int>& sizes, const std::vector<int>& extra)
    {
        int index = 0;
        for (int mode = 0; mode < kModeCount; ++mode) {
            gPuzzles[mode].clear();
            for (int count : mode == 0 ? sizes : extra) {
                PuzzleSet puzzles;
                for (int i = 0; i < count; ++i) {
                    PuzzleRecord record;
                    record.name = L"pic" + std::to_wstring(index++);
                    record.difficulty = i;
                    record.solution.assign(5, std::vector<int32_t>(5, 1));
                    record.art.assign(5, std::vector<int32_t>(5, -1));
                    puzzles.push_back(record);
                }
                gPuzzles[mode].push_back(puzzles);
            }
        }
    }

    void InstallFakeScreens()
    {
        auto note = [this](std::string what) {
            opened.push_back(what);
            return new FakeScreen(what);
        };
        auto n = [](int v) { return std::to_string(v); };
        gGameScreens.playPuzzle = [=](int m, int s, int p) { return note("play " + n(m) + " " + n(s) + " " + n(p)); };
        gGameScreens.levelIntro = [=](int m, int s, int p) { return note("intro " + n(m) + " " + n(s) + " " + n(p)); };
        gGameScreens.puzzleSelect = [=](int m, int s, int h) {
            return note("select " + n(m) + " " + n(s) + " " + n(h));
        };
        gGameScreens.selectSet = [=](int m) { return note("sets " + n(m)); };
        gGameScreens.finishedSet = [=](int m, int s) { return note("finished " + n(m) + " " + n(s)); };
        gGameScreens.map = [=, this](Widget* source, bool introduce) {
            mapSource = source;
            return note(std::string("map ") + (introduce ? "introduce" : "plain"));
        };
    }

    void ClickWidget(Widget* w)
    {
        const FPoint at = w->GetScreenPosition(static_cast<float>(w->width / 2), static_cast<float>(w->height / 2));
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        app->widgetManager->MouseMove(x, y);
        app->widgetManager->MouseDown(x, y, 1);
        app->widgetManager->MouseUp(x, y, 1);
    }

    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            app->widgetManager->UpdateTick();
            app->widgetManager->UpdateFrameFraction(1.0f);
        }
    }

    // Whether the menu is shown (it may already be queued for deletion otherwise).
    bool IsOpen(const Menu* menu) const
    {
        for (const Menu* m : app->menuStack)
            if (m == menu)
                return true;
        return false;
    }

    GameScreens savedScreens;
    std::unique_ptr<SelectTestApp> app;
    RecordingMusic* music = nullptr;
    FakeBoard board;
    Log opened;
    Widget* mapSource = nullptr;
    std::map<std::wstring, graphicstest::FixedWidthTestFont*> fonts;
};

} // namespace selecttest
