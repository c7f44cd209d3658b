// D3DX fonts: measuring with DT_CALCRECT, cell heights converted to the measured pixel size,
// drawing clipped to the rectangle with premultiplied coverage, refused calls and the
// creation failure control.
#include "tests/platform/d3d9/DeviceFixture.h"

#include "platform/d3dx9/D3DXFont.h"
#include "platform/win32/FontEngine.h"

#include <string>

using namespace d3d9test;

namespace {

// Keeps the fonts that Make creates and releases them after each test, so tests using Make do not
// release them themselves.
class D3DXFontTest : public DeviceFixture {
protected:
    void TearDown() override
    {
        // Fonts are released before the base class tears down, because they were created on its
        // device.
        for (ID3DXFont* font : fonts)
            font->Release();
        // Clears any forced failures left over when a test stops early, so they do not reach the
        // next one.
        platform::d3dx9::FailNextFontCreations(0);
        DeviceFixture::TearDown();
    }
    // A negative height asks for a character size and a positive one for a cell height, as in
    // Win32. On failure the result is null, so callers check it before use.
    ID3DXFont* Make(int height, int weight = FW_NORMAL, const char* face = "DejaVu Sans")
    {
        ID3DXFont* font = nullptr;
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_EQ(D3DXCreateFontA(device_, height, 0, weight, 0, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                  DEFAULT_QUALITY, 0, face, &font),
                  S_OK);
        if (font)
            fonts.push_back(font);
        return font;
    }
    // Expected width of a single line: the plain sum of the character advances, with no kerning.
    // Line breaks must be left out of the text.
    static int Advances(platform::ScaledFace& face, const std::wstring& text)
    {
        int sum = 0;
        for (wchar_t c : text)
            sum += face.Advance(static_cast<uint32_t>(c));
        return sum;
    }
    std::vector<ID3DXFont*> fonts;
};

} // namespace

TEST_F(D3DXFontTest, MeasuresLinesWithoutDrawing)
{
    // Opened with the same name, size and weight as the font under test, to supply the expected
    // widths and cell height.
    auto face = platform::OpenScaledFace("DejaVu Sans", -16, FW_NORMAL, false);
    ID3DXFont* font = Make(-16);
    ASSERT_NE(font, nullptr);
    struct Case {
        const wchar_t* text;
        // The line that decides the width of the rectangle. In the ampersand row it is the full
        // text, so both single and doubled ampersands are measured as ordinary characters.
        std::wstring widest;
        // A trailing break opens one more, empty line, so the last row counts 2.
        int lines;
    } cases[] = {
        {L"Plain", L"Plain", 1},
        {L"a&b, && c", L"a&b, && c", 1},
        {L"short\nmuch longer line\nmid", L"much longer line", 3},
        {L"ends with a break\n", L"ends with a break", 2},
    };
    for (const Case& c : cases) {
        // Starts without any size and away from the origin, so the measured right and bottom edges
        // must be the corner plus the text size.
        RECT rect{10, 20, 10, 20};
        const INT height = font->DrawTextW(nullptr, c.text, -1, &rect, DT_CALCRECT, 0);
        EXPECT_EQ(height, c.lines * face->CellHeight()) << c.text;
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.right, 10 + Advances(*face, c.widest)) << c.text;
        EXPECT_EQ(rect.bottom, 20 + height) << c.text;
    }
    RECT empty{0, 0, 0, 0};
    EXPECT_EQ(font->DrawTextW(nullptr, L"", -1, &empty, DT_CALCRECT, 0), 0);
    EXPECT_EQ(empty.right, 0);
    // The count limits the text.
    RECT part{0, 0, 0, 0};
    // With a count of 3 only "abc" is measured; -1 in the other calls means up to the terminating
    // zero.
    font->DrawTextW(nullptr, L"abcdef", 3, &part, DT_CALCRECT, 0);
    EXPECT_EQ(part.right, Advances(*face, L"abc"));
    // Sprites are not provided; a missing rectangle is refused.
    EXPECT_EQ(font->DrawTextW(reinterpret_cast<ID3DXSprite*>(uintptr_t(8)), L"x", -1, &part, DT_CALCRECT, 0), 0);
    EXPECT_EQ(font->DrawTextW(nullptr, L"x", -1, nullptr, DT_CALCRECT, 0), 0);
}

// Goes from size to cell height and back: a face opened by character size gives its cell height,
// and a font made from that positive height must match the face.
TEST_F(D3DXFontTest, ACellHeightGivesTheFaceOfThatCell)
{
    for (int pixels = 6; pixels <= 48; ++pixels) {
        auto face = platform::OpenScaledFace("DejaVu Sans", -pixels, FW_NORMAL, false);
        ID3DXFont* font = Make(face->CellHeight());
        ASSERT_NE(font, nullptr);
        RECT rect{0, 0, 0, 0};
        const INT height = font->DrawTextW(nullptr, L"Measured size", -1, &rect, DT_CALCRECT, 0);
        EXPECT_EQ(height, face->CellHeight()) << pixels;
        // The width is compared too, as an equal cell height alone does not prove that the glyphs
        // have the same size.
        EXPECT_EQ(rect.right, Advances(*face, L"Measured size")) << pixels;
    }
}

TEST_F(D3DXFontTest, DrawsPremultipliedCoverageInsideTheRectangleOnly)
{
    IDirect3DSurface9* target = MakeTarget(96, 40, D3DFMT_A8R8G8B8, Argb(255, 0, 0, 0));
    Begin2D(target);
    SetMode(Mode::Normal);
    ID3DXFont* font = Make(-20);
    ASSERT_NE(font, nullptr);
    RECT rect{4, 2, 40, 18}; // cuts the text on the right and at the bottom
    EXPECT_GT(font->DrawTextW(nullptr, L"WWWWWWgg", -1, &rect, DT_TOP | DT_LEFT, Argb(255, 255, 255, 255)), 0);
    // Half-transparent green, premultiplied, further down.
    RECT lower{4, 20, 96, 40};
    // Green equals alpha because the colour is premultiplied. Over black, full coverage therefore
    // gives 128, the upper limit checked below.
    font->DrawTextW(nullptr, L"Mg", -1, &lower, 0, Argb(128, 0, 128, 0));
    End2D();
    const std::vector<uint32_t> px = Read(target);
    int inside = 0, full = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 96; ++x) {
            const uint32_t p = px[(size_t)y * 96 + x];
            const bool inUpper = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            const bool inLower = x >= lower.left && x < lower.right && y >= lower.top && y < lower.bottom;
            if (inUpper) {
                // Counts pixels with any ink, and on the next line those with full white.
                inside += (p & 0xFFFFFF) != 0;
                full += (p & 0xFFFFFF) == 0xFFFFFF;
                // Coverage is the same in every channel.
                EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF) << x << "," << y;
                EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF) << x << "," << y;
            } else if (inLower) {
                // The text is pure green on black, so red and blue must stay 0 even at partly
                // covered edges.
                EXPECT_EQ(p & 0xFF00FF, 0u) << x << "," << y;
                EXPECT_LE((p >> 8) & 0xFF, 128u) << x << "," << y;
            } else {
                EXPECT_EQ(p & 0xFFFFFF, 0u) << "outside the rectangles: " << x << "," << y;
            }
        }
    // Needed because an untouched black target would pass every check in the loop. These counts
    // prove that text was drawn, including fully covered pixels.
    EXPECT_GT(inside, 50);
    EXPECT_GT(full, 10);
}

TEST_F(D3DXFontTest, CreationFailsForBadArgumentsAndWhenTold)
{
    // A non-null marker, never used as an object, so the null check below proves that the failed
    // call wrote to the pointer.
    ID3DXFont* font = reinterpret_cast<ID3DXFont*>(uintptr_t(1));
    EXPECT_EQ(D3DXCreateFontA(nullptr, 12, 0, 400, 0, FALSE, 0, 0, 0, 0, "DejaVu Sans", &font), D3DERR_INVALIDCALL);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(D3DXCreateFontA(device_, 12, 0, 400, 0, FALSE, 0, 0, 0, 0, "DejaVu Sans", nullptr), D3DERR_INVALIDCALL);

    // Exactly the next two creations fail with the given code. The third call succeeds, which
    // shows that the count has run out and that a null face name is accepted.
    platform::d3dx9::FailNextFontCreations(2, E_OUTOFMEMORY);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(D3DXCreateFontA(device_, 12, 0, 400, 0, FALSE, 0, 0, 0, 0, "DejaVu Sans", &font), E_OUTOFMEMORY);
    EXPECT_EQ(D3DXCreateFontA(device_, 12, 0, 400, 0, FALSE, 0, 0, 0, 0, nullptr, &font), S_OK);
    ASSERT_NE(font, nullptr);
    // This font did not come from Make and is not in the list, so the test must release it down to
    // 0 itself.
    EXPECT_EQ(font->AddRef(), 2u);
    EXPECT_EQ(font->Release(), 1u);
    EXPECT_EQ(font->Release(), 0u);
}
