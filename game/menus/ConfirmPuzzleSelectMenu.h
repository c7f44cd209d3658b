#pragma once
// Asks whether to abandon the puzzle being played. Confirming stops the looping sounds and
// closes every open menu, the play screen included, while the opener shows the puzzle
// selection of the mode and set: the puzzle ends without a result panel.
#include "engine/menus/ConfirmMenu.h"

#include <cstdint>

class PuzzleSelectOpener;

class ConfirmPuzzleSelectMenu : public ConfirmMenu {
public:
    int32_t mode = 0;
    int32_t set = 0;
    PuzzleSelectOpener* opener = nullptr; // not owned; may be null

    ConfirmPuzzleSelectMenu(int mode, int set, Widget* parentDialog, PuzzleSelectOpener* opener = nullptr);

    void Confirm() override;
};
