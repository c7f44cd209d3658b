// The play grid drawn on the software device: the background's border, the clue cels with
// their variants, and the line highlight over the hovered row and column.
#include "engine/content/ContentTables.h"
#include "game/data/GameTables.h"
#include "game/grids/PlayTileGrid.h"
#include "graphics/Graphics.h"
#include "tests/game/grids/PlayGridFixture.h"
#include "tests/graphics/RenderFixture.h"

#include <cstdlib>

using namespace rendertest;

namespace {

constexpr int kCell = 30;

// Cel (column, row) of the number sheet is one colour: red the column, green the row.
uint32_t CelColour(int column, int row) { return Argb(255, 10 + column * 10, 20 + row * 20, 50); }

class PlayTileGridDrawTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        app->width = 800;
        app->height = 600;
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        const int side = 5 * kCell + 12;
        gImages.Set(L"Grid5", NewImage(side, side, std::vector<uint32_t>(side * side, Argb(255, 90, 90, 90))));
        gImages.Set(L"Grid5Highlight",
                    NewImage(kCell, kCell, std::vector<uint32_t>(kCell * kCell, Argb(255, 250, 250, 0))));
        gImages.Set(L"Grid5HighlightX",
                    NewImage(kCell, kCell, std::vector<uint32_t>(kCell * kCell, Argb(255, 0, 250, 250))));
        std::vector<uint32_t> sheet(400 * 240);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 400; ++x)
                sheet[static_cast<size_t>(y) * 400 + x] = CelColour(x / 20, y / 20);
        Image* numbers = NewImage(400, 240, sheet);
        numbers->numCols = 20;
        numbers->numRows = 12;
        gImages.Set(L"GridNumbers", numbers);
        gColorConstants.Set(L"highlight_color", Color(0, 0, 255, 255));
        PuzzleRecord record;
        record.solution = gridtest::FromRows({"10110", "00000", "00000", "00000", "00000"});
        gPuzzles[0] = {PuzzleSet{record}};
        gSets[0] = {SetRecord{}};
    }
    void TearDown() override
    {
        ClearGameTables();
        gImages.Clear();
        gColorConstants.Clear();
        Graphics::ClearLayerPool();
        RenderTest::TearDown();
    }
    uint32_t At(const std::vector<uint32_t>& s, int x, int y) const { return s[static_cast<size_t>(y) * 800 + x]; }

    std::vector<uint32_t> Render(PlayTileGrid& grid)
    {
        FillScreen(Argb(255, 0, 0, 0));
        {
            Graphics g(d3d->screenImage);
            g.Translate(grid.x, grid.y);
            grid.Draw(&g);
            if (grid.ShowsLineHighlight())
                grid.DrawOnTop(&g);
            g.FlushBatch();
        }
        std::vector<uint32_t> shot = ReadScreen();
        if (const char* dir = std::getenv("OVL_PICTURES"))
            WriteScreenPicture(std::string(dir) + "/play-grid.png", shot, 800, 600);
        return shot;
    }
};

TEST_F(PlayTileGridDrawTest, CluesShowTheirCelsBesideTheGridAndTheHoveredLineIsHighlighted)
{
    PlayTileGrid grid(0, 0, 0);
    grid.clueOpacity = 1;
    grid.rowClues[0][1].satisfied = true; // the row's 2
    grid.SetDisabled(false);
    grid.mouseOver = true;
    grid.lineStart = grid.lineEnd = {3, 2};
    const std::vector<uint32_t> shot = Render(grid);
    const int gx = 209;
    const int gy = 209;
    EXPECT_EQ(At(shot, gx - 3, gy - 3), Argb(255, 90, 90, 90)) << "the background's border";
    // Column 0's clue 1 sits a cell above the grid, centred: plain, length 1.
    EXPECT_EQ(At(shot, gx + 5 + 10, gy - kCell + 5 + 10), CelColour(0, 0));
    // Column 3's clue 1 is on the highlighted column: row 1 of the sheet.
    EXPECT_EQ(At(shot, gx + 3 * kCell + 15, gy - kCell + 15), CelColour(0, 1));
    // Row 0: clues 1 then 2 to its left, the satisfied 2 next to the grid.
    EXPECT_EQ(At(shot, gx - 2 * kCell + 15, gy + 15), CelColour(0, 0));
    EXPECT_EQ(At(shot, gx - kCell + 15, gy + 15), CelColour(1, 2));
    // The hovered cell shows the brush highlight, its row and column the highlight colour.
    EXPECT_EQ(At(shot, gx + 3 * kCell + 15, gy + 2 * kCell + 15), Argb(255, 250, 250, 0));
    EXPECT_EQ(At(shot, gx + 15, gy + 2 * kCell + 15), Argb(255, 0, 0, 255));
    EXPECT_EQ(At(shot, gx + 3 * kCell + 15, gy + 4 * kCell + 15), Argb(255, 0, 0, 255));
    EXPECT_EQ(At(shot, gx + 15, gy + 15), Argb(255, 90, 90, 90)) << "off the line";

    grid.shovelSelected = true;
    const std::vector<uint32_t> dig = Render(grid);
    EXPECT_EQ(At(dig, gx + 3 * kCell + 15, gy + 2 * kCell + 15), Argb(255, 0, 250, 250)) << "the hole highlight";
}

} // namespace
