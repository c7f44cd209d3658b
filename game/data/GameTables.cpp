/*
 * Defines the shared content tables, looks up puzzle names without adding an entry for an unknown
 * set, and empties the data tables.
 */
#include "game/data/GameTables.h"

std::array<std::vector<PuzzleSet>, kModeCount> gPuzzles;
std::array<std::vector<SetRecord>, kModeCount> gSets;
std::map<int32_t, GridStats> gGridStats;
std::map<std::wstring, SetNames> gPuzzleNames;
std::vector<Image*> gArtShadeImages;

std::wstring GetPuzzleName(const std::wstring& setName, int puzzle)
{
    auto it = gPuzzleNames.find(setName);
    if (it == gPuzzleNames.end() || puzzle < 0 || static_cast<size_t>(puzzle) >= it->second.puzzleNames.size())
        return std::wstring();
    return it->second.puzzleNames[static_cast<size_t>(puzzle)];
}

void ClearGameTables()
{
    // Only the inner lists are emptied, so both modes remain valid indexes.
    for (auto& mode : gPuzzles)
        mode.clear();
    for (auto& mode : gSets)
        mode.clear();
    gGridStats.clear();
    gPuzzleNames.clear();
}
