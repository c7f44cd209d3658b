// The game's own bitmap fonts (content/fonts, named in content/properties/fonts.xml) drawn
// through the software device as the program draws them: each shows its letters in the colour
// fonts.xml gives it, and its outline, where it has one, in ink whatever that colour is.
// OVL_CONTENT_PICTURE names a PNG file to write the frame to, for looking at the fonts.
#include "tests/graphics/RenderFixture.h"
#include "tests/graphics/fonts/FontTestSupport.h"

#include "engine/content/ContentTables.h"
#include "framework/Parser.h"
#include "graphics/Graphics.h"
#include "graphics/ImageData.h"
#include "graphics/ImageFiles.h"
#include "graphics/PngFile.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace rendertest;

namespace {

struct FontEntry {
    std::wstring name, path;
    Color colour;
};

class FontList : public Parser {
public:
    std::vector<FontEntry> fonts;
    void OnElementStart(const std::wstring& name) override
    {
        if (name == L"font")
            fonts.push_back({GetAttribute(L"name"), GetAttribute(L"path"),
                             Color(GetIntAttributeOr(L"red", 255), GetIntAttributeOr(L"green", 255),
                                   GetIntAttributeOr(L"blue", 255), GetIntAttributeOr(L"alpha", 255))});
    }
};

constexpr uint32_t kTeal = 0xFF1F5E63;
constexpr uint32_t kParchment = 0xFFF3E6C8;
constexpr int kInkRed = 0x4a, kInkGreen = 0x32, kInkBlue = 0x22;

class ContentFontsTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    }
    void TearDown() override
    {
        fonts.clear();
        gImages.ForEach([](const std::wstring&, Image*& image) {
            delete image;
            image = nullptr;
        });
        gImages.Clear();
        RenderTest::TearDown();
    }

    // A picture of the content drawn at (x, y), or nothing when it does not load.
    void DrawPicture(Graphics& g, const std::string& relative, int x, int y)
    {
        std::unique_ptr<ImageData> data(LoadImageData(ovltest::SourcePath("content/" + relative), false));
        ASSERT_TRUE(data) << relative;
        std::vector<uint32_t> pixels(data->bits, data->bits + (size_t)data->width * data->height);
        g.DrawImage(NewImage(data->width, data->height, pixels, true), x, y);
    }

    static bool Near(uint32_t pixel, int r, int gr, int b, int tolerance)
    {
        return std::abs(int((pixel >> 16) & 0xFF) - r) <= tolerance &&
               std::abs(int((pixel >> 8) & 0xFF) - gr) <= tolerance && std::abs(int(pixel & 0xFF) - b) <= tolerance;
    }

    // Whether a pixel of the band y0..y1 is within the tolerance of the colour.
    static bool BandHas(const std::vector<uint32_t>& px, int y0, int y1, int r, int g, int b, int tolerance = 10)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 800; ++x)
                if (Near(px[(size_t)y * 800 + x], r, g, b, tolerance))
                    return true;
        return false;
    }

    std::vector<std::unique_ptr<ImageFont>> fonts;
};

TEST_F(ContentFontsTest, EachFontDrawsInItsColourWithAnInkOutline)
{
    FontList list;
    list.Parse(ovltest::SourcePath("content/properties/fonts.xml"));
    ASSERT_FALSE(list.fonts.empty());

    Graphics g(d3d->screenImage);
    // Half the screen parchment, half teal: the grounds the fonts are drawn on.
    g.SetColor(Color(0xF3, 0xE6, 0xC8));
    g.FillRect(0, 0, 800, 600);
    g.SetColor(Color(0x1F, 0x5E, 0x63));
    g.FillRect(400, 0, 400, 600);

    struct Band {
        FontEntry entry;
        int top, bottom;
        bool outlined;
    };
    std::vector<Band> bands;
    int y = 8;
    for (const FontEntry& entry : list.fonts) {
        fonts.push_back(std::make_unique<ImageFont>(
            ovltest::SourcePath("content/fonts/" + std::string(entry.path.begin(), entry.path.end())), true, 1.0));
        ImageFont* font = fonts.back().get();
        ASSERT_TRUE(font->fontData->loaded) << std::string(entry.name.begin(), entry.name.end());
        font->color = entry.colour;
        const int ascent = font->GetAscent();
        g.SetFont(font);
        g.SetColor(gColorWhite);
        g.DrawString(entry.name + L": Quay 3-B", 10, y + ascent);
        g.DrawString(L"Caf\u00e9 \u2014 Ovelindra!", 410, y + ascent);
        bands.push_back({entry, y, y + font->GetHeight() + 6, font->fontData->layersByName.count(L"outline") > 0});
        y += font->GetHeight() + 10;
        ASSERT_LT(y, 560) << "the fonts no longer fit one picture";
    }

    // A dialog as the program lays it out, to look at the fonts where they are used.
    DrawPicture(g, "images/ui/Dialog.png", 10, y);
    Font* menu = fonts.front().get();
    g.SetFont(menu);
    g.SetColor(gColorWhite);
    g.DrawString(L"Leave Ovelindra?", 10 + 240 - menu->StringWidth(L"Leave Ovelindra?") / 2, y + 60);
    std::vector<uint32_t> px = ReadScreen();

    for (const Band& band : bands) {
        const std::string name(band.entry.name.begin(), band.entry.name.end());
        const Color& c = band.entry.colour;
        EXPECT_TRUE(BandHas(px, band.top, band.bottom, c.red, c.green, c.blue)) << name << ": no letter in its colour";
        if (band.outlined) {
            EXPECT_TRUE(BandHas(px, band.top, band.bottom, kInkRed, kInkGreen, kInkBlue))
                << name << ": no ink outline";
        }
    }

    if (const char* path = std::getenv("OVL_CONTENT_PICTURE")) {
        ImageData picture;
        picture.width = 800;
        picture.height = 600;
        picture.bits = AllocateImageBits(800, 600);
        std::memcpy(picture.bits, px.data(), 800 * 600 * 4);
        EXPECT_TRUE(WritePNGImage(path, &picture));
    }
}

} // namespace
