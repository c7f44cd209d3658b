// Text drawn through the software device: the test font from its fixture (two layers,
// kerning, a tag), scaled sheets made on the device and through texture-sized windows, and
// a picture of both kinds of text.
#include "tests/graphics/RenderFixture.h"
#include "tests/graphics/fonts/FontTestSupport.h"

#include "engine/content/AssetImages.h"
#include "engine/content/ContentTables.h"
#include "graphics/Graphics.h"
#include "graphics/ImageData.h"
#include "graphics/PngFile.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/SysFont.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace rendertest;

namespace {

constexpr uint32_t kBlue = 0xFF2040A0;

class FontRenderTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        FillScreen(kBlue);
    }
    void TearDown() override
    {
        fonts.clear();
        // The sheets belong to the content table: the test deletes them before the device.
        fonttest::DeleteTableImages();
        RenderTest::TearDown();
    }

    ImageFont* TestFont(double scale = 1.0)
    {
        fonts.push_back(std::make_unique<ImageFont>(ovltest::SourcePath("tests/fixtures/fonts/TestFont.txt"), true, scale));
        ImageFont* font = fonts.back().get();
        EXPECT_TRUE(font->fontData->loaded);
        return font;
    }

    void Draw(Font* font, const std::wstring& text, int x, int y, const Color& colour)
    {
        Graphics g(d3d->screenImage);
        g.SetFont(font);
        g.SetColor(colour);
        g.DrawString(text, x, y);
    }

    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[(size_t)y * 800 + x]; }

    // The box of the pixels that differ from the blue ground; false when none do.
    static bool ChangedBox(const std::vector<uint32_t>& px, Rect* box)
    {
        int x0 = 800, y0 = 600, x1 = -1, y1 = -1;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (At(px, x, y) != kBlue) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        *box = Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        return x1 >= 0;
    }

    static int Count(const std::vector<uint32_t>& px, uint32_t colour)
    {
        int n = 0;
        for (uint32_t p : px)
            n += p == colour;
        return n;
    }

    std::vector<std::unique_ptr<ImageFont>> fonts;
    fonttest::Reports reports;
};

} // namespace

TEST_F(FontRenderTest, TestFontLoadsWithItsSheetFromTheDescriptorFolder)
{
    ImageFont* font = TestFont();
    EXPECT_TRUE(reports.texts.empty());
    EXPECT_EQ(font->GetDefaultPointSize(), 16);
    EXPECT_EQ(font->activeLayers.size(), 2u);
    Image* sheet = nullptr;
    ASSERT_TRUE(gImages.TryGet(L"TestFont.png", &sheet));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width, 256);
    EXPECT_EQ(sheet->wideName, L"TestFont.png");
    EXPECT_TRUE(sheet->flags & IMAGEFLAG_MINSUBDIVIDE);
    EXPECT_EQ(font->activeLayers.front().image, sheet) << "at its own size the sheet is shared";
    EXPECT_EQ(font->GetAscent(), 15);
    EXPECT_EQ(font->GetHeight(), 21);
    EXPECT_EQ(font->GetAscentPadding(), 2);
    EXPECT_EQ(font->GetLineSpacing(), 22);

    // Kerning pairs from the face pull A and V together.
    EXPECT_EQ(font->StringWidth(L"AV"), font->CharWidth(L'A') + font->CharWidth(L'V') - 1);
    EXPECT_EQ(font->StringWidth(L"To"), font->CharWidth(L'T') + font->CharWidth(L'o') - 3);

    // A second font of the same descriptor shares the sheet through the table.
    ImageFont* second = TestFont();
    EXPECT_EQ(second->activeLayers.front().image, sheet);
    // The tag flat leaves the outline out.
    second->AddTag(L"Flat");
    second->Prepare();
    EXPECT_EQ(second->activeLayers.size(), 1u);
}

TEST_F(FontRenderTest, OutlineLiesUnderTheFillAroundEachGlyph)
{
    ImageFont* font = TestFont();
    const int x = 40, y = 100;
    Draw(font, L"Hello", x, y, gColorWhite);
    std::vector<uint32_t> px = ReadScreen();
    Rect box;
    ASSERT_TRUE(ChangedBox(px, &box));
    // The glyph cells start at the top of the line; the outline reaches one pixel further.
    EXPECT_GE(box.y, y - font->GetAscent() - 1);
    EXPECT_LE(box.y + box.height, y - font->GetAscent() + font->GetHeight());
    EXPECT_GE(box.x, x - 1);
    EXPECT_LE(box.x + box.width, x + font->StringWidth(L"Hello") + 2);
    const int white = Count(px, 0xFFFFFFFF), black = Count(px, 0xFF000000);
    EXPECT_GT(white, 20) << "the fill in the text colour";
    EXPECT_GT(black, 20) << "the outline, multiplied to black";
    // Every fully white pixel has the outline, not the ground, on its left and right.
    for (int yy = box.y; yy < box.y + box.height; ++yy)
        for (int xx = box.x; xx < box.x + box.width; ++xx)
            if (At(px, xx, yy) == 0xFFFFFFFF) {
                EXPECT_NE(At(px, xx - 1, yy), kBlue) << xx << "," << yy;
                EXPECT_NE(At(px, xx + 1, yy), kBlue) << xx << "," << yy;
            }

    // Flat text has no outline, and a tinted colour reaches the fill.
    FillScreen(kBlue);
    font->AddTag(L"flat");
    Draw(font, L"Hello", x, y, Color(255, 0, 0));
    px = ReadScreen();
    EXPECT_EQ(Count(px, 0xFF000000), 0);
    EXPECT_GT(Count(px, 0xFFFF0000), 20);
}

TEST_F(FontRenderTest, ScaledTextIsDrawnFromASheetMadeOnTheDevice)
{
    ImageFont* font = TestFont();
    font->AddTag(L"flat");
    Draw(font, L"Wide", 20, 100, gColorWhite);
    Rect small;
    ASSERT_TRUE(ChangedBox(ReadScreen(), &small));

    FillScreen(kBlue);
    font->SetPointSize(32);
    Draw(font, L"Wide", 20, 300, gColorWhite);
    Rect large;
    ASSERT_TRUE(ChangedBox(ReadScreen(), &large));
    ASSERT_TRUE(font->activeLayers.front().ownsImage);
    EXPECT_NEAR(large.width, small.width * 2, 4);
    EXPECT_NEAR(large.height, small.height * 2, 3);
    // The new sheet holds every glyph at twice the size: four times the coverage.
    Image* scaled = font->activeLayers.front().image;
    const FontLayer* layer = font->activeLayers.front().baseLayer;
    const uint32_t* scaledBits = scaled->GetBits();
    const uint32_t* sourceBits = layer->image->GetBits();
    ASSERT_NE(scaledBits, nullptr);
    ASSERT_NE(sourceBits, nullptr);
    double scaledCoverage = 0, sourceCoverage = 0;
    for (int i = 0; i < scaled->width * scaled->height; ++i)
        scaledCoverage += scaledBits[i] >> 24;
    for (const auto& block : layer->chars)
        for (int c = 0; block && c < 256; ++c)
            for (int y = block[c].rect.y; y < block[c].rect.y + block[c].rect.height; ++y)
                for (int x = block[c].rect.x; x < block[c].rect.x + block[c].rect.width; ++x)
                    sourceCoverage += sourceBits[(size_t)y * layer->image->width + x] >> 24;
    ASSERT_GT(sourceCoverage, 0);
    EXPECT_NEAR(scaledCoverage / sourceCoverage, 4.0, 0.4);
}

TEST_F(FontRenderTest, ResizingInsideABatchDrawsTheOldSheetBeforeDeletingIt)
{
    ImageFont* font = TestFont();
    {
        Graphics g(d3d->screenImage);
        g.SetFont(font);
        g.SetColor(gColorWhite);
        g.SetBatching(true, 0);
        font->SetPointSize(32);
        g.DrawString(L"Wide", 20, 100); // records of a scaled sheet, still pending
        ASSERT_TRUE(font->activeLayers.front().ownsImage);
        font->SetPointSize(48);
        g.DrawString(L"Wide", 20, 300); // a new sheet replaces the recorded one
    }
    std::vector<uint32_t> px = ReadScreen();
    Rect first, second;
    std::vector<uint32_t> top(px.begin(), px.begin() + 800 * 200);
    top.resize(px.size(), kBlue);
    ASSERT_TRUE(ChangedBox(top, &first));
    std::vector<uint32_t> bottom(px.size(), kBlue);
    std::copy(px.begin() + 800 * 200, px.end(), bottom.begin() + 800 * 200);
    ASSERT_TRUE(ChangedBox(bottom, &second));
    EXPECT_LT(first.y + first.height, 200);
    EXPECT_GT(second.width, first.width);
}

TEST_F(FontRenderTest, WindowedSheetEqualsTheSheetMadeInOnePiece)
{
    // At 2.5 times the row is far wider than a 64 x 64 window.
    ImageFont* direct = TestFont(2.5);
    Image* sheet = direct->activeLayers.front().image;
    ASSERT_TRUE(direct->activeLayers.front().ownsImage);
    const int width = sheet->width, height = sheet->height;
    ASSERT_LE(width, gMaxTextureWidth);
    ASSERT_GT(width, 64);
    ASSERT_LE(height, 64);
    const uint32_t* bits = sheet->GetBits();
    ASSERT_NE(bits, nullptr);
    const std::vector<uint32_t> whole(bits, bits + (size_t)width * height);

    // The same sheet when the device's largest texture is smaller than the row: the device
    // keeps drawing from unsplit source textures, so only the windowing differs.
    const int32_t maxWidth = gMaxTextureWidth, maxHeight = gMaxTextureHeight;
    gMaxTextureWidth = gMaxTextureHeight = 64;
    ImageFont* windowed = TestFont(2.5);
    gMaxTextureWidth = maxWidth;
    gMaxTextureHeight = maxHeight;
    Image* pieces = windowed->activeLayers.front().image;
    ASSERT_EQ(pieces->width, width);
    ASSERT_EQ(pieces->height, height);
    const uint32_t* windowedBits = pieces->GetBits();
    ASSERT_NE(windowedBits, nullptr);
    int differ = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differ += windowedBits[i] != whole[i];
    EXPECT_EQ(differ, 0);
    int covered = 0;
    for (uint32_t p : whole)
        covered += p != 0;
    EXPECT_GT(covered, width * height / 4);
}

TEST_F(FontRenderTest, PictureOfSystemAndBitmapText)
{
    SysFont system(app, "Tahoma", 14);
    SysFont shadowed(app, "Arial Unicode MS", 12);
    shadowed.shadow = 1;
    ImageFont* bitmap = TestFont();
    ImageFont* large = TestFont(2.0);
    Draw(&system, L"System text: Tahoma at 14 points", 20, 40, gColorWhite);
    Draw(&shadowed, L"A shadowed system font & friends", 20, 80, Color(255, 220, 0));
    Draw(bitmap, L"Bitmap text: AVATAR To Te LT", 20, 140, gColorWhite);
    bitmap->AddTag(L"flat");
    Draw(bitmap, L"Flat bitmap text without its outline", 20, 180, Color(120, 255, 120));
    Draw(large, L"Scaled 2x", 20, 260, Color(255, 160, 160));
    const std::vector<uint32_t> px = ReadScreen();
    Rect box;
    ASSERT_TRUE(ChangedBox(px, &box));
    EXPECT_LE(box.y, 40);
    EXPECT_GE(box.y + box.height, 260);

    // OVL_FONT_PICTURE names a PNG file to write the frame to, for looking at it.
    if (const char* path = std::getenv("OVL_FONT_PICTURE")) {
        EXPECT_TRUE(WriteScreenPicture(path, px, 800, 300));
    }
}
