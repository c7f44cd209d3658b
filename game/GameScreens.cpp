#include "game/GameScreens.h"

#include "game/menus/PlayerSelectMenu.h"

GameScreens gGameScreens;

void InstallGameScreens()
{
    GameScreens& s = gGameScreens;
    s.playerSelect = [] { return new PlayerSelectMenu(); };
}
