#pragma once
// The picture of a solved puzzle laid over its play grid: every tile fades in from its own
// start time, the starts spread evenly over 20 x N updates after the reveal delay and shuffled
// over the cells, while the play grid's cell animations fade out under them. The play screen
// waits for IsOver before it opens the level-complete panel.
#include "game/grids/ArtGrid.h"

class PlayTileGrid;

class PlayArtGrid : public ArtGrid {
public:
    int32_t clock = 0;    // updates since construction
    int32_t end = 0;      // the clock value after which the reveal is over
    int32_t fadeTime = 0; // updates one tile takes to fade in
    CellColumns revealTimes; // revealTimes[x][y]: the clock value at which that tile starts

    // playGrid may be null (a preview of the reveal alone).
    PlayArtGrid(const PuzzleRecord& record, PlayTileGrid* playGrid);
    ~PlayArtGrid() override;

    void UpdateUnpaused() override;
    void Draw(Graphics* g) override;

    bool IsOver() const { return clock > end; }
};
