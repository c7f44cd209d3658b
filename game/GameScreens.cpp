#include "game/GameScreens.h"

GameScreens gGameScreens;

void InstallGameScreens()
{
    GameScreens& s = gGameScreens;
    (void)s;
}
