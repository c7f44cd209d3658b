// Pixels across the device's life: upload and read-back from textures, render targets drawn
// into and read back, screen capture, and recovery after an injected device loss.
#include "tests/graphics/RenderFixture.h"

#include "graphics/TextureData.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace rendertest;

namespace {

class DeviceRecoveryTest : public RenderTest {
protected:
    void Draw(Image* dest, Image* source, float x, float y, int32_t mode = DRAWMODE_OPAQUE)
    {
        DrawState state;
        state.drawMode = mode;
        const FRect whole(0, 0, (float)source->width, (float)source->height);
        const FRect clip(0, 0, (float)dest->width, (float)dest->height);
        dest->DrawClipped(source, x, y, &whole, &clip, &gColorWhite, &state);
    }
    std::vector<uint32_t> Pixels(Image* image)
    {
        const uint32_t* bits = image->GetBits();
        if (!bits)
            return {};
        return std::vector<uint32_t>(bits, bits + (size_t)image->width * image->height);
    }
    std::vector<uint32_t> ScreenArea(int x, int y, int w, int h)
    {
        const std::vector<uint32_t> all = ReadScreen();
        std::vector<uint32_t> out;
        for (int row = y; row < y + h && !all.empty(); ++row)
            for (int col = x; col < x + w; ++col)
                out.push_back(all[(size_t)row * 800 + col]);
        return out;
    }
};

} // namespace

TEST_F(DeviceRecoveryTest, ImagesKeepTheirPixelsAcrossADeviceLoss)
{
    platform::d3d9::SetPow2TextureCaps(64, 64);
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    const std::vector<uint32_t> pattern = Pattern(90, 70, 8);
    Image* image = NewImage(90, 70, pattern);
    Draw(d3d->screenImage, image, 0, 0);
    // The texture now holds the pixels; the copy in memory is dropped and read back on demand.
    image->PurgeBits();
    EXPECT_EQ(image->bits, nullptr);
    EXPECT_EQ(Pixels(image), pattern);
    image->PurgeBits();
    ASSERT_EQ(image->bits, nullptr);

    // An image drawn into holds its drawing only in its surface until the device goes.
    Image* canvas = NewImage(40, 30, std::vector<uint32_t>(1200, Argb(255, 1, 2, 3)));
    const std::vector<uint32_t> inner = Pattern(40, 30, 2);
    Image* innerImage = NewImage(40, 30, inner);
    Draw(canvas, innerImage, 0, 0);
    ASSERT_EQ(canvas->bits, nullptr);

    platform::d3d9::FailNextPresents(1);
    EXPECT_FALSE(d3d->Redraw());
    ASSERT_EQ(Recreate(), RESULT_OK);
    EXPECT_EQ(image->textureData, nullptr);
    EXPECT_EQ(image->surface, nullptr);

    FillScreen(Argb(255, 0, 0, 0));
    Draw(d3d->screenImage, image, 10, 20);
    Draw(d3d->screenImage, canvas, 200, 20);
    EXPECT_EQ(ScreenArea(10, 20, 90, 70), pattern);
    EXPECT_EQ(ScreenArea(200, 20, 40, 30), inner);
    EXPECT_TRUE(d3d->Redraw());
}

TEST_F(DeviceRecoveryTest, ReadBackNeverCopiesStaleOrUnlockedTextures)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    const std::vector<uint32_t> pattern = Pattern(16, 16, 3);
    Image* image = NewImage(16, 16, pattern);
    {
        ScopedLock hold(d3d->deviceLock);
        ASSERT_TRUE(d3d->EnsureTexture(image));
    }
    std::vector<uint32_t> before = Pixels(image);

    // The pixels changed after the upload: the texture is stale.
    image->bits[0] = Argb(255, 7, 7, 7);
    image->changeCount++;
    EXPECT_FALSE(d3d->RecoverBits(image));
    EXPECT_EQ(image->bits[0], Argb(255, 7, 7, 7));

    // A piece that cannot be locked is not copied from.
    {
        ScopedLock hold(d3d->deviceLock);
        ASSERT_TRUE(d3d->EnsureTexture(image));
    }
    image->bits[1] = Argb(255, 9, 9, 9);
    IDirect3DTexture9* texture = image->textureData->pieces[0].texture;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_FALSE(d3d->RecoverBits(image));
    EXPECT_EQ(image->bits[1], Argb(255, 9, 9, 9));
    texture->UnlockRect(0);
    // Unlocked, the texture's pixels come back.
    EXPECT_TRUE(d3d->RecoverBits(image));
    before[0] = Argb(255, 7, 7, 7);
    EXPECT_EQ(Pixels(image), before);
}

TEST_F(DeviceRecoveryTest, ReadBackWaitsForTheDeviceLock)
{
    // Another thread may read pixels back while the main thread drops the textures in a
    // device recovery, which it does under the device lock.
    ASSERT_EQ(InitWindowed(64, 64), RESULT_OK);
    Image* image = NewImage(16, 16, Pattern(16, 16));
    {
        ScopedLock hold(d3d->deviceLock);
        ASSERT_TRUE(d3d->EnsureTexture(image));
    }
    std::atomic<bool> done{false};
    bool recovered = false;
    d3d->deviceLock.Enter();
    std::thread reader([&] {
        recovered = d3d->RecoverBits(image);
        done = true;
    });
    // Unhindered, the read-back takes microseconds.
    for (int i = 0; i < 200 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool finishedWhileHeld = done;
    d3d->deviceLock.Leave();
    reader.join();
    EXPECT_FALSE(finishedWhileHeld);
    EXPECT_TRUE(recovered);
}

TEST_F(DeviceRecoveryTest, CaptureScreenIsAnExactCopyWithAlpha)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    std::vector<uint32_t> pattern = Pattern(800, 600, 1);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = (pattern[i] & 0x00FFFFFF) | (uint32_t)((i * 7) & 0xFF) << 24;
    Image* source = NewImage(800, 600, pattern);
    Draw(d3d->screenImage, source, 0, 0);
    ASSERT_EQ(ReadScreen(), pattern);

    std::unique_ptr<Image> capture(d3d->CaptureScreen());
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->width, 800);
    EXPECT_EQ(capture->height, 600);
    EXPECT_FALSE(capture->isRenderTarget);
    EXPECT_EQ(Pixels(capture.get()), pattern);
}

TEST_F(DeviceRecoveryTest, RenderTargetsAreDrawnIntoAndReadBack)
{
    // Power-of-two sides: a render target of odd size has a larger surface than the image,
    // and one beyond the largest texture is held in pieces.
    platform::d3d9::SetPow2TextureCaps(128, 128);
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    struct {
        const char* name;
        int width, height;
    } cases[] = {{"one exact piece", 64, 32}, {"surface larger than the image", 101, 75}, {"several pieces", 200, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> pattern = Pattern(c.width, c.height, 11);
        Image* source = NewImage(c.width, c.height, pattern);
        Image* target = NewRenderTarget(c.width, c.height);
        Draw(target, source, 0, 0);
        ASSERT_NE(target->surface, nullptr);
        // A render target's content lives on the device: read from its surface.
        EXPECT_EQ(ReadImage(target), pattern);

        // Drawn as a source in turn, unscaled.
        FillScreen(Argb(255, 0, 0, 0));
        Draw(d3d->screenImage, target, 3, 4);
        EXPECT_EQ(ScreenArea(3, 4, c.width, c.height), pattern);
    }
}

TEST_F(DeviceRecoveryTest, PlainImageDrawnIntoReadsItsSurfaceBack)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    std::vector<uint32_t> base(20 * 10, Argb(255, 40, 40, 40));
    Image* canvas = NewImage(20, 10, base);
    const std::vector<uint32_t> stamp = Pattern(4, 4, 6);
    Image* stampImage = NewImage(4, 4, stamp);
    Draw(canvas, stampImage, 5, 3);
    EXPECT_EQ(canvas->bits, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            base[(size_t)(y + 3) * 20 + x + 5] = stamp[(size_t)y * 4 + x];
    EXPECT_EQ(Pixels(canvas), base);
}
