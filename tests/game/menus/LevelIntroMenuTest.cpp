// The level intro: the script named after the puzzle, the tips box that changes the profile at
// once, "ok" leading to the play screen, and a puzzle without an introduction going there at once.
#include "game/menus/LevelIntroMenu.h"

#include "tests/game/menus/SelectMenusFixture.h"
#include "widgets/Checkbox.h"

using namespace selecttest;

namespace {

using LevelIntroMenuTest = SelectMenusTest;

TEST_F(LevelIntroMenuTest, TheTipsBoxChangesTheProfileAndOkLeadsToPlay)
{
    SetScript(L"intro-2-4", {Statement(L"checkbox", {{L"x", L"10"}, {L"y", L"20"}}), Statement(L"pause", {{L"time", L"5"}}),
                             Statement(L"do", {{L"action", L"ok"}}), Statement(L"persist")});
    for (bool tipsOff : {false, true}) {
        SCOPED_TRACE(tipsOff);
        opened.clear();
        gCurrentProfileState->disableTips = tipsOff;
        auto* menu = new LevelIntroMenu(0, 1, 3);
        Menu::Open(menu);
        EXPECT_EQ(menu->definition->name, L"intro-2-4");
        ASSERT_NE(menu->tipsCheckbox, nullptr);
        EXPECT_EQ(menu->tipsCheckbox->parent, menu);
        EXPECT_EQ(menu->tipsCheckbox->x, 10);
        EXPECT_EQ(menu->tipsCheckbox->y, 20);
        EXPECT_EQ(menu->tipsCheckbox->width, 30);
        EXPECT_EQ(menu->tipsCheckbox->height, 28);
        EXPECT_EQ(menu->tipsCheckbox->isChecked != 0, tipsOff);

        Click(menu->tipsCheckbox);
        EXPECT_EQ(gCurrentProfileState->disableTips, !tipsOff);
        EXPECT_TRUE(opened.empty());

        Tick(6);
        EXPECT_EQ(opened, std::vector<std::string>{"play puzzle 0 1 3"});
        EXPECT_FALSE(IsOpen(menu));
    }
}

TEST_F(LevelIntroMenuTest, APuzzleWithoutAnIntroductionGoesStraightToPlay)
{
    auto* menu = new LevelIntroMenu(0, 0, 2);
    EXPECT_TRUE(menu->goToPlay);
    Menu::Open(menu);
    EXPECT_EQ(opened, std::vector<std::string>{"play puzzle 0 0 2"});
    EXPECT_FALSE(IsOpen(menu));
    // Closed as a dialog, so it is deleted rather than left in the registry.
    EXPECT_EQ(app->GetDialog(menu->serial), nullptr);
    ASSERT_EQ(app->menuStack.size(), 1u);
    EXPECT_EQ(static_cast<FakeScreen*>(app->menuStack.back())->what, "play puzzle 0 0 2");
}

} // namespace
