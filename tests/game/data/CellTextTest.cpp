/*
 * Checks AppendCellText, which reads rows of text separated by spaces and appends each cell to the
 * vector of its column, taking one character for a solution cell and two for an art cell.
 */
#include "game/data/CellText.h"

#include <gtest/gtest.h>

TEST(CellText, DecodesRowsIntoColumns)
{
    // An art pair counts in base 26 from 'A': AZ is 25, BA is 26 and ZZ is 25 * 26 + 25 = 675. A
    // solution cell is its character minus '0', so '/' gives -1.
    struct Case {
        const char* name;
        std::wstring text;
        CellTextKind kind;
        CellColumns columns;
        bool whole;
    } cases[] = {
        {"solution columns", L"10 01", CellTextKind::Solution, {{1, 0}, {0, 1}}, true},
        {"spaces around and between rows", L"  10   01 ", CellTextKind::Solution, {{1, 0}, {0, 1}}, true},
        {"other characters keep their distance from '0'", L"2/", CellTextKind::Solution, {{2}, {-1}}, true},
        {"ragged rows give columns of unequal height", L"1 01", CellTextKind::Solution, {{1, 0}, {1}}, true},
        {"art letters, no tile with any second character", L"AA0?BA", CellTextKind::Art, {{0}, {-1}, {26}}, true},
        {"art in rows", L"ABZZ 00AZ", CellTextKind::Art, {{1, -1}, {675, 25}}, true},
        {"odd art word: the last character is not read", L"AAB", CellTextKind::Art, {{0}}, false},
        {"empty text", L"   ", CellTextKind::Art, {}, true},
    };
    for (const Case& c : cases) {
        CellColumns columns;
        EXPECT_EQ(AppendCellText(c.text, c.kind, &columns), c.whole) << c.name;
        EXPECT_EQ(columns, c.columns) << c.name;
    }
}

TEST(CellText, ASecondTextContinuesBelow)
{
    CellColumns columns;
    AppendCellText(L"10", CellTextKind::Solution, &columns);
    AppendCellText(L"01 11", CellTextKind::Solution, &columns);
    EXPECT_EQ(columns, (CellColumns{{1, 0, 1}, {0, 1, 1}}));
}
