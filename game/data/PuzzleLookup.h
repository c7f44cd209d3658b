#pragma once
// Checked lookups of a puzzle, its set and the current profile's progress by mode, set and
// index: null for anything the tables or the profile do not hold.
#include "game/data/GameTables.h"

struct SetProgress;

// The set's entry in gSets.
const SetRecord* FindSetRecord(int mode, int set);
// The set's puzzles, for a set that both gSets and gPuzzles hold.
const PuzzleSet* FindPuzzleSet(int mode, int set);
const PuzzleRecord* FindPuzzleRecord(int mode, int set, int puzzle);
// The current profile's progress through the set.
SetProgress* FindSetProgress(int mode, int set);
