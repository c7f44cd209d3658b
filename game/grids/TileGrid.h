#pragma once
// A grid with the clues of its solution: for every column (top to bottom) and every row (left
// to right) the lengths of its runs of solid cells.
#include "game/grids/Clue.h"
#include "game/grids/Grid.h"

#include <vector>

using ClueLines = std::vector<std::vector<Clue>>;

class TileGrid : public Grid {
public:
    ClueLines columnClues; // columnClues[x]
    ClueLines rowClues;    // rowClues[y]

    explicit TileGrid(const PuzzleRecord& record);
    ~TileGrid() override;

    void ComputeClues();
};
