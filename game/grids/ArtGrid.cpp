/*
 * Hands the picture to Grid, so the inherited solution holds art values.
 */
#include "game/grids/ArtGrid.h"

ArtGrid::ArtGrid(const PuzzleRecord& record) : Grid(record.art) {}

ArtGrid::~ArtGrid() = default;
