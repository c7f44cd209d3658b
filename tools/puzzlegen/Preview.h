#pragma once
// A sheet to look at a set's puzzles: for each puzzle a row of its picture, its solution
// grid and its art drawn through the tiles as the game draws a solved puzzle.
#include "graphics/ImageData.h"
#include "tools/puzzlegen/PuzzleArt.h"

#include <string>
#include <vector>

namespace puzzlegen {

struct PreviewItem {
    const ImageData* picture;
    const Puzzle* puzzle;
};

bool WriteSetPreview(const std::string& path, const std::vector<PreviewItem>& items, const ImageData& tiles,
                     const Palette& palette);

} // namespace puzzlegen
