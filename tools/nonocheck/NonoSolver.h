#pragma once
// A solver for the picture-logic puzzles: it classes a puzzle given by its clues as
// line-solvable (line solving alone finishes it), unique, multiple or contradictory, or
// undecided when its search outruns the time limit.
// Line solving fixes every cell on which all arrangements of a line's runs agree (counted
// over positions and runs from both ends), with a cache of solved lines; what it leaves open
// is narrowed by probing single cells and then searched until a second solution turns up.
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace nono {

enum Cell : uint8_t { UNKNOWN = 0, SOLID = 1, HOLE = 2 };

enum class PuzzleClass { LINE_SOLVABLE, UNIQUE, MULTIPLE, CONTRADICTORY, UNDECIDED };
const char* ClassName(PuzzleClass c);

using Line = std::vector<int>; // run lengths, in order; empty for a line without solid cells

struct Clues {
    std::vector<Line> rows; // top to bottom
    std::vector<Line> cols; // left to right
};

// A solution grid as rows of '0'/'1' characters, top to bottom.
using Picture = std::vector<std::string>;

// The clues of a picture; false (and nothing filled) for a picture that is not rectangular
// or holds characters other than '0' and '1'.
bool CluesFromPicture(const Picture& picture, Clues* clues);

struct Result {
    PuzzleClass type = PuzzleClass::CONTRADICTORY;
    Picture solution;           // the first solution found (empty when contradictory or undecided)
    Picture other;              // a second solution (only when multiple)
    std::vector<int> ambiguous; // cells (row * width + column) where the two solutions differ
    long searchNodes = 0;       // guesses the search made
};

// Solves one line in place: true when the line has a solution, with every cell that all its
// solutions share set. Exposed for the tests; the cache below wraps it.
bool SolveLine(const Line& clue, std::vector<uint8_t>* cells);

class Solver {
public:
    Result Solve(const Clues& clues);
    // Probing and search stop at this much time after Solve starts, and the result is
    // undecided; zero (the default) lets them run to the end. Line solving alone always ends.
    void SetTimeLimit(std::chrono::steady_clock::duration limit) { timeLimit = limit; }

private:
    struct Grid {
        int width = 0, height = 0;
        std::vector<uint8_t> cells; // row-major
    };

    Clues clues; // the puzzle's, without zero-length runs
    // Key: the line's index (rows first, then columns) and its cells; value: the solved
    // cells, or an empty string for a contradiction. Lines repeat often during probing.
    std::unordered_map<std::string, std::string> lineCache;
    std::vector<Picture> found;
    long nodes = 0;
    std::chrono::steady_clock::duration timeLimit{};
    std::chrono::steady_clock::time_point deadline;
    bool outOfTime = false;

    bool OutOfTime();
    bool Propagate(Grid* grid, std::vector<int> dirty);
    bool PropagateAll(Grid* grid);
    // Probing: settles cells whose one value contradicts, or on which both values agree;
    // false on a contradiction. `branch` gets the open cell the search should guess next.
    bool Probe(Grid* grid, int* branch);
    // Probes, then guesses both values of one cell, until two solutions are found.
    void Search(Grid grid);
    bool SolveCachedLine(int index, std::vector<uint8_t>* cells);
    static bool Complete(const Grid& grid);
    static Picture ToPicture(const Grid& grid);
};

} // namespace nono
