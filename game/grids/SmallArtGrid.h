#pragma once
// The small preview of a puzzle: its frame, and once the puzzle is solved its picture.
#include "game/data/GameTables.h"
#include "game/grids/SmallGrid.h"

class SmallArtGrid : public SmallGrid {
public:
    CellColumns art; // a copy of the puzzle's picture, or empty for the frame alone

    SmallArtGrid(int x, int y, const PuzzleRecord& record, bool showArt);
    ~SmallArtGrid() override;

    void Draw(Graphics* g) override;
};
