// The small previews and the puzzle icon drawn on the software device: the frame, the picture
// at its cells (a cell without a tile left empty), and the new icon's fade-in.
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "game/data/ArtTiles.h"
#include "game/grids/PuzzleIcon.h"
#include "game/grids/SmallArtGrid.h"
#include "graphics/Graphics.h"
#include "tests/graphics/RenderFixture.h"

#include <cstdlib>

using namespace rendertest;

namespace {

// Previews and icons are drawn in flat, distinct colours on a software device, and single pixels
// of the screen are read back to tell which layer ended up on top. SetUp opens the window and
// registers frames, a sheet of four cels and the tile data; Render clears the screen, draws one
// widget at its place and returns the pixels. The icon test draws the icon's finished picture
// itself at the origin. Black is the cleared screen, so a black pixel was never drawn on.
constexpr uint32_t kBlack = Argb(255, 0, 0, 0);
constexpr uint32_t kFrame = Argb(255, 60, 70, 80);
// No image registered here holds this colour: it is the ground the icon paints for itself.
constexpr uint32_t kIconBack = Argb(255, 189, 170, 148);

// Green runs 40, 90, 140, 190 for cels 0 to 3, so one pixel identifies the cel.
uint32_t CelColour(int v) { return Argb(255, 200, 40 + 50 * v, 100); }

// A square picture of n cells: value (x + y) % 4, and no tile at (n - 1, n - 1).
PuzzleRecord Record(int n)
{
    PuzzleRecord record;
    record.solution.assign(n, std::vector<int32_t>(n, 1));
    record.art.assign(n, std::vector<int32_t>(n, 0));
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            record.art[x][y] = (x + y) % 4;
    // The corner would otherwise hold 0 for n = 5 and 2 for n = 10, both ordinary cels.
    record.art[n - 1][n - 1] = -1;
    return record;
}

// Holds the window and the global tables that the drawn widgets look up by name. What SetUp
// registers, TearDown removes again, so tests do not see each other's images or definitions.
class PreviewDrawTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Images and tiles need the device, so the window comes first and a failure ends the
        // set-up here.
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        for (int n : {5, 10}) {
            // Cells of 8 pixels with a border of 3 on either side: 46 for five cells, 86 for ten.
            const int side = n * 8 + 6;
            gImages.Set(L"SmallGrid" + std::to_wstring(n), NewImage(side, side, std::vector<uint32_t>(side * side, kFrame)));
        }
        std::vector<uint32_t> sheet(40 * 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
                sheet[static_cast<size_t>(y) * 40 + x] = CelColour(x / 10);
        Image* tiles = NewImage(40, 10, sheet, true);
        // Splits the 40 pixels into four cels of 10, matching the x / 10 used to colour them.
        tiles->numCols = 4;
        gImages.Set(L"ArtTiles", tiles);
        gIntConstants.Set(L"shades", 1);
        // Load takes no arguments, so the sheet and the constant have to be registered before it.
        ArtTiles::Load();
    }
    void TearDown() override
    {
        // Everything made on the device goes before the base class takes the device down, and the
        // tiles go before the images they came from.
        ArtTiles::Unload();
        gImages.Clear();
        gIntConstants.Clear();
        gAnimationDefinitions.Clear();
        Graphics::ClearLayerPool();
        RenderTest::TearDown();
    }
    // 800 is the screen's width; coordinates are not checked, so they must lie within 800 x 600.
    static uint32_t At(const std::vector<uint32_t>& s, int x, int y) { return s[static_cast<size_t>(y) * 800 + x]; }

    std::vector<uint32_t> Render(Widget& widget, const char* picture)
    {
        FillScreen(kBlack);
        {
            // The inner block ends the drawing context before the screen is read.
            Graphics g(d3d->screenImage);
            // Widgets draw in their own coordinates, so the origin is moved to the widget's
            // corner.
            g.Translate(widget.x, widget.y);
            widget.Draw(&g);
            // Draws still waiting in the batch would be absent from the pixels read below.
            g.FlushBatch();
        }
        std::vector<uint32_t> shot = ReadScreen();
        // Pictures are written only when the variable names a directory. A test that renders twice
        // under one name keeps the last: for the solved preview, ten cells.
        if (const char* dir = std::getenv("OVL_PICTURES"))
            WriteScreenPicture(std::string(dir) + "/" + picture, shot, 800, 600);
        return shot;
    }
};

TEST_F(PreviewDrawTest, SolvedPreviewShowsThePictureInsideItsFrame)
{
    for (int n : {5, 10}) {
        SmallArtGrid grid(100, 120, Record(n), true);
        EXPECT_EQ(grid.x, 100);
        EXPECT_EQ(grid.y, 120);
        EXPECT_EQ(grid.width, n * 8 + 6) << n;
        EXPECT_EQ(grid.height, n * 8 + 6) << n;
        EXPECT_FLOAT_EQ(grid.tileScale, 8.0f) << n;
        EXPECT_FALSE(grid.handCursor);
        const std::vector<uint32_t> shot = Render(grid, "small-art-grid.png");
        // The frame starts 3 pixels up and left of the widget at (100, 120), which puts the first
        // cell exactly on the widget's corner.
        EXPECT_EQ(At(shot, 97, 117), kFrame) << "the frame's border lies outside the widget";
        EXPECT_EQ(At(shot, 96, 117), kBlack);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                // The cell without a tile must show the frame beneath it.
                const uint32_t expected = x == n - 1 && y == n - 1 ? kFrame : CelColour((x + y) % 4);
                // Samples the middle of each 8-pixel cell, away from blended edges: cell (4, 4) is
                // read at (136, 156).
                ASSERT_EQ(At(shot, 100 + x * 8 + 4, 120 + y * 8 + 4), expected) << n << ": " << x << ", " << y;
            }
    }
}

TEST_F(PreviewDrawTest, UnsolvedPreviewShowsOnlyTheFrame)
{
    SmallArtGrid grid(100, 120, Record(10), false);
    // An unsolved preview keeps no picture data at all, so drawing has nothing to reveal.
    EXPECT_TRUE(grid.art.empty());
    EXPECT_EQ(grid.width, 86);
    const std::vector<uint32_t> shot = Render(grid, "small-grid.png");
    for (int x = 97; x < 97 + 86; x += 5)
        for (int y = 117; y < 117 + 86; y += 5)
            ASSERT_EQ(At(shot, x, y), kFrame) << x << ", " << y;
    // The frame covers x from 97 to 182: 183 is the first column beyond it, taken on its last row,
    // 202.
    EXPECT_EQ(At(shot, 97 + 86, 117 + 85), kBlack);
}

TEST_F(PreviewDrawTest, IconFramesAMiniatureCentredOnItsPlace)
{
    PuzzleIcon icon(200, 150, Record(5), false);
    // The given point is the centre: 200 - 46 / 2 = 177 and 150 - 23 = 127.
    EXPECT_EQ(icon.x, 177);
    EXPECT_EQ(icon.y, 127);
    EXPECT_EQ(icon.width, 46);
    EXPECT_EQ(icon.height, 46);
    EXPECT_EQ(icon.image, icon.picture.get());
    EXPECT_FLOAT_EQ(icon.opacity, 1.0f);
    EXPECT_TRUE(icon.widgets.empty());
    FillScreen(kBlack);
    {
        Graphics g(d3d->screenImage);
        // Drawn at the origin and not through the widget, so the pixels below are in the picture's
        // own coordinates.
        g.DrawImage(icon.image, 0, 0);
    }
    const std::vector<uint32_t> shot = ReadScreen();
    if (const char* dir = std::getenv("OVL_PICTURES"))
        WriteScreenPicture(std::string(dir) + "/puzzle-icon.png", shot, 800, 600);
    // The outermost and innermost pixels of the 3-pixel border on both sides of the 40 pixels of
    // cells.
    for (int p : {0, 2, 43, 45}) {
        EXPECT_EQ(At(shot, p, 20), kIconBack) << p;
        EXPECT_EQ(At(shot, 20, p), kIconBack) << p;
    }
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            const uint32_t expected = x == 4 && y == 4 ? kIconBack : CelColour((x + y) % 4);
            ASSERT_EQ(At(shot, 3 + x * 8 + 4, 3 + y * 8 + 4), expected) << x << ", " << y;
        }
    EXPECT_EQ(At(shot, 46, 20), kBlack);
}

TEST_F(PreviewDrawTest, NewIconFadesInOverAHundredUpdatesWithSparkles)
{
    // An empty script is enough: the test checks which animation is attached, not how it plays.
    gAnimationDefinitions.Set(L"new_puzzle_sparkles", AnimationDefinition{L"new_puzzle_sparkles", {}});
    PuzzleIcon icon(200, 150, Record(5), true);
    EXPECT_FLOAT_EQ(icon.opacity, 0.0f);
    ASSERT_EQ(icon.widgets.size(), 1u);
    auto* sparkles = dynamic_cast<AnimationWidget*>(icon.widgets.front());
    ASSERT_NE(sparkles, nullptr);
    EXPECT_EQ(sparkles->definition->name, L"new_puzzle_sparkles");
    EXPECT_TRUE(sparkles->removeWhenScriptDone);
    EXPECT_EQ(sparkles->variables[L"width"], L"46");
    EXPECT_EQ(sparkles->variables[L"height"], L"46");
    // One update of the game: the whole step first, then the fractional one with a full fraction.
    const auto steps = [&](int count) {
        for (int i = 0; i < count; ++i) {
            icon.UpdateUnpaused();
            icon.UpdateFractionUnpaused(1.0f);
        }
    };
    steps(50);
    EXPECT_NEAR(icon.opacity, 0.5f, 0.001f);
    steps(49);
    // After 99 updates the icon must still be short of full opacity.
    EXPECT_LT(icon.opacity, 1.0f);
    steps(1);
    // A hundred float steps of 0.01 sum to a millionth short of 1; the next step lands on it.
    EXPECT_NEAR(icon.opacity, 1.0f, 1e-5f);
    steps(1);
    EXPECT_EQ(icon.opacity, 1.0f);
    // A speed of 0 ends the fade, so later updates leave the opacity at exactly 1.
    EXPECT_EQ(icon.fadeSpeed, 0.0f);
    icon.RemoveAllWidgets(true, true);
}

} // namespace
