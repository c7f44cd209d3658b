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
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetTypes.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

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

    // Scaled sheets are filtered and the fill is partly transparent over the outline, so few
    // pixels keep the text colour exactly: the pink fill shows as clearly red pixels, the
    // outline as nearly black ones.
    static int CountPink(const std::vector<uint32_t>& px)
    {
        int n = 0;
        for (uint32_t p : px) {
            const int r = (p >> 16) & 0xFF, b = p & 0xFF;
            n += r >= 0x90 && r > b + 0x30;
        }
        return n;
    }
    static int CountDark(const std::vector<uint32_t>& px)
    {
        int n = 0;
        for (uint32_t p : px)
            n += ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
        return n;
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

// Batched records replay by sheet address. The fill's scaled sheet is copied into storage below
// the heap (static) and above it (the stack), so both orders of the fill's and the outline's
// sheets are drawn whatever the allocator does.
TEST_F(FontRenderTest, BatchedScaledTextKeepsTheFillOverTheOutlineInBothSheetOrders)
{
    const Color pink(255, 160, 160);
    ImageFont* font = TestFont(2.0);
    font->Prepare();
    ASSERT_EQ(font->activeLayers.size(), 2u);
    ActiveFontLayer& fill = font->activeLayers.front();
    ASSERT_TRUE(fill.ownsImage);
    const Image* outline = font->activeLayers.back().image;
    Image* scaled = fill.image;
    const int32_t w = scaled->width, h = scaled->height;
    ASSERT_NE(scaled->GetBits(), nullptr);
    const std::vector<uint32_t> bits(scaled->GetBits(), scaled->GetBits() + size_t(w) * size_t(h));

    alignas(Image) static unsigned char belowHeap[sizeof(Image)];
    alignas(Image) unsigned char aboveHeap[sizeof(Image)];
    for (unsigned char* storage : {belowHeap, aboveHeap}) {
        const bool fillFirst = storage == belowHeap;
        SCOPED_TRACE(fillFirst ? "fill sheet at the lower address" : "outline sheet at the lower address");
        Image* moved = new (storage) Image(false);
        moved->SetBits(bits.data(), w, h, false);
        ASSERT_EQ(moved < outline, fillFirst) << "the copy is not on the intended side of the outline sheet";
        fill.image = moved;
        fill.ownsImage = 0;
        FillScreen(kBlue);
        Draw(font, L"Scaled 2x", 20, 100, pink);
        const std::vector<uint32_t> px = ReadScreen();
        fill.image = scaled;
        fill.ownsImage = 1;
        moved->~Image();
        EXPECT_GT(CountPink(px), 150) << "the fill colour inside the glyphs";
        EXPECT_GT(CountDark(px), 150) << "the outline around them";
    }
}

// A label drawn through a batching tree: the button's picture was recorded before the text
// and must lie under it, whichever of the two pictures has the lower address.
TEST_F(FontRenderTest, BatchedButtonLabelLiesOverTheButtonInBothPictureOrders)
{
    // Static storage lies below the heap, the stack above it: one picture on each side of the
    // font's sheet, whatever the allocator does.
    alignas(Image) static unsigned char belowHeap[sizeof(Image)];
    alignas(Image) unsigned char aboveHeap[sizeof(Image)];
    Image* lower = new (belowHeap) Image(false);
    Image* higher = new (aboveHeap) Image(false);
    std::vector<uint32_t> green(200 * 60, 0xFF20A020);
    lower->SetBits(green.data(), 200, 60, false);
    higher->SetBits(green.data(), 200, 60, false);
    ImageFont* font = TestFont();
    font->AddTag(L"flat");
    font->Prepare();
    Image* sheet = font->activeLayers.front().image;
    ASSERT_TRUE(lower < sheet && sheet < higher) << "the pictures are not on both sides of the sheet";

    for (Image* picture : {lower, higher}) {
        SCOPED_TRACE(picture == lower ? "picture below the sheet's address" : "picture above it");
        FillScreen(kBlue);
        ButtonWidget button(nullptr);
        button.normalImage = picture;
        button.font = font;
        button.label = L"Wide";
        button.Resize(100, 100, 200, 60);
        {
            Graphics g(d3d->screenImage);
            g.Translate(100, 100);
            g.SetColor(gColorWhite);
            ModalFlags flags;
            flags.flagsAboveModal = flags.flagsBelowModal = WIDGETFLAGS_DRAW | WIDGETFLAGS_BATCHING;
            button.DrawTree(&flags, &g);
        }
        const std::vector<uint32_t> px = ReadScreen();
        EXPECT_GT(Count(px, 0xFF20A020), 200 * 60 / 2) << "the button's picture";
        EXPECT_GT(Count(px, 0xFFFFFFFF), 15) << "the label over it";
    }
    lower->~Image();
    higher->~Image();
}

// A measurement or deletion after a batched draw may regenerate or free the scaled sheets:
// nothing the text recorded may still wait in the batch by then.
TEST_F(FontRenderTest, MeasuringOrDeletingAFontInsideABatchLeavesNoRecordsOfItsSheets)
{
    struct Case {
        const char* name;
        void (*after)(std::unique_ptr<ImageFont>& font);
    } cases[] = {
        {"new point size, then the width of a text",
         [](std::unique_ptr<ImageFont>& f) { f->SetPointSize(20), f->StringWidth(L"Wide"); }},
        {"new scale, then the width of a character", [](std::unique_ptr<ImageFont>& f) { f->SetScale(3.0), f->CharWidth(L'W'); }},
        {"a tag, then the width of a text", [](std::unique_ptr<ImageFont>& f) { f->AddTag(L"flat"), f->StringWidth(L"W"); }},
        {"the font deleted", [](std::unique_ptr<ImageFont>& f) { f.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillScreen(kBlue);
        auto font = std::make_unique<ImageFont>(ovltest::SourcePath("tests/fixtures/fonts/TestFont.txt"), true, 2.0);
        {
            Graphics g(d3d->screenImage);
            g.SetFont(font.get());
            g.SetColor(Color(255, 160, 160));
            g.SetBatching(true, 0);
            g.DrawString(L"Wide", 20, 100);
            c.after(font);
            g.SetBatching(false, 0);
        }
        EXPECT_GT(CountPink(ReadScreen()), 100) << "the text drawn from its sheet";
    }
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

    // Inside each line's glyphs its own colours: the text colour, and the outline under it.
    auto band = [&px](int baseline, int above = 18, int below = 6) {
        const int top = std::max(baseline - above, 0), bottom = std::min(baseline + below, 600);
        return std::vector<uint32_t>(px.begin() + top * 800, px.begin() + bottom * 800);
    };
    auto countIf = [](const std::vector<uint32_t>& pixels, auto predicate) {
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), predicate));
    };
    auto yellow = [](uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) < 0x60; };
    EXPECT_GT(Count(band(40), 0xFFFFFFFF), 30) << "system text in white";
    EXPECT_GT(countIf(band(80), yellow), 30) << "shadowed system text in yellow";
    EXPECT_GT(Count(band(80), 0xFF000000), 0) << "and its shadow";
    EXPECT_GT(Count(band(140), 0xFFFFFFFF), 50) << "bitmap fill in white";
    EXPECT_GT(Count(band(140), 0xFF000000), 50) << "bitmap outline in black";
    EXPECT_GT(Count(band(180), 0xFF78FF78), 50) << "flat bitmap text in green";
    EXPECT_EQ(Count(band(180), 0xFF000000), 0) << "without an outline";
    EXPECT_GT(CountPink(band(260, 36, 12)), 150) << "scaled text with its pink fill";
    EXPECT_GT(CountDark(band(260, 36, 12)), 150) << "over its outline";

    // OVL_FONT_PICTURE names a PNG file to write the frame to, for looking at it.
    if (const char* path = std::getenv("OVL_FONT_PICTURE")) {
        EXPECT_TRUE(WriteScreenPicture(path, px, 800, 300));
    }
}
