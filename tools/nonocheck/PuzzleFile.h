#pragma once
// Reads the bundled puzzle file (puzzles.xml) as the game reads it: modes, sets, puzzles,
// their solution rows and art rows, so that the tools check exactly what the game loads.
#include "tools/nonocheck/NonoSolver.h"

#include <string>
#include <vector>

namespace nono {

struct PuzzleEntry {
    int mode = 0, set = 0, index = 0;
    std::string name;
    Picture grid;                      // rows as read, top to bottom
    std::vector<std::vector<int>> art; // rows of art values, -1 for no tile
};

// Decodes one art word: two characters per cell, "AA" = 0, "BA" = 26, '0' first = no tile.
// False for a word of odd length or with characters outside 'A'..'Z' (after a non-'0').
bool DecodeArtWord(const std::string& word, std::vector<int>* values);
// The art word of a row of values; the inverse of DecodeArtWord for values 0 to 675 and -1.
std::string EncodeArtWord(const std::vector<int>& values);

// False with a message when the file cannot be read or parsed.
bool ReadPuzzleFile(const std::string& path, std::vector<PuzzleEntry>* puzzles, std::string* error);

// The game's label of a puzzle: "3-B", "X1-A".
std::string PuzzleLabel(const PuzzleEntry& puzzle);

// What is wrong with the puzzle's shape for the game: its grid must be N x N with N one of
// 5, 10, 15, 20, and its art grid the same size. Empty when the shape is right.
std::string CheckShape(const PuzzleEntry& puzzle);
// What the bundled puzzles require of the solver's result: a single solution equal to the
// stored grid, found by line solving alone in the first main set. Empty when it holds.
std::string Verdict(const PuzzleEntry& puzzle, const Result& result);

} // namespace nono
