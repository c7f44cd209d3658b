#pragma once
// Shared by the puzzle selection, level intro and result panel tests: the game's application
// over small fixture content (two main sets of five 5 x 5 puzzles, two extra sets of
// one), a profile "ann", pictures of known sizes with opaque pixels, fonts whose character
// width tells them apart, a fake board, and fakes in gGameScreens that note what was opened
// and open an empty menu in its place. Scripts are set by each test. The screens' table, the
// tables and the profiles are restored afterwards.
#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "game/GameScreens.h"
#include "game/data/ProfileManager.h"
#include "game/data/ProfileRecord.h"
#include "tests/game/GameAppFixture.h"
#include "tests/game/ScreenFakes.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "widgets/WidgetManager.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace selecttest {

using gametest::FakeBoard;
using gametest::FakeScreen;
using gametest::Log;
using gametest::SetScript;
using gametest::Statement;

class RecordingMusic : public MusicInterface {
public:
    std::vector<int> fadedIn;
    void FadeIn(int id, int, double, bool) override { fadedIn.push_back(id); }
    void FadeOutAll(bool, double) override {}
};

class SelectTestApp : public gametest::QuietGameApp {
public:
    // The menus themselves are shown, so the tests find them on the menu stack.
    Widget* WrapInTransition(Menu* menu) override { return menu; }
};

class SelectMenusTest : public gametest::GameAppTest<SelectTestApp> {
protected:
    static constexpr int kMusicTrack = 6;

    void SetUp() override
    {
        GameAppTest::SetUp();
        music = new RecordingMusic();
        app->musicInterface = music; // deleted by the application
        app->board = &board;

        MakePuzzles({5, 5}, {1, 1});
        gPuzzleFileLoaded = true; // else nothing is saved
        gSets[0] = {SetRecord{L"meadow", 0, 0, {}}, SetRecord{L"coast", 0, 0, {}}};
        gSets[1] = {SetRecord{L"curios", 0, 0, {}}, SetRecord{L"festival", 0, 0, {}}};
        ProfileManager profiles;
        ProfileManager::CreateProfile(L"ann");

        for (const auto& [name, w, h] : std::vector<std::tuple<const wchar_t*, int, int>>{
                 {L"PuzzleButtonUp", 60, 40}, {L"MapButtonUp", 50, 30}, {L"ButtonUp", 80, 30},
                 {L"SmallGrid5", 56, 56}, {L"Checkbox", 30, 28}, {L"Grid5", 162, 162},
                 {L"Grid5Highlight", 30, 30}})
            gImages.Set(name, gametest::SolidImage(w, h));
        int width = 5;
        for (const wchar_t* name : {L"button", L"button_over", L"button2", L"button2_over", L"button_down", L"small",
                                    L"medium_outline"}) {
            auto* font = new graphicstest::FixedWidthTestFont(width++);
            fonts[name] = font;
            gFonts.Set(name, font); // freed by the application
        }
        gametest::SetKeyTexts(
            {L"puzzle_select_quit", L"puzzle_select_set", L"complete_continue", L"complete_main_menu"});
        gLocalizedTexts.Set(L"unsolved_puzzle_preview", L"?");
        gLocalizedTexts.Set(L"choose_puzzle_prefix", L"Puzzle %s");
        gIntConstants.Set(L"puzzle_select_music", kMusicTrack);
        gIntConstants.Set(L"puzzle_select_button_flash_speed", 20);

        InstallFakeScreens();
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

    // The screens these menus open; the others stay the game's own.
    void InstallFakeScreens()
    {
        const GameScreens fakes = screens.Makers();
        gGameScreens.playPuzzle = fakes.playPuzzle;
        gGameScreens.levelIntro = fakes.levelIntro;
        gGameScreens.puzzleSelect = fakes.puzzleSelect;
        gGameScreens.selectSet = fakes.selectSet;
        gGameScreens.finishedSet = fakes.finishedSet;
        gGameScreens.map = fakes.map;
    }

    RecordingMusic* music = nullptr;
    Log opened;
    FakeBoard board{&opened};
    gametest::RecordingScreens screens{&opened};
    Widget*& mapSource = screens.mapSource;
    std::map<std::wstring, graphicstest::FixedWidthTestFont*> fonts;
};

} // namespace selecttest
