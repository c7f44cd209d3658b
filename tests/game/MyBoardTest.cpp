// The game's board: the main menu and the puzzle selection of the current country opened
// through the screens' table, and the play time of the selected profile.
#include "game/MyBoard.h"

#include "tests/game/menus/FrontEndFixture.h"

using namespace frontendtest;

namespace {

using MyBoardTest = FrontEndTest;

TEST_F(MyBoardTest, OpensItsMenusThroughTheScreensTable)
{
    ProfileManager::CreateProfile(L"ann");
    gCurrentProfileState->currentCountry = 1;
    MyBoard board;
    board.ShowMainMenu();
    board.ShowSelectionMenu();
    // A country past the content's (a profile made with more sets) opens the last one.
    gCurrentProfileState->currentCountry = 7;
    board.ShowSelectionMenu();
    EXPECT_EQ(gCurrentProfileState->currentCountry, 7);
    EXPECT_EQ(opened, (std::vector<std::string>{"main menu", "puzzle select 0 1 -1", "puzzle select 0 1 -1"}));
    // What they made is open.
    EXPECT_EQ(app->menuStack.size(), 3u);

    // Without a profile there is no country to open; without a maker nothing opens.
    opened.clear();
    ProfileManager::SelectProfile(-1);
    board.ShowSelectionMenu();
    gGameScreens.mainMenu = nullptr;
    board.ShowMainMenu();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(app->menuStack.size(), 3u);
}

TEST_F(MyBoardTest, CountsThePlayTimeOfTheSelectedProfile)
{
    MyBoard board;
    EXPECT_EQ(board.GetPlayTime(), nullptr);
    ProfileManager::CreateProfile(L"ann");
    ProfileManager::CreateProfile(L"bob");
    EXPECT_EQ(board.GetPlayTime(), &gProfiles[1].state.playTime);
    for (int i = 0; i < 6000; ++i)
        board.UpdateUnpaused();
    EXPECT_EQ(gProfiles[1].state.playTime.minutes, 1);
    EXPECT_EQ(gProfiles[0].state.playTime.minutes, 0);
}

} // namespace
