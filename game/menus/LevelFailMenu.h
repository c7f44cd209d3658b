#pragma once
// The panel after a failed puzzle ("level_fail"): continuing retries the puzzle on a fresh
// play screen, quitting returns to the set's selection.
#include "game/menus/LevelStatusMenu.h"

class LevelFailMenu : public LevelStatusMenu {
public:
    int32_t retryPuzzle = 0;

    LevelFailMenu(int mode, int set, int puzzle, int seconds, int mistakes, int hintsUsed);

    void OnContinue() override;
    void OnQuit() override;
};
