/*
 * Checks how ArtTiles turns one sheet of cels into darker copies and draws one cel of one copy for
 * an art value. ArtTiles::Load takes the sheet from gImages and the shade count from gIntConstants
 * and fills gArtShadeImages, from which DrawTile then works. The tests therefore call Load again
 * after changing an input. The sheets stay owned by the tests, while the tables hold plain
 * pointers to them.
 */
#include "game/data/ArtTiles.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/game/data/GameDataFixture.h"
#include "tests/graphics/RecordingImage.h"

#include <memory>
#include <vector>

using gamedatatest::GameDataTest;

namespace {

// A sheet of 2 x 3 cels of 4 x 4 pixels, every pixel (a 0xFF, r 0x80, g 0x40, b 0xC8).
std::unique_ptr<Image> MakeSheet()
{
    std::unique_ptr<Image> sheet(new Image());
    std::vector<uint32_t> pixels(8 * 12, 0xFF8040C8u);
    sheet->SetBits(pixels.data(), 8, 12, false);
    sheet->numCols = 2;
    sheet->numRows = 3;
    return sheet;
}

} // namespace

TEST(ArtTilesShades, GreyLevels)
{
    // The listed levels fit 255 - 128 * i / shades: with 4 shades that is 255 - 32, 255 - 64 and
    // 255 - 96. Shade 0 has no level here because it is the sheet itself.
    struct Case {
        int32_t shades;
        std::vector<int32_t> levels; // of shades 1 .. shades - 1
    } cases[] = {
        {4, {223, 191, 159}},
        {2, {191}},
        {1, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> levels;
        for (int32_t i = 1; i < c.shades; ++i)
            levels.push_back(ArtTiles::GetShadeLevel(i, c.shades));
        EXPECT_EQ(levels, c.levels) << c.shades;
    }
}

TEST_F(GameDataTest, ShadeImagesAreDarkerCopiesOfTheSheet)
{
    std::unique_ptr<Image> sheet = MakeSheet();
    gImages[L"ArtTiles"] = sheet.get();
    gIntConstants[L"shades"] = 4;
    ArtTiles::Load();
    ASSERT_EQ(gArtShadeImages.size(), 4u);
    // Shade 0 is the sheet's own pointer, not a copy, so the sheet must outlive its use through
    // the table.
    EXPECT_EQ(gArtShadeImages[0], sheet.get());
    const int32_t levels[] = {223, 191, 159};
    for (int i = 1; i < 4; ++i) {
        Image* shade = gArtShadeImages[static_cast<size_t>(i)];
        ASSERT_NE(shade, sheet.get());
        EXPECT_EQ(shade->numCols, 2);
        EXPECT_EQ(shade->numRows, 3);
        EXPECT_EQ(shade->premultiplied, sheet->premultiplied);
        const uint32_t g = static_cast<uint32_t>(levels[i - 1]);
        // Each colour channel is scaled by level / 255 with the fraction dropped, and alpha stays
        // 0xFF. At level 223, 0x80 gives 128 * 223 / 255 = 111, 0x40 gives 55 and 0xC8 gives 174.
        const uint32_t expected = 0xFF000000u | ((0x80 * g / 255) << 16) | ((0x40 * g / 255) << 8) | (0xC8 * g / 255);
        EXPECT_EQ(shade->GetBits()[0], expected) << i;
        EXPECT_EQ(shade->GetBits()[8 * 12 - 1], expected) << i;
    }
    EXPECT_EQ(sheet->GetBits()[0], 0xFF8040C8u); // the sheet itself is untouched

    // One shade, or none given or below 1: the sheet alone.
    for (int32_t shades : {1, 0, -3}) {
        gIntConstants[L"shades"] = shades;
        ArtTiles::Load();
        ASSERT_EQ(gArtShadeImages.size(), 1u) << shades;
        EXPECT_EQ(gArtShadeImages[0], sheet.get());
    }
    gIntConstants.Erase(L"shades");
    ArtTiles::Load();
    EXPECT_EQ(gArtShadeImages.size(), 1u);

    // A Load that finds no sheet empties the table instead of keeping the shades of the one
    // before.
    gImages.Erase(L"ArtTiles");
    ArtTiles::Load();
    EXPECT_TRUE(gArtShadeImages.empty());
}

TEST_F(GameDataTest, DrawTileStretchesTheCelOfItsShade)
{
    std::unique_ptr<Image> sheet = MakeSheet();
    gImages[L"ArtTiles"] = sheet.get();
    graphicstest::RecordingImage target(200, 200);
    Graphics g(&target);

    // No sheet loaded: nothing drawn.
    ArtTiles::DrawTile(&g, 10.0, 0, 0, 0);
    EXPECT_TRUE(target.calls.empty());

    gIntConstants[L"shades"] = 4;
    ArtTiles::Load();
    // The value holds both choices: value % 4 is the shade and value / 4 the cel, counted along
    // the rows. 22 gives shade 2 and cel 5, which in two columns is column 1 of row 2, so the
    // source starts at (4, 8). 24 would be cel 6, one past the last.
    struct Case {
        const char* name;
        int32_t value, column, row;
        int shade;       // -1: nothing drawn
        Rect source;
    } cases[] = {
        {"value 0: cel 0 of shade 0", 0, 0, 0, 0, Rect(0, 0, 4, 4)},
        {"value 7: cel 1 of shade 3", 7, 2, 1, 3, Rect(4, 0, 4, 4)},
        {"value 22: cel 5 of shade 2", 22, 3, 4, 2, Rect(4, 8, 4, 4)},
        {"no tile", -1, 1, 1, -1, Rect()},
        {"past the sheet", 24, 1, 1, -1, Rect()},
    };
    for (const Case& c : cases) {
        target.calls.clear();
        ArtTiles::DrawTile(&g, 12.5, c.value, c.column, c.row);
        if (c.shade < 0) {
            EXPECT_TRUE(target.calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(target.calls.size(), 1u) << c.name;
        const graphicstest::RecordedCall& call = target.calls[0];
        EXPECT_EQ(call.op, "DrawStretched") << c.name;
        EXPECT_EQ(call.src, gArtShadeImages[static_cast<size_t>(c.shade)]) << c.name;
        EXPECT_EQ(call.dest, FRect(12.5f * c.column, 12.5f * c.row, 12.5f, 12.5f)) << c.name;
        EXPECT_EQ(call.source, FRect(c.source.x, c.source.y, c.source.width, c.source.height)) << c.name;
    }

    // Without a "shades" constant the value is the cel.
    gIntConstants.Erase(L"shades");
    ArtTiles::Load();
    target.calls.clear();
    ArtTiles::DrawTile(&g, 10.0, 5, 0, 0);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].source, FRect(4, 8, 4, 4));
}
