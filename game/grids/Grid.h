#pragma once
// The widget base of every full-size puzzle grid: a column-major copy of a grid of integers
// (grid[x][y]), the background "Grid<N>" and the cell size taken from "Grid<N>Highlight",
// placed on the play screen by its size N (the number of columns; every grid is square).
#include "game/data/GameTables.h"
#include "widgets/PassiveWidget.h"

#include <cstdint>

class Grid : public PassiveWidget {
public:
    CellColumns solution;
    int32_t cellSize = 0; // 0 when the highlight picture is missing: the grid then takes no input

    explicit Grid(const CellColumns& grid);
    ~Grid() override;

    void Draw(Graphics* g) override;

    int32_t GetSize() const { return static_cast<int32_t>(solution.size()); }
};
