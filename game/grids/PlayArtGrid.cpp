/*
 * Gives every tile a shuffled start time in the constructor, then compares those times with a
 * clock that each unpaused update advances. The play grid receives the same times, so its cells
 * and the tiles over them change together.
 */
#include "game/grids/PlayArtGrid.h"

#include "engine/content/ContentTables.h"
#include "framework/Color.h"
#include "framework/Random.h"
#include "game/data/ArtTiles.h"
#include "game/grids/PlayTileGrid.h"
#include "graphics/Graphics.h"

#include <cstdlib>
#include <utility>
#include <vector>

PlayArtGrid::PlayArtGrid(const PuzzleRecord& record, PlayTileGrid* playGrid) : ArtGrid(record)
{
    fadeTime = GetIntConstant(L"art_reveal_speed");
    const int32_t delay = GetIntConstant(L"art_reveal_delay");
    const int32_t n = GetSize();
    std::vector<int32_t> times(static_cast<size_t>(n) * static_cast<size_t>(n));
    // For n = 5 the starts run from 4 to 100 updates after the delay. With no cells the loop does
    // not run, so the division never meets n = 0.
    for (size_t k = 0; k < times.size(); ++k)
        times[k] = 20 * static_cast<int32_t>(k + 1) / n + delay;
    end = 20 * n + delay + fadeTime; // the last entry plus one fade, also with no cells
    ShuffleWithRand(times);
    revealTimes.assign(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(n), 0));
    for (int32_t x = 0; x < n; ++x)
        for (int32_t y = 0; y < n; ++y)
            revealTimes[x][y] = times[static_cast<size_t>(x) * n + y];
    if (playGrid)
        playGrid->FadeTiles(revealTimes, delay);
}

PlayArtGrid::~PlayArtGrid() = default;

void PlayArtGrid::UpdateUnpaused()
{
    ++clock;
    SetNeedsRedraw();
}

void PlayArtGrid::Draw(Graphics* g)
{
    // No background: the picture lies over the play grid.
    const GraphicsState saved(*g);
    g->SetBatching(true, 0);
    const int32_t n = GetSize();
    for (int32_t x = 0; x < n; ++x)
        for (int32_t y = 0; y < n && y < static_cast<int32_t>(solution[x].size()); ++y) {
            // Updates since this tile's start; up to 0 it is not drawn at all.
            const int32_t e = clock - revealTimes[x][y];
            if (e <= 0)
                continue;
            if (e <= fadeTime) {
                Color tint = gColorWhite;
                // e is from 1 to fadeTime here, so fadeTime cannot be 0. With fadeTime 10, e = 5
                // gives alpha 127 and e = 10 gives 255.
                tint.alpha = e * 255 / fadeTime;
                g->SetColor(tint);
                g->SetTintImages(true);
            } else {
                g->SetTintImages(false);
            }
            ArtTiles::DrawTile(g, cellSize, solution[x][y], x, y);
        }
    g->SetBatching(false, 0);
    g->SetColor(saved.color);
    g->SetTintImages(saved.colorizeImages != 0);
}
