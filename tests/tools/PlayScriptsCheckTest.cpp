// The play side's scripts in the bundled main.pak (animations.xml with its includes), run
// headless on small stand-ins for the hosts the game gives them: the cells and the clue
// numbers persist at their places, the cursors never end, the other scripts end within a
// bound, the trails at their targets; the burst signals "explode"; the pages lay their
// scenery; the introduction runs the play screen's commands and clears its stand-in
// pictures; the panels add both buttons; the tutorials open only cells the puzzle's solution
// has for the tool, leave the picture for the player to finish, and keep their notes off the
// clues and the cells they speak of. Every picture, sound, font
// and text the scripts name, literally or through their variables, is in the content.
#include "engine/AnimationStats.h"
#include "engine/Constants.h"
#include "engine/Fonts.h"
#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "engine/script/InterpreterMenu.h"
#include "engine/script/ScriptText.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/PakInterface.h"
#include "framework/Random.h"
#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "game/data/GameTables.h"
#include "game/data/MyLocalization.h"
#include "game/data/PuzzleStats.h"
#include "game/data/SetStats.h"
#include "graphics/Image.h"
#include "tests/graphics/fonts/FontTestSupport.h"
#include "tests/support/ContentEntries.h"
#include "tests/tools/PlayLayout.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/PassiveWidget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifdef OVL_MAIN_PAK_PATH

namespace {

using contentcheck::Entry;

// Updates (30 seconds) within which every ending script of the play screen must end.
constexpr int kBound = 3000;
// The play screen's own wait states: the tutorial's ("ok", "do-tiles") and the introduction's.
constexpr auto kWaitTutorial = static_cast<AnimatorWaitState>(12);
constexpr auto kWaitNumbers = static_cast<AnimatorWaitState>(13);

std::string Narrow(const std::wstring& text) { return WStringToString(text); }

using contentcheck::Placeholder;

// The listener of the script widgets: what each host id told it.
class Stage : public PassiveWidget {
public:
    Stage() : PassiveWidget(0, 0, nullptr, false) { deleteWhenRemoved = 0; }
    void OnAnimationComplete(int id) override { completed.insert(id); }
    void OnAnimationPersist(int id) override { persisted.insert(id); }
    void OnAnimationSignal(int id, const std::wstring& message) override
    {
        signals.push_back({id, message});
        signalledBeforeEnd = signalledBeforeEnd || !completed.count(id);
    }
    std::set<int> completed, persisted;
    std::vector<std::pair<int, std::wstring>> signals;
    bool signalledBeforeEnd = false;
};

// A scripted screen whose own commands are the test's.
class ScriptMenu : public InterpreterMenu {
public:
    using Handler = std::function<int(ScriptMenu&, AnimationStatement&)>;
    ScriptMenu(const std::wstring& script, Handler own) : InterpreterMenu(script), handler(std::move(own))
    {
        deleteWhenRemoved = 0;
        // The screen the player looks at: no application makes it the active menu here.
        SetPauseWhenInactive(false);
    }
    ~ScriptMenu() override
    {
        if (parent)
            RemoveFromParent();
    }
    int HandleCommand(AnimationStatement& s) override { return handler ? handler(*this, s) : 0; }
    Handler handler;
};

class PlayScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRandom = gRandom;
        ASSERT_TRUE(pak.AddArchive(OVL_MAIN_PAK_PATH));
        app = std::make_unique<ZarnAppBase>();
        app->widgetManager->AddWidget(&stage);
        contentcheck::LoadPicturePlaceholders();
        int sound = 0, music = 0;
        for (const Entry& e : contentcheck::ReadEntries("assets.xml")) {
            const std::wstring name = e.Get(L"name");
            if (e.element == L"sound") {
                gSounds.Set(name, sound++);
            } else if (e.element == L"music") {
                gMusic.Set(name, music++);
            }
        }
        Fonts fonts(false);
        Constants constants;
        PuzzleStats puzzles;
        SetStats sets;
        MyLocalization texts;
        AnimationStats scripts(false);
        gImages.ForEach([&](const std::wstring& name, Image*&) { known[0].insert(name); });
        gSounds.ForEach([&](const std::wstring& name, int32_t&) { known[1].insert(name); });
        gFonts.ForEach([&](const std::wstring& name, Font*&) { known[2].insert(name); });
        gLocalizedTexts.ForEach([&](const std::wstring& name, std::wstring&) { known[3].insert(name); });
    }

    void TearDown() override
    {
        menus.clear();
        stage.RemoveAllWidgets(true, true);
        app->widgetManager->RemoveWidget(&stage);
        app.reset();
        Fonts::DeleteAll();
        fonttest::DeleteTableImages();
        gSounds.Clear();
        gMusic.Clear();
        gIntConstants.Clear();
        gRealConstants.Clear();
        gColorConstants.Clear();
        gLocalizedTexts.Clear();
        gAnimationDefinitions.Clear();
        ClearGameTables();
        gRandom = savedRandom;
    }

    void Step()
    {
        app->widgetManager->UpdateTick();
        app->widgetManager->UpdateFrameFraction(1.0f);
    }
    // Steps until done() holds; the steps taken, or -1 past the bound.
    int StepUntil(const std::function<bool()>& done, int bound = kBound)
    {
        for (int n = 0; n <= bound; ++n) {
            if (done())
                return n;
            Step();
        }
        return -1;
    }

    // A script widget on the stage, as the grid, the screen or the jars make them.
    AnimationWidget* Play(const std::wstring& script, const std::map<std::wstring, std::wstring>& variables,
                          int x = 0, int y = 0)
    {
        auto* widget = new AnimationWidget(script, x, y, true);
        for (const auto& [name, value] : variables)
            widget->SetVariable(name, value);
        stage.AddWidget(widget);
        return widget;
    }
    ScriptMenu* Show(const std::wstring& script, ScriptMenu::Handler handler = {},
                     const std::map<std::wstring, std::wstring>& variables = {})
    {
        menus.push_back(std::make_unique<ScriptMenu>(script, std::move(handler)));
        ScriptMenu* menu = menus.back().get();
        for (const auto& [name, value] : variables)
            menu->SetVariable(name, value);
        return menu;
    }
    void Open(ScriptMenu* menu) { app->widgetManager->AddWidget(menu); }

    static bool Defined(const std::wstring& name) { return gAnimationDefinitions.Contains(name); }

    // Names the scripts looked up that the content lacks: a lookup adds them to their table.
    void ExpectNoMissingNames()
    {
        const char* kinds[] = {"picture", "sound", "font", "text"};
        auto check = [&](int kind, const std::wstring& name) {
            if (!known[kind].count(name))
                ADD_FAILURE() << "a script names the " << kinds[kind] << " \"" << Narrow(name) << "\", which is missing";
        };
        gImages.ForEach([&](const std::wstring& name, Image*&) { check(0, name); });
        gSounds.ForEach([&](const std::wstring& name, int32_t&) { check(1, name); });
        gFonts.ForEach([&](const std::wstring& name, Font*&) { check(2, name); });
        gLocalizedTexts.ForEach([&](const std::wstring& name, std::wstring&) { check(3, name); });
    }

    PakInterface pak;
    RandomGenerator savedRandom;
    std::unique_ptr<ZarnAppBase> app;
    Stage stage;
    std::vector<std::unique_ptr<ScriptMenu>> menus;
    std::set<std::wstring> known[4];
};

// The statements of the scripts and of every script they call or play, each script once; a
// failure for each that is not defined.
std::vector<const AnimationStatement*> Reach(std::vector<std::wstring> pending)
{
    std::vector<const AnimationStatement*> statements;
    std::set<std::wstring> reached;
    std::function<void(const std::vector<AnimationStatement>&)> walk = [&](const std::vector<AnimationStatement>& list) {
        for (const AnimationStatement& s : list) {
            statements.push_back(&s);
            for (const auto& [attribute, value] : s.attributes)
                if (attribute == L"animation")
                    pending.push_back(value);
            walk(s.children);
        }
    };
    while (!pending.empty()) {
        const std::wstring name = pending.back();
        pending.pop_back();
        if (!reached.insert(name).second)
            continue;
        EXPECT_TRUE(gAnimationDefinitions.Contains(name)) << Narrow(name) << " is not defined";
        walk(gAnimationDefinitions[name].statements);
    }
    return statements;
}

int CellSize(int n)
{
    Image* highlight = gImages[L"Grid" + std::to_wstring(n) + L"Highlight"];
    return highlight ? highlight->width : 0;
}

// Each cell's script holds its picture "tile" centred on the cell's middle, fully shown when it
// persists (the grid counts the cell as done then); "fade_tile" started on it afterwards takes
// the picture away and ends, as the solved picture comes over the cell.
TEST_F(PlayScripts, CellScriptsPersistWithTheirTileOnTheCellAndFadeAway)
{
    const struct {
        const wchar_t* script;
        const wchar_t* picture;
    } cases[] = {{L"tile_solid", L"Tile"},
                 {L"tile_hole", L"Hole"},
                 {L"tile_invalid_hole", L"HoleWrong"},
                 {L"tile_invalid_solid", L"TileWrong"},
                 {L"init_hole", L"Hole"}};
    for (const auto& c : cases) {
        for (int n : {5, 10, 15, 20}) {
            SCOPED_TRACE(Narrow(c.script) + " on a grid of " + std::to_string(n));
            ASSERT_TRUE(Defined(c.script));
            AnimationWidget* cell = Play(c.script, {{L"delay", L"22"}, {L"dim", std::to_wstring(n)}}, 100, 100);
            const int id = cell->serial;
            ASSERT_GE(StepUntil([&] { return stage.persisted.count(id) > 0; }), 22) << "does not persist";
            DynamicWidget* tile = cell->objectsByName[L"tile"];
            ASSERT_NE(tile, nullptr);
            ASSERT_NE(tile->image, nullptr);
            EXPECT_EQ(tile->image, gImages[c.picture + std::to_wstring(n)]);
            EXPECT_EQ(tile->width, CellSize(n));
            EXPECT_FALSE(tile->IsAnimating());
            EXPECT_FLOAT_EQ(tile->opacity, 1.0f);
            EXPECT_NEAR(tile->x + tile->width / 2.0, 0.0, 1.0) << "the tile is off the cell's middle";
            EXPECT_NEAR(tile->y + tile->height / 2.0, 0.0, 1.0) << "the tile is off the cell's middle";
            EXPECT_FALSE(stage.completed.count(id));

            cell->SetVariable(L"fade-delay", L"40");
            cell->StartByName(L"fade_tile");
            EXPECT_GE(StepUntil([&] { return stage.completed.count(id) > 0; }), 40) << "fade_tile does not end";
        }
    }
    ExpectNoMissingNames();
}

// A clue number drops in after its delay and rests exactly where the grid draws that clue,
// showing its cel, when it persists.
TEST_F(PlayScripts, ClueNumbersLandOnTheirPlaceAndPersist)
{
    for (int delay : {10, 159}) {
        AnimationWidget* number =
            Play(L"intro_number", {{L"x", L"233"}, {L"y", L"-45"}, {L"frame", L"63"}, {L"delay", std::to_wstring(delay)}});
        const int id = number->serial;
        ASSERT_GE(StepUntil([&] { return stage.persisted.count(id) > 0; }), delay) << "does not persist";
        DynamicWidget* shown = nullptr;
        for (const auto& [name, object] : number->objectsByName)
            if (object != number && object->image == gImages[L"GridNumbers"])
                shown = object;
        ASSERT_NE(shown, nullptr) << "no clue number is shown";
        EXPECT_FALSE(shown->IsAnimating());
        EXPECT_FLOAT_EQ(shown->x, 233.0f);
        EXPECT_FLOAT_EQ(shown->y, -45.0f);
        EXPECT_EQ(shown->frame, 63);
        EXPECT_FLOAT_EQ(shown->opacity, 1.0f);
        EXPECT_FLOAT_EQ(shown->scaleX, 1.0f);
    }
    ExpectNoMissingNames();
}

// A trail's end is its arrival: it ends within the bound, with the picture it flies last
// seen at the target.
TEST_F(PlayScripts, TrailsEndAtTheirTargets)
{
    const struct {
        const wchar_t* script;
        int sx, sy, tx, ty;
    } cases[] = {
        {L"revealed_tile", 290, 420, 703, 220},             // a found cell to the hint jar
        {L"revealed_tile", 690, 182, 312, 520},             // a hint from its icon to a cell
        {L"incorrectly_revealed_hole", 450, 300, 709, 342}, // mistakes to the mistake jar
        {L"incorrectly_revealed_tile", 220, 540, 709, 342},
        {L"construct_hint_icon", 703, 220, 658, 182},       // the full jar to a new icon
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.script));
        AnimationWidget* trail = Play(c.script, {{L"delay", L"11"},
                                                 {L"source-x", std::to_wstring(c.sx)},
                                                 {L"source-y", std::to_wstring(c.sy)},
                                                 {L"target-x", std::to_wstring(c.tx)},
                                                 {L"target-y", std::to_wstring(c.ty)}});
        const int id = trail->serial;
        double lastX = -1e9, lastY = -1e9;
        bool seenAtSource = false;
        const int steps = StepUntil([&] {
            if (stage.completed.count(id))
                return true;
            for (const auto& [name, object] : trail->objectsByName)
                if (object != trail && object->image) {
                    lastX = object->x + object->width / 2.0;
                    lastY = object->y + object->height / 2.0;
                    seenAtSource = seenAtSource || (std::fabs(lastX - c.sx) <= 1 && std::fabs(lastY - c.sy) <= 1);
                }
            return false;
        });
        ASSERT_GE(steps, 11) << "does not end, or arrives before its delay";
        EXPECT_TRUE(seenAtSource) << "does not start at the source";
        EXPECT_NEAR(lastX, c.tx, 1.0);
        EXPECT_NEAR(lastY, c.ty, 1.0);
    }
    ExpectNoMissingNames();
}

// The burst tells its listener (the grid) "explode", which sends the tiles flying, and ends.
TEST_F(PlayScripts, ExplosionSignalsExplodeAndEnds)
{
    AnimationWidget* burst = Play(L"explosion", {{L"meter-x", L"709.000000"}, {L"meter-y", L"342.000000"}});
    const int id = burst->serial;
    ASSERT_GE(StepUntil([&] { return stage.completed.count(id) > 0; }), 0) << "does not end";
    ASSERT_EQ(stage.signals.size(), 1u);
    EXPECT_EQ(stage.signals[0].first, id);
    EXPECT_EQ(stage.signals[0].second, L"explode");
    EXPECT_TRUE(stage.signalledBeforeEnd);
    ExpectNoMissingNames();
}

// The tools' cursors stand at the pointer for the whole puzzle: they never end, and the
// pointer lies on the tool's picture.
TEST_F(PlayScripts, CursorsNeverEndAndHangFromThePointer)
{
    for (const wchar_t* script : {L"brushcursor", L"shovelcursor"}) {
        SCOPED_TRACE(Narrow(script));
        ASSERT_TRUE(Defined(script));
        AnimationWidget* cursor = Play(script, {});
        const int id = cursor->serial;
        EXPECT_EQ(StepUntil([&] { return stage.completed.count(id) > 0; }, 2 * kBound), -1) << "it ends";
        int pictures = 0;
        for (const auto& [name, object] : cursor->objectsByName) {
            if (object == cursor || !object->image)
                continue;
            ++pictures;
            EXPECT_TRUE(object->x <= 0 && object->x + object->width > 0 && object->y <= 0 &&
                        object->y + object->height > 0)
                << "the pointer is off the tool";
        }
        EXPECT_EQ(pictures, 1);
    }
    ExpectNoMissingNames();
}

TEST_F(PlayScripts, NewPuzzleSparklesEnd)
{
    AnimationWidget* sparkles = Play(L"new_puzzle_sparkles", {{L"width", L"46"}, {L"height", L"46"}});
    const int id = sparkles->serial;
    EXPECT_GT(StepUntil([&] { return stage.completed.count(id) > 0; }), 0) << "does not end";
    ExpectNoMissingNames();
}

// The screen transition moves or fades the picture of the old screen and ends.
TEST_F(PlayScripts, TransitionAnimatesTheScreenshotAndEnds)
{
    ScriptMenu* transition = Show(L"transition");
    auto* shot = new DynamicWidget(0, 0, gImages[L"PlayBackground"], 1.0f);
    transition->RegisterObject(L"screenshot", shot);
    Open(transition);
    bool changed = false;
    EXPECT_GT(StepUntil([&] {
                  changed = changed || shot->x != 0 || shot->y != 0 || shot->opacity != 1.0f || shot->scaleX != 1.0f;
                  return transition->IsFinished();
              }),
              0)
        << "does not end";
    EXPECT_TRUE(changed) << "the old screen does not move";
    ExpectNoMissingNames();
}

// Every set's page ("<set>_play", and "default_play" for a set without one) lays a
// full-screen scenery and ends; then "play_intro" puts the grid and the HUD together with the
// play screen's commands, waits for the clue numbers and ends with its stand-in pictures gone.
TEST_F(PlayScripts, PagesLayTheirSceneryAndTheIntroductionEnds)
{
    std::vector<std::wstring> pages{L"default_play"};
    for (const auto& sets : gSets)
        for (const SetRecord& set : sets)
            pages.push_back(set.name + L"_play");
    ASSERT_GT(pages.size(), 7u);
    for (const std::wstring& page : pages) {
        SCOPED_TRACE(Narrow(page));
        ASSERT_TRUE(Defined(page));
        EXPECT_FALSE(gAnimationDefinitions[page].statements.empty());
        ScriptMenu* screen = Show(page);
        Open(screen);
        EXPECT_GE(StepUntil([&] { return screen->IsFinished(); }), 0) << "does not end";
        bool scenery = false;
        for (const auto& [name, object] : screen->objectsByName)
            scenery = scenery || (object->image && object->image->width == 800 && object->image->height == 600 &&
                                  object->x == 0 && object->y == 0 && object->visible);
        EXPECT_TRUE(scenery) << "no page covers the screen";
        app->widgetManager->RemoveWidget(screen);
    }

    std::vector<std::string> commands;
    std::set<int> pictures;
    bool numbersShown = false, gridEnabled = false;
    int step = 0, numbersLand = 0;
    ScriptMenu* intro = Show(L"play_intro", [&](ScriptMenu& m, AnimationStatement& s) {
        const std::string word = Narrow(s.command);
        if (word == "add-grid" || word == "add-hud") {
            // A picture of the screen's size, as the play screen makes it.
            auto* picture = new DynamicWidget(m.GetInt(L"x"), m.GetInt(L"y"), Placeholder(800, 600, 1, 1),
                                              m.GetText(L"opacity").empty() ? 1.0f : m.GetFloat(L"opacity"));
            picture->ownsImage = true;
            m.RegisterObject(m.GetText(L"id"), picture);
            pictures.insert(picture->serial);
        } else if (word == "show-numbers") {
            numbersShown = true;
            gridEnabled = false;
            numbersLand = step + 170; // the last of them: a delay of up to 159 and the drop
        } else if (word == "wait-for-numbers") {
            commands.push_back(word);
            m.waitState = kWaitNumbers;
            return 1;
        } else if (word == "enable-grid") {
            gridEnabled = true;
        } else if (word != "init-grid-holes" && word != "show-grid") {
            return 0;
        }
        commands.push_back(word);
        return 2;
    });
    Open(intro);
    EXPECT_GE(StepUntil([&] {
                  ++step;
                  if (numbersShown && step >= numbersLand)
                      gridEnabled = true;
                  if (intro->waitState == kWaitNumbers && gridEnabled)
                      intro->Execute(true);
                  return intro->IsFinished();
              }),
              0)
        << "does not end";
    for (const char* needed : {"show-grid", "show-numbers", "init-grid-holes"})
        EXPECT_EQ(std::count(commands.begin(), commands.end(), needed), 1) << needed;
    for (int id : pictures)
        EXPECT_FALSE(intro->objectsById.count(id)) << "a stand-in picture outlives the introduction";
    ExpectNoMissingNames();
}

// The stand-in pictures of the box of tools and the grid give way to the widgets at the end of
// the introduction: they must have reached the widgets' place by then, at one, two or three
// updates a frame, or the box jumps sideways as play begins.
TEST_F(PlayScripts, IntroductionPicturesReachTheWidgetsPlaceAtAnyFrameRate)
{
    for (int updates = 1; updates <= 3; ++updates) {
        SCOPED_TRACE(std::to_string(updates) + " updates a frame");
        std::map<std::wstring, std::pair<float, float>> last;
        ScriptMenu* intro = Show(L"play_intro", [](ScriptMenu& m, AnimationStatement& s) {
            if (s.command == L"add-grid" || s.command == L"add-hud") {
                auto* picture = new DynamicWidget(m.GetInt(L"x"), m.GetInt(L"y"), Placeholder(800, 600, 1, 1), 1.0f);
                picture->ownsImage = true;
                m.RegisterObject(m.GetText(L"id"), picture);
                return 2;
            }
            return s.command == L"wait-for-numbers" || s.command == L"show-numbers" || s.command == L"show-grid" ||
                           s.command == L"init-grid-holes" || s.command == L"enable-grid"
                       ? 2
                       : 0;
        });
        Open(intro);
        for (int frame = 0; frame < kBound && !intro->IsFinished(); ++frame) {
            for (int n = 0; n < updates; ++n)
                app->widgetManager->UpdateTick();
            app->widgetManager->UpdateFrameFraction(static_cast<float>(updates));
            for (const wchar_t* id : {L"hud", L"board"})
                if (DynamicWidget* picture = intro->FindObjectByName(id))
                    last[id] = {picture->x, picture->y};
        }
        EXPECT_TRUE(intro->IsFinished());
        ASSERT_EQ(last.size(), 2u);
        for (const auto& [id, at] : last) {
            EXPECT_NEAR(at.first, 0.0f, 0.5f) << Narrow(id);
            EXPECT_NEAR(at.second, 0.0f, 0.5f) << Narrow(id);
        }
        app->widgetManager->RemoveWidget(intro);
    }
}

// The panels: the game sets the puzzle's figures as variables (and the picture "art" on a
// solved one); the panel shows them and adds one button "ok" and one "quit", on the screen.
TEST_F(PlayScripts, ResultPanelsAddBothButtonsOnTheScreen)
{
    for (const wchar_t* panel : {L"level_complete", L"level_complete_first", L"level_complete_extra", L"level_fail"}) {
        SCOPED_TRACE(Narrow(panel));
        const bool solved = std::wstring(panel) != L"level_fail";
        std::map<std::wstring, int> buttons;
        ScriptMenu* menu = Show(
            panel,
            [&](ScriptMenu& m, AnimationStatement& s) {
                if (s.command != L"add-button")
                    return 0;
                const std::wstring id = m.GetText(L"id");
                ++buttons[id];
                const int x = m.GetInt(L"x"), y = m.GetInt(L"y");
                EXPECT_TRUE(x - 92 >= 0 && x + 92 <= 800 && y >= 0 && y + 48 <= 600) << Narrow(id) << " is off the screen";
                EXPECT_FALSE(GetLocalizedText(m.GetText(L"text")).empty()) << Narrow(id) << " has no label";
                return 2;
            },
            {{L"puzzle_name", L"Cottage"},
             {L"puzzle_id", L"Puzzle 1-B"},
             {L"puzzle_difficulty", L"An easy stroll"},
             {L"puzzle_dim", L"5x5"},
             {L"puzzle_time", L"Time: 2:05"},
             {L"puzzle_mistakes", L"Mistakes: 1"},
             {L"puzzle_hints", L"Hints used: 0"},
             {L"puzzle_info", L"Cottage"}});
        DynamicWidget* art = nullptr;
        if (solved) {
            art = new DynamicWidget(209, 209, Placeholder(345, 345, 1, 1), 1.0f);
            art->ownsImage = true;
            menu->RegisterObject(L"art", art);
        }
        std::set<std::wstring> named;
        for (const AnimationStatement* s : Reach({panel}))
            for (const auto& [attribute, value] : s->attributes)
                named.insert(value);
        for (const wchar_t* shown : {L"puzzle_name", L"puzzle_id", L"puzzle_difficulty", L"puzzle_dim", L"puzzle_time",
                                     L"puzzle_mistakes", L"puzzle_hints", L"puzzle_info", L"art"}) {
            if (solved || (std::wstring(shown) != L"puzzle_info" && std::wstring(shown) != L"art")) {
                EXPECT_TRUE(named.count(shown)) << Narrow(shown) << " is not shown";
            }
        }
        Open(menu);
        EXPECT_GE(StepUntil([&] { return menu->IsIdle(); }), 0) << "neither ends nor rests";
        EXPECT_EQ(buttons[L"ok"], 1);
        EXPECT_EQ(buttons[L"quit"], 1);
        EXPECT_EQ(buttons.size(), 2u);
        if (art) {
            EXPECT_GE(StepUntil([&] { return !art->IsAnimating(); }), 0);
            const double half = art->width * art->scaleX / 2;
            const double cx = art->x + art->width / 2.0, cy = art->y + art->height / 2.0;
            EXPECT_TRUE(cx - half >= 0 && cx + half <= 800 && cy - half >= 0 && cy + half <= 600)
                << "the solved picture is off the screen";
        }
        app->widgetManager->RemoveWidget(menu);
    }
    ExpectNoMissingNames();
}

// The game runs one, two or three updates before it moves its widgets, as the frame rate
// gives: the result panels' sheet comes to rest where "panel_open" sends it at each rate,
// with the title on its ribbon, where a decay that barely covered the way left it short. The
// solved picture, brought from the grid of each size where the play screen has it, settles
// below the rule under the title and above the puzzle's name; the seal leaves the picture, the
// ribbon and the rule showing.
TEST_F(PlayScripts, ResultPanelsSheetRestsInItsPlaceAtAnyFrameRate)
{
    using contentcheck::Box;
    float target = -1;
    for (const AnimationStatement& s : gAnimationDefinitions[L"panel_open"].statements)
        if (s.command == L"move" && s.attributes.count(L"id") && s.attributes.at(L"id") == L"sheet")
            target = std::stof(s.attributes.at(L"y"));
    ASSERT_GE(target, 0.0f) << "panel_open moves no sheet";
    // One bundled puzzle of each grid size, laid out as the play screen has it.
    std::map<int, contentcheck::GridLayout> grids;
    for (size_t mode = 0; mode < gPuzzles.size(); ++mode)
        for (size_t set = 0; set < gPuzzles[mode].size(); ++set)
            for (size_t puzzle = 0; puzzle < gPuzzles[mode][set].size(); ++puzzle)
                if (!grids.count(static_cast<int>(gPuzzles[mode][set][puzzle].solution.size())))
                    grids[static_cast<int>(gPuzzles[mode][set][puzzle].solution.size())] =
                        contentcheck::LayOutGrid(int(mode), int(set), int(puzzle));
    ASSERT_FALSE(grids.empty());
    // Where the dialog's picture (content-src/images/ui/Dialog.svg) has the title's ribbon with
    // its folded ends, and the flourish ruled under it, from the sheet's top left.
    const Box ribbon{56, 28, 424, 84}, rule{130, 91, 350, 105};
    auto onSheet = [](const Box& b, const DynamicWidget& sheet) {
        const int x = static_cast<int>(sheet.x), y = static_cast<int>(sheet.y);
        return Box{b.x0 + x, b.y0 + y, b.x1 + x, b.y1 + y};
    };
    auto shown = [](const DynamicWidget& w) { // scaled about its middle
        const double cx = w.x + w.width / 2.0, cy = w.y + w.height / 2.0;
        const double hw = w.width * w.scaleX / 2, hh = w.height * w.scaleY / 2;
        return Box{static_cast<int>(std::floor(cx - hw)), static_cast<int>(std::floor(cy - hh)),
                   static_cast<int>(std::ceil(cx + hw)), static_cast<int>(std::ceil(cy + hh))};
    };
    for (const wchar_t* panel : {L"level_complete", L"level_complete_first", L"level_complete_extra", L"level_fail"})
        for (const auto& [n, grid] : grids)
            for (int updates = 1; updates <= 3; ++updates) {
                SCOPED_TRACE(Narrow(panel) + ", a grid of " + std::to_string(n) + ", " + std::to_string(updates) +
                             " updates a frame");
                const bool solved = std::wstring(panel) != L"level_fail";
                ScriptMenu* menu =
                    Show(panel, [](ScriptMenu&, AnimationStatement& s) { return s.command == L"add-button" ? 2 : 0; },
                         {{L"puzzle_name", L"Cat"}, {L"puzzle_info", L"Cat"}});
                DynamicWidget* art = nullptr;
                if (solved) {
                    art = new DynamicWidget(grid.cells.x0, grid.cells.y0,
                                            Placeholder(grid.cells.x1 - grid.cells.x0, grid.cells.y1 - grid.cells.y0, 1, 1),
                                            1.0f);
                    art->ownsImage = true;
                    menu->RegisterObject(L"art", art);
                }
                Open(menu);
                DynamicWidget* sheet = nullptr;
                DynamicWidget* seal = nullptr;
                auto resting = [&] {
                    return menu->IsIdle() && sheet && !sheet->IsAnimating() && (!art || !art->IsAnimating()) &&
                           (!seal || !seal->IsAnimating());
                };
                for (int frame = 0; frame < kBound && !resting(); ++frame) {
                    for (int k = 0; k < updates; ++k)
                        app->widgetManager->UpdateTick();
                    app->widgetManager->UpdateFrameFraction(static_cast<float>(updates));
                    sheet = menu->FindObjectByName(L"sheet");
                    seal = menu->FindObjectByName(L"seal");
                }
                ASSERT_NE(sheet, nullptr);
                EXPECT_FALSE(sheet->IsAnimating());
                EXPECT_NEAR(sheet->y, target, 0.5f);
                DynamicWidget* title = menu->FindObjectByName(L"title");
                ASSERT_NE(title, nullptr);
                if (art) {
                    EXPECT_FALSE(art->IsAnimating());
                    const Box picture = shown(*art);
                    EXPECT_FALSE(picture.Meets(onSheet(rule, *sheet), 4))
                        << "the picture at " << picture.Text() << " covers the rule under the title";
                    if (DynamicWidget* name = menu->FindObjectByName(L"name")) {
                        EXPECT_FALSE(picture.Meets(shown(*name), 4))
                            << "the picture at " << picture.Text() << " covers the name at " << shown(*name).Text();
                    }
                    if (seal) {
                        EXPECT_FALSE(shown(*seal).Meets(picture, 4))
                            << "the seal at " << shown(*seal).Text() << " hides the picture at " << picture.Text();
                    }
                }
                if (seal) {
                    EXPECT_FALSE(seal->IsAnimating());
                    const Box stamp = shown(*seal);
                    EXPECT_FALSE(stamp.Meets(shown(*title))) << "the seal at " << stamp.Text() << " lies over the title";
                    EXPECT_FALSE(stamp.Meets(onSheet(ribbon, *sheet)))
                        << "the seal at " << stamp.Text() << " lies on the ribbon";
                    EXPECT_FALSE(stamp.Meets(onSheet(rule, *sheet))) << "the seal at " << stamp.Text() << " lies on the rule";
                }
                app->widgetManager->RemoveWidget(menu);
            }
}

// The tutorial grid's side, as far as the scripts see it: the cells opened for each tool
// (counting from 1), the cells played, the lit lines, the notes and where they stand.
struct TutorialBoard {
    using Box = contentcheck::Box;
    CellColumns solution;
    CellColumns revealed, allowed;
    contentcheck::GridLayout grid; // on the play screen
    int openCount = 0;
    bool revealAll = false;
    bool withShovel = true;
    bool popupOpen = false, awaitingOk = false, awaitingTiles = false;
    int popups = 0;
    std::set<std::wstring> links;
    std::vector<Box> linkBoxes;
    std::set<std::pair<int, int>> lit; // (0 column or 1 row, line from 0)
    std::set<DynamicWidget*> notes;
    Box note;
    std::string noteText;
    std::vector<std::string> faults;

    // A note is read with the grid beside it: it leaves uncovered the clue numbers, the cells
    // open to play, the lines whose numbers are lit, and the script's pictures and links.
    void CheckNoteIsClear(Animator& script)
    {
        std::vector<std::pair<std::string, Box>> shown{{"the column clues", grid.columnClues},
                                                       {"the row clues", grid.rowClues}};
        for (int x = 0; x < N(); ++x)
            for (int y = 0; y < N(); ++y)
                if (allowed[x][y])
                    shown.push_back({"the open cell (" + std::to_string(x + 1) + "," + std::to_string(y + 1) + ")",
                                     grid.Cell(x, y)});
        for (const auto& [kind, line] : lit)
            shown.push_back({std::string(kind == 0 ? "the lit column " : "the lit row ") + std::to_string(line + 1),
                             kind == 0 ? grid.Cell(line, 0).Joined(grid.Cell(line, N() - 1))
                                       : grid.Cell(0, line).Joined(grid.Cell(N() - 1, line))});
        for (const Box& link : linkBoxes)
            shown.push_back({"the link", link});
        // The script's pictures bob and sway a few pixels about their place.
        for (const auto& [id, entry] : script.objectsById) {
            DynamicWidget* object = entry.first;
            if (!object || notes.count(object) || !object->image || !object->visible || object->opacity < 0.5f)
                continue;
            const Box at = contentcheck::BoxOf(object->x, object->y, object->width, object->height);
            shown.push_back({"the picture " + Narrow(entry.second), {at.x0 - 6, at.y0 - 6, at.x1 + 6, at.y1 + 6}});
        }
        if (!note.Within({0, 0, 800, 600}))
            Fault("the note " + noteText + " at " + note.Text() + " leaves the screen");
        std::vector<std::string> covered;
        for (const auto& [what, box] : shown)
            if (note.Meets(box))
                covered.push_back(what + " at " + box.Text());
        if (!covered.empty())
            Fault("the note " + noteText + " at " + note.Text() + " covers " + covered.front() +
                  (covered.size() > 1 ? " and " + std::to_string(covered.size() - 1) + " more" : ""));
    }

    int N() const { return static_cast<int>(solution.size()); }
    int HiddenSolid() const
    {
        int count = 0;
        for (int x = 0; x < N(); ++x)
            for (int y = 0; y < N(); ++y)
                count += solution[x][y] != 0 && !revealed[x][y];
        return count;
    }
    void Fault(const std::string& what) { faults.push_back(what); }

    // "reveal" (tool 1) and "mark" (tool 2).
    void Open(Animator& a, int tool)
    {
        const int x1 = a.GetInt(L"x1"), y1 = a.GetInt(L"y1");
        const int x2 = a.GetInt(L"x2") ? a.GetInt(L"x2") : x1, y2 = a.GetInt(L"y2") ? a.GetInt(L"y2") : y1;
        const std::string where = "(" + std::to_string(x1) + "," + std::to_string(y1) + ")-(" + std::to_string(x2) +
                                  "," + std::to_string(y2) + ")";
        if (tool == 2 && !withShovel)
            Fault("marks " + where + " on a puzzle without the shovel");
        if (!(x1 == x2 || y1 == y2 || std::abs(x2 - x1) == std::abs(y2 - y1)))
            return Fault("opens " + where + ", not on one line");
        const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
        for (int x = x1, y = y1;; x += dx, y += dy) {
            if (x < 1 || y < 1 || x > N() || y > N())
                return Fault("opens " + where + ", off the grid");
            const int cx = x - 1, cy = y - 1;
            const std::string cell = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
            if (revealed[cx][cy])
                Fault("opens " + cell + ", already played: the script would wait for it for ever");
            if ((solution[cx][cy] != 0) != (tool == 1))
                Fault(std::string(tool == 1 ? "brush" : "shovel") + " on " + cell + ", which is " +
                      (solution[cx][cy] ? "painted" : "empty") + " in the solution");
            if (!allowed[cx][cy])
                ++openCount;
            allowed[cx][cy] = tool;
            if (x == x2 && y == y2)
                break;
        }
    }

    // The player plays every open cell; with "reveal-mode" all they must make one stroke.
    void PlayOpenCells()
    {
        std::vector<std::pair<int, int>> open;
        for (int x = 0; x < N(); ++x)
            for (int y = 0; y < N(); ++y)
                if (allowed[x][y])
                    open.push_back({x, y});
        if (revealAll && open.size() > 1) {
            const bool row = std::all_of(open.begin(), open.end(), [&](auto c) { return c.second == open[0].second; });
            const bool col = std::all_of(open.begin(), open.end(), [&](auto c) { return c.first == open[0].first; });
            if (!row && !col)
                Fault("one stroke asked for cells that are not on one line");
            else
                for (auto c = open.front(); c != open.back(); c.first += row, c.second += col)
                    if (!allowed[c.first][c.second] && !revealed[c.first][c.second])
                        Fault("one stroke asked for across a closed cell");
        }
        for (auto [x, y] : open) {
            revealed[x][y] = 1;
            allowed[x][y] = 0;
        }
        openCount = 0;
        if (HiddenSolid() == 0)
            Fault("the script finishes the picture: the puzzle ends under its notes");
    }
};

// Each tutorial run as the player follows it; its notes, as each is read, stand where the
// grid's clue numbers and the cells and lines the note speaks of stay in sight.
TEST_F(PlayScripts, TutorialsOpenOnlyCellsTheSolutionHasForTheToolAndLeaveThePictureUnfinished)
{
    const int tutorials = GetIntConstant(L"tutorials");
    const int withoutShovel = GetIntConstant(L"puzzles_without_shovel");
    ASSERT_GT(tutorials, 0);
    ASSERT_FALSE(gPuzzles[0].empty());
    ASSERT_GE(static_cast<int>(gPuzzles[0][0].size()), tutorials);
    for (int puzzle = 0; puzzle < tutorials; ++puzzle) {
        const std::wstring script = L"tutorial-" + std::to_wstring(puzzle + 1);
        SCOPED_TRACE(Narrow(script));
        ASSERT_TRUE(Defined(script));
        TutorialBoard board;
        board.solution = gPuzzles[0][0][puzzle].solution;
        board.revealed = board.allowed = CellColumns(board.N(), std::vector<int32_t>(board.N(), 0));
        board.grid = contentcheck::LayOutGrid(0, 0, puzzle);
        board.withShovel = puzzle >= withoutShovel;
        ScriptMenu* tutorial = Show(script, [&](ScriptMenu& m, AnimationStatement& s) {
            const std::wstring& word = s.command;
            if (word == L"popup") {
                if (board.popupOpen)
                    board.Fault("a note opens over another");
                DynamicWidget* note = BuildText(m, 0, 80);
                board.noteText = Narrow(m.GetText(L"text"));
                if (!note)
                    board.Fault("a note without its text, font or frame: " + board.noteText);
                else
                    board.note = contentcheck::BoxOf(note->x, note->y, note->width, note->height);
                board.notes.insert(note);
                board.popupOpen = true;
                ++board.popups;
            } else if (word == L"ok") {
                if (!board.popupOpen)
                    board.Fault("\"ok\" without a note: nothing would resume the script");
                board.awaitingOk = true;
                m.waitState = kWaitTutorial;
                return 1;
            } else if (word == L"reveal" || word == L"mark") {
                board.Open(m, word == L"reveal" ? 1 : 2);
            } else if (word == L"do-tiles") {
                if (board.openCount == 0)
                    board.Fault("\"do-tiles\" with no cell open: it would wait for ever");
                board.awaitingTiles = true;
                m.waitState = kWaitTutorial;
                return 1;
            } else if (word == L"clear-tiles") {
                board.allowed = CellColumns(board.N(), std::vector<int32_t>(board.N(), 0));
                board.openCount = 0;
            } else if (word == L"set") {
                board.revealAll = m.GetText(L"reveal-mode") == L"all";
            } else if (word == L"highlight" || word == L"unhighlight") {
                const int kind = m.GetText(L"col").empty() ? 1 : 0;
                const int line = kind == 1 ? m.GetInt(L"row") : m.GetInt(L"col");
                if (line < 1 || line > board.N())
                    board.Fault(Narrow(word) + " of a line off the grid");
                else if (word == L"highlight")
                    board.lit.insert({kind, line - 1});
                else
                    board.lit.erase({kind, line - 1});
            } else if (word == L"add-link") {
                EXPECT_FALSE(GetLocalizedText(m.GetText(L"text")).empty());
                EXPECT_NE(m.GetFont(L"font"), nullptr);
                EXPECT_NE(m.GetFont(L"font-over"), nullptr);
                const std::wstring notice = m.GetText(L"popup-text");
                EXPECT_FALSE(GetLocalizedText(notice + L"_title").empty() || GetLocalizedText(notice + L"_text").empty());
                // Placed as the grid places it: centred on "x", wrapped at "width".
                HyperlinkWidget link(nullptr);
                link.label = GetLocalizedText(m.GetText(L"text"));
                link.SetFont(m.GetFont(L"font"));
                link.SizeToLabel(m.GetInt(L"x"), m.GetInt(L"y"), m.GetInt(L"width"));
                if (link.x < 0 || link.y < 0 || link.x + link.width > 800 || link.y + link.height > 600)
                    board.Fault("the link " + Narrow(m.GetText(L"id")) + " leaves the screen");
                board.links.insert(m.GetText(L"id"));
                board.linkBoxes.push_back(contentcheck::BoxOf(link.x, link.y, link.width, link.height));
            } else if (word == L"remove-link") {
                if (!board.links.erase(m.GetText(L"id")))
                    board.Fault("removes a link it never added");
            } else if (word == L"flash") {
                if (!m.FindObject(L"id"))
                    board.Fault("flashes no object of the script");
            } else if (word != L"set-flash-groups" && word != L"reset-timer") {
                return 0;
            }
            return 2;
        });
        Open(tutorial);
        int reading = 0;
        const int steps = StepUntil([&] {
            // The note is read for a while, as the pictures it speaks of come up; then its button.
            if (tutorial->waitState == kWaitTutorial && board.awaitingOk && ++reading == 60) {
                reading = 0;
                board.CheckNoteIsClear(*tutorial);
                board.awaitingOk = board.popupOpen = false;
                tutorial->Execute(true);
            } else if (tutorial->waitState == kWaitTutorial && board.awaitingTiles) {
                board.awaitingTiles = false;
                board.PlayOpenCells();
                tutorial->Execute(true);
            }
            return tutorial->IsFinished();
        });
        EXPECT_GE(steps, 0) << "does not end";
        EXPECT_GT(board.popups, 1);
        EXPECT_FALSE(board.popupOpen) << "a note is left open";
        EXPECT_GT(board.HiddenSolid(), 0);
        for (const std::string& fault : board.faults)
            ADD_FAILURE() << fault;
        app->widgetManager->RemoveWidget(tutorial);
    }
    ExpectNoMissingNames();
}

// The scripts above with every script they call or play, and, in each, every literal name of
// a picture, a text box's pieces, a font or a sound: each is in the content. A value that is a
// variable's name (one the game gives the script, or one a script sets) is the variable's, and
// the runs above look those up.
TEST_F(PlayScripts, NamesTheScriptsUseLiterallyExist)
{
    std::vector<std::wstring> pending{L"tile_solid", L"tile_hole", L"tile_invalid_hole", L"tile_invalid_solid",
                                      L"init_hole", L"fade_tile", L"intro_number", L"play_intro", L"revealed_tile",
                                      L"incorrectly_revealed_hole", L"incorrectly_revealed_tile",
                                      L"construct_hint_icon", L"explosion", L"brushcursor", L"shovelcursor",
                                      L"default_play", L"transition", L"new_puzzle_sparkles", L"level_complete",
                                      L"level_complete_first", L"level_complete_extra", L"level_fail"};
    for (const auto& sets : gSets)
        for (const SetRecord& set : sets)
            pending.push_back(set.name + L"_play");
    for (int t = 1; t <= GetIntConstant(L"tutorials"); ++t)
        pending.push_back(L"tutorial-" + std::to_wstring(t));

    std::set<std::wstring> variables{L"delay", L"dim", L"fade-delay", L"x", L"y", L"frame", L"source-x",
                                                L"source-y", L"target-x", L"target-y", L"meter-x", L"meter-y",
                                                L"width", L"height", L"puzzle_name", L"puzzle_id",
                                                L"puzzle_difficulty", L"puzzle_dim", L"puzzle_time",
                                                L"puzzle_mistakes", L"puzzle_hints", L"puzzle_info"};
    const std::vector<const AnimationStatement*> statements = Reach(pending);
    for (const AnimationStatement* s : statements)
        for (const auto& [attribute, value] : s->attributes) {
            // Variables a statement sets: a command's "name", the parameters of "call", "play"
            // and "define", the results of "analyze".
            if (attribute == L"name" && s->command != L"sound" && s->command != L"play-music")
                variables.insert(value);
            if (s->command == L"call" || s->command == L"play" || s->command == L"define")
                variables.insert(attribute);
            if (s->command == L"analyze" && attribute != L"id")
                variables.insert(value);
        }

    const std::map<std::wstring, int> catalogue = [] {
        std::map<std::wstring, int> kinds;
        for (const Entry& e : contentcheck::ReadEntries("assets.xml"))
            kinds[e.Get(L"name")] = e.element == L"sound" ? 1 : e.element == L"music" ? 2 : 0;
        return kinds;
    }();
    auto has = [&](const std::wstring& name, int kind) {
        auto found = catalogue.find(name);
        return found != catalogue.end() && found->second == kind;
    };
    for (const AnimationStatement* s : statements) {
        auto literal = [&](const wchar_t* attribute) {
            auto found = s->attributes.find(attribute);
            if (found == s->attributes.end() || found->second.empty() || variables.count(found->second))
                return std::wstring();
            return found->second;
        };
        const std::string where = Narrow(s->command) + ": ";
        if (const std::wstring image = literal(L"image"); !image.empty()) {
            EXPECT_TRUE(has(image, 0)) << where << "no picture " << Narrow(image);
        }
        if (const std::wstring box = literal(L"textbox"); !box.empty()) {
            for (const wchar_t* piece : {L"_lt", L"_ct", L"_rt", L"_lc", L"_cc", L"_rc", L"_lb", L"_cb", L"_rb"}) {
                EXPECT_TRUE(has(box + piece, 0)) << where << "no text box piece " << Narrow(box + piece);
            }
        }
        for (const wchar_t* attribute : {L"font", L"font-over", L"font-down", L"font-disabled"}) {
            if (const std::wstring font = literal(attribute); !font.empty()) {
                EXPECT_TRUE(known[2].count(font)) << where << "no font " << Narrow(font);
            }
        }
        if (s->command == L"sound" || s->command == L"start-soundloop") {
            EXPECT_TRUE(has(literal(L"name"), 1)) << where << "no sound " << Narrow(literal(L"name"));
        }
        if (s->command == L"play-music") {
            EXPECT_TRUE(has(literal(L"name"), 2)) << where << "no music " << Narrow(literal(L"name"));
        }
    }
}

} // namespace

#endif
