#include "game/GameScreens.h"

#include "game/menus/CreditsMenu.h"
#include "game/menus/FinishedSetMenu.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MapMenu.h"
#include "game/menus/SelectSetMenu.h"

GameScreens gGameScreens;

void InstallGameScreens()
{
    GameScreens& s = gGameScreens;
    s.mainMenu = [] { return new MainMenu(); };
    s.credits = [] { return new CreditsMenu(); };
    s.selectSet = [](int mode) { return new SelectSetMenu(mode); };
    s.map = [](Widget* sourceButton, bool introduce) { return new MapMenu(sourceButton, introduce); };
    s.finishedSet = [](int mode, int set) { return new FinishedSetMenu(mode, set); };
}
