// The result panels over fixture content: the texts their scripts show, the script of the
// level-complete panel, the solved picture as the object "art", the two buttons and where they
// lead, and the real screens installed in the screens' table.
#include "game/menus/LevelCompleteMenu.h"
#include "game/menus/LevelFailMenu.h"
#include "game/menus/LevelIntroMenu.h"
#include "game/menus/PuzzleSelectMenu.h"

#include "engine/widgets/DynamicWidget.h"
#include "game/grids/PlayArtGrid.h"
#include "graphics/Graphics.h"
#include "tests/game/menus/SelectMenusFixture.h"
#include "widgets/ButtonWidget.h"

using namespace selecttest;

namespace {

// Notes where it is drawn (pixels need a device; the reveal's own drawing is tested with it).
class RecordingArt : public PlayArtGrid {
public:
    explicit RecordingArt(const PuzzleRecord& record) : PlayArtGrid(record, nullptr) {}
    // The base drawing is not called. Each call adds one entry, so the list gives the number of
    // draws as well as their targets.
    void Draw(Graphics* g) override { drawnInto.push_back(g->destination); }
    std::vector<ImageInterface*> drawnInto;
};

// The tests work in two ways: some build a panel on the stack and read the variables and script
// that its constructor chose, others open it over a play screen, click a button and compare what
// was asked of the screens' table. Texts, names, constants and scripts are therefore in place
// before any panel is made.
class LevelResultMenusTest : public SelectMenusTest {
protected:
    void SetUp() override
    {
        SelectMenusTest::SetUp();
        gLocalizedTexts.Set(L"complete_puzzle_id", L"Puzzle %s");
        // Takes minutes and then seconds padded to two digits, so 125 seconds read "2:05" and 59
        // read "0:59".
        gLocalizedTexts.Set(L"complete_time", L"Time: %d:%02d");
        gLocalizedTexts.Set(L"complete_mistakes", L"Mistakes: %d");
        gLocalizedTexts.Set(L"complete_hints", L"Hints: %d");
        gLocalizedTexts.Set(L"difficulty0", L"A first step");
        gLocalizedTexts.Set(L"difficulty2", L"A pleasant walk");
        // Two names cover puzzles 0 and 1 of the first set; puzzle 2 is past their end.
        gPuzzleNames[L"meadow"] = SetNames{L"meadow", {L"Apple", L"House"}};
        // With 3, puzzles 0 to 2 of the first main set use the "first" panel and puzzle 3 is the
        // first with the ordinary one.
        gIntConstants.Set(L"puzzles_with_journal", 3);
        // The panels take up the ids "ok" and "quit" as their own buttons; "share" is a button
        // they do not know.
        const std::vector<AnimationStatement> panel = {
            Statement(L"add-button", {{L"text", L"complete_continue"}, {L"x", L"300"}, {L"y", L"500"}, {L"id", L"ok"}}),
            Statement(L"add-button", {{L"text", L"complete_main_menu"}, {L"x", L"500"}, {L"y", L"500"}, {L"id", L"quit"}}),
            Statement(L"add-button", {{L"text", L"complete_continue"}, {L"x", L"400"}, {L"y", L"400"}, {L"id", L"share"}}),
            Statement(L"persist")};
        // All four scripts are the same panel, so the buttons are there whichever script a menu
        // chooses.
        for (const wchar_t* name : {L"level_complete", L"level_complete_first", L"level_complete_extra", L"level_fail"})
            SetScript(name, panel);
    }

    // The panel over a play screen, as the play screen opens it.
    template <typename Panel> Panel* OpenOverPlay(Panel* panel)
    {
        // Opened before the panel, so that it lies below it, and kept for checking that it closes
        // together with the panel.
        playScreen = new FakeScreen("play screen");
        Menu::Open(playScreen);
        Menu::Open(panel);
        return panel;
    }

    // Null until OpenOverPlay has run.
    FakeScreen* playScreen = nullptr;
};

TEST_F(LevelResultMenusTest, TheScriptsGetThePuzzlesTexts)
{
    struct Case {
        int puzzle, seconds;
        std::map<std::wstring, std::wstring> variables;
    };
    const Case cases[] = {
        {0, 125,
         {{L"puzzle_name", L"pic0"}, {L"puzzle_id", L"Puzzle 1-A"}, {L"puzzle_difficulty", L"A first step"},
          {L"puzzle_dim", L"5x5"}, {L"puzzle_time", L"Time: 2:05"}, {L"puzzle_mistakes", L"Mistakes: 3"},
          {L"puzzle_hints", L"Hints: 4"}, {L"puzzle_info", L"Apple"}}},
        // Past the end of the set's names the shown name is empty.
        {2, 59, {{L"puzzle_name", L"pic2"}, {L"puzzle_difficulty", L"A pleasant walk"}, {L"puzzle_time", L"Time: 0:59"},
                 {L"puzzle_info", L""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puzzle);
        // Both panels get the same puzzle, time, 3 mistakes and 4 hints, so one table of expected
        // texts serves the two.
        LevelCompleteMenu complete(0, 0, c.puzzle, c.seconds, 3, 4, nullptr, false, false);
        LevelFailMenu fail(0, 0, c.puzzle, c.seconds, 3, 4);
        for (const auto& [name, value] : c.variables) {
            SCOPED_TRACE(WStringToString(name));
            EXPECT_EQ(complete.variables[name], value);
            // The name from gPuzzleNames is given to the script of the completed panel, not to
            // that of the failed one.
            if (name != L"puzzle_info") {
                EXPECT_EQ(fail.variables[name], value);
            }
        }
        // Counted rather than indexed, since indexing would create the entry; for the same reason
        // the loop above does not read it from this panel.
        EXPECT_EQ(fail.variables.count(L"puzzle_info"), 0u);
        EXPECT_EQ(fail.definition->name, L"level_fail");
    }
}

TEST_F(LevelResultMenusTest, TheJournalsPuzzlesHaveTheirOwnPanel)
{
    struct Case {
        int mode, set, puzzle;
        const wchar_t* script;
    };
    // Puzzles 2 and 3 lie on the two sides of the constant. Puzzle 0 of set 1 shows that a low
    // number is not enough outside the first set, and the mode 1 cases that extra sets have one
    // panel of their own, even for set 0 and puzzle 0.
    const Case cases[] = {
        {0, 0, 2, L"level_complete_first"}, {0, 0, 3, L"level_complete"}, {0, 1, 0, L"level_complete"},
        {1, 0, 0, L"level_complete_extra"}, {1, 1, 0, L"level_complete_extra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.script) + " " + std::to_string(c.puzzle));
        EXPECT_EQ(LevelCompleteMenu::ScriptFor(c.mode, c.set, c.puzzle), c.script);
        // The constructor has to arrive at the same script as ScriptFor.
        LevelCompleteMenu menu(c.mode, c.set, c.puzzle, 1, 0, 0, nullptr, false, false);
        EXPECT_EQ(menu.definition->name, c.script);
    }
}

TEST_F(LevelResultMenusTest, TheSolvedPictureIsTheScriptObjectArt)
{
    RecordingArt art(gPuzzles[0][0][0]);
    // Moved away from the origin, so that the object's position below can only match if it was
    // taken from the grid.
    art.Move(120, 80);
    ASSERT_EQ(art.width, 150); // five cells of 30
    ASSERT_EQ(art.height, 150);
    auto* menu = OpenOverPlay(new LevelCompleteMenu(0, 0, 0, 10, 0, 0, &art, true, false));
    DynamicWidget* shown = menu->FindObjectByName(L"art");
    // Being found by name is what lets script statements address the picture.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parent, menu);
    EXPECT_EQ(shown->x, 120);
    EXPECT_EQ(shown->y, 80);
    EXPECT_EQ(shown->opacity, 1.0f);
    // The object frees the picture, so the picture has to be one made for it.
    EXPECT_TRUE(shown->ownsImage);
    ASSERT_NE(shown->image, nullptr);
    EXPECT_EQ(shown->image->width, 150);
    EXPECT_EQ(shown->image->height, 150);
    // One entry means one draw, straight into the object's image. The recorded pointers are of the
    // interface type, hence the cast.
    EXPECT_EQ(art.drawnInto, std::vector<ImageInterface*>{static_cast<ImageInterface*>(shown->image)});
}

TEST_F(LevelResultMenusTest, OnlyTheOkAndQuitButtonsCloseThePanelAndThePlayScreen)
{
    LevelFailMenu* panel = OpenOverPlay(new LevelFailMenu(0, 1, 2, 30, 5, 0));
    ASSERT_NE(panel->okButton, nullptr);
    ASSERT_NE(panel->quitButton, nullptr);
    // The script names a text key and the label shows its text; the fixture's texts are the key
    // after "L-".
    EXPECT_EQ(panel->okButton->label, L"L-complete_continue");
    EXPECT_EQ(panel->quitButton->label, L"L-complete_main_menu");
    // The script's x is the middle of the button, not its left edge.
    EXPECT_EQ(panel->quitButton->x + panel->quitButton->width / 2, 500);

    // The third button has an id of no meaning: its click would otherwise close everything.
    std::vector<ButtonWidget*> buttons;
    // Collected in the order of the panel's children; the test counts on this being the script's
    // order, which makes index 2 the "share" button.
    for (Widget* w : panel->widgets)
        if (auto* b = dynamic_cast<ButtonWidget*>(w))
            buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 3u);
    Click(buttons[2]);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(IsOpen(panel));
    EXPECT_TRUE(IsOpen(playScreen));

    // On the failed panel "ok" means another try, so the same mode, set and puzzle are asked for
    // again.
    Click(panel->okButton);
    EXPECT_EQ(opened, std::vector<std::string>{"play puzzle 0 1 2"});
    EXPECT_FALSE(IsOpen(panel));
    EXPECT_FALSE(IsOpen(playScreen));
    // A fresh play screen, the only menu left.
    ASSERT_EQ(app->menuStack.size(), 1u);
    EXPECT_NE(app->menuStack.back(), playScreen);
}

TEST_F(LevelResultMenusTest, EachPanelLeadsOnToItsNextScreen)
{
    struct Case {
        const char* name;
        bool fail;
        int mode, set, puzzle;
        bool first, finished, quit;
        const char* opened;
    };
    // The last number of "puzzle select" is the puzzle to highlight, -1 for none. A finished set
    // wins over a first completion: it leads to the finished screen or to the next extra set, not
    // back to the solved puzzle. Quitting wins over a first completion too, and goes to the main
    // menu from the completed panel but to the puzzle selection from the failed one.
    const Case cases[] = {
        {"finished main set", false, 0, 1, 4, true, true, false, "finished set 0 1"},
        {"finished extra set", false, 1, 0, 0, true, true, false, "puzzle select 1 1 -1"},
        // No extra set after the last: its own selection.
        {"finished last extra set", false, 1, 1, 0, true, true, false, "puzzle select 1 1 0"},
        {"first completion", false, 0, 0, 2, true, false, false, "puzzle select 0 0 2"},
        {"solved again", false, 0, 0, 2, false, false, false, "puzzle select 0 0 -1"},
        {"complete, quit", false, 0, 0, 2, true, false, true, "board main menu"},
        {"fail, retry", true, 0, 1, 3, false, false, false, "play puzzle 0 1 3"},
        {"fail, quit", true, 1, 0, 0, false, false, true, "puzzle select 1 0 -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list outlives the loop's turn, so the last case's entry has to go.
        opened.clear();
        // The two branches have different pointer types; casting one to the common base lets the
        // other convert to it.
        LevelStatusMenu* panel = c.fail ? static_cast<LevelStatusMenu*>(new LevelFailMenu(c.mode, c.set, c.puzzle, 1, 0, 0))
                                        : new LevelCompleteMenu(c.mode, c.set, c.puzzle, 1, 0, 0, nullptr, c.first,
                                                                c.finished);
        OpenOverPlay(panel);
        Click(c.quit ? panel->quitButton : panel->okButton);
        EXPECT_EQ(opened, std::vector<std::string>{c.opened});
        EXPECT_FALSE(IsOpen(panel));
        EXPECT_FALSE(IsOpen(playScreen));
        // Clears away the screen this case led to, so the next one starts with no menus. Marking
        // comes first, because the second call closes what is marked.
        app->MarkAllMenusForClosing();
        app->CloseMarkedMenus();
    }
}

TEST_F(LevelResultMenusTest, TheGameInstallsTheseScreens)
{
    // Has to come before the makers are called, as the fixture has put fakes in the table.
    InstallGameScreens();
    // The menu is never opened, so the test owns it and frees it.
    std::unique_ptr<Menu> select(gGameScreens.puzzleSelect(0, 1, 2));
    // The fakes are of another class, so a successful cast shows that the real screen was made.
    auto* s = dynamic_cast<PuzzleSelectMenu*>(select.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->set, 1);
    EXPECT_EQ(s->highlighted, 2);
    std::unique_ptr<Menu> intro(gGameScreens.levelIntro(0, 1, 3));
    auto* i = dynamic_cast<LevelIntroMenu*>(intro.get());
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->puzzle, 3);
    // Mode 0, set 1 and puzzle 4, solved in 125 seconds with 2 mistakes; the checks below find
    // these values again in both panels.
    const LevelResult result{0, 1, 4, 125, 2, 1};
    // No picture is passed, and the two flags say first completion but set not finished.
    std::unique_ptr<Menu> complete(gGameScreens.levelComplete(result, nullptr, true, false));
    auto* c = dynamic_cast<LevelCompleteMenu*>(complete.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->puzzle, 4);
    EXPECT_TRUE(c->firstCompletion);
    EXPECT_EQ(c->variables[L"puzzle_time"], L"Time: 2:05");
    std::unique_ptr<Menu> fail(gGameScreens.levelFail(result));
    auto* f = dynamic_cast<LevelFailMenu*>(fail.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->retryPuzzle, 4);
    EXPECT_EQ(f->variables[L"puzzle_mistakes"], L"Mistakes: 2");
}

} // namespace
