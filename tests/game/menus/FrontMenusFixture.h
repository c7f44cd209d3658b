#pragma once
// Shared by the front-end menu tests: the game's application over a fake board, fake screens
// in gGameScreens that note what was asked of them, six main sets and three extra sets of
// small puzzles, one player, pictures of known sizes and small scripts set by each test.
#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/StringUtils.h"
#include "game/GameScreens.h"
#include "game/data/ProfileRecord.h"
#include "graphics/Image.h"
#include "tests/game/GameAppFixture.h"
#include "tests/game/ScreenFakes.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

namespace menustest {

using gametest::FakeBoard;
using gametest::Log;
using gametest::SetScript;
using gametest::Statement;

class FrontMenusTest : public gametest::GameAppTest<> {
protected:
    static constexpr int kMainSets = 6;
    static constexpr int kExtraSets = 3;
    static constexpr int kPuzzlesPerSet = 2;

    void SetUp() override
    {
        GameAppTest::SetUp();
        for (int mode = 0; mode < kModeCount; ++mode) {
            const int sets = mode == 0 ? kMainSets : kExtraSets;
            for (int i = 0; i < sets; ++i) {
                SetRecord set;
                set.name = (mode == 0 ? L"m" : L"x") + std::to_wstring(i);
                set.x = 100 * i;
                set.y = 50 + 10 * i;
                gSets[mode].push_back(set);
                PuzzleRecord puzzle;
                puzzle.solution = CellColumns(5 + 5 * mode + i, std::vector<int32_t>(5 + 5 * mode + i, 1));
                gPuzzles[mode].push_back(PuzzleSet(kPuzzlesPerSet, puzzle));
            }
        }
        gPuzzleFileLoaded = true; // the profiles are saved only over loaded puzzles
        app->board = &board;
        gGameScreens = screens.Makers();
        ProfileManager profiles;
        ProfileManager::CreateProfile(L"ann");
        state = gCurrentProfileState;
        for (const wchar_t* name : {L"ButtonUp", L"MapButtonUp", L"PuzzleButtonUp", L"map_unknown", L"TitleBackground"})
            AddImage(name, 80, 30);
        for (int i = 0; i < kMainSets; ++i)
            AddImage(L"map_m" + std::to_wstring(i) + L"Up", 60, 40);
        AddImage(L"map_m2_large", 200, 100);
    }

    // Freed with the application's pictures.
    static Image* AddImage(const std::wstring& name, int w, int h)
    {
        Image* image = gametest::SolidImage(w, h);
        gImages.Set(name, image);
        return image;
    }

    // The unlock of each set of the mode, from the first.
    void SetUnlocks(int mode, const std::vector<int>& unlocks)
    {
        state->progress[mode].resize(unlocks.size());
        for (size_t i = 0; i < unlocks.size(); ++i)
            state->progress[mode][i].unlock = unlocks[i];
    }

    // Children of the container that run the named script.
    static AnimationWidget* ChildRunning(WidgetContainer* container, const std::wstring& script)
    {
        for (Widget* child : container->widgets)
            if (auto* animation = dynamic_cast<AnimationWidget*>(child))
                if (animation->definition && animation->definition->name == script)
                    return animation;
        return nullptr;
    }

    Log log;
    FakeBoard board{&log};
    gametest::RecordingScreens screens{&log, false};
    Widget*& mapSource = screens.mapSource;
    ProfileState* state = nullptr;
};

} // namespace menustest
