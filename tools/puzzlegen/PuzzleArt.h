#pragma once
// Turns a rendered picture into a puzzle: the solution grid (solid where the picture covers
// a cell) and the art values (the nearest tile colour of each solid cell, as cel x shades +
// shade), with the tile colours taken from the art tile sheet itself.
#include "graphics/ImageData.h"
#include "tools/nonocheck/NonoSolver.h"

#include <vector>

namespace puzzlegen {

struct Colour {
    double r = 0, g = 0, b = 0; // 0 to 255
};

struct Palette {
    int shades = 1;
    std::vector<Colour> entries; // indexed by art value: cel x shades + shade
};

// The grey level the game darkens shade s of n shades with (0 to 255).
int ShadeLevel(int shade, int shades);

// The palette of a sheet of `cels` equal cels in one row: each cel's mean colour over its
// opaque pixels, in every shade. Empty entries when the sheet is not `cels` cels wide.
Palette PaletteFromTiles(const ImageData& tiles, int cels, int shades);

struct Puzzle {
    nono::Picture grid;
    std::vector<std::vector<int>> art; // rows; -1 for holes
};

// The puzzle of an n x n grid laid over the picture (any size of at least n pixels a side):
// a cell is solid when the picture's mean coverage there reaches `threshold` (0 to 1).
Puzzle MakePuzzle(const ImageData& picture, int n, double threshold, const Palette& palette);

// The art value whose colour lies nearest (in CIE Lab) to the colour.
int NearestArt(const Colour& colour, const Palette& palette);

} // namespace puzzlegen
