// The generator's picture-to-puzzle step on pictures made in the test.
#include "tools/puzzlegen/PuzzleArt.h"

#include <gtest/gtest.h>

namespace {

// w x h pixels, each from the function.
template <typename F>
void Fill(ImageData* image, int w, int h, F pixel)
{
    image->width = w;
    image->height = h;
    image->bits = AllocateImageBits(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image->bits[y * w + x] = pixel(x, y);
    }
}

} // namespace

TEST(PuzzleArt, TilesGiveThePaletteInEveryShade)
{
    // Two 4-pixel cels: red, and blue with a transparent half that must not dilute it.
    ImageData tiles;
    Fill(&tiles, 8, 4, [](int x, int y) -> uint32_t { return x < 4 ? 0xFFC80000 : y < 2 ? 0xFF0000C8 : 0x00FFFFFF; });
    puzzlegen::Palette palette = puzzlegen::PaletteFromTiles(tiles, 2, 4);
    ASSERT_EQ(palette.entries.size(), 8u);
    EXPECT_DOUBLE_EQ(palette.entries[0].r, 200);
    EXPECT_DOUBLE_EQ(palette.entries[4].b, 200);
    EXPECT_DOUBLE_EQ(palette.entries[4].r, 0);
    // The game's grey levels for four shades: 255, 223, 191, 159.
    EXPECT_NEAR(palette.entries[3].r, 200 * 159 / 255.0, 1e-9);
    EXPECT_EQ(puzzlegen::ShadeLevel(1, 4), 223);
    EXPECT_EQ(puzzlegen::ShadeLevel(2, 4), 191);
    EXPECT_TRUE(puzzlegen::PaletteFromTiles(tiles, 3, 4).entries.empty()); // 8 is not 3 cels

    EXPECT_EQ(puzzlegen::NearestArt({200, 0, 0}, palette), 0);
    EXPECT_EQ(puzzlegen::NearestArt({0, 0, 125}, palette), 7); // blue, darkest shade
}

TEST(PuzzleArt, CoveredCellsBecomeSolidWithTheirColour)
{
    ImageData tiles;
    Fill(&tiles, 2, 1, [](int x, int) -> uint32_t { return x == 0 ? 0xFFC80000 : 0xFF0000C8; });
    puzzlegen::Palette palette = puzzlegen::PaletteFromTiles(tiles, 2, 2);

    // 8 x 8 pixels over a 2 x 2 grid: the top left cell red, the top right blue at 3/4
    // coverage, the bottom left a quarter covered, the bottom right empty.
    ImageData picture;
    Fill(&picture, 8, 8, [](int x, int y) -> uint32_t {
        if (y < 4)
            return x < 4 ? 0xFFC80000 : (y < 3 ? 0xFF0000C8 : 0);
        return x < 2 && y < 6 ? 0xFF0000C8 : 0;
    });
    struct Case {
        double threshold;
        nono::Picture grid;
    } cases[] = {{0.5, {"11", "00"}}, {0.25, {"11", "10"}}, {0.8, {"10", "00"}}};
    for (const Case& c : cases) {
        puzzlegen::Puzzle puzzle = puzzlegen::MakePuzzle(picture, 2, c.threshold, palette);
        EXPECT_EQ(puzzle.grid, c.grid) << c.threshold;
        for (int r = 0; r < 2; ++r) {
            for (int col = 0; col < 2; ++col) {
                int art = puzzle.art[static_cast<size_t>(r)][static_cast<size_t>(col)];
                bool solid = c.grid[static_cast<size_t>(r)][static_cast<size_t>(col)] == '1';
                // Holes have no tile; solid cells take their colour's cel (0 red, 1 blue).
                int expected = !solid ? -1 : (r == 0 && col == 0 ? 0 : 2);
                EXPECT_EQ(art, expected) << c.threshold << " at " << r << "," << col;
            }
        }
    }
}
