// The finished-set screen: its script's commands (the puzzle buttons with their icons, the map
// button, the book), the map that the book leads to, and the credits when the script ends.
#include "game/menus/FinishedSetMenu.h"

#include "game/grids/PuzzleIcon.h"
#include "game/menus/MapMenu.h"
#include "tests/game/menus/FrontMenusFixture.h"

using namespace menustest;

namespace {

// Each test writes a small script under the name the screen will look up, opens the screen and
// reads back its widgets, its variables and the log. The script has to be set first, because the
// constructor already picks its definition. The fake screens note in the log what they are asked
// for, so an empty log means that the finished screen has not led anywhere yet.
class FinishedSetMenuTest : public FrontMenusTest {
protected:
    void SetUp() override
    {
        FrontMenusTest::SetUp();
        // A short script for the book: after two ticks it is still pausing, after four it has sent
        // "show-map". The tests below count their ticks by this pause of 3.
        SetScript(L"open_map_book", {Statement(L"pause", {{L"time", L"3"}}),
                                     Statement(L"signal", {{L"message", L"show-map"}}), Statement(L"persist")});
    }

    // "use", three "add-button"s for a set of two puzzles, "map-button", then what follows.
    static std::vector<AnimationStatement> Layout(std::vector<AnimationStatement> then)
    {
        // The buttons stand 100 apart, so button n is at x = 10 + 100 * (n - 1). The third goes
        // beyond kPuzzlesPerSet, which is 2.
        std::vector<AnimationStatement> statements = {
            Statement(L"use", {{L"button", L"PuzzleButton"}, {L"center-x", L"2"}, {L"center-y", L"-3"}}),
            Statement(L"add-button", {{L"x", L"10"}, {L"y", L"20"}}),
            Statement(L"add-button", {{L"x", L"110"}, {L"y", L"20"}}),
            Statement(L"add-button", {{L"x", L"210"}, {L"y", L"20"}}),
            Statement(L"map-button", {{L"x", L"400"}, {L"y", L"300"}}),
        };
        // The tail decides how the test's script goes on: a long pause holds the page, a short one
        // lets it end, and "open-book" halts it.
        statements.insert(statements.end(), then.begin(), then.end());
        return statements;
    }
};

TEST_F(FinishedSetMenuTest, TheNextSetIsNamedForTheScript)
{
    struct Case {
        int set;
        const wchar_t* next; // null: no variable
    };
    // The fixture has six main sets, 0 to 5: set 0 is followed by "m1", set 4 by "m5", and set 5
    // is the last, with nothing after it.
    for (const Case& c : {Case{0, L"m1"}, Case{4, L"m5"}, Case{5, nullptr}}) {
        SCOPED_TRACE(c.set);
        const std::wstring script = L"m" + std::to_wstring(c.set) + L"_finished";
        SetScript(script, {Statement(L"pause", {{L"time", L"5"}})});
        // Never opened: the constructor alone chooses the script and fills the variables.
        FinishedSetMenu menu(0, c.set);
        EXPECT_EQ(menu.definition, &gAnimationDefinitions[script]);
        // Asked with count, because indexing would insert the missing name.
        EXPECT_EQ(menu.variables.count(L"next-set"), c.next ? 1u : 0u);
        if (c.next) {
            EXPECT_EQ(menu.variables[L"next-set"], c.next);
        }
    }
}

TEST_F(FinishedSetMenuTest, LaysOutThePuzzlesAndTheMapButtonButNoPuzzleTheSetLacks)
{
    // The pause of 50 keeps the script from ending during the checks; its end would close the
    // screen and bring the credits.
    SetScript(L"m0_finished", Layout({Statement(L"pause", {{L"time", L"50"}})}));
    FinishedSetMenu* menu = Open(new FinishedSetMenu(0, 0));
    EXPECT_EQ(menu->buttonImage, gImages[L"PuzzleButtonUp"]);
    // Three buttons are asked for but the set has two puzzles, so the count stops at 2.
    EXPECT_EQ(menu->buttonCount, 2);
    EXPECT_EQ(menu->variables[L"puzzles"], L"2");
    ASSERT_EQ(menu->icons.size(), 2u);
    // The object names count from 1, the icons vector from 0.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        DynamicWidget* button = menu->FindObjectByName(L"button" + std::to_wstring(n));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->image, gImages[L"PuzzleButtonUp"]);
        EXPECT_EQ(button->x, 10 + 100 * (n - 1));
        EXPECT_EQ(button->y, 20);
        EXPECT_FLOAT_EQ(button->opacity, 1.0f);
        auto* icon = dynamic_cast<PuzzleIcon*>(menu->FindObjectByName(L"p" + std::to_wstring(n)));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon, menu->icons[n - 1]);
        // Centred on the button's middle (80 x 30) moved by the centre offsets.
        EXPECT_EQ(icon->x + PuzzleIcon::kSide / 2, 10 + 100 * (n - 1) + 40 + 2);
        // Half of the height 30 is 15 and center-y is -3, so both icons are centred at y = 32.
        EXPECT_EQ(icon->y + PuzzleIcon::kSide / 2, 20 + 15 - 3);
        EXPECT_EQ(icon->zOrder, 1);
    }
    // The surplus statement leaves neither a button nor an icon behind.
    EXPECT_EQ(menu->FindObjectByName(L"button3"), nullptr);
    EXPECT_EQ(menu->FindObjectByName(L"p3"), nullptr);

    ButtonWidget* map = menu->mapButton;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->normalImage, gImages[L"MapButtonUp"]);
    EXPECT_TRUE(map->label.empty());
    // Here the script's x and y give the middle, while "add-button" above gives the corner. A
    // button of 80 by 30 would have its corner at 360, 285.
    EXPECT_EQ(map->x + map->width / 2, 400);
    EXPECT_EQ(map->y + map->height / 2, 300);
    EXPECT_EQ(map->mouseVisible, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(FinishedSetMenuTest, TheBookLeadsToTheMapWhichIntroducesTheNextCountry)
{
    // The pause of 1 after "open-book" makes the halt visible: if the script ran on, it would end
    // within the two ticks below and the log would hold "credits".
    SetScript(L"m0_finished", Layout({Statement(L"open-book"), Statement(L"pause", {{L"time", L"1"}})}));
    FinishedSetMenu* menu = Open(new FinishedSetMenu(0, 0));
    ButtonWidget* map = menu->mapButton;
    AnimationWidget* book = menu->book;
    // The book is there without a tick, so opening the screen has already run the script as far as
    // "open-book".
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->parent, menu);
    EXPECT_EQ(book->definition->name, L"open_map_book");
    // The book takes over the place of the map button, which is hidden in exchange.
    EXPECT_EQ(book->x, map->x);
    EXPECT_EQ(book->y, map->y);
    EXPECT_FALSE(map->visible);
    // The script halts at the book: it neither goes on nor ends while the book opens.
    Tick(2);
    ASSERT_NE(menu->CurrentStatement(), nullptr);
    EXPECT_EQ(menu->CurrentStatement()->command, L"open-book");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(IsOpen(menu));
}

TEST_F(FinishedSetMenuTest, ShowMapOpensTheMapFromTheMapButtonOverThisScreen)
{
    SetScript(L"m0_finished", Layout({Statement(L"open-book")}));
    FinishedSetMenu* menu = Open(new FinishedSetMenu(0, 0));
    ButtonWidget* mapButton = menu->mapButton;
    // Kept before the ticks, since the screen clears its own pointer when the map opens, while the
    // book lives on under another parent.
    AnimationWidget* book = menu->book;
    Tick(4);
    // Four ticks outlast the book's pause of 3, so its signal has arrived and the map was asked
    // for with its introduction.
    EXPECT_EQ(log, Log{"map introducing"});
    EXPECT_EQ(mapSource, mapButton);
    EXPECT_EQ(menu->book, nullptr);
    EXPECT_NE(book->parent, menu);
    // The map grows out of this page, which stays below it; its script's end is no way on.
    EXPECT_TRUE(IsOpen(menu));
    // A second map or the credits would add another entry to the log.
    Tick(10);
    EXPECT_EQ(log, Log{"map introducing"});
}

TEST_F(FinishedSetMenuTest, TheRealMapClosesTheFinishedScreenWhenItLeaves)
{
    SetScript(L"m0_finished", Layout({Statement(L"open-book")}));
    SetScript(L"introduce_map", {Statement(L"pause", {{L"time", L"3"}}),
                                 Statement(L"signal", {{L"message", L"done-introducing"}}), Statement(L"persist")});
    // The real map replaces the fake one; the other makers stay fakes.
    gGameScreens.map = [](Widget* source, bool introduce) { return new MapMenu(source, introduce); };
    // One entry for each of the six main sets, set before the map is built.
    SetUnlocks(0, {1, 1, 0, 0, 0, 0});
    Open(new FinishedSetMenu(0, 0));
    Tick(4);
    auto* map = OpenMenuOf<MapMenu>();
    ASSERT_NE(map, nullptr);
    EXPECT_NE(OpenMenuOf<FinishedSetMenu>(), nullptr);
    Tick(10); // the introduction is done
    // Sent after the introduction's pause of 3 has run out within the ten ticks.
    map->CustomRequest(L"back", L"", 0);
    EXPECT_EQ(OpenMenuOf<MapMenu>(), nullptr);
    EXPECT_EQ(OpenMenuOf<FinishedSetMenu>(), nullptr);
    app->RunQueuedDeletes();
}

TEST_F(FinishedSetMenuTest, TheCreditsFollowAScriptThatEnds)
{
    struct Case {
        const char* name;
        bool defined;
    };
    for (const Case& c : {Case{"script ends", true}, Case{"script missing", false}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        if (c.defined)
            SetScript(L"m1_finished", Layout({Statement(L"pause", {{L"time", L"3"}})}));
        else
            gAnimationDefinitions.Erase(L"m1_finished");
        FinishedSetMenu* menu = Open(new FinishedSetMenu(0, 1));
        // A missing script needs no ticks: opening the screen has already led to the credits.
        if (c.defined) {
            EXPECT_TRUE(log.empty());
            Tick(4);
        }
        EXPECT_EQ(log, Log{"credits"});
        EXPECT_FALSE(IsOpen(menu));
    }
}

TEST_F(FinishedSetMenuTest, TheCreditsAreAddedWithoutATransition)
{
    gGameScreens.credits = [this] {
        log.push_back("credits");
        auto* credits = new Menu(nullptr, false, false);
        credits->openWithTransition = true; // would be wrapped if opened the usual way
        return credits;
    };
    // This test sets no script for "m3_finished", so the credits come while the screen opens.
    Open(new FinishedSetMenu(0, 3));
    auto* credits = app->menuStack.empty() ? nullptr : app->menuStack.back();
    ASSERT_NE(credits, nullptr);
    // The menu on top of the stack is itself the dialog registered under its serial, not something
    // wrapped in a transition.
    EXPECT_EQ(app->GetDialog(credits->serial), credits);
    EXPECT_EQ(OpenMenuOf<FinishedSetMenu>(), nullptr);
}

} // namespace
