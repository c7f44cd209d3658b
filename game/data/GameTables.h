#pragma once
// The game's content tables beyond the engine's: the puzzles, the sets, the rules per grid
// size, the players' puzzle names and the art shade images. Filled once on the loading thread
// (the loaders of puzzles.xml, game.xml, sets.xml, localization.xml and ArtTiles::Load) and
// read by the main thread only after the loading-done hand-over, so there are no locks.
// A puzzle is addressed by mode (0 main game, 1 extra puzzles), set index and puzzle index,
// all from 0 in file order; there are always exactly two modes.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Image;

constexpr int kModeCount = 2;

// Column-major cells: cells[x][y], x the column from the left, y the row from the top.
using CellColumns = std::vector<std::vector<int32_t>>;

struct PuzzleRecord {
    std::wstring name;
    int32_t difficulty = 1;
    int32_t steps = 0;
    bool tested = false;  // also set in memory when the puzzle is solved; never saved
    CellColumns solution; // 0 a hole, any other value a solid cell
    CellColumns art;      // art values, -1 for a cell without a tile
};

struct SetRecord {
    std::wstring name;
    int32_t x = 0;
    int32_t y = 0;
    std::vector<int32_t> music; // music track ids of gMusic
};

struct GridStats {
    int32_t hints = 0;
    int32_t hintReward = 0;
    int32_t mistakes = 0;
};

struct SetNames {
    std::wstring name;
    std::vector<std::wstring> puzzleNames;
};

using PuzzleSet = std::vector<PuzzleRecord>;

extern std::array<std::vector<PuzzleSet>, kModeCount> gPuzzles;
extern std::array<std::vector<SetRecord>, kModeCount> gSets;
extern std::map<int32_t, GridStats> gGridStats; // by cells per side
extern std::map<std::wstring, SetNames> gPuzzleNames; // by set name; filled with the localized texts
extern std::vector<Image*> gArtShadeImages; // entry 0 is the "ArtTiles" image itself

// The player-visible name of a puzzle; empty past the end of the set's list.
std::wstring GetPuzzleName(const std::wstring& setName, int puzzle);

// Empties the four data tables (the shade images belong to ArtTiles).
void ClearGameTables();
