// ImageInterface and Image: cels, default outlines, pixels and premultiplication, run-length
// cels, and (on the software device) surfaces, read-back, purging and render targets.
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/TextureData.h"
#include "tests/graphics/RecordingImage.h"
#include "tests/graphics/RenderFixture.h"

#include <gtest/gtest.h>

#include <vector>

using graphicstest::RecordingImage;
using rendertest::Argb;

namespace {

TEST(ImageInterfaceTest, CelRectangles)
{
    RecordingImage sheet(100, 60);
    sheet.numCols = 3;
    sheet.numRows = 2;
    // Cels are numbered row by row and their size is rounded down: 100 / 3 = 33 and 60 / 2 = 30.
    // Cel 4 is column 1 of row 1, hence (33, 30). The hundredth column belongs to no cel.
    EXPECT_EQ(sheet.GetCelRect(4), Rect(33, 30, 33, 30));
    EXPECT_EQ(sheet.GetCelRect(0), Rect(0, 0, 33, 30));
    EXPECT_EQ(sheet.GetCelRect(6).y, 60); // past the grid: outside the image
    RecordingImage copy(10, 10);
    copy.CopyCelLayout(&sheet);
    EXPECT_EQ(copy.numCols, 3);
    EXPECT_EQ(copy.numRows, 2);
}

TEST(ImageInterfaceTest, DefaultOutlineAndSpansFillRectangles)
{
    RecordingImage dest(100, 100);
    Rect r(10, 10, 5, 3);
    DrawState state;
    // The qualified call bypasses any override in RecordingImage and runs the base version, which
    // breaks the shape into rectangles that dest then records.
    dest.ImageInterface::DrawRect(&r, &gColorWhite, &state);
    // A span is given as y, x and width: {4, 1, 7} becomes Rect(1, 4, 7, 1). A span of width 0 is
    // passed on as an empty rectangle, not skipped.
    Span spans[2] = {{4, 1, 7}, {5, 2, 0}};
    dest.ImageInterface::FillSpans(spans, 2, &gColorWhite, &state);
    std::vector<Rect> rects;
    for (const auto& c : dest.calls)
        rects.push_back(c.rect);
    // This outline reaches one pixel past the rectangle's size: a 5 x 3 rectangle at (10, 10)
    // touches columns 10 to 15 and rows 10 to 13. The side pieces leave out the corner rows, so no
    // pixel is filled twice.
    EXPECT_EQ(rects, (std::vector<Rect>{Rect(10, 10, 6, 1), Rect(10, 13, 6, 1), Rect(10, 11, 1, 2),
                                        Rect(15, 11, 1, 2), Rect(1, 4, 7, 1), Rect(2, 5, 0, 1)}));
}

TEST(ImageTest, SetBitsPremultipliesAndWritesTheGuardWord)
{
    // A channel becomes channel * alpha / 255, rounded down: 128 * 128 / 255 = 64.25 gives 64, and
    // 254 * 1 / 255 gives 0 while 255 gives 1.
    struct Case {
        const char* name;
        uint32_t in;
        uint32_t out;
    } cases[] = {
        {"half alpha", Argb(128, 255, 128, 64), Argb(128, 128, 64, 32)},
        {"alpha 0 becomes 0", Argb(0, 200, 100, 50), 0},
        {"opaque unchanged", Argb(255, 1, 2, 3), Argb(255, 1, 2, 3)},
        {"fraction dropped", Argb(1, 254, 255, 128), Argb(1, 0, 1, 0)},
    };
    std::vector<uint32_t> pixels;
    for (const auto& c : cases)
        pixels.push_back(c.in);
    Image image;
    // The cases form a picture one pixel high, so pixel i of the result belongs to case i.
    image.SetBits(pixels.data(), static_cast<int32_t>(pixels.size()), 1, true);
    EXPECT_TRUE(image.premultiplied);
    uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(bits[i], cases[i].out) << cases[i].name;
    // The buffer is one word longer than the picture, and the guard word sits right behind the
    // last pixel. For the 2 x 2 image below that is index 4.
    EXPECT_EQ(bits[pixels.size()], kImageGuardWord);

    Image plain;
    plain.SetBits(pixels.data(), 2, 2, false);
    EXPECT_FALSE(plain.premultiplied);
    EXPECT_EQ(plain.GetBits()[0], pixels[0]);
    EXPECT_EQ(plain.GetBits()[4], kImageGuardWord);
}

TEST(ImageTest, SetBitsOfItsOwnBufferChangesNothing)
{
    std::vector<uint32_t> pixels(6, Argb(255, 9, 9, 9));
    Image image;
    image.SetBits(pixels.data(), 3, 2, false);
    int32_t count = image.changeCount;
    // Passing the image's own buffer returns early, even with premultiplication asked for. The
    // pixels are opaque and would look the same either way, so the counter and the flag carry the
    // proof.
    image.SetBits(image.GetBits(), 3, 2, true);
    EXPECT_EQ(image.changeCount, count);
    EXPECT_FALSE(image.premultiplied);
}

TEST(ImageTest, SetBitsAtAnUnchangedSizeWithoutAPixelBuffer)
{
    // Create leaves the size set and no buffer: the copy needs a buffer of its own.
    std::vector<uint32_t> pixels(4, Argb(255, 1, 2, 3));
    Image image;
    // The size now equals that of the SetBits call below, so a check for a changed size alone
    // would not allocate a buffer.
    image.Create(2, 2);
    EXPECT_EQ(image.bits, nullptr);
    image.SetBits(pixels.data(), 2, 2, false);
    ASSERT_NE(image.bits, nullptr);
    EXPECT_EQ(image.bits[3], pixels[3]);
    EXPECT_EQ(image.bits[4], kImageGuardWord);
}

TEST(ImageTest, GetBitsWithoutPixelsGivesATransparentBuffer)
{
    Image image;
    image.Create(3, 2);
    // The buffer is made on demand. It holds six zero pixels and the guard word, seven words in
    // all.
    uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bits[i], 0u);
    EXPECT_EQ(bits[6], kImageGuardWord);
}

// Copies the words of a run so that a test can compare them with a plain list.
std::vector<uint32_t> Words(const CelRun& run)
{
    return std::vector<uint32_t>(run.words.get(), run.words.get() + run.count);
}

TEST(ImageTest, SingleFrameCelsInRunLengthForm)
{
    // In a run, a visible pixel is stored as it is and a stretch of transparent ones as a count.
    // Visible pixels have a non-zero top byte and counts a zero one, which tells them apart.
    const uint32_t o = Argb(255, 10, 20, 30);
    const uint32_t p = Argb(128, 64, 0, 0);
    struct Case {
        const char* name;
        int32_t width, height, cols, rows;
        std::vector<uint32_t> pixels;
        std::vector<std::vector<uint32_t>> cels;
    } cases[] = {
        {"transparent then opaque", 2, 1, 1, 1, {0, o}, {{1, o}}},
        {"a count runs on across the row end", 3, 2, 1, 1, {0, 0, 0, 0, 0, 0}, {{6}}},
        {"a trailing count", 3, 1, 1, 1, {o, 0, 0}, {{o, 2}}},
        {"two cels side by side", 4, 1, 2, 1, {0, o, p, 0}, {{1, o}, {p, 1}}},
        {"cels row by row", 1, 2, 1, 2, {o, 0}, {{o}, {1}}},
        {"alpha 0 with colour counts as transparent", 2, 1, 1, 1, {0x00FF0000u, o}, {{1, o}}},
    };
    for (const auto& c : cases) {
        Image image;
        // The flag and the grid must be set before SetBits, because that call does the conversion
        // and cuts the picture into cels.
        image.flags = IMAGEFLAG_SINGLEFRAME;
        image.numCols = c.cols;
        image.numRows = c.rows;
        int32_t before = image.changeCount;
        // For two cels side by side, {0, o, p, 0} is cut into {0, o} and {p, 0}, stored as {1, o}
        // and {p, 1}.
        image.SetBits(c.pixels.data(), c.width, c.height, false);
        EXPECT_EQ(image.bits, nullptr) << c.name;
        // No pixel buffer is kept for such an image, and GetBits gives null here instead of making
        // a transparent one. Callers have to allow for that.
        EXPECT_EQ(image.GetBits(), nullptr) << c.name;
        EXPECT_GT(image.changeCount, before) << c.name;
        ASSERT_EQ(image.celRuns.size(), c.cels.size()) << c.name;
        for (size_t i = 0; i < c.cels.size(); ++i)
            EXPECT_EQ(Words(image.celRuns[i]), c.cels[i]) << c.name << " cel " << i;
    }
}

TEST(ImageTest, LongTransparentRunsAreSplit)
{
    // 4097 x 4097 pixels exceed the 2^24 - 1 that one count word holds.
    const int32_t side = 4097;
    std::vector<uint32_t> pixels(static_cast<size_t>(side) * side, 0);
    // The one visible pixel comes last, so all the pixels before it form a single transparent
    // stretch.
    pixels.back() = Argb(255, 1, 1, 1);
    Image image;
    image.flags = IMAGEFLAG_SINGLEFRAME;
    image.SetBits(pixels.data(), side, side, false);
    ASSERT_EQ(image.celRuns.size(), 1u);
    // That is 16785408 transparent pixels. The first count word takes 16777215 and the second the
    // remaining 8193. A larger count would spill into the top byte and read as a pixel.
    const uint32_t total = static_cast<uint32_t>(side) * side - 1;
    EXPECT_EQ(Words(image.celRuns[0]), (std::vector<uint32_t>{0x00FFFFFFu, total - 0x00FFFFFFu, pixels.back()}));
}

// On the software device.

class ImageDeviceTest : public rendertest::RenderTest {};

TEST_F(ImageDeviceTest, DeviceOnlyScreenImageGivesNoPixels)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    Image* screen = d3d->screenImage;
    {
        Graphics g(screen);
        g.FillRect(0, 0, 10, 10);
    }
    ASSERT_NE(screen->surface, nullptr);
    // The image has a surface and has been drawn into, yet no pixels can be had from it, so a null
    // result is possible on a working device as well.
    EXPECT_EQ(screen->GetBits(), nullptr);
}

TEST_F(ImageDeviceTest, PurgeBeforeTheFirstTextureWaitsForIt)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    Image* image = NewImage(8, 8, rendertest::Pattern(8, 8));
    // No texture exists yet, so the buffer is the only copy of the pixels. The request is noted
    // and carried out once EnsureTexture has made a second copy.
    image->PurgeBits();
    EXPECT_TRUE(image->purgePending);
    EXPECT_NE(image->bits, nullptr);
    ASSERT_TRUE(d3d->EnsureTexture(image));
    EXPECT_FALSE(image->purgePending);
    EXPECT_EQ(image->bits, nullptr);
    // The pixels come back from the texture on demand.
    uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 64), rendertest::Pattern(8, 8));
}

TEST_F(ImageDeviceTest, DrawnIntoAndReadBack)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    Image* source = NewImage(4, 4, rendertest::Pattern(4, 4, 5));
    std::vector<uint32_t> base(16 * 16, Argb(255, 0, 0, 80));
    // Pixels of one known colour make any write outside the drawn square visible.
    Image* target = NewImage(16, 16, base);
    {
        Graphics g(target);
        g.DrawImage(source, 3, 2);
    }
    EXPECT_TRUE(target->drawnInto);
    // The drawing made the buffer out of date, so it was dropped. GetBits below fetches the pixels
    // again and resets drawnInto.
    EXPECT_EQ(target->bits, nullptr);
    uint32_t* bits = target->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_FALSE(target->drawnInto);
    std::vector<uint32_t> pattern = rendertest::Pattern(4, 4, 5);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The 4 x 4 source drawn at (3, 2) covers columns 3 to 6 and rows 2 to 5. Target pixel
            // (4, 3), for example, must be source pixel 1 * 4 + 1 = 5.
            bool inside = x >= 3 && x < 7 && y >= 2 && y < 6;
            uint32_t expected = inside ? pattern[(y - 2) * 4 + (x - 3)] : base[0];
            ASSERT_EQ(bits[y * 16 + x], expected) << x << "," << y;
        }
    // The read-back buffer has its guard word too, at 16 * 16.
    EXPECT_EQ(bits[256], kImageGuardWord);
}

TEST_F(ImageDeviceTest, RenderTargetWhoseSurfaceIsLargerThanTheImage)
{
    // Power-of-two pieces: a 100 x 60 target draws into a 128 x 64 texture level.
    platform::d3d9::SetPow2TextureCaps(256, 256);
    // The device is created after the texture limits are set, so that it starts with them.
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    Image* target = NewRenderTarget(100, 60);
    Image* source = NewImage(4, 4, rendertest::Pattern(4, 4, 9));
    {
        Graphics g(target);
        // Drawn near the far corner, where a wrong scale shows clearly: scaled by 100 / 128, x =
        // 90 would land at about 70.
        g.DrawImage(source, 90, 50);
    }
    ASSERT_NE(target->surface, nullptr);
    EXPECT_GT(target->surfaceDesc.Width, 100u);
    EXPECT_TRUE(target->flags & IMAGEFLAG_TEXTURESURFACE);
    std::vector<uint32_t> drawn = ReadImage(target);
    // The read-back has the size of the image, 100 * 60, not that of the larger surface, so rows
    // are 100 pixels apart in the indexing below.
    ASSERT_EQ(drawn.size(), 6000u);
    std::vector<uint32_t> pattern = rendertest::Pattern(4, 4, 9);
    // Unscaled: the pixels land where they were drawn, on the first scene too.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(drawn[(50 + y) * 100 + 90 + x], pattern[y * 4 + x]) << x << "," << y;
    // Pixel (89, 49) touches the corner of the drawn square from outside and must still be
    // transparent.
    EXPECT_EQ(drawn[49 * 100 + 89], 0u);

    // The viewport covers the whole surface, as the projection does, also before any scene.
    {
        // The device is used directly here, so the lock is held for the whole block.
        ScopedLock lock(d3d->deviceLock);
        d3d->EndScene();
        // With the scene ended and the current target forgotten, BeginDrawInto cannot skip its
        // setup as it could for an unchanged target.
        d3d->renderTarget = nullptr;
        ASSERT_TRUE(target->BeginDrawInto());
        platform::d3d9::DeviceStateSnapshot state;
        ASSERT_TRUE(platform::d3d9::GetDeviceState(d3d->device, &state));
        EXPECT_EQ(state.viewport.Width, target->surfaceDesc.Width);
        EXPECT_EQ(state.viewport.Height, target->surfaceDesc.Height);
    }
}

TEST_F(ImageDeviceTest, RenderTargetChangesAndReadBackOfTheFormerTarget)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    Image* source = NewImage(2, 2, rendertest::Pattern(2, 2));
    Image* first = NewImage(8, 8, std::vector<uint32_t>(64, Argb(255, 1, 1, 1)));
    Image* second = NewImage(8, 8, std::vector<uint32_t>(64, Argb(255, 2, 2, 2)));
    Graphics g1(first);
    g1.DrawImage(source, 0, 0);
    // Reset after the first draw, so that switching to this target in the first place is not
    // counted.
    ResetCounts();
    g1.DrawImage(source, 4, 4);
    EXPECT_EQ(Counts().renderTarget, 0u); // the same target: no SetRenderTarget
    EXPECT_EQ(first->bits, nullptr);

    Graphics g2(second);
    // Drawing through the second context makes its image the target, which is what sends the first
    // one's pixels back to its buffer.
    g2.DrawImage(source, 0, 0);
    EXPECT_GE(Counts().renderTarget, 1u);
    // The former target has no flag 2: its pixels were read back when it stopped being the target.
    ASSERT_NE(first->bits, nullptr);
    // The second draw put the source at (4, 4), so its first pixel is there. Pixel (7, 7) lies
    // outside both draws and keeps the base colour.
    EXPECT_EQ(first->bits[4 * 8 + 4], rendertest::Pattern(2, 2)[0]);
    EXPECT_EQ(first->bits[7 * 8 + 7], Argb(255, 1, 1, 1));
}

TEST_F(ImageDeviceTest, ContentSurvivesARecreatedDevice)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    Image* source = NewImage(2, 2, rendertest::Pattern(2, 2, 3));
    Image* target = NewImage(6, 6, std::vector<uint32_t>(36, Argb(255, 7, 7, 7)));
    {
        Graphics g(target);
        g.DrawImage(source, 1, 1);
    }
    ASSERT_EQ(Recreate(), RESULT_OK);
    // Surface and texture belong to the old device and are gone. The picture survives because its
    // pixels, drawn content included, are now in the buffer.
    EXPECT_EQ(target->surface, nullptr);
    EXPECT_EQ(target->textureData, nullptr);
    ASSERT_NE(target->bits, nullptr);
    EXPECT_EQ(target->bits[1 * 6 + 1], rendertest::Pattern(2, 2, 3)[0]);
    // And it draws again on the new device.
    {
        Graphics g(d3d->screenImage);
        g.SetDrawMode(DRAWMODE_OPAQUE);
        g.DrawImage(target, 0, 0);
    }
    std::vector<uint32_t> screen = ReadScreen();
    EXPECT_EQ(screen[1 * 800 + 1], rendertest::Pattern(2, 2, 3)[0]);
    // Pixel (5, 5) lies outside the 2 x 2 source drawn at (1, 1), so it shows that the original
    // pixels survived as well as the drawn ones.
    EXPECT_EQ(screen[5 * 800 + 5], Argb(255, 7, 7, 7));
}

TEST_F(ImageDeviceTest, ClearMakesTheImageTransparent)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    Image* target = NewRenderTarget(10, 10);
    {
        Graphics g(target);
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, 10, 10);
    }
    // Index 55 is pixel (5, 5) of a 10-wide image. Seeing red first proves that the zero after
    // Clear does not merely show an image that was never drawn.
    EXPECT_EQ(ReadImage(target)[55], Argb(255, 255, 0, 0));
    target->Clear();
    EXPECT_EQ(ReadImage(target)[55], 0u);
}

} // namespace
