// The art reveal: the start times of the tiles, the end, the play grid's tiles told to fade,
// and the picture drawn on the software device as the clock runs.
#include "game/data/ArtTiles.h"
#include "game/grids/PlayArtGrid.h"
#include "graphics/Graphics.h"
#include "tests/game/grids/PlayGridFixture.h"
#include "tests/graphics/RenderFixture.h"

#include <algorithm>
#include <cstdlib>

using gridtest::FromRows;
using gridtest::PlayGridTest;
using gridtest::Statement;
using namespace rendertest;

namespace {

CellColumns Square(int n, int32_t value) { return CellColumns(n, std::vector<int32_t>(n, value)); }

// Joins the columns in order, so the same index means the same cell in two grids and their start
// times can be compared directly.
std::vector<int32_t> Flatten(const CellColumns& cells)
{
    std::vector<int32_t> all;
    for (const auto& column : cells)
        all.insert(all.end(), column.begin(), column.end());
    return all;
}

class PlayArtGridTest : public PlayGridTest {
protected:
    void SetUp() override
    {
        // The base comes first: it builds the application and the shared tables that these two
        // constants join.
        PlayGridTest::SetUp();
        gIntConstants.Set(L"art_reveal_delay", 50);
        gIntConstants.Set(L"art_reveal_speed", 30);
    }
};

TEST_F(PlayArtGridTest, TenByTenStartsFrom52To250AndEndsAfter280)
{
    PuzzleRecord record;
    record.solution = Square(10, 0);
    record.art = Square(10, 3);
    // The shuffle draws on rand(), so a fixed seed makes the layout repeatable.
    std::srand(7);
    auto* art = new PlayArtGrid(record, nullptr);
    screen.AddWidget(art);
    EXPECT_EQ(art->GetSize(), 10);
    EXPECT_EQ(art->fadeTime, 30);
    // 20 updates for each of the 10 cells of a side, plus the delay of 50 and the fade of 30.
    EXPECT_EQ(art->end, 280);
    std::vector<int32_t> times = Flatten(art->revealTimes);
    ASSERT_EQ(times.size(), 100u);
    std::vector<int32_t> expected;
    // k = 0 gives 20 / 10 + 50 = 52, k = 1 gives 54 and k = 99 gives 2000 / 10 + 50 = 250.
    for (int k = 0; k < 100; ++k)
        expected.push_back(20 * (k + 1) / 10 + 50); // two starts on every even clock value
    std::vector<int32_t> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(sorted.front(), 52);
    EXPECT_EQ(sorted.back(), 250);
    EXPECT_NE(times, expected) << "the starts are shuffled over the cells";

    // Another seed lays them out differently.
    std::srand(8);
    // This one never joins the screen, so the updates below advance only the first grid's clock.
    PlayArtGrid other(record, nullptr);
    EXPECT_NE(Flatten(other.revealTimes), times);

    // The clock runs with the updates; the reveal is over once it passes the end.
    Steps(280);
    // The end itself still belongs to the reveal: at 280 it is running, at 281 it is over.
    EXPECT_EQ(art->clock, 280);
    EXPECT_FALSE(art->IsOver());
    Steps(1);
    EXPECT_TRUE(art->IsOver());
}

TEST_F(PlayArtGridTest, SmallGridsEndAfterTwentyUpdatesACellAndThePlayGridsTilesFadeUnderTheArt)
{
    gAnimationDefinitions.Set(L"fade_tile", AnimationDefinition{L"fade_tile", {Statement(L"persist")}});
    PlayTileGrid* grid = MakeGrid({"11000", "00000", "00000", "00000", "00000"});
    // Only cells (0, 0) and (1, 0) are brushed, so they are the ones checked for a fade.
    Line(grid, 0, 0, 1, 0);
    PuzzleRecord record = gPuzzles[0][0][0];
    record.art = Square(5, 1);
    PlayArtGrid art(record, grid);
    EXPECT_EQ(art.end, 20 * 5 + 50 + 30);
    EXPECT_EQ(art.x, grid->x);
    EXPECT_EQ(art.y, grid->y);
    EXPECT_EQ(art.cellSize, grid->cellSize);
    std::vector<int32_t> sorted = Flatten(art.revealTimes);
    std::sort(sorted.begin(), sorted.end());
    // With 25 tiles on a side of 5, the first start is 20 * 1 / 5 + 50 = 54 and the last 20 * 25 /
    // 5 + 50 = 150.
    EXPECT_EQ(sorted.front(), 54);
    EXPECT_EQ(sorted.back(), 150);
    for (int x : {0, 1}) {
        AnimationWidget* cell = grid->cellAnimations[x][0];
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->definition->name, L"fade_tile");
        // The play grid's tile waits for its start less 50, the delay set in SetUp: a cell
        // revealed at 54 waits 4 updates.
        EXPECT_EQ(cell->variables[L"fade-delay"], std::to_wstring(art.revealTimes[x][0] - 50));
    }
}

TEST_F(PlayArtGridTest, NoPictureHasNoTilesAndEndsAfterTheDelayAndOneFade)
{
    // A default record has no art, so the cell part of the end is 0 and just 50 + 30 remain.
    PuzzleRecord record;
    PlayArtGrid art(record, nullptr);
    EXPECT_TRUE(art.revealTimes.empty());
    EXPECT_EQ(art.end, 80);
}

// Cel v of the one-shade sheet is one colour.
uint32_t CelColour(int v) { return Argb(255, 200, 40 + 50 * v, 100); }

class PlayArtGridDrawTest : public RenderTest {
protected:
    static constexpr int kCell = 30;

    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        const int side = 5 * kCell + 12;
        gImages.Set(L"Grid5", NewImage(side, side, std::vector<uint32_t>(side * side, Argb(255, 90, 90, 90))));
        gImages.Set(L"Grid5Highlight", NewImage(kCell, kCell, std::vector<uint32_t>(kCell * kCell, 0)));
        std::vector<uint32_t> sheet(40 * 10);
        // Each cel is 10 pixels wide, so x / 10 is the cel number, from 0 to 3.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
                sheet[static_cast<size_t>(y) * 40 + x] = CelColour(x / 10);
        Image* tiles = NewImage(40, 10, sheet, true); // premultiplied, as the content's pictures load
        tiles->numCols = 4;
        gImages.Set(L"ArtTiles", tiles);
        gIntConstants.Set(L"shades", 1);
        gIntConstants.Set(L"art_reveal_delay", 10);
        gIntConstants.Set(L"art_reveal_speed", 4);
        // Comes last, when the sheet and the shade count are both in their tables.
        ArtTiles::Load();
    }
    void TearDown() override
    {
        // Unloaded while the sheet is still in gImages, the reverse of the order in SetUp.
        ArtTiles::Unload();
        gImages.Clear();
        gIntConstants.Clear();
        Graphics::ClearLayerPool();
        RenderTest::TearDown();
    }
    static uint32_t At(const std::vector<uint32_t>& s, int x, int y) { return s[static_cast<size_t>(y) * 800 + x]; }
};

TEST_F(PlayArtGridDrawTest, TilesAppearFromTheirStartFadingInOverTheFadeTime)
{
    PuzzleRecord record;
    record.solution = Square(5, 1);
    record.art = Square(5, 2);
    // In art, -1 marks a cell without a tile; other values pick the cel. Column comes first, so
    // art[1][0] is the second cell of the top row.
    record.art[4][4] = -1;
    record.art[1][0] = 1;
    PlayArtGrid art(record, nullptr);
    // Replaces the shuffled starts with known ones. A start of 0 is 10 updates old at clock 10,
    // well past the fade of 4, so those cells are fully opaque.
    for (auto& column : art.revealTimes)
        std::fill(column.begin(), column.end(), 0);
    art.revealTimes[0][0] = 10; // not started: e = 0
    art.revealTimes[2][0] = 8;  // half way: e = 2 of 4
    art.revealTimes[3][0] = 6;  // the last step of the fade: e = 4
    art.clock = 10;

    FillScreen(Argb(255, 0, 0, 0));
    {
        // The inner scope ends the Graphics before the screen is read back.
        Graphics g(d3d->screenImage);
        g.Translate(art.x, art.y);
        art.Draw(&g);
        EXPECT_FALSE(g.colorizeImages) << "the tint is not left behind";
    }
    const std::vector<uint32_t> shot = ReadScreen();
    if (const char* dir = std::getenv("OVL_PICTURES"))
        WriteScreenPicture(std::string(dir) + "/art-reveal.png", shot, 800, 600);
    // The first cell's corner is at 209, 209 on the screen; adding 15 samples the middle of a 30
    // pixel cell.
    const auto cell = [&](int cx, int cy) { return At(shot, 209 + cx * kCell + 15, 209 + cy * kCell + 15); };
    EXPECT_EQ(cell(0, 0), Argb(255, 0, 0, 0)) << "not started; the grid's background is not drawn";
    EXPECT_EQ(cell(1, 0), CelColour(1));
    EXPECT_EQ(cell(2, 2), CelColour(2)) << "stretched over the whole cell";
    // The two opposite corners prove that a 10 pixel cel fills all 30 pixels of the cell.
    EXPECT_EQ(At(shot, 209 + 2 * kCell, 209 + 2 * kCell), CelColour(2));
    EXPECT_EQ(At(shot, 209 + 3 * kCell - 1, 209 + 3 * kCell - 1), CelColour(2));
    EXPECT_EQ(cell(4, 4), Argb(255, 0, 0, 0)) << "no tile";
    // Two of four fade steps give alpha 255 * 2 / 4 = 127 over black. Cel 2 has green 40 + 50 * 2
    // = 140, and the tolerance of 2 absorbs blending's rounding.
    EXPECT_TRUE(NearPixel(cell(2, 0), Argb(255, 200 * 127 / 255, 140 * 127 / 255, 100 * 127 / 255), 2));
    EXPECT_EQ(cell(3, 0), CelColour(2)) << "alpha 255 at the fade's end";
}

} // namespace
