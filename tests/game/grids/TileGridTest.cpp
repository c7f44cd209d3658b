// Clues of a solution, the grid's size and place, and where and how the clues are drawn.
#include "tests/game/grids/PlayGridFixture.h"

#include "graphics/Graphics.h"
#include "tests/graphics/RecordingImage.h"

using namespace gridtest;

namespace {

// Checks what a grid derives before play: clues from the runs of its solution, cell size from the
// highlight picture, and the place and cel of each clue number. Lengths reduces clues to their run
// lengths and fails the test if a fresh clue is already satisfied. Plain grids are built straight
// from a record or cell table; play grids take indexes, so a record must be put into gPuzzles and
// gSets first. Drawing is observed through a subclass that records its calls.
std::vector<int32_t> Lengths(const std::vector<Clue>& clues)
{
    std::vector<int32_t> out;
    for (const Clue& c : clues) {
        EXPECT_FALSE(c.satisfied);
        out.push_back(c.length);
    }
    return out;
}

// The arguments of one DrawClueNumber call. kind is 0 for a column and 1 for a row, line is which
// one, and index counts its clues from the far end towards the grid. The defaulted comparison lets
// whole lists be checked at once.
struct ClueCall {
    int x, y, kind, line, index;
    bool highlighted;
    bool operator==(const ClueCall&) const = default;
};

// Notes where each number is asked for and then passes the call on, so the real drawing still
// runs. The list grows with every draw until the test clears it.
class RecordingGrid : public PlayTileGrid {
public:
    using PlayTileGrid::PlayTileGrid;
    void DrawClueNumber(Graphics* g, int x, int y, int kind, int line, int index, bool highlighted) override
    {
        calls.push_back({x, y, kind, line, index, highlighted});
        PlayTileGrid::DrawClueNumber(g, x, y, kind, line, index, highlighted);
    }
    std::vector<ClueCall> calls;
};

using TileGridTest = PlayGridTest;

TEST_F(TileGridTest, CluesAreTheRunsOfEveryColumnAndRow)
{
    PuzzleRecord record;
    // Rows run top to bottom, so column 4 reads 1 0 0 1 1 and gives 1 and 2.
    record.solution = FromRows({"10001", "10000", "00000", "11011", "10111"});
    TileGrid grid(record);
    EXPECT_EQ(Lengths(grid.columnClues[0]), (std::vector<int32_t>{2, 2})); // 1 1 0 1 1
    EXPECT_EQ(Lengths(grid.columnClues[2]), (std::vector<int32_t>{1}));
    EXPECT_EQ(Lengths(grid.columnClues[4]), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(grid.rowClues[2].empty()); // an empty row has no clues
    EXPECT_EQ(Lengths(grid.rowClues[0]), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(Lengths(grid.rowClues[3]), (std::vector<int32_t>{2, 2}));
    // No hole follows the last run, so it has to be closed by the end of the line itself.
    EXPECT_EQ(Lengths(grid.rowClues[4]), (std::vector<int32_t>{1, 3})); // a run up to the edge

    // 20 x 20, solid but for the diagonal: line i has the runs before and after cell i.
    CellColumns big(20, std::vector<int32_t>(20, 1));
    for (int i = 0; i < 20; ++i)
        big[i][i] = 0;
    record.solution = big;
    TileGrid large(record);
    for (int i = 0; i < 20; ++i) {
        std::vector<int32_t> expected;
        if (i > 0)
            expected.push_back(i);
        if (i < 19)
            expected.push_back(19 - i);
        EXPECT_EQ(Lengths(large.columnClues[i]), expected) << "column " << i;
        EXPECT_EQ(Lengths(large.rowClues[i]), expected) << "row " << i;
    }
}

TEST_F(TileGridTest, TheGridIsSizedByItsCellAndPlacedByItsSize)
{
    struct Case {
        int n;
        float x, y;
    } cases[] = {{5, 209, 209}, {10, 190, 190}, {15, 200, 200}, {20, 200, 200}, {8, 0, 0}};
    // A size outside the usual four: its 17-pixel picture must set the cell size, giving a grid of
    // 8 * 17 = 136, placed at 0, 0.
    AddImage(L"Grid8Highlight", 17, 17, 1, 1);
    for (const Case& c : cases) {
        const int cell = c.n == 8 ? 17 : kCell;
        Grid grid(CellColumns(c.n, std::vector<int32_t>(c.n, 0)));
        EXPECT_EQ(grid.cellSize, cell) << c.n;
        EXPECT_EQ(grid.width, c.n * cell) << c.n;
        EXPECT_EQ(grid.height, c.n * cell) << c.n;
        EXPECT_EQ(grid.x, c.x) << c.n;
        EXPECT_EQ(grid.y, c.y) << c.n;
    }
}

TEST_F(TileGridTest, AMissingHighlightPictureLeavesAGridThatTakesNoInput)
{
    // Removed before the grid is built, because the cell size is taken from this picture.
    gImages.Erase(L"Grid5Highlight");
    PlayTileGrid* grid = MakeGrid({"11111", "00000", "00000", "00000", "00000"});
    EXPECT_EQ(grid->cellSize, 0);
    // With a cell size of 0 a point cannot be divided into a cell, so every handler has to give up
    // before trying.
    grid->OnMouseDown(5, 5, 1);
    grid->OnMouseDrag(50, 5);
    grid->OnMouseRelease(50, 5);
    grid->OnMouseMove(50, 5);
    EXPECT_EQ(grid->action, 0);
    // The solution was still read: its five solid cells are counted although none can be played.
    EXPECT_EQ(grid->remainingSolid, 5);
}

TEST_F(TileGridTest, CluesStackAboveAndLeftOfTheGridLastOneNextToIt)
{
    PuzzleRecord record;
    record.solution = FromRows({"10000", "00000", "10000", "00000", "10110"});
    gPuzzles[0] = {PuzzleSet{record}};
    gSets[0] = {SetRecord{}};
    RecordingGrid grid(0, 0, 0);
    // Clue numbers are drawn only at an opacity above 0, as the end of the test shows.
    grid.clueOpacity = 1;
    graphicstest::RecordingImage dest(800, 600);
    Graphics g(&dest);
    grid.Draw(&g);
    // Offsets (30 - 20) / 2 = 5; column 0 has three clues, row 4 two.
    std::vector<ClueCall> column0, row4;
    for (const ClueCall& c : grid.calls) {
        if (c.kind == 0 && c.line == 0)
            column0.push_back(c);
        if (c.kind == 1 && c.line == 4)
            row4.push_back(c);
    }
    // Clue i of k sits at 5 - 30 * (k - i), so the last of three is at -25, directly above the
    // grid, and the first at -85.
    EXPECT_EQ(column0, (std::vector<ClueCall>{{5, 5 - 90, 0, 0, 0, false}, {5, 5 - 60, 0, 0, 1, false},
                                              {5, 5 - 30, 0, 0, 2, false}}));
    // Row 4 begins at 4 * 30 = 120, plus the offset of 5.
    EXPECT_EQ(row4, (std::vector<ClueCall>{{5 - 60, 125, 1, 4, 0, false}, {5 - 30, 125, 1, 4, 1, false}}));

    // Hidden while the clue opacity is 0.
    grid.calls.clear();
    grid.clueOpacity = 0;
    grid.Draw(&g);
    EXPECT_TRUE(grid.calls.empty());
}

TEST_F(TileGridTest, TheClueCelPicksItsVariantAndTheRowsOfTheGridSize)
{
    struct Case {
        int n;
        int length;
        bool satisfied, highlighted;
        // The column is the length less one. The row is three per grid size, in the order 5, 10,
        // 15, 20, plus 0 for plain, 1 for highlighted or 2 for satisfied, which wins over
        // highlighted: size 15 satisfied is 6 + 2 = 8.
        int column, row;
    } cases[] = {
        {5, 1, false, false, 0, 0},   {5, 3, false, true, 2, 1},   {5, 3, true, true, 2, 2},
        {10, 7, false, false, 6, 3},  {15, 2, true, false, 1, 8},  {20, 20, false, true, 19, 10},
    };
    for (const Case& c : cases) {
        PuzzleRecord record;
        // All holes: only the number of cells matters, as the clue is made by hand below.
        record.solution = CellColumns(c.n, std::vector<int32_t>(c.n, 0));
        gPuzzles[0] = {PuzzleSet{record}};
        gSets[0] = {SetRecord{}};
        PlayTileGrid grid(0, 0, 0);
        const auto cel = grid.ClueNumberCel(Clue{c.length, c.satisfied}, c.highlighted);
        EXPECT_EQ(cel.first, c.column) << c.n << " " << c.length;
        EXPECT_EQ(cel.second, c.row) << c.n << " " << c.length;
    }
}

} // namespace
