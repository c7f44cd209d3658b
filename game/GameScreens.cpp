#include "game/GameScreens.h"

#include "game/menus/PlayPuzzleMenu.h"

GameScreens gGameScreens;

void InstallGameScreens()
{
    GameScreens& s = gGameScreens;
    s.playPuzzle = [](int m, int st, int p) { return new PlayPuzzleMenu(m, st, p); };
}
