// The textured draws: batches (with their 16-bit index limit), dual-texture quads, matrix
// quads, textured triangles and subdivided grids.
#include "tests/graphics/RenderFixture.h"

#include "graphics/TextureData.h"

using namespace rendertest;

namespace {

// Draws onto a device limited to textures of 64 x 64, so an image 100 wide is held in two pieces
// and the draws have to deal with the seam at x = 64.
class TexturedDrawTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Set before InitWindowed, because the device takes its limits when it is created.
        platform::d3d9::SetPow2TextureCaps(64, 64);
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        screen = d3d->screenImage;
        FillScreen(Argb(255, 0, 0, 0));
    }
    uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[(size_t)y * 800 + x]; }
    // A record of kind 1 puts the top left corner of its source at (x, y), unscaled. The test of
    // matrix records switches the kind to 0, which centres the picture there.
    BatchRecord Placed(float x, float y, const FRect& source)
    {
        BatchRecord r;
        r.kind = 1;
        r.x = x;
        r.y = y;
        r.source = source;
        r.colour = gColorWhite;
        return r;
    }
    // Borrowed from the device and valid once InitWindowed has run, so it is filled in SetUp and
    // not by the constructor.
    Image* screen = nullptr;
    DrawState opaque = [] {
        DrawState s;
        s.drawMode = DRAWMODE_OPAQUE;
        return s;
    }();
};

} // namespace

TEST_F(TexturedDrawTest, BatchDrawsOncePerPieceInPieceOrder)
{
    // The records are deliberately out of piece order: x 70 to 90 lies on piece 1, 50 to 80 on
    // both, 0 to 20 on piece 0. They do not overlap on the screen, so regrouping them by piece
    // cannot change the picture.
    const std::vector<uint32_t> pattern = Pattern(100, 50, 2);
    Image* sheet = NewImage(100, 50, pattern);
    // Records on piece 1, on both pieces and on piece 0: one indexed draw per piece.
    const std::vector<BatchRecord> records = {Placed(300, 10, FRect(70, 0, 20, 20)),
                                              Placed(10, 100, FRect(50, 10, 30, 30)),
                                              Placed(10, 10, FRect(0, 0, 20, 20))};
    {
        // The texture is made ahead of the draw so that the piece count can be checked; the block
        // releases the device lock before the batch goes out.
        ScopedLock hold(d3d->deviceLock);
        ASSERT_TRUE(d3d->EnsureTexture(sheet));
        ASSERT_EQ(sheet->textureData->pieces.size(), 2u);
    }
    // Clears the counters so that the 2 below covers the batch and nothing done earlier.
    ResetCounts();
    screen->DrawBatch(sheet, records, &opaque);
    EXPECT_EQ(Counts().draw, 2u);
    const std::vector<uint32_t> px = ReadScreen();
    for (const BatchRecord& r : records)
        for (int y = 0; y < (int)r.source.height; ++y)
            for (int x = 0; x < (int)r.source.width; ++x)
                ASSERT_EQ(At(px, (int)r.x + x, (int)r.y + y),
                          pattern[(size_t)(y + (int)r.source.y) * 100 + x + (int)r.source.x])
                    << r.x << ": " << x << "," << y;
}

TEST_F(TexturedDrawTest, BatchBeyondSixteenBitIndicesIsSplit)
{
    const std::vector<uint32_t> pattern = Pattern(4, 4, 9);
    Image* tiny = NewImage(4, 4, pattern);
    // 16390 one-pixel records: more quads on one piece than 16-bit indices can address.
    std::vector<BatchRecord> records;
    std::vector<DualTextureBatchRecord> dual;
    // A quad has 4 vertices and a 16-bit index reaches 65536 of them, which is 16384 quads. 16390
    // records need 65560 vertices, so 6 quads are left for a second draw.
    for (int i = 0; i < 16390; ++i) {
        // 200 records to a row, two pixels apart, fill x 0 to 398 and y 0 to 162. The dual records
        // are shifted right by 401 and end at x 799, still on the screen and clear of the first
        // set.
        const float x = (float)(i % 200) * 2, y = (float)(i / 200) * 2;
        // Takes the 16 pixels of the image in turn, so a record drawn with the wrong vertices is
        // likely to show a wrong colour.
        const FRect source((float)(i % 4), (float)((i / 4) % 4), 1, 1);
        records.push_back(Placed(x, y, source));
        DualTextureBatchRecord d;
        d.x = x + 401;
        d.y = y;
        d.source = source;
        d.secondRect = FRect(0, 0, 4, 4);
        d.colour = gColorWhite;
        dual.push_back(d);
    }
    // Multiplying by white changes nothing, so both kinds of batch must give the same pixels.
    Image* mask = NewImage(4, 4, std::vector<uint32_t>(16, Argb(255, 255, 255, 255)));
    ResetCounts();
    screen->DrawBatch(tiny, records, &opaque);
    EXPECT_EQ(Counts().draw, 2u);
    screen->DrawBatchDualTexture(tiny, mask, dual, &opaque);
    // The counter was not reset between the batches: 2 draws for the first and 2 for this one.
    EXPECT_EQ(Counts().draw, 4u);
    const std::vector<uint32_t> px = ReadScreen();
    // The first record, the last one of the first draw, the first one of the second draw, and the
    // last of all.
    for (int i : {0, 16383, 16384, 16389}) {
        SCOPED_TRACE(i);
        const uint32_t want = pattern[(size_t)((i / 4) % 4) * 4 + i % 4];
        EXPECT_EQ(At(px, (i % 200) * 2, (i / 200) * 2), want);
        EXPECT_EQ(At(px, (i % 200) * 2 + 401, (i / 200) * 2), want);
    }
}

TEST_F(TexturedDrawTest, MatrixRecordIsCentredOnItsPosition)
{
    const std::vector<uint32_t> pattern = Pattern(10, 6, 1);
    Image* image = NewImage(10, 6, pattern);
    BatchRecord r = Placed(100, 100, FRect(0, 0, 10, 6));
    // The 10 x 6 picture is centred on (100, 100), so its top left corner lands on (100 - 5, 100 -
    // 3) = (95, 97).
    r.kind = 0;
    screen->DrawBatch(image, {r}, &opaque);
    const std::vector<uint32_t> px = ReadScreen();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(At(px, 95 + x, 97 + y), pattern[(size_t)y * 10 + x]) << x << "," << y;
}

TEST_F(TexturedDrawTest, DualTextureMultipliesByTheSecondImage)
{
    Image* white = NewImage(8, 8, std::vector<uint32_t>(64, Argb(255, 255, 255, 255)));
    std::vector<uint32_t> maskPixels(64);
    // The left four columns of the mask are red and the right four blue. Over a white first image
    // the product is the mask itself, so pixel 21 (column 1) is red and pixel 26 (column 6) blue.
    for (int i = 0; i < 64; ++i)
        maskPixels[i] = (i % 8) < 4 ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255);
    Image* mask = NewImage(8, 8, maskPixels);
    const FRect source(0, 0, 8, 8), second(0, 0, 8, 8);
    screen->DrawDualTexture(white, 20, 20, &source, mask, &second, &gColorWhite, &opaque);
    const std::vector<uint32_t> px = ReadScreen();
    EXPECT_EQ(At(px, 21, 21), Argb(255, 255, 0, 0));
    EXPECT_EQ(At(px, 26, 26), Argb(255, 0, 0, 255));

    // An empty source draws nothing and leaves the vertex format and stage 1 as they were.
    const FRect empty(0, 0, 0, 8);
    ResetCounts();
    screen->DrawDualTexture(white, 20, 20, &empty, mask, &second, &gColorWhite, &opaque);
    // The state is read after a dual draw that did work and one that was empty, so stage 1 must be
    // without a texture after both.
    platform::d3d9::DeviceStateSnapshot state;
    ASSERT_TRUE(platform::d3d9::GetDeviceState(d3d->device, &state));
    EXPECT_EQ(Counts().draw, 0u);
    EXPECT_EQ(state.fvf, 0x142u);
    EXPECT_EQ(state.textures[1], nullptr);

    // A second image of more than one piece gives no dual batch.
    Image* bigMask = NewImage(100, 8, std::vector<uint32_t>(800, Argb(255, 255, 255, 255)));
    DualTextureBatchRecord d;
    d.source = source;
    d.secondRect = second;
    d.colour = gColorWhite;
    ResetCounts();
    screen->DrawBatchDualTexture(white, bigMask, {d}, &opaque);
    EXPECT_EQ(Counts().draw, 0u);
}

TEST_F(TexturedDrawTest, TrianglesGoOutAHundredPerCall)
{
    Image* image = NewImage(32, 32, Pattern(32, 32));
    std::vector<TexturedTriangle> triangles(250);
    // 25 triangles to a row, 20 pixels apart and 10 in size, so they do not touch. The image fits
    // one piece, which leaves the limit per call as the sole reason for a split: 100 + 100 + 50
    // makes 3 draws.
    for (size_t i = 0; i < triangles.size(); ++i) {
        const float x = (float)(i % 25) * 20, y = (float)(i / 25) * 20;
        triangles[i].vertices[0] = {x, y, 0, 0, 0};
        triangles[i].vertices[1] = {x + 10, y, 1, 0, 0};
        triangles[i].vertices[2] = {x, y + 10, 0, 1, 0};
    }
    ResetCounts();
    screen->DrawTrianglesTextured(image, triangles.data(), 250, 0, &gColorWhite, &opaque, 0, 0);
    EXPECT_EQ(Counts().draw, 3u);

    // On an image of two pieces, a triangle reaching both is drawn once per piece.
    Image* wide = NewImage(100, 20, Pattern(100, 20));
    // The texture runs from 0 to 1 over 100 pixels, so the seam at 64 falls inside the triangle.
    // The last two arguments of the draw move it down by 300.
    TexturedTriangle across;
    across.vertices[0] = {0, 0, 0, 0, 0};
    across.vertices[1] = {100, 0, 1, 0, 0};
    across.vertices[2] = {0, 20, 0, 1, 0};
    ResetCounts();
    screen->DrawTrianglesTextured(wide, &across, 1, 0, &gColorWhite, &opaque, 0, 300);
    EXPECT_EQ(Counts().draw, 2u);
    const std::vector<uint32_t> px = ReadScreen();
    // Pixel (2, 302) lies just inside the right-angled corner, so it shows whether the offset was
    // applied.
    EXPECT_NE(At(px, 2, 302), Argb(255, 0, 0, 0));
}

TEST_F(TexturedDrawTest, GridDrawsOneStripPerRow)
{
    const std::vector<uint32_t> pattern = Pattern(16, 12, 4);
    Image* image = NewImage(16, 12, pattern);
    Matrix4 identity;
    const FRect source(0, 0, 16, 12), clip(0, 0, 800, 600);
    ResetCounts();
    // A grid of one cell goes out as one strip. With 4 columns and 3 rows the count below is 3, so
    // it follows the rows and not the 12 cells.
    screen->DrawPolygonTextured(image, &identity, &source, 1, 1, &clip, &gColorWhite, &opaque, 200, 200);
    EXPECT_EQ(Counts().draw, 1u);
    ResetCounts();
    screen->DrawPolygonTextured(image, &identity, &source, 4, 3, &clip, &gColorWhite, &opaque, 300, 200);
    EXPECT_EQ(Counts().draw, 3u);
    platform::d3d9::DeviceStateSnapshot state;
    ASSERT_TRUE(platform::d3d9::GetDeviceState(d3d->device, &state));
    EXPECT_EQ(state.fvf, 0x142u);
    // Centred on its position, like the matrix draws.
    const std::vector<uint32_t> px = ReadScreen();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // The 16 x 12 picture is centred, so it starts at 200 - 8 = 192 and 200 - 6 = 194, and
            // the second at 300 - 8 = 292. Dividing it into cells must not move a pixel.
            ASSERT_EQ(At(px, 192 + x, 194 + y), pattern[(size_t)y * 16 + x]) << x << "," << y;
            ASSERT_EQ(At(px, 292 + x, 194 + y), pattern[(size_t)y * 16 + x]) << x << "," << y;
        }
}

TEST_F(TexturedDrawTest, MirroredBlitFlipsInPlace)
{
    const std::vector<uint32_t> pattern = Pattern(6, 3, 5);
    Image* image = NewImage(6, 3, pattern);
    const FRect source(0, 0, 6, 3);
    // The picture keeps its top left corner at (50, 60) and is turned within its own width: screen
    // column 0 shows source column 5, and column 5 shows column 0.
    screen->DrawMirrored(image, 50, 60, &source, &gColorWhite, &opaque);
    const std::vector<uint32_t> px = ReadScreen();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(px, 50 + x, 60 + y), pattern[(size_t)y * 6 + 5 - x]) << x << "," << y;
}
