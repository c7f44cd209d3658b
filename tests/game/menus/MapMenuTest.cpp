// The map: a button per country the content and the profile both have, the closed ones
// unknown; a click opens the country's puzzles; and the opening from a screen's map button,
// with the introduction of a newly opened country.
#include "game/menus/MapMenu.h"

#include "tests/game/menus/FrontMenusFixture.h"

using namespace menustest;

namespace {

// Adds a one-picture map script and an open source screen with a map button to the front menus'
// fixture. Tests pass sourceButton to the map to have it open out of that button, or null to have
// it appear at once.
class MapMenuTest : public FrontMenusTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the script, the open menu and its button are built on what it
        // prepares.
        FrontMenusTest::SetUp();
        SetScript(L"map", {Statement(L"add", {{L"id", L"bg"}, {L"image", L"TitleBackground"}})});
        // The source screen: an ordinary menu with its map button.
        source = Open(new Menu(nullptr, false, false));
        sourceButton = source->AddButton(400, 500, L"MapButton", L"", false);
    }

    // Picks the buttons out of the map's direct children and keeps their order. The tests use a
    // position in this list as the index of a country, so the map must add its buttons in the
    // order of the sets.
    std::vector<ButtonWidget*> CountryButtons(MapMenu* map) const
    {
        std::vector<ButtonWidget*> buttons;
        for (Widget* child : map->widgets)
            if (auto* button = dynamic_cast<ButtonWidget*>(child))
                buttons.push_back(button);
        return buttons;
    }

    // Both point into the widget tree. They go stale once the source screen is removed and the
    // queued deletes have run, so a test that goes on after that must make new ones.
    Menu* source = nullptr;
    ButtonWidget* sourceButton = nullptr;
};

TEST_F(MapMenuTest, OneButtonPerCountryTheClosedOnesUnknown)
{
    // Any count above zero opens a country, whatever its size: 2, 1 and 5 open the first three,
    // and the zeros leave the last three disabled.
    SetUnlocks(0, {2, 1, 5, 0, 0, 0});
    MapMenu* map = Open(new MapMenu(nullptr, false));
    const std::vector<ButtonWidget*> buttons = CountryButtons(map);
    // The loop below indexes six buttons, so a shorter list has to stop the test here.
    ASSERT_EQ(buttons.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ButtonWidget* button = buttons[i];
        EXPECT_EQ(button->normalImage, gImages[L"map_m" + std::to_wstring(i) + L"Up"]);
        EXPECT_EQ(button->disabledImage, gImages[L"map_unknown"]);
        EXPECT_TRUE(button->label.empty());
        EXPECT_EQ(button->pixelHitTest, 1);
        EXPECT_EQ(button->x, gSets[0][i].x);
        EXPECT_EQ(button->y, gSets[0][i].y);
        EXPECT_EQ(button->disabled != 0, i >= 3);
    }
    ASSERT_EQ(map->openCountries.size(), 3u);
    // Usable at once without a source button.
    EXPECT_EQ(map->flagsMod.removeFlags & (WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE), 0);
    ASSERT_NE(map->FindObjectByName(L"bg"), nullptr);
    EXPECT_TRUE(map->FindObjectByName(L"bg")->visible);
}

TEST_F(MapMenuTest, OnlyCountriesTheContentAndTheProfileBothHave)
{
    struct Case {
        const char* name;
        size_t contentSets;
        std::vector<int> unlocks;
        size_t buttons;
    };
    // The number of buttons is the smaller of the two lengths: 6 sets with 4 unlock entries give
    // 4, and 2 sets with 6 entries give 2.
    for (const Case& c : {Case{"profile shorter", 6, {1, 1, 1, 1}, 4}, Case{"content shorter", 2, {1, 1, 1, 1, 1, 1}, 2}}) {
        SCOPED_TRACE(c.name);
        // The sets are cut down and not restored between cases, so the case with fewer sets comes
        // last. In the other order this resize would append blank records.
        gSets[0].resize(c.contentSets);
        SetUnlocks(0, c.unlocks);
        MapMenu* map = Open(new MapMenu(nullptr, false));
        EXPECT_EQ(CountryButtons(map).size(), c.buttons);
        EXPECT_EQ(map->openCountries.size(), c.buttons);
        map->RemoveFromParent();
    }
}

TEST_F(MapMenuTest, ClickingACountryOpensItsPuzzlesEvenWhenAnEarlierOneIsClosed)
{
    struct Case {
        const char* name;
        std::vector<int> unlocks;
        int clicked; // set index
    };
    // In the second case country 2 is only the second open one. Counting open countries would give
    // index 1, so the expected 2 shows that the click is matched to the set itself.
    for (const Case& c : {Case{"leading run", {1, 1, 1, 0, 0, 0}, 1}, Case{"gap before it", {1, 0, 1, 0, 0, 0}, 2}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        SetUnlocks(0, c.unlocks);
        // Reset so that the value checked below can only come from the click.
        state->currentCountry = 0;
        MapMenu* map = Open(new MapMenu(nullptr, false));
        Click(CountryButtons(map)[c.clicked]);
        EXPECT_EQ(state->currentCountry, c.clicked);
        EXPECT_EQ(log, Log{"puzzle select 0 " + std::to_string(c.clicked) + " -1"});
        EXPECT_FALSE(IsOpen(map));
    }
}

// The page the map was opened from stays below it, and goes when the map leaves for another
// screen: a country or the main menu.
TEST_F(MapMenuTest, LeavingTheMapClosesTheScreenItWasOpenedFrom)
{
    // This script gives no signal, so the map is left in the middle of its opening, with its mouse
    // flag still removed. That is why the loop calls the map's handlers directly and does not
    // click with the mouse.
    SetScript(L"introduce_map", {Statement(L"persist")});
    SetUnlocks(0, {1, 1, 0, 0, 0, 0});
    for (bool country : {true, false}) {
        SCOPED_TRACE(country ? "a country" : "back");
        log.clear();
        // The first pass closes the source screen along with the map, so the second pass needs a
        // new screen and button.
        if (!IsOpen(source)) {
            source = Open(new Menu(nullptr, false, false));
            sourceButton = source->AddButton(400, 500, L"MapButton", L"", false);
        }
        MapMenu* map = Open(new MapMenu(sourceButton, false));
        EXPECT_TRUE(IsOpen(source));
        if (country)
            map->OnButtonClick(CountryButtons(map)[1]->serial);
        else
            map->CustomRequest(L"back", L"", 0);
        EXPECT_FALSE(IsOpen(map));
        EXPECT_FALSE(IsOpen(source));
        EXPECT_EQ(log, Log{country ? "puzzle select 0 1 -1" : "board main menu"});
        // Deletes run only after the checks above have looked at the map and the source.
        app->RunQueuedDeletes();
    }
}

TEST_F(MapMenuTest, ClosedCountriesDoNothingAndBackLeadsToTheMainMenu)
{
    SetUnlocks(0, {1, 0, 0, 0, 0, 0});
    MapMenu* map = Open(new MapMenu(nullptr, false));
    // The mouse click tests the disabled button, and the direct call tests the map's own handler:
    // each must refuse a closed country.
    Click(CountryButtons(map)[1]);
    map->OnButtonClick(CountryButtons(map)[1]->serial);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(IsOpen(map));
    map->CustomRequest(L"back", L"", 0);
    EXPECT_EQ(log, Log{"board main menu"});
    EXPECT_FALSE(IsOpen(map));
}

TEST_F(MapMenuTest, OpensOutOfTheSourceButtonWithoutIntroducing)
{
    // The pause gives the test time to look at the map while it opens; the signal then ends the
    // opening, and "persist" keeps the animation on the map afterwards.
    SetScript(L"introduce_map", {Statement(L"pause", {{L"time", L"3"}}),
                                 Statement(L"signal", {{L"message", L"done-introducing"}}), Statement(L"persist")});
    SetUnlocks(0, {1, 1, 0, 0, 0, 0});
    MapMenu* map = Open(new MapMenu(sourceButton, false));
    AnimationWidget* opening = ChildRunning(map, L"introduce_map");
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->zOrder, -1);
    // The map's draw flag is removed while it opens, as checked below, so the opening adds the
    // flag back for itself.
    EXPECT_EQ(opening->flagsMod.addFlags & WIDGETFLAGS_DRAW, WIDGETFLAGS_DRAW);
    // First among the children, the opening lies under the country buttons.
    EXPECT_EQ(map->widgets.front(), opening);
    DynamicWidget* screenshot = opening->FindObjectByName(L"screenshot");
    ASSERT_NE(screenshot, nullptr);
    ASSERT_NE(screenshot->image, nullptr);
    EXPECT_EQ(screenshot->image->width, 800);
    EXPECT_EQ(screenshot->image->height, 600);
    EXPECT_FLOAT_EQ(screenshot->opacity, 1.0f);
    // The start is the middle of the source button. The button was placed at 400, 500, and the
    // numbers agree with a height of 30: 500 + 30 / 2 = 515, and a scale of 30 / 600 = 0.05.
    EXPECT_EQ(opening->variables[L"start-x"], L"400.000000");
    EXPECT_EQ(opening->variables[L"start-y"], L"515.000000");
    EXPECT_EQ(opening->variables[L"start-scale"], L"0.050000");
    EXPECT_EQ(map->flagsMod.removeFlags & (WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE), WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE);
    EXPECT_FALSE(map->FindObjectByName(L"bg")->visible);
    EXPECT_FALSE(sourceButton->visible);
    EXPECT_EQ(map->introduction, nullptr);

    // Four updates outlast the pause of 3 and reach the signal.
    Tick(4);
    EXPECT_EQ(map->flagsMod.removeFlags & (WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE), 0);
    EXPECT_TRUE(map->FindObjectByName(L"bg")->visible);

    log.clear();
    // The script here has no closing part, so the test sends its signal by hand. The source button
    // must show again, since the screen it belongs to is uncovered.
    map->OnAnimationSignal(opening->serial, L"done-removing");
    EXPECT_TRUE(sourceButton->visible);
    EXPECT_FALSE(IsOpen(map));
    EXPECT_TRUE(log.empty()); // the page is still there below
}

TEST_F(MapMenuTest, IntroducesTheNewestCountry)
{
    // Three scripts follow one another: the opening signals "done-introducing", which starts the
    // merge, whose "merged-country" in turn starts the highlight. The pauses leave room to check
    // each stage.
    SetScript(L"introduce_map", {Statement(L"pause", {{L"time", L"3"}}),
                                 Statement(L"signal", {{L"message", L"done-introducing"}}), Statement(L"persist")});
    SetScript(L"merge_country", {Statement(L"pause", {{L"time", L"3"}}),
                                 Statement(L"signal", {{L"message", L"merged-country"}}), Statement(L"persist")});
    SetScript(L"new_set_highlight", {Statement(L"persist")});
    SetUnlocks(0, {1, 1, 1, 0, 0, 0});
    // The newest open country is index 2, so starting from 0 shows that the introduction itself
    // moves the current country.
    state->currentCountry = 0;
    MapMenu* map = Open(new MapMenu(sourceButton, true));
    const std::vector<ButtonWidget*> buttons = CountryButtons(map);
    ButtonWidget* newest = buttons[2];
    EXPECT_EQ(state->currentCountry, 2);
    EXPECT_TRUE(newest->disabled);
    EXPECT_FALSE(buttons[1]->disabled);

    AnimationWidget* merging = map->introduction;
    ASSERT_NE(merging, nullptr);
    EXPECT_EQ(merging->zOrder, 1);
    EXPECT_EQ(merging->flagsMod.addFlags & WIDGETFLAGS_DRAW, WIDGETFLAGS_DRAW);
    EXPECT_EQ(merging->variables[L"object-image"], L"map_m2_large");
    DynamicWidget* object = merging->FindObjectByName(L"object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->image, gImages[L"map_m2_large"]);
    // The large picture is centred on the 800 x 600 screen; the numbers agree with a picture of
    // 200 x 100: 400 - 100 = 300 and 300 - 50 = 250.
    EXPECT_EQ(object->x, 300);
    EXPECT_EQ(object->y, 250);
    EXPECT_FALSE(merging->visible) << "the country waits for the map to open out of the book";

    Tick(4); // "done-introducing": drawn again, the country merges, the mouse still off
    EXPECT_TRUE(merging->visible);
    EXPECT_EQ(map->flagsMod.removeFlags & (WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE), WIDGETFLAGS_MOUSE);
    ASSERT_TRUE(merging->definition);
    EXPECT_EQ(merging->definition->name, L"merge_country");
    EXPECT_EQ(merging->variables[L"target-x"], L"230.000000"); // 200 + 60 / 2
    EXPECT_EQ(merging->variables[L"target-y"], L"90.000000");  // 70 + 40 / 2
    EXPECT_TRUE(newest->disabled);

    Tick(4); // "merged-country"
    EXPECT_EQ(map->introduction, nullptr);
    // The overlay must really leave the map, besides being forgotten by it.
    EXPECT_NE(merging->parent, map);
    EXPECT_FALSE(newest->disabled);
    AnimationWidget* highlight = ChildRunning(newest, L"new_set_highlight");
    ASSERT_NE(highlight, nullptr);
    // The highlight is a child of the button and also knows it by name, so taking the highlight
    // away could drag the button along; the end of this test checks that it does not.
    EXPECT_EQ(highlight->buttonsByName[L"button"].button, newest);
    EXPECT_EQ(map->flagsMod.removeFlags & (WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE), 0);

    // The highlight going does not take the country's button with it.
    highlight->RemoveFromParent();
    // One update lets anything the removal set going happen before the button is checked.
    Tick(1);
    EXPECT_EQ(newest->parent, map);
    Click(newest);
    EXPECT_EQ(log, Log{"puzzle select 0 2 -1"});
}

TEST_F(MapMenuTest, IntroducingWithoutASourceButtonLeavesTheNewestCountryUsable)
{
    // No animation runs here, so no signal would ever enable the newest country again: the map
    // must not disable it in the first place.
    SetUnlocks(0, {1, 1, 0, 0, 0, 0});
    MapMenu* map = Open(new MapMenu(nullptr, true));
    EXPECT_EQ(state->currentCountry, 1);
    EXPECT_FALSE(CountryButtons(map)[1]->disabled);
    EXPECT_EQ(map->introduction, nullptr);
    Click(CountryButtons(map)[1]);
    EXPECT_EQ(log, Log{"puzzle select 0 1 -1"});
}

TEST_F(MapMenuTest, ShuttingTheMapAfterItsSourceScreenClosedOpensTheSelectionAgain)
{
    SetScript(L"introduce_map", {Statement(L"persist")});
    SetUnlocks(0, {1, 0, 0, 0, 0, 0});
    MapMenu* map = Open(new MapMenu(sourceButton, false));
    source->RemoveFromParent();
    // From here on sourceButton is stale, and the map must manage without it when it shuts.
    app->RunQueuedDeletes(); // the screen and its button are gone
    log.clear();
    // The id is 0 and not the opening's serial: the message alone decides. With no screen left
    // below, the map asks for the selection, where otherwise it would just close.
    map->OnAnimationSignal(0, L"done-removing");
    EXPECT_FALSE(IsOpen(map));
    EXPECT_EQ(log, Log{"board selection"});
}

} // namespace
