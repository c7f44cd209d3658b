// The tools' reader of the puzzle file: the cell texts decoded as the game decodes them.
#include "tools/nonocheck/PuzzleFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(PuzzleFile, DecodesAndEncodesArtWords)
{
    // AA0xBAZZ is read as the pairs AA, 0x, BA and ZZ.
    std::vector<int> values;
    ASSERT_TRUE(nono::DecodeArtWord("AA0xBAZZ", &values));
    // Letter pairs are base 26 with A as 0: BA is 1 * 26 + 0 = 26 and ZZ is 25 * 26 + 25 = 675.
    // The pair 0x becomes -1, which encoding writes back as 00.
    EXPECT_EQ(values, (std::vector<int>{0, -1, 26, 675}));
    EXPECT_EQ(nono::EncodeArtWord({0, -1, 26, 675}), "AA00BAZZ");
    // In turn: an odd length, a lower case letter, the character just after Z in ASCII, and a
    // digit other than 0 in first place.
    for (const char* bad : {"AAB", "aA", "A[", "1A"})
        EXPECT_FALSE(nono::DecodeArtWord(bad, &values)) << bad;
}

TEST(PuzzleFile, ReadsModesSetsAndCellTexts)
{
    ovltest::WriteFile("puzzles.xml",
                       "<game><mode><set>"
                       "<puzzle name=\"Dot\"><grid>10  01</grid><art>AA00 00BA</art></puzzle>"
                       "<puzzle name=\"Two\"><grid> 11 </grid><grid>00 </grid><art>AAAB</art><art>ABAA</art></puzzle>"
                       "</set></mode><mode><set/><set><puzzle name=\"Late\"><grid>1</grid></puzzle></set></mode></game>");
    std::vector<nono::PuzzleEntry> puzzles;
    std::string error;
    ASSERT_TRUE(nono::ReadPuzzleFile("puzzles.xml", &puzzles, &error)) << error;
    ASSERT_EQ(puzzles.size(), 3u);
    EXPECT_EQ(puzzles[0].grid, (nono::Picture{"10", "01"})); // two spaces make no empty row
    EXPECT_EQ(puzzles[0].art, (std::vector<std::vector<int>>{{0, -1}, {-1, 26}}));
    EXPECT_EQ(puzzles[1].grid, (nono::Picture{"11", "00"})); // a second grid appends its rows
    EXPECT_EQ(puzzles[1].art.size(), 2u);
    EXPECT_EQ(nono::PuzzleLabel(puzzles[1]), "1-B");
    // The empty first set of the second mode still counts, so Late is puzzle A of set 2.
    EXPECT_EQ(nono::PuzzleLabel(puzzles[2]), "X2-A");
    EXPECT_EQ(puzzles[2].name, "Late");

    // Reading accepts a 2 x 2 puzzle; the shape is judged separately, and an empty string means
    // that it passes.
    EXPECT_EQ(nono::CheckShape(puzzles[0]), "grid has 2 rows");
    nono::PuzzleEntry square;
    square.grid.assign(5, "10101");
    square.art.assign(5, std::vector<int>(5, 0));
    EXPECT_EQ(nono::CheckShape(square), "");
    // The grid stays valid, so only the last art row, now 4 cells long, can cause the message.
    square.art[4].pop_back();
    EXPECT_EQ(nono::CheckShape(square), "art row of 4 cells");

    ovltest::WriteFile("bad.xml", "<game><mode><set><puzzle><art>AAA</art></puzzle></set></mode></game>");
    EXPECT_FALSE(nono::ReadPuzzleFile("bad.xml", &puzzles, &error));
    EXPECT_NE(error.find("bad art word AAA"), std::string::npos) << error;
    EXPECT_FALSE(nono::ReadPuzzleFile("missing.xml", &puzzles, &error));
}
