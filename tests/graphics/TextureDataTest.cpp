// Texture pieces: sizes from the device limits, the piece lookup, uploads, cels, and images
// larger than one texture drawn seamlessly.
#include "tests/graphics/RenderFixture.h"

#include "graphics/TextureData.h"

using namespace rendertest;

namespace {

// Device limits for one layout case, in the order SetLimits reads them; aspect bounds how many
// times longer one side of a texture may be than the other.
struct Limits {
    uint8_t pow2;
    int32_t maxW, maxH, aspect;
};

// Writes straight into the globals that layout reads, so pieces can be worked out without a window
// or device. The smallest side is fixed at 2, which is why a single leftover column becomes a
// piece 2 wide in the table below.
void SetLimits(const Limits& l)
{
    gTexturePow2Only = l.pow2;
    gMaxTextureWidth = l.maxW;
    gMaxTextureHeight = l.maxH;
    gMaxTextureAspectRatio = l.aspect;
    gMinTextureWidth = gMinTextureHeight = 2;
}

class TextureDataTest : public RenderTest {
protected:
    // Draws source rectangle of image 1:1 at (x, y) into the screen image.
    void Blit(Image* image, float x, float y, const FRect& source, int32_t mode = DRAWMODE_OPAQUE)
    {
        // Opaque is the default because the tests compare exact pixels. DRAWMODE_NORMAL is passed
        // where transparent pixels must leave the background showing. The clip is the full screen,
        // so it cuts nothing from a blit that lies inside it.
        DrawState state;
        state.drawMode = mode;
        const FRect clip(0, 0, 800, 600);
        d3d->screenImage->DrawClipped(image, x, y, &source, &clip, &gColorWhite, &state);
    }
    // The w x h pixels at (x, y) of the screen.
    std::vector<uint32_t> ScreenArea(int x, int y, int w, int h)
    {
        const std::vector<uint32_t> all = ReadScreen();
        std::vector<uint32_t> out;
        // The fatal ASSERT macros need a function that returns void, so a wrong size is recorded
        // as a failure and an empty vector goes back to the caller.
        if (all.size() != 800u * 600u) {
            ADD_FAILURE() << "no screen pixels";
            return out;
        }
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                out.push_back(all[(size_t)row * 800 + col]);
        return out;
    }
};

} // namespace

TEST_F(TextureDataTest, PieceLayoutFollowsTheDeviceLimits)
{
    struct PieceSize {
        int w, h;
    };
    // A width of 129 needs 256 as a single power of two, which leaves 127 columns empty, so layout
    // takes 128 and puts the last column in a piece of its own. IMAGEFLAG_MINSUBDIVIDE rules that
    // split out and accepts the 256.
    struct {
        const char* name;
        Limits limits;
        // cols and rows count the cels of the image, expectColumns and expectRows the pieces. They
        // can differ: 4 cels of 32 make 4 pieces without a flag and one piece of 128 with
        // IMAGEFLAG_MINSUBDIVIDE.
        int width, height, cols, rows;
        uint32_t flags;
        int expectColumns, expectRows;
        // Listed row by row, left to right. 100 x 70 on sides of at most 64 splits into 64 + 36
        // across and 64 + 6 down; rounded up, the last column is 64 wide and the last row 8 high.
        std::vector<PieceSize> pieces;
        // The extent of the image measured in first pieces, so it passes 1 once there is a second
        // column or row: 300 / 256 = 1.171875, while 200 rows in a piece of 256 give 0.78125.
        float maxU, maxV;
    } cases[] = {
        {"odd sides rounded up to even", {0, 4096, 4096, 4096}, 301, 75, 1, 1, 0, 1, 1, {{302, 76}}, 301.0f / 302, 75.0f / 76},
        {"power of two with 256 limits", {1, 256, 256, 8}, 300, 200, 1, 1, 0, 2, 1, {{256, 256}, {64, 256}}, 1.171875f, 0.78125f},
        {"cels become the pieces", {0, 4096, 4096, 4096}, 128, 32, 4, 1, 0, 4, 1, {{32, 32}, {32, 32}, {32, 32}, {32, 32}}, 4, 1},
        {"exact pieces ignore the cels", {0, 4096, 4096, 4096}, 128, 32, 4, 1, IMAGEFLAG_MINSUBDIVIDE, 1, 1, {{128, 32}}, 1, 1},
        {"a wasteful power of two is halved", {1, 4096, 4096, 4096}, 129, 16, 1, 1, 0, 2, 1, {{128, 16}, {2, 16}}, 129.0f / 128, 1},
        {"exact pieces take the next power of two", {1, 4096, 4096, 4096}, 129, 16, 1, 1, IMAGEFLAG_MINSUBDIVIDE, 1, 1, {{256, 16}}, 129.0f / 256, 1},
        {"the aspect limit doubles the short side", {1, 4096, 4096, 2}, 256, 16, 1, 1, 0, 1, 1, {{256, 128}}, 1, 0.125f},
        {"a 2 x 2 grid with a small corner", {1, 64, 64, 64}, 100, 70, 1, 1, 0, 2, 2, {{64, 64}, {64, 64}, {64, 8}, {64, 8}}, 1.5625f, 1.09375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLimits(c.limits);
        Image image;
        image.width = c.width;
        image.height = c.height;
        image.numCols = c.cols;
        image.numRows = c.rows;
        TextureData data;
        // The image has no pixels here. Layout works from the sizes, the cel counts and the flags
        // alone.
        data.image = &image;
        data.imageFlags = (int32_t)c.flags;
        data.LayoutPieces(c.width, c.height);
        EXPECT_EQ(data.columns, c.expectColumns);
        EXPECT_EQ(data.rows, c.expectRows);
        // A wrong count must end the test, since the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(data.pieces.size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(data.pieces[i].width, c.pieces[i].w) << "piece " << i;
            EXPECT_EQ(data.pieces[i].height, c.pieces[i].h) << "piece " << i;
        }
        EXPECT_FLOAT_EQ(data.maxU, c.maxU);
        EXPECT_FLOAT_EQ(data.maxV, c.maxV);
    }
}

TEST_F(TextureDataTest, PieceSizeTableGrowsWithALaterDevicesLimits)
{
    // The small limits have to come first: the point is that sizes looked up under them do not fix
    // what a later call can find.
    SetLimits({1, 256, 256, 256});
    int w = 200, h = 100;
    // Width and height are passed by reference and replaced by the texture size chosen for them.
    FitTextureSize(w, h, false, true, 0);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
    // A later device with larger sides: sizes beyond the first table are looked up too.
    SetLimits({1, 4096, 4096, 4096});
    w = 1000;
    h = 3000;
    FitTextureSize(w, h, false, true, 0);
    EXPECT_EQ(w, 1024);
    // A height of 4096 would leave 1096 rows empty, so 3000 goes down to 2048. 1000 loses just 24
    // columns in 1024 and is rounded up.
    EXPECT_EQ(h, 2048);
}

TEST_F(TextureDataTest, GetPieceCutsSpansAndFindsNothingOutsideTheGrid)
{
    SetLimits({1, 256, 256, 256});
    Image image;
    image.width = 300;
    image.height = 300;
    TextureData data;
    data.image = &image;
    // 300 on sides of at most 256 gives a column of 256 and one of 64, and rows alike. The grid
    // therefore ends at 320, not at the 300 of the image.
    data.LayoutPieces(300, 300);
    ASSERT_EQ(data.columns, 2);
    ASSERT_EQ(data.rows, 2);
    // Stand-in textures so the lookup has something to return.
    IDirect3DTexture9* marks[4];
    for (int i = 0; i < 4; ++i) {
        // Distinct made-up addresses, 16 apart, that are compared and not followed. They let a
        // case tell which piece was returned.
        marks[i] = reinterpret_cast<IDirect3DTexture9*>(uintptr_t(0x1000 + i * 16));
        data.pieces[i].texture = marks[i];
    }
    struct {
        const char* name;
        // A span from 200 to 300 crosses the boundary at 256, so its width is cut to 56 and u runs
        // from 200 / 256 to 1. At x = 520 the column is 2; without a range check, index 0 * 2 + 2
        // would give the first piece of the second row. At x = -0.5, truncation towards zero would
        // give column 0.
        float x, y, w, h;
        IDirect3DTexture9* expected;
        int index;
        float outW, outH, uMin, uMax;
    } cases[] = {
        {"a span wider than its piece is cut", 200, 10, 100, 20, marks[0], 0, 56, 20, 200.0f / 256, 1},
        {"a point on a boundary is in the next piece", 256, 10, 20, 20, marks[1], 1, 20, 20, 0, 20.0f / 64},
        {"second row", 10, 260, 5, 5, marks[2], 2, 5, 5, 10.0f / 256, 15.0f / 256},
        {"beyond the last column is nothing", 320, 10, 5, 5, nullptr, -1, 5, 5, 0, 0},
        {"a column past the grid is not the next row", 520, 10, 5, 5, nullptr, -1, 5, 5, 0, 0},
        {"left of the region is nothing", -0.5f, 10, 5, 5, nullptr, -1, 5, 5, 0, 0},
        {"below the last row is nothing", 10, 600, 5, 5, nullptr, -1, 5, 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // w and h go in as the wanted span and come back cut to the piece. On a miss they must
        // come back unchanged and the index must still be -1.
        float w = c.w, h = c.h, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int index = -1;
        EXPECT_EQ(data.GetPiece(c.x, c.y, w, h, u0, v0, u1, v1, &index), c.expected);
        EXPECT_EQ(index, c.index);
        EXPECT_FLOAT_EQ(w, c.outW);
        EXPECT_FLOAT_EQ(h, c.outH);
        // A miss gives no texture coordinates to compare; the zeros in those rows are fillers.
        if (c.expected) {
            EXPECT_FLOAT_EQ(u0, c.uMin);
            EXPECT_FLOAT_EQ(u1, c.uMax);
        }
    }
    // The made-up addresses are taken out before data is destroyed, so that nothing can try to
    // release them as textures.
    for (auto& piece : data.pieces)
        piece.texture = nullptr;
}

TEST_F(TextureDataTest, LargeImageOnSmallPowerOfTwoTexturesDrawsSeamlessly)
{
    // The caps must be set before the device is created, because InitWindowed is what carries them
    // into the globals, as the check of gTexturePow2Only confirms.
    platform::d3d9::SetPow2TextureCaps(64, 64);
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    ASSERT_TRUE(gTexturePow2Only);
    const std::vector<uint32_t> pattern = Pattern(150, 100, 3);
    Image* image = NewImage(150, 100, pattern);
    Blit(image, 7, 9, FRect(0, 0, 150, 100));
    ASSERT_NE(image->textureData, nullptr);
    // 150 columns need three pieces of at most 64 and 100 rows need two, so the picture has seams
    // at x = 64 and 128 and at y = 64.
    EXPECT_EQ(image->textureData->columns, 3);
    EXPECT_EQ(image->textureData->rows, 2);
    EXPECT_EQ(ScreenArea(7, 9, 150, 100), pattern);

    // A part crossing piece boundaries lands on the same pixels.
    Blit(image, 300, 200, FRect(50, 40, 60, 50));
    const std::vector<uint32_t> part = ScreenArea(300, 200, 60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(part[(size_t)y * 60 + x], pattern[(size_t)(y + 40) * 150 + x + 50]) << x << "," << y;
}

TEST_F(TextureDataTest, UnchangedImageUploadsOnceAndAChangeRefillsInPlace)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    std::vector<uint32_t> pixels = Pattern(16, 16, 1);
    Image* image = NewImage(16, 16, pixels);
    Blit(image, 0, 0, FRect(0, 0, 16, 16));
    ASSERT_NE(image->textureData, nullptr);
    // Kept to show later that the refill went into this same texture and not into a new one.
    IDirect3DTexture9* texture = image->textureData->pieces[0].texture;
    ASSERT_NE(texture, nullptr);

    // A mark written into the texture survives the next draw: nothing was uploaded again.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<uint32_t*>(locked.pBits)[0] = Argb(255, 1, 2, 3);
    texture->UnlockRect(0);
    Blit(image, 0, 0, FRect(0, 0, 16, 16));
    EXPECT_EQ(ScreenArea(0, 0, 1, 1)[0], Argb(255, 1, 2, 3));

    // A change of the pixels refills the same texture.
    pixels[0] = Argb(255, 9, 8, 7);
    image->SetBits(pixels.data(), 16, 16, false);
    Blit(image, 0, 0, FRect(0, 0, 16, 16));
    EXPECT_EQ(image->textureData->pieces[0].texture, texture);
    EXPECT_EQ(ScreenArea(0, 0, 16, 16), pixels);
}

TEST_F(TextureDataTest, PartlyCoveredPieceRepeatsItsLastColumnAndRow)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    const std::vector<uint32_t> pixels = Pattern(5, 3, 2);
    Image* image = NewImage(5, 3, pixels);
    // EnsureTexture is called directly here, not through a draw, so the test takes the device lock
    // itself and holds it while it reads the texture.
    ScopedLock hold(d3d->deviceLock);
    ASSERT_TRUE(d3d->EnsureTexture(image));
    const TexturePiece& piece = image->textureData->pieces[0];
    // Odd sides are rounded up to even ones: 5 x 3 pixels sit in a 6 x 4 piece, leaving column 5
    // and row 3 to be filled.
    ASSERT_EQ(piece.width, 6);
    ASSERT_EQ(piece.height, 4);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(piece.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch is in bytes and may be larger than the piece is wide, so rows are stepped by Pitch / 4
    // texels of 32 bits.
    auto texel = [&](int x, int y) { return static_cast<uint32_t*>(locked.pBits)[(size_t)y * (locked.Pitch / 4) + x]; };
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(texel(5, y), pixels[(size_t)y * 5 + 4]) << y;
    // This runs over 6 columns, so it includes the corner: texel (5, 3) must equal (5, 2), which
    // is itself a copy of pixel (4, 2).
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(texel(x, 3), texel(x, 2)) << x;
    piece.texture->UnlockRect(0);
}

TEST_F(TextureDataTest, FailedTextureCreationDrawsNothingAndIsRetried)
{
    platform::d3d9::SetPow2TextureCaps(64, 64);
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    Image* image = NewImage(100, 20, Pattern(100, 20));
    FillScreen(0);
    // Layout asks for 128-texel pieces, which this device refuses.
    gMaxTextureWidth = 128;
    Blit(image, 0, 0, FRect(0, 0, 100, 20));
    ASSERT_NE(image->textureData, nullptr);
    // Format 0 marks the texture data as not filled. The data object itself stays, and the screen
    // keeps the 0 it was cleared to.
    EXPECT_EQ(image->textureData->format, 0);
    EXPECT_EQ(ScreenArea(10, 10, 1, 1)[0], 0u);

    // The image is not touched between the two draws, so the second one succeeds only if the
    // failed attempt was not taken as done.
    gMaxTextureWidth = 64;
    Blit(image, 0, 0, FRect(0, 0, 100, 20));
    EXPECT_EQ(image->textureData->format, (int32_t)D3DFMT_A8R8G8B8);
    EXPECT_EQ(ScreenArea(0, 0, 100, 20), Pattern(100, 20));
}

TEST_F(TextureDataTest, SingleFrameCelsDecodeIntoTheirPiecesOnly)
{
    // Cels of 100 x 100 on textures of at most 64: each cel spans four pieces.
    platform::d3d9::SetPow2TextureCaps(64, 64);
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    std::vector<uint32_t> sheet = Pattern(200, 100, 4);
    // In cel 1 the run covers x 10 to 89, so it passes the piece boundary at 64 and its
    // transparent pixels have to be shared between two pieces.
    for (int y = 10; y < 30; ++y)
        for (int x = 110; x < 190; ++x)
            sheet[(size_t)y * 200 + x] = 0; // a transparent run inside cel 1
    owned.push_back(std::make_unique<Image>(false));
    Image* image = owned.back().get();
    // The column count and the flags are set before SetBits, after which the image is expected to
    // hold one run for each cel.
    image->numCols = 2;
    image->flags = IMAGEFLAG_SINGLEFRAME | IMAGEFLAG_MINSUBDIVIDE;
    image->SetBits(sheet.data(), 200, 100, false);
    ASSERT_EQ(image->celRuns.size(), 2u);

    FillScreen(Argb(255, 1, 1, 1));
    Blit(image, 0, 0, FRect(100, 0, 100, 100), DRAWMODE_NORMAL);
    ASSERT_NE(image->textureData, nullptr);
    // The textures hold cel 1 alone: the region starts at x 100 of the sheet, and its 100 x 100
    // pixels need two pieces each way.
    EXPECT_EQ(image->textureData->regionX, 100);
    EXPECT_EQ(image->textureData->pieces.size(), 4u);
    const std::vector<uint32_t> drawn = ScreenArea(0, 0, 100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // A zero pixel in the sheet must leave the fill colour standing.
            const uint32_t want = sheet[(size_t)y * 200 + x + 100];
            ASSERT_EQ(drawn[(size_t)y * 100 + x], want ? want : Argb(255, 1, 1, 1)) << x << "," << y;
        }
}

TEST_F(TextureDataTest, DamagedRunNeverWritesPastItsCel)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    std::vector<uint32_t> sheet = Pattern(8, 4, 6);
    owned.push_back(std::make_unique<Image>(false));
    Image* image = owned.back().get();
    image->numCols = 2;
    image->flags = IMAGEFLAG_SINGLEFRAME | IMAGEFLAG_MINSUBDIVIDE;
    image->SetBits(sheet.data(), 8, 4, false);
    ASSERT_EQ(image->celRuns.size(), 2u);
    // Cel 0: one pixel, then a count far beyond the cel, then more pixels.
    CelRun& run = image->celRuns[0];
    // The middle word asks for 16777215 pixels in a cel of 16. Nothing after it may be written, so
    // the third word must not show up on the screen.
    run.words.reset(new uint32_t[3]{Argb(255, 10, 20, 30), 0x00FFFFFF, Argb(255, 1, 1, 1)});
    run.count = 3;
    // The run was edited without SetBits, so the change is counted by hand.
    image->changeCount++;
    FillScreen(Argb(255, 50, 50, 50));
    Blit(image, 0, 0, FRect(0, 0, 4, 4), DRAWMODE_NORMAL);
    const std::vector<uint32_t> drawn = ScreenArea(0, 0, 4, 4);
    EXPECT_EQ(drawn[0], Argb(255, 10, 20, 30));
    // The remaining 15 pixels must still show the grey background, including those the stray third
    // word could have hit.
    for (size_t i = 1; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], Argb(255, 50, 50, 50)) << i;
}
