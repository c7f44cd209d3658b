#pragma once
// A grid over a puzzle's picture (art values, -1 for none) in place of its solution: the same
// size, cell size and place on the play screen as the play grid of that puzzle.
#include "game/grids/Grid.h"

class ArtGrid : public Grid {
public:
    explicit ArtGrid(const PuzzleRecord& record);
    ~ArtGrid() override;
};
