#pragma once
// The printed label of a puzzle: "X" for the extra puzzles, the set number from 1, a dash and
// the puzzle letter from 'A' (the second puzzle of the third main set is "3-B").
#include <string>

std::wstring FormatPuzzleLabel(int mode, int set, int puzzle);
