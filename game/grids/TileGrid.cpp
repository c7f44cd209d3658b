/*
 * Turns a solution into clues: one pass per index measures the runs of solid cells in that column
 * and row together, storing lengths in order, unsatisfied.
 */
#include "game/grids/TileGrid.h"

TileGrid::TileGrid(const PuzzleRecord& record) : Grid(record.solution) { ComputeClues(); }

TileGrid::~TileGrid() = default;

void TileGrid::ComputeClues()
{
    const int32_t n = GetSize();
    columnClues.assign(n, {});
    rowClues.assign(n, {});
    for (int32_t i = 0; i < n; ++i) {
        int32_t columnRun = 0;
        int32_t rowRun = 0;
        for (int32_t j = 0; j < n; ++j) {
            // Cells missing from a short column count as holes.
            const bool columnSolid = j < static_cast<int32_t>(solution[i].size()) && solution[i][j] != 0;
            const bool rowSolid = i < static_cast<int32_t>(solution[j].size()) && solution[j][i] != 0;
            if (columnSolid) {
                ++columnRun;
            } else if (columnRun > 0) {
                columnClues[i].push_back({columnRun, false});
                columnRun = 0;
            }
            if (rowSolid) {
                ++rowRun;
            } else if (rowRun > 0) {
                rowClues[i].push_back({rowRun, false});
                rowRun = 0;
            }
        }
        // A run touching the far edge has no hole to close it: 1, 1, 0, 1 stores 2 in the loop and
        // 1 here.
        if (columnRun > 0)
            columnClues[i].push_back({columnRun, false});
        if (rowRun > 0)
            rowClues[i].push_back({rowRun, false});
    }
}
