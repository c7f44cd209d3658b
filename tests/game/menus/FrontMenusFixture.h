#pragma once
// Shared by the front-end menu tests: the game's application over a fake board, fake screens
// in gGameScreens that note what was asked of them, six main sets and three extra sets of
// small puzzles, one player, pictures of known sizes and small scripts set by each test.
#include "engine/Board.h"
#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/StringUtils.h"
#include "game/GameScreens.h"
#include "game/data/ProfileRecord.h"
#include "graphics/Image.h"
#include "tests/game/grids/PlayGridFixture.h"
#include "tests/game/menus/MenuAppFixture.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

namespace menustest {

using gridtest::Statement;
using Log = std::vector<std::string>;

class FakeBoard : public Board {
public:
    explicit FakeBoard(Log* events) : log(events) { deleteWhenRemoved = 0; }
    void ShowMainMenu() override { log->push_back("board main menu"); }
    void ShowSelectionMenu() override { log->push_back("board selection"); }
    PlayTime* GetPlayTime() override { return nullptr; }
    Log* log;
};

class FrontMenusTest : public menutest::MenuAppTest<menutest::MenuTestApp> {
protected:
    static constexpr int kMainSets = 6;
    static constexpr int kExtraSets = 3;
    static constexpr int kPuzzlesPerSet = 2;

    void SetUp() override
    {
        MenuAppTest::SetUp();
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
        gGameScreens = FakeScreens();
        ProfileManager profiles;
        ProfileManager::CreateProfile(L"ann");
        state = gCurrentProfileState;
        for (const wchar_t* name : {L"ButtonUp", L"MapButtonUp", L"PuzzleButtonUp", L"map_unknown", L"TitleBackground"})
            AddImage(name, 80, 30);
        for (int i = 0; i < kMainSets; ++i)
            AddImage(L"map_m" + std::to_wstring(i) + L"Up", 60, 40);
        AddImage(L"map_m2_large", 200, 100);
    }

    GameScreens FakeScreens()
    {
        GameScreens s;
        s.mainMenu = [this] { return Note("main menu"); };
        s.playerSelect = [this] { return Note("player select"); };
        s.credits = [this] { return Note("credits"); };
        s.selectSet = [this](int mode) { return Note("select set " + std::to_string(mode)); };
        s.map = [this](Widget* source, bool introduce) {
            mapSource = source;
            return Note(std::string("map ") + (introduce ? "introducing" : "plain"));
        };
        s.puzzleSelect = [this](int mode, int set, int highlighted) {
            return Note("puzzle select " + std::to_string(mode) + " " + std::to_string(set) + " " +
                        std::to_string(highlighted));
        };
        return s;
    }

    Menu* Note(const std::string& what)
    {
        log.push_back(what);
        return nullptr;
    }

    // Freed with the application's pictures.
    Image* AddImage(const std::wstring& name, int w, int h)
    {
        auto* image = new Image(false);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF806040);
        image->SetBits(pixels.data(), w, h, false);
        gImages.Set(name, image);
        return image;
    }

    static void SetScript(const std::wstring& name, std::vector<AnimationStatement> statements)
    {
        gAnimationDefinitions.Set(name, AnimationDefinition{name, std::move(statements)});
    }

    // The unlock of each set of the mode, from the first.
    void SetUnlocks(int mode, const std::vector<int>& unlocks)
    {
        state->progress[mode].resize(unlocks.size());
        for (size_t i = 0; i < unlocks.size(); ++i)
            state->progress[mode][i].unlock = unlocks[i];
    }

    template <typename T> T* Open(T* menu)
    {
        Menu::Open(menu);
        return menu;
    }

    bool IsOpen(Menu* menu) const
    {
        for (Menu* open : app->menuStack)
            if (open == menu)
                return true;
        return false;
    }

    template <typename T> T* OpenMenuOf() const
    {
        for (Menu* menu : app->menuStack)
            if (auto* found = dynamic_cast<T*>(menu))
                return found;
        return nullptr;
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

    // Fixed updates and frames of the whole tree, each frame one update step long.
    void Tick(int count)
    {
        for (int i = 0; i < count; ++i) {
            app->widgetManager->UpdateTick();
            app->widgetManager->UpdateFrameFraction(1.0f);
        }
    }

    void Hover(Widget* w)
    {
        const FPoint at = w->GetScreenPosition(w->width / 2.0f, w->height / 2.0f);
        app->widgetManager->MouseMove(static_cast<int>(at.x), static_cast<int>(at.y));
    }

    void Click(Widget* w)
    {
        const FPoint at = w->GetScreenPosition(w->width / 2.0f, w->height / 2.0f);
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        app->widgetManager->MouseMove(x, y);
        app->widgetManager->MouseDown(x, y, 1);
        app->widgetManager->MouseUp(x, y, 1);
    }

    Log log;
    FakeBoard board{&log};
    ProfileState* state = nullptr;
    Widget* mapSource = nullptr;
};

} // namespace menustest
