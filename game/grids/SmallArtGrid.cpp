/*
 * Draws the frame, then the copied picture over it at the frame's tile scale; an empty copy leaves
 * the frame alone.
 */
#include "game/grids/SmallArtGrid.h"

#include "game/data/ArtTiles.h"

SmallArtGrid::SmallArtGrid(int x, int y, const PuzzleRecord& record, bool showArt)
{
    // SetGridSize also places the widget at (20, 20), so Move must follow.
    SetGridSize(static_cast<int>(record.art.size()));
    Move(static_cast<float>(x), static_cast<float>(y));
    handCursor = 0;
    if (showArt)
        art = record.art;
}

SmallArtGrid::~SmallArtGrid() = default;

void SmallArtGrid::Draw(Graphics* g)
{
    SmallGrid::Draw(g);
    for (size_t cx = 0; cx < art.size(); ++cx)
        for (size_t cy = 0; cy < art[cx].size(); ++cy)
            ArtTiles::DrawTile(g, tileScale, art[cx][cy], static_cast<int32_t>(cx), static_cast<int32_t>(cy));
}
