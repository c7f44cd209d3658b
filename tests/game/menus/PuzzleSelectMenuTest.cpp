// The puzzle selection over fixture content: the buttons that the unlock opens, the previews
// and what hovering shows of them, the flashing labels, the first visit to a set, the way to
// the intro or the play screen, and the ways out to the set list, the main menu and the map.
#include "game/menus/PuzzleSelectMenu.h"

#include "engine/widgets/AnimationWidget.h"
#include "game/grids/PuzzleIcon.h"
#include "game/grids/SmallArtGrid.h"
#include "game/menus/PuzzleSelectButton.h"
#include "game/widgets/IntroAnimation.h"
#include "tests/game/BundledContentFixture.h"
#include "tests/game/menus/SelectMenusFixture.h"
#include "widgets/ButtonWidget.h"

#include <filesystem>

using namespace selecttest;

namespace {

// Opens the puzzle selection on scripted layouts and chosen progress, moves and clicks the mouse,
// and reads the outcome from the menu's entries, its child widgets, the drawn texts and the list
// of opened screens. Progress has to be written before OpenSelect, because the tests expect
// buttons, previews and icons to match it as soon as the menu is open. SetUp marks the sets as
// introduced, so a test about the first visit has to clear that flag itself. The last test uses
// another fixture, with the bundled pictures, and compares whole frames before and after hovering.
class PuzzleSelectMenuTest : public SelectMenusTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the scripts and the current profile state are used right
        // after it.
        SelectMenusTest::SetUp();
        // Five buttons 70 pixels apart, previews centred at x 600, the map and quit buttons.
        std::vector<AnimationStatement> layout = {
            Statement(L"use", {{L"button", L"PuzzleButton"}, {L"center-x", L"2"}, {L"center-y", L"3"}}),
            Statement(L"puzzle-pos", {{L"x", L"600"}, {L"y", L"100"}})};
        // The buttons get x 20, 90, 160, 230 and 300, the same 20 + 70 * i that the position
        // checks use.
        for (int i = 0; i < 5; ++i)
            layout.push_back(Statement(L"add-button", {{L"x", std::to_wstring(20 + 70 * i)}, {L"y", L"200"}}));
        layout.push_back(Statement(L"map-button", {{L"x", L"700"}, {L"y", L"500"}}));
        layout.push_back(Statement(L"quit-button", {{L"x", L"100"}, {L"y", L"540"}}));
        layout.push_back(Statement(L"persist"));
        // One layout serves all these names, so the positions hold for whichever set a test opens.
        // "default_select" is the script for a set that the mode does not have.
        for (const wchar_t* name : {L"meadow_select", L"coast_select", L"curios_select", L"default_select"})
            SetScript(name, layout);
        // Opening a set that is not yet introduced plays its introduction and writes the profile
        // file. The flag keeps both out of tests that do not ask for them.
        for (auto& set : gCurrentProfileState->progress[0])
            set.introduced = true;
        // Only the first set of mode 1 is marked, and it is the only one of that mode the tests
        // open.
        gCurrentProfileState->progress[1][0].introduced = true;
    }

    // Returns a reference into the current profile, so an assignment through it changes the state
    // the menu reads.
    static SetProgress& Progress(int mode, int set) { return gCurrentProfileState->progress[mode][set]; }

    // A highlighted index of -1 means that no puzzle is highlighted.
    PuzzleSelectMenu* OpenSelect(int mode, int set, int highlighted = -1)
    {
        return Open(new PuzzleSelectMenu(mode, set, highlighted));
    }

    // Searches direct children only: a button's icon is found by passing the button, not the menu.
    // Classes derived from T count as well. The pointers stay owned by the widgets' parent.
    template <typename T> static std::vector<T*> ChildrenOf(WidgetContainer* parent)
    {
        std::vector<T*> found;
        for (Widget* w : parent->widgets)
            if (auto* t = dynamic_cast<T*>(w))
                found.push_back(t);
        return found;
    }
};

TEST_F(PuzzleSelectMenuTest, TheUnlockOpensButtonsUpToTheSetSizeAndIsKept)
{
    // The count of open buttons is the unlock limited to the five in the layout: 3 stays 3, 9 is
    // cut to 5, and 0 opens none.
    struct Case {
        int unlock;
        int open;
    };
    for (const Case& c : {Case{3, 3}, Case{9, 5}, Case{0, 0}}) {
        SCOPED_TRACE(c.unlock);
        Progress(0, 0).unlock = c.unlock;
        PuzzleSelectMenu* menu = OpenSelect(0, 0);
        EXPECT_EQ(menu->openPuzzles, c.open);
        EXPECT_EQ(Progress(0, 0).unlock, c.unlock); // a profile made with more puzzles keeps them
        // The loop below indexes five entries, so a wrong count has to end the test here.
        ASSERT_EQ(menu->entries.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const PuzzleSelectMenu::Entry& e = menu->entries[i];
            EXPECT_EQ(e.button->x, 20 + 70 * i);
            EXPECT_EQ(e.button->y, 200);
            EXPECT_EQ(e.button->disabled != 0, i >= c.open);
            // Exactly the open puzzles have a preview; a locked one has a null pointer and skips
            // the checks after this.
            ASSERT_EQ(e.preview != nullptr, i < c.open);
            if (!e.preview)
                continue;
            // Centred on the preview position, hidden until hovered.
            EXPECT_EQ(e.preview->x, 600 - 28);
            // Only x is centred: the preview is 56 pixels wide, so 600 - 28 = 572, while y 100 is
            // its top edge.
            EXPECT_EQ(e.preview->y, 100);
            EXPECT_FALSE(e.preview->visible);
            EXPECT_EQ(e.gridSize, 5);
        }
        menu->RemoveFromParent();
    }
}

TEST_F(PuzzleSelectMenuTest, UnsolvedPuzzlesFlashAQuestionSolvedOnesShowTheirIcon)
{
    // Two puzzles are open and only the second is solved, so one menu shows both kinds side by
    // side.
    Progress(0, 0).unlock = 2;
    Progress(0, 0).puzzles[1] = PuzzleProgress{true, 75};
    struct Case {
        int highlighted;
        float iconOpacity; // a new icon fades in from nothing
    };
    // Only highlighting the solved puzzle 1 makes its icon start at opacity 0. Puzzle 0 has no
    // icon to fade in, and 7 is past the last entry and acts like no highlight.
    for (const Case& c : {Case{-1, 1.0f}, Case{1, 0.0f}, Case{0, 1.0f}, Case{7, 1.0f}}) {
        SCOPED_TRACE(c.highlighted);
        PuzzleSelectMenu* menu = OpenSelect(0, 0, c.highlighted);
        const PuzzleSelectMenu::Entry& unsolved = menu->entries[0];
        EXPECT_EQ(unsolved.button->label, L"?");
        // The offsets 2 and 3 are the center-x and center-y of the script's "use" statement.
        EXPECT_EQ(unsolved.button->labelOffsetX, 2);
        EXPECT_EQ(unsolved.button->labelOffsetY, 3);
        // A counter of 0 means that the label flashes, and -1, as on the solved button below, that
        // it does not.
        EXPECT_EQ(unsolved.button->flashCounter, 0);
        // -1 stands for no best time, so it cannot be mistaken for a puzzle solved in 0 seconds.
        EXPECT_EQ(unsolved.bestTime, -1);
        EXPECT_TRUE(unsolved.name.empty());
        EXPECT_TRUE(unsolved.preview->art.empty());
        EXPECT_TRUE(ChildrenOf<PuzzleIcon>(unsolved.button).empty());

        const PuzzleSelectMenu::Entry& solved = menu->entries[1];
        EXPECT_TRUE(solved.button->label.empty());
        EXPECT_EQ(solved.button->flashCounter, -1);
        EXPECT_EQ(solved.bestTime, 75);
        EXPECT_EQ(solved.name, L"pic1");
        EXPECT_EQ(solved.preview->art.size(), 5u);
        // The icon is a child of its button, so its position is relative to it. The button's
        // middle (30, 20) plus the offsets (2, 3) gives (32, 23), and taking off half the icon, 23
        // each way, gives (9, 0).
        const std::vector<PuzzleIcon*> icons = ChildrenOf<PuzzleIcon>(solved.button);
        ASSERT_EQ(icons.size(), 1u);
        // Centred on the button's middle moved by the label offsets: (32, 23).
        EXPECT_EQ(icons[0]->x, 32 - 23);
        EXPECT_EQ(icons[0]->y, 23 - 23);
        EXPECT_EQ(icons[0]->opacity, c.iconOpacity);
        menu->RemoveFromParent();
    }
}

TEST_F(PuzzleSelectMenuTest, HoveringShowsOnePreviewAtATime)
{
    Progress(0, 0).unlock = 3;
    PuzzleSelectMenu* menu = OpenSelect(0, 0);
    // Moves the mouse to a point 5 pixels inside the button's corner, so the widget manager
    // decides which button is entered.
    auto hover = [&](int i) {
        Widget* b = menu->entries[i].button;
        app->widgetManager->MouseMove(static_cast<int>(b->x) + 5, static_cast<int>(b->y) + 5);
    };
    // Collects every visible preview, so one that failed to hide shows up as an extra index.
    auto shown = [&] {
        std::vector<int> visible;
        for (size_t i = 0; i < menu->entries.size(); ++i)
            if (menu->entries[i].preview && menu->entries[i].preview->visible)
                visible.push_back(static_cast<int>(i));
        return visible;
    };
    EXPECT_EQ(menu->hovered, -1);
    hover(0);
    EXPECT_EQ(shown(), std::vector<int>{0});
    hover(2);
    EXPECT_EQ(shown(), std::vector<int>{2});
    EXPECT_EQ(menu->hovered, 2);
    // A locked puzzle has no preview: the last one stays.
    hover(4);
    EXPECT_EQ(shown(), std::vector<int>{2});
    // The direct call reaches the handler whether or not the widget manager reports entering a
    // locked button, so the menu's own handling of a missing preview is covered.
    menu->OnButtonEnter(menu->entries[4].button->serial);
    EXPECT_EQ(menu->hovered, 2);
}

TEST_F(PuzzleSelectMenuTest, TheHoveredPreviewIsLabelledOnTopWithTimeAndNameOnlyWhenSolved)
{
    Progress(0, 0).unlock = 2;
    Progress(0, 0).puzzles[1] = PuzzleProgress{true, 75};
    PuzzleSelectMenu* menu = OpenSelect(0, 0);
    Image screen(false);
    screen.Create(800, 600);
    app->widgetManager->screenImage = &screen;
    // The preview is 56 x 56 at (572, 100); "small" is 10 pixels a character, "medium_outline" 11.
    struct Case {
        int hovered;
        std::vector<std::string> texts; // "text x,y", "small" first
    };
    // The title starts at the preview's left edge, 572, and the size ends at its right edge: 628 -
    // 3 * 10 = 598. Time and name are centred on 600: "1:15" in "small" starts at 600 - 20 = 580,
    // "pic1" in "medium_outline" at 600 - 22 = 578. Set 0 and puzzle 0 are written as 1-A.
    const Case cases[] = {
        {0, {"Puzzle 1-A 572,92", "5x5 598,92"}},
        {1, {"Puzzle 1-B 572,92", "5x5 598,92", "1:15 580,200", "pic1 578,180"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hovered);
        menu->OnButtonEnter(menu->entries[c.hovered].button->serial);
        // The fonts record everything drawn with them, so the records are emptied to leave only
        // the coming frame.
        fonts[L"small"]->drawn.clear();
        fonts[L"medium_outline"]->drawn.clear();
        // Marked dirty so that the frame is drawn even if nothing else asked for it.
        app->widgetManager->dirty = 1;
        ASSERT_TRUE(app->widgetManager->DrawFrame());
        std::vector<std::string> texts;
        for (const wchar_t* name : {L"small", L"medium_outline"})
            for (const auto& d : fonts[name]->drawn) {
                texts.push_back(WStringToString(d.text) + " " + std::to_string(d.x) + "," + std::to_string(d.y));
                EXPECT_EQ(d.colour, gColorWhite);
            }
        EXPECT_EQ(texts, c.texts);
    }
    // The image is local to this test, so the widget manager must not keep a pointer to it.
    app->widgetManager->screenImage = nullptr;
}

TEST_F(PuzzleSelectMenuTest, FlashingSwitchesTheLabelFontsEveryPeriod)
{
    // The fonts tell themselves apart by their width: button 5, button_over 6, button2 7,
    // button2_over 8.
    auto widths = [](PuzzleSelectButton& b) {
        // The normal and the hover font change together: "5/6" is the pair button and button_over,
        // "7/8" the pair button2 and button2_over.
        return std::to_string(b.stateFonts[0]->StringWidth(L"x")) + "/" +
               std::to_string(b.stateFonts[1]->StringWidth(L"x"));
    };
    struct Case {
        int period;
        int updates;
        const char* fonts;
    };
    // The second pair is in use while updates / period, rounded down, is odd: 19 / 20 is 0, 20 /
    // 20 and 39 / 20 are 1, 40 / 20 is 2, and 60 / 20 is 3.
    const Case cases[] = {
        {20, 19, "5/6"}, {20, 20, "7/8"}, {20, 39, "7/8"}, {20, 40, "5/6"}, {20, 60, "7/8"},
        // A period of 0 counts as 1: the fonts switch every update.
        {0, 1, "7/8"}, {0, 2, "5/6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + " " + std::to_string(c.updates));
        gIntConstants.Set(L"puzzle_select_button_flash_speed", c.period);
        PuzzleSelectButton button(10, 20, L"PuzzleButton");
        EXPECT_EQ(button.x, 10);
        EXPECT_EQ(button.width, 60);
        // Setting the counter to 0 by hand turns the flashing on, as the menu does for an unsolved
        // puzzle.
        button.flashCounter = 0;
        for (int i = 0; i < c.updates; ++i)
            button.UpdateUnpaused();
        EXPECT_EQ(widths(button), c.fonts);
    }
    PuzzleSelectButton still(10, 20, L"PuzzleButton");
    for (int i = 0; i < 20; ++i)
        still.UpdateUnpaused();
    EXPECT_EQ(widths(still), "5/6");

    // On the screen the toolkit's updates drive it.
    gIntConstants.Set(L"puzzle_select_button_flash_speed", 20);
    PuzzleSelectMenu* menu = OpenSelect(0, 0);
    // Twenty ticks are one whole period, just enough for the first switch on the unsolved puzzle.
    Tick(20);
    EXPECT_EQ(widths(*menu->entries[0].button), "7/8");
}

TEST_F(PuzzleSelectMenuTest, TheFirstVisitSavesOnceAndPlaysTheIntroduction)
{
    SetScript(L"coast_intro", {Statement(L"persist")});
    // Takes back the mark from SetUp, so this opening counts as the first visit.
    Progress(0, 1).introduced = false;
    Progress(0, 1).unlock = 1;
    // The file must be absent at the start, or finding it later would not prove that opening the
    // menu saved it.
    ASSERT_FALSE(std::filesystem::exists(ProfilesPath()));

    PuzzleSelectMenu* first = OpenSelect(0, 1);
    EXPECT_TRUE(Progress(0, 1).introduced);
    // The visit is saved on opening already, not when the menu is left.
    EXPECT_TRUE(std::filesystem::exists(ProfilesPath()));
    const std::vector<IntroAnimation*> intros = ChildrenOf<IntroAnimation>(first);
    ASSERT_EQ(intros.size(), 1u);
    EXPECT_EQ(intros[0]->definition->name, L"coast_intro");
    first->RemoveFromParent();

    // With the file gone, a second save would show as a new file.
    std::filesystem::remove(ProfilesPath());
    PuzzleSelectMenu* second = OpenSelect(0, 1);
    EXPECT_FALSE(std::filesystem::exists(ProfilesPath()));
    EXPECT_TRUE(ChildrenOf<IntroAnimation>(second).empty());
    // The music fades in at each of the two openings, with or without the introduction.
    EXPECT_EQ(music->fadedIn, (std::vector<int>{kMusicTrack, kMusicTrack}));
}

TEST_F(PuzzleSelectMenuTest, EarlyPuzzlesGoThroughTheIntroWhileTipsAreOn)
{
    gIntConstants.Set(L"max_intro_set", 1);
    gIntConstants.Set(L"max_intro_puzzle", 3);
    // All five puzzles are open in both main sets, so that none of the clicked buttons is locked.
    Progress(0, 0).unlock = Progress(0, 1).unlock = 5;
    Progress(1, 0).unlock = 1;
    struct Case {
        int mode, set, puzzle;
        bool tipsOff;
        const char* opened;
    };
    // In a set below max_intro_set the puzzle limit does not count, so puzzle 4 of set 0 still
    // gets the intro. In set 1 itself puzzle 2 is below the limit of 3 and puzzle 3 is not. With
    // tips off, or in mode 1, even puzzle 0 goes straight to the play screen.
    const Case cases[] = {
        {0, 0, 4, false, "level intro 0 0 4"}, {0, 1, 2, false, "level intro 0 1 2"},
        {0, 1, 3, false, "play puzzle 0 1 3"}, {0, 0, 0, true, "play puzzle 0 0 0"},
        {1, 0, 0, false, "play puzzle 1 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + (c.tipsOff ? " tips off" : ""));
        gCurrentProfileState->disableTips = c.tipsOff;
        // The list of opened screens grows over the cases, so it is emptied before each one.
        opened.clear();
        PuzzleSelectMenu* menu = OpenSelect(c.mode, c.set);
        Click(menu->entries[c.puzzle].button);
        EXPECT_EQ(opened, std::vector<std::string>{c.opened});
        EXPECT_FALSE(IsOpen(menu));
    }
}

TEST_F(PuzzleSelectMenuTest, TheMapButtonIsLockedOnlyInTheFirstSetBeforeTheSecondOpens)
{
    struct Case {
        const char* name;
        int mainSets; // in gSets
        int secondUnlock;
        int set;
        bool disabled;
    };
    const Case cases[] = {
        {"second set locked", 2, 0, 0, true},
        {"second set open", 2, 1, 0, false},
        {"in the second set", 2, 0, 1, false},
        // The second set is read only when it exists.
        {"a single main set", 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cutting the list to one set throws the second away, and a later resize would bring back
        // only an empty one. The case with a single main set therefore has to stay last.
        gSets[0].resize(static_cast<size_t>(c.mainSets));
        Progress(0, 1).unlock = c.secondUnlock;
        PuzzleSelectMenu* menu = OpenSelect(0, c.set);
        ASSERT_NE(menu->mapButton, nullptr);
        // Centred on (700, 500).
        EXPECT_EQ(menu->mapButton->x, 675);
        // The button is 50 x 30, so centring takes 25 from x and 15 from y: (675, 485).
        EXPECT_EQ(menu->mapButton->y, 485);
        EXPECT_TRUE(menu->mapButton->label.empty());
        EXPECT_TRUE(menu->mapButton->pixelHitTest);
        EXPECT_EQ(menu->mapButton->disabled != 0, c.disabled);
        menu->RemoveFromParent();
    }

    // In mode 1 the same script statement makes a button to the set list instead of the map. It
    // carries a label and is open although no second set was unlocked.
    PuzzleSelectMenu* extra = OpenSelect(1, 0);
    ASSERT_NE(extra->mapButton, nullptr);
    EXPECT_EQ(extra->mapButton->label, L"L-puzzle_select_set");
    EXPECT_FALSE(extra->mapButton->disabled);
    ASSERT_NE(extra->quitButton, nullptr);
    EXPECT_EQ(extra->quitButton->label, L"L-puzzle_select_quit");
}

TEST_F(PuzzleSelectMenuTest, TheMapOpensThroughTheBookOverTheSelection)
{
    // The map waits for the script's signal, which comes after a pause of 5, so the click alone
    // opens nothing yet.
    SetScript(L"open_map_book", {Statement(L"pause", {{L"time", L"5"}}),
                                 Statement(L"signal", {{L"message", L"show-map"}}), Statement(L"persist")});
    // Without this the second set would be locked, and the map button of the first set with it.
    Progress(0, 1).unlock = 1;
    PuzzleSelectMenu* menu = OpenSelect(0, 0);
    ButtonWidget* mapButton = menu->mapButton;
    Click(mapButton);
    // The button hides and the book takes over its exact place, so the two are not seen together.
    EXPECT_FALSE(mapButton->visible);
    const std::vector<AnimationWidget*> books = ChildrenOf<AnimationWidget>(menu);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->definition->name, L"open_map_book");
    EXPECT_EQ(books[0]->x, mapButton->x);
    EXPECT_EQ(books[0]->y, mapButton->y);
    EXPECT_TRUE(opened.empty());

    // Six ticks outlast the pause of 5 and let the signal through.
    Tick(6);
    EXPECT_EQ(opened, std::vector<std::string>{"map plain"});
    // The map is given the button it came from, although that button is hidden by now.
    EXPECT_EQ(mapSource, mapButton);
    // It stays below the map, which closes it when it leaves for another screen.
    EXPECT_TRUE(IsOpen(menu));
}

TEST_F(PuzzleSelectMenuTest, TheSetListAndTheMainMenuReplaceTheSelection)
{
    struct Case {
        int mode;
        bool quit;
        const char* opened;
    };
    // The map button leads to the set list in mode 1, while quit leads to the main menu in both
    // modes.
    for (const Case& c :
         {Case{1, false, "select set 1"}, Case{1, true, "board main menu"}, Case{0, true, "board main menu"}}) {
        SCOPED_TRACE(c.opened);
        opened.clear();
        PuzzleSelectMenu* menu = OpenSelect(c.mode, 0);
        Click(c.quit ? menu->quitButton : menu->mapButton);
        EXPECT_EQ(opened, std::vector<std::string>{c.opened});
        EXPECT_FALSE(IsOpen(menu));
    }
}

TEST_F(PuzzleSelectMenuTest, ASetTheModeDoesNotHaveRunsTheDefaultScriptWithEveryPuzzleLocked)
{
    // Removed first, so that its absence at the end shows that opening this menu saved nothing.
    std::filesystem::remove(ProfilesPath());
    PuzzleSelectMenu* menu = OpenSelect(0, 5);
    EXPECT_EQ(menu->definition->name, L"default_select");
    // Without a set there is no progress to point to, so code using this pointer has to allow for
    // null. The buttons are still laid out by the default script.
    EXPECT_EQ(menu->progress, nullptr);
    ASSERT_EQ(menu->entries.size(), 5u);
    for (const PuzzleSelectMenu::Entry& e : menu->entries) {
        EXPECT_TRUE(e.button->disabled);
        EXPECT_EQ(e.preview, nullptr);
    }
    EXPECT_TRUE(ChildrenOf<IntroAnimation>(menu).empty());
    EXPECT_FALSE(std::filesystem::exists(ProfilesPath()));
    // The script is chosen in the constructor: this menu is never opened, yet it already has the
    // first set's own script.
    EXPECT_EQ(PuzzleSelectMenu(0, 0, -1).definition->name, L"meadow_select");
}

} // namespace

namespace {

// The selection of the first set on the bundled pictures and fonts, laid out by a fixture
// script as the set's own script would.
using PuzzleSelectMenuContentTest = gametest::BundledContentTest<SelectTestApp>;

TEST_F(PuzzleSelectMenuContentTest, HoveringASolvedPuzzleShowsItsPreviewAndTexts)
{
    std::vector<AnimationStatement> layout = {
        Statement(L"use", {{L"button", L"PuzzleButton"}, {L"center-x", L"0"}, {L"center-y", L"-4"}}),
        Statement(L"puzzle-pos", {{L"x", L"620"}, {L"y", L"150"}})};
    // Six buttons in three columns and two rows: i = 4 gives column 1 and row 1, so x is 60 + 130
    // = 190 and y is 150 + 120 = 270.
    for (int i = 0; i < 6; ++i)
        layout.push_back(Statement(L"add-button", {{L"x", std::to_wstring(60 + 130 * (i % 3))},
                                                   {L"y", std::to_wstring(150 + 120 * (i / 3))}}));
    layout.push_back(Statement(L"map-button", {{L"x", L"620"}, {L"y", L"470"}}));
    layout.push_back(Statement(L"quit-button", {{L"x", L"200"}, {L"y", L"520"}}));
    layout.push_back(Statement(L"persist"));
    // The script has to be stored before the menu is made, since the menu picks it up while being
    // constructed.
    SetScript(L"meadow_select", layout);
    SetProgress& progress = gCurrentProfileState->progress[0][0];
    // Keeps the introduction from playing over the frames that are compared.
    progress.introduced = true;
    progress.unlock = 3;
    // Only a solved puzzle shows a time and a name, which the check below the preview relies on.
    progress.puzzles[1] = PuzzleProgress{true, 75};

    auto* menu = new PuzzleSelectMenu(0, 0, -1);
    Menu::Open(menu);
    Unpause();
    menu->SetActive(true);
    ASSERT_EQ(menu->entries.size(), 6u);
    // The frame before hovering is the reference for the comparisons below.
    const std::vector<uint32_t> plain = Frame();

    ButtonWidget* solved = menu->entries[1].button;
    app->widgetManager->MouseMove(static_cast<int>(solved->x) + solved->width / 2,
                                  static_cast<int>(solved->y) + solved->height / 2);
    const std::vector<uint32_t> hovered = Frame();
    WritePictureIfAsked(hovered);
    const Widget* preview = menu->entries[1].preview;
    ASSERT_TRUE(preview->visible);
    // The regions compared next do not overlap: the one above ends 2 pixels before the preview and
    // the one below starts 4 pixels after it. A change in the picture therefore cannot pass for a
    // label.
    const int px = static_cast<int>(preview->x), py = static_cast<int>(preview->y);
    EXPECT_TRUE(Differs(plain, hovered, px, py, preview->width, preview->height));
    // The label above it, the time and name below it.
    EXPECT_TRUE(Differs(plain, hovered, px, py - 30, preview->width, 28));
    EXPECT_TRUE(Differs(plain, hovered, px, py + preview->height + 4, preview->width, 50));
    // The other buttons are as they were.
    const Widget* other = menu->entries[2].button;
    EXPECT_FALSE(Differs(plain, hovered, static_cast<int>(other->x), static_cast<int>(other->y), other->width,
                         other->height));
}

} // namespace
