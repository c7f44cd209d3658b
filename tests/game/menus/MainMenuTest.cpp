// The main menu's requests and its extra-puzzles lock, and the credits' texts and their way back.
#include "game/menus/CreditsMenu.h"
#include "game/menus/MainMenu.h"

#include "engine/menus/ConfirmQuitMenu.h"
#include "game/menus/OptionsMenu.h"
#include "game/widgets/IntroAnimation.h"
#include "tests/game/menus/FrontMenusFixture.h"

using namespace menustest;

namespace {

using MainMenuTest = FrontMenusTest;

// Each case opens a fresh menu, sends one request and checks two results: what reached the log and
// whether the menu is still open. A request that leads to another screen logs it and closes the
// menu. Tips, the dialogs and an unknown action log nothing and leave the menu open.
TEST_F(MainMenuTest, EachRequestLeadsToItsScreen)
{
    SetScript(L"tips", {Statement(L"pause", {{L"time", L"50"}})});
    struct Case {
        const wchar_t* action;
        Log asked;
        bool staysOpen;
    };
    const Case cases[] = {
        {L"player-select-link", {"player select"}, false},
        {L"play", {"board selection"}, false},
        {L"extra-puzzles", {"select set 1"}, false},
        {L"credits", {"credits"}, false},
        {L"tips", {}, true},
        {L"options", {}, true},
        {L"quit", {}, true},
        {L"no-such-action", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.action));
        log.clear();
        MainMenu* menu = Open(new MainMenu());
        EXPECT_TRUE(menu->openWithTransition);
        menu->CustomRequest(c.action, L"", 0);
        EXPECT_EQ(log, c.asked);
        EXPECT_EQ(IsOpen(menu), c.staysOpen);
        // A menu that closed itself has already left the application. One that stayed open is
        // taken out here, so that it does not lie under the next case's menu.
        if (c.staysOpen)
            menu->RemoveFromParent();
        // The options and quit cases open a dialog beside the menu, which the removal above does
        // not cover. Marking comes first, because the second call closes what is marked.
        app->MarkAllMenusForClosing();
        app->CloseMarkedMenus();
    }
}

TEST_F(MainMenuTest, TipsPlayOverTheMenuAndDialogsOpenAboveIt)
{
    SetScript(L"tips", {Statement(L"pause", {{L"time", L"50"}})});
    MainMenu* menu = Open(new MainMenu());
    menu->CustomRequest(L"tips", L"", 0);
    bool tipsShown = false;
    // The tips are a direct child of the menu, found by type and then by the name of the script
    // they run.
    for (Widget* child : menu->widgets)
        if (auto* tips = dynamic_cast<IntroAnimation*>(child))
            tipsShown = tips->definition && tips->definition->name == L"tips";
    EXPECT_TRUE(tipsShown);

    menu->CustomRequest(L"options", L"", 0);
    auto* options = OpenMenuOf<OptionsMenu>();
    ASSERT_NE(options, nullptr);
    // The menu keeps running under its dialogs.
    EXPECT_FALSE(menu->IsPaused());
    // The options go before the quit request, so that the second pause check concerns the quit
    // dialog alone.
    options->RemoveFromParent();

    menu->CustomRequest(L"quit", L"", 0);
    EXPECT_NE(OpenMenuOf<ConfirmQuitMenu>(), nullptr);
    EXPECT_FALSE(menu->IsPaused());
}

TEST_F(MainMenuTest, ExtraPuzzlesAreLockedWithoutAnOpenFirstExtraSet)
{
    struct Case {
        const char* name;
        std::vector<int> extraUnlocks;
        const wchar_t* locked;
    };
    // Only the first extra set counts: {0, 3, 3} is locked although later sets have unlocks, {2,
    // 0, 0} is open, and an empty list counts as locked.
    for (const Case& c : {Case{"no extra sets", {}, L"1"}, Case{"first locked", {0, 3, 3}, L"1"},
                          Case{"first open", {2, 0, 0}, L"0"}}) {
        SCOPED_TRACE(c.name);
        SetUnlocks(1, c.extraUnlocks);
        // The menu is never opened: its constructor already fills the variable, so the unlocks
        // have to be set before this line.
        MainMenu menu;
        EXPECT_EQ(menu.variables[L"lock-extra-puzzles"], c.locked);
    }
    // The request itself does not look at the lock.
    SetUnlocks(1, {0, 0, 0});
    MainMenu* menu = Open(new MainMenu());
    menu->CustomRequest(L"extra-puzzles", L"", 0);
    EXPECT_EQ(log, Log{"select set 1"});
}

using CreditsMenuTest = FrontMenusTest;

TEST_F(CreditsMenuTest, ShowsThePlayTimeThroughItsFormatAndTheVersion)
{
    // Five minutes is a single digit on purpose: %02d must show it as 05 and %d as 5.
    state->playTime.hours = 1;
    state->playTime.minutes = 5;
    struct Case {
        const wchar_t* format;
        const wchar_t* shown;
    };
    for (const Case& c : {Case{L"%d h %02d min", L"1 h 05 min"}, Case{L"%d:%d", L"1:5"},
                          // A format that does not fit the two numbers shows nothing.
                          Case{L"%s h %n", L""}, Case{L"%d h", L""}}) {
        SCOPED_TRACE(WStringToString(c.format));
        gLocalizedTexts.Set(L"elapsed_time", c.format);
        // The constructor formats the time, so the text has to be in place first.
        CreditsMenu menu;
        EXPECT_EQ(menu.variables[L"time"], c.shown);
        EXPECT_EQ(menu.variables[L"version"], L"v1.1");
        EXPECT_TRUE(menu.openWithTransition);
    }
}

TEST_F(CreditsMenuTest, SavesTheProfilesAndLeadsBackToTheMainMenu)
{
    // With the old file gone, its presence after the opening can only come from the credits menu.
    std::filesystem::remove(ProfilesPath());
    CreditsMenu* menu = Open(new CreditsMenu());
    EXPECT_TRUE(std::filesystem::exists(ProfilesPath()));
    // A request of the main menu means nothing to the credits, which stay open.
    menu->CustomRequest(L"play", L"", 0);
    EXPECT_TRUE(IsOpen(menu));
    menu->CustomRequest(L"mainmenu", L"", 0);
    EXPECT_EQ(log, Log{"board main menu"});
    EXPECT_FALSE(IsOpen(menu));
}

} // namespace
