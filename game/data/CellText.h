#pragma once
// The cell text of puzzles.xml: one row per space-separated word, rows from the top, the
// characters of a word giving the columns from the left. Each row is appended below what the
// columns already hold, so a second text continues the grid.
#include "game/data/GameTables.h"

#include <string>

enum class CellTextKind {
    Solution, // one character per cell: its code minus '0'
    Art,      // two characters per cell: "AA" 0, "AB" 1, "BA" 26; '0' and any character: no tile (-1)
};

// False when an art word has an odd length (its last character is not read).
bool AppendCellText(const std::wstring& text, CellTextKind kind, CellColumns* columns);
