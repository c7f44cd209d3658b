// System fonts: GDI heights from points, D3DX widths from advances, sharing and re-creation of
// the D3DX font, failed creation, and text drawn through the software device.
#include "tests/graphics/RenderFixture.h"

#include "graphics/Graphics.h"
#include "graphics/fonts/SysFont.h"
#include "platform/d3d9/TestControls.h"
#include "platform/d3dx9/D3DXFont.h"
#include "platform/win32/FontEngine.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GdiFonts.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

#include <memory>

using namespace rendertest;

namespace {

// Reads the description back from the GDI object itself, so the tests check what the font handle
// holds and not only the fields of SysFont. GetObjectA returns the number of bytes it stored; on
// failure the test is marked failed but goes on with a zeroed structure.
LOGFONTA LogFontOf(const SysFont& font)
{
    LOGFONTA logFont{};
    EXPECT_EQ(GetObjectA(font.gdiFont, sizeof(logFont), &logFont), (int)sizeof(logFont));
    return logFont;
}

std::string RecordedError(const std::string& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ("SOFTWARE\\" + key + "\\Test3D").c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS)
        return "";
    // The zero fill ends the text for any value shorter than the buffer, since the registry call
    // need not store a terminator.
    char buffer[512] = {};
    DWORD type = 0, size = sizeof(buffer);
    LONG result = RegQueryValueExA(handle, "RuntimeError", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // Closed before the result is looked at, so the handle is released whether or not the value
    // was read.
    RegCloseKey(handle);
    return result == ERROR_SUCCESS ? std::string(buffer) : "";
}

// Fixture with an 800 by 600 window whose screen starts opaque black. Draw paints on that screen,
// and LitBox and At read the captured pixels, so the black ground is what makes "lit" mean
// "drawn".
class SysFontTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        app->registryRoot = "SOFTWARE\\";
        app->registryKey = "Travok\\SysFontTest";
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        FillScreen(Argb(255, 0, 0, 0));
    }
    void TearDown() override
    {
        // The resolution and the count of forced failures are set through free functions and
        // outlive a test. An assertion that stops a test during a 120 dpi case would otherwise
        // leave 120 for the next test.
        platform::SetLogPixels(96);
        platform::d3dx9::FailNextFontCreations(0);
        RenderTest::TearDown();
    }

    // Draws through a Graphics over the screen image with the given colour and clip.
    void Draw(Font* font, const std::wstring& text, int x, int y, const Color& colour, const FRect* clip = nullptr)
    {
        // A fresh Graphics for each call, so the clip set for one draw does not carry over to the
        // next.
        Graphics g(d3d->screenImage);
        if (clip)
            g.SetClipRect(clip->x, clip->y, (int)clip->width, (int)clip->height);
        g.SetFont(font);
        g.SetColor(colour);
        g.DrawString(text, x, y);
    }

    // Pixels are stored row by row, 800 to a row to match the window made in SetUp: (20, 2) is
    // element 1620.
    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[(size_t)y * 800 + x]; }

    // The box of the pixels that differ from black; false when none do.
    static bool LitBox(const std::vector<uint32_t>& px, Rect* box)
    {
        // The box starts inside out, so the first lit pixel replaces all four edges. With no lit
        // pixel x1 stays -1, the result is false and the box holds a negative size that callers
        // must not use.
        int x0 = 800, y0 = 600, x1 = -1, y1 = -1;
        // The alpha byte is masked off in the comparison, so opaque black counts as unlit.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if ((At(px, x, y) & 0xFFFFFF) != 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        *box = Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        return x1 >= 0;
    }
};

} // namespace

// The height is minus points times dpi over 72, rounded to the nearest pixel: 10 points give
// 16.67, so -17, at 120 dpi and 13.33, so -13, at 96; 8 points at 96 give 10.67, so -11. The style
// constructor gives -13 even at 120 dpi, as if the display were at 96.
TEST_F(SysFontTest, GdiHeightComesFromPointsAndResolution)
{
    struct Case {
        const char* name;
        int dpi;
        bool styleConstructor;
        int points;
        int expectedHeight;
    } cases[] = {
        {"application constructor at 120 dpi", 120, false, 10, -17},
        {"application constructor at 96 dpi", 96, false, 10, -13},
        {"style constructor ignores the display", 120, true, 10, -13},
        {"frame-rate overlay size", 96, true, 8, -11},
    };
    for (const Case& c : cases) {
        // Set before the font is made, because the application constructor works out its height
        // from the display's resolution.
        platform::SetLogPixels(c.dpi);
        std::unique_ptr<SysFont> font(c.styleConstructor ? new SysFont("Tahoma", c.points, false, false, false)
                                                         : new SysFont(app, "Arial Unicode MS", c.points));
        const LOGFONTA logFont = LogFontOf(*font);
        EXPECT_EQ(logFont.lfHeight, c.expectedHeight) << c.name;
        EXPECT_EQ(logFont.lfWeight, FW_NORMAL) << c.name;
        EXPECT_EQ(logFont.lfCharSet, ANSI_CHARSET) << c.name;
        EXPECT_EQ(logFont.lfQuality, ANTIALIASED_QUALITY) << c.name;
        // The metrics are the face's at the asked pixel size.
        auto face = platform::OpenScaledFace(logFont.lfFaceName, logFont.lfHeight, FW_NORMAL, false);
        ASSERT_TRUE(face) << c.name;
        // In GDI a negative height asks for the em size and not the cell height, so -17 must open
        // a face of 17 pixels per em.
        EXPECT_EQ(face->Ppem(), -c.expectedHeight) << c.name;
        EXPECT_EQ(font->ascent, face->Ascent()) << c.name;
        EXPECT_EQ(font->height, face->CellHeight()) << c.name;
        EXPECT_GT(font->height, font->ascent) << c.name;
        EXPECT_EQ(font->GetAscentPadding(), 0) << c.name;
    }
}

// The constructor takes three booleans in a row: italic, underline, bold. The rows that set a
// single flag show a swapped pair of arguments, and the last row shows that the flags do not shut
// each other out.
TEST_F(SysFontTest, StyleFlagsKeepTheirMeaning)
{
    struct Case {
        const char* name;
        bool italic, underline, bold;
    } cases[] = {
        {"bold", false, false, true},
        {"italic", true, false, false},
        {"underlined", false, true, false},
        {"all three", true, true, true},
    };
    for (const Case& c : cases) {
        SysFont font("Tahoma", 12, c.italic, c.underline, c.bold);
        const LOGFONTA logFont = LogFontOf(font);
        EXPECT_EQ(logFont.lfWeight, c.bold ? FW_BOLD : FW_NORMAL) << c.name;
        EXPECT_EQ(logFont.lfItalic != 0, c.italic) << c.name;
        EXPECT_EQ(logFont.lfUnderline != 0, c.underline) << c.name;
        EXPECT_EQ(font.bold != 0, c.bold) << c.name;
        EXPECT_EQ(font.italic != 0, c.italic) << c.name;
        // A copy keeps the underline through the GDI font it makes from the source's.
        SysFont copy(font);
        EXPECT_EQ(LogFontOf(copy).lfUnderline != 0, c.underline) << c.name;
    }
    // Bold text is wider than regular text of the same face and size.
    SysFont regular("Tahoma", 12, false, false, false);
    SysFont bold("Tahoma", 12, false, false, true);
    EXPECT_GT(bold.StringWidth(L"Heavy words"), regular.StringWidth(L"Heavy words"));
}

TEST_F(SysFontTest, WidthIsTheSumOfTheFaceAdvances)
{
    SysFont font(app, "Arial Unicode MS", 10);
    // The D3DX font is made from the positive cell height: it must land on the same pixel size.
    auto face = platform::OpenScaledFace("Arial Unicode MS", font.height, FW_NORMAL, false);
    ASSERT_TRUE(face);
    // 10 points at 96 dpi are 13 pixels per em. The larger cell height goes in here, and scaling
    // it back must give 13 again, or text would be measured at another size than GDI's.
    EXPECT_EQ(face->Ppem(), 13);

    // The texts hold a pair that fonts often kern (AV), an ampersand, which DrawText takes as a
    // prefix mark unless told otherwise, narrow and wide letters, and letters outside ASCII. Each
    // character must count with its full advance.
    const std::wstring texts[] = {L"Hello, World", L"AV&W", L"iiiiWWWW", L"\u00e9t\u00e9 \u00e0 Z\u00fcrich"};
    for (const std::wstring& text : texts) {
        int sum = 0, charSum = 0;
        for (wchar_t c : text) {
            sum += face->Advance(static_cast<uint32_t>(c));
            charSum += font.CharWidth(c);
        }
        EXPECT_EQ(font.StringWidth(text), sum);
        EXPECT_EQ(font.StringWidth(text), charSum);
    }
    EXPECT_EQ(font.StringWidth(L""), 0);
    // No kerning for a system font.
    EXPECT_EQ(font.KernedCharWidth(L'A', L'V'), font.CharWidth(L'A'));
    // Lines break at '\n': the widest line is the width.
    EXPECT_EQ(font.StringWidth(L"ab\ncdefg\nh"), font.StringWidth(L"cdefg"));
}

// Constructing the font registers it with the device but makes no D3DX font; the first measurement
// does that. Cleanup must clear the pointer, since a D3DX font belongs to its device, and the next
// measurement after Init makes a new one with the same widths.
TEST_F(SysFontTest, D3DXFontIsMadeOnFirstUseAndAgainAfterDeviceLoss)
{
    SysFont font(app, "Tahoma", 10);
    EXPECT_EQ(font.d3dxFont, nullptr);
    EXPECT_TRUE(d3d->fonts.count(&font));
    const int before = font.StringWidth(L"Recovered text");
    EXPECT_GT(before, 0);
    EXPECT_NE(font.d3dxFont, nullptr);

    d3d->Cleanup();
    EXPECT_EQ(font.d3dxFont, nullptr);
    ASSERT_EQ(d3d->Init(window, true, false), RESULT_OK);
    EXPECT_EQ(font.StringWidth(L"Recovered text"), before);
    EXPECT_NE(font.d3dxFont, nullptr);
}

// Exactly one creation is made to fail. The width is then 0 and the pointer stays null, which lets
// the second call try again and succeed because the forced failure is used up.
TEST_F(SysFontTest, FailedCreationIsRecordedAndTriedAgain)
{
    SysFont font(app, "Tahoma", 10);
    platform::d3dx9::FailNextFontCreations(1, E_OUTOFMEMORY);
    EXPECT_EQ(font.StringWidth(L"abc"), 0);
    EXPECT_EQ(font.d3dxFont, nullptr);
    // rfind with position 0 tests for a prefix; an empty string, meaning nothing was recorded,
    // gives npos and fails.
    EXPECT_EQ(RecordedError("Travok\\SysFontTest").rfind("D3DXCreateFont: ", 0), 0u);
    EXPECT_GT(font.StringWidth(L"abc"), 0);
}

TEST_F(SysFontTest, CopiesShareTheD3DXFontAndRegisterThemselves)
{
    // A copy of a font that was never used has nothing to share.
    auto* unused = new SysFont(app, "Tahoma", 10);
    std::unique_ptr<Font> unusedCopy(unused->Duplicate());
    EXPECT_EQ(static_cast<SysFont*>(unusedCopy.get())->d3dxFont, nullptr);
    delete unused;
    // The source is already deleted, so the copy has to make a D3DX font from what it holds
    // itself.
    EXPECT_GT(unusedCopy->StringWidth(L"still measures"), 0);

    auto* first = new SysFont(app, "Tahoma", 10);
    first->shadow = 1;
    first->color = Color(0, 255, 0);
    // Measuring first makes the D3DX font. Without it both pointers would be null and the
    // comparison below would prove nothing.
    ASSERT_GT(first->StringWidth(L"x"), 0);
    std::unique_ptr<Font> copy(first->Duplicate());
    auto* sysCopy = static_cast<SysFont*>(copy.get());
    EXPECT_EQ(sysCopy->d3dxFont, first->d3dxFont);
    EXPECT_EQ(sysCopy->shadow, 1);
    EXPECT_EQ(sysCopy->color, Color(0, 255, 0));
    EXPECT_EQ(sysCopy->GetHeight(), first->GetHeight());
    EXPECT_TRUE(d3d->fonts.count(sysCopy));
    delete first;
    EXPECT_FALSE(d3d->fonts.count(first));
    // Deleting the source removes its own entry only; the copy stays registered and, as the
    // drawing below shows, the shared D3DX font outlives the source.
    EXPECT_TRUE(d3d->fonts.count(sysCopy));

    Draw(copy.get(), L"Still drawing", 20, 40, gColorWhite);
    Rect box;
    EXPECT_TRUE(LitBox(ReadScreen(), &box));
}

TEST_F(SysFontTest, TextIsDrawnAtItsBaselineInTheTintedColourAndClipped)
{
    SysFont font(app, "Tahoma", 10);
    font.color = Color(255, 255, 255, 255);
    const int x = 100, y = 200;
    Draw(&font, L"Hamburg", x, y, Color(255, 0, 0));
    std::vector<uint32_t> px = ReadScreen();
    Rect box;
    ASSERT_TRUE(LitBox(px, &box));
    // The cell's top lies at y - ascent + 1; the glyphs fill it between the left end and the width.
    EXPECT_GE(box.y, y - font.ascent + 1);
    EXPECT_LE(box.y + box.height, y - font.ascent + 1 + font.height);
    EXPECT_GE(box.x, x);
    EXPECT_LE(box.x + box.width, x + font.StringWidth(L"Hamburg") + 1);
    // Rules out a result in which only the first letter or two arrived.
    EXPECT_GT(box.width, font.StringWidth(L"Hamburg") / 2);
    bool solid = false;
    // The mask keeps green and blue. Antialiased edges may vary in red, but red on black must
    // leave the other two at zero.
    for (uint32_t p : px) {
        EXPECT_EQ(p & 0x0000FFFF, 0u) << "only red is drawn";
        solid = solid || (p & 0xFFFFFF) == 0xFF0000;
    }
    EXPECT_TRUE(solid) << "full coverage gives the full colour";

    // The font's own colour multiplies in; the clip cuts the text.
    FillScreen(Argb(255, 0, 0, 0));
    // Alpha 128 of 255 over black turns full red into about 128; the limit of 129 below leaves one
    // step for rounding.
    font.color = Color(255, 255, 255, 128);
    const FRect clip(0, 0, x + 20, 600);
    Draw(&font, L"Hamburg", x, y, Color(255, 0, 0), &clip);
    px = ReadScreen();
    ASSERT_TRUE(LitBox(px, &box));
    EXPECT_LE(box.x + box.width, x + 20);
    for (uint32_t p : px)
        EXPECT_LE((p >> 16) & 0xFF, 129u) << "half-transparent red over black";

    // An empty text draws nothing.
    FillScreen(Argb(255, 0, 0, 0));
    Draw(&font, L"", x, y, gColorWhite);
    EXPECT_FALSE(LitBox(ReadScreen(), &box));
}

TEST_F(SysFontTest, ShadowIsBlackTextOnePixelRightAndDownUnderTheText)
{
    FillScreen(Argb(255, 128, 128, 128));
    SysFont font(app, "Tahoma", 14);
    font.shadow = 1;
    Draw(&font, L"Ish", 50, 100, Color(255, 255, 0));
    const std::vector<uint32_t> shadowed = ReadScreen();

    // The same picture by hand: black text one pixel right and down, then the text.
    FillScreen(Argb(255, 128, 128, 128));
    // The font's own shadow is switched off so that the manual draws add none, and black goes
    // first so that the yellow covers it where they overlap.
    font.shadow = 0;
    Draw(&font, L"Ish", 51, 101, gColorBlack);
    Draw(&font, L"Ish", 50, 100, Color(255, 255, 0));
    const std::vector<uint32_t> byHand = ReadScreen();
    EXPECT_EQ(shadowed, byHand);

    // Yellow text and grey ground both have green above a quarter: only the shadow is darker.
    int dark = 0;
    // Blends of the grey ground and the yellow text keep green at 128 or more, so the soft edges
    // of the text are not counted.
    for (uint32_t p : shadowed)
        dark += ((p >> 8) & 0xFF) < 0x40;
    EXPECT_GT(dark, 20);
}

// Compares snapshots of the device taken on both sides of one DrawString. The image is drawn first
// so that the state to be kept differs from a blank device; otherwise a texture that was merely
// cleared would pass unnoticed.
TEST_F(SysFontTest, DrawingPutsBackTheDeviceStateItChanges)
{
    SysFont font(app, "Tahoma", 10);
    Graphics g(d3d->screenImage);
    Image* sheet = NewImage(4, 4, Pattern(4, 4), true);
    g.DrawImage(sheet, 0, 0); // leaves a texture, an FVF and samplers set
    platform::d3d9::DeviceStateSnapshot before, after;
    ASSERT_TRUE(platform::d3d9::GetDeviceState(d3d->device, &before));
    g.SetFont(&font);
    g.SetColor(gColorWhite);
    g.DrawString(L"state", 10, 30);
    ASSERT_TRUE(platform::d3d9::GetDeviceState(d3d->device, &after));
    EXPECT_EQ(after.textures[0], before.textures[0]);
    EXPECT_EQ(after.textures[1], before.textures[1]);
    EXPECT_EQ(after.fvf, before.fvf);
    // Direct3D numbers its stage and sampler states from 1, so element 0 has no meaning. Only
    // stage 0 and sampler 0 are compared.
    for (int t = 1; t < (int)D3DTSS_STATE_COUNT; ++t)
        EXPECT_EQ(after.stages[0][t], before.stages[0][t]) << "stage state " << t;
    for (int s = 1; s < (int)D3DSAMP_STATE_COUNT; ++s)
        EXPECT_EQ(after.samplers[0][s], before.samplers[0][s]) << "sampler state " << s;
    // The range runs by enumeration number, so states numbered below the first one, such as
    // D3DRS_SRCBLEND, are not compared here.
    for (int r = (int)D3DRS_ALPHABLENDENABLE; r <= (int)D3DRS_BLENDOPALPHA; ++r)
        EXPECT_EQ(after.renderStates[r], before.renderStates[r]) << "render state " << r;
}
