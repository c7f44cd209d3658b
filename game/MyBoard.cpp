#include "game/MyBoard.h"

#include "game/GameScreens.h"
#include "game/data/ProfileRecord.h"

void MyBoard::ShowMainMenu() { OpenGameScreen(gGameScreens.mainMenu); }

void MyBoard::ShowSelectionMenu()
{
    // Reached only with a profile selected; without one there is no country to open.
    if (!gCurrentProfileState)
        return;
    OpenGameScreen(gGameScreens.puzzleSelect, 0, static_cast<int>(gCurrentProfileState->PlayableCountry()), -1);
}

PlayTime* MyBoard::GetPlayTime() { return gCurrentProfileState ? &gCurrentProfileState->playTime : nullptr; }
