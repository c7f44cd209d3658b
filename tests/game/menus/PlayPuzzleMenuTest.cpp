// The play screen on fixture content: its states in order, the HUD by puzzle, the texts, the
// timer, hints, the end of play (the reveal and its panel, the explosion and its panel), the
// recording of a solved puzzle with what it unlocks, the tools and keys, and the faults mended
// (the solved branch at the mistake limit, empty scripts, reveals after the end, the exploded
// jar, the hint jar without a free slot, a cursor whose script ended).
#include "game/menus/PlayPuzzleMenu.h"

#include "engine/NoticeMenuFactory.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "game/GameScreens.h"
#include "game/grids/PlayArtGrid.h"
#include "game/grids/PlayTileGrid.h"
#include "game/menus/OptionsMenu.h"
#include "game/widgets/HintIcon.h"
#include "game/widgets/HintMeter.h"
#include "game/widgets/MistakeMeter.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/game/BundledContentFixture.h"
#include "tests/game/GameAppFixture.h"
#include "tests/game/ScreenFakes.h"
#include "tests/game/grids/PlayGridFixture.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "widgets/Icon.h"
#include "widgets/PassiveWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using gametest::Log;
using gametest::SetScript;
using gametest::SolidImage;
using gametest::Statement;
using gridtest::CellCentre;
using gridtest::DragLine;
using gridtest::FromRows;

// Keeps the ids of the panned sounds in the order they are requested, dropping the pan, so a test
// can compare the whole list at once.
class PlayTestApp : public gametest::QuietGameApp {
public:
    void PlaySoundEffectPanned(int soundId, int) override { sounds.push_back(soundId); }
    std::vector<int> sounds;
};

// Writes each request into the test's shared log, where it stands in order with the panels. By
// default it returns no menu, so play goes on undisturbed and the log entry is the sole trace of a
// notice.
class FakeNotices : public NoticeMenuFactory {
public:
    Menu* CreateNoticeMenu(const std::wstring& keyPrefix, const std::wstring& fontName, MenuListener*) override
    {
        // The entry reads like "notice hint_intro menu": the key prefix, then the font. The log
        // pointer is followed unchecked, so SetUp assigns it before a screen can ask for a notice.
        log->push_back("notice " + WStringToString(keyPrefix) + " " + WStringToString(fontName));
        return opensMenus ? new gametest::FakeScreen("notice") : nullptr;
    }
    void ForgetMenuListener(Menu*, MenuListener*) override {}
    Log* log = nullptr;
    bool opensMenus = false; // a modal screen that takes the mouse, as a real notice does
};

// A global because the grids are built by a factory and held by the screen, which leaves a test no
// object of its own to count on. SetUp clears it.
int gPlayStarts = 0;

// The distinct type is what tests look for with dynamic_cast to tell that the tutorial factory was
// used. The override counts the call and does not pass it on to the base class.
class FakeTutorialGrid : public PlayTileGrid {
public:
    using PlayTileGrid::PlayTileGrid;
    void OnPlayStart() override { ++gPlayStarts; }
};

// Narrows wide text so it can be compared with plain literals and printed in failure messages.
std::string Text(const std::wstring& s) { return WStringToString(s); }

// Two solid cells, in the corners; the middle rows have no clues.
const std::vector<std::string> kCorners = {"10000", "00000", "00000", "00000", "00001"};
// Every line has a clue: nothing is revealed before play.
const std::vector<std::string> kDiagonal = {"10000", "01000", "00100", "00010", "00001"};

// Opens the play screen over small hand-made tables and drives it update by update. The factories
// for panels, notices and the puzzle selection write to one log, so most outcomes are checked as
// log entries rather than as screens.
class PlayPuzzleMenuTest : public gametest::GameAppTest<PlayTestApp> {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the lines after it already use the application.
        GameAppTest::SetUp();
        notices.log = &log;
        app->noticeMenuFactory = &notices;
        gPlayStarts = 0;

        // Clears the factories before filling in those needed here. The lambdas below capture this
        // fixture, so one left over from an earlier test would point at an object that is gone.
        gGameScreens = GameScreens{};
        // Returns no panel and notes the art grid's clock at the moment of the call, because a
        // later update could move it on. The clock is -1 when no art grid is handed over.
        gGameScreens.levelComplete = [this](const LevelResult& r, PlayArtGrid* art, bool first, bool finished) {
            log.push_back("complete " + Result(r) + (first ? " first" : "") + (finished ? " finished" : ""));
            completeArt = art;
            completeClock = art ? art->clock : -1;
            return nullptr;
        };
        gGameScreens.levelFail = [this](const LevelResult& r) {
            log.push_back("fail " + Result(r));
            return nullptr;
        };
        gGameScreens.puzzleSelect = screens.Makers().puzzleSelect;
        gGameScreens.tutorialGrid = [](int m, int s, int p) { return new FakeTutorialGrid(m, s, p); };

        // Boards are squares of 5 or 10 cells in these tests, at 30 pixels a cell plus 12: 162 and
        // 312 pixels.
        for (int n : {5, 10}) {
            gImages.Set(L"Grid" + std::to_wstring(n), SolidImage(n * 30 + 12, n * 30 + 12));
            gImages.Set(L"Grid" + std::to_wstring(n) + L"Highlight", SolidImage(30, 30));
            gImages.Set(L"Grid" + std::to_wstring(n) + L"HighlightX", SolidImage(30, 30));
        }
        // The layout checks follow from these sizes: a box 150 wide on an 800 wide screen starts
        // at 650, and its centre line is 725.
        gImages.Set(L"hud_box", SolidImage(150, 400));
        gImages.Set(L"time_placard", SolidImage(150, 90));
        gImages.Set(L"brushcursor_button", SolidImage(40, 40));
        gImages.Set(L"shovelcursor_button", SolidImage(40, 40));
        // Twenty-two pixels wider than a tool button of 40, so the outline stands 11 out on each
        // side. TheHudFollowsThePuzzle checks that 11.
        gImages.Set(L"cursor_buttonoutline", SolidImage(62, 62));
        gImages.Set(L"jar_back", SolidImage(4 * 40, 100, 4));
        gImages.Set(L"jar_front", SolidImage(4 * 40, 100, 4));
        gImages.Set(L"HintUp", SolidImage(30, 30));
        gImages.Set(L"ButtonUp", SolidImage(80, 30));
        // The raw pointer is kept so that tests can read back what was drawn with the font.
        small = new graphicstest::FixedWidthTestFont();
        gFonts.Set(L"small", small); // freed by the application
        gLocalizedTexts.Set(L"puzzle", L"Puzzle %s");
        gLocalizedTexts.Set(L"time", L"Time %d:%02d");
        // Two different ids, so the recorded sound tells which board size was asked for.
        gSounds.Set(L"reveal5", 41);
        gSounds.Set(L"reveal10", 42);
        // The three limits on early puzzles are all different (1, 2, 3), so puzzles 0 to 3 of the
        // first set each get another HUD. Tests that change a constant do so before they open
        // their screen.
        for (auto [name, value] : std::vector<std::pair<const wchar_t*, int>>{
                 {L"max_hints", 3}, {L"starting_hints", 1}, {L"tutorials", 1}, {L"puzzles_without_shovel", 2},
                 {L"puzzles_without_hints", 3}, {L"sets_before_extra_puzzles", 2}, {L"jar_fill_speed", 1},
                 {L"jar_empty_speed", 1}, {L"art_reveal_delay", 50}, {L"art_reveal_speed", 30}})
            gIntConstants.Set(name, value);
        gRealConstants.Set(L"hint_reveal_speed", 0.5f);

        // A pause of 2 updates keeps the screen in its first state long enough for a test to see
        // it.
        const std::vector<AnimationStatement> setScript = {Statement(L"pause", {{L"time", L"2"}})};
        for (const wchar_t* name : {L"meadow_play", L"coast_play", L"dunes_play", L"curios_play", L"festival_play"})
            SetScript(name, setScript);
        // The wait is the last statement, so when the intro stops there the grid, the pictures and
        // the numbers have already been dealt with. With "intro_number" undefined, one more update
        // ends the wait.
        SetScript(L"play_intro",
                  {Statement(L"init-grid-holes"), Statement(L"add-grid", {{L"id", L"grid-picture"}}),
                   Statement(L"add-hud", {{L"id", L"hud-picture"}, {L"opacity", L"0.5"}}), Statement(L"show-grid"),
                   Statement(L"show-numbers"), Statement(L"wait-for-numbers")});
        // A placed tile rests after 20 updates and stays. The delay separates the click that
        // solves a puzzle from the moment the screen leaves play, and several tests rely on that
        // gap.
        const std::vector<AnimationStatement> tile = {Statement(L"pause", {{L"time", L"20"}}), Statement(L"persist")};
        for (const wchar_t* name : {L"tile_solid", L"tile_hole", L"tile_invalid_hole", L"tile_invalid_solid"})
            SetScript(name, tile);

        Content({{"meadow", {kCorners, kCorners, kCorners, kCorners}}, {"coast", {kCorners, kCorners}},
                 {"dunes", {kCorners, kCorners}}},
                {{"curios", {kCorners, kCorners}}, {"festival", {kCorners, kCorners}}});
    }

    using SetRows = std::pair<std::string, std::vector<std::vector<std::string>>>;

    // The sets of both modes, each puzzle from its rows with no art; a fresh profile over them.
    void Content(const std::vector<SetRows>& main, const std::vector<SetRows>& extra)
    {
        // Old tables and profiles go first, so a test may call this again after SetUp and get its
        // own content alone.
        ClearGameTables();
        ProfileManager::ClearProfiles();
        for (int mode = 0; mode < 2; ++mode)
            for (const SetRows& set : mode == 0 ? main : extra) {
                // Sets are appended, so their order in the argument is their index: in the default
                // content "coast" is main set 1.
                PuzzleSet puzzles;
                for (const auto& rows : set.second) {
                    PuzzleRecord record;
                    record.solution = FromRows(rows);
                    // Filled with -1 for no art. The row count serves for both dimensions, so the
                    // rows given must form a square.
                    record.art.assign(rows.size(), std::vector<int32_t>(rows.size(), -1));
                    puzzles.push_back(record);
                }
                gPuzzles[mode].push_back(puzzles);
                gSets[mode].push_back(SetRecord{StringToWString(set.first), 0, 0, {}});
            }
        // Tests count on what these figures give: two found cells fill the hint jar, a hint
        // reveals one cell, and three mistakes lose the puzzle.
        gGridStats[5] = GridStats{2, 1, 3};
        gGridStats[10] = GridStats{2, 1, 3};
        ProfileManager profiles;
        // Created after the tables are filled: tests index its progress by set straight away, for
        // example progress[0][1].
        ProfileManager::CreateProfile(L"ann");
        // A failed ASSERT leaves this helper, not the calling test, which would then run on
        // without a profile.
        ASSERT_NE(gCurrentProfileState, nullptr);
    }

    // Gives one comparable string, such as "0:1:0 2s 0m 0h": mode, set and puzzle, then seconds,
    // mistakes and hints used.
    static std::string Result(const LevelResult& r)
    {
        return std::to_string(r.mode) + ":" + std::to_string(r.set) + ":" + std::to_string(r.puzzle) + " " +
               std::to_string(r.seconds) + "s " + std::to_string(r.mistakes) + "m " + std::to_string(r.hintsUsed) +
               "h";
    }

    // Hides the base class's function of the same name, which is why the call inside is qualified.
    // The same holds for Tick.
    PlayPuzzleMenu* Open(int mode, int set, int puzzle)
    {
        return GameAppTest::Open(new PlayPuzzleMenu(mode, set, puzzle));
    }

    void Tick(int count = 1) { GameAppTest::Tick(count); }

    // Ticks until the screen is in the state; false when it never gets there.
    bool TickUntil(PlayPuzzleMenu* menu, int state, int limit = 400)
    {
        // The state is tested before each update, so a screen already there is not moved on. A
        // state entered and left within a single update goes unseen, which matters for explosions
        // that end at once.
        for (int i = 0; i < limit && menu->playState != state; ++i)
            Tick();
        return menu->playState == state;
    }

    PlayPuzzleMenu* Playing(int mode, int set, int puzzle)
    {
        PlayPuzzleMenu* menu = Open(mode, set, puzzle);
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. After a failure the test continues with a screen that is not in play.
        EXPECT_TRUE(TickUntil(menu, PlayPuzzleMenu::Playing));
        return menu;
    }

    // Hands the characters straight to the screen with no update between them, so whatever they
    // trigger has happened when this returns.
    static void Type(PlayPuzzleMenu* menu, const std::wstring& text)
    {
        for (wchar_t c : text)
            menu->OnKeyChar(c);
    }

    // Compares pointers without following them, so it can be asked about a widget that has left
    // the screen.
    static bool InHud(PlayPuzzleMenu* menu, Widget* w)
    {
        return std::find(menu->hudWidgets.begin(), menu->hudWidgets.end(), w) != menu->hudWidgets.end();
    }

    FakeNotices notices;
    // Shared by the notices, both panels and the puzzle selection, so one comparison checks what
    // happened, in which order, and that nothing else did.
    Log log;
    gametest::RecordingScreens screens{&log, false};
    graphicstest::FixedWidthTestFont* small = nullptr;
    PlayArtGrid* completeArt = nullptr;
    int completeClock = -1;
};

// Follows a won puzzle through its states. The list at the end reads 0, 1, 2, 3, 5: set script,
// intro, playing, revealing, done.
TEST_F(PlayPuzzleMenuTest, RunsTheSetScriptThenTheIntroThenPlayThenTheRevealThenThePanel)
{
    PlayPuzzleMenu* menu = Open(0, 0, 0);
    EXPECT_EQ(menu->definition->name, L"meadow_play");
    std::vector<int> states{menu->playState};
    // Adds an entry when the state differs from the last one, so it has to run after each update
    // and the list must start with one entry.
    auto note = [&] {
        if (states.back() != menu->playState)
            states.push_back(menu->playState);
    };
    // Stops on the first update in the intro, so the checks below see the screen as the intro
    // script left it at its wait. Ten updates are ample for a pause of 2.
    for (int i = 0; i < 10 && menu->playState == PlayPuzzleMenu::SetScript; ++i) {
        Tick();
        note();
    }
    ASSERT_EQ(menu->playState, PlayPuzzleMenu::Intro);
    // The intro ran up to its wait: the HUD and grid exist, hidden; the pictures are script objects.
    ASSERT_NE(menu->grid, nullptr);
    EXPECT_NE(dynamic_cast<FakeTutorialGrid*>(menu->grid), nullptr) << "puzzle 0 is below \"tutorials\"";
    EXPECT_TRUE(menu->grid->visible) << "shown by the intro";
    EXPECT_EQ(menu->waitState, PlayPuzzleMenu::kWaitForNumbers);
    for (Widget* w : menu->hudWidgets)
        EXPECT_FALSE(w->visible);
    ASSERT_EQ(menu->objectsByName.count(L"hud-picture"), 1u);
    // The script gave the HUD picture an opacity of 0.5 and the grid picture none, which leaves
    // that one at 1.
    EXPECT_FLOAT_EQ(menu->objectsByName[L"hud-picture"]->opacity, 0.5f);
    EXPECT_FLOAT_EQ(menu->objectsByName[L"grid-picture"]->opacity, 1.0f);
    // The index is column first, then row: column 2 of row 1, a row with no solid cell.
    EXPECT_EQ(menu->grid->revealed[2][1], 1) << "holes of the rows without clues";
    // Play has not begun while the intro waits, although the grid is already on view.
    EXPECT_EQ(gPlayStarts, 0);

    Tick();
    note();
    ASSERT_EQ(menu->playState, PlayPuzzleMenu::Playing);
    EXPECT_EQ(gPlayStarts, 1);
    EXPECT_FALSE(menu->grid->disabled);
    for (Widget* w : menu->HudAndHints())
        EXPECT_TRUE(w->visible);

    // The two solid cells of kCorners, each brushed with a drag that starts and ends in the same
    // cell, which solves the puzzle.
    DragLine(menu->grid, 0, 0, 0, 0);
    DragLine(menu->grid, 4, 4, 4, 4);
    for (int i = 0; i < 400 && menu->playState != PlayPuzzleMenu::Done; ++i) {
        Tick();
        note();
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 5}));
    EXPECT_EQ(menu->grid, nullptr) << "faded out under the panel";
    ASSERT_EQ(log.size(), 1u);
    // A prefix test, with the rest looked for separately, because the seconds between them are not
    // pinned down here.
    EXPECT_EQ(log[0].rfind("complete 0:0:0 ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find(" 0m 0h first"), std::string::npos) << log[0];
}

// Gives each number an animation of 6 updates. After 4 more updates the intro still waits and the
// grid still refuses input; within the next 10 the numbers have landed and play begins.
TEST_F(PlayPuzzleMenuTest, TheWaitForNumbersHoldsTheIntroUntilTheLastNumberLands)
{
    SetScript(L"intro_number", {Statement(L"pause", {{L"time", L"6"}}), Statement(L"persist")});
    PlayPuzzleMenu* menu = Open(0, 1, 0);
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Intro));
    Tick(4);
    EXPECT_EQ(menu->playState, PlayPuzzleMenu::Intro);
    EXPECT_TRUE(menu->grid->disabled);
    EXPECT_TRUE(TickUntil(menu, PlayPuzzleMenu::Playing, 10));
    EXPECT_FALSE(menu->grid->disabled);
}

// The limits on tools and hints apply within the first main set. Puzzle 0 of the second set, or
// puzzle 1 of an extra set, already has both tools and hints although its number lies below them.
TEST_F(PlayPuzzleMenuTest, TheHudFollowsThePuzzle)
{
    // "tutorials" 1, "puzzles_without_shovel" 2, "puzzles_without_hints" 3, "starting_hints" 1.
    struct Case {
        // Shown in failure messages; the first three numbers choose the puzzle and the remaining
        // fields are what its HUD must hold.
        const char* what;
        int mode, set, puzzle;
        size_t tools;
        bool hintsOff, tutorial;
        size_t icons;
        // Sets count from 1 and puzzles from A, with an X before the number of an extra set: mode
        // 1, set 0, puzzle 1 gives "X1-B".
        const char* label;
    } cases[] = {
        {"a tutorial with the brush only", 0, 0, 0, 1, true, true, 0, "Puzzle 1-A"},
        {"brush only, no hints", 0, 0, 1, 1, true, false, 0, "Puzzle 1-B"},
        {"both tools, still no hints", 0, 0, 2, 2, true, false, 0, "Puzzle 1-C"},
        {"everything", 0, 0, 3, 2, false, false, 1, "Puzzle 1-D"},
        {"later sets have it all", 0, 1, 0, 2, false, false, 1, "Puzzle 2-A"},
        {"extra puzzles too", 1, 0, 1, 2, false, false, 1, "Puzzle X1-B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayPuzzleMenu* menu = Playing(c.mode, c.set, c.puzzle);
        ASSERT_EQ(menu->tools.size(), c.tools);
        EXPECT_EQ(menu->grid->singleTool, c.tools == 1);
        EXPECT_EQ(menu->grid->cursorWidgets.size(), c.tools);
        EXPECT_EQ(menu->hintMeter->hintsOff, c.hintsOff);
        EXPECT_EQ(dynamic_cast<FakeTutorialGrid*>(menu->grid) != nullptr, c.tutorial);
        // A free slot is a null pointer, so counting the others gives the icons shown. The list
        // itself has "max_hints" entries whether or not they are filled.
        const size_t icons = std::count_if(menu->hintSlots.begin(), menu->hintSlots.end(), [](HintIcon* i) { return i; });
        EXPECT_EQ(icons, c.icons);
        EXPECT_EQ(menu->hintSlots.size(), 3u);
        EXPECT_EQ(Text(menu->label), c.label);
        // Centred on 721 with 10 pixels a character: "Puzzle 1-A" has 10, so it starts at 721 - 50
        // = 671. "Puzzle X1-B" has 11 and starts at 666.
        EXPECT_EQ(menu->labelX, 721 - static_cast<int>(menu->label.size()) * 10 / 2);
        // The box at the right edge; the rest on its centre line 725.
        EXPECT_EQ(menu->hudWidgets[0]->x, 650);
        EXPECT_EQ(menu->hudWidgets[0]->y, 100);
        EXPECT_EQ(menu->hudWidgets[1]->y, 0);
        // The button's centre lies 45 left of the centre line and half its width is 20, giving
        // 660. The outline then sits at 649.
        EXPECT_EQ(menu->tools[0].button->x, 725 - 45 - 20);
        EXPECT_EQ(menu->tools[0].x, menu->tools[0].button->x - 11);
        EXPECT_EQ(menu->toolOutline->x, menu->tools[0].x);
        if (c.tools == 2) {
            EXPECT_EQ(menu->tools[1].button->x, 725 + 45 - 20);
        }
        EXPECT_EQ(menu->hintMeter->x, 725 - menu->hintMeter->width / 2);
        EXPECT_EQ(menu->hintMeter->y, 220);
        EXPECT_EQ(menu->optionsButton->y, 510);
        EXPECT_EQ(menu->hudLayer->zOrder, 1);
        EXPECT_EQ(menu->hudLayer->batchLayerDelta, 1);
        // Taken away before the next case opens its own screen.
        menu->RemoveFromParent();
    }
}

// Drawing takes two steps: Draw books an overlay with the widget manager, and DrawOnTopAt later
// paints the texts for that layer. The test checks each step by itself.
TEST_F(PlayPuzzleMenuTest, DrawsTheLabelAndTheTimeOnTopOnlyWhilePlaying)
{
    Image target(false);
    target.Create(800, 600);
    Graphics g(&target);
    PlayPuzzleMenu* menu = Open(0, 1, 0);
    // Removes bookings left by the updates so far, so any entry found after Draw comes from that
    // call.
    app->widgetManager->overlays.clear();
    menu->Draw(&g);
    EXPECT_TRUE(app->widgetManager->overlays.empty()) << "not before play";
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Playing));
    menu->Draw(&g);
    ASSERT_EQ(app->widgetManager->overlays.size(), 1u);
    EXPECT_EQ(app->widgetManager->overlays[0].widget, menu);
    EXPECT_EQ(app->widgetManager->overlays[0].priority, 0);
    app->widgetManager->overlays.clear();

    // The timer runs at 100 a second: 12000 + 300 + 99 = 12399, or 123.99 seconds. The odd 99 is
    // dropped rather than rounded up, hence 2:03.
    menu->timer = 2 * 6000 + 3 * 100 + 99;
    EXPECT_EQ(Text(menu->TimeText()), "Time 2:03");
    // The font has recorded earlier drawing too; emptied, it shows what the next call alone
    // paints.
    small->drawn.clear();
    menu->DrawOnTopAt(&g, 1);
    EXPECT_TRUE(small->drawn.empty()) << "layer 0 only";
    menu->DrawOnTopAt(&g, 0);
    ASSERT_EQ(small->drawn.size(), 2u);
    EXPECT_EQ(Text(small->drawn[0].text), "Puzzle 2-A");
    EXPECT_EQ(small->drawn[0].x, menu->labelX);
    EXPECT_EQ(small->drawn[1].text, menu->TimeText());
    EXPECT_EQ(small->drawn[1].x, menu->labelX);
    // The time stands 25 pixels under the label and shares its left edge, so it is not centred by
    // its own length.
    EXPECT_EQ(small->drawn[1].y - small->drawn[0].y, 25);
    EXPECT_EQ(small->drawn[0].colour, gColorWhite);
}

// The clock reads 10 after ten updates of play, stays at 10 through ten paused ones, then runs on
// while the last tile is still moving.
TEST_F(PlayPuzzleMenuTest, TheTimerCountsOnlyWhilePlayingAndUnpausedAndStopsAtTheLastAnimation)
{
    PlayPuzzleMenu* menu = Open(0, 1, 0);
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Playing));
    EXPECT_EQ(menu->timer, 0) << "nothing counted before play";
    Tick(10);
    EXPECT_EQ(menu->timer, 10);
    app->pauseCount = 1;
    Tick(10);
    app->pauseCount = 0;
    EXPECT_EQ(menu->timer, 10) << "paused";

    DragLine(menu->grid, 0, 0, 0, 0);
    DragLine(menu->grid, 4, 4, 4, 4); // the last solid cell: its animation rests after 20 updates
    Tick(5);
    EXPECT_EQ(menu->playState, PlayPuzzleMenu::Playing);
    EXPECT_EQ(menu->timer, 15) << "the click does not stop the clock";
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Revealing, 40));
    const int stopped = menu->timer;
    // Ten before the last click and 20 for the tile's animation make at least 30; the exact update
    // on which play ends is left open.
    EXPECT_GE(stopped, 30);
    Tick(20);
    EXPECT_EQ(menu->timer, stopped);
}

// A hint passes through two stages: an award fills a free slot with a covered icon, and a click
// empties the slot and sends reveals to the grid. The jar is enabled as long as a slot is free.
TEST_F(PlayPuzzleMenuTest, AwardingAndSpendingHints)
{
    // Five updates per reveal, so the reveal is still under way right after the click and can be
    // counted.
    SetScript(L"revealed_tile", {Statement(L"pause", {{L"time", L"5"}})});
    PlayPuzzleMenu* menu = Playing(0, 1, 0);
    ASSERT_NE(menu->hintSlots[0], nullptr);
    ASSERT_EQ(menu->hintSlots[1], nullptr);

    menu->AwardHint();
    HintIcon* awarded = menu->hintSlots[1];
    ASSERT_NE(awarded, nullptr);
    EXPECT_EQ(awarded->parent, menu);
    EXPECT_TRUE(awarded->disabled) << "covered until its trail lands";
    // An offset equal to the icon's height means it is wholly covered. A negative speed uncovers
    // it and a positive one, as after use, covers it again.
    EXPECT_DOUBLE_EQ(awarded->coverOffset, awarded->height);
    EXPECT_LT(awarded->revealSpeed, 0) << "\"construct_hint_icon\" is empty: the trail landed at once";
    EXPECT_TRUE(menu->hintMeter->enabled) << "slot 2 is still free";
    menu->AwardHint();
    EXPECT_NE(menu->hintSlots[2], nullptr);
    EXPECT_FALSE(menu->hintMeter->enabled) << "every slot taken";
    // A fourth hint with three slots in use: the call must cope with finding none free.
    menu->AwardHint();
    EXPECT_EQ(std::count(menu->hintSlots.begin(), menu->hintSlots.end(), nullptr), 0);

    HintIcon* first = menu->hintSlots[0];
    // Buttons report by serial number, so this is the call a real click on the icon would lead to.
    menu->OnButtonClick(first->serial);
    EXPECT_EQ(menu->hintSlots[0], nullptr);
    EXPECT_EQ(menu->hintsUsed, 1);
    EXPECT_TRUE(menu->hintMeter->enabled);
    EXPECT_GT(first->revealSpeed, 0) << "the used icon covers itself";
    ASSERT_EQ(menu->grid->hintReveals.size(), 1u) << "the jar's reward of 1 cell";
    Tick(10);
    EXPECT_TRUE(menu->grid->hintReveals.empty());
    // kCorners has two solid cells and the hint uncovered one of them.
    EXPECT_EQ(menu->grid->remainingSolid, 1);
    EXPECT_EQ(menu->hudLayer->widgets.size(), 0u) << "the trails are gone";
}

// A notice takes the mouse when it opens. Opened in the middle of a drag, it would keep the
// release from the grid and the dug line would be lost, so it has to wait for the button.
TEST_F(PlayPuzzleMenuTest, ANoticeDueWhileAButtonIsHeldOpensOnceTheLineIsReleased)
{
    // Row 2 holds four hidden holes before its solid cell: every column has a clue.
    Content({{"meadow", {kCorners}}, {"coast", {{"11000", "00110", "00001", "00000", "00011"}}}}, {});
    PlayPuzzleMenu* menu = Playing(0, 1, 0);
    PlayTileGrid* grid = menu->grid;
    notices.opensMenus = true;
    WidgetManager* manager = app->widgetManager;
    // Sends events through the widget manager in screen coordinates rather than to the grid
    // itself, so that the holding of the button and a modal screen have their real effect.
    auto pointer = [&](int cellX, int cellY, auto action) {
        action(static_cast<int>(grid->x) + CellCentre(cellX), static_cast<int>(grid->y) + CellCentre(cellY));
    };
    // Two found cells fill the hint jar: the first hint's notice falls due a few updates later.
    DragLine(grid, 0, 0, 1, 0);
    pointer(0, 2, [&](int x, int y) { manager->MouseDown(x, y, -1); }); // digging along row 2
    pointer(1, 2, [&](int x, int y) { manager->MouseMove(x, y); });
    // Long enough for the hint to be awarded and its notice to fall due while the button is down.
    Tick(10);
    ASSERT_NE(menu->hintSlots[1], nullptr) << "the hint was awarded";
    EXPECT_EQ(std::count(log.begin(), log.end(), "notice hint_intro menu"), 0) << "not while the button is held";
    EXPECT_EQ(grid->action, 2) << "the line is still being dragged";
    // Dragging marks nothing yet; the line takes effect as a whole on release.
    EXPECT_EQ(grid->revealed[0][2], 0);
    pointer(3, 2, [&](int x, int y) { manager->MouseMove(x, y); });
    pointer(3, 2, [&](int x, int y) { manager->MouseUp(x, y, -1); });
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(grid->revealed[x][2], 1) << "the whole line, cell " << x;
    // The drag ended at column 3, short of the solid cell in column 4, which is why no mistake is
    // counted.
    EXPECT_EQ(grid->revealed[4][2], 0);
    EXPECT_EQ(grid->mistakes, 0);
    Tick();
    EXPECT_EQ(std::count(log.begin(), log.end(), "notice hint_intro menu"), 1) << "once the button is up";
}

// With three slots, starting with 1 or 2 hints leaves room for another. Starting with 3 fills
// them, and 5 asks for more than there are; both leave the jar nothing to fill.
TEST_F(PlayPuzzleMenuTest, AHintJarWithoutAFreeSlotStartsDisabled)
{
    struct Case {
        int starting;
        bool enabled;
    } cases[] = {{1, true}, {2, true}, {3, false}, {5, false}};
    for (const Case& c : cases) {
        // Set before the screen opens, because the slots are filled while the HUD is built.
        gIntConstants.Set(L"starting_hints", c.starting);
        PlayPuzzleMenu* menu = Playing(0, 1, 0);
        EXPECT_EQ(menu->hintMeter->enabled, c.enabled) << c.starting;
        menu->RemoveFromParent();
    }
}

// Uses a board of 10 by 10 with a single solid cell, so one click solves it and the remaining
// cells spread the reveal over time.
TEST_F(PlayPuzzleMenuTest, SolvingRevealsThePictureOnScheduleThenOpensTheCompletePanel)
{
    std::vector<std::string> rows(10, "0000000000");
    rows[0][0] = '1';
    Content({{"meadow", {kCorners}}, {"coast", {rows}}}, {{"curios", {kCorners}}});
    // Beyond the two main sets, so no notice about extra puzzles is logged and the panel's entry
    // stands alone in the log.
    gIntConstants.Set(L"sets_before_extra_puzzles", 9);
    // Puzzle 0 is then the last open puzzle of "coast", and also the set's only one.
    gCurrentProfileState->progress[0][1].unlock = 1;
    PlayPuzzleMenu* menu = Playing(0, 1, 0);
    Tick(250); // 2.5 seconds
    DragLine(menu->grid, 0, 0, 0, 0);
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Revealing, 40));
    EXPECT_EQ(app->sounds, (std::vector<int>{42}));
    PlayArtGrid* art = menu->artGrid;
    ASSERT_NE(art, nullptr);
    // Starts from a value larger than any reveal time here, then narrows to the earliest and
    // latest cell.
    int first = 1 << 30, last = 0;
    for (const auto& column : art->revealTimes)
        for (int t : column) {
            first = std::min(first, t);
            last = std::max(last, t);
        }
    EXPECT_EQ(first, 52);
    EXPECT_EQ(last, 250);
    // Thirty past the last cell's start at 250.
    EXPECT_EQ(art->end, 280);
    // Recorded at once: 2.7 seconds, the first completion, the next puzzle open.
    const SetProgress& coast = gCurrentProfileState->progress[0][1];
    // The 250 updates before the click plus about 20 for the tile make 2.7 seconds, kept as 2
    // whole seconds.
    EXPECT_EQ(coast.puzzles[0].bestTime, 2);
    EXPECT_TRUE(coast.puzzles[0].completed);
    EXPECT_TRUE(gPuzzles[0][1][0].tested);
    EXPECT_TRUE(menu->hudWidgets.empty()) << "the HUD went into its fading picture";

    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Done, 300));
    EXPECT_EQ(completeClock, 281) << "the panel opens once the clock passed the end";
    EXPECT_EQ(completeArt, art);
    EXPECT_EQ(art->parent, nullptr) << "taken off the screen for the panel";
    EXPECT_EQ(menu->artGrid, art) << "kept for the panel";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "complete 0:1:0 2s 0m 0h first finished") << "coast is the last set";
}

// With a best of 5, a solve in 7 leaves 5; with a best of 9 it becomes 7. A solve in 0 seconds
// replaces 5, after which the record counts as none again.
TEST_F(PlayPuzzleMenuTest, KeepsTheBestTime)
{
    // A best time of 0 is none: any later solve replaces it.
    struct Case {
        int best, seconds, expected;
    } cases[] = {{0, 7, 7}, {5, 7, 5}, {9, 7, 7}, {0, 0, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        gCurrentProfileState->progress[0][1].puzzles[1].bestTime = c.best;
        PlayPuzzleMenu* menu = Playing(0, 1, 1);
        // Half a second on top shows that the time is cut to whole seconds: 7 gives 750, recorded
        // as 7.
        menu->timer = c.seconds * 100 + 50;
        // The code ends the puzzle within the call, so no update adds to the timer just set.
        Type(menu, L"mirtosel");
        EXPECT_EQ(gCurrentProfileState->progress[0][1].puzzles[1].bestTime, c.expected) << c.best << " " << c.seconds;
        menu->RemoveFromParent();
    }
}

// Solving can open the next puzzle, the next set, the first extra set, or several of these
// together. Each row gives the unlocks before and after, and the notices that go with them.
TEST_F(PlayPuzzleMenuTest, SolvingTheLastOpenPuzzleUnlocksWhatFollows)
{
    // Main sets meadow (4), coast (2), dunes (2); extra curios (2), festival (2); the extra sets
    // open after the second main set.
    struct Case {
        const char* what;
        int mode, set, puzzle;
        // Mode and set share one number, so 11 is the second extra set; this works while a mode
        // has fewer than ten sets.
        std::vector<std::pair<int, int>> open; // (mode * 10 + set, unlock) before
        int sets; // "sets_before_extra_puzzles"
        // False when puzzles remain to open or the following set is already open. True when this
        // solve opens the following set, or when the mode has no further set, even on a replay.
        bool finished;
        std::vector<std::pair<int, int>> after; // (mode * 10 + set, unlock) after
        Log notices;
    } cases[] = {
        {"not the last open puzzle: only its own record", 0, 0, 1, {{0, 4}}, 2, false, {{0, 4}, {1, 0}}, {}},
        {"the last open puzzle opens the next", 0, 0, 1, {{0, 2}}, 2, false, {{0, 3}}, {}},
        {"the last puzzle opens the next set", 0, 0, 3, {{0, 4}}, 2, true, {{0, 4}, {1, 1}}, {}},
        {"the next set already open", 0, 0, 3, {{0, 4}, {1, 1}}, 2, false, {{1, 1}}, {}},
        {"an unlock past the set's puzzles: its last one opens the next set", 0, 0, 3, {{0, 9}}, 2, true,
         {{0, 9}, {1, 1}}, {}},
        {"the set before the extras opens them", 0, 1, 1, {{1, 2}}, 2, true, {{2, 1}, {10, 1}},
         {"notice unlocked_extra_puzzles menu"}},
        {"the last main set opens the extras", 0, 2, 1, {{2, 2}}, 3, true, {{10, 1}},
         {"notice unlocked_extra_puzzles menu"}},
        {"a replay of the last main set opens nothing more", 0, 2, 1, {{2, 2}, {10, 2}}, 3, true, {{10, 2}}, {}},
        {"an extra set opens the next", 1, 0, 1, {{10, 2}}, 2, true, {{11, 1}},
         {"notice completed_extra_puzzle_set menu"}},
        {"the last extra set", 1, 1, 1, {{11, 2}}, 2, true, {{11, 2}},
         {"notice completed_final_extra_puzzle_set menu"}},
    };
    // In the row for the set before the extras, "coast" is main set 1, the second of the 2
    // required. Its last puzzle opens "dunes" (2, 1) as the next main set and "curios" (10, 1) as
    // the first extra one, with one notice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt for each case, so neither unlocks nor completions carry over from the row
        // before.
        Content({{"meadow", {kCorners, kCorners, kCorners, kCorners}}, {"coast", {kCorners, kCorners}},
                 {"dunes", {kCorners, kCorners}}},
                {{"curios", {kCorners, kCorners}}, {"festival", {kCorners, kCorners}}});
        gIntConstants.Set(L"sets_before_extra_puzzles", c.sets);
        for (auto [key, unlock] : c.open)
            gCurrentProfileState->progress[key / 10][key % 10].unlock = unlock;
        log.clear();
        PlayPuzzleMenu* menu = Playing(c.mode, c.set, c.puzzle);
        Type(menu, L"mirtosel");
        EXPECT_EQ(menu->playState, PlayPuzzleMenu::Revealing);
        EXPECT_EQ(menu->setFinished, c.finished);
        EXPECT_TRUE(gCurrentProfileState->progress[c.mode][c.set].puzzles[c.puzzle].completed);
        for (auto [key, unlock] : c.after)
            EXPECT_EQ(gCurrentProfileState->progress[key / 10][key % 10].unlock, unlock) << key;
        // The whole log is compared, which also shows that no panel has opened yet: the reveal has
        // just begun.
        EXPECT_EQ(log, c.notices);
        // A notice covers the screen, so the reveal has to stand still until it closes. Without
        // one there is nothing to wait for.
        EXPECT_EQ(menu->pauseWhenInactive, !c.notices.empty()) << "paused again under its notice";
        menu->RemoveFromParent();
    }

    // Every puzzle of the last extra set open and solved: its last one solved again finishes
    // the set again and shows its notice again.
    log.clear();
    // Builds on what the last row left behind: its content and its profile, in which this same
    // puzzle is already completed. Another row at the end of the list would change what this part
    // tests.
    PlayPuzzleMenu* replay = Playing(1, 1, 1);
    Type(replay, L"mirtosel");
    EXPECT_FALSE(replay->firstCompletion);
    EXPECT_TRUE(replay->setFinished);
    EXPECT_EQ(log, (Log{"notice completed_final_extra_puzzle_set menu"}));
    EXPECT_TRUE(replay->pauseWhenInactive);
    // Back from the notice the reveal goes on under the next one.
    replay->OnGotFocus();
    EXPECT_FALSE(replay->pauseWhenInactive);
}

// The second main set meets the count for the extras, but this content has none: nothing may be
// opened or announced.
TEST_F(PlayPuzzleMenuTest, RecordsWithoutExtraPuzzlesOrAProfileEntryForTheSet)
{
    Content({{"meadow", {kCorners}}, {"coast", {kCorners}}}, {});
    gIntConstants.Set(L"sets_before_extra_puzzles", 2);
    // Drops the entry for "coast", so recording has to add it before it can write there.
    gCurrentProfileState->progress[0].resize(1); // a profile saved before "coast" existed
    gCurrentProfileState->progress[0][0].unlock = 1;
    // The set without an entry goes first, while its entry is still lacking.
    for (int set : {1, 0}) {
        PlayPuzzleMenu* menu = Playing(0, set, 0);
        Type(menu, L"mirtosel");
        EXPECT_EQ(menu->playState, PlayPuzzleMenu::Revealing) << set;
        menu->RemoveFromParent();
    }
    ASSERT_EQ(gCurrentProfileState->progress[0].size(), 2u);
    EXPECT_TRUE(gCurrentProfileState->progress[0][1].puzzles[0].completed);
    EXPECT_TRUE(gCurrentProfileState->progress[1].empty());
    EXPECT_TRUE(log.empty());
}

// Losing takes a path of its own: the jar's script signals the blast, tiles fly as debris, and the
// panel opens once the last piece is gone.
TEST_F(PlayPuzzleMenuTest, ALostPuzzleExplodesAndOpensTheFailPanelWhenTheLastTileIsGone)
{
    // The signal comes after 3 updates with 3 more to follow, so the blast happens in the middle
    // of the script and not at its end.
    SetScript(L"explosion", {Statement(L"pause", {{L"time", L"3"}}), Statement(L"signal", {{L"message", L"explode"}}),
                             Statement(L"pause", {{L"time", L"3"}})});
    // Every row and column of kDiagonal has a clue, so the holes of row 0 are still hidden and can
    // be brushed by mistake.
    Content({{"meadow", {kCorners}}, {"coast", {kDiagonal}}}, {});
    // Marked as having erred before: the log is compared whole below, and an extra notice would
    // upset it.
    gCurrentProfileState->madeMistake = true;
    PlayPuzzleMenu* menu = Playing(0, 1, 0);
    PlayTileGrid* grid = menu->grid;
    MistakeMeter* jar = menu->mistakeMeter;
    DragLine(grid, 0, 0, 0, 0);
    // The tile scripts of this fixture create no objects. The explosion throws what is registered
    // as "tile", so without this there would be no debris to wait for.
    grid->cellAnimations[0][0]->RegisterObject(L"tile", new DynamicWidget(0, 0, gImages[L"HintUp"], 1.0f));
    DragLine(grid, 1, 0, 3, 0); // three holes brushed: the limit
    EXPECT_EQ(grid->mistakes, 3);
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Exploding, 20));
    EXPECT_EQ(jar->parent, nullptr);
    // The jar is followed through the test's own pointer, since the screen has let go of it and
    // taken it out of the HUD list.
    EXPECT_EQ(menu->mistakeMeter, nullptr) << "the exploded jar is forgotten";
    EXPECT_FALSE(InHud(menu, jar));
    // Past the signal at 3 updates, so the piece is in the air.
    Tick(5);
    EXPECT_EQ(menu->debris.size(), 1u) << "the brushed tile flies";
    EXPECT_TRUE(log.empty()) << "the panel waits for it";
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Done, 200));
    EXPECT_TRUE(menu->debris.empty());
    EXPECT_EQ(log, (Log{"fail 0:1:0 0s 3m 0h"}));
    EXPECT_EQ(menu->grid, nullptr);
    // A few updates more show that the finished screen does not ask for the panel again.
    Tick(5);
    EXPECT_EQ(log.size(), 1u);
}

// One click brings both endings at once: no solid cell is left and the third mistake is made.
// Losing must win, with no reveal, no complete panel and no record.
TEST_F(PlayPuzzleMenuTest, TheLastSolidCellDugAsTheLimitingMistakeLosesThePuzzle)
{
    gIntConstants.Set(L"jar_fill_speed", 5);
    SetScript(L"tile_invalid_solid", {});
    Content({{"meadow", {kCorners}}, {"coast", {kDiagonal}}}, {});
    PlayPuzzleMenu* menu = Playing(0, 1, 0);
    PlayTileGrid* grid = menu->grid;
    // Columns 1 and 2 of row 0 are holes, so brushing them gives two of the three mistakes.
    DragLine(grid, 1, 0, 2, 0); // two mistakes
    // Four of the five diagonal cells, which leaves the one at (4, 4) for the deciding click.
    for (int i = 0; i < 4; ++i)
        DragLine(grid, i, i, i, i);
    // Lets the earlier tiles, 20 updates each, come to rest, so just the last click is pending.
    Tick(30);
    grid->OnMouseDown(CellCentre(4), CellCentre(4), -1); // dug: the third mistake and the last solid cell
    grid->OnMouseRelease(CellCentre(4), CellCentre(4));
    ASSERT_EQ(grid->remainingSolid, 0);
    ASSERT_EQ(grid->mistakes, 3);
    // Waits for play to end rather than for the explosion, which may begin and finish within the
    // same update.
    for (int i = 0; i < 100 && menu->playState == PlayPuzzleMenu::Playing; ++i)
        Tick();
    // The explosion is not defined: it goes off at once, with nothing to throw.
    EXPECT_EQ(menu->playState, PlayPuzzleMenu::Done);
    EXPECT_EQ(menu->artGrid, nullptr);
    ASSERT_FALSE(log.empty());
    // The last entry is checked because notices about the mistakes may stand before it.
    EXPECT_EQ(log.back().rfind("fail 0:1:0 ", 0), 0u) << log.back();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("complete", 0) == 0; }), 0);
    EXPECT_FALSE(gCurrentProfileState->progress[0][1].puzzles[0].completed) << "nothing recorded";
}

// A script with no statements has no last statement to end on, so the screen must treat it as
// finished or it would wait for ever. Each of the two scripts is emptied in turn.
TEST_F(PlayPuzzleMenuTest, EmptyScriptsAdvanceAsIfDone)
{
    for (const wchar_t* empty : {L"coast_play", L"play_intro"}) {
        SetScript(empty, {});
        PlayPuzzleMenu* menu = Open(0, 1, 0);
        EXPECT_TRUE(TickUntil(menu, PlayPuzzleMenu::Playing, 10)) << Text(empty);
        menu->RemoveFromParent();
        // Given a short script again, so that the next round tests its own empty script alone.
        SetScript(empty, {Statement(L"pause", {{L"time", L"1"}})});
    }
    // A set beyond the mode's sets plays "default_play", which the content lacks.
    EXPECT_EQ(PlayPuzzleMenu::SetScriptName(0, 7), L"default_play");
    EXPECT_EQ(PlayPuzzleMenu::SetScriptName(1, 1), L"festival_play");
}

// Opening a puzzle outside the tables still leads to play, but with neither grid, tools, jars nor
// hints. The options button is the way out, and keys and updates must manage without the grid.
TEST_F(PlayPuzzleMenuTest, APuzzleTheTablesDoNotHoldGetsNoGridAndOffersOnlyLeaving)
{
    struct Case {
        const char* what;
        int mode, set, puzzle;
        bool defaultScript; // "default_play" defined, else missing
    } cases[] = {
        {"a set beyond the mode's sets", 0, 7, 0, false},
        {"a set beyond the mode's sets, with its script", 1, 2, 0, true},
        {"a puzzle beyond its set", 0, 1, 5, false},
        {"a negative set", 0, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty script takes the place of an undefined one here, and also replaces what the
        // case before had set.
        SetScript(L"default_play", c.defaultScript ? std::vector<AnimationStatement>{Statement(L"pause", {{L"time", L"2"}})}
                                                   : std::vector<AnimationStatement>{});
        PlayPuzzleMenu* menu = Open(c.mode, c.set, c.puzzle);
        ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Playing, 20));
        EXPECT_EQ(menu->grid, nullptr);
        EXPECT_TRUE(menu->tools.empty());
        EXPECT_EQ(menu->hintMeter, nullptr);
        EXPECT_EQ(menu->mistakeMeter, nullptr);
        // The list keeps its three slots even with no hints to put in them.
        EXPECT_EQ(std::count(menu->hintSlots.begin(), menu->hintSlots.end(), nullptr), 3);
        ASSERT_NE(menu->optionsButton, nullptr);
        EXPECT_TRUE(menu->optionsButton->visible);
        // Both the tool key and the solving code would act on things this screen does not have.
        menu->OnKeyChar(L' ');
        Type(menu, L"mirtosel");
        Tick(5);
        EXPECT_EQ(menu->playState, PlayPuzzleMenu::Playing) << "nothing to solve";
        // Without a grid the clock does not run even though the state is that of play.
        EXPECT_EQ(menu->timer, 0);
        menu->OnButtonClick(menu->optionsButton->serial);
        auto* options = dynamic_cast<OptionsMenu*>(app->menuStack.back());
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->opener, menu);
        // The options go first, as they hold a pointer to the screen that opened them.
        options->RemoveFromParent();
        menu->RemoveFromParent();
    }
    // The message is built on failure alone, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    for (int mode = 0; mode < 2; ++mode)
        for (const SetProgress& set : gCurrentProfileState->progress[mode])
            for (const PuzzleProgress& puzzle : set.puzzles)
                EXPECT_FALSE(puzzle.completed);
}

// Both solid cells are on their way to being revealed when the puzzle ends. A reveal landing later
// would change a finished board, so the updates that follow must leave both cells and the count
// alone.
TEST_F(PlayPuzzleMenuTest, HintsStillInFlightAtTheEndRevealNothing)
{
    SetScript(L"revealed_tile", {Statement(L"pause", {{L"time", L"5"}})});
    PlayPuzzleMenu* menu = Playing(0, 1, 0);
    PlayTileGrid* grid = menu->grid;
    // Raised from 1 so that a single hint covers both solid cells.
    menu->hintMeter->reward = 2;
    menu->OnButtonClick(menu->hintSlots[0]->serial);
    ASSERT_EQ(grid->hintReveals.size(), 2u);
    Type(menu, L"mirtosel");
    ASSERT_EQ(menu->playState, PlayPuzzleMenu::Revealing);
    Tick(10);
    EXPECT_EQ(grid->revealed[0][0], 0);
    EXPECT_EQ(grid->revealed[4][4], 0);
    EXPECT_EQ(grid->remainingSolid, 2);
}

// The screen's chosen tool, the grid's shovel flag and the outline have to move together whichever
// way the tool is changed.
TEST_F(PlayPuzzleMenuTest, ToolsChangeByButtonSpaceAndTheRightButtonInToggleMode)
{
    PlayPuzzleMenu* menu = Open(0, 1, 0);
    menu->OnKeyChar(L' ');
    EXPECT_EQ(menu->currentTool, 0) << "before the tools exist";
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Playing));
    PlayTileGrid* grid = menu->grid;

    menu->OnKeyChar(L' ');
    EXPECT_EQ(menu->currentTool, 1);
    EXPECT_TRUE(grid->shovelSelected);
    EXPECT_EQ(menu->toolOutline->x, menu->tools[1].x);
    EXPECT_EQ(menu->toolOutline->y, menu->tools[1].y);
    // The tool changes on the press; the icons and the options button act on the click.
    menu->OnButtonPress(menu->tools[0].button->serial);
    EXPECT_EQ(menu->currentTool, 0);
    EXPECT_FALSE(grid->shovelSelected);
    EXPECT_EQ(menu->toolOutline->x, menu->tools[0].x);

    gCurrentProfileState->toggleMode = false;
    // The right button is -1 and the left is 1. Away from the grid, the right one switches tools
    // just when the profile's toggle mode is on.
    menu->OnMouseDown(10, 10, -1);
    EXPECT_EQ(menu->currentTool, 0);
    gCurrentProfileState->toggleMode = true;
    menu->OnMouseDown(10, 10, -1);
    EXPECT_EQ(menu->currentTool, 1);
    menu->OnMouseDown(10, 10, 1);
    EXPECT_EQ(menu->currentTool, 1) << "the left button does not";

    // The grid ends input: the tool buttons and the hints are disabled.
    DragLine(grid, 0, 0, 0, 0, 1);
    // Settles the last solid cell. Input then ends at once, before the tile's animation has run,
    // so the tools and hints are shut in the same call.
    grid->OnMouseDown(CellCentre(4), CellCentre(4), 1);
    grid->OnMouseRelease(CellCentre(4), CellCentre(4));
    EXPECT_TRUE(menu->tools[0].button->disabled);
    EXPECT_TRUE(menu->tools[1].button->disabled);
    EXPECT_TRUE(menu->hintSlots[0]->disabled);
}

// The code typed before play has no effect, and the letters are not remembered either: seven
// letters in play do nothing and the eighth completes it.
TEST_F(PlayPuzzleMenuTest, TheHiddenCodeEndsThePuzzleAsSolvedOnlyWhilePlaying)
{
    PlayPuzzleMenu* menu = Open(0, 1, 0);
    Type(menu, L"mirtosel");
    EXPECT_EQ(menu->playState, PlayPuzzleMenu::SetScript);
    ASSERT_TRUE(TickUntil(menu, PlayPuzzleMenu::Playing));
    Type(menu, L"mirtose");
    EXPECT_EQ(menu->playState, PlayPuzzleMenu::Playing);
    menu->OnKeyChar(L'l');
    EXPECT_EQ(menu->playState, PlayPuzzleMenu::Revealing);
    // The code skips the board, so a solved puzzle may still have hidden solid cells; code that
    // runs after the end cannot assume a count of 0.
    EXPECT_EQ(menu->grid->remainingSolid, 2) << "solved with its cells hidden";
    EXPECT_TRUE(gCurrentProfileState->progress[0][1].puzzles[0].completed);
}

// The options receive the mode and set being played and the screen that opened them. Leaving goes
// back through that opener, called here directly.
TEST_F(PlayPuzzleMenuTest, TheOptionsButtonOpensTheOptionsAndItsAbandonThePuzzleSelection)
{
    PlayPuzzleMenu* menu = Playing(1, 1, 0);
    menu->OnButtonClick(menu->optionsButton->serial);
    auto* options = dynamic_cast<OptionsMenu*>(app->menuStack.back());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->mode, 1);
    EXPECT_EQ(options->set, 1);
    EXPECT_EQ(options->opener, menu);
    options->opener->OpenPuzzleSelect(1, 1);
    EXPECT_EQ(log, (Log{"puzzle select 1 1 -1"}));
}

// The cursor list keeps one entry per tool. When a cursor's script ends, its entry becomes null
// instead of being removed, so the other tool's index still fits.
TEST_F(PlayPuzzleMenuTest, ACursorWhoseScriptEndedLeavesTheGrid)
{
    SetScript(L"brushcursor", {Statement(L"persist")});
    PlayPuzzleMenu* menu = Playing(0, 1, 0); // "shovelcursor" is not defined: it ends at once
    ASSERT_EQ(menu->grid->cursorWidgets.size(), 2u);
    EXPECT_NE(menu->grid->cursorWidgets[0], nullptr);
    EXPECT_EQ(menu->grid->cursorWidgets[1], nullptr);
    app->customCursors = 1;
    menu->grid->shovelSelected = true;
    // Entering the grid with the shovel chosen makes it pick the null entry, which has to be
    // accepted.
    menu->grid->OnMouseEnter();
    EXPECT_EQ(menu->grid->ChosenCursor(), nullptr);
}

} // namespace

namespace {

// The screen on the bundled content as the game loads it: its pictures are there and a puzzle
// plays from its start to the level-complete panel, whatever the content's scripts take.
class PlayPuzzleMenuContentTest : public gametest::BundledContentTest<PlayTestApp> {
protected:
    // The base loads the content first; then the complete panel alone is replaced by a counter,
    // and the remaining factories stay as the base left them.
    void SetUp() override
    {
        BundledContentTest::SetUp();
        gGameScreens.levelComplete = [this](const LevelResult&, PlayArtGrid*, bool, bool) {
            ++panels;
            return nullptr;
        };
    }

    int panels = 0;
};

TEST_F(PlayPuzzleMenuContentTest, APuzzleOfTheBundledContentPlaysToItsPanel)
{
    ASSERT_FALSE(gPuzzles[0].empty());
    // The test plays puzzle 3, so the first set needs at least four.
    ASSERT_GT(gPuzzles[0][0].size(), 3u);
    for (const wchar_t* name : {L"hud_box", L"time_placard", L"brushcursor_button", L"shovelcursor_button",
                                L"cursor_buttonoutline", L"jar_back", L"jar_front"})
        EXPECT_NE(gImages[name], nullptr) << Text(name);
    auto* menu = new PlayPuzzleMenu(0, 0, 3);
    // Done step by step here, where the other fixture has its own helper: opened, unpaused and
    // made active before the updates start.
    Menu::Open(menu);
    Unpause();
    menu->SetActive(true);
    // A wide limit, because the length of the real scripts is not known to the test; it merely
    // keeps a stuck screen from looping for ever.
    for (int i = 0; i < 5000 && menu->playState != PlayPuzzleMenu::Playing; ++i)
        Tick(1);
    ASSERT_EQ(menu->playState, PlayPuzzleMenu::Playing);
    // Taken from the loaded picture, so the check holds for a box of another width.
    EXPECT_EQ(menu->hudWidgets[0]->x, 800 - gImages[L"hud_box"]->width);
    EXPECT_GT(menu->tools[1].button->width, 0);
    EXPECT_EQ(Text(menu->label), "Puzzle 1-D");
    for (wchar_t c : std::wstring(L"mirtosel"))
        menu->OnKeyChar(c);
    for (int i = 0; i < 5000 && menu->playState != PlayPuzzleMenu::Done; ++i)
        Tick(1);
    EXPECT_EQ(menu->playState, PlayPuzzleMenu::Done);
    // One panel for one solved puzzle: neither skipped nor opened twice.
    EXPECT_EQ(panels, 1);
}

} // namespace
