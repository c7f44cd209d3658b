/*
 * Copies the cells, chooses the pictures by column count and places the widget by that count and
 * the highlight's width. Drawing shifts the origin for the border and then back, leaving the
 * caller's translation as it was.
 */
#include "game/grids/Grid.h"

#include "engine/content/ContentTables.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

Grid::Grid(const CellColumns& grid)
    : PassiveWidget(0, 0, gImages[L"Grid" + std::to_wstring(grid.size())], false), solution(grid)
{
    const int32_t n = GetSize();
    Image* highlight = gImages[L"Grid" + std::to_wstring(n) + L"Highlight"];
    cellSize = highlight ? highlight->width : 0;
    // Sizes not listed below, the empty grid among them, stay at 0, 0.
    int32_t px = 0;
    int32_t py = 0;
    if (n == 5)
        px = py = 209;
    else if (n == 10)
        px = py = 190;
    else if (n == 15 || n == 20)
        px = py = 200;
    Resize(static_cast<float>(px), static_cast<float>(py), n * cellSize, n * cellSize);
}

Grid::~Grid() = default;

void Grid::Draw(Graphics* g)
{
    if (!image)
        return;
    // The background carries a 6-pixel border around the cells.
    g->Translate(-6, -6);
    g->DrawImageCel(image, 0);
    g->Translate(6, 6);
}
