#pragma once
// The panel after a solved puzzle: "level_complete_extra" for the extra puzzles,
// "level_complete_first" for the journal's puzzles at the start of the first set, else
// "level_complete"; the solved picture is its script's object "art" and the puzzle's shown
// name its variable "puzzle_info". Continuing leads to the finished set, the next extra set
// or back to this set's selection; quitting to the main menu.
#include "game/menus/LevelStatusMenu.h"

class PlayArtGrid;

class LevelCompleteMenu : public LevelStatusMenu {
public:
    bool firstCompletion = false;
    bool setFinished = false;

    // art is drawn once into the panel's own picture; the panel does not keep it.
    LevelCompleteMenu(int mode, int set, int puzzle, int seconds, int mistakes, int hintsUsed, PlayArtGrid* art,
                      bool firstCompletion, bool setFinished);

    void OnContinue() override;
    void OnQuit() override;

    static std::wstring ScriptFor(int mode, int set, int puzzle);
};
