#include "game/GameScreens.h"

#include "game/grids/TutorialGrid.h"

GameScreens gGameScreens;

void InstallGameScreens()
{
    GameScreens& s = gGameScreens;
    s.tutorialGrid = [](int m, int st, int p) { return new TutorialGrid(m, st, p); };
}
