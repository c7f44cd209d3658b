/*
 * Checks indices from the outside in, mode before set before puzzle, because an inner table can be
 * measured only once the outer index is known to be valid. FindPuzzleRecord builds on
 * FindPuzzleSet, and that on FindSetRecord.
 */
#include "game/data/PuzzleLookup.h"

#include "game/data/ProfileRecord.h"

namespace {

bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

} // namespace

const SetRecord* FindSetRecord(int mode, int set)
{
    if (!InRange(mode, kModeCount) || !InRange(set, gSets[mode].size()))
        return nullptr;
    return &gSets[mode][set];
}

const PuzzleSet* FindPuzzleSet(int mode, int set)
{
    if (!FindSetRecord(mode, set) || !InRange(set, gPuzzles[mode].size()))
        return nullptr;
    return &gPuzzles[mode][set];
}

const PuzzleRecord* FindPuzzleRecord(int mode, int set, int puzzle)
{
    const PuzzleSet* puzzles = FindPuzzleSet(mode, set);
    if (!puzzles || !InRange(puzzle, puzzles->size()))
        return nullptr;
    return &(*puzzles)[puzzle];
}

SetProgress* FindSetProgress(int mode, int set)
{
    ProfileState* state = gCurrentProfileState;
    // The set is measured against the profile's own progress, not against gSets or gPuzzles.
    if (!state || !InRange(mode, kModeCount) || !InRange(set, state->progress[mode].size()))
        return nullptr;
    return &state->progress[mode][set];
}
