// Pixels drawn through Graphics and Image into the screen image of the software device.
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/graphics/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using rendertest::Argb;
using rendertest::Pattern;

namespace {

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
    // The tolerance leaves room for rounding in the blend; tests that expect exact copies compare
    // with EXPECT_EQ instead.
    return rendertest::NearPixel(actual, expected, tolerance);
}

class GraphicsDraw : public rendertest::RenderTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up before the window is opened. If opening fails, the fatal
        // assertion keeps the test body from running with a null screen.
        RenderTest::SetUp();
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        screen = d3d->screenImage;
    }
    void TearDown() override
    {
        // Pooled layers outlive the Graphics that used them, so they are dropped before the base
        // fixture is torn down.
        Graphics::ClearLayerPool();
        RenderTest::TearDown();
    }

    // The cast comes before the multiplication so that the pixel count is computed as size_t and
    // not as int.
    Image* Solid(int w, int h, uint32_t colour, bool premultiply = false)
    {
        return NewImage(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour), premultiply);
    }
    // 800 is the width passed to InitWindowed and has to change with it. Nothing checks the
    // bounds.
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[static_cast<size_t>(y) * 800 + x]; }

    // Borrowed from the device; set again for each test.
    Image* screen = nullptr;
};

TEST_F(GraphicsDraw, ClippedImagesRectanglesAndLines)
{
    const uint32_t black = Argb(255, 0, 0, 0);
    FillScreen(black);
    Image* white = Solid(40, 40, Argb(255, 255, 255, 255));
    {
        Graphics g(screen);
        // Clips cover their start but not their end: 10 with width 20 means pixels 10 to 29. The
        // checks below therefore read a pixel on each side of an edge.
        g.SetClipRect(10, 10, 20, 20);
        g.DrawImage(white, 0, 0);
        g.SetClipRect(100, 100, 20, 20);
        g.SetColor(Color(0, 255, 0));
        // The rectangle covers 90 to 109 and the clip 100 to 119, which leaves 100 to 109.
        g.FillRect(90, 90, 20, 20);
        g.SetClipRect(200, 200, 20, 20);
        // The line runs from 150 to 300 but may show only within the clip, from 200 up to 220.
        g.DrawLine(150, 205, 300, 205);
    }
    // Read after the Graphics is gone, so that whatever it still held has been drawn.
    std::vector<uint32_t> s = ReadScreen();
    EXPECT_EQ(At(s, 9, 9), black);
    EXPECT_EQ(At(s, 10, 10), Argb(255, 255, 255, 255));
    EXPECT_EQ(At(s, 29, 29), Argb(255, 255, 255, 255));
    EXPECT_EQ(At(s, 30, 29), black);
    EXPECT_EQ(At(s, 29, 30), black);
    EXPECT_EQ(At(s, 99, 100), black);
    EXPECT_EQ(At(s, 100, 100), Argb(255, 0, 255, 0));
    EXPECT_EQ(At(s, 109, 109), Argb(255, 0, 255, 0));
    EXPECT_EQ(At(s, 110, 109), black);
    EXPECT_EQ(At(s, 199, 205), black);
    EXPECT_EQ(At(s, 210, 205), Argb(255, 0, 255, 0));
    EXPECT_EQ(At(s, 221, 205), black);
}

TEST_F(GraphicsDraw, TintMultipliesIntoImageDraws)
{
    FillScreen(Argb(255, 0, 0, 0));
    Image* white = Solid(4, 4, Argb(255, 255, 255, 255));
    // Opaque white has the same pixels in both alpha forms, so setting the flag alone is enough.
    white->premultiplied = 1;
    {
        Graphics g(screen);
        // This tint stays in force for the second draw too. White at alpha 128 over black gives
        // 128 in each channel; with the red colour added, only the red channel keeps its 128.
        g.MultiplyTint(Color(255, 255, 255, 128));
        g.DrawImage(white, 0, 0);
        // Without this, the colour set next would have no effect on images.
        g.SetTintImages(true);
        g.SetColor(Color(255, 0, 0));
        g.DrawImage(white, 10, 0);
    }
    std::vector<uint32_t> s = ReadScreen();
    EXPECT_TRUE(Near(At(s, 1, 1), Argb(255, 128, 128, 128), 1));
    EXPECT_TRUE(Near(At(s, 11, 1), Argb(255, 128, 0, 0), 1));
}

TEST_F(GraphicsDraw, ATintOrColourDarkensAStraightAlphaImageOnce)
{
    // Opaque white is the same in either form, so both images must come out alike: half grey
    // for white at alpha 128, where the straight one came out a quarter.
    struct Case {
        const char* name;
        bool tint;
        bool batched;
        bool stretched;
    } cases[] = {
        {"tint", true, false, false},
        {"colour", false, false, false},
        {"tint, batched", true, true, false},
        {"colour, stretched", false, false, true},
    };
    FillScreen(Argb(255, 0, 0, 0));
    Image* straight = Solid(4, 4, Argb(255, 255, 255, 255));
    Image* premultiplied = Solid(4, 4, Argb(255, 255, 255, 255), true);
    int y = 0;
    for (const Case& c : cases) {
        // A new context for each case, because MultiplyTint builds on the tint already there and
        // would darken the later rows.
        Graphics g(screen);
        if (c.tint)
            g.MultiplyTint(Color(255, 255, 255, 128));
        // The colour counts for images only when this is on, so in the tint cases the colour set
        // next changes nothing and just one darkening is tested at a time.
        g.SetTintImages(!c.tint);
        g.SetColor(Color(255, 255, 255, 128));
        g.SetBatching(c.batched, 0);
        // Straight goes at x = 0 and premultiplied at x = 10, both in the row of the case.
        // Darkening twice would give 128 * 128 / 255, about 64, far outside the tolerance.
        for (Image* image : {straight, premultiplied}) {
            const int x = image == straight ? 0 : 10;
            if (c.stretched)
                g.DrawImageStretchedTo(image, Rect(x, y, 8, 8), Rect(0, 0, 4, 4));
            else
                g.DrawImage(image, x, y);
        }
        // Sends out the batched case; for the others nothing is pending.
        g.SetBatching(false, 0);
        y += 10;
    }
    std::vector<uint32_t> s = ReadScreen();
    // The second pass walks the cases in the same order with the same step, so y must start again
    // at 0.
    y = 0;
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(At(s, 11, y + 1), Argb(255, 128, 128, 128), 1)) << c.name << " (premultiplied)";
        EXPECT_TRUE(Near(At(s, 1, y + 1), Argb(255, 128, 128, 128), 1)) << c.name << " (straight)";
        y += 10;
    }
}

TEST_F(GraphicsDraw, EachDrawMode)
{
    const uint32_t base = Argb(255, 40, 80, 120);
    // Worked for the red channel over 40: normal gives 100 + 40 * 127 / 255 = 120 and additive 100
    // + 40 = 140. Subtract gives 40 - 100, held at 0, and takes 128 from the alpha as well,
    // leaving 127. Opaque copies all four channels.
    const uint32_t premultipliedSource = Argb(128, 100, 50, 0);
    struct Case {
        const char* name;
        int32_t mode;
        bool straightSource;
        uint32_t expected;
    } cases[] = {
        {"normal", DRAWMODE_NORMAL, false, Argb(255, 120, 90, 60)},
        {"additive", DRAWMODE_ADDITIVE, false, Argb(255, 140, 130, 120)},
        {"subtract", DRAWMODE_SUBTRACT, false, Argb(127, 0, 30, 120)},
        {"opaque", DRAWMODE_OPAQUE, false, premultipliedSource},
        {"straight alpha for a source that is not premultiplied", DRAWMODE_NORMAL, true, Argb(255, 120, 90, 60)},
    };
    FillScreen(base);
    Image* premultiplied = Solid(4, 4, premultipliedSource);
    premultiplied->premultiplied = 1; // the pixels already are
    // The same colour in straight form: 200 * 128 / 255 is about 100, so drawn normally it must
    // match the premultiplied result.
    Image* straight = Solid(4, 4, Argb(128, 200, 100, 0));
    ASSERT_FALSE(straight->premultiplied);
    int x = 0;
    {
        Graphics g(screen);
        for (const auto& c : cases) {
            g.SetDrawMode(c.mode);
            g.DrawImage(c.straightSource ? straight : premultiplied, x, 0);
            x += 10;
        }
    }
    std::vector<uint32_t> s = ReadScreen();
    x = 0;
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(At(s, x + 1, 1), c.expected, 2)) << c.name;
        // Images are 4 wide and 10 apart, so this pixel lies in the gap and shows that no draw
        // spilled over.
        EXPECT_EQ(At(s, x + 5, 1), base) << c.name;
        x += 10;
    }
}

TEST_F(GraphicsDraw, MirroredStretchedRotatedAndMatrixDraws)
{
    const uint32_t base = Argb(255, 0, 0, 0);
    FillScreen(base);
    std::vector<uint32_t> pattern = Pattern(4, 4, 11);
    Image* img = NewImage(4, 4, pattern);
    Image* green = Solid(4, 4, Argb(255, 0, 255, 0));
    Image* halves = NewImage(2, 1, {Argb(255, 255, 0, 0), Argb(255, 0, 0, 255)});
    FRect whole(0, 0, 4, 4);
    FRect halvesRect(0, 0, 2, 1);
    FRect all(0, 0, 800, 600);
    DrawState state;
    // The mirrored and rotated draws are called on the screen image directly; the stretched and
    // matrix draws below go through Graphics.
    screen->DrawMirrored(img, 20, 20, &whole, &gColorWhite, &state);
    screen->DrawRotated(img, 40, 40, &whole, &all, &gColorWhite, &state, M_PI / 2, 2, 2);
    FRect wide(100, 20, 40, 4);
    screen->DrawStretchedMirrored(halves, &wide, &halvesRect, &all, &gColorWhite, &state);
    {
        Graphics g(screen);
        // A 4 x 4 image drawn at 8 x 8 fills 60 to 67, so 67 is the last green column and 68 is
        // untouched.
        g.DrawImage(green, 60, 20, 8, 8);
        Matrix4 identity;
        g.DrawImageWithMatrix(img, identity, whole, 80, 80);
        Matrix4 twice;
        twice.Scale(2, 2, 1);
        // Scaling takes place about the centre: 4 pixels become 8, reaching from 196 to 203.
        g.DrawImageWithMatrix(green, twice, whole, 200, 200);
    }
    std::vector<uint32_t> s = ReadScreen();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // The pattern is stored row by row. Its texels differ, so a flip or turn the wrong way
            // is noticed; for example texel (3, 0) lands at (40, 40) after the rotation.
            uint32_t src = pattern[j * 4 + i];
            EXPECT_EQ(At(s, 20 + 3 - i, 20 + j), src) << "mirrored " << i << "," << j;
            // A quarter turn about (2, 2), counter-clockwise on screen: texel (i, j) lands at (j, 3 - i).
            EXPECT_TRUE(Near(At(s, 40 + j, 40 + 3 - i), src, 1)) << "rotated " << i << "," << j;
            // The identity matrix centres the source on (80, 80).
            EXPECT_EQ(At(s, 78 + i, 78 + j), src) << "matrix " << i << "," << j;
        }
    // Stretched to exactly 8 x 8.
    EXPECT_EQ(At(s, 60, 20), Argb(255, 0, 255, 0));
    EXPECT_EQ(At(s, 67, 27), Argb(255, 0, 255, 0));
    EXPECT_EQ(At(s, 68, 27), base);
    EXPECT_EQ(At(s, 67, 28), base);
    // Stretched and mirrored: blue now on the left, red on the right.
    EXPECT_EQ(At(s, 100, 21), Argb(255, 0, 0, 255));
    // The two outermost columns are read, away from the middle where red and blue meet.
    EXPECT_EQ(At(s, 139, 21), Argb(255, 255, 0, 0));
    // A scaled matrix draw covers 8 x 8 centred on (200, 200).
    EXPECT_EQ(At(s, 196, 196), Argb(255, 0, 255, 0));
    EXPECT_EQ(At(s, 203, 203), Argb(255, 0, 255, 0));
    EXPECT_EQ(At(s, 195, 196), base);
    EXPECT_EQ(At(s, 204, 203), base);
}

TEST_F(GraphicsDraw, PolygonsTrianglesGridsAndClears)
{
    const uint32_t base = Argb(255, 0, 0, 0);
    FillScreen(base);
    Image* solid = Solid(8, 8, Argb(255, 0, 200, 100));
    DrawState state;
    FRect all(0, 0, 800, 600);
    Color red(255, 0, 0);
    const POINT square[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    // The offset (100, 0) moves the square to 110 to 119, so its own coordinates must stay black.
    screen->FillPolygon(square, 4, &all, &red, &state, 100, 0, 0);
    // Two triangles over (30, 30)-(46, 46), texture coordinates over the whole image.
    TexturedTriangle triangles[2] = {
        {{{0, 0, 0, 0, 0}, {16, 0, 1, 0, 0}, {0, 16, 0, 1, 0}}},
        {{{16, 0, 1, 0, 0}, {16, 16, 1, 1, 0}, {0, 16, 0, 1, 0}}},
    };
    // Coordinates are relative to (30, 30). The two samples below lie along the diagonal shared by
    // the triangles, from (46, 30) to (30, 46), where a gap between them would show.
    screen->DrawTrianglesTextured(solid, triangles, 2, 0, &gColorWhite, &state, 30, 30);
    Matrix4 identity;
    FRect source(0, 0, 8, 8);
    // However finely the 8 x 8 source is divided, it covers 196 to 203, so 205 is outside.
    screen->DrawPolygonTextured(solid, &identity, &source, 4, 3, &all, &gColorWhite, &state, 200, 200);
    {
        Graphics g(screen);
        g.SetColor(Color(255, 255, 255));
        g.FillRect(300, 300, 10, 10);
    }
    Rect hole(302, 302, 4, 4);
    // Clearing writes zero to every channel, alpha included, instead of painting black. The hole
    // covers 302 to 305, and the white at 301 must survive.
    screen->ClearRect(&hole);
    std::vector<uint32_t> s = ReadScreen();
    EXPECT_EQ(At(s, 115, 15), Argb(255, 255, 0, 0));
    EXPECT_EQ(At(s, 125, 15), base);
    EXPECT_EQ(At(s, 15, 15), base); // offset by (100, 0)
    EXPECT_EQ(At(s, 38, 38), Argb(255, 0, 200, 100));
    EXPECT_EQ(At(s, 31, 44), Argb(255, 0, 200, 100));
    EXPECT_EQ(At(s, 50, 38), base);
    // The grid is centred on (200, 200), as the matrix draw is.
    EXPECT_EQ(At(s, 197, 197), Argb(255, 0, 200, 100));
    EXPECT_EQ(At(s, 203, 203), Argb(255, 0, 200, 100));
    EXPECT_EQ(At(s, 205, 200), base);
    EXPECT_EQ(At(s, 301, 301), Argb(255, 255, 255, 255));
    EXPECT_EQ(At(s, 303, 303), 0u);
}

TEST_F(GraphicsDraw, CelDraws)
{
    const uint32_t base = Argb(255, 0, 0, 0);
    FillScreen(base);
    // 3 columns by 2 rows of 4 x 4 cels, each its own colour.
    std::vector<uint32_t> sheetPixels(12 * 8);
    // Each cel gets its own red from its column and green from its row. Column 1, row 1 is (80,
    // 200, 0), so a wrong cel shows up as a wrong colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            sheetPixels[y * 12 + x] = Argb(255, 40 * (x / 4 + 1), 100 * (y / 4 + 1), 0);
    Image* sheet = NewImage(12, 8, sheetPixels);
    sheet->numCols = 3;
    sheet->numRows = 2;
    {
        Graphics g(screen);
        g.Translate(50, 50);
        g.DrawImageCel(sheet, 4); // column 1, row 1, at the origin
        g.DrawImageCel(sheet, 10, 0, 2, 0);
        g.DrawImageCel(sheet, 20, 0, 3, 0); // outside the sheet: nothing
    }
    std::vector<uint32_t> s = ReadScreen();
    EXPECT_EQ(At(s, 50, 50), Argb(255, 80, 200, 0));
    EXPECT_EQ(At(s, 53, 53), Argb(255, 80, 200, 0));
    EXPECT_EQ(At(s, 54, 53), base);
    EXPECT_EQ(At(s, 60, 50), Argb(255, 120, 100, 0));
    EXPECT_EQ(At(s, 63, 53), Argb(255, 120, 100, 0));
    // With the translation, the missing cel would have covered 70 to 73; its full width is
    // checked.
    for (int x = 70; x < 74; ++x)
        EXPECT_EQ(At(s, x, 51), base);
}

// Draws sprites of three images, some clipped, tinted or additive, none overlapping.
void DrawSprites(Graphics& g, Image* a, Image* b, Image* c)
{
    // The first column starts at x = -5 and the first row at y = -3, so those sprites are cut by
    // the clip.
    g.SetClipRect(0, 0, 300, 200);
    Image* images[3] = {a, b, c};
    for (int i = 0; i < 60; ++i) {
        // Twelve columns 25 apart and five rows 42 apart leave gaps around the 16 x 16 sprites.
        // This matters because batching reorders draws by mode and image, which would change the
        // pixels where sprites overlap.
        int x = (i % 12) * 25 - 5;
        int y = (i / 12) * 42 - 3;
        g.SetDrawMode(i % 5 == 0 ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
        g.SetTintImages(i % 3 == 0);
        g.SetColor(Color(255, 128 + i, 255 - i, 200));
        // The source starts at 0 to 3 and is 16 wide, so it stays within the 20 x 20 images.
        g.DrawImage(images[i % 3], x, y, Rect(i % 4, 0, 16, 16));
    }
    // Crosses both far edges of the clip, leaving 10 x 10 visible. The last sprite ends before x =
    // 286 and y = 181, so this doesn't overlap it.
    g.DrawImageDualTexture(a, 290, 190, FRect(0, 0, 20, 20), c, FRect(0, 0, 20, 20));
}

TEST_F(GraphicsDraw, BatchedAndUnbatchedDrawsGiveTheSamePixels)
{
    Image* a = NewImage(20, 20, Pattern(20, 20, 1));
    std::vector<uint32_t> translucent = Pattern(20, 20, 2);
    // Keeps the colours and sets the alpha to 128 throughout, so that real blending is compared as
    // well as opaque copying.
    for (auto& p : translucent)
        p = (p & 0x00FFFFFF) | 0x80000000u;
    Image* b = NewImage(20, 20, translucent, true);
    Image* c = NewImage(20, 20, Pattern(20, 20, 3));

    FillScreen(Argb(255, 30, 60, 90));
    {
        Graphics g(screen);
        DrawSprites(g, a, b, c);
    }
    std::vector<uint32_t> direct = ReadScreen();

    // The same background again, or the second run would blend over the first.
    FillScreen(Argb(255, 30, 60, 90));
    {
        Graphics g(screen);
        g.SetBatching(true, 0);
        DrawSprites(g, a, b, c);
        // Shows that draws were really held back; otherwise the comparison would set direct
        // drawing against itself.
        EXPECT_FALSE(g.batch.empty());
        g.SetBatching(false, 0);
    }
    std::vector<uint32_t> batched = ReadScreen();
    ASSERT_EQ(direct.size(), batched.size());
    // Differences are counted so that a failure gives one message and not one for each of 480,000
    // pixels. No tolerance is allowed: both paths must round alike.
    size_t differing = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        if (direct[i] != batched[i])
            ++differing;
    EXPECT_EQ(differing, 0u);
    // Pixel (30, 10) lies in the second sprite, which spans x from 20 to 35. Without this check
    // two blank screens would pass.
    EXPECT_NE(direct[static_cast<size_t>(10) * 800 + 30], Argb(255, 30, 60, 90)); // something was drawn
}

TEST_F(GraphicsDraw, CrossFadeThroughAnOffscreenLayer)
{
    const uint32_t base = Argb(255, 0, 0, 0);
    FillScreen(base);
    Image* from = Solid(200, 100, Argb(255, 200, 0, 0));
    Image* to = Solid(200, 100, Argb(255, 0, 0, 255));
    {
        Graphics g(screen);
        // Set before the layer opens and still in force inside it. The pictures therefore lie at
        // (100, 50) within the layer, up to (299, 149) on screen.
        g.Translate(100, 50);
        g.SetOffscreenLayer(true);
        g.SetTintImages(true);
        // The weights 191 and 64 add up to 255, so the finished layer is opaque where the pictures
        // lie and the background doesn't show through.
        g.SetColor(Color(255, 255, 255, 191)); // three quarters of the old picture
        g.DrawImage(from, 0, 0);
        g.SetColor(Color(255, 255, 255, 64)); // a quarter of the new one
        g.DrawImage(to, 0, 0);
        g.SetOffscreenLayer(false);
    }
    std::vector<uint32_t> s = ReadScreen();
    // The two draws must add up, though the test sets no draw mode: red 200 * 191 / 255 is about
    // 150, and blue is 64. Ordinary blending of the second picture over the first would lower the
    // red to about 112.
    EXPECT_TRUE(Near(At(s, 100, 50), Argb(255, 150, 0, 64), 2));
    EXPECT_TRUE(Near(At(s, 299, 149), Argb(255, 150, 0, 64), 2));
    EXPECT_EQ(At(s, 99, 50), base);
    EXPECT_EQ(At(s, 300, 149), base);
    // Far from the pictures the layer is empty, and compositing it must leave the screen as it
    // was.
    EXPECT_EQ(At(s, 500, 400), base);
}

TEST_F(GraphicsDraw, ALabelDrawnWhileBatchingLandsOnTopOfItsButton)
{
    FillScreen(Argb(255, 0, 0, 0));
    Image* button = Solid(40, 20, Argb(255, 0, 0, 200));
    {
        Graphics g(screen);
        g.SetBatching(true, 0);
        g.DrawImage(button, 10, 10);
        g.SetColor(Color(255, 255, 0));
        // The rectangle plays the part of the label. It is drawn directly, so the pending button
        // has to go out first or it would cover the rectangle when the scope closes.
        g.FillRect(15, 15, 5, 5);
    }
    std::vector<uint32_t> s = ReadScreen();
    EXPECT_EQ(At(s, 17, 17), Argb(255, 255, 255, 0));
    // The rectangle ends at 19, so here the button shows and proves that it was drawn too.
    EXPECT_EQ(At(s, 30, 17), Argb(255, 0, 0, 200));
}

} // namespace
