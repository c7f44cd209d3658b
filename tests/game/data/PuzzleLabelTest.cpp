/*
 * Checks that labels count sets from 1 and letter puzzles from A, so set 2, puzzle 1 gives 3-B.
 */
#include "game/data/PuzzleLabel.h"

#include <gtest/gtest.h>

TEST(PuzzleLabel, ModeSetAndLetter)
{
    struct Case {
        int mode, set, puzzle;
        const wchar_t* label;
    } cases[] = {
        {0, 2, 1, L"3-B"},
        {1, 0, 0, L"X1-A"},
        {1, 0, 25, L"X1-Z"},
        {0, 11, 0, L"12-A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPuzzleLabel(c.mode, c.set, c.puzzle), c.label) << c.mode << " " << c.set << " " << c.puzzle;
}
